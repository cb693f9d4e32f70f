#pragma once
// The settings of a dynamic folder in one dialog: the directory its files
// are read from, the patterns they match, whether subdirectories are read
// and what is left out.  Accepting applies all four to the folder at once
// and reads its files again.

#include "PropertyEditor.h"

class FileSelectorComboBox;
class ProjectElement;
class QCheckBox;
class TolmLineEdit;

class DynamicFolderEditor : public PropertyEditor
{
  Q_OBJECT
public:
  explicit DynamicFolderEditor(QWidget *parent = nullptr);

  void load(PropertyValue *value) override;
  // The folder's settings are applied by accept(); the value itself is
  // never written.
  QString result(bool accepted) override;
  ProjectElement *folder() const { return folder_; }
  TolmLineEdit *filterEdit() const { return filterEdit_; }
  FileSelectorComboBox *sourceBox() const { return sourceBox_; }
  QCheckBox *recurseBox() const { return recurseBox_; }
  TolmLineEdit *excludeEdit() const { return excludeEdit_; }

public slots:
  void accept() override;

private:
  ProjectElement *folder_ = nullptr;
  TolmLineEdit *filterEdit_ = nullptr;
  FileSelectorComboBox *sourceBox_ = nullptr;
  QCheckBox *recurseBox_ = nullptr;
  TolmLineEdit *excludeEdit_ = nullptr;
};
