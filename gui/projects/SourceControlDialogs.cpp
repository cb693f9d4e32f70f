#include "SourceControlDialogs.h"

#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "SourceControlCompare.h"
#include "SourceCodeControlSystem.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SourceCodeControlMultiDialogCheckBoxItem::SourceCodeControlMultiDialogCheckBoxItem(QTreeWidget *list,
                                                                                   ProjectItem *item,
                                                                                   const QString &displayPath)
  : TolmListViewItem(list), item_(item)
{
  const SourceControlRecord &r = item->sourceControl();
  setCheckable(true);
  // A row the Project Explorer's filter hides (itself or a row above it)
  // is offered, not chosen.
  bool shown = true;
  for (const QTreeWidgetItem *row = item; row && shown; row = row->parent())
    shown = !row->isHidden();
  setChecked(shown);
  setText(0, QFileInfo(r.repositoryPath).fileName());
  setText(1, r.statusText);
  setText(2, displayPath);
  setPixmap(1, SourceControlPictures::statusIcon(r.state, r.flags));
}

SourceCodeControlMultiDialog::SourceCodeControlMultiDialog(QWidget *parent, int operation, bool withCheckBox)
  : TolmDialog(parent, QStringLiteral("SourceCodeControlMultiDialog"), true,
               QStringLiteral("Source Control Multi Dialog"), QSize(520, 360)),
    operation_(operation & 0x0F)
{
  const QString verb = SourceControl::verb(operation_);
  setCaption(QStringLiteral("Source Control"));
  setHeading(QStringLiteral("Source Control ") + verb);
  QFrame *frame = mainFrame();
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(12, 12, 12, 6);
  if (operation_ == SourceControl::Commit || operation_ == SourceControl::Lock) {
    auto *label = new QLabel(QStringLiteral("&Comment:"), frame);
    comment_ = new TolmLineEdit(frame, QStringLiteral("check-in-comment:flat"));
    comment_->setPlaceholderText(QStringLiteral("Enter an optional comment"));
    label->setBuddy(comment_);
    column->addWidget(label);
    column->addWidget(comment_);
    column->addSpacing(6);
  }
  auto *filesLabel = new QLabel(QStringLiteral("Select &files:"), frame);
  list_ = new TolmListView(frame, QStringLiteral("SourceCodeControlMultiDialogList"));
  list_->setColumnCount(3);
  list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Path")});
  list_->setRootIsDecorated(false);
  list_->header()->setStretchLastSection(true);
  filesLabel->setBuddy(list_);
  column->addWidget(filesLabel);
  column->addWidget(list_, 1);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &SourceCodeControlMultiDialog::doubleClicked);
  if (withCheckBox) {
    showNextTime_ = new QCheckBox(QStringLiteral("&Show this dialog next time"), frame);
    showNextTime_->setChecked(true);
    column->addWidget(showNextTime_);
  }
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  if (QPushButton *accept = button(Ok))
    accept->setText(verb);
  if (comment_)
    comment_->setFocus();
}

void SourceCodeControlMultiDialog::addItem(ProjectItem *item, const QString &displayPath)
{
  new SourceCodeControlMultiDialogCheckBoxItem(list_, item, displayPath);
  list_->resizeColumnToContents(0);
  list_->resizeColumnToContents(1);
}

void SourceCodeControlMultiDialog::doubleClicked(QTreeWidgetItem *row)
{
  if (operation_ != SourceControl::Commit && operation_ != SourceControl::Update &&
      operation_ != SourceControl::Revert && operation_ != SourceControl::Get)
    return;
  auto *item = dynamic_cast<SourceCodeControlMultiDialogCheckBoxItem *>(row);
  if (item && item->projectItem())
    compareWithSourceControl(ProjectWindow::instance(), item->projectItem(), QString());
}

int SourceCodeControlMultiDialog::itemCount() const { return list_->topLevelItemCount(); }

QList<ProjectItem *> SourceCodeControlMultiDialog::checkedItems() const
{
  QList<ProjectItem *> items;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    auto *row = static_cast<SourceCodeControlMultiDialogCheckBoxItem *>(list_->topLevelItem(i));
    if (row->isChecked())
      items << row->projectItem();
  }
  return items;
}

QString SourceCodeControlMultiDialog::comment() const { return comment_ ? comment_->text().simplified() : QString(); }

SourceCodeControlSettingsDialog::SourceCodeControlSettingsDialog(QWidget *parent, const QString &providerName,
                                                                 const QString &userName, const QString &password)
  : TolmDialog(parent, QStringLiteral("SourceCodeControlSettingsDialog"), true,
               QStringLiteral("Source Code Control Settings Dialog"))
{
  setCaption(QStringLiteral("Source Control"));
  setHeading(QStringLiteral("Configure %1 source control").arg(providerName));
  setMinimumWidth(380);
  QFrame *frame = mainFrame();
  auto *grid = new QGridLayout(frame);
  grid->setContentsMargins(20, 20, 20, 10);
  user_ = new TolmLineEdit(frame, QStringLiteral("VCSLoginUserName:flat"));
  user_->setText(userName);
  password_ = new TolmLineEdit(frame, QStringLiteral("VCSLoginPassword:flat"));
  password_->setEchoMode(QLineEdit::Password);
  password_->setText(password);
  auto *userLabel = new QLabel(QStringLiteral("Username:"), frame);
  auto *passwordLabel = new QLabel(QStringLiteral("Password:"), frame);
  userLabel->setBuddy(user_);
  passwordLabel->setBuddy(password_);
  grid->addWidget(userLabel, 0, 0);
  grid->addWidget(user_, 0, 1);
  grid->addWidget(passwordLabel, 1, 0);
  grid->addWidget(password_, 1, 1);
  grid->setColumnStretch(1, 1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  if (QPushButton *accept = button(Ok))
    accept->setText(QStringLiteral("Login"));
  user_->setFocus();
}
