#pragma once
// Edits a string list one item per line; the lines come back joined with
// ";" and a backslash before every ";" and backslash of an item.

#include "PropertyEditor.h"

class QPathListEdit;

class StringListPropertyEditor : public PropertyEditor
{
  Q_OBJECT
public:
  StringListPropertyEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  QPathListEdit *listEdit() const { return list_; }
  // The non-empty lines of the list editor.
  QStringList lines() const;

protected:
  StringListPropertyEditor(PropertyValue *value, QWidget *parent, const QString &name, bool showMacros);

private:
  QPathListEdit *list_ = nullptr;
};
