/*
 * Checks how a solution is turned into a list of build steps, how those steps run on one or more
 * job slots, and how a build answers success, failure and a stop request. No compiler runs: fake
 * builders write what reaches them into a log, and a fake idler decides which running command ends
 * next. Both write to one shared log, so the order of its lines is the order of events the tests
 * compare. Failures travel through the project system's buildFailed flag, which tests that run
 * several cases reset between them.
 */
#include "BuildThread.h"
#include "Builder.h"
#include "Idler.h"
#include "TestProjectSystem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace {

// A builder that logs what reaches it; its commands end when the test says.
class FakeBuilder : public Builder
{
public:
  // Keeps a reference to the log, which must outlive the builder. The number starts every line, so
  // a line tells which slot it came from.
  explicit FakeBuilder(int number, QStringList &log) : number_(number), log_(log) {}
  BuildLogEvent *beginGroup(ProjectElement *node, const QString &title, const QString &,
                            int) override
  {
    log_ << QString("%1 begin %2 %3").arg(number_).arg(title, ProjectSystem::nodeName(node));
    return nullptr;
  }
  void endGroup(ProjectElement *, const QString &) override { log_ << QString("%1 end").arg(number_); }
  void warning(const QString &text) override { log_ << QString("%1 warning %2").arg(number_).arg(text); }
  void note(const QString &text) override { log_ << QString("%1 note %2").arg(number_).arg(text); }
  void error(const QString &text) override { log_ << QString("%1 error %2").arg(number_).arg(text); }
  void terminate() override { log_ << QString("%1 terminate").arg(number_); }
  // The path of a build on one slot: the command is over when this returns. It is known by its
  // second word, so {"cc", "a1.c"} fails when failing holds "a1.c".
  void runCommand(const QString &, const QStringList &arguments, const QString &) override
  {
    log_ << QString("%1 run %2").arg(number_).arg(arguments.join(' '));
    if (failing.contains(arguments.value(1)))
      ProjectSystem::instance()->buildFailed = true;
  }
  // The path of a build on several slots: the command stays running until its second word is put
  // into finished and poll is called.
  void startCommand(const QString &, const QStringList &arguments, const QString &) override
  {
    running = arguments.value(1);
    log_ << QString("%1 start %2").arg(number_).arg(running);
  }
  // Answers true when nothing is running. The "done" line and the failure appear here, not when
  // the idler ends the command, so their order in the log is the order of polling. Names stay in
  // finished, so a command of the same name started later on this builder ends at its first poll.
  bool poll() override
  {
    if (running.isEmpty())
      return true;
    if (!finished.contains(running))
      return false;
    log_ << QString("%1 done %2").arg(number_).arg(running);
    if (failing.contains(running))
      ProjectSystem::instance()->buildFailed = true;
    running.clear();
    return true;
  }

  QString running;
  QSet<QString> finished;
  QSet<QString> failing;

private:
  int number_;
  QStringList &log_;
};

// The idler finishes commands: at each wait it lets the oldest running
// command end, so the order in which jobSlots free up is under the test's
// control.
class FakeIdler : public Idler
{
public:
  explicit FakeIdler(QStringList &log) : log_(log) {}
  void beginProject(ProjectElement *node, const QString &, const QString &, int count) override
  {
    log_ << QString("beginProject %1 %2").arg(ProjectSystem::nodeName(node)).arg(count);
  }
  void endProject(ProjectElement *node, const QString &) override
  {
    log_ << QString("endProject %1").arg(ProjectSystem::nodeName(node));
  }
  // Ends at most one command per call. The casts are unchecked: the builders passed in must be
  // FakeBuilders.
  void idleWhileBusy(int count, Builder *const *builders) override
  {
    ++waits;
    if (count == 0 || holdAll)
      return;
    // Ends the command of the slot named by the order list, else the first.
    for (const QString &name : std::as_const(order))
      for (int i = 0; i < count; ++i) {
        auto *b = static_cast<FakeBuilder *>(builders[i]);
        if (b->running == name) {
          b->finished.insert(name);
          // Changing the list inside the loop over it works because the function returns at once.
          order.removeOne(name);
          return;
        }
      }
    // Reached when no name in order is running now; ending the first busy builder's command keeps
    // the build from waiting forever.
    auto *b = static_cast<FakeBuilder *>(builders[0]);
    b->finished.insert(b->running);
  }
  QStringList order;
  bool holdAll = false;
  // Counts each call, even one with no busy builder, so 0 proves that a build ran without waiting.
  int waits = 0;

private:
  QStringList &log_;
};

// The project system of the plan tests: a file's build is one command
// named after the file, a project's closing step one "link" command.
class PlanSystem : public TestProjectSystem
{
public:
  // Records the call before doing anything, with the flags in hexadecimal: building a1.c in Debug
  // with 0x4000 gives "a1.c:Debug:4000". The answer is 1 even when a command fails, since failure
  // shows in buildFailed.
  int buildNode(ProjectElement *node, const QString &configuration, Builder *builder, Idler *,
                int flags) override
  {
    nodes << QString("%1:%2:%3").arg(nodeName(node), configuration).arg(flags, 0, 16);
    if (isFile(node) || isFolder(node)) {
      builder->runCommand(QString(), {"cc", nodeName(node)}, QString());
    } else if (isProject(node)) {
      // With 0x10 the files have steps of their own and the project just links; without it the
      // project compiles its files first.
      if (!(flags & 0x10))
        for (ProjectElement *f : fileNodes(node))
          builder->runCommand(QString(), {"cc", nodeName(f)}, QString());
      builder->runCommand(QString(), {"link", nodeName(node)}, QString());
    }
    return 1;
  }
  QStringList nodes;
};

// Writes a plan as one line to compare: "|" for a barrier (a step with no node), "A:" for a
// project's announcement, "C:" for its closing step and a bare name for a file. The closing step
// is "own" when the files had their own steps and "whole" when it builds them itself.
QString describe(const std::vector<BuildStep> &plan)
{
  QStringList parts;
  for (const BuildStep &s : plan) {
    if (!s.node)
      parts << "|";
    else if ((s.flags & 0xFFFF) == 0x2000)
      parts << "A:" + ProjectSystem::nodeName(s.node);
    else if (s.flags & 0x4000)
      parts << QString("C:%1:%2").arg(ProjectSystem::nodeName(s.node)).arg(s.flags & 0x10 ? "own" : "whole");
    else
      parts << ProjectSystem::nodeName(s.node);
  }
  return parts.join(' ');
}

class BuildPlan : public ::testing::Test
{
protected:
  void SetUp() override
  {
    root = t.solution("/w/s.kqp", "S");
    t.configuration(root, "Debug");
  }
  // Projects lie in the tree in the order of these calls, and the plans below depend on that
  // order.
  ProjectElement *project(const QString &name, const QStringList &files,
                          const QString &type = "Executable")
  {
    ProjectElement *p = t.project(root, name);
    t.set(p, "Common", "project_type", type);
    for (const QString &f : files)
      t.file(p, f);
    return p;
  }
  // Plans the whole solution in Debug. With wholeProject a project is one closing step; otherwise
  // each file is a step, followed by a barrier and the closing step.
  std::vector<BuildStep> plan(bool wholeProject, int flags = 0)
  {
    std::vector<BuildStep> steps;
    ps.addSolutionBuildSteps(root, "Debug", flags, false, &b0, nullptr, wholeProject, steps);
    return steps;
  }

  // Members are built in the order declared: ps exists before t is handed it, and log before b0.
  PlanSystem ps;
  TreeBuilder t{ps};
  ProjectElement *root = nullptr;
  QStringList log;
  FakeBuilder b0{0, log};
};

} // namespace

// B comes first in the tree but needs A, so A's steps are pulled ahead of it. The barrier after
// "C:A:own" keeps B from compiling before A has linked.
TEST_F(BuildPlan, DependencyOrderAndBarriers)
{
  ProjectElement *b = project("B", {"b1.c", "b2.c"});
  project("A", {"a1.c"});
  t.set(b, "Common", "project_dependencies", "A");
  EXPECT_EQ(describe(plan(false)),
            "A:A a1.c | C:A:own | A:B b1.c b2.c | C:B:own");
  // Planning runs no command and, with the dependencies in order, reports nothing.
  EXPECT_TRUE(log.isEmpty());
}

// A lies before B, so its steps are already in the plan when B is reached and no barrier parts
// them. B's closing step still waits for A when the steps run, which
// TheNextProjectsStepsRunBesideAProjectsLastSteps checks.
TEST_F(BuildPlan, SatisfiedDependencyAddsNoBarrier)
{
  project("A", {"a1.c"});
  ProjectElement *b = project("B", {"b1.c"});
  t.set(b, "Common", "project_dependencies", "A");
  EXPECT_EQ(describe(plan(false)), "A:A a1.c | C:A:own A:B b1.c | C:B:own");
  EXPECT_EQ(describe(plan(true)), "A:A C:A:whole A:B C:B:whole");
}

TEST_F(BuildPlan, StagingDependencyIsFencedAndMissingOnesReported)
{
  project("Stage", {"x.txt"}, "Staging");
  ProjectElement *b = project("B", {"b1.c"});
  t.set(b, "Common", "project_dependencies", "Lib;Stage");
  // Stage is reached as B's dependency first: fenced by barriers.
  ps.removeNode(ps.findProject(root, "Stage"), true);
  auto *stage = t.project(root, "Stage");
  t.set(stage, "Common", "project_type", "Staging");
  t.file(stage, "x.txt");
  // An ordinary dependency pulled forward has one barrier after it; the staging project has one
  // before and two after.
  EXPECT_EQ(describe(plan(false)), "| A:Stage x.txt | C:Stage:own | | A:B b1.c | C:B:own");
  // The missing project is a warning, and B is planned all the same. The space that ends the first
  // line comes from the fake, which writes the title, a space and the node's name, here empty.
  EXPECT_EQ(log, QStringList({"0 begin Dependency error detected in 'B' ",
                              "0 warning Can't find project 'Lib'", "0 end"}));
}

TEST_F(BuildPlan, ExcludedProjectGivesNoSteps)
{
  ProjectElement *a = project("A", {"a1.c"});
  ProjectElement *b = project("B", {"b1.c"});
  // Set for Debug, the configuration that plan() asks for.
  t.set(a, "Debug", "build_exclude_from_build", "Yes");
  t.set(b, "Common", "project_dependencies", "A");
  // The dependency counts as added, so a barrier still comes first.
  EXPECT_EQ(describe(plan(false)), "| A:B b1.c | C:B:own");
}

TEST_F(BuildPlan, ConfigurationThatDoesNotApply)
{
  project("A", {"a1.c"});
  // "Special" is defined in the inner solution alone, so it is known to B but not to A, which lies
  // outside.
  auto *other = t.subSolution(root, "Other");
  t.configuration(other, "Special");
  auto *b = t.project(other, "B");
  t.set(b, "Common", "project_type", "Executable");
  t.file(b, "b1.c");
  t.set(b, "Common", "project_dependencies", "A");
  std::vector<BuildStep> steps;
  // Called directly because plan() covers the whole solution in Debug, while this case needs one
  // project in another configuration.
  ps.addProjectBuildSteps(b, "Special", 0, false, &b0, nullptr, false, true, steps);
  EXPECT_EQ(log, QStringList({"0 begin Dependency error detected in 'B' ",
                              "0 warning Configuration 'Special' doesn't apply to dependent "
                              "project 'A'",
                              "0 end"}));
  // B is still built.
  EXPECT_EQ(describe(steps), "A:B b1.c | C:B:own");
  // In "Debug", which the outer solution defines, A applies.
  log.clear();
  steps.clear();
  ps.addProjectBuildSteps(b, "Debug", 0, false, &b0, nullptr, false, true, steps);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(describe(steps), "A:A a1.c | C:A:own | A:B b1.c | C:B:own");
}

// The walk goes from A to B to C and finds A again on its own path. It warns in C's name, where
// the circle closes, and does not follow that dependency, so the steps come out as the walk
// unwinds: C, B, A.
TEST_F(BuildPlan, CyclesAreReportedAndEndTheWalk)
{
  ProjectElement *a = project("A", {"a1.c"});
  ProjectElement *b = project("B", {"b1.c"});
  ProjectElement *c = project("C", {"c1.c"});
  t.set(a, "Common", "project_dependencies", "B");
  t.set(b, "Common", "project_dependencies", "C");
  t.set(c, "Common", "project_dependencies", "A");
  EXPECT_EQ(describe(plan(true)), "A:C C:C:whole | A:B C:B:whole | A:A C:A:whole");
  EXPECT_EQ(log, QStringList({"0 begin Dependency error detected in 'C' ",
                              "0 warning Dependency cycle 'A' -> 'B' -> 'C' -> 'A'", "0 end"}));
  log.clear();
  // The shortest cycle, a project that names itself. It brings no other project forward, so the
  // plan keeps the tree's order and has no barriers.
  t.set(a, "Common", "project_dependencies", "A");
  t.set(b, "Common", "project_dependencies", "");
  t.set(c, "Common", "project_dependencies", "");
  EXPECT_EQ(describe(plan(true)), "A:A C:A:whole A:B C:B:whole A:C C:C:whole");
  // The second line, after the group's beginning; value() gives an empty string instead of failing
  // hard when the log is shorter.
  EXPECT_EQ(log.value(1), "0 warning Dependency cycle 'A' -> 'A'");
}

TEST_F(BuildPlan, StepTextsAndAnnouncementCounts)
{
  ProjectElement *a = project("A", {"a1.c", "a2.c"});
  ProjectElement *file = ProjectSystem::firstChild(a);
  // Skips children of the project that are not files, such as those holding its settings.
  while (file && !ProjectSystem::isFile(file))
    file = ProjectSystem::nextSibling(file);
  EXPECT_EQ(ps.buildStepText(a, "Debug", 0), "Building 'A' from solution 'S' in configuration 'Debug'");
  EXPECT_EQ(ps.buildStepText(a, "Debug", 1), "Rebuilding 'A' from solution 'S' in configuration 'Debug'");
  EXPECT_EQ(ps.buildStepText(a, "Debug", 5), "Cleaning 'A' from solution 'S' in configuration 'Debug'");
  EXPECT_EQ(ps.buildStepText(a, "Debug", 0x45), "Checking 'A' from solution 'S' in configuration 'Debug'");
  EXPECT_EQ(ps.buildStepText(file, "Debug", 0),
            "Building 'a1.c' from project 'A' from solution 'S' in configuration 'Debug'");
  // Flags for which there is no text give an empty string.
  EXPECT_EQ(ps.buildStepText(a, "Debug", 0x100), "");
  const auto steps = plan(false, 0x80);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].flags & 0xFFFF, 0x2000u);
  // The announcement holds the number of steps to come in its upper 16 bits, and the count must
  // agree with the one asked for directly.
  EXPECT_EQ(int(steps[0].flags >> 16), ps.buildStepCount(a, "Debug", 0x80));
  // The caller's 0x80 is passed on to the file steps and the closing step, but is not in the
  // announcement's lower half.
  EXPECT_EQ(steps[1].flags, 0x80u);
  EXPECT_EQ(steps.back().flags, 0x80u | 0x4010u);
}

// ---- The scheduler ----------------------------------------------------------

class Scheduler : public BuildPlan
{
protected:
  // Plain pointers to what builders owns. Slots from n on are not set by makeSlots(n), so no more
  // than n may be used.
  Builder *jobSlots[8];
  std::vector<std::unique_ptr<FakeBuilder>> builders;
  // Destroys the earlier builders, so a test must reach them through builders or jobSlots again
  // after each call. The array allows at most 8.
  void makeSlots(int n)
  {
    builders.clear();
    for (int i = 0; i < n; ++i) {
      builders.emplace_back(new FakeBuilder(i, log));
      jobSlots[i] = builders.back().get();
    }
  }
  // The steps of files from up to but not including to, counted from 0 among the files alone. With
  // (p, 6, 8) the files at 6 and 7 are taken: i is already one further when it is compared with
  // to.
  static std::vector<BuildStep> files(ProjectElement *p, int from, int to)
  {
    std::vector<BuildStep> steps;
    int i = 0;
    for (XMLNode *at = p->firstChild; at; at = at->nextSibling)
      if (auto *e = dynamic_cast<ProjectElement *>(at))
        if (ProjectSystem::isFile(e) && i++ >= from && i <= to)
          steps.push_back({e, "Debug", 0, QString()});
    return steps;
  }
  // Takes each line that holds the word anywhere, in the log's order.
  QStringList only(const QString &word) const
  {
    QStringList out;
    for (const QString &line : log)
      if (line.contains(word))
        out << line;
    return out;
  }
};

TEST_F(Scheduler, SlotsFillInOrderAndBarriersWait)
{
  ProjectElement *p = project("P", {"f1", "f2", "f3", "f4", "f5", "f6", "g1", "g2"});
  makeSlots(4);
  auto steps = files(p, 0, 6);
  // A step without a node is a barrier.
  steps.push_back(BuildStep());
  for (const BuildStep &s : files(p, 6, 8))
    steps.push_back(s);
  FakeIdler idler(log);
  idler.order = {"f3", "f1", "f2", "f4", "f5", "f6", "g1", "g2"};
  EXPECT_EQ(ps.runBuildSteps(steps, 4, jobSlots, &idler), 1);
  const QStringList starts = only("start");
  // f1 to f4 fill slots 0 to 3. f3 ends first, so f5 takes slot 2; then f1 ends and f6 takes slot
  // 0. After the barrier the slots are free and are filled from 0 again.
  EXPECT_EQ(starts, QStringList({"0 start f1", "1 start f2", "2 start f3", "3 start f4",
                                 "2 start f5", "0 start f6", "0 start g1", "1 start g2"}));
  // Nothing after the barrier starts before all six have finished.
  const int lastF = int(log.indexOf("1 done f6") >= 0 ? log.indexOf("1 done f6") : 0);
  // Becomes the index of the last "done" line of an f file, which must lie before the start of g1.
  int lastDone = 0;
  for (int i = 0; i < log.size(); ++i)
    if (log[i].contains(" done f"))
      lastDone = i;
  EXPECT_LT(lastDone, log.indexOf("0 start g1"));
  (void)lastF;
  // The last step waits for every slot.
  EXPECT_TRUE(log.contains("0 done g1"));
  EXPECT_TRUE(log.contains("1 done g2"));
}

// One slot works through the plan in order, so a barrier has nothing to wait for and leaves no
// trace. The commands show as "run", not "start".
TEST_F(Scheduler, OneSlotRunsInlineAndSkipsBarriers)
{
  ProjectElement *a = project("A", {"a1.c"});
  makeSlots(1);
  FakeIdler idler(log);
  std::vector<BuildStep> steps;
  ps.addProjectBuildSteps(a, "Debug", 0, false, jobSlots[0], &idler, false, true, steps);
  EXPECT_EQ(describe(steps), "A:A a1.c | C:A:own");
  EXPECT_EQ(ps.runBuildSteps(steps, 1, jobSlots, &idler), 1);
  // The 2 in the announcement counts the file's step and the closing step.
  EXPECT_EQ(log, QStringList({"beginProject A 2", "0 run cc a1.c", "0 run link A",
                              "endProject A"}));
  EXPECT_EQ(idler.waits, 0);
}

TEST_F(Scheduler, FailureWithoutKeepGoingStopsNewStepsAndTerminates)
{
  ProjectElement *p = project("P", {"f1", "f2", "f3", "f4"});
  makeSlots(2);
  // Set on every builder, so the result does not depend on which slot gets f1.
  for (auto &b : builders)
    b->failing.insert("f1");
  FakeIdler idler(log);
  idler.order = {"f1", "f2"};
  const auto steps = files(p, 0, 4);
  ps.runBuildSteps(steps, 2, jobSlots, &idler);
  // f1 fails while f2 is running, so f3 and f4 do not start although slots become free.
  EXPECT_EQ(only("start"), QStringList({"0 start f1", "1 start f2"}));
  EXPECT_TRUE(log.contains("1 done f2")); // the running step finished its command
  // Each slot's builder is told to terminate, whichever of them had the failure.
  EXPECT_EQ(only("terminate"), QStringList({"0 terminate", "1 terminate"}));
  EXPECT_TRUE(ps.buildFailed);
}

TEST_F(Scheduler, KeepGoingNotesEachFailureOnceAndContinues)
{
  ProjectElement *p = project("P", {"f1", "f2", "f3"});
  makeSlots(2);
  for (auto &b : builders)
    b->failing.insert("f2");
  FakeIdler idler(log);
  auto steps = files(p, 0, 3);
  // The steps themselves carry the flag that lets a build go on after an error.
  for (BuildStep &s : steps)
    s.flags = 0x80;
  // The answer is 1 and buildFailed is clear at the end although f2 failed; the note is what
  // remains of the failure.
  EXPECT_EQ(ps.runBuildSteps(steps, 2, jobSlots, &idler), 1);
  EXPECT_EQ(only("start").size(), 3);
  EXPECT_EQ(only("note").size(), 1);
  EXPECT_TRUE(only("note")[0].endsWith(
      "Build failed - continuing because 'keep going on error' has been enabled"));
  EXPECT_TRUE(only("terminate").isEmpty());
  EXPECT_FALSE(ps.buildFailed);
}

TEST_F(Scheduler, OneAndEightSlotsRunTheSameCommands)
{
  project("A", {"a1.c", "a2.c", "a3.c"});
  ProjectElement *b = project("B", {"b1.c", "b2.c"});
  t.set(b, "Common", "project_dependencies", "A");
  QStringList runs[2];
  for (int round = 0; round < 2; ++round) {
    const int n = round ? 8 : 1;
    log.clear();
    // New builders for each round, since the old ones remember finished names.
    makeSlots(n);
    FakeIdler idler(log);
    EXPECT_EQ(ps.build(root, "Debug", n, jobSlots, &idler, 0, true, false), 1);
    for (const QString &line : log)
      if (line.contains(" run ") || line.contains(" start "))
        runs[round] << line.section(' ', 2);
    // The fake's started commands log their second word only.
    for (QString &r : runs[round])
      r = r.section(' ', -1);
    // With eight slots the order differs from that of one, so just the set of commands is
    // compared.
    runs[round].sort();
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Two links and five compilations; without this, two empty lists would pass as equal.
  EXPECT_EQ(runs[0].size(), 2 + 5);
}

// A project's closing step waits for its own steps only: the next
// project's steps (which need nothing of it, or the plan would hold a
// barrier before them) run beside its last compilations, and a closing step
// that needs the projects before it still waits for them.
TEST_F(Scheduler, TheNextProjectsStepsRunBesideAProjectsLastSteps)
{
  project("A", {"a1.c", "a2.c", "a3.c"});
  ProjectElement *b = project("B", {"b1.c", "b2.c"});
  t.set(b, "Common", "project_dependencies", "A");
  makeSlots(4);
  FakeIdler idler(log);
  // a1.c is slow: every other compilation ends before it.
  idler.order = {"a2.c", "a3.c", "b1.c", "b2.c", "a1.c"};
  EXPECT_EQ(ps.build(root, "Debug", 4, jobSlots, &idler, 0, true, false), 1);
  // Index of the first line with this ending, or -1. The leading space in the arguments keeps the
  // verb a whole word.
  auto at = [&](const QString &what) {
    for (int i = 0; i < log.size(); ++i)
      if (log[i].endsWith(what))
        return i;
    return -1;
  };
  // A missing line gives -1, which would count as earlier in the comparisons below, so the lines
  // listed here must be found first.
  for (const char *line : {" start b1.c", " done a1.c", " start A", " done A", " start B"})
    ASSERT_GE(at(QString::fromLatin1(line)), 0) << line << "\n" << log.join('\n').toStdString();
  EXPECT_LT(at(" start b1.c"), at(" done a1.c")) << "B compiles while A's last compilation runs";
  for (const char *file : {" done a1.c", " done a2.c", " done a3.c"})
    EXPECT_LT(at(QString::fromLatin1(file)), at(" start A")) << file;
  for (const char *step : {" done A", " done b1.c", " done b2.c"})
    EXPECT_LT(at(QString::fromLatin1(step)), at(" start B")) << step;
  EXPECT_LT(at("endProject A"), at("endProject B"));
  EXPECT_TRUE(log.last().endsWith("endProject B") || at(" done B") >= 0);
}

TEST_F(Scheduler, BuildResultsAndASingleFile)
{
  ProjectElement *a = project("A", {"a1.c"});
  makeSlots(4);
  FakeIdler idler(log);
  ProjectElement *file = nullptr;
  for (XMLNode *at = a->firstChild; at; at = at->nextSibling)
    if (auto *e = dynamic_cast<ProjectElement *>(at); e && ProjectSystem::isFile(e))
      file = e;
  ps.nodes.clear();
  // Four slots are offered, but a single file needs one, so its command goes to slot 0's builder.
  EXPECT_EQ(ps.build(file, "Debug", 4, jobSlots, &idler, 0, true, false), 1);
  // The single file carries 0x4000, the mark that describe() shows as a closing step, without
  // 0x10.
  EXPECT_EQ(ps.nodes, QStringList({"a1.c:Debug:4000"}));
  EXPECT_EQ(idler.waits, 0); // on one slot, inline

  // A failure answers 2 and closes the open group on slot 0's builder.
  builders[0]->failing.insert("a1.c");
  log.clear();
  EXPECT_EQ(ps.build(file, "Debug", 4, jobSlots, &idler, 0, true, false), 2);
  EXPECT_EQ(log.last(), "0 end");

  // A stop request answers 3.
  builders[0]->failing.clear();
  // Raises the stop request as a project is announced, so it arrives while the build is under way.
  class Stopper : public FakeIdler
  {
  public:
    using FakeIdler::FakeIdler;
    void beginProject(ProjectElement *, const QString &, const QString &, int) override
    {
      ProjectSystem::instance()->terminateRequested = true;
    }
  } stopper(log);
  EXPECT_EQ(ps.build(root, "Debug", 4, jobSlots, &stopper, 0, true, false), 3);
}

TEST_F(Scheduler, RecordedTrivialCommandsRunInProcess)
{
  QTemporaryDir dir;
  QFile f(dir.filePath("a.o"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  FakeBuilder real(0, log);
  // The thread stands between the build and the real builder: it records commands and works
  // through them as it is polled.
  BuildThread thread(nullptr, "Debug", &real, nullptr, 0);
  thread.runCommand(dir.path(), {"rm", "a.o"}, QString());
  thread.runCommand(dir.path(), {"rm", "-f", "a.o"}, QString());
  // This poll removes a.o in the process, goes on to the second command, hands it to the real
  // builder and answers false because that is still running.
  EXPECT_FALSE(thread.poll()); // the second goes to the tool
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.o")));
  // The first "rm" left no line, so it did not reach the builder. The second is logged as "-f"
  // because the fake names a command by its second word.
  EXPECT_EQ(log, QStringList({"0 start -f"}));
  real.finished.insert("-f");
  EXPECT_TRUE(thread.poll());
  EXPECT_FALSE(ps.buildFailed);

  // chmod of a missing file fails like the tool; rm of one too.
  BuildThread chmodMissing(nullptr, "Debug", &real, nullptr, 0);
  chmodMissing.runCommand(dir.path(), {"chmod", "+w", "missing"}, QString());
  // Recorded behind a command that fails, so it must be dropped; the check for "0 start runs"
  // below proves it.
  chmodMissing.runCommand(dir.path(), {"never", "runs"}, QString());
  // True means that nothing is left to do, not success; the failure is in buildFailed.
  EXPECT_TRUE(chmodMissing.poll());
  EXPECT_TRUE(ps.buildFailed);
  // The flag belongs to the project system, not the thread, so it must be cleared for the next
  // case to show a failure of its own.
  ps.buildFailed = false;
  BuildThread rmMissing(nullptr, "Debug", &real, nullptr, 0);
  rmMissing.runCommand(dir.path(), {"rm", "missing.o"}, QString());
  EXPECT_TRUE(rmMissing.poll());
  EXPECT_TRUE(ps.buildFailed);
  EXPECT_FALSE(log.contains("0 start runs"));

  // chmod -w and +w change the owner's write permission.
  ps.buildFailed = false;
  QFile g(dir.filePath("b.o"));
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.close();
  BuildThread chmod(nullptr, "Debug", &real, nullptr, 0);
  chmod.runCommand(dir.path(), {"chmod", "-w", "b.o"}, QString());
  EXPECT_TRUE(chmod.poll());
  EXPECT_FALSE(QFileInfo(dir.filePath("b.o")).permission(QFile::WriteOwner));
  EXPECT_FALSE(ps.buildFailed);
}

// A step's record goes away as its commands start and comes back only
// when every one of them has succeeded; a builder that only shows commands
// touches neither.
TEST_F(Scheduler, StepRecordsAreStoredOnlyAfterTheCommandsSucceed)
{
  QTemporaryDir dir;
  const QString record = dir.filePath(".a.o.cmd");
  auto write = [&](const QByteArray &text) {
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  // Gives "(none)" when the record cannot be opened, which tells a removed record from an empty
  // one.
  auto read = [&] {
    QFile f(record);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  };
  FakeBuilder real(0, log);
  // The same two commands twice; in the second round the last one fails.
  for (const bool fails : {false, true}) {
    write("old");
    ps.buildFailed = false;
    real.failing.clear();
    // The builder serves both rounds and would otherwise end the second round's commands at their
    // first poll.
    real.finished.clear();
    if (fails)
      real.failing.insert("second");
    BuildThread thread(nullptr, "Debug", &real, nullptr, 0);
    thread.dropStepRecord(record);
    thread.runCommand(dir.path(), {"cc", "first"}, QString());
    thread.runCommand(dir.path(), {"as", "second"}, QString());
    thread.storeStepRecord(record, "new");
    // The first poll drops the record and starts "first", so from here on an interrupted step
    // would leave no record behind.
    EXPECT_FALSE(thread.poll());
    EXPECT_EQ(read(), "(none)");
    real.finished.insert("first");
    // "first" is done and "second" now runs; one success out of two does not bring the record
    // back.
    EXPECT_FALSE(thread.poll());
    EXPECT_EQ(read(), "(none)");
    real.finished.insert("second");
    // Storing was recorded last, so it comes after both commands and is left out when "second"
    // failed.
    EXPECT_TRUE(thread.poll());
    EXPECT_EQ(read(), fails ? QByteArray("(none)") : QByteArray("new")) << fails;
  }
  ps.buildFailed = false;
  write("old");
  FakeBuilder shows(1, log);
  shows.showsOnly = true;
  // Called on the builder itself: FakeBuilder does not override these two, so it is the base class
  // that heeds showsOnly.
  shows.dropStepRecord(record);
  shows.storeStepRecord(record, "new");
  EXPECT_EQ(read(), "old");
}

namespace {

// A file's build is one command of a text expanded for it: the build's
// macro caches at work, file after file.
class MacroPlanSystem : public PlanSystem
{
public:
  // Expands the text for the file's own node, so each command shows which macro values that file
  // sees. A project with 0x10, like a folder, goes to the base class; a whole project compiles its
  // files and does not link.
  int buildNode(ProjectElement *node, const QString &configuration, Builder *builder, Idler *idler,
                int flags) override
  {
    if (isFile(node)) {
      builder->runCommand(QString(), {"cc", expandMacros(node, text, configuration)}, QString());
      return 1;
    }
    if (!isProject(node) || (flags & 0x10))
      return PlanSystem::buildNode(node, configuration, builder, idler, flags);
    for (ProjectElement *f : fileNodes(node))
      builder->runCommand(QString(), {"cc", expandMacros(f, text, configuration)}, QString());
    return 1;
  }
  // One macro that differs by file, one set by the tests and one that is the same across the
  // project: a1.c gives "a1:common:P".
  QString text = QStringLiteral("$(InputName):$(V):$(ProjectName)");
};

} // namespace

// Files of the project, of a folder with values of its own and of a folder
// without, in turn (in the tree's order), in two configurations: each command takes its own
// file's name and the value its nearest values give, and a value changed
// between builds reaches the commands of the next.
TEST(BuildMacros, EachFileTakesItsOwnMacrosAsTheFilesTakeTurns)
{
  MacroPlanSystem ps;
  TreeBuilder t{ps};
  ProjectElement *root = t.solution("/w/s.kqp", "S");
  t.configuration(root, "Debug");
  t.configuration(root, "Release");
  ProjectElement *p = t.project(root, "P");
  t.set(p, "Common", "project_type", "Library");
  t.set(p, "Common", "macros", "V=common");
  t.set(p, "Release", "macros", "V=release");
  t.file(p, "a1.c");
  ProjectElement *own = t.folder(p, "Own");
  // Set in Common on the folder, yet it also wins in Release over the project's Release value,
  // because the nearer node comes first.
  t.set(own, "Common", "macros", "V=own");
  t.file(own, "o1.c");
  t.file(own, "o2.c");
  // Files of the project lie before, between and after the folders, so values kept for one folder
  // would show up if used for the next.
  t.file(p, "a2.c");
  ProjectElement *plain = t.folder(p, "Plain");
  t.file(plain, "n1.c");
  t.file(p, "a3.c");
  t.file(plain, "n2.c");

  // Runs one build and returns the expanded texts. Builder and idler are new each time, but ps is
  // shared, so anything it keeps from one build is there in the next.
  auto commands = [&](const QString &configuration) {
    QStringList log;
    FakeBuilder b(0, log);
    Builder *jobs[1] = {&b};
    FakeIdler idler(log);
    EXPECT_EQ(ps.build(root, configuration, 1, jobs, &idler, 0, true, false), 1);
    QStringList runs;
    for (const QString &line : log)
      if (line.startsWith("0 run cc "))
        runs << line.mid(9);
    return runs;
  };
  struct Case
  {
    const char *configuration;
    const char *change; // the project's Common macros first, or null
    QStringList expected;
  };
  // The cases build on each other. The third returns to Debug with a new value, so a result kept
  // from the first would still say "common" where "changed" is due.
  const Case cases[] = {
      {"Debug", nullptr,
       {"a1:common:P", "o1:own:P", "o2:own:P", "a2:common:P", "n1:common:P", "n2:common:P", "a3:common:P"}},
      {"Release", nullptr,
       {"a1:release:P", "o1:own:P", "o2:own:P", "a2:release:P", "n1:release:P", "n2:release:P",
        "a3:release:P"}},
      {"Debug", "V=changed",
       {"a1:changed:P", "o1:own:P", "o2:own:P", "a2:changed:P", "n1:changed:P", "n2:changed:P",
        "a3:changed:P"}},
  };
  for (const Case &c : cases) {
    if (c.change)
      ps.setPropertyValue(p, ps.propertyClass("macros"), "Common", c.change);
    EXPECT_EQ(commands(c.configuration), c.expected) << c.configuration;
  }
  // A text of no file macro is the same for every file of a folder.
  ps.text = QStringLiteral("$(V)-$(ProjectName)");
  // With no file name in the text the files of a folder give equal commands, but Own must still
  // differ from the project and from Plain.
  EXPECT_EQ(commands("Debug"), (QStringList{"changed-P", "own-P", "own-P", "changed-P", "changed-P", "changed-P",
                                            "changed-P"}));
}

TEST_F(Scheduler, AProjectBuiltInAConfigurationItIsExcludedFromFailsAndSaysWhy)
{
  ProjectElement *a = project("A", {"a1.c"});
  ProjectElement *b = project("B", {"b1.c"});
  t.configuration(root, "Release");
  // Excluded in Debug alone, so the same project can be built in Release further down.
  t.set(a, "Debug", "build_exclude_from_build", "Yes");
  t.set(b, "Common", "project_dependencies", "A");
  ProjectElement *folder = t.folder(a, "Source Files");
  t.file(folder, "a2.c");
  makeSlots(2);
  FakeIdler idler(log);
  // Built by itself, or by a folder of it, the excluded project is a
  // failure that names it and the configuration; nothing runs.
  const struct
  {
    ProjectElement *node;
    const char *error;
  } excluded[] = {
    {a, "0 error Project 'A' is excluded from build in configuration 'Debug'"},
    {folder, "0 error Folder 'Source Files' is excluded from build in configuration 'Debug'"},
  };
  for (const auto &row : excluded) {
    log.clear();
    ps.nodes.clear();
    EXPECT_EQ(ps.build(row.node, "Debug", 2, jobSlots, &idler, 0, true, false), 2) << row.error;
    EXPECT_TRUE(log.contains(QString::fromLatin1(row.error))) << log.join('\n').toStdString();
    // No node was built, so the error is found before any step runs.
    EXPECT_TRUE(ps.nodes.isEmpty()) << ps.nodes.join(' ').toStdString();
  }
  // Cleaning it there is no failure: there is nothing of it to remove.
  log.clear();
  // Any answer but 2 passes, since the point is that cleaning does not count as a failure.
  EXPECT_NE(ps.build(a, "Debug", 2, jobSlots, &idler, 0x7, true, false), 2);
  EXPECT_FALSE(log.join('\n').contains("error")) << log.join('\n').toStdString();
  // In a configuration it is built in, the project builds.
  ps.nodes.clear();
  EXPECT_EQ(ps.build(a, "Release", 2, jobSlots, &idler, 0, true, false), 1);
  // 4010 is the closing step, 0x4000 with 0x10, in the hexadecimal that PlanSystem records.
  EXPECT_TRUE(ps.nodes.contains("A:Release:4010")) << ps.nodes.join(' ').toStdString();
  // As a dependency it is left out quietly, and the dependent project builds.
  log.clear();
  ps.nodes.clear();
  EXPECT_EQ(ps.build(b, "Debug", 2, jobSlots, &idler, 0, true, false), 1);
  EXPECT_FALSE(log.join('\n').contains("error")) << log.join('\n').toStdString();
  EXPECT_TRUE(ps.nodes.contains("B:Debug:4010")) << ps.nodes.join(' ').toStdString();
  // No entry for A at all: the excluded dependency adds neither file steps nor a closing step.
  EXPECT_FALSE(ps.nodes.join(' ').contains("A:")) << ps.nodes.join(' ').toStdString();
}
