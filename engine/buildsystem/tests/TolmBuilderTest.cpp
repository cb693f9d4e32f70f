#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "GCCDiagnosticParser.h"
#include "HostPlatform.h"
#include "ProjectElement.h"
#include "StandardProjectSystem.h"
#include "TolmBuilder.h"
#include "TolmIdler.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The smallest project system: the runner only reads and sets its flags.
class FlagsOnlySystem : public StandardProjectSystem
{
public:
  FlagsOnlySystem() : StandardProjectSystem({"C"}, {"Executable"}, QString()) {}
  QString outputFileName(ProjectElement *, const QString &, bool) override { return QString(); }
  QString preprocessCommand(ProjectElement *, const QString &, Builder *) override
  {
    return QString();
  }
  QStringList preprocessorArguments(ProjectElement *, const QString &) override { return {}; }
};

struct Recorded
{
  int type;
  int value;
  QString text;
};

// Takes every queued record in order (as the build log would).
std::vector<Recorded> drain(std::vector<BuildLogEvent *> *events = nullptr)
{
  std::vector<Recorded> out;
  while (BuildLogEvent *e = BuildLogEventQueue::global().take()) {
    out.push_back({e->type, e->value, e->text});
    if (events)
      events->push_back(e);
  }
  return out;
}

class TolmBuilderTest : public ::testing::Test
{
protected:
  void SetUp() override { BuildLogEventQueue::global().discard(); }
  void TearDown() override { BuildLogEventQueue::global().discard(); }
  FlagsOnlySystem system;
};

} // namespace

TEST_F(TolmBuilderTest, GroupsStepsAndMessagesInOrder)
{
  TolmBuilder b(3, nullptr);
  b.buildFlags = 0x80;
  ProjectElement project("project");
  BuildLogEvent *outer = b.beginGroup(nullptr, "Solution", "Debug", 7);
  BuildLogEvent *inner = b.beginGroup(&project, "Building 'p'", "Debug", 0);
  b.setStepCount(&project, "Debug", 4);
  b.nextStep();
  b.error("e");
  b.warning("w");
  b.note("n");
  b.message("m");
  b.status("s");
  b.beginNode(&project, "Debug");
  b.endGroup(&project, "Debug");
  b.terminate();
  b.endGroup(nullptr, "Debug");
  b.endGroup(nullptr, "Debug"); // an empty stack still reports, with no group

  std::vector<BuildLogEvent *> events;
  const auto r = drain(&events);
  const std::vector<std::pair<int, int>> expected = {
      {1, 7}, {1, 0}, {4, 4}, {5, 1}, {9, 4}, {9, 3}, {9, 2}, {9, 0x800000}, {9, 2},
      {3, 0}, {2, 0}, {10, 0}, {2, 0}, {2, 0}};
  ASSERT_EQ(r.size(), expected.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].type, expected[i].first) << i;
    EXPECT_EQ(r[i].value, expected[i].second) << i;
    EXPECT_EQ(events[i]->jobNumber, 3);
  }
  EXPECT_EQ(events[0], outer);
  EXPECT_EQ(events[1]->parent, outer);
  EXPECT_EQ(events[1]->buildFlags, 0x80);
  EXPECT_EQ(events[2]->parent, outer);  // step counts go to the outermost group
  EXPECT_EQ(events[4]->parent, inner);  // messages to the innermost
  EXPECT_EQ(events[10]->parent, inner); // end of the inner group
  EXPECT_EQ(events[11]->parent, outer); // terminated marks the outermost
  EXPECT_EQ(events[12]->parent, outer);
  EXPECT_EQ(events[13]->parent, nullptr);
}

TEST_F(TolmBuilderTest, StepCountNeedsATitledNodeGroup)
{
  TolmBuilder b(1, nullptr);
  ProjectElement project("project");
  b.setStepCount(&project, "Debug", 3); // no group opened for the node yet
  b.beginGroup(&project, "Building", "Debug", 0);
  b.setStepCount(&project, "Debug", 0);
  b.setStepCount(nullptr, "Debug", 5);
  EXPECT_EQ(b.stepCount, 5);
  const auto r = drain();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, 1);
}

TEST_F(TolmBuilderTest, EchoedCommandQuotesBlanksButPassesWordsWhole)
{
  QTemporaryDir dir;
  TolmBuilder b(1, nullptr);
  b.buildFlags = TolmBuilder::ShowCommandLinesFlag;
  b.runCommand(dir.path(), {"printf", "%s|%s|%s\\n", "a b", "-DHDR=<x.h>", "x;$(id)"}, QString());
  const auto r = drain();
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].type, 9);
  EXPECT_EQ(r[0].value, 0x100400);
  EXPECT_EQ(r[0].text, "printf %s|%s|%s\\n \"a b\" -DHDR=<x.h> x;$(id)");
  EXPECT_EQ(r[1].type, 7);
  EXPECT_EQ(r[1].value, 0x400);
  EXPECT_EQ(r[1].text, "a b|-DHDR=<x.h>|x;$(id)");
  EXPECT_FALSE(system.buildFailed);

  // Without the flag nothing is echoed.
  b.buildFlags = 0;
  b.runCommand(dir.path(), {"true"}, QString());
  EXPECT_TRUE(drain().empty());
}

TEST_F(TolmBuilderTest, FailingCommandRemovesItsOutputAndFailsTheBuild)
{
  QTemporaryDir dir;
  TolmBuilder b(1, nullptr);
  const QString out = dir.filePath("obj/deep/a.o");
  // The output directory is made before the command runs.
  b.runCommand(dir.path(), {"touch", "obj/deep/a.o"}, "obj/deep/a.o");
  EXPECT_TRUE(QFileInfo::exists(out));
  EXPECT_FALSE(system.buildFailed);
  b.runCommand(dir.path(), {"sh", "-c", "exit 3"}, out);
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_TRUE(system.buildFailed);

  // An empty output name: nothing is made or removed.
  system.buildFailed = false;
  QFile keep(dir.filePath("keep"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  b.runCommand(dir.path(), {"false"}, QString());
  EXPECT_TRUE(system.buildFailed);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("keep")));
}

TEST_F(TolmBuilderTest, DirectoryThatCannotBeMadeIsReported)
{
  QTemporaryDir dir;
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TolmBuilder b(1, nullptr);
  b.runCommand(dir.path(), {"touch", "x"}, dir.filePath("file/sub/x.o"));
  const auto r = drain();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, 9);
  EXPECT_EQ(r[0].value, 4);
  EXPECT_EQ(r[0].text, "Error creating directory " + dir.filePath("file/sub"));
  EXPECT_TRUE(system.buildFailed);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x"));
}

TEST_F(TolmBuilderTest, ProgramThatCannotStartIsNamedWithTheReason)
{
  QTemporaryDir dir;
  TolmBuilder b(1, nullptr);
  b.runCommand(dir.path(), {"no-such-program-xyz", "a"}, QString());
  auto r = drain();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 4);
  EXPECT_EQ(r[0].text, "Error starting process no-such-program-xyz: program not found");
  EXPECT_TRUE(system.buildFailed);

  QFile plain(dir.filePath("notexec"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  b.runCommand(dir.path(), {"./notexec"}, QString());
  r = drain();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "Error starting process ./notexec: Permission denied");
}

TEST_F(TolmBuilderTest, InstalledToolsStartFromTheInstallation)
{
  // The helpers named like shell commands are off the PATH, in libexec.
  EXPECT_EQ(TolmBuilder::installedTool("/opt/m", "rm"), "/opt/m/libexec/rm");
  EXPECT_EQ(TolmBuilder::installedTool("/opt/m", "cp"), "/opt/m/libexec/cp");
  EXPECT_EQ(TolmBuilder::installedTool("/opt/m", "chmod"), "/opt/m/libexec/chmod");
  EXPECT_EQ(TolmBuilder::installedTool("/opt/m", "prepcopy"), "/opt/m/bin/prepcopy");
  EXPECT_EQ(TolmBuilder::installedTool("/opt/m", "defgen"), "/opt/m/bin/defgen");
  EXPECT_EQ(TolmBuilder::installedTool("/opt/m", "rm2"), "");
  EXPECT_EQ(TolmBuilder::installedTool("", "rm"), "");
  if (!installDirectory().isEmpty())
    EXPECT_EQ(TolmBuilder::programFor("rm"), installDirectory() + "/libexec/rm");
  else
    EXPECT_EQ(TolmBuilder::programFor("rm"), "rm");
  EXPECT_EQ(TolmBuilder::programFor("/bin/rm"), "/bin/rm");
  EXPECT_EQ(TolmBuilder::programFor("rm2"), "rm2");
}

TEST_F(TolmBuilderTest, OutputLinesBecomeResultsUnderTheNodeGroup)
{
  QTemporaryDir dir;
  QFile src(dir.filePath("bad.c"));
  ASSERT_TRUE(src.open(QIODevice::WriteOnly));
  src.write("int f(void) {\n  int unused;\n  return 1\n}\n");
  src.close();
  TolmBuilder b(2, new GCCDiagnosticParser);
  ProjectElement file("file");
  BuildLogEvent *group = b.beginGroup(&file, "Compiling 'bad.c'", "Debug", 0);
  b.runCommand(dir.path(), {"gcc", "-Wall", "-c", "bad.c", "-o", "bad.o"}, "bad.o");
  std::vector<BuildLogEvent *> events;
  drain(&events);
  int plain = 0, results = 0;
  for (BuildLogEvent *e : events) {
    if (e->type == 7)
      ++plain;
    if (e->type == 8) {
      ++results;
      EXPECT_EQ(e->parent, group);
      ASSERT_TRUE(e->result);
      EXPECT_EQ(e->result->location(), dir.filePath("bad.c"));
    }
  }
  EXPECT_GE(plain, results);
  EXPECT_GE(results, 1);
  EXPECT_EQ(b.diagnosticParser()->program, "gcc");
  EXPECT_EQ(b.diagnosticParser()->directory, dir.path());
  EXPECT_TRUE(system.buildFailed);
}

TEST_F(TolmBuilderTest, StartAndPollRunsWithoutWaiting)
{
  QTemporaryDir dir;
  TolmBuilder a(1, nullptr), c(2, nullptr);
  a.startCommand(dir.path(), {"sh", "-c", "sleep 0.2; echo one"}, QString());
  c.startCommand(dir.path(), {"sh", "-c", "echo two; exit 1"}, QString());
  TolmIdler idler;
  Builder *busy[] = {&a, &c};
  bool aDone = false, cDone = false;
  // Bounded by time, not by passes: on a loaded machine a pass can return
  // early many times before the slower command ends.
  QElapsedTimer clock;
  clock.start();
  while (!(aDone && cDone) && clock.elapsed() < 60000) {
    idler.idleWhileBusy(2, busy);
    aDone = aDone || a.poll();
    cDone = cDone || c.poll();
  }
  ASSERT_TRUE(aDone && cDone);
  EXPECT_TRUE(system.buildFailed); // the second one failed
  QStringList texts;
  for (const Recorded &r : drain())
    if (r.type == 7)
      texts << r.text;
  EXPECT_EQ(texts, QStringList({"two", "one"}));
}

TEST_F(TolmBuilderTest, KillMarksTheOutermostGroup)
{
  QTemporaryDir dir;
  TolmBuilder b(1, nullptr);
  BuildLogEvent *outer = b.beginGroup(nullptr, "outer", "", 0);
  b.beginGroup(nullptr, "inner", "", 0);
  const QString out = dir.filePath("slow.o");
  b.startCommand(dir.path(), {"sh", "-c", "touch slow.o; exec sleep 5"}, out);
  for (int i = 0; i < 50 && !QFileInfo::exists(out); ++i)
    b.poll();
  b.kill();
  while (!b.poll()) {
  }
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_TRUE(system.buildFailed);
  std::vector<BuildLogEvent *> events;
  drain(&events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()->type, 10);
  EXPECT_EQ(events.back()->parent, outer);
}

TEST_F(TolmBuilderTest, IdlerGroupsFoundThroughParents)
{
  TolmIdler idler;
  ProjectElement project("project");
  ProjectElement *file = new ProjectElement("file");
  ProjectSystem::appendChild(&project, file);
  idler.beginProject(&project, "Building 'p'", "Debug", 6);
  std::vector<BuildLogEvent *> events;
  drain(&events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->type, 1);
  EXPECT_EQ(events[0]->value, 0x14000);
  EXPECT_EQ(events[0]->jobNumber, 0);
  EXPECT_EQ(events[1]->type, 4);
  EXPECT_EQ(events[1]->value, 6);
  EXPECT_EQ(idler.findGroup(file, "Debug"), events[0]);
  EXPECT_EQ(idler.findGroup(file, "Release"), nullptr);
  idler.projectStepDone(file, "Debug");
  idler.endProject(&project, "Debug");
  EXPECT_EQ(idler.findGroup(&project, "Debug"), nullptr);
  events.clear();
  drain(&events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->type, 6);
  EXPECT_EQ(events[1]->type, 2);
  EXPECT_EQ(events[1]->parent, events[0]->parent);
}
