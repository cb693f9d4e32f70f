#include "SarnelProjectWindow.h"

#include "HException.h"
#include "LoadFileList.h"
#include "LoadFileSections.h"
#include "MemoryMap.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectMemoryCommands.h"
#include "ProjectSystem.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"
#include "TolmAction.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "VerifyDiffDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>

SarnelProjectWindow::SarnelProjectWindow(QWidget *parent) : ProjectWindow(parent)
{
  editMemoryMapAction_ = new TolmAction(this, QStringLiteral("EditMemoryMap"));
  importMemoryMapAction_ = new TolmAction(this, QStringLiteral("ImportMemoryMap"));
  editSectionPlacementAction_ = new TolmAction(this, QStringLiteral("EditSectionPlacement"));
  importSectionPlacementAction_ = new TolmAction(this, QStringLiteral("ImportSectionPlacement"));
  connect(editMemoryMapAction_, &TolmAction::activated, this, &SarnelProjectWindow::editMemoryMap);
  connect(importMemoryMapAction_, &TolmAction::activated, this, &SarnelProjectWindow::importMemoryMap);
  connect(editSectionPlacementAction_, &TolmAction::activated, this, &SarnelProjectWindow::viewSectionPlacement);
  connect(importSectionPlacementAction_, &TolmAction::activated, this,
          &SarnelProjectWindow::importSectionPlacement);
}

SarnelProjectWindow::~SarnelProjectWindow() = default;

QMenu *SarnelProjectWindow::addPlatformMenuItems(QMenu *menu, ProjectItem *item, const QString &configuration)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *node = item ? item->element() : nullptr;
  if (!menu || !system || !node || !ProjectSystem::isProject(node))
    return menu;
  const QString type = system->propertyValue(node, QStringLiteral("project_type"), configuration);
  if (type != QLatin1String("Executable") && type != QLatin1String("Externally Built Executable"))
    return menu;
  TargetInterface *target = targetHost_.targetInterface ? targetHost_.targetInterface() : nullptr;
  const bool idle = targetHost_.isIdle ? targetHost_.isIdle() : true;
  if (system->isExecutableProject(node, configuration) && target && target->isConnected() && idle) {
    QString title;
    for (const ProjectMemoryCommands::Command &command : ProjectMemoryCommands::commands(target)) {
      if (command.title != title) {
        menu->addSection(command.title);
        title = command.title;
      }
      QAction *action = menu->addAction(command.text);
      const int identifier = command.identifier;
      connect(action, &QAction::triggered, this, [this, identifier] {
        activated(identifier);
        programProject();
      });
    }
  }
  QString path;
  const bool hasMap = system->memoryMapFile(node, configuration, path);
  memoryMapPath_ = hasMap ? path : QString();
  path.clear();
  const bool hasPlacement = system->sectionPlacementFile(node, configuration, path);
  sectionPlacementPath_ = hasPlacement ? path : QString();
  if (hasMap || hasPlacement)
    menu->addSection(QStringLiteral("Memory Layout"));
  if (hasMap) {
    editMemoryMapAction_->setEnabled(true);
    importMemoryMapAction_->setEnabled(true);
    menu->addAction(editMemoryMapAction_);
    menu->addAction(importMemoryMapAction_);
  }
  if (hasPlacement) {
    editSectionPlacementAction_->setEnabled(true);
    importSectionPlacementAction_->setEnabled(true);
    menu->addAction(editSectionPlacementAction_);
    menu->addAction(importSectionPlacementAction_);
  }
  menuItem_ = item;
  menuConfiguration_ = configuration;
  return menu;
}

void SarnelProjectWindow::activated(int identifier) { chosenItem_ = identifier; }

void SarnelProjectWindow::editMemoryMap()
{
  if (targetHost_.openTextFile && !memoryMapPath_.isEmpty())
    targetHost_.openTextFile(memoryMapPath_);
}

void SarnelProjectWindow::viewSectionPlacement()
{
  if (targetHost_.openFile && !sectionPlacementPath_.isEmpty())
    targetHost_.openFile(sectionPlacementPath_);
}

void SarnelProjectWindow::importMemoryMap() { importIntoProject(memoryMapPath_); }

void SarnelProjectWindow::importSectionPlacement() { importIntoProject(sectionPlacementPath_); }

void SarnelProjectWindow::importIntoProject(const QString &source)
{
  ProjectSystem *system = ProjectSystem::instance();
  // The row of the last menu may have gone with a reload since.
  if (!system || source.isEmpty() || !menuItem_ || !itemOf(menuItem_->element()))
    return;
  ProjectElement *project = ProjectSystem::projectOf(menuItem_->element());
  if (!project)
    return;
  const QString destination = system->projectDirectory(project) + "/" + QFileInfo(source).fileName();
  if (QFileInfo::exists(destination) &&
      TolmMessageBox::run(TolmMessageBox::Question, this, QString::fromUtf8(tolmName()),
                          QStringLiteral("File already exists"),
                          destination + "\n\nThe file already exists.  Do you want to overwrite this file?",
                          TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton) !=
          TolmDialog::Yes)
    return;
  MemoryMap map;
  if (!map.load(source, QString(), true))
    throw HException(source + ": cannot be read as a memory map");
  if (!map.save(destination))
    throw HException(destination + ": cannot be written");
  ProjectElement *folder = system->childFolder(project, QStringLiteral("System Files"));
  ProjectItem *folderItem = folder ? itemOf(folder) : nullptr;
  if (!folderItem)
    folderItem = addFolder(itemOf(project), QStringLiteral("System Files"), QString(), QString(), false, QString());
  if (!folderItem)
    throw HException(QStringLiteral("cannot add the folder System Files"));
  // Importing again overwrites the file; the project keeps one row of it.
  if (!ProjectSystem::findFileChild(folderItem->element(), QFileInfo(destination).fileName()) &&
      !itemForPath(destination))
    addFile(folderItem, destination, true);
}

void SarnelProjectWindow::programProject()
{
  if (!menuItem_ || !itemOf(menuItem_->element()))
    return;
  ProjectElement *project = ProjectSystem::projectOf(menuItem_->element());
  if (!project)
    return;
  if (targetHost_.checkProjectBuilt && !targetHost_.checkProjectBuilt(project, menuConfiguration_))
    return;
  TargetInterface *target = targetHost_.targetInterface ? targetHost_.targetInterface() : nullptr;
  if (!target)
    return;
  if (targetHost_.showTargetLog)
    targetHost_.showTargetLog();
  LoadFileList files;
  struct Release
  {
    SarnelProjectWindow *window;
    LoadFileList &files;
    ~Release()
    {
      if (window->targetHost_.releaseLoadFiles)
        window->targetHost_.releaseLoadFiles(files);
    }
  } release{this, files};
  if (targetHost_.loadProjectFiles)
    targetHost_.loadProjectFiles(project, menuConfiguration_, files);
  ProjectMemoryCommands::Questions questions;
  questions.verifyComplete = [this] {
    TolmMessageBox::run(TolmMessageBox::Success, this, QStringLiteral("Target System"),
                        QStringLiteral("Verify complete"), QStringLiteral("Verifier has found no errors."),
                        TolmDialog::Ok);
  };
  questions.compareDifferences = [this] {
    return TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("Target System"),
                               QStringLiteral("Verifier has found errors"),
                               QStringLiteral("Do you want to compare the differences?"),
                               TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No | TolmDialog::EscapeButton) ==
           TolmDialog::Yes;
  };
  ProjectSystem *system = ProjectSystem::instance();
  const QString output = system ? system->outputFileName(project, menuConfiguration_, true) : QString();
  questions.showDifferences = [this, target, output](const QList<LoadFileSectionInterface *> &fileSections,
                                                     LoadFileSections &readBack, TargetMemoryInterface *memory) {
    VerifyDiffDialog dialog(output, fileSections, target->deviceType() + " - " + target->interfaceName(),
                            readBack.list(), memory ? memory->hexDigitCount() : 8);
    ProjectWindow::runDialog(&dialog);
  };
  ProjectMemoryCommands::run(target, chosenItem_, files, questions);
  if (targetHost_.invalidateMemoryWindows)
    targetHost_.invalidateMemoryWindows();
}
