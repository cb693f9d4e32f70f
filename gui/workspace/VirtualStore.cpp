/*
 * Resolves the places of the file browsers to directories and lists what each one holds.
 * locationForType and locationForDirectory make a StoreLocation; navigateTo records the place
 * being left and calls setLocation, which replaces entries_ through the fill method for that type
 * and emits refreshVisuals(). back and forward move places between the two stacks and use
 * setLocation as well, so the stacks change only outside of it. The project, solution and editor
 * data come from the callbacks in sources_, asked afresh at each fill.
 */
#include "VirtualStore.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HistoryManager.h"
#include "HostPlatform.h"
#include "PathDisplay.h"
#include "SystemMacros.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Gives an empty text when there is no settings object or no such option, which the callers treat
// as no directory.
QString settingText(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  return value ? value->propertyValue() : QString();
}

QString packagesDirectoryText()
{
  const QString text = settingText("Environment/Package/Destination Directory");
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->expandMacros(SystemMacros::MacroMap(), text, false) : text;
}

QString tolmDirectory()
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->systemMacro(QStringLiteral("TolmDir")) : QString();
}

bool sameDirectory(const QDir &a, const QString &b)
{
  // The empty path is refused first, because QDir takes it for the working directory and would
  // match that. The comparison is textual after cleaning: "/a/b/../c" equals "/a/c", but links are
  // not resolved.
  return !b.isEmpty() && QDir::cleanPath(a.absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

MatchEntry entry(const QString &text, const QString &path, const QPixmap *icon, int sortGroup)
{
  MatchEntry e;
  e.matchStart = -1;
  e.matchLength = 0;
  e.text = text;
  e.secondText = path;
  if (icon)
    e.icon = *icon;
  e.value = 0;
  e.first = -1;
  e.second = sortGroup;
  return e;
}

} // namespace

QString locationName(const StoreLocation &l)
{
  // Indexed by StoreLocation::Type, so the names must keep the enum's order, from Macros to
  // Projects. A type added before Folder needs its name here, or the lookup below reads the wrong
  // entry or past the end.
  static const char *names[] = {"Macros", "Computer", "Open Files", "Recent Files", "Recent Places",
                                "Recent Projects", "Project Files", "Solution Files", "Project Folder",
                                "Solution Folder", "Tolm", "Home", "Desktop", "Documents", "Packages",
                                "Samples", "Projects"};
  if (l.type >= 0 && l.type < StoreLocation::Folder)
    return QString::fromLatin1(names[l.type]);
  if (l.type == StoreLocation::Folder)
    return l.directory.dirName();
  if (l.type == StoreLocation::Empty)
    return QString();
  return QStringLiteral("???");
}

StoreLocation locationForType(int type, const VirtualStoreSources &sources)
{
  StoreLocation l;
  l.type = type;
  QString dir;
  switch (type) {
  case StoreLocation::ProjectFolder:
    dir = sources.projectDirectory ? sources.projectDirectory() : QString();
    break;
  case StoreLocation::SolutionFolder:
    dir = sources.solutionDirectory ? sources.solutionDirectory() : QString();
    break;
  case StoreLocation::Tolm:
    dir = tolmDirectory();
    break;
  case StoreLocation::Home:
    dir = homeDirectory();
    break;
  case StoreLocation::Desktop:
    dir = desktopDirectory();
    break;
  case StoreLocation::Documents:
    dir = documentsDirectory();
    break;
  case StoreLocation::Packages:
    dir = packagesDirectoryText();
    break;
  case StoreLocation::Samples:
    dir = packagesDirectoryText() + QStringLiteral("/samples");
    break;
  case StoreLocation::Projects:
    dir = settingText("Environment/General/Solution Directory");
    break;
  default:
    break;
  }
  // Without a resolution the default directory (the working one) stays.
  if (!dir.isEmpty())
    l.directory = QDir(dir);
  return l;
}

StoreLocation locationForDirectory(const QDir &directory)
{
  // The paths are worked out anew on each call, so a changed setting counts at once. The first
  // match wins when two of these places share a directory, and without a match the type stays
  // Folder.
  const struct
  {
    int type;
    QString path;
  } named[] = {{StoreLocation::Samples, packagesDirectoryText() + QStringLiteral("/samples")},
               {StoreLocation::Tolm, tolmDirectory()},
               {StoreLocation::Home, homeDirectory()},
               {StoreLocation::Desktop, desktopDirectory()},
               {StoreLocation::Documents, documentsDirectory()},
               {StoreLocation::Projects, settingText("Environment/General/Solution Directory")}};
  StoreLocation l;
  l.directory = directory;
  l.type = StoreLocation::Folder;
  for (const auto &n : named)
    if (sameDirectory(directory, n.path)) {
      l.type = n.type;
      break;
    }
  return l;
}

// The history managers are not owned and have to outlive the store; either may be null, which
// leaves its places empty. Nothing is listed yet: the store starts at the Empty place until the
// first navigation.
VirtualStore::VirtualStore(HistoryManager *files, HistoryManager *projects, const VirtualStoreSources &sources)
  : QObject(nullptr), files_(files), projects_(projects), sources_(sources)
{
}

void VirtualStore::sortEntries()
{
  // Group -1 sorts before 0, so folders come ahead of files; inside a group case is ignored. The
  // sort is stable, so entries with equal names keep the order in which they were added.
  std::stable_sort(entries_.begin(), entries_.end(), [](const MatchEntry &a, const MatchEntry &b) {
    if (a.second != b.second)
      return a.second < b.second;
    return a.text.toLower() < b.text.toLower();
  });
}

void VirtualStore::folderFill(const QFileInfoList &items)
{
  for (const QFileInfo &info : items) {
    // A root has an empty fileName(), so it needs its text from describePath and is kept clear of
    // the test for a leading dot.
    const bool root = info.isDir() && QDir(info.absoluteFilePath()).isRoot();
    // This matters for Recent Places, whose directories do not come from a filtered listing:
    // "/home/x/.config" is left out.
    if (!root && info.fileName().startsWith(QLatin1Char('.')))
      continue;
    if (root) {
      const PathDisplay d = describePath(info, 0);
      entries_ << entry(d.text, info.absoluteFilePath(), d.icon, -1);
    } else {
      entries_ << entry(info.fileName(), info.absoluteFilePath(),
                        pathIcon(info, PathDisplay::FileTypeIcon, PathIcons::file()), info.isDir() ? -1 : 0);
    }
  }
  sortEntries();
}

void VirtualStore::bookmarkFill(HistoryManager *history)
{
  if (!history)
    return;
  for (const Bookmark &b : history->sortedBookmarks(HistoryGrouping(7, 0, 0), 9999)) {
    const QFileInfo info(b.location());
    // No icon is given, so these rows carry a null pixmap, unlike those of filesFill.
    entries_ << entry(info.fileName(), info.absoluteFilePath(), nullptr, 0);
  }
  sortEntries();
}

void VirtualStore::filesFill(const QStringList &paths)
{
  for (const QString &path : paths) {
    const QFileInfo info(path);
    entries_ << entry(info.fileName(), path, pathIcon(info, PathDisplay::FileTypeIcon, PathIcons::file()), 0);
  }
  sortEntries();
  // The same file reached twice is listed once.
  for (int i = 1; i < entries_.size();) {
    if (entries_[i].text == entries_[i - 1].text && entries_[i].secondText == entries_[i - 1].secondText)
      entries_.removeAt(i);
    else
      ++i;
  }
}

// Leaves the back and forward stacks alone, as back() and forward() need; a direct call therefore
// cannot be undone with back(). Unlike navigateTo it also refills when the place is the current
// one.
void VirtualStore::setLocation(const StoreLocation &location)
{
  current_ = location;
  entries_.clear();
  switch (location.type) {
  case StoreLocation::Macros:
    // Only macros whose name ends in "dir", in any case, are taken: ProjectDir is shown as
    // "$(ProjectDir)" with its value as the path. They are not sorted and keep the order of the
    // source.
    if (sources_.projectMacros)
      for (const auto &macro : sources_.projectMacros())
        if (macro.first.toLower().endsWith(QLatin1String("dir")))
          entries_ << entry(QStringLiteral("$(%1)").arg(macro.first), macro.second, PathIcons::folder(), -1);
    break;
  case StoreLocation::Computer: {
    QFileInfoList roots = QDir::drives();
    folderFill(roots);
    break;
  }
  case StoreLocation::OpenFiles:
    if (sources_.openEditors)
      for (const auto &editor : sources_.openEditors())
        entries_ << entry(QFileInfo(editor.first).fileName(), QDir::cleanPath(editor.first),
                          editor.second.isNull() ? PathIcons::file() : &editor.second, 0);
    // Sorting by name replaces the main window's order, which survives only between editors of
    // equal file name.
    sortEntries();
    break;
  case StoreLocation::RecentFiles:
    bookmarkFill(files_);
    break;
  case StoreLocation::RecentPlaces: {
    QStringList directories;
    if (files_)
      for (const Bookmark &b : files_->sortedBookmarks(HistoryGrouping(7, 0, 0), 9999)) {
        const QString location = b.location();
        // "/a/b.c" has its last slash at 2 and gives "/a"; "/b.c" has it at 0 and gives "/", which
        // a plain cut would turn into an empty text. A location without a slash is skipped.
        const int slash = int(location.lastIndexOf(QLatin1Char('/')));
        const QString dir = slash > 0 ? location.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
        if (!dir.isEmpty() && !directories.contains(dir))
          directories << dir;
      }
    QFileInfoList items;
    for (const QString &d : directories)
      items << QFileInfo(d);
    // folderFill sorts by name, so the order of recent use is not kept.
    folderFill(items);
    break;
  }
  case StoreLocation::RecentProjects:
    bookmarkFill(projects_);
    break;
  case StoreLocation::ProjectFiles:
    if (sources_.projectFiles)
      filesFill(sources_.projectFiles());
    break;
  case StoreLocation::SolutionFiles:
    if (sources_.solutionFiles)
      filesFill(sources_.solutionFiles());
    break;
  case StoreLocation::Empty:
    break;
  // Takes the places that stand for a real directory, from ProjectFolder to Folder. What is listed
  // depends on location.directory alone, not on the type.
  default:
    folderFill(location.directory.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                QDir::Name | QDir::IgnoreCase));
    break;
  }
  // Sent after entries_ is complete, so a slot can read the new list straight away; the Empty
  // place sends it too, with no entries.
  emit refreshVisuals();
}

void VirtualStore::navigateTo(const StoreLocation &location)
{
  // Virtual lists made by locationForType share the default directory, so for them the type
  // decides, while two Folder places differ by path. Links are resolved: the same folder reached
  // through a link, with the same type, is no move and adds nothing to the stacks.
  if (location.type == current_.type &&
      location.directory.canonicalPath() == current_.directory.canonicalPath())
    return;
  // The initial Empty place is not recorded, so canGoBack() is still false after the first
  // navigation.
  if (current_.type != StoreLocation::Empty)
    back_.prepend(current_);
  // A new move starts a new branch, and the places undone before it can no longer be reached by
  // forward().
  forward_.clear();
  setLocation(location);
}

void VirtualStore::back()
{
  if (back_.isEmpty())
    return;
  // The current place is saved first, since setLocation overwrites current_. After visiting A, B
  // and C, back_ holds B, A; this call puts C on forward_ and shows B.
  forward_.append(current_);
  setLocation(back_.takeFirst());
}

void VirtualStore::forward()
{
  if (forward_.isEmpty())
    return;
  // The reverse of back(): with A shown after two steps back, forward_ holds C, B, so the last
  // one, B, is shown and A returns to the front of back_.
  back_.prepend(current_);
  setLocation(forward_.takeLast());
}
