/*
 * Loads or builds solutions, writes them with writeSolution(), saveModifiedSolutions() or
 * saveSolutionCopy(), and judges the result by the bytes on disk and by reading them into a second
 * system. xmllint serves as an independent check that the output is well-formed. The failure tests
 * lower the file size limit of the process through FullDisk and then look at what survived: the
 * old file, the modified flag and the directory listing. The last tests replace hand-written cases
 * with generated trees and truncated files.
 */
#include "ProjectElement.h"
#include "ProjectWindowProjectFileSaveErrorHandler.h"
#include "SolutionFixtures.h"
#include "SolutionLoadError.h"
#include "SolutionSaveError.h"
#include "TestProjectSystem.h"

#include "QTxProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {


// The input holds things that a save does not keep as they are: a root without "target", an empty
// Name on util.c and a file_name on a folder that has no path. The same text is the expected
// content wherever main.kqp must not have been written.
const QByteArray mainSolution =
    "<!DOCTYPE Sarnel_Project_File>\n"
    "<solution version=\"2\" Name=\"Golden\">\n"
    "  <import macros=\"Board=one\" file_name=\"lib/lib.kqp\"/>\n"
    "  <project Name=\"App\">\n"
    "    <configuration project_type=\"Executable\" Name=\"Common\" "
    "c_preprocessor_definitions=\"A_RATHER_LONG_DEFINITION=1;ANOTHER_LONG_DEFINITION=2;THIRD=3\" "
    "c_user_include_directories=\"include;$(ProjectDir)/inc\"/>\n"
    "    <folder Name=\"Source Files\" filter=\"c;cpp\" file_name=\"dropped\">\n"
    "      <file file_name=\"main.c\"/>\n"
    "      <file Name=\"\" file_name=\"util.c\">\n"
    "        <configuration Name=\"Debug\" build_exclude_from_build=\"Yes\"/>\n"
    "      </file>\n"
    "    </folder>\n"
    "    <folder Name=\"Gen\" path=\"gen\" filter=\"*.c\" recurse=\"No\">\n"
    "      <configuration Name=\"Common\" c_preprocessor_definitions=\"GEN\"/>\n"
    "    </folder>\n"
    "  </project>\n"
    "  <configuration Name=\"Debug\"/>\n"
    "  <configuration Name=\"Release\" inherited_configurations=\"Debug\"/>\n"
    "</solution>\n";

// The import in the main solution sets Board to "one", so this project is read as "L_one".
const QByteArray librarySolution = "<!DOCTYPE Sarnel_Project_File>\n"
                                   "<solution Name=\"Lib\" version=\"2\" target=\"8\">\n"
                                   "  <project Name=\"L_$(Board)\"/>\n"
                                   "</solution>\n";

class SolutionWritingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    writeFixture(root + "/main.kqp", mainSolution);
    writeFixture(root + "/lib/lib.kqp", librarySolution);
    // These two files match the "*.c" filter of the folder "Gen", which gives the refresh in
    // open() something to find.
    writeFixture(root + "/gen/a.c", "int a;\n");
    writeFixture(root + "/gen/b.c", "int b;\n");
  }

  // Loading collects the dynamic folders and the refresh fills them from disk. The flags are
  // cleared last, so that nothing the refresh did counts as an edit and the caller starts from an
  // unmodified solution.
  ProjectElement *open(const QString &file)
  {
    system.setSolution(system.loadSolution(QString(), file, nullptr, nullptr, QString()));
    for (ProjectElement *folder : system.dynamicFolders())
      system.refreshDynamicFolder(folder);
    ProjectSystem::clearModified(system.solution(), true);
    return system.solution();
  }

  // Returns the exit code, which is 0 for a well-formed file. The parser's messages are dropped.
  static int xmllint(const QString &file)
  {
    QStringList output, errors;
    return runProcess({"xmllint", "--noout", file}, true, QString(), &output, &errors);
  }

  QTemporaryDir dir;
  QString root;
  TestProjectSystem system;
};

TEST_F(SolutionWritingTest, LoadSaveLoadGivesTheSameTreeAndTheGoldenFile)
{
  ProjectElement *solution = open(root + "/main.kqp");
  ProjectElement *app = system.findNode(solution, "App");
  ProjectElement *gen = system.childFolder(app, "Gen");
  ASSERT_NE(gen, nullptr);
  ASSERT_EQ(ProjectSystem::fileNodes(gen).size(), 2);
  // The dump is taken before the write, so a change the writer makes to the live tree cannot slip
  // into the expectation.
  const QString before = dumpTree(solution);

  int saved = 0;
  QObject::connect(&system, &ProjectSystem::fileSaved, [&](const Path &) { ++saved; });
  ASSERT_TRUE(system.writeSolution(solution));
  // One signal is expected although the tree holds two solutions, since a single file is written.
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(xmllint(root + "/main.kqp"), 0);
  EXPECT_EQ(QString::fromUtf8(readFixture(root + "/main.kqp")),
            QString::fromUtf8(readFixture(MORVALEN_TEST_DATA "/data/golden.kqp")));
  // The imported solution was not modified, so its file stays as it was.
  EXPECT_EQ(readFixture(root + "/lib/lib.kqp"), librarySolution);
  EXPECT_FALSE(ProjectSystem::isModified(solution, true));

  TestProjectSystem again;
  again.setSolution(again.loadSolution(QString(), root + "/main.kqp", nullptr, nullptr, QString()));
  // The dump taken before the save includes the files found in "gen", so this system has to fill
  // its dynamic folder as well before the two can match.
  for (ProjectElement *folder : again.dynamicFolders())
    again.refreshDynamicFolder(folder);
  // What the writer changed: "target" added, the empty "Name" and the plain
  // folder's "file_name" dropped.
  QString expected = before;
  // The dump sorts attributes by key, so the added "target" appears between Name and version.
  expected.replace("solution Name=Golden version=2\n", "solution Name=Golden target=8 version=2\n");
  expected.replace(" Name= file_name=util.c", " file_name=util.c");
  expected.replace(" file_name=dropped", "");
  EXPECT_EQ(dumpTree(again.solution()), expected);
  ProjectElement *library = ProjectSystem::firstChild(again.solution());
  // The macros of an import are a field and not an attribute, so the dump does not show them and
  // they are checked apart. The name "L_one" proves that they also took effect.
  EXPECT_EQ(library->importMacros, "Board=one");
  EXPECT_EQ(ProjectSystem::nodeName(ProjectSystem::firstChild(library)), "L_one");
}

TEST_F(SolutionWritingTest, ImportedSolutionsGoToTheirOwnFiles)
{
  ProjectElement *solution = open(root + "/main.kqp");
  ProjectElement *library = ProjectSystem::firstChild(solution);
  ASSERT_TRUE(library->imported);
  // The value is set inside the imported solution, which leaves lib.kqp as the one file with
  // something to save.
  system.setLocalValue(system.findNode(library, "L_one"), "c_preprocessor_definitions", "Common",
                       "LIB");
  ASSERT_TRUE(system.saveModifiedSolutions(nullptr));
  const QByteArray written = readFixture(root + "/lib/lib.kqp");
  EXPECT_EQ(xmllint(root + "/lib/lib.kqp"), 0);
  EXPECT_TRUE(written.contains("c_preprocessor_definitions=\"LIB\"")) << written.constData();
  // The file_name describes the link and belongs in the importing file. The imported root carries
  // it in memory, so the writer has to leave it out here without removing it from the node, as the
  // checks below confirm.
  EXPECT_FALSE(written.contains("file_name")) << written.constData();
  // The project keeps the name its preprocessor gave it.
  EXPECT_TRUE(written.contains("<project Name=\"L_one\">")) << written.constData();
  EXPECT_TRUE(library->imported);
  EXPECT_EQ(library->attribute("file_name"), "lib/lib.kqp");
  EXPECT_FALSE(ProjectSystem::isModified(solution, true));
  // The top file was not modified and is not written.
  EXPECT_EQ(readFixture(root + "/main.kqp"), mainSolution);
}

// Makes every write of this process beyond a few bytes fail, as a full
// disk would (the test may run as root, for whom no mode bit is a barrier).
class FullDisk
{
public:
  // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the signal
  // ignored, the write fails with an error instead. Just the soft limit is lowered, because it can
  // be raised again up to the hard limit without privileges. The limit applies to the size of a
  // file, so up to 64 bytes still get through.
  FullDisk()
  {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit small = saved_;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
  // The limits found on construction. The destructor puts them back, so leaving a block or
  // resetting a pointer ends the full disk.
  struct rlimit saved_;
};

TEST_F(SolutionWritingTest, AFailedWriteKeepsTheOldFileAndTheFlags)
{
  ProjectElement *solution = open(root + "/main.kqp");
  // This is mode 0640, which the rewritten file must still have at the end of the test.
  QFile::setPermissions(root + "/main.kqp", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  system.setLocalValue(system.findNode(solution, "App"), "c_preprocessor_definitions", "Debug",
                       "D");
  ASSERT_TRUE(ProjectSystem::isModified(solution, false));
  {
    FullDisk full;
    EXPECT_FALSE(system.writeSolution(solution));
  }
  // The old content has to survive whole, and the solution has to stay modified, or a later save
  // would pass it over and the edit would be lost.
  EXPECT_EQ(readFixture(root + "/main.kqp"), mainSolution);
  EXPECT_TRUE(ProjectSystem::isModified(solution, false));

  struct Handler : ProjectWindowProjectFileSaveErrorHandler
  {
    // The handler owns the limit so that it can lift it in the middle of a save, between the
    // failed write and the next try.
    std::unique_ptr<FullDisk> full;
    int asked = 0;
    bool answer = false;
    bool saveFailed(ProjectElement *) override
    {
      ++asked;
      if (answer)
        full.reset();
      return answer;
    }
  } handler;
  // This limit lasts through the first save and into the second, until the handler answers true.
  handler.full.reset(new FullDisk);
  try {
    system.saveModifiedSolutions(&handler);
    ADD_FAILURE() << "no save error";
  } catch (const SolutionSaveError &error) {
    EXPECT_EQ(error.solution, solution);
  }
  EXPECT_EQ(handler.asked, 1);
  EXPECT_EQ(readFixture(root + "/main.kqp"), mainSolution);
  EXPECT_TRUE(ProjectSystem::isModified(solution, false));

  // Asked again, the handler makes room: the write is tried again, and the
  // new file keeps the old one's mode.
  handler.answer = true;
  // The first write of this call fails again, which is the second question. The handler then ends
  // the limit, and the retry succeeds within the same call.
  EXPECT_TRUE(system.saveModifiedSolutions(&handler));
  EXPECT_EQ(handler.asked, 2);
  struct stat mode;
  ASSERT_EQ(::stat(QFile::encodeName(root + "/main.kqp").constData(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0640u);
  EXPECT_TRUE(readFixture(root + "/main.kqp").contains("c_preprocessor_definitions=\"D\""));
  EXPECT_FALSE(ProjectSystem::isModified(solution, true));
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{"main.kqp"});
}

TEST_F(SolutionWritingTest, ACopyNeverRemovesTheChosenFileAndLeavesTheSolutionAsItWas)
{
  ProjectElement *solution = open(root + "/main.kqp");
  system.setLocalValue(system.findNode(solution, "App"), "c_preprocessor_definitions", "Debug",
                       "D");
  const QDateTime time = solution->fileTime;
  // This stands for an existing file chosen as the target of the copy. Its content must survive a
  // copy that fails.
  writeFixture(root + "/copy.kqp", "keep me");
  {
    FullDisk full;
    EXPECT_FALSE(system.saveSolutionCopy(solution, root + "/copy.kqp"));
  }
  EXPECT_EQ(readFixture(root + "/copy.kqp"), "keep me");
  // A directory that isn't there leaves nothing behind.
  EXPECT_FALSE(system.saveSolutionCopy(solution, root + "/nowhere/copy.kqp"));
  EXPECT_FALSE(QFileInfo::exists(root + "/nowhere"));

  // A copy leaves the solution attached to main.kqp: its path, time and modified flag stay, and it
  // gains no "target" although the written copy has one.
  ASSERT_TRUE(system.saveSolutionCopy(solution, root + "/other.kqp"));
  EXPECT_EQ(xmllint(root + "/other.kqp"), 0);
  EXPECT_TRUE(ProjectSystem::isModified(solution, false));
  EXPECT_EQ(solution->path.absFilePath(), root + "/main.kqp");
  EXPECT_EQ(solution->fileTime, time);
  EXPECT_FALSE(solution->hasAttribute("target"));
  EXPECT_EQ(readFixture(root + "/main.kqp"), mainSolution);
  TestProjectSystem again;
  std::unique_ptr<ProjectElement> copy(
      again.loadSolution(QString(), root + "/other.kqp", nullptr, nullptr, QString()));
  EXPECT_EQ(copy->attribute("target"), "8");
  // App has no "Debug" configuration in main.kqp. This one was made by setLocalValue() above, so
  // the copy contains the edit that is still unsaved.
  EXPECT_TRUE(again.findNode(copy.get(), "App")->configurationNode("Debug") != nullptr);
}

TEST_F(SolutionWritingTest, AFileReadThroughDirectivesKeepsItsOriginalOnce)
{
  // Reading turns "$(N)" into "Blink" and the save writes that result, so without the .bak file
  // the original reference would be lost.
  const QByteArray text = "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"P\" version=\"2\">\n"
                          "<define name=\"N\" value=\"Blink\"/><project Name=\"$(N)\"/>\n"
                          "</solution>\n";
  writeFixture(root + "/pp.kqp", text);
  ProjectElement *solution = open(root + "/pp.kqp");
  QStringList notes;
  QObject::connect(&system, &ProjectSystem::saveNote, [&](const QString &text) { notes << text; });
  system.setAttribute(solution, "Name", "Q");
  ASSERT_TRUE(system.writeSolution(solution));
  EXPECT_EQ(readFixture(root + "/pp.kqp.bak"), text);
  ASSERT_EQ(notes.count(), 1);
  EXPECT_TRUE(notes.first().contains(root + "/pp.kqp.bak"));
  EXPECT_TRUE(readFixture(root + "/pp.kqp").contains("<project Name=\"Blink\" />"));
  // The second save must leave the backup alone: pp.kqp now holds the expanded text, and copying
  // it would overwrite the original kept there.
  ASSERT_TRUE(system.writeSolution(solution));
  EXPECT_EQ(notes.count(), 1);
  EXPECT_EQ(readFixture(root + "/pp.kqp.bak"), text);
}

TEST_F(SolutionWritingTest, ChangesOnDiskAreSeen)
{
  open(root + "/main.kqp");
  EXPECT_FALSE(system.anySolutionChangedOnDisk());
  QStringList output, errors;
  // The new time lies in the past, so the check has to look for a different time and not for a
  // later one. The file touched is the imported one, which means that looking at the top solution
  // is not enough.
  ASSERT_EQ(runProcess({"touch", "-d", "2001-02-03 04:05:06", root + "/lib/lib.kqp"}, true,
                       QString(), &output, &errors),
            0);
  EXPECT_TRUE(system.anySolutionChangedOnDisk());
  system.refreshSolutionTimes();
  EXPECT_FALSE(system.anySolutionChangedOnDisk());
  // The write changes the time on disk, and the remembered time has to follow, or the program
  // would report its own save as a change from outside.
  ASSERT_TRUE(system.writeSolution(system.solution()));
  EXPECT_FALSE(system.anySolutionChangedOnDisk());
}

} // namespace

namespace {

TEST(SolutionWritingText, NonAsciiNamesAndValuesComeBackAsTheyWere)
{
  QTemporaryDir dir;
  // The file name is not ASCII either, so the encoding of paths is tested along with that of the
  // contents.
  const QString file = dir.path() + "/ü.kqp";
  writeFixture(file, "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Lösung\" version=\"2\">"
                     "<project Name=\"Ünïcode 名前\"><configuration Name=\"Common\" "
                     "c_preprocessor_definitions=\"GREETING=&quot;grüß&quot;\"/></project>"
                     "</solution>\n");
  TestProjectSystem system;
  system.setSolution(system.loadSolution(QString(), file, nullptr, nullptr, QString()));
  ASSERT_NE(system.findNode(system.solution(), QString::fromUtf8("Ünïcode 名前")), nullptr);
  system.setAttribute(system.solution(), "Name", QString::fromUtf8("Lösung 2"));
  ASSERT_TRUE(system.writeSolution(system.solution()));
  TestProjectSystem again;
  std::unique_ptr<ProjectElement> tree(
      again.loadSolution(QString(), file, nullptr, nullptr, QString()));
  EXPECT_EQ(ProjectSystem::nodeName(tree.get()), QString::fromUtf8("Lösung 2"));
  ProjectElement *project = again.findNode(tree.get(), QString::fromUtf8("Ünïcode 名前"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->configurationNode("Common")->attribute("c_preprocessor_definitions"),
            QString::fromUtf8("GREETING=\"grüß\""));
}

} // namespace

namespace {

// Generated trees with awkward texts: every written file is well-formed for
// xmllint and reads back as the same tree.
TEST(SolutionWritingGenerated, RandomTreesRoundTripAndPassXmllint)
{
  QTemporaryDir dir;
  TestProjectSystem system;
  unsigned seed = 12345;
  // A linear congruential generator with a fixed seed, so a failing round can be repeated.
  // Unsigned arithmetic wraps, the upper half of the state is used, and the result lies in 0 to
  // bound - 1. The first step turns 12345 into 3554416254, whose upper half is 54236; next(5) then
  // gives 1, so the first solution has one child.
  auto next = [&](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  // The empty text stands last so that the draw for names, bounded by size() - 1, cannot pick it,
  // while attribute values can. XML has a raw tab in an attribute value read back as a space, so
  // that text tests escaping as much as "&" and "<" do.
  const QStringList texts = {"plain", "a&b", "<tag>", "\"quoted\"", "it's", "tab\there",
                             QString::fromUtf8("grüße"), QString::fromUtf8("名前"),
                             "semi;colon", "$(ProjectDir)/x", "  spaced  ", ""};
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const QString file = dir.path() + QStringLiteral("/gen%1.kqp").arg(round);
    ProjectElement *solution = system.newSolution(QStringLiteral("gen%1").arg(round), dir.path());
    // This is a std::function because the lambda calls itself by name. Nodes at depth 4 get no
    // children and the others at most four, so a tree has no more than 4 + 16 + 64 + 256 = 340
    // nodes below its root.
    std::function<void(ProjectElement *, int)> grow = [&](ProjectElement *node, int depth) {
      const int children = depth > 3 ? 0 : int(next(5));
      for (int i = 0; i < children; ++i) {
        const char *kinds[] = {"project", "folder", "file", "configuration"};
        auto *child = new ProjectElement(kinds[next(4)]);
        ProjectSystem::appendChild(node, child);
        // The index keeps the names of siblings apart even when they draw the same text, as in
        // "n0_plain" and "n1_plain".
        ProjectSystem::setName(child, QStringLiteral("n%1_").arg(i) + texts[next(texts.size() - 1)]);
        for (int a = int(next(4)); a > 0; --a)
          ProjectSystem::setAttribute(child, QStringLiteral("attr_%1").arg(next(20)),
                                      texts[next(texts.size())]);
        grow(child, depth + 1);
      }
    };
    grow(solution, 0);
    const QString before = dumpTree(solution);
    ASSERT_TRUE(system.writeSolution(solution));
    QStringList output, errors;
    EXPECT_EQ(runProcess({"xmllint", "--noout", file}, true, QString(), &output, &errors), 0)
        << errors.join('\n').toStdString();
    TestProjectSystem again;
    std::unique_ptr<ProjectElement> read(
        again.loadSolution(QString(), file, nullptr, nullptr, QString()));
    QString expected = before;
    // The save adds "target" to the root in the file, so the expected dump is adjusted there and
    // nowhere else.
    expected.replace(QStringLiteral("solution Name=gen%1 version=2").arg(round),
                     QStringLiteral("solution Name=gen%1 target=8 version=2").arg(round));
    EXPECT_EQ(dumpTree(read.get()), expected);
    system.closeSolution();
  }
}

// Every cut of a real solution file reads or fails with a message.
TEST(SolutionWritingGenerated, TruncatedFilesFailCleanly)
{
  QTemporaryDir dir;
  const QByteArray whole = readFixture(MORVALEN_TEST_DATA "/data/golden.kqp");
  // readFixture() returns nothing for a file it cannot open. The loop would then not run at all,
  // so the test stops here.
  ASSERT_FALSE(whole.isEmpty());
  TestProjectSystem system;
  int failures = 0;
  // The cuts are 0, 7, 14 bytes and so on, starting with an empty file and staying shorter than
  // the whole. A cut that still reads is accepted and its tree freed; an exception of another type
  // fails the test.
  for (int length = 0; length < whole.size(); length += 7) {
    const QString file = dir.path() + "/cut.kqp";
    writeFixture(file, whole.left(length));
    try {
      std::unique_ptr<ProjectElement> read(
          system.loadSolution(QString(), file, nullptr, nullptr, QString()));
    } catch (const SolutionLoadError &error) {
      ++failures;
      EXPECT_FALSE(error.message.isEmpty());
    }
    EXPECT_TRUE(system.loadingStack().isEmpty());
  }
  // Without this check, a reader that accepted every cut would pass.
  EXPECT_GT(failures, 0);
}

} // namespace
