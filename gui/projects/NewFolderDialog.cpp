#include "NewFolderDialog.h"

#include "DisclosurePanel.h"
#include "FileSelectorComboBox.h"
#include "TolmLineEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

NewFolderDialog::NewFolderDialog(QWidget *parent) : TolmDialog(parent, QStringLiteral("NewFolderDialog"), true)
{
  setCaption(QStringLiteral("New Folder"));
  setHeading(QStringLiteral("Create new project folder"));
  setMinimumSize(400, 100);
  QFrame *frame = mainFrame();
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(20, 20, 20, 10);
  auto *nameRow = new QGridLayout;
  auto *nameLabel = new QLabel(QStringLiteral("Folder &Name:"), frame);
  nameEdit_ = new TolmLineEdit(frame, QStringLiteral("NewFolderNameFilter:flat"));
  nameEdit_->setText(QStringLiteral("New Folder"));
  nameEdit_->selectAll();
  nameLabel->setBuddy(nameEdit_);
  nameRow->addWidget(nameLabel, 0, 0);
  nameRow->addWidget(nameEdit_, 0, 1);
  nameRow->setColumnStretch(1, 1);
  column->addLayout(nameRow);
  column->addSpacing(10);

  auto *panel = new DisclosurePanel(QStringLiteral("Dynamic Folder Options:"), frame, QStringLiteral("dynamic-panel"));
  auto *grid = new QGridLayout;
  panel->contentLayout()->addLayout(grid);
  QWidget *content = panel->contentFrame();
  auto row = [&](int r, const QString &label, QWidget *field) {
    auto *l = new QLabel(label, content);
    l->setBuddy(field);
    grid->addWidget(l, r, 0);
    grid->addWidget(field, r, 1);
  };
  sourceBox_ = new FileSelectorComboBox(FileSelectorComboBox::Directories, content,
                                        QStringLiteral("NewDynamicFolderDir:flat"));
  sourceBox_->lineEdit()->setPlaceholderText(QStringLiteral("Where to find the files"));
  row(0, QStringLiteral("&Source folder:"), sourceBox_);
  filterEdit_ = new TolmLineEdit(content, QStringLiteral("NewDynamicFolderFilter:flat"));
  filterEdit_->setPlaceholderText(QStringLiteral("Example: *.c;*.cpp"));
  row(1, QStringLiteral("&Filter specification:"), filterEdit_);
  recurseBox_ = new QCheckBox(QStringLiteral("&Recurse into subdirectories"), content);
  grid->addWidget(recurseBox_, 2, 1);
  excludeEdit_ = new TolmLineEdit(content, QStringLiteral("DynamicFolderEditorFilter:flat"));
  excludeEdit_->setPlaceholderText(QStringLiteral("Example: subdirectory;file*.c"));
  row(3, QStringLiteral("&Exclude specification:"), excludeEdit_);
  grid->setColumnStretch(1, 1);
  panel->conceal();
  column->addWidget(panel);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  nameEdit_->setFocus();
}
