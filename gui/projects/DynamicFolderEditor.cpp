#include "DynamicFolderEditor.h"

#include "DynamicFolderPropertyValue.h"
#include "FileSelectorComboBox.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

DynamicFolderEditor::DynamicFolderEditor(QWidget *parent)
  : PropertyEditor(nullptr, parent, QStringLiteral("DynamicFolderEditor"))
{
  setCaption(QStringLiteral("Dynamic Folder"));
  setTitle(QStringLiteral("Set Dynamic Folder Properties"));
  setMinimumSize(400, 100);
  QFrame *frame = mainFrame();
  auto *grid = new QGridLayout(frame);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(8);
  grid->setColumnStretch(1, 1);
  auto row = [&](int r, const QString &label, QWidget *field) {
    auto *l = new QLabel(label, frame);
    l->setBuddy(field);
    grid->addWidget(l, r, 0);
    grid->addWidget(field, r, 1);
  };
  filterEdit_ = new TolmLineEdit(frame, QStringLiteral("DynamicFolderEditorFilter:flat"));
  filterEdit_->setPlaceholderText(QStringLiteral("Example: *.c;*.cpp"));
  row(0, QStringLiteral("&Filter specification:"), filterEdit_);
  sourceBox_ = new FileSelectorComboBox(FileSelectorComboBox::Directories, frame,
                                        QStringLiteral("DynamicFolderEditorDir:flat"));
  sourceBox_->lineEdit()->setPlaceholderText(QStringLiteral("Where to find the files"));
  row(1, QStringLiteral("&Source folder:"), sourceBox_);
  recurseBox_ = new QCheckBox(QStringLiteral("&Recurse into subdirectories"), frame);
  grid->addWidget(recurseBox_, 2, 1);
  excludeEdit_ = new TolmLineEdit(frame, QStringLiteral("DynamicFolderEditorFilter:flat"));
  excludeEdit_->setPlaceholderText(QStringLiteral("Example: subdirectory;file*.c"));
  row(3, QStringLiteral("&Exclude specification:"), excludeEdit_);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
}

void DynamicFolderEditor::load(PropertyValue *value)
{
  PropertyEditor::load(value);
  auto *dynamicValue = dynamic_cast<DynamicFolderPropertyValue *>(value);
  folder_ = dynamicValue ? dynamic_cast<ProjectElement *>(dynamicValue->node()) : nullptr;
  if (folder_ && !ProjectSystem::isFolder(folder_))
    folder_ = nullptr;
  auto attribute = [&](const char *name) {
    return folder_ ? ProjectSystem::attribute(folder_, QString::fromLatin1(name)) : QString();
  };
  sourceBox_->setText(attribute("path"));
  filterEdit_->setText(attribute("filter"));
  recurseBox_->setChecked(attribute("recurse") == QLatin1String("Yes"));
  excludeEdit_->setText(attribute("exclude"));
}

QString DynamicFolderEditor::result(bool) { return QStringLiteral("THIS_SHOULD_NOT_HAPPEN"); }

void DynamicFolderEditor::accept()
{
  if (folder_) {
    ProjectWindow *window = ProjectWindow::instance();
    ProjectItem *item = window ? window->itemOf(folder_) : nullptr;
    if (item)
      window->setDynamicFolder(item, sourceBox_->text(), filterEdit_->text(), recurseBox_->isChecked(),
                               excludeEdit_->text());
    else if (ProjectSystem *system = ProjectSystem::instance())
      system->setDynamicFolder(folder_, sourceBox_->text(), filterEdit_->text(), recurseBox_->isChecked(),
                               excludeEdit_->text());
  }
  // The folder is changed; the opener has nothing to store.
  reject();
}
