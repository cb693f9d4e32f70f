#pragma once

#include "ProjectWindow.h"

#include <QString>

#include <functional>

class LoadFileList;
class ProjectElement;
class ProjectItem;
class TargetInterface;
class TolmAction;

// The Project Explorer of a target-aware IDE: an executable project's
// context menu gains the commands that program, erase, verify, lock and
// unlock the connected target's memories from the project, and those that
// open or import its memory map and section placement files.  The commands
// themselves are those of ProjectMemoryCommands; what they need of the IDE
// comes through the host.
class SarnelProjectWindow : public ProjectWindow
{
  Q_OBJECT
public:
  struct TargetHost
  {
    std::function<TargetInterface *()> targetInterface;
    // Neither building, running nor stopped in a debug session.
    std::function<bool()> isIdle;
    std::function<void(const QString &path)> openTextFile;
    std::function<void(const QString &path)> openFile;
    // False when the project is out of date and the build is refused or fails.
    std::function<bool(ProjectElement *project, const QString &configuration)> checkProjectBuilt;
    // The project's load files into the list (the main one marked).
    std::function<void(ProjectElement *project, const QString &configuration, LoadFileList &list)> loadProjectFiles;
    std::function<void(LoadFileList &list)> releaseLoadFiles;
    std::function<void()> showTargetLog;
    std::function<void()> invalidateMemoryWindows;
  };

  explicit SarnelProjectWindow(QWidget *parent = nullptr);
  ~SarnelProjectWindow() override;

  void setTargetHost(TargetHost host) { targetHost_ = std::move(host); }
  const TargetHost &targetHost() const { return targetHost_; }

  QMenu *addPlatformMenuItems(QMenu *menu, ProjectItem *item, const QString &configuration) override;
  // Copies a memory map (the processed XML) into the project directory of
  // the last context menu's project and adds it to its "System Files".
  void importIntoProject(const QString &path);

  const QString &memoryMapPath() const { return memoryMapPath_; }
  const QString &sectionPlacementPath() const { return sectionPlacementPath_; }
  int chosenItem() const { return chosenItem_; }

public slots:
  void editMemoryMap();
  void importMemoryMap();
  void viewSectionPlacement();
  void importSectionPlacement();
  void programProject();
  void activated(int identifier);

private:
  TolmAction *editMemoryMapAction_ = nullptr;
  TolmAction *importMemoryMapAction_ = nullptr;
  TolmAction *editSectionPlacementAction_ = nullptr;
  TolmAction *importSectionPlacementAction_ = nullptr;
  QString memoryMapPath_;
  QString sectionPlacementPath_;
  QString menuConfiguration_;
  int chosenItem_ = 0;
  ProjectItem *menuItem_ = nullptr;
  TargetHost targetHost_;
};
