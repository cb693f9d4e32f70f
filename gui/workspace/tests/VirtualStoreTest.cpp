/*
 * Walks VirtualStore through real folders and virtual places and checks the entries, the place
 * names and the back and forward history. A navigation replaces the current location and its
 * entries, and refreshVisuals tells of the change. Virtual places take their entries from the two
 * histories and from callbacks in VirtualStoreSources. Well-known folders are recognised by path,
 * partly through the settings, so that test sets up its own settings root first.
 */
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "VirtualStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The files stay empty, as these tests look only at names and paths.
void touch(const QString &path)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
}

// Keeps the order and any duplicates, since the tests check both.
QStringList texts(const VirtualStore &store)
{
  QStringList list;
  for (const MatchEntry &e : store.entries())
    list << e.text;
  return list;
}

StoreLocation folder(const QString &path)
{
  StoreLocation l;
  l.type = StoreLocation::Folder;
  l.directory = QDir(path);
  return l;
}

} // namespace

TEST(VirtualStore, FoldersHideDotFilesAndHistoryActsAsABrowser)
{
  testApplication();
  QTemporaryDir tree;
  const QString t = tree.path();
  touch(t + "/A/main.c");
  touch(t + "/A/.hidden.c");
  touch(t + "/A/.git/config");
  touch(t + "/A/Board.h");
  touch(t + "/A/drivers/uart.c");
  touch(t + "/B/b.txt");
  touch(t + "/C/c.txt");
  VirtualStore store(nullptr, nullptr);
  // Made before the first navigation so that it counts every refresh from the start.
  QSignalSpy refreshed(&store, &VirtualStore::refreshVisuals);
  EXPECT_EQ(store.currentLocation().type, int(StoreLocation::Empty));
  EXPECT_EQ(locationName(store.currentLocation()), QString());

  store.navigateTo(folder(t + "/A"));
  // Folders first, then files, names without regard to case; no dot files.
  EXPECT_EQ(texts(store), (QStringList{"drivers", "Board.h", "main.c"}));
  EXPECT_EQ(store.entries().first().second, -1);
  EXPECT_EQ(store.entries().first().secondText, t + "/A/drivers");
  EXPECT_EQ(locationName(store.currentLocation()), QStringLiteral("A"));
  EXPECT_FALSE(store.canGoBack()); // the empty place is not kept

  // The visits are now A, B, C. Going back twice reaches A, and going forward twice passes B and
  // ends at C with nothing ahead.
  store.navigateTo(folder(t + "/B"));
  store.navigateTo(folder(t + "/C"));
  store.back();
  store.back();
  EXPECT_EQ(locationName(store.currentLocation()), QStringLiteral("A"));
  store.forward();
  EXPECT_EQ(locationName(store.currentLocation()), QStringLiteral("B"));
  store.forward();
  EXPECT_EQ(locationName(store.currentLocation()), QStringLiteral("C"));
  EXPECT_FALSE(store.canGoForward());
  // Back at B with C ahead, which sets up the two cases below: the same place again, then a new
  // one.
  store.back();
  EXPECT_TRUE(store.canGoForward());
  // The same place again: no history entry, the forward stack stays.
  store.navigateTo(folder(t + "/B"));
  EXPECT_TRUE(store.canGoForward());
  // A new place after going back empties the forward stack.
  store.forwardToComputer();
  EXPECT_FALSE(store.canGoForward());
  EXPECT_EQ(locationName(store.currentLocation()), QStringLiteral("Computer"));
  EXPECT_TRUE(texts(store).contains(QStringLiteral("/"))) << texts(store).join('|');
  const int before = int(refreshed.size());
  store.forwardToComputer();
  EXPECT_EQ(refreshed.size(), before); // nothing happened
  // Shows that the signal does fire. Nine real moves came before, so the unchanged count above is
  // not merely zero equal to zero.
  EXPECT_GT(before, 5);
  StoreLocation odd;
  // A type without a name of its own still gets a visible placeholder.
  odd.type = 42;
  EXPECT_EQ(locationName(odd), QStringLiteral("???"));
}

TEST(VirtualStore, VirtualPlacesFromHistoriesAndTheProject)
{
  testApplication();
  HistoryManager files(QString(), 0), projects(QString(), 0);
  const char *paths[] = {"/work/blinky/src/main.c", "/work/blinky/src/uart.c", "/work/Zeta/z.c",
                         "/work/alpha/a.c"};
  int n = 0;
  for (const char *p : paths) {
    Bookmark b(QString::fromLatin1(p), -1, -1, QString());
    // Each bookmark is a minute later than the one before, 8:00 to 8:03. The visiting order thus
    // differs from the order by name expected below, in either direction.
    b.setLastVisited(QDateTime(QDate(2026, 12, 20), QTime(8, 0)).addSecs(60 * n++));
    files.setBookmark(b);
  }
  VirtualStoreSources sources;
  sources.projectMacros = [] {
    return QList<QPair<QString, QString>>{{"ARMDir", "/opt/arm"}, {"Configuration", "Debug"},
                                          {"ProjectDIR", "/work/blinky"}, {"SolutionName", "blinky"}};
  };
  sources.solutionFiles = [] {
    return QStringList{"/work/blinky/src/main.c", "/work/blinky/src/main.c", "/work/blinky/lib/main.c",
                       "/work/blinky/src/uart.c"};
  };
  VirtualStore store(&files, &projects, sources);
  store.navigateTo(locationForType(StoreLocation::RecentPlaces));
  // Four files lie in three folders, and blinky/src is listed once. Case is ignored in sorting;
  // otherwise Zeta would come first.
  EXPECT_EQ(texts(store), (QStringList{"alpha", "src", "Zeta"}));
  store.forwardToRecentFiles();
  EXPECT_EQ(texts(store), (QStringList{"a.c", "main.c", "uart.c", "z.c"}));
  store.forwardToRecentProjects();
  // Nothing was put into the projects history.
  EXPECT_TRUE(store.entries().isEmpty());
  store.navigateTo(locationForType(StoreLocation::Macros));
  // Only the two macros that stand for directories are listed, each with its path as second text;
  // "Debug" and "blinky" are plain words. The macro names keep their own spelling.
  EXPECT_EQ(texts(store), (QStringList{"$(ARMDir)", "$(ProjectDIR)"}));
  EXPECT_EQ(store.entries()[1].secondText, QStringLiteral("/work/blinky"));
  store.navigateTo(locationForType(StoreLocation::SolutionFiles));
  // Duplicates are dropped by full path, not by name: src/main.c was given twice and appears once,
  // while lib/main.c keeps its own row.
  EXPECT_EQ(texts(store), (QStringList{"main.c", "main.c", "uart.c"}));
  // Without sources the project places list nothing.
  VirtualStore bare(&files, &projects);
  bare.navigateTo(locationForType(StoreLocation::ProjectFiles));
  EXPECT_TRUE(bare.entries().isEmpty());
  bare.navigateTo(locationForType(StoreLocation::OpenFiles));
  EXPECT_TRUE(bare.entries().isEmpty());
}

TEST(VirtualStore, NamedFoldersAreRecognised)
{
  testApplication();
  QTemporaryDir root, packages;
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    // The options have to be defined before one is looked up, because the result of option() is
    // used at once through its pointer.
    settings.defineSettings();
    settings.option(QStringLiteral("Environment/Package/Destination Directory"))->setPropertyValue(packages.path());
    QDir().mkpath(packages.path() + "/samples");
    // The folder is recognised by its place below the configured packages directory, so the option
    // must be set first.
    EXPECT_EQ(locationForDirectory(QDir(packages.path() + "/samples")).type, int(StoreLocation::Samples));
    // The packages folder itself is an ordinary folder named by its name.
    const StoreLocation p = locationForDirectory(QDir(packages.path()));
    EXPECT_EQ(p.type, int(StoreLocation::Folder));
    EXPECT_EQ(locationName(p), QDir(packages.path()).dirName());
    EXPECT_EQ(locationName(locationForType(StoreLocation::Samples)), QStringLiteral("Samples"));
    EXPECT_EQ(locationForType(StoreLocation::Packages).directory.absolutePath(), QDir(packages.path()).absolutePath());
    EXPECT_EQ(locationForDirectory(QDir::home()).type, int(StoreLocation::Home));
  }
  // Runs after the block has destroyed the settings object that used the temporary root.
  EnvironmentSettings::setRootUserDirectory(QString());
}
