#pragma once
// Edits the name of a serial port in one line, without a label.

#include "StringEditor.h"

class COMPortEditor : public StringEditor
{
  Q_OBJECT
public:
  COMPortEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
};
