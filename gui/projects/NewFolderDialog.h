#pragma once
// The New Folder dialog: a folder name and, in a concealed panel, the
// settings that make it a dynamic folder (source directory, filter,
// recursion, exclusions).

#include "TolmDialog.h"

class FileSelectorComboBox;
class QCheckBox;
class TolmLineEdit;

class NewFolderDialog : public TolmDialog
{
  Q_OBJECT
public:
  explicit NewFolderDialog(QWidget *parent = nullptr);

  TolmLineEdit *nameEdit() const { return nameEdit_; }
  FileSelectorComboBox *sourceBox() const { return sourceBox_; }
  TolmLineEdit *filterEdit() const { return filterEdit_; }
  QCheckBox *recurseBox() const { return recurseBox_; }
  TolmLineEdit *excludeEdit() const { return excludeEdit_; }

private:
  TolmLineEdit *nameEdit_ = nullptr;
  FileSelectorComboBox *sourceBox_ = nullptr;
  TolmLineEdit *filterEdit_ = nullptr;
  QCheckBox *recurseBox_ = nullptr;
  TolmLineEdit *excludeEdit_ = nullptr;
};
