/*
 * Tests how a property's value is found for a node and a configuration, and what is built on that
 * lookup: macro expansion, option lists, dependency walks, the change log and the choice of files
 * to index. A single value is taken from the nearest place that has one, going from the file to
 * its project and solution. A collecting property joins the pieces from all these places,
 * outermost first. TreeBuilder creates the nodes inside a TestProjectSystem and stores values on
 * them, and the checks then query that system.
 */
#include "TestProjectSystem.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

const QString Debug = QStringLiteral("Debug");
const QString Release = QStringLiteral("Release");
const QString Common = QStringLiteral("Common");

// Gives every test a solution with one project and one file. text is a property that takes the
// first value found and defaults to "Executable"; list is one that collects its pieces with
// semicolons.
class Lookup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s = tb.solution(QStringLiteral("/w/a.kqp"));
    p = tb.project(s, QStringLiteral("P"));
    f = tb.file(p, QStringLiteral("main.c"));
    text = ps.project_type;
    list = ps.propertyClass(QStringLiteral("c_preprocessor_definitions"));
  }
  // Must be declared before tb, which is constructed from it.
  TestProjectSystem ps;
  TreeBuilder tb{ps};
  ProjectElement *s = nullptr, *p = nullptr, *f = nullptr;
  const PropertyClass *text = nullptr, *list = nullptr;
};

} // namespace

// Runs each row on a system of its own, so no setting carries over, and always asks at the file,
// so a value set higher up has to be found by walking outwards.
TEST_F(Lookup, CaseTable)
{
  // One stored value; level is the index into the levels array built for each case.
  struct Setting
  {
    int level; // 0 solution, 1 project, 2 file
    const char *configuration;
    const char *value;
  };
  struct Case
  {
    const char *what;
    bool collecting;
    const char *inherits; // of configuration X; null: none
    std::vector<Setting> settings;
    const char *configuration;
    const char *expected;
  };
  // The rows fix the precedence. At one level the configuration itself comes first, then the
  // inherited ones as listed; only then does the search move outwards, so Common on the file beats
  // Debug on the project. A list is the same walk reversed: with X inheriting "Y;Z" it reads
  // c;z;y;x, which puts the strongest piece last. An empty value counts as set: it hides Common
  // for a single value and adds an empty item to a list, as in S;;F.
  const std::vector<Case> cases = {
      {"first found wins", false, nullptr, {{1, "Common", "A"}, {1, "Debug", "B"}}, "Debug", "B"},
      {"Common when the configuration has none", false, nullptr,
       {{1, "Common", "A"}, {1, "Debug", "B"}}, "Release", "A"},
      {"a list joins Common then the configuration", true, nullptr,
       {{1, "Common", "A"}, {1, "Debug", "B"}}, "Debug", "A;B"},
      {"a list for another configuration", true, nullptr,
       {{1, "Common", "A"}, {1, "Debug", "B"}}, "Release", "A"},
      {"outer levels first", true, nullptr,
       {{0, "Common", "S"}, {1, "Common", "P"}, {1, "Debug", "D"}, {2, "Debug", "F"}}, "Debug",
       "S;P;D;F"},
      {"an inherited configuration", false, "Y;Z", {{1, "Z", "z"}}, "X", "z"},
      {"listed first wins", false, "Y;Z", {{1, "Z", "z"}, {1, "Y", "y"}}, "X", "y"},
      {"own beats inherited", false, "Y;Z", {{1, "Z", "z"}, {1, "Y", "y"}, {1, "X", "x"}}, "X",
       "x"},
      {"a list over inherited configurations, reverse list order", true, "Y;Z",
       {{1, "Common", "c"}, {1, "Z", "z"}, {1, "Y", "y"}, {1, "X", "x"}}, "X", "c;z;y;x"},
      {"an empty value hides Common", false, nullptr, {{2, "Common", "A"}, {2, "Debug", ""}},
       "Debug", ""},
      {"Common on a file beats Debug on its project", false, nullptr,
       {{1, "Debug", "project"}, {2, "Common", "file"}}, "Debug", "file"},
      {"Common looks up only Common", false, "Y", {{1, "Y", "y"}, {1, "Common", "c"}}, "Common",
       "c"},
      {"the default when nothing is set", false, nullptr, {}, "Debug", "Executable"},
      {"an empty piece adds an empty item", true, nullptr,
       {{0, "Common", "S"}, {1, "Common", ""}, {2, "Common", "F"}}, "Debug", "S;;F"},
  };
  for (const Case &c : cases) {
    TestProjectSystem system;
    TreeBuilder b(system);
    ProjectElement *sol = b.solution(QStringLiteral("/w/a.kqp"));
    // Only the cases with inheritance create a configuration; the others look up names the
    // solution has no entry for.
    if (c.inherits)
      b.configuration(sol, QStringLiteral("X"), QString::fromLatin1(c.inherits));
    ProjectElement *proj = b.project(sol, QStringLiteral("P"));
    ProjectElement *file = b.file(proj, QStringLiteral("main.c"));
    ProjectElement *levels[] = {sol, proj, file};
    const PropertyClass *property =
        c.collecting ? system.propertyClass(QStringLiteral("c_preprocessor_definitions"))
                     : system.project_type;
    for (const Setting &setting : c.settings)
      b.set(levels[setting.level], QString::fromLatin1(setting.configuration), property->name(),
            QString::fromLatin1(setting.value));
    EXPECT_EQ(system.propertyValue(file, property, QString::fromLatin1(c.configuration)),
              QString::fromLatin1(c.expected))
        << c.what;
  }
}

TEST_F(Lookup, InheritanceIsOneLevelDeep)
{
  tb.configuration(s, QStringLiteral("X"), QStringLiteral("Y"));
  tb.configuration(s, QStringLiteral("Y"), QStringLiteral("Z"));
  tb.set(p, QStringLiteral("Z"), text->name(), QStringLiteral("z"));
  // X inherits Y and Y inherits Z, but Y's own list is not followed from X, so the value set for Z
  // is not seen and the default is returned.
  EXPECT_EQ(ps.propertyValue(p, text, QStringLiteral("X")), QStringLiteral("Executable"));
  EXPECT_EQ(ps.propertyValue(p, text, QStringLiteral("Y")), QStringLiteral("z"));
  // A sub-solution without a list of its own takes the enclosing one's.
  ProjectElement *sub = tb.subSolution(s, QStringLiteral("Sub"));
  ProjectElement *q = tb.project(sub, QStringLiteral("Q"));
  tb.set(q, QStringLiteral("Y"), text->name(), QStringLiteral("y"));
  // Q sits in the sub-solution, yet X still inherits Y as declared on the outer solution.
  EXPECT_EQ(ps.propertyValue(q, text, QStringLiteral("X")), QStringLiteral("y"));
}

TEST_F(Lookup, TraceInLookupOrder)
{
  tb.configuration(s, Debug, QStringLiteral("Base"));
  tb.set(s, Common, list->name(), QStringLiteral("S"));
  tb.set(p, QStringLiteral("Base"), list->name(), QStringLiteral("B"));
  tb.set(f, Debug, list->name(), QStringLiteral("F"));
  PropertyTrace trace;
  // The joined value runs from the solution to the file, S;B;F, while the trace lists the same
  // three pieces from the file outwards, F, B, S. The middle piece comes from Base, which Debug
  // inherits.
  EXPECT_EQ(ps.propertyValue(f, list, Debug, &trace), QStringLiteral("S;B;F"));
  ASSERT_EQ(trace.size(), 3);
  EXPECT_EQ(trace[0].value, QStringLiteral("F"));
  EXPECT_EQ(trace[0].where, Debug);
  EXPECT_EQ(trace[0].node, f);
  EXPECT_EQ(trace[1].where, QStringLiteral("Base"));
  EXPECT_EQ(trace[1].node, p);
  EXPECT_EQ(trace[2].node, s);
  trace.clear();
  EXPECT_EQ(ps.propertyValue(f, text, Release, &trace), QStringLiteral("Executable"));
  // A default still leaves one trace entry, told apart by its null node and empty configuration
  // name.
  ASSERT_EQ(trace.size(), 1);
  EXPECT_TRUE(trace[0].where.isEmpty());
  EXPECT_EQ(trace[0].node, nullptr);
  EXPECT_EQ(trace[0].value, QStringLiteral("Executable"));
}

TEST_F(Lookup, SettingLogsTheChange)
{
  // A fixed clock lets the logged time be compared exactly.
  ps.setClock([] { return QDateTime(QDate(2026, 12, 26), QTime(12, 0)); });
  int signals_ = 0;
  // Counts only signals for the list property, so a signal for another property would not raise
  // the number. The trailing underscore is needed because Qt normally defines signals as a macro.
  QObject::connect(&ps, &ProjectSystem::propertyChanged,
                   [&](const PropertyClass *c) { signals_ += c == list; });
  // Building the tree may leave modified flags behind; they are cleared so that the flags in the
  // log reflect the two changes below.
  ProjectSystem::clearModified(s, true);
  ps.setPropertyValue(p, list, Debug, QStringLiteral("A"));
  ps.appendPropertyValue(p, Debug, list, QStringLiteral("B"));
  EXPECT_EQ(ProjectSystem::localPropertyValue(p, list, Debug), QStringLiteral("A;B"));
  EXPECT_EQ(signals_, 2);
  ASSERT_EQ(ps.changeLog().size(), 2);
  // The log is kept newest first, so the append is the first entry and the initial set the last.
  const PropertyChange &newest = ps.changeLog().first();
  EXPECT_EQ(newest.oldValue, QStringLiteral("A"));
  EXPECT_EQ(newest.node, p);
  EXPECT_EQ(newest.configuration, Debug);
  EXPECT_EQ(newest.time, QDateTime(QDate(2026, 12, 26), QTime(12, 0)));
  const PropertyChange &first = ps.changeLog().last();
  // A null old value means that nothing was stored before, as distinct from an empty string.
  EXPECT_TRUE(first.oldValue.isNull());
  // The log records the flags as they were just before the value was written: the project was
  // still clean, but the Debug child had already been created.
  EXPECT_FALSE(first.nodeModified);
  EXPECT_TRUE(first.configurationModified) << "the child it made was new, so modified";
  EXPECT_TRUE(newest.nodeModified) << "making the child marked the project";
  EXPECT_TRUE(p->configurationNode(Debug)->modified);

  // Through the node interface (what property values use).
  ProjectNodeInterface *node = f;
  node->setPropertyValue(text, Debug, QStringLiteral("Library"));
  EXPECT_EQ(node->propertyValue(text, Debug), QStringLiteral("Library"));
  EXPECT_TRUE(node->hasPropertyValue(text, Debug));
  EXPECT_FALSE(node->hasPropertyValue(text, Common));
  // A change made through the node interface is logged like one made directly on the system.
  EXPECT_EQ(ps.changeLog().size(), 3);
}

TEST_F(Lookup, MacroExpansionAndOptionLists)
{
  tb.set(p, Common, QStringLiteral("macros"), QStringLiteral("INC=inc;V=2"));
  EXPECT_EQ(ps.expandMacros(p, QStringLiteral("no macros"), Debug), QStringLiteral("no macros"));
  // $(Configuration) is not in the macros property; its value is the configuration passed to the
  // call.
  EXPECT_EQ(ps.expandMacros(p, QStringLiteral("$(INC)/$(Configuration)"), Debug),
            QStringLiteral("inc/Debug"));
  EXPECT_EQ(ps.expandMacrosInList(p, {QStringLiteral("a"), QStringLiteral("$(V)")}, Debug),
            (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
  tb.set(p, Debug, text->name(), QStringLiteral("$(V)"));
  EXPECT_EQ(ps.expandedPropertyValue(p, text, Debug), QStringLiteral("2"));
  // Macros passed in by the caller win over the project's: V is 2 in the project and 3 here.
  EXPECT_EQ(ps.expandedPropertyValueWith(p, text, Debug, {{QStringLiteral("V"), QStringLiteral("3")}}),
            QStringLiteral("3"));

  const PropertyClass *includes = ps.propertyClass(QStringLiteral("c_user_include_directories"));
  // In memory this ends in a\;b, a backslash before the semicolon. Whether that escape is honoured
  // is what separates the two calls below.
  tb.set(p, Common, includes->name(), QStringLiteral("inc;;$(INC)/x;a\\;b"));
  // With these flags the items are quoted and expanded, and the text is cut at every semicolon, so
  // the escaped one yields two options and the backslash stays with the first. The empty item is
  // dropped.
  EXPECT_EQ(ps.optionList(QStringLiteral("-I"), p, includes, Debug, true, false, true),
            (QStringList{QStringLiteral("-I\"inc\""), QStringLiteral("-I\"inc/x\""),
                         QStringLiteral("-I\"a\\\""), QStringLiteral("-I\"b\"")}));
  // All three flags are reversed: no quotes, macros left as written, and the escaped semicolon
  // kept inside one item as a;b.
  EXPECT_EQ(ps.optionList(QStringLiteral("-I"), p, includes, Debug, false, true, false),
            (QStringList{QStringLiteral("-Iinc"), QStringLiteral("-I$(INC)/x"),
                         QStringLiteral("-Ia;b")}));
  // An unset property gives no options at all, not a lone -D.
  EXPECT_TRUE(ps.optionList(QStringLiteral("-D"), p, list, Debug, true, true, true).isEmpty());
}

TEST_F(Lookup, DependencyWalks)
{
  ProjectElement *a = p;
  ProjectSystem::setName(a, QStringLiteral("A"));
  ProjectElement *b = tb.project(s, QStringLiteral("B"));
  ProjectElement *c = tb.project(s, QStringLiteral("C"));
  // Dependencies are given by name, so the index has to be rebuilt after renaming and adding
  // projects.
  ps.reindex();
  tb.set(a, Common, QStringLiteral("project_dependencies"), QStringLiteral("B;C;Missing"));
  tb.set(b, Common, QStringLiteral("project_dependencies"), QStringLiteral("C"));
  // Dependencies come before the projects that need them, and C appears once although both A and B
  // need it. Missing matches no project and is skipped.
  EXPECT_EQ(ps.projectsInBuildOrder(a, Debug), (ProjectSystem::NodeList{c, b, a}));
  // The closure begins with the project itself and goes on to what it needs, the opposite
  // direction of the build order.
  EXPECT_EQ(ps.dependencyClosure(a, Debug), (ProjectSystem::NodeList{a, b, c}));
  EXPECT_EQ(ps.projectsInBuildOrder(s, Debug), (ProjectSystem::NodeList{c, b, a}));
  // A file node has no build order, so the result is empty.
  EXPECT_TRUE(ps.projectsInBuildOrder(f, Debug).isEmpty());

  // The property collects, so Debug now sees B;C;Missing from Common followed by B and C. The line
  // break before C must be trimmed or the name would not match.
  tb.set(a, Debug, QStringLiteral("project_dependencies"), QStringLiteral("B;\r\nC"));
  // With true, repeated names and names without a project are removed; the call with false below
  // returns all five as written.
  EXPECT_EQ(ps.projectDependencyNames(a, Debug, true),
            (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
  EXPECT_EQ(ps.projectDependencyNames(a, Debug, false),
            (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Missing"),
                         QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(Lookup, DependencyCyclesEndAndAreNamed)
{
  ProjectElement *a = p;
  ProjectSystem::setName(a, QStringLiteral("A"));
  ProjectElement *b = tb.project(s, QStringLiteral("B"));
  ProjectElement *c = tb.project(s, QStringLiteral("C"));
  ps.reindex();
  tb.set(a, Common, QStringLiteral("project_dependencies"), QStringLiteral("B"));
  tb.set(b, Common, QStringLiteral("project_dependencies"), QStringLiteral("C"));
  tb.set(c, Common, QStringLiteral("project_dependencies"), QStringLiteral("A"));
  QStringList cycle;
  // A cycle does not stop the walk: every project is still listed once, and the edge from C back
  // to A is ignored for the order.
  EXPECT_EQ(ps.projectsInBuildOrder(a, Debug, &cycle), (ProjectSystem::NodeList{c, b, a}));
  // The cycle is reported as a path that starts and ends with the same name, here A, B, C, A.
  // Starting from B below gives the same loop beginning at B.
  EXPECT_EQ(cycle, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                QStringLiteral("A")}));
  EXPECT_EQ(ps.dependencyClosure(b, Debug, &cycle), (ProjectSystem::NodeList{b, c, a}));
  EXPECT_EQ(cycle, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"),
                                QStringLiteral("B")}));
  // From the solution only the count and the presence of a cycle are checked, which leaves open
  // where its naming starts.
  ProjectSystem::NodeList all = ps.projectsInBuildOrder(s, Debug, &cycle);
  EXPECT_EQ(all.size(), 3);
  EXPECT_FALSE(cycle.isEmpty());
  // A project that depends on itself.
  tb.set(c, Common, QStringLiteral("project_dependencies"), QStringLiteral("C"));
  EXPECT_EQ(ps.projectsInBuildOrder(c, Debug, &cycle), ProjectSystem::NodeList{c});
  EXPECT_EQ(cycle, (QStringList{QStringLiteral("C"), QStringLiteral("C")}));
  // No cycle: nothing named.
  tb.set(c, Common, QStringLiteral("project_dependencies"), QString());
  ps.projectsInBuildOrder(a, Debug, &cycle);
  // cycle still held C, C from the call before, so this also shows that the walk empties the list
  // itself.
  EXPECT_TRUE(cycle.isEmpty());
}

// Walks a project and its dependencies and expects only compilable sources: the header, the file
// excluded in Debug and the contents of the Staging project must all stay out, while a file inside
// a folder is included.
TEST_F(Lookup, IndexedSourceFiles)
{
  ProjectElement *h = tb.file(p, QStringLiteral("main.h"));
  ProjectElement *cpp = tb.file(tb.folder(p, QStringLiteral("F")), QStringLiteral("x.cpp"));
  ProjectElement *off = tb.file(p, QStringLiteral("off.c"));
  tb.set(off, Debug, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  ProjectElement *lib = tb.project(s, QStringLiteral("L"));
  ProjectElement *libFile = tb.file(lib, QStringLiteral("l.c"));
  ProjectElement *stage = tb.project(s, QStringLiteral("St"));
  tb.set(stage, Common, QStringLiteral("project_type"), QStringLiteral("Staging"));
  tb.file(stage, QStringLiteral("s.c"));
  tb.set(p, Common, QStringLiteral("project_dependencies"), QStringLiteral("L;St"));
  (void)h;
  EXPECT_EQ(ps.indexedSourceFiles(p, Debug), (ProjectSystem::NodeList{f, cpp, libFile}));
  // Inhibiting indexing on the library removes its files from the result of the project that
  // depends on it.
  tb.set(lib, Common, QStringLiteral("project_inhibit_indexing"), QStringLiteral("Yes"));
  EXPECT_EQ(ps.indexedSourceFiles(p, Debug), (ProjectSystem::NodeList{f, cpp}));
}

TEST_F(Lookup, ResultsShareTheStoredText)
{
  // The lookup copies no text: a value found is the stored one, shared
  // (texts made at run time, as the solution reader makes them), and so is
  // a list's single piece and a default.
  tb.configuration(s, Debug, QStringLiteral("A;B"));
  // fromUtf8 allocates its text at run time, whereas QStringLiteral refers to static data, so
  // sharing is tested on an ordinary buffer.
  tb.set(s, Common, text->name(), QString::fromUtf8("solution value"));
  tb.set(s, Common, list->name(), QString::fromUtf8("only piece"));
  const QString stored = s->configurationNode(Common)->attributeMap.value(text->name());
  const QString found = ps.propertyValue(f, text, Debug);
  EXPECT_EQ(found, stored);
  // Equal text is not enough here: isSharedWith holds only if both strings use the same buffer, so
  // a lookup that rebuilt the string would pass the check above and fail this one.
  EXPECT_TRUE(found.isSharedWith(stored));
  const QString piece = ps.propertyValue(f, list, Debug);
  EXPECT_TRUE(piece.isSharedWith(s->configurationNode(Common)->attributeMap.value(list->name())));
  // This class is never registered; the lookup works from the pointer alone and falls through to
  // its default.
  PropertyClass unset(QStringLiteral("unset"), PropertyClass::String, QString(), QString(),
                      QString(), QString(), QString::fromUtf8("fallback"));
  EXPECT_TRUE(ps.propertyValue(f, &unset, Debug).isSharedWith(unset.defaultValue()));
}
