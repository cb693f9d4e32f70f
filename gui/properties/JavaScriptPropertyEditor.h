#pragma once
// Edits a script or a build command over several lines; the lines come back
// joined with line feeds.

#include "StringListPropertyEditor.h"

class JavaScriptPropertyEditor : public StringListPropertyEditor
{
  Q_OBJECT
public:
  JavaScriptPropertyEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
};
