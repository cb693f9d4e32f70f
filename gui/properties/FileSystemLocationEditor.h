#pragma once
// Edits a file or directory path in a location chooser with completion and
// a browse button; choosing a file in the browser accepts the dialog.

#include "PropertyEditor.h"

class FileSystemLocationSelectorComboBox;

class FileSystemLocationEditor : public PropertyEditor
{
  Q_OBJECT
public:
  FileSystemLocationEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  FileSystemLocationSelectorComboBox *chooser() const { return chooser_; }

private:
  FileSystemLocationSelectorComboBox *chooser_ = nullptr;
};
