#pragma once
// The dialog that confirms a source-control operation over several files:
// an optional comment (Commit and Lock), the files with check boxes, and
// whether to show the dialog next time.

#include "TolmDialog.h"
#include "TolmListViewItem.h"

class ProjectItem;
class QCheckBox;
class TolmLineEdit;
class TolmListView;

class SourceCodeControlMultiDialogCheckBoxItem : public TolmListViewItem
{
public:
  SourceCodeControlMultiDialogCheckBoxItem(QTreeWidget *list, ProjectItem *item, const QString &displayPath);
  ProjectItem *projectItem() const { return item_; }

private:
  ProjectItem *item_;
};

class QTreeWidgetItem;

class SourceCodeControlMultiDialog : public TolmDialog
{
  Q_OBJECT
public:
  SourceCodeControlMultiDialog(QWidget *parent, int operation, bool withCheckBox);

  void addItem(ProjectItem *item, const QString &displayPath);
  int itemCount() const;
  // The checked rows' project items, in list order.
  QList<ProjectItem *> checkedItems() const;
  // The comment for the provider: empty without a comment edit.
  QString comment() const;
  TolmLineEdit *commentEdit() const { return comment_; }
  TolmListView *list() const { return list_; }
  QCheckBox *showNextTime() const { return showNextTime_; }

public slots:
  // Commit, Update, Revert and Get: the row's file is compared with its
  // base revision.
  void doubleClicked(QTreeWidgetItem *row);

private:
  int operation_;
  TolmLineEdit *comment_ = nullptr;
  TolmListView *list_ = nullptr;
  QCheckBox *showNextTime_ = nullptr;
};

// The login of the source-control provider: user name and password.
class SourceCodeControlSettingsDialog : public TolmDialog
{
  Q_OBJECT
public:
  SourceCodeControlSettingsDialog(QWidget *parent, const QString &providerName, const QString &userName,
                                  const QString &password);
  TolmLineEdit *userNameEdit() const { return user_; }
  TolmLineEdit *passwordEdit() const { return password_; }

private:
  TolmLineEdit *user_ = nullptr;
  TolmLineEdit *password_ = nullptr;
};
