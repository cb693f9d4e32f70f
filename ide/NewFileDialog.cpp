#include "NewFileDialog.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "ProjectSystem.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

NewFileDialog::NewFileDialog(QWidget *parent, ProjectElement *target)
  : TolmDialog(parent, QStringLiteral("NewFileDialog"), true), target_(target)
{
  setCaption(QStringLiteral("New File"));
  setHeading(target ? QStringLiteral("New File in ") + ProjectSystem::nodeName(target) : QStringLiteral("New File"));
  setMinimumSize(520, 380);
  QFrame *frame = mainFrame();
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 12, 16, 8);
  auto *label = new QLabel(QStringLiteral("&Templates:"), frame);
  list_ = new QListWidget(frame);
  list_->setObjectName(QStringLiteral("new-file-templates"));
  list_->setIconSize(QSize(16, 16));
  label->setBuddy(list_);
  column->addWidget(label);
  column->addWidget(list_, 1);
  description_ = new QLabel(frame);
  description_->setObjectName(QStringLiteral("new-file-description"));
  column->addWidget(description_);
  column->addSpacing(6);
  auto *grid = new QGridLayout;
  name_ = new TolmLineEdit(frame, QStringLiteral("NewFileName:flat"));
  folder_ = new TolmLineEdit(frame, QStringLiteral("NewFileFolder:flat"));
  auto *nameLabel = new QLabel(QStringLiteral("&Name:"), frame);
  auto *folderLabel = new QLabel(QStringLiteral("&Location:"), frame);
  nameLabel->setBuddy(name_);
  folderLabel->setBuddy(folder_);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(folderLabel, 1, 0);
  grid->addWidget(folder_, 1, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  // The directory of the target's project, else the solution directory
  // setting, else the loaded solution's directory.
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *project = target ? ProjectSystem::projectOf(target) : nullptr;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *solutionDirectory =
      settings ? settings->option(QStringLiteral("Environment/General/Solution Directory")) : nullptr;
  if (ps && project)
    folder_->setText(ps->directory(project));
  else if (ps && target)
    folder_->setText(ps->directory(target));
  else if (solutionDirectory && !solutionDirectory->valueText().isEmpty())
    folder_->setText(solutionDirectory->valueText());
  else if (ps && ps->solution())
    folder_->setText(ps->directory(ps->solution()));
  name_->setText(QStringLiteral("untitled"));
  connect(list_, &QListWidget::currentRowChanged, this, [this] { templateChosen(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { done(Ok); });
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
}

void NewFileDialog::addTemplate(const NewFileTemplate &entry)
{
  templates_.append(entry);
  auto *item = new QListWidgetItem(QIcon(entry.icon), entry.name + QStringLiteral(" (.") + entry.extension + QLatin1Char(')'),
                                   list_);
  item->setToolTip(entry.category + QStringLiteral(": ") + entry.description);
}

void NewFileDialog::preselect()
{
  int row = 0;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->text() == QLatin1String("C File (.c)")) {
      row = i;
      break;
    }
  if (list_->count() > 0)
    list_->setCurrentRow(row);
  templateChosen();
}

void NewFileDialog::templateChosen()
{
  const int row = list_->currentRow();
  description_->setText(row >= 0 && row < templates_.size() ? templates_[row].description : QString());
}

QString NewFileDialog::chosenPath() const
{
  const int row = list_->currentRow();
  if (row < 0 || row >= templates_.size() || name_->text().trimmed().isEmpty())
    return QString();
  QString name = name_->text().trimmed();
  if (QFileInfo(name).suffix().isEmpty())
    name += QLatin1Char('.') + templates_[row].extension;
  const QString folder = folder_->text().trimmed();
  return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void NewFileDialog::done(int code)
{
  if (code != Ok) {
    TolmDialog::done(code);
    return;
  }
  const QString path = chosenPath();
  if (path.isEmpty())
    return;
  if (QFileInfo::exists(path)) {
    TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("New File"), QStringLiteral("File exists"),
                        QStringLiteral("<p>The file <b>%1</b> already exists.</p><p>Choose another name.</p>")
                            .arg(path.toHtmlEscaped()),
                        Ok);
    return;
  }
  if (target_ && !addToProject(QFileInfo(path).absoluteFilePath()))
    return;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("New File"),
                        QStringLiteral("Cannot create file"),
                        QStringLiteral("<p>%1: %2</p>").arg(path.toHtmlEscaped(), file.errorString().toHtmlEscaped()),
                        Ok);
    return;
  }
  file.close();
  created_ = path;
  TolmDialog::done(Ok);
}

bool NewFileDialog::addToProject(const QString &path)
{
  // Through the explorer when it shows the node, so that the new row is
  // made, selected and can be undone; else in the project tree alone.
  ProjectWindow *window = ProjectWindow::instance();
  if (ProjectItem *item = window ? window->itemOf(target_) : nullptr) {
    ProjectItem *added = window->addFile(item, path, false);
    addedNode_ = added ? added->element() : nullptr;
  } else if (ProjectSystem *ps = ProjectSystem::instance()) {
    addedNode_ = ps->addFile(target_, path);
  }
  return addedNode_ != nullptr;
}
