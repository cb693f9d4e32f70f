#pragma once

#include "MatchIterator.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QStringList>

#include <functional>

class HistoryManager;

// A place of the file browsers: a virtual list or a folder.
struct StoreLocation
{
  enum Type {
    Macros = 0, Computer, OpenFiles, RecentFiles, RecentPlaces, RecentProjects, ProjectFiles, SolutionFiles,
    ProjectFolder, SolutionFolder, Tolm, Home, Desktop, Documents, Packages, Samples, Projects, Folder, Empty
  };
  int type = Empty;
  QDir directory;
};

// A place's entries are match rows: text (the shown name and sort key),
// secondText (the path the entry opens or enters), icon, and as second
// the sort group (-1 folders and roots, 0 others); first is -1.
using MatchEntry = MatchData;

// What the places know of the main window: the active project and its
// solution, their build macros and files, the open editors.  Each may be
// left empty (the place then lists nothing).
struct VirtualStoreSources
{
  std::function<QString()> projectDirectory;
  std::function<QString()> solutionDirectory;
  // The build macros of the active project, in name order; empty when no
  // solution is loaded or no project is active.
  std::function<QList<QPair<QString, QString>>()> projectMacros;
  // The files of the active project (or of the whole solution), absolute
  // paths in tree order; empty when no solution is loaded.
  std::function<QStringList()> projectFiles;
  std::function<QStringList()> solutionFiles;
  // The open editors' paths and icons, in the main window's order.
  std::function<QList<QPair<QString, QPixmap>>()> openEditors;
};

QString locationName(const StoreLocation &location);
StoreLocation locationForType(int type, const VirtualStoreSources &sources = VirtualStoreSources());
StoreLocation locationForDirectory(const QDir &directory);
inline bool isVirtualLocation(const StoreLocation &l) { return l.type < StoreLocation::ProjectFolder; }

// The model of the quick-open popup and the project open dialog: the
// current place, its entries, and back and forward stacks as a browser
// keeps them.  Each change of place refills the entries and emits
// refreshVisuals().
class VirtualStore : public QObject
{
  Q_OBJECT
public:
  VirtualStore(HistoryManager *files, HistoryManager *projects, const VirtualStoreSources &sources = {});

  StoreLocation currentLocation() const { return current_; }
  const QList<MatchEntry> &entries() const { return entries_; }
  bool canGoBack() const { return !back_.isEmpty(); }
  bool canGoForward() const { return !forward_.isEmpty(); }
  void navigateTo(const StoreLocation &location);
  void navigateToDirectory(const QDir &directory) { navigateTo(locationForDirectory(directory)); }
  void setLocation(const StoreLocation &location);
  const VirtualStoreSources &sources() const { return sources_; }

public slots:
  void back();
  void forward();
  void forwardToRecentProjects() { navigateTo(locationForType(StoreLocation::RecentProjects, sources_)); }
  void forwardToRecentFiles() { navigateTo(locationForType(StoreLocation::RecentFiles, sources_)); }
  void forwardToTolm() { navigateTo(locationForType(StoreLocation::Tolm, sources_)); }
  void forwardToDocuments() { navigateTo(locationForType(StoreLocation::Documents, sources_)); }
  void forwardToSamples() { navigateTo(locationForType(StoreLocation::Samples, sources_)); }
  void forwardToPackages() { navigateTo(locationForType(StoreLocation::Packages, sources_)); }
  void forwardToDesktop() { navigateTo(locationForType(StoreLocation::Desktop, sources_)); }
  void forwardToComputer() { navigateTo(locationForType(StoreLocation::Computer, sources_)); }
  void forwardToHome() { navigateTo(locationForType(StoreLocation::Home, sources_)); }

signals:
  void refreshVisuals();

private:
  void folderFill(const QFileInfoList &items);
  void bookmarkFill(HistoryManager *history);
  void filesFill(const QStringList &paths);
  void sortEntries();

  HistoryManager *files_;
  HistoryManager *projects_;
  VirtualStoreSources sources_;
  StoreLocation current_;
  QList<MatchEntry> entries_;
  QList<StoreLocation> back_;    // newest first
  QList<StoreLocation> forward_; // newest last
};
