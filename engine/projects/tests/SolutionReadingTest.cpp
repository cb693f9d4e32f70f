/*
 * Reads solution files written into a temporary directory and compares the resulting trees,
 * progress reports and errors with exact expectations. Trees from successful reads are held in a
 * unique_ptr or handed to setSolution(), while failing reads go through the fixture's failure(),
 * which turns the exception into a value to inspect. Two tests set macros in the SystemMacros
 * singleton, which outlives a test, and blank them once the reads that need them are over. The
 * loading stack is checked after good and failed reads, because a leftover entry could make a
 * later read look like a circular import.
 */
#include "ProjectElement.h"
#include "ProjectFileNotFoundErrorHandler.h"
#include "SolutionFixtures.h"
#include "SolutionLoadError.h"
#include "TestProjectSystem.h"

#include "QTxProcess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString common = QStringLiteral("Common");

// The root attributes are put straight after the closing quote of the version, so they need a
// leading space of their own, as in " load_command=...". A root made here is named "S", also when
// the file is used as an import.
QByteArray solutionFile(const QByteArray &body, const QByteArray &rootAttributes = "")
{
  return "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"S\" version=\"2\"" + rootAttributes +
         ">\n" + body + "</solution>\n";
}

// The tree as text: one line per node, kind element and the attributes.

class SolutionReadingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
  }

  // Loads the file without a not-found handler and returns the error by value. A read that
  // succeeds is recorded as a test failure, its tree is freed by the unique_ptr, and a blank error
  // goes back so that the caller's checks can go on. Exceptions of other types pass through to the
  // test framework.
  SolutionLoadError failure(const QString &file, ProjectLoadProgressInterface *progress = nullptr)
  {
    try {
      std::unique_ptr<ProjectElement> tree(
          system.loadSolution(QString(), file, nullptr, progress, QString()));
    } catch (const SolutionLoadError &error) {
      return error;
    }
    ADD_FAILURE() << "no error reading " << file.toStdString();
    return SolutionLoadError(QString(), QString());
  }

  // Members are destroyed in reverse order, so the system goes before the directory that holds its
  // files.
  QTemporaryDir dir;
  QString root;
  TestProjectSystem system;
};

TEST_F(SolutionReadingTest, ImportsTwoDeepConditionalsIncludesAndTheReaderLists)
{
  // top.kqp imports sub/middle.kqp (relative, with a macro), which imports
  // deep.kqp next to itself with preprocessor macros of its own.
  SystemMacros::instance()->setGlobalMacro(QStringLiteral("SubDir"), QStringLiteral("sub"),
                                           SystemMacros::UserMacro);
  // Five elements stand directly under this root, and that is the total the progress steps count
  // to below. What the import and the include bring in does not add to it.
  writeFixture(root + "/top.kqp",
               solutionFile("  <import file_name=\"$(SubDir)/middle.kqp\"/>\n"
                            "  <project Name=\"Top\">\n"
                            "    <configuration Name=\"Common\" project_type=\"Executable\"/>\n"
                            "    <folder Name=\"Gen\" path=\"src\" filter=\"*.c\"/>\n"
                            "    <include filename=\"extra.xml\"/>\n"
                            "  </project>\n"
                            "  <project Name=\"T\" template_name=\"Blinky\"/>\n"
                            "  <configuration Name=\"Debug\"/>\n"
                            "  <configuration Name=\"Debug\" hidden=\"Yes\"/>\n"));
  // The included file is a bare fragment without a solution root. Its element lands directly under
  // the including project, and no node stands for the include itself.
  writeFixture(root + "/extra.xml", "<file file_name=\"included.c\"/>\n");
  // "Flavour" takes its value from the global macro, so it reaches deep.kqp as "sub" and turns
  // "Nucleo_$(Flavour)" into "Nucleo_sub".
  writeFixture(root + "/sub/middle.kqp",
               "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Middle\" version=\"2\">\n"
               "  <import file_name=\"deep.kqp\" macros=\"Board=nucleo;Flavour=$(SubDir)\"/>\n"
               "  <project Name=\"M\"/>\n"
               "</solution>\n");
  writeFixture(root + "/sub/deep.kqp",
               "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Deep\" version=\"2\">\n"
               "  <if Board=\"nucleo\"><project Name=\"Nucleo_$(Flavour)\"/></if>\n"
               "  <ifnot Board=\"nucleo\"><project Name=\"Other\"/></ifnot>\n"
               "</solution>\n");
  // The reader never looks in the working directory for the imports.
  const QString saved = QDir::currentPath();
  // The decoys lie at the paths the imports would give if they were resolved against the working
  // directory, so a wrong lookup would show up as "Decoy" in the tree.
  QTemporaryDir elsewhere;
  writeFixture(elsewhere.path() + "/sub/middle.kqp",
               "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Decoy\" version=\"2\"/>\n");
  writeFixture(elsewhere.path() + "/deep.kqp",
               "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Decoy\" version=\"2\"/>\n");
  QDir::setCurrent(elsewhere.path());
  RecordingProgress progress;
  std::unique_ptr<ProjectElement> tree(
      system.loadSolution(QString(), root + "/top.kqp", nullptr, &progress, QString()));
  // The working directory is put back before the assertions, one of which may end the test early.
  // The process must not be left in "elsewhere", which is deleted at the end of the test.
  QDir::setCurrent(saved);
  SystemMacros::instance()->setGlobalMacro(QStringLiteral("SubDir"), QString(),
                                           SystemMacros::UserMacro);

  // The dump lists attributes in key order, capitals first, so Name leads whatever the order in
  // the file. An imported solution has Name and version from its own file and file_name from the
  // import, with the macro left unexpanded. The imported mark is on the solution node, not on the
  // projects below it.
  EXPECT_EQ(dumpTree(tree.get()),
            "solution Name=S version=2\n"
            "  solution Name=Middle file_name=$(SubDir)/middle.kqp version=2 [imported]\n"
            "    solution Name=Deep file_name=deep.kqp version=2 [imported]\n"
            "      project Name=Nucleo_sub\n"
            "    project Name=M\n"
            "  project Name=Top\n"
            "    configuration Name=Common project_type=Executable\n"
            "    folder Name=Gen filter=*.c path=src\n"
            "    file file_name=included.c\n"
            "  project Name=T template_name=Blinky\n"
            "  configuration Name=Debug\n"
            "  configuration Name=Debug hidden=Yes\n");
  ProjectElement *middle = ProjectSystem::firstChild(tree.get());
  ProjectElement *deep = ProjectSystem::firstChild(middle);
  // The macros are kept as written, although "$(SubDir)" was expanded to read the file.
  EXPECT_EQ(deep->importMacros, "Board=nucleo;Flavour=$(SubDir)");
  EXPECT_EQ(deep->path.absFilePath(), QFileInfo(root + "/sub/deep.kqp").absoluteFilePath());
  // The flag belongs to a single file: the top one has an include and deep.kqp has conditionals,
  // while middle.kqp has neither and is not marked for what it imports.
  EXPECT_TRUE(tree->usedDirectives);
  EXPECT_TRUE(deep->usedDirectives);
  EXPECT_FALSE(middle->usedDirectives);
  // The later configuration of a name answers lookups.
  EXPECT_EQ(tree->configurationNode("Debug")->attribute("hidden"), "Yes");
  ASSERT_EQ(system.templatedProjects().size(), 1);
  EXPECT_EQ(ProjectSystem::nodeName(system.templatedProjects()[0]), "T");
  ASSERT_EQ(system.dynamicFolders().size(), 1);
  EXPECT_EQ(ProjectSystem::nodeName(system.dynamicFolders()[0]), "Gen");
  EXPECT_TRUE(system.loadingStack().isEmpty());
  EXPECT_FALSE(ProjectSystem::isModified(tree.get(), true));
  EXPECT_EQ(progress.events.first(), "Loading solution top.kqp");
  EXPECT_TRUE(progress.events.contains("  Loading solution middle.kqp"));
  EXPECT_TRUE(progress.events.contains("    Loading solution deep.kqp"));
  // The nested reads report no steps of their own; otherwise more entries, with other totals,
  // would be mixed in here.
  EXPECT_EQ(progress.steps, (QStringList{"1/5", "2/5", "3/5", "4/5", "5/5"}));
}

// The upgrade happens during the read and must leave neither a modified flag nor a change log
// entry, or just opening an old file would look like an edit.
TEST_F(SolutionReadingTest, VersionOneIsUpgradedWithNothingModified)
{
  writeFixture(root + "/old.kqp",
               "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Old\" version=\"1\">\n"
               "  <project Name=\"P\"><configuration Name=\"Common\" c_preprocessor_definitions=\"X\"/></project>\n"
               "</solution>\n");
  std::unique_ptr<ProjectElement> tree(
      system.loadSolution(QString(), root + "/old.kqp", nullptr, nullptr, QString()));
  EXPECT_EQ(tree->attribute("version"), "2");
  EXPECT_FALSE(ProjectSystem::isModified(tree.get(), true));
  EXPECT_TRUE(system.changeLog().isEmpty());
  EXPECT_EQ(ProjectSystem::firstChild(tree.get())->configurationNode("Common")
                ->attribute("c_preprocessor_definitions"),
            "X");
}

TEST_F(SolutionReadingTest, EachFailureHasItsMessage)
{
  // An empty text means that the loop writes no file, because it is missing on purpose or was
  // written above. The failing file can differ from the one loaded, since an error in an import
  // names the import: imports_missing.kqp fails on gone.kqp.
  struct Case
  {
    const char *what;
    const char *file;
    QByteArray text;
    const char *failingFile;
    const char *message;
  };
  // These two import each other. The error names a.kqp, the file that is met a second time while
  // still being read.
  writeFixture(root + "/a.kqp", solutionFile("<import file_name=\"b.kqp\"/>"));
  writeFixture(root + "/b.kqp", solutionFile("<import file_name=\"a.kqp\"/>"));
  writeFixture(root + "/imports_missing.kqp", solutionFile("<import file_name=\"gone.kqp\"/>"));
  const Case cases[] = {
      {"missing file", "missing.kqp", QByteArray(), "missing.kqp", " does not exist"},
      {"an import of a missing file", "imports_missing.kqp", QByteArray(), "gone.kqp",
       " does not exist"},
      {"self-import through another file", "a.kqp", QByteArray(), "a.kqp",
       " solution already loaded"},
      {"another document type, before its load command", "map.kqp",
       "<!DOCTYPE Board_Memory_Definition_File>\n"
       "<solution load_command=\"touch ran\"/>\n",
       "map.kqp", " not a solution file"},
      {"no root", "empty.kqp", "<!DOCTYPE Sarnel_Project_File>\n", "empty.kqp",
       " is a malformed solution file (bad XML)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.text.isEmpty())
      writeFixture(root + "/" + c.file, c.text);
    const SolutionLoadError error = failure(root + "/" + c.file);
    EXPECT_TRUE(error.fileName.endsWith(c.failingFile)) << error.fileName.toStdString();
    EXPECT_EQ(error.message, c.message);
    EXPECT_FALSE(error.located);
    // A failed read leaves nothing behind for the next one.
    EXPECT_TRUE(system.loadingStack().isEmpty());
    EXPECT_TRUE(system.templatedProjects().isEmpty());
  }
  // The load command in map.kqp would have created this file.
  EXPECT_FALSE(QFileInfo::exists(root + "/ran"));
  // The stack is empty again: the file reads once its import is there.
  writeFixture(root + "/gone.kqp", solutionFile("<project Name=\"G\"/>"));
  std::unique_ptr<ProjectElement> tree(
      system.loadSolution(QString(), root + "/imports_missing.kqp", nullptr, nullptr, QString()));
  // "S" comes from the root of gone.kqp: the first child is the imported solution, and its project
  // "G" is one level deeper.
  EXPECT_EQ(ProjectSystem::nodeName(ProjectSystem::firstChild(tree.get())), "S");
}

TEST_F(SolutionReadingTest, AMismatchedEndTagIsReportedOnTheLineXmllintNames)
{
  const QString file = root + "/bad.kqp";
  writeFixture(file, solutionFile("  <project Name=\"P\">\n"
                                  "    <folder Name=\"F\">\n"
                                  "    </project>\n"
                                  "  </folder>\n"));
  QStringList output, errors;
  ASSERT_NE(runProcess({"xmllint", "--noout", file}, true, QString(), &output, &errors), 0);
  ASSERT_FALSE(errors.isEmpty());
  // "bad.kqp:5: parser error : Opening and ending tag mismatch: ..."
  const QString first = errors.first();
  // toInt() gives 0 for text that is no number, so the next check also stops on output of another
  // shape, such as a path with a colon in it.
  const int line = first.section(QLatin1Char(':'), 1, 1).toInt();
  ASSERT_GT(line, 0);
  const SolutionLoadError error = failure(file);
  EXPECT_TRUE(error.located);
  EXPECT_EQ(error.line, line);
  EXPECT_EQ(error.column, 0);
  EXPECT_FALSE(error.message.isEmpty());
}

TEST_F(SolutionReadingTest, ALoadCommandRunsOnlyWhenApprovedAsWordsInTheSolutionDirectory)
{
  const QString file = root + "/cmd.kqp";
  // The script prints its first two arguments, one on each output stream, leaves a file in its
  // working directory and exits with the third. That makes visible how the words were split, where
  // the command ran and which code came back.
  writeFixture(root + "/step.sh",
               "#!/bin/sh\necho \"out $1\"\necho \"err $2\" >&2\ntouch ran\nexit \"$3\"\n");
  // The fixture is written without the execute permission that running it directly needs.
  QFile::setPermissions(root + "/step.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // With X set to "x|y" the script gets three arguments: "a b;c", "x|y" and "3". A shell would
  // take the expanded bar for a pipe; here it has to arrive as plain text.
  writeFixture(file, solutionFile("<project Name=\"P\"/>",
                                  " load_command=\"./step.sh &quot;a b;c&quot; $(X) 3\""));
  SystemMacros::instance()->setGlobalMacro(QStringLiteral("X"), QStringLiteral("x|y"),
                                           SystemMacros::UserMacro);

  // No approver: nothing runs.
  SolutionLoadError refused = failure(file);
  EXPECT_TRUE(refused.message.contains("./step.sh \"a b;c\" x|y 3"));
  EXPECT_FALSE(QFileInfo::exists(root + "/ran"));

  QStringList asked;
  // The approver sees the command after macro expansion, together with the absolute path of the
  // solution, so the answer applies to what would really run. Returning false fails the read, just
  // as having no approver does.
  system.setLoadCommandApprover([&](const QString &path, const QString &command) {
    asked << path + " -> " + command;
    return false;
  });
  refused = failure(file);
  EXPECT_EQ(asked, QStringList{QFileInfo(file).absoluteFilePath() + " -> ./step.sh \"a b;c\" x|y 3"});
  EXPECT_FALSE(QFileInfo::exists(root + "/ran"));

  system.setLoadCommandApprover([](const QString &, const QString &) { return true; });
  RecordingProgress progress;
  // Approval lets the script run, but its exit code of 3 still fails the read, so failure() fits
  // here too. The macro has to keep its value until this read is over.
  const SolutionLoadError failed = failure(file, &progress);
  SystemMacros::instance()->setGlobalMacro(QStringLiteral("X"), QString(), SystemMacros::UserMacro);
  EXPECT_EQ(failed.message, "solution load command failed (3)");
  EXPECT_TRUE(QFileInfo::exists(root + "/ran"));
  EXPECT_EQ(progress.events,
            (QStringList{"Loading solution cmd.kqp", "  Executing load commands",
                         "    Executing ./step.sh \"a b;c\" x|y 3", "      | out a b;c",
                         "      | err x|y"}));
  EXPECT_TRUE(system.loadingStack().isEmpty());
}

TEST_F(SolutionReadingTest, NotFoundHandlerAndNewSolution)
{
  // The handler creates the file it is asked about and returns true, which makes the reader try
  // again. The single entry in "asked" shows that the second try found the file.
  struct Handler : ProjectFileNotFoundErrorHandler
  {
    QString root;
    QStringList asked;
    bool fileNotFound(const QString &path) override
    {
      asked << path;
      writeFixture(root + "/late.kqp", solutionFile("<project Name=\"Late\"/>"));
      return true;
    }
  } handler;
  handler.root = root;
  std::unique_ptr<ProjectElement> tree(
      system.loadSolution(root, "late.kqp", &handler, nullptr, QString()));
  EXPECT_EQ(handler.asked, QStringList{root + "/late.kqp"});
  EXPECT_EQ(ProjectSystem::nodeName(ProjectSystem::firstChild(tree.get())), "Late");

  // The directory "x" does not exist yet: newSolution() makes it and derives the file name from
  // the solution name.
  ProjectElement *made = system.newSolution("Demo", root + "/x");
  EXPECT_EQ(made->path.absFilePath(), root + "/x/Demo.kqp");
  EXPECT_TRUE(QFileInfo(root + "/x").isDir());
}

TEST_F(SolutionReadingTest, LinkSolutionReadsOnceAndStoresTheRelativeName)
{
  writeFixture(root + "/main.kqp", solutionFile("<project Name=\"A\"/>"));
  writeFixture(root + "/lib/other.kqp",
               "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Other\" version=\"2\">"
               "<project Name=\"B\"/></solution>\n");
  // Linking adds to the solution that is open, so one has to be set first.
  system.setSolution(system.loadSolution(QString(), root + "/main.kqp", nullptr, nullptr, QString()));
  ProjectElement *linked = system.linkSolution(system.solution(), root + "/lib/other.kqp", nullptr,
                                               nullptr);
  ASSERT_NE(linked, nullptr);
  // The name is relative to the directory of the solution linked into: from main.kqp, the file in
  // "lib" becomes "lib/other.kqp".
  EXPECT_EQ(linked->attribute("file_name"), "lib/other.kqp");
  EXPECT_TRUE(linked->imported);
  EXPECT_FALSE(linked->modified);
  EXPECT_EQ(system.linkSolution(system.solution(), root + "/lib/other.kqp", nullptr, nullptr),
            linked);
  EXPECT_TRUE(system.projectNames().contains("B(Other)"));
  // Linking the solution into itself is refused as already loaded.
  writeFixture(root + "/lib/back.kqp", solutionFile("<import file_name=\"../main.kqp\"/>"));
  // back.kqp itself has not been linked before. It is refused for its import of main.kqp, which is
  // open as the top solution although no read of it is under way.
  EXPECT_THROW(system.linkSolution(system.solution(), root + "/lib/back.kqp", nullptr, nullptr),
               SolutionLoadError);
  EXPECT_TRUE(system.loadingStack().isEmpty());
}

} // namespace
