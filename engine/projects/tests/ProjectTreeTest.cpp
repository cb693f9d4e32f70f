/*
 * Checks the in-memory project tree: how nodes resolve to paths, names, keys and configurations,
 * and how they are moved, copied, freed and marked as modified. Each test builds its own small
 * tree with TreeBuilder and then queries or edits it through ProjectSystem, which keeps lookup
 * maps and cached paths beside the nodes. Many checks therefore ask whether those stay in step
 * after a rename, a removal or a changed property. Attached nodes are freed with the tree; a node
 * that has been detached or copied is the test's to delete. The paths under /w are plain text, and
 * no test creates files there.
 */
#include "TestProjectSystem.h"

#include "ProjectLoadProgressInterface.h"
#include "PropertyValueList.h"
#include "XMLDocument.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

class ProjectTree : public ::testing::Test
{
protected:
  TestProjectSystem ps;
  TreeBuilder tb{ps};
};

} // namespace

TEST_F(ProjectTree, FilePathsFollowTheProjectDirectory)
{
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  // Relative, so it is taken from the solution's directory: /w, fw and src/main.c make
  // /w/fw/src/main.c.
  tb.set(p, QStringLiteral("Common"), QStringLiteral("project_directory"), QStringLiteral("fw"));
  ProjectElement *f = tb.file(p, QStringLiteral("src/main.c"));
  EXPECT_EQ(ps.path(f, QStringLiteral("Debug")).toString(), QStringLiteral("/w/fw/src/main.c"));
  // The file lies in src, below the project directory; one directly in it, like top.c further
  // down, does count.
  EXPECT_FALSE(ps.isInBaseDirectory(f, QStringLiteral("Debug")));
  EXPECT_EQ(ps.expandedFileName(f, QStringLiteral("Debug")), QStringLiteral("src/main.c"));
  EXPECT_EQ(ps.fileName(f, QStringLiteral("Common")), QStringLiteral("main.c"));
  EXPECT_EQ(ps.fileExtension(f, QStringLiteral("Common"), true), QStringLiteral("c"));
  EXPECT_EQ(ps.dirPath(f, QStringLiteral("Common"), true), QStringLiteral("/w/fw/src"));
  EXPECT_TRUE(f->pathsResolved);

  ProjectElement *top = tb.file(p, QStringLiteral("top.c"));
  EXPECT_TRUE(ps.isInBaseDirectory(top, QStringLiteral("Common")));

  // No project directory: the solution's; an absolute one unchanged.
  ProjectElement *q = tb.project(s, QStringLiteral("Q"));
  EXPECT_EQ(ps.projectDirectory(q), QStringLiteral("/w"));
  ProjectElement *r = tb.project(s, QStringLiteral("R"));
  tb.set(r, QStringLiteral("Common"), QStringLiteral("project_directory"), QStringLiteral("/abs/r"));
  EXPECT_EQ(ps.projectDirectory(r), QStringLiteral("/abs/r"));
  // The project directory is read from "Common" only.
  ProjectElement *d = tb.project(s, QStringLiteral("D"));
  tb.set(d, QStringLiteral("Debug"), QStringLiteral("project_directory"), QStringLiteral("dbg"));
  EXPECT_EQ(ps.projectDirectory(d), QStringLiteral("/w"));
}

TEST_F(ProjectTree, MacroFileNamesResolvePerConfiguration)
{
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  ProjectElement *f = tb.file(p, QStringLiteral("out/$(Configuration)/gen.c"));
  EXPECT_EQ(ps.filePath(f, QStringLiteral("Debug")), QStringLiteral("/w/out/Debug/gen.c"));
  EXPECT_FALSE(f->pathsResolved) << "a name with macros is never cached";
  EXPECT_TRUE(f->fileNameHasMacro);
  EXPECT_EQ(ps.filePath(f, QStringLiteral("Release")), QStringLiteral("/w/out/Release/gen.c"));
  // Debug is asked for twice with Release between, to show that neither answer sticks to the node.
  EXPECT_EQ(ps.filePath(f, QStringLiteral("Debug")), QStringLiteral("/w/out/Debug/gen.c"));

  // The display name of a macro file name comes from the text as written.
  ProjectElement *g = tb.file(p, QStringLiteral("$(ProjectDir)/gen/out.c"));
  ps.path(g, QStringLiteral("Debug"));
  EXPECT_EQ(ProjectSystem::nodeName(g), QStringLiteral("out.c"));
  EXPECT_EQ(ProjectSystem::nodeName(f), QStringLiteral("gen.c"));
  EXPECT_EQ(ps.filePath(g, QStringLiteral("Debug")), QStringLiteral("/w/gen/out.c"));

  // Changing the project directory and invalidating resolves again.
  int changed = 0;
  QObject::connect(&ps, &ProjectSystem::projectChanged,
                   [&](ProjectElement *project) { changed += project == p; });
  ProjectElement *plain = tb.file(p, QStringLiteral("a.c"));
  EXPECT_EQ(ps.filePath(plain, QStringLiteral("Common")), QStringLiteral("/w/a.c"));
  tb.set(p, QStringLiteral("Common"), QStringLiteral("project_directory"), QStringLiteral("sub"));
  // Setting the property through tb leaves resolved paths alone. Until invalidatePaths drops them
  // and emits projectChanged, the old /w/a.c is still returned.
  EXPECT_EQ(ps.filePath(plain, QStringLiteral("Common")), QStringLiteral("/w/a.c")) << "cached";
  ps.invalidatePaths(p);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(ps.filePath(plain, QStringLiteral("Common")), QStringLiteral("/w/sub/a.c"));
}

TEST_F(ProjectTree, KindsNamesAndNavigation)
{
  // One element name with the kind it must map to; word is null where the kind has no name.
  struct Row
  {
    const char *element;
    int kind;
    const char *word;
  };
  const Row rows[] = {{"solution", 0, "Solution"},   {"configuration", 1, "Configuration"},
                      {"project", 2, "Project"},     {"folder", 3, "Folder"},
                      {"file", 4, "File"},           {"import", -1, nullptr}};
  for (const Row &row : rows) {
    // The kind is worked out by the constructor from the element name alone. import is not a known
    // one: its -1 makes all five predicates false.
    ProjectElement node(row.element);
    EXPECT_EQ(node.kind, row.kind) << row.element;
    EXPECT_EQ(ProjectSystem::kindName(&node), row.word ? QString::fromLatin1(row.word) : QString());
    EXPECT_EQ(ProjectSystem::isSolution(&node), row.kind == 0);
    EXPECT_EQ(ProjectSystem::isConfiguration(&node), row.kind == 1);
    EXPECT_EQ(ProjectSystem::isProject(&node), row.kind == 2);
    EXPECT_EQ(ProjectSystem::isFolder(&node), row.kind == 3);
    EXPECT_EQ(ProjectSystem::isFile(&node), row.kind == 4);
  }
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  ProjectElement *folder = tb.folder(p, QStringLiteral("Source"));
  ProjectElement *f = tb.file(folder, QStringLiteral("x.c"));
  EXPECT_EQ(ProjectSystem::projectOf(f), p);
  EXPECT_EQ(ProjectSystem::solutionOf(f), s);
  EXPECT_EQ(ProjectSystem::parentFolder(f), folder);
  EXPECT_EQ(ProjectSystem::parentFolder(folder), nullptr);
  EXPECT_EQ(ProjectSystem::projectOf(p), p);
  EXPECT_EQ(ProjectSystem::nodeName(f), QStringLiteral("x.c"));
  ProjectElement nameless("folder");
  // A node without a name shows this placeholder, while a null pointer gives an empty string in
  // the null test below.
  EXPECT_EQ(ProjectSystem::nodeName(&nameless), QStringLiteral("<NULL>"));
  EXPECT_EQ(ProjectSystem::findFileChild(folder, QStringLiteral("x.c")), f);
  EXPECT_EQ(ps.childFolder(p, QStringLiteral("Source")), folder);
  EXPECT_EQ(ps.findNode(s, QStringLiteral("x.c")), f);
  // The folder Source adds nothing to the path: x.c resolves to /w/x.c.
  EXPECT_EQ(ps.findNodeByPath(s, QStringLiteral("Common"), Path("/w/x.c")), f);
  EXPECT_EQ(ps.findNodeByPath(s, QStringLiteral("Common"), Path("/w/a.kqp")), s);
  EXPECT_TRUE(ps.containsPath(p, QStringLiteral("Common"), Path("/w/x.c")));
  EXPECT_FALSE(ps.containsPath(p, QStringLiteral("Common"), Path("/w/y.c")));
  EXPECT_EQ(ps.findFileByExpandedName(s, QStringLiteral("Common"), QStringLiteral("X.C")), f);
  EXPECT_EQ(ProjectSystem::projectCount(s), 1);
  EXPECT_EQ(ProjectSystem::fileCount(p), 1);
  EXPECT_EQ(ProjectSystem::childProjectCount(s), 1);
}

TEST_F(ProjectTree, ConfigurationChildren)
{
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  ProjectElement *debug = ps.newConfiguration(p, QStringLiteral("Debug"));
  EXPECT_EQ(p->configurationNode(QStringLiteral("Debug")), debug);
  EXPECT_EQ(ProjectSystem::configurationMap(p).size(), 1);
  // A second Debug is allowed as a child; the name lookup now points to the newer node, and the
  // first stays in the tree in its shadow.
  ProjectElement *again = ps.newConfiguration(p, QStringLiteral("Debug"));
  EXPECT_EQ(p->configurationNode(QStringLiteral("Debug")), again) << "the later one wins";
  ProjectSystem::removeChild(p, again);
  // The older debug is still a child, yet it does not move back into the lookup.
  EXPECT_EQ(p->configurationNode(QStringLiteral("Debug")), nullptr);
  // removeChild only detaches the node. It no longer belongs to the tree, so the test must delete
  // it.
  delete again;
  // Removing the shadowed one leaves the map alone.
  ProjectElement *third = ps.newConfiguration(p, QStringLiteral("Debug"));
  // The map entry is third, so removing debug has to compare nodes; a removal by name would lose
  // third.
  ProjectSystem::removeChild(p, debug);
  EXPECT_EQ(p->configurationNode(QStringLiteral("Debug")), third);
  delete debug;

  EXPECT_TRUE(ProjectSystem::isConfigurationName(p, QStringLiteral("Common")));
  // The project still has its own Debug node, but the names are taken from the solution, which has
  // no Debug until the next line.
  EXPECT_FALSE(ProjectSystem::isConfigurationName(p, QStringLiteral("Debug")));
  tb.configuration(s, QStringLiteral("Debug"));
  EXPECT_TRUE(ProjectSystem::isConfigurationName(p, QStringLiteral("Debug")));
  EXPECT_FALSE(ProjectSystem::isConfigurationName(nullptr, QStringLiteral("Common")));
}

TEST_F(ProjectTree, ProjectKeysAcrossSubSolutions)
{
  ProjectElement *s0 = tb.solution(QStringLiteral("/w/s0.kqp"), QStringLiteral("S0"));
  ProjectElement *s1 = tb.subSolution(s0, QStringLiteral("S1"));
  ProjectElement *p1 = tb.project(s1, QStringLiteral("P"));
  ProjectElement *s2 = tb.subSolution(s1, QStringLiteral("S2"));
  ProjectElement *p2 = tb.project(s2, QStringLiteral("P"));
  // Each solution maps the projects at or below it. The key is the bare name in the project's own
  // solution; seen from further out, the sub-solutions on the way follow in parentheses, outermost
  // first. p2 is thus P in S2, P(S2) in S1 and P(S1,S2) in S0, which keeps the two projects called
  // P apart.
  EXPECT_EQ(s1->projects.value(QStringLiteral("P")), p1);
  EXPECT_EQ(s0->projects.value(QStringLiteral("P(S1)")), p1);
  EXPECT_EQ(s2->projects.value(QStringLiteral("P")), p2);
  EXPECT_EQ(s1->projects.value(QStringLiteral("P(S2)")), p2);
  EXPECT_EQ(s0->projects.value(QStringLiteral("P(S1,S2)")), p2);
  EXPECT_EQ(ps.projectKey(p2), QStringLiteral("P(S1,S2)"));
  EXPECT_EQ(ps.projectNames(), (QStringList{QStringLiteral("P(S1)"), QStringLiteral("P(S1,S2)")}));
  EXPECT_EQ(ps.solutionNames(),
            (QStringList{QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2")}));
  // Keys are read relative to the solution of the given node: P from p2 is p2 itself, P(S2) from
  // p1 goes one level down.
  EXPECT_EQ(ProjectSystem::findProject(p2, QStringLiteral("P")), p2);
  EXPECT_EQ(ProjectSystem::findProject(p1, QStringLiteral("P(S2)")), p2);
  EXPECT_EQ(ProjectSystem::findProject(p1, QStringLiteral("Nope")), nullptr);
  ps.rename(p2, QStringLiteral("Q"));
  EXPECT_EQ(ps.projectKey(p2), QStringLiteral("Q(S1,S2)"));
  // The rename must reach the maps of the outer solutions too, where p2 is filed under longer
  // keys.
  EXPECT_FALSE(s1->projects.contains(QStringLiteral("P(S2)"))) << "stale keys are gone";
  ps.removeNode(s2, true);
  EXPECT_EQ(ps.projectNames(), QStringList{QStringLiteral("P(S1)")});
}

TEST_F(ProjectTree, DestroyingAFolderFreesItsSubtree)
{
  // ASan's leak check and use-after-free detection watch this test.
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  ProjectElement *folder = tb.folder(p, QStringLiteral("F"));
  ProjectElement *inner = tb.folder(folder, QStringLiteral("G"));
  for (int i = 0; i < 20; ++i) {
    // Odd numbers go to F and even ones to G, ten files each, and each gets a Debug value, so the
    // removal must free nodes at several depths.
    ProjectElement *f = tb.file(i % 2 ? folder : inner, QStringLiteral("f%1.c").arg(i));
    tb.set(f, QStringLiteral("Debug"), QStringLiteral("c_preprocessor_definitions"),
           QStringLiteral("X"));
  }
  ps.setPropertyValue(inner, ps.build_exclude_from_build, QStringLiteral("Debug"),
                      QStringLiteral("Yes"));
  ASSERT_EQ(ps.changeLog().size(), 1);
  ps.removeNode(folder, true);
  EXPECT_EQ(ProjectSystem::firstChild(p), nullptr);
  EXPECT_TRUE(ps.changeLog().isEmpty()) << "no record may point into the freed subtree";
  // With a log entry still pointing to inner, this would touch freed memory.
  ps.revertChangesSince(QDateTime());
  // Copy a subtree and destroy the copy: the original stays intact.
  ProjectElement *keep = tb.folder(p, QStringLiteral("K"));
  tb.file(keep, QStringLiteral("k.c"));
  // The copy is not attached to the tree, so the test frees it with deleteNode.
  ProjectElement *copy = ps.copySubtree(keep);
  EXPECT_EQ(ProjectSystem::nodeName(ProjectSystem::firstChild(copy)), QStringLiteral("k.c"));
  ProjectSystem::deleteNode(copy);
  EXPECT_EQ(ProjectSystem::fileCount(keep), 1);
  // Appending a node that sits elsewhere moves it.
  ProjectElement *moved = ProjectSystem::firstChild(keep);
  ProjectElement *target = tb.folder(p, QStringLiteral("T"));
  // No removeChild comes first: appendChild takes the node out of keep itself, or it would sit in
  // two child lists.
  ProjectSystem::appendChild(target, moved);
  EXPECT_EQ(ProjectSystem::fileCount(keep), 0);
  EXPECT_EQ(ProjectSystem::parent(moved), target);
  EXPECT_EQ(ProjectSystem::nextSibling(keep), target);
  // Frees the tree, so s, p and the other node pointers must not be used after this.
  ps.closeSolution();
  EXPECT_EQ(ps.solution(), nullptr);
}

TEST_F(ProjectTree, AttributesAndModifiedFlags)
{
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  ProjectElement *sub = tb.subSolution(s, QStringLiteral("Sub"));
  ProjectElement *f = tb.file(sub, QStringLiteral("z.c"));
  // Starts from a known state, whatever flags building the tree has set. A second argument of true
  // also enters nested solutions and false stops at them; z.c in Sub shows the difference.
  ProjectSystem::clearModified(s, true);
  EXPECT_FALSE(ps.isSolutionModified());
  ProjectSystem::setAttribute(f, QStringLiteral("x"), QStringLiteral("1"));
  EXPECT_TRUE(ProjectSystem::isModified(s, true));
  EXPECT_FALSE(ProjectSystem::isModified(s, false)) << "nested solutions not entered";
  ProjectSystem::clearModified(s, false);
  EXPECT_TRUE(f->modified);
  f->setFileName(QStringLiteral("y.c"));
  ProjectSystem::clearModified(s, true);
  f->setFileName(QStringLiteral("w.c"));
  EXPECT_FALSE(f->modified) << "the element's own setter does not mark it";
  ProjectSystem::setFileName(f, QStringLiteral("v.c"));
  EXPECT_TRUE(f->modified);
  EXPECT_EQ(ProjectSystem::fileNameText(f), QStringLiteral("v.c"));
  EXPECT_TRUE(ProjectSystem::attribute(p, QStringLiteral("absent")).isNull());

  // Attributes move through XML elements as UTF-8, in name order.
  ProjectSystem::setAttribute(p, QStringLiteral("zeta"), QStringLiteral("Grüße"));
  XMLElement out(xmlStringCopy("project"));
  p->storeAttributes(&out);
  // The two letters take two bytes each in UTF-8, C3 BC and C3 9F. The literal is split before e
  // because e is a hex digit and would be read as part of the escape for 9F.
  EXPECT_STREQ(out.attribute("zeta"), "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_STREQ(out.attributes().first->name, "Name");
  ProjectElement in("project");
  in.loadAttributes(&out);
  EXPECT_EQ(in.attribute(QStringLiteral("zeta")), QStringLiteral("Grüße"));
}

TEST_F(ProjectTree, NullNodesAnswerNothing)
{
  const QString c = QStringLiteral("Debug");
  EXPECT_FALSE(ProjectSystem::isSolution(nullptr));
  EXPECT_TRUE(ProjectSystem::kindName(nullptr).isNull());
  EXPECT_EQ(ProjectSystem::parent(nullptr), nullptr);
  EXPECT_EQ(ProjectSystem::projectOf(nullptr), nullptr);
  EXPECT_TRUE(ProjectSystem::nodeName(nullptr).isEmpty());
  EXPECT_TRUE(ps.path(nullptr, c).isEmpty());
  EXPECT_TRUE(ps.filePath(nullptr, c).isEmpty());
  EXPECT_TRUE(ps.propertyValue(nullptr, ps.project_type, c).isEmpty());
  EXPECT_TRUE(ps.macros(nullptr, c).contains(QStringLiteral("Configuration")));
  EXPECT_EQ(ps.findNodeByPath(nullptr, c, Path("/x")), nullptr);
  EXPECT_FALSE(ProjectSystem::isModified(nullptr, true));
  EXPECT_EQ(ps.newConfiguration(nullptr, c), nullptr);
  EXPECT_EQ(ps.addFile(nullptr, QStringLiteral("a.c")), nullptr);
  EXPECT_TRUE(ps.projectsInBuildOrder(nullptr, c).isEmpty());
  EXPECT_TRUE(ps.dependencyClosure(nullptr, c).isEmpty());
  EXPECT_EQ(ps.buildKind(nullptr, c), 0);
  EXPECT_EQ(ps.buildStepCount(nullptr, c, 0), 0);
  EXPECT_TRUE(ps.fileType(nullptr, c).isEmpty());
  EXPECT_FALSE(ps.isExecutableProject(nullptr, c));
  EXPECT_FALSE(ps.renameConfiguration(nullptr, QStringLiteral("A"), QStringLiteral("B")));
  EXPECT_FALSE(ProjectSystem::hasLocalSettings(nullptr));
  EXPECT_TRUE(ProjectSystem::fileNodes(nullptr).isEmpty());
  EXPECT_EQ(ps.configurationNames(nullptr, 7), QStringList{QStringLiteral("Common")});
  ps.setPropertyValue(nullptr, ps.project_type, c, QStringLiteral("x"));
  ps.clearProperty(nullptr, QStringLiteral("x"), c);
  ps.removeNode(nullptr, true);
  ps.invalidatePaths(nullptr);
  ps.removeConfigurationEverywhere(nullptr, c);
  // None of the five changing calls above may leave a record.
  EXPECT_TRUE(ps.changeLog().isEmpty());
  // The list is handed over to the caller to delete, and it exists even for a null node.
  std::unique_ptr<PropertyValueList> none(ps.propertyClasses(nullptr, c));
  EXPECT_TRUE(none->isEmpty());

  // A node without configuration children: defaults, nothing else.
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  ProjectElement *p = tb.project(s, QStringLiteral("P"));
  EXPECT_EQ(ps.propertyValue(p, ps.project_type, c), QStringLiteral("Executable"));
  // Executable above is the class's default; nothing is stored on the node, so the local value is
  // null.
  EXPECT_TRUE(ProjectSystem::localPropertyValue(p, ps.project_type, c).isNull());
  EXPECT_TRUE(ps.projectDependencies(p, c).isEmpty());
  EXPECT_TRUE(ps.batchBuildConfigurations(p, c).isEmpty());
}

namespace {
// Turns the reported steps into lines of text, so that one list comparison checks both the content
// and the order of the calls.
class RecordingProgress : public ProjectLoadProgressInterface
{
public:
  void beginGroup(const QString &text, int kind) override
  {
    lines << QStringLiteral("begin %1 %2").arg(kind).arg(text);
  }
  void endGroup() override { lines << QStringLiteral("end"); }
  void addLine(const QString &text) override { lines << text; }
  int depth() const override { return 1; }
  void setProgress(int step, int total) override
  {
    lines << QStringLiteral("progress %1/%2").arg(step).arg(total);
  }
  QStringList lines;
};
} // namespace

TEST_F(ProjectTree, ReindexReportsEachProject)
{
  ProjectElement *s = tb.solution(QStringLiteral("/w/a.kqp"));
  tb.project(s, QStringLiteral("A"));
  tb.project(tb.subSolution(s, QStringLiteral("Sub")), QStringLiteral("B"));
  RecordingProgress progress;
  ps.reindex(&progress);
  // B lies in a nested solution and still counts toward the total of 2. Each project reports its
  // step first, then opens and closes its own group before the next one starts.
  EXPECT_EQ(progress.lines,
            (QStringList{QStringLiteral("progress 1/2"), QStringLiteral("begin 0 Mapping project A"),
                         QStringLiteral("end"), QStringLiteral("progress 2/2"),
                         QStringLiteral("begin 0 Mapping project B"), QStringLiteral("end")}));
  EXPECT_EQ(ps.solutionMap().value(QStringLiteral("Sub")), ps.findNode(s, QStringLiteral("Sub")));
}
