#pragma once
// "Find in Files": the modal way to start a search of the find-in-files
// window: the text, the scope and, in the options panel, the folder, the
// file types and the four options bound to the find-in-files settings.

#include "FindParameters.h"
#include "TolmDialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class FindFilesDialog : public TolmDialog {
  Q_OBJECT
public:
  explicit FindFilesDialog(QWidget *parent = nullptr);

  // The request the dialog describes.
  FindParameters request() const;
  void setFindText(const QString &text);
  QComboBox *findField() const { return find_; }
  QComboBox *contextField() const { return context_; }
  QComboBox *folderField() const { return folder_; }
  QComboBox *fileTypesField() const { return fileTypes_; }
  QPushButton *findButton() const { return findButton_; }

public slots:
  void accept() override;
  void contextChanged();
  void updateTitle();

private:
  QCheckBox *settingBox(const QString &text, const QString &key);
  QComboBox *find_ = nullptr;
  QComboBox *context_ = nullptr;
  QComboBox *folder_ = nullptr;
  QComboBox *fileTypes_ = nullptr;
  QCheckBox *matchCase_ = nullptr;
  QCheckBox *wholeWord_ = nullptr;
  QCheckBox *regExp_ = nullptr;
  QCheckBox *dependencies_ = nullptr;
  QPushButton *findButton_ = nullptr;
};
