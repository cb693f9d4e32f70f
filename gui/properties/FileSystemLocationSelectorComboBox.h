#pragma once
// The path field of the file and folder property editor: a path field bound
// to the edited property value.  For a project property it shows a path
// below one of the replace macros' folders (or the project's directory) as
// "$(Macro)/rest", and reads the text back with the macros expanded for the
// value's node and configuration.

#include "FileSelectorComboBox.h"

class PropertyValue;

class FileSystemLocationSelectorComboBox : public FileSelectorComboBox {
  Q_OBJECT
public:
  explicit FileSystemLocationSelectorComboBox(PropertyValue *value, QWidget *parent = nullptr,
                                              const QString &name = QString());

  PropertyValue *value() const { return value_; }
  // The field's text as typed, macros and all.
  QString fieldText() const { return FileSelectorComboBox::text(); }
  // The location as an absolute path.
  QString text() const override;
  void setText(const QString &text) override;

private:
  PropertyValue *value_;
};
