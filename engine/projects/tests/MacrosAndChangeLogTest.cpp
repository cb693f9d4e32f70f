/*
 * Checks how macros are computed for a node, how logged property edits are taken back, and how
 * clearing and renaming configurations act on the element tree. Before each test the fixture
 * builds a solution holding a project, a folder and a file. Tests prepare state through the tree
 * builder, which leaves the change log alone, and make the edits under test through the project
 * system, which logs setPropertyValue and resetProperty. The two revert tests install a clock that
 * reads a file-level variable, so time moves when a test assigns it. The order in which children
 * are added matters, since some of the checked helpers depend on it.
 */
#include "TestProjectSystem.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

const QString Common = QStringLiteral("Common");
const QString Debug = QStringLiteral("Debug");

// testClock takes no argument, so the time it reports has to live outside it. The value survives
// from one test to the next; a test that installs the clock must therefore assign its own start
// time before its first edit.
QDateTime clockNow;
QDateTime testClock()
{
  return clockNow;
}

class Macros : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s = tb.solution(QStringLiteral("/w/my.app.kqp"));
    p = tb.project(s, QStringLiteral("P"));
    folder = tb.folder(p, QStringLiteral("Src"));
    f = tb.file(folder, QStringLiteral("src/main.test.c"));
  }
  // ps has to stay above tb: members are constructed in declaration order, and tb is built from
  // ps.
  TestProjectSystem ps;
  TreeBuilder tb{ps};
  ProjectElement *s = nullptr, *p = nullptr, *folder = nullptr, *f = nullptr;
};

} // namespace

TEST_F(Macros, NamesOfTheNodeAndItsSolution)
{
  const ProjectSystem::MacroMap m = ps.macros(f, Debug);
  // The two file names are split differently. The solution name is cut at its first dot, so
  // my.app.kqp gives "my" and "app.kqp"; the input name is cut at its last dot, so main.test.c
  // gives "main.test" and "c". RelInputPath is the input path seen from ProjectDir. With no
  // directory properties set, IntDir and OutDir are the project name and the configuration joined
  // by a blank.
  const std::pair<const char *, const char *> expected[] = {
      {"ProjectNodeName", "main.test.c"},
      {"FolderName", "Src"},
      {"ProjectDir", "/w"},
      {"ProjectName", "P"},
      {"SolutionDir", "/w"},
      {"SolutionName", "my"},
      {"SolutionFileName", "my.app.kqp"},
      {"SolutionPath", "/w/my.app.kqp"},
      {"SolutionExt", "app.kqp"},
      {"InputDir", "/w/src"},
      {"InputName", "main.test"},
      {"InputFileName", "main.test.c"},
      {"InputExt", "c"},
      {"InputPath", "/w/src/main.test.c"},
      {"RelInputPath", "src/main.test.c"},
      {"Configuration", "Debug"},
      {"OBJ", ".o"},
      {"EXE", ".elf"},
      {"LIB", ".a"},
      {"PackageExt", "kqq"},
      {"IntDir", "P Debug"},
      {"OutDir", "P Debug"},
      {"RootOutDir", ""},
      {"ToolChainDir", ""},
  };
  // The fallback text tells a missing macro from an empty one: RootOutDir and ToolChainDir must
  // exist with an empty value, which a plain lookup could not show.
  for (const auto &e : expected)
    EXPECT_EQ(m.value(QString::fromLatin1(e.first), QStringLiteral("<absent>")),
              QString::fromLatin1(e.second))
        << e.first;
  // Without a root output directory this macro is left out altogether, not set to an empty text.
  EXPECT_FALSE(m.contains(QStringLiteral("RootRelativeOutDir")));
  // A project has no input or folder macros.
  const ProjectSystem::MacroMap pm = ps.macros(p, Debug);
  EXPECT_FALSE(pm.contains(QStringLiteral("InputName")));
  EXPECT_FALSE(pm.contains(QStringLiteral("FolderName")));
  EXPECT_EQ(pm.value(QStringLiteral("ProjectNodeName")), QStringLiteral("P"));
  // Without a node only the node-independent ones.
  const ProjectSystem::MacroMap none = ps.macros(nullptr, Debug);
  EXPECT_FALSE(none.contains(QStringLiteral("ProjectName")));
  EXPECT_EQ(none.value(QStringLiteral("IntDir")), QStringLiteral("."));
}

TEST_F(Macros, ProjectMacrosAndDirectories)
{
  // Entries are separated by semicolons, and a backslash keeps a semicolon inside a value, so the
  // last entry yields "x;y". A name ends at the first equals sign, which leaves "a=b" as the value
  // of EQ. $(G) is stored before G has a value, so the expansion must happen when the macros are
  // asked for.
  tb.set(p, Common, QStringLiteral("macros"),
         QStringLiteral("Configuration=mine;EQ=a=b;GLOBAL=$(G);ESC=x\\;y"));
  SystemMacros::instance()->setGlobalMacro(QStringLiteral("G"), QStringLiteral("global"));
  ProjectSystem::MacroMap m = ps.macros(f, Debug);
  EXPECT_EQ(m.value(QStringLiteral("Configuration")), Debug) << "the configuration wins";
  EXPECT_EQ(m.value(QStringLiteral("EQ")), QStringLiteral("a=b"));
  EXPECT_EQ(m.value(QStringLiteral("GLOBAL")), QStringLiteral("global"));
  EXPECT_EQ(m.value(QStringLiteral("ESC")), QStringLiteral("x;y"));
  // The SystemMacros instance outlives this test, so G is set back to an empty value to keep it
  // out of later tests.
  SystemMacros::instance()->setGlobalMacro(QStringLiteral("G"), QString());

  // The first three fields are property values to set, the last three the macros expected from
  // them. An empty intDir is a marker for the case where $(OutDir) stays unexpanded.
  struct Case
  {
    const char *intermediate;
    const char *output;
    const char *root;
    const char *intDir;
    const char *outDir;
    const char *relative; // null: absent
  };
  // Properties set to an empty text give ".", unlike the unset ones of the previous test. IntDir
  // is worked out before OutDir: $(IntDir)/bin becomes obj/Debug/bin, whereas $(OutDir) inside the
  // intermediate directory finds no value yet. The relative path leads from the output directory
  // to the root, so /w/out/Debug with root /w/out gives "..", and /w/out with root /w/out/all
  // gives "all". If neither directory contains the other, as with /a/out and /b/root, the macro is
  // absent.
  const Case cases[] = {
      {"", "", "", ".", ".", nullptr},
      {"obj/$(Configuration)", "$(IntDir)/bin", "", "obj/Debug", "obj/Debug/bin", nullptr},
      {"o", "bin", "", "o", "bin", nullptr},
      {"o", "/a/out", "/b/root", "o", "/a/out", nullptr},
      {"o", "/w/out/Debug", "/w/out", "o", "/w/out/Debug", ".."},
      {"o", "/w/out", "/w/out/all", "o", "/w/out", "all"},
      {"$(OutDir)", "out", "", "", "out", nullptr},
  };
  for (const Case &c : cases) {
    // All three properties are written in each round, so nothing from the previous case lingers.
    tb.set(p, Common, QStringLiteral("build_intermediate_directory"),
           QString::fromLatin1(c.intermediate));
    tb.set(p, Common, QStringLiteral("build_output_directory"), QString::fromLatin1(c.output));
    tb.set(p, Common, QStringLiteral("build_root_output_directory"), QString::fromLatin1(c.root));
    m = ps.macros(f, Debug);
    if (QByteArray(c.intDir).isEmpty())
      EXPECT_EQ(m.value(QStringLiteral("IntDir")), QStringLiteral("$(OutDir)"))
          << "OutDir does not exist yet";
    else
      EXPECT_EQ(m.value(QStringLiteral("IntDir")), QString::fromLatin1(c.intDir)) << c.output;
    EXPECT_EQ(m.value(QStringLiteral("OutDir")), QString::fromLatin1(c.outDir)) << c.output;
    EXPECT_EQ(m.value(QStringLiteral("RootOutDir")), QString::fromLatin1(c.root));
    if (c.relative)
      EXPECT_EQ(m.value(QStringLiteral("RootRelativeOutDir"), QStringLiteral("<absent>")),
                QString::fromLatin1(c.relative))
          << c.output;
    else
      EXPECT_FALSE(m.contains(QStringLiteral("RootRelativeOutDir"))) << c.output;
  }
}

TEST_F(Macros, RevertingTakesEditsBack)
{
  ps.setClock(testClock);
  clockNow = QDateTime(QDate(2026, 12, 26), QTime(10, 0));
  const PropertyClass *type = ps.project_type;
  // Building the tree may leave modified flags behind. The call is made on the solution, but the
  // flags checked later belong to the project and its configuration element, so it has to reach
  // down the tree.
  ProjectSystem::clearModified(s, true);
  int changes = 0;
  QObject::connect(&ps, &ProjectSystem::propertyChanged, [&](const PropertyClass *) { ++changes; });

  // An edit before the dialog opens stays.
  ps.setPropertyValue(p, ps.build_quietly, Common, QStringLiteral("No"));
  // Clearing after the first edit makes "not modified" the state the revert has to restore,
  // although that edit remains in the log.
  ProjectSystem::clearModified(s, true);
  // The earlier edit carries 10:00:00 and opened becomes 10:01:00. The next edit is made at
  // exactly the opened time, so the revert has to include changes whose time equals its limit.
  clockNow = clockNow.addSecs(60);
  const QDateTime opened = clockNow;
  ps.setPropertyValue(p, type, Debug, QStringLiteral("Library"));
  clockNow = clockNow.addSecs(1);
  // A second edit of the same property: the revert must end at the value before the first one.
  // Undoing the older edit first would leave "Library" behind.
  ps.setPropertyValue(p, type, Debug, QStringLiteral("Staging"));
  // A reset is logged like an edit, and taking it back must bring the local "No" back.
  ps.resetProperty(p, ps.build_quietly, Common);
  EXPECT_TRUE(p->modified);
  // The four entries are the edit before opened, the two type edits and the reset.
  EXPECT_EQ(ps.changeLog().size(), 4);
  ps.revertChangesSince(opened);
  EXPECT_EQ(ps.changeLog().size(), 1);
  // With no local value left, the lookup yields "Executable" again.
  EXPECT_EQ(ps.propertyValue(p, type, Debug), QStringLiteral("Executable"));
  EXPECT_EQ(p->configurationNode(Debug), nullptr) << "the element the edit made is gone";
  EXPECT_EQ(ProjectSystem::localPropertyValue(p, ps.build_quietly, Common), QStringLiteral("No"));
  EXPECT_FALSE(p->modified);
  EXPECT_FALSE(p->configurationNode(Common)->modified);
  // Four edits and three reverted changes send one signal each, seven in total.
  EXPECT_EQ(changes, 4 + 3);

  // An element that existed keeps existing, with its old flag.
  tb.set(f, Debug, QStringLiteral("other"), QStringLiteral("1"));
  ProjectSystem::clearModified(s, true);
  // The clock still stands one second after opened, so the same limit covers this edit. The
  // setting named "other" already gave the file a Debug element, which the revert must therefore
  // keep.
  ps.setPropertyValue(f, type, Debug, QStringLiteral("Library"));
  EXPECT_TRUE(f->configurationNode(Debug)->modified);
  ps.revertChangesSince(opened);
  ASSERT_NE(f->configurationNode(Debug), nullptr);
  EXPECT_FALSE(f->configurationNode(Debug)->modified);
  EXPECT_FALSE(f->modified);
  // A null string, not just an empty one, shows that the attribute is gone.
  EXPECT_TRUE(ProjectSystem::localPropertyValue(f, type, Debug).isNull());
}

TEST_F(Macros, ChangesMadeInTheSameMillisecondAreToldApartByTheirPlace)
{
  // The clock stands still: an edit before the dialog and one in it share
  // their time, and only the log's order tells them apart.
  ps.setClock(testClock);
  clockNow = QDateTime(QDate(2026, 12, 27), QTime(9, 0));
  const PropertyClass *type = ps.project_type;
  ps.setPropertyValue(p, ps.build_quietly, Common, QStringLiteral("No"));
  // The serial is taken after the first edit and marks it as the last one to keep. hasChangesAfter
  // excludes the change with that serial, while hasChangesSince includes changes at the given
  // time.
  const quint64 opened = ps.lastChangeSerial();
  const QDateTime openedAt = clockNow;
  EXPECT_FALSE(ps.hasChangesAfter(opened));
  EXPECT_TRUE(ps.hasChangesSince(openedAt)) << "by time the earlier edit counts as well";
  ps.setPropertyValue(p, type, Debug, QStringLiteral("Library"));
  EXPECT_TRUE(ps.hasChangesAfter(opened));
  ps.revertChangesAfter(opened);
  EXPECT_FALSE(ps.hasChangesAfter(opened));
  EXPECT_EQ(ps.changeLog().size(), 1);
  EXPECT_EQ(ps.propertyValue(p, type, Debug), QStringLiteral("Executable"));
  EXPECT_EQ(ProjectSystem::localPropertyValue(p, ps.build_quietly, Common), QStringLiteral("No"));
}

TEST_F(Macros, ClearingAndTheSolutionsTable)
{
  int changed = 0;
  QObject::connect(&ps, &ProjectSystem::configurationsChanged,
                   [&](ProjectElement *) { ++changed; });
  tb.configuration(s, QStringLiteral("X"), QStringLiteral("Debug"));
  // X holds no setting besides its inheritance list, so clearing that removes the whole element.
  ps.clearProperty(s, QStringLiteral("inherited_configurations"), QStringLiteral("X"));
  EXPECT_EQ(s->configurationNode(QStringLiteral("X")), nullptr);
  EXPECT_TRUE(ProjectSystem::inheritedConfigurations(s, QStringLiteral("X")).isEmpty());
  // The counter covers both the creation and the clearing of X, which together send one signal.
  EXPECT_EQ(changed, 1);
  // There is no configuration of this name, so the call has to cope with finding no element.
  ps.clearProperty(s, QStringLiteral("x"), QStringLiteral("Missing"));
  tb.set(p, Debug, QStringLiteral("a"), QStringLiteral("1"));
  tb.set(p, Debug, QStringLiteral("b"), QStringLiteral("2"));
  ps.clearProperty(p, QStringLiteral("a"), Debug);
  EXPECT_NE(p->configurationNode(Debug), nullptr) << "b is still there";
  EXPECT_TRUE(ps.changeLog().isEmpty()) << "clearing is not logged";
}

TEST_F(Macros, RenamingConfigurations)
{
  tb.configuration(s, Debug);
  // "Debugger" begins with the name being renamed. It must survive as it is, so list entries are
  // compared whole; a plain text replacement would produce "Dbgger".
  tb.configuration(s, QStringLiteral("Release"), QStringLiteral("Debug;Debugger;X"));
  tb.configuration(s, QStringLiteral("Other"), QStringLiteral("Debug"));
  tb.set(p, Debug, QStringLiteral("c_preprocessor_definitions"), QStringLiteral("DBG"));
  tb.set(f, Debug, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  // The nested solution's project gets its own Debug element, to show where the renaming stops.
  ProjectElement *sub = tb.subSolution(s, QStringLiteral("Sub"));
  ProjectElement *subProject = tb.project(sub, QStringLiteral("Q"));
  tb.set(subProject, Debug, QStringLiteral("x"), QStringLiteral("1"));
  int changed = 0;
  QObject::connect(&ps, &ProjectSystem::configurationsChanged,
                   [&](ProjectElement *) { ++changed; });

  // A configuration can't take the name Common or one the table already holds. Renaming to the
  // same name succeeds but sends no signal.
  EXPECT_FALSE(ps.renameConfiguration(s, Debug, Common));
  EXPECT_FALSE(ps.renameConfiguration(s, Debug, QStringLiteral("Other")));
  EXPECT_TRUE(ps.renameConfiguration(s, Debug, Debug));
  EXPECT_EQ(changed, 0);
  // Cleared here so that the modified flag checked below can come from the renaming alone.
  ProjectSystem::clearModified(s, true);
  ASSERT_TRUE(ps.renameConfiguration(s, Debug, QStringLiteral("Dbg")));
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(s->modified);
  EXPECT_EQ(s->configurationNode(Debug), nullptr);
  ASSERT_NE(s->configurationNode(QStringLiteral("Dbg")), nullptr);
  EXPECT_EQ(ProjectSystem::nodeName(s->configurationNode(QStringLiteral("Dbg"))),
            QStringLiteral("Dbg"));
  EXPECT_EQ(ProjectSystem::attribute(s->configurationNode(QStringLiteral("Release")),
                                     QStringLiteral("inherited_configurations")),
            QStringLiteral("Dbg;Debugger;X"));
  EXPECT_EQ(ProjectSystem::inheritedConfigurations(s, QStringLiteral("Other")),
            QStringList{QStringLiteral("Dbg")});
  // The settings below follow, so they keep applying.
  EXPECT_EQ(ps.propertyValue(f, ps.propertyClass(QStringLiteral("c_preprocessor_definitions")),
                             QStringLiteral("Dbg")),
            QStringLiteral("DBG"));
  EXPECT_EQ(ps.propertyValue(f, ps.build_exclude_from_build, QStringLiteral("Dbg")),
            QStringLiteral("Yes"));
  EXPECT_EQ(ps.propertyValue(f, ps.build_exclude_from_build, QStringLiteral("Release")),
            QStringLiteral("Yes")) << "Release inherits the renamed configuration";
  // The project's element was renamed in place, so nothing is left under the old name.
  EXPECT_EQ(p->configurationNode(Debug), nullptr);
  // A nested solution keeps its own configurations.
  EXPECT_NE(subProject->configurationNode(Debug), nullptr);
  // A configuration that is not in the table renames nothing but the
  // nodes' own children.
  EXPECT_TRUE(ps.renameConfiguration(s, QStringLiteral("Ghost"), QStringLiteral("Spirit")));
}

TEST_F(Macros, AttributeAndNodeHelpers)
{
  // The searched text occurs twice in one attribute, once followed by more path and once at the
  // end; both places must be replaced.
  ProjectSystem::setAttribute(p, QStringLiteral("path"), QStringLiteral("$(TolmDir)/vmk/x;$(TolmDir)/vmk"));
  tb.set(p, Common, QStringLiteral("inc"), QStringLiteral("$(TolmDir)/vmk"));
  ProjectSystem::clearModified(s, true);
  ProjectSystem::replaceInAttributes(p, QStringLiteral("$(TolmDir)/vmk"),
                                     QStringLiteral("$(PackagesDir)/libraries/libvmk"));
  EXPECT_EQ(ProjectSystem::attribute(p, QStringLiteral("path")),
            QStringLiteral("$(PackagesDir)/libraries/libvmk/x;$(PackagesDir)/libraries/libvmk"));
  EXPECT_TRUE(p->modified);
  EXPECT_EQ(ProjectSystem::attribute(p->configurationNode(Common), QStringLiteral("inc")),
            QStringLiteral("$(TolmDir)/vmk"))
      << "configuration elements are left alone";
  // Cleared again to show that a replacement without a match doesn't mark the node as modified.
  ProjectSystem::clearModified(s, true);
  ProjectSystem::replaceInAttributes(p, QStringLiteral("absent"), QStringLiteral("x"));
  EXPECT_FALSE(p->modified);

  // This file sits directly under the project, after the folder, so the list must hold f before g.
  // Asking a file for its file nodes gives an empty list, as the node itself isn't counted.
  ProjectElement *g = tb.file(p, QStringLiteral("g.c"));
  EXPECT_EQ(ProjectSystem::fileNodes(s), (ProjectSystem::NodeList{f, g}));
  EXPECT_EQ(ProjectSystem::fileNodes(f), ProjectSystem::NodeList{});

  EXPECT_FALSE(ProjectSystem::hasLocalSettings(p)) << "its folder comes before its settings";
  // R gets its settings before its folder, the reverse of P, so here the search meets the
  // configuration element first.
  ProjectElement *r = tb.project(s, QStringLiteral("R"));
  tb.set(r, Common, QStringLiteral("x"), QStringLiteral("1"));
  tb.folder(r, QStringLiteral("F"));
  EXPECT_TRUE(ProjectSystem::hasLocalSettings(r));
  EXPECT_FALSE(ProjectSystem::hasLocalSettings(folder));
  EXPECT_FALSE(ProjectSystem::hasLocalSettings(g));
  tb.set(g, Debug, QStringLiteral("x"), QStringLiteral("1"));
  EXPECT_TRUE(ProjectSystem::hasLocalSettings(g));
  // Projects before a configuration child are passed over; anything else
  // ends the search.
  EXPECT_FALSE(ProjectSystem::hasLocalSettings(s));
  // So far the solution had just projects as children and the search found nothing; now it passes
  // them and reaches Debug.
  ps.newConfiguration(s, Debug);
  EXPECT_TRUE(ProjectSystem::hasLocalSettings(s));
  // Here a folder stands where the first solution had projects, so the search ends before it
  // reaches Debug.
  ProjectElement *other = tb.solution(QStringLiteral("/x/o.kqp"));
  tb.folder(other, QStringLiteral("F"));
  ps.newConfiguration(other, Debug);
  EXPECT_FALSE(ProjectSystem::hasLocalSettings(other));
}
