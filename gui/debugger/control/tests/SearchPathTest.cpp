// The root-directory lookup, the map's list and the search path dialog.
#include "DebugSearchPathDialog.h"
#include "PathMap.h"
#include "PathMapEdit.h"
#include "TolmPopupMenu.h"
#include "WidgetTestSupport.h"

#include <QCheckBox>
#include <QDir>

#include <gtest/gtest.h>

namespace
{
// Builds the map that the lookup, list and dialog tests share, as pairs of a recorded root and its
// replacement, each split into path components. The pairs overlap on purpose: "home" begins two of
// them and "opt/tools" stands in two. The order of the calls matters, because the earlier pair
// wins when two match equally well.
SourcePathMap roots()
{
  SourcePathMap map;
  map.addRootPair({"home", "build"}, {"work"});
  map.addRootPair({"home"}, {"data"});
  map.addRootPair({"opt", "tools"}, {"usr", "local"});
  // Can never win against the pair above; "never" in a result would mean that ties go to the later
  // pair.
  map.addRootPair({"opt", "tools"}, {"never"});
  return map;
}
} // namespace

// Only the components in common are replaced. "/home/other/b.c" shares just "home" with {"home",
// "build"}, so "home" alone becomes "work" and "other" stays, although the later pair {"home"}
// matches in full.
TEST(SourcePathMap, MapByRoots)
{
  const SourcePathMap map = roots();
  const struct
  {
    const char *path, *mapped;
  } cases[] = {
      {"/home/build/src/a.c", "/work/src/a.c"},     // two components in common beat one
      {"/home/other/b.c", "/work/other/b.c"},       // one in common with both: the first
      {"/opt/tools/inc/c.h", "/usr/local/inc/c.h"}, // the first of equal counts
      {"/srv/d.c", ""},                             // nothing in common
      {"home/build/e.c", "work/e.c"},               // relative stays relative
      {"/home/build", "/work"},                     // all of it
      {"//home//build///f.c", "/work/f.c"},          // empty components dropped
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(map.mapByRoots(QString::fromLatin1(c.path)).toStdString(), c.mapped) << c.path;
  // The result names the same file whatever the working directory is.
  const QString before = QDir::currentPath();
  // The working directory belongs to the whole process, so it is put back below for the tests that
  // follow.
  ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
  EXPECT_TRUE(QDir::isAbsolutePath(map.mapByRoots("/home/build/src/a.c")));
  QDir::setCurrent(before);
  EXPECT_TRUE(SourcePathMap().mapByRoots("/home/a.c").isEmpty());
}

// One file mapping also serves its neighbours: both paths end in src/a.c, and what remains,
// /build/host and /work/tree, maps lib/b.c, which was never added.
TEST(SourcePathMap, FromTheMainWindowsMap)
{
  PathMap main;
  main.addMapping(Path("/build/host/src/a.c"), Path("/work/tree/src/a.c"));
  const SourcePathMap map = SourcePathMap::fromPathMap(main);
  EXPECT_EQ(map.files.value(Path("/build/host/src/a.c")).toString(), QStringLiteral("/work/tree/src/a.c"));
  EXPECT_EQ(map.mapByRoots("/build/host/lib/b.c"), QStringLiteral("/work/tree/lib/b.c"));
}

TEST(PathMapEdit, RowsAndDeletion)
{
  application();
  SourcePathMap map = roots();
  map.addMapping(Path("/build/x.c"), Path("/work/x.c"));
  // An empty target records a file that was looked for without success; the list shows it as not
  // existing.
  map.addMapping(Path("/build/gone.c"), Path());
  PathMapEdit edit(map);
  // File mappings come first, sorted by path and not by insertion, then the root pairs in the
  // order they were added.
  EXPECT_EQ(edit.rowTexts(), QStringList({"/build/gone.c -> [File does not exist]", "/build/x.c -> /work/x.c",
                                           "home/build -> work", "home -> data", "opt/tools -> usr/local",
                                           "opt/tools -> never"}));
  TolmPopupMenu *menu = edit.makeContextMenu(edit.topLevelItem(0));
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Delete Mapping"));
  delete menu;
  // Row 2 is "home/build -> work", the first root pair after the two file rows. With it gone,
  // "home -> data" takes over /home/other/b.c.
  edit.setCurrentItem(edit.topLevelItem(2));
  edit.deleteCurrentMapping();
  EXPECT_EQ(edit.pathMap().roots.size(), 3);
  EXPECT_EQ(edit.pathMap().mapByRoots("/home/other/b.c"), QStringLiteral("/data/other/b.c"));
  edit.setCurrentItem(edit.topLevelItem(0));
  edit.deleteCurrentMapping();
  EXPECT_FALSE(edit.pathMap().files.contains(Path("/build/gone.c")));
  edit.deleteAllMappings();
  EXPECT_TRUE(edit.pathMap().isEmpty());
  EXPECT_EQ(edit.topLevelItemCount(), 0);
}

TEST(DebugSearchPathDialog, EditsCopies)
{
  application();
  SourcePathMap map = roots();
  map.addMapping(Path("/build/host/src/main.c"), Path("/work/project/src/main.c"));
  map.addMapping(Path("/build/host/src/missing.c"), Path());
  // The $(TargetsDir) macro must come back unexpanded, so that saving the dialog's paths keeps it.
  DebugSearchPathDialog dialog({"/usr/src/newlib", "$(TargetsDir)/source"}, {"/work/project/lib"}, map, true);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Debug Search Paths"));
  EXPECT_EQ(dialog.globalSearchPath(), QStringList({"/usr/src/newlib", "$(TargetsDir)/source"}));
  EXPECT_EQ(dialog.sessionSearchPath(), QStringList({"/work/project/lib"}));
  EXPECT_TRUE(dialog.useMatchingRoots());
  dialog.resize(630, 480);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(screens() + "/debug-search-paths.png"));
  // The deletion reaches the dialog's own map through its list widget, while the map passed in
  // keeps its entries.
  dialog.pathMapEdit()->deleteAllMappings();
  EXPECT_TRUE(dialog.pathMap().isEmpty());
  EXPECT_FALSE(map.isEmpty()) << "the caller's map changes only when it takes the dialog's";
}
