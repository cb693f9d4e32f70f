#include "ProgramTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

// The commands the engine keeps from one build to the next: every change to
// what planning reads makes the steps planned again, and the build then does
// exactly what a build with nothing kept does from the same files.  The
// engine runs every build here (records of unchanged builds off) and tells
// through a trace file whether it took the kept commands.

using namespace programtest;

namespace {

const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString sample = install + "/samples/hello";

struct PlanRun
{
  int status = -1;
  QByteArray out, err;
  QString plan; // the engine's line on the planned commands
};

std::string text(const PlanRun &r)
{
  return (r.out + "\n--- stderr ---\n" + r.err + "\n--- plan ---\n" + r.plan.toUtf8()).toStdString();
}

// The group titles and commands a build printed (job prefixes taken off),
// sorted: the parallel jobs finish in any order.
QStringList commands(const QByteArray &out)
{
  static const QRegularExpression job("^\\d+>");
  QStringList lines;
  for (const QString &line : QString::fromUtf8(out).split('\n')) {
    const auto m = job.match(line);
    if (m.hasMatch())
      lines << line.mid(m.capturedLength());
  }
  lines.sort();
  return lines;
}

bool kept(const PlanRun &r)
{
  return r.plan.startsWith("plan: kept, ") && r.plan.contains(", planned 0,");
}

bool copyTree(const QString &from, const QString &to)
{
  return QProcess::execute("cp", {"-a", from, to}) == 0;
}

bool makeScript(const QString &path, const QString &target)
{
  return writeFile(path, ("#!/bin/sh\nexec " + target + " \"$@\"\n").toUtf8()) &&
         chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

class PlannedCommandsTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path() + "/hello";
    user = tmp.path() + "/user";
    packages = tmp.path() + "/packages";
    QDir().mkpath(tmp.path() + "/trace");
    traceFile = tmp.path() + "/trace/plan";
    QDir().mkpath(dir);
    QDir().mkpath(packages + "/opts");
    for (const QString &name : QDir(sample).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(sample + "/" + name, dir + "/" + name)) << name.toStdString();
    // The solution reads an options file from the packages, a dynamic
    // folder, an included file list and an imported solution.
    QByteArray solution = readFile(dir + "/hello.kqp");
    solution.replace("<folder Name=\"System Files\">",
                     "<folder Name=\"Found\" path=\"found\" filter=\"*.c\" recurse=\"No\" />\n"
                     "    <folder Name=\"Included\">\n      <include filename=\"extra.xml\"/>\n    </folder>\n"
                     "    <folder Name=\"System Files\">");
    solution.replace("c_preprocessor_definitions=\"DEBUG\"",
                     "c_preprocessor_definitions=\"DEBUG\" "
                     "c_additional_options_from_file=\"$(PackagesDir)/opts/extra.txt\"");
    solution.replace("<project Name=\"hello\">", "<import file_name=\"lib.kqp\"/>\n  <project Name=\"hello\">");
    ASSERT_TRUE(writeFile(dir + "/hello.kqp", solution));
    ASSERT_TRUE(writeFile(packages + "/opts/extra.txt", "-DFROM_PACKAGE=1\n"));
    QDir().mkpath(dir + "/found");
    ASSERT_TRUE(writeFile(dir + "/found/one.c", "int one(void) { return 1; }\n"));
    ASSERT_TRUE(writeFile(dir + "/extra.xml", "<file file_name=\"extra.c\"/>\n"));
    ASSERT_TRUE(writeFile(dir + "/extra.c", "int extra(void) { return 3; }\n"));
    ASSERT_TRUE(writeFile(dir + "/extra2.c", "int extra2(void) { return 4; }\n"));
    ASSERT_TRUE(writeFile(dir + "/lib.c", "int lib(void) { return 5; }\n"));
    ASSERT_TRUE(writeFile(dir + "/lib.kqp", libraryProject("LIB_ONE")));
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MORVALEN_BUILD_RECORD", "off");
    environment.insert("MORVALEN_PLANNED_COMMANDS_TRACE", traceFile);
    program = install + "/bin/zephbuild";
  }

  static QByteArray libraryProject(const char *define)
  {
    return QByteArray("<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"lib\" target=\"8\" version=\"2\">\n"
                      "  <project Name=\"lib\">\n"
                      "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
                      "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
                      "      c_preprocessor_definitions=\"") +
           define +
           "\" project_type=\"Library\" />\n"
           "    <file file_name=\"lib.c\" />\n"
           "  </project>\n"
           "</solution>\n";
  }

  // A build with the kept commands of root (the user directory).
  PlanRun zb(QStringList arguments, const QString &root)
  {
    arguments = QStringList{"-rootuserdir", root, "-packagesdir", packages, "-echo"} + arguments;
    QFile::remove(traceFile);
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(dir);
    p.start(program, arguments);
    PlanRun r;
    if (!p.waitForFinished(300000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.plan = QString::fromUtf8(readFile(traceFile)).trimmed();
    return r;
  }
  PlanRun zb(const QStringList &arguments) { return zb(arguments, user); }
  // A build with nothing kept: a user directory of its own.
  PlanRun fresh(const QStringList &arguments)
  {
    const QString root = tmp.path() + "/fresh" + QString::number(++freshRoots);
    return zb(arguments, root);
  }

  // Files changed this recently are not trusted to show a later change in
  // their times: the commands planned right after a change are not kept.
  static void settle() { QThread::msleep(2100); }

  // Builds until a no-op takes every step's commands from those kept.
  void keepCommands(const QStringList &arguments)
  {
    const PlanRun first = zb(arguments);
    ASSERT_EQ(first.status, 0) << text(first);
    settle();
    const PlanRun saving = zb(arguments);
    ASSERT_TRUE(saving.plan.endsWith(", saved")) << text(saving);
    const PlanRun noOp = zb(arguments);
    ASSERT_TRUE(kept(noOp)) << text(noOp);
    ASSERT_EQ(noOp.status, 0) << text(noOp);
    ASSERT_TRUE(commands(noOp.out).isEmpty()) << text(noOp);
  }

  // The build after a change, with the commands kept, against the build
  // with nothing kept from the same files: the same steps run the same
  // commands, and what the first leaves is up to date for a build that
  // plans everything.
  void compareWithFresh(const char *name, const QStringList &arguments, bool expectPlanned)
  {
    const QString snapshot = tmp.path() + "/snapshot";
    QDir(snapshot).removeRecursively();
    ASSERT_TRUE(copyTree(dir, snapshot)) << name;
    const PlanRun withKept = zb(arguments);
    EXPECT_EQ(withKept.status, 0) << name << "\n" << text(withKept);
    if (expectPlanned)
      EXPECT_FALSE(withKept.plan.startsWith("plan: kept, ")) << name << "\n" << text(withKept);
    const PlanRun after = fresh(arguments);
    EXPECT_EQ(after.status, 0) << name << "\n" << text(after);
    EXPECT_TRUE(commands(after.out).isEmpty()) << name << "\n" << text(after);
    ASSERT_TRUE(QDir(dir).removeRecursively()) << name;
    ASSERT_TRUE(copyTree(snapshot, dir)) << name;
    const PlanRun reference = fresh(arguments);
    EXPECT_EQ(reference.status, 0) << name << "\n" << text(reference);
    EXPECT_EQ(commands(withKept.out), commands(reference.out)) << name << "\n" << text(withKept) << "\n"
                                                               << text(reference);
    lastReference = commands(reference.out);
    lastText = text(withKept) + "\n=== reference ===\n" + text(reference);
  }

  QString planFile() const
  {
    const QStringList files = QDir(user + "/cache/zephbuild").entryList({"*.plan"}, QDir::Files);
    return files.size() == 1 ? user + "/cache/zephbuild/" + files.first() : QString();
  }

  QTemporaryDir tmp;
  QString dir, user, packages, traceFile, program;
  QProcessEnvironment environment;
  int freshRoots = 0;
  QStringList lastReference;
  std::string lastText;
};

const QStringList debug = {"-config", "Debug", "hello.kqp"};

bool mentions(const QStringList &lines, const QString &what)
{
  for (const QString &line : lines)
    if (line.contains(what))
      return true;
  return false;
}

TEST_F(PlannedCommandsTest, EveryChangeToWhatPlanningReadsPlansTheStepsAgain)
{
  const QString tools = tmp.path() + "/tools", moved = tmp.path() + "/moved";
  QDir().mkpath(tools);
  QDir().mkpath(moved);
  const QString path = environment.value("PATH");
  // The GNU tool chain of -gcc is found on the PATH; a library, so that no
  // startup code is needed.
  const QStringList gcc = {"-gcc", "-config", "Debug", "-project", "hello", "-property", "project_type=Library",
                           "hello.kqp"};
  for (const char *tool : {"gcc", "g++", "ar", "ranlib", "as", "ld"})
    ASSERT_TRUE(makeScript(tools + "/arm-none-eabi-" + tool, QString("/usr/bin/arm-none-eabi-") + tool));
  struct Case
  {
    const char *name;
    QStringList before, after;
    std::function<void()> change;
    // What the changed build's commands must show.
    QString shown;
  } cases[] = {
      {"a property in the project file", debug, debug,
       [&] {
         QByteArray s = readFile(dir + "/hello.kqp");
         s.replace("gcc_optimization_level=\"None\"", "gcc_optimization_level=\"Level 1\"");
         ASSERT_TRUE(writeFile(dir + "/hello.kqp", s));
       },
       " -O1 "},
      {"a define of a configuration", debug, debug,
       [&] {
         QByteArray s = readFile(dir + "/hello.kqp");
         s.replace("c_preprocessor_definitions=\"DEBUG\"", "c_preprocessor_definitions=\"DEBUG;CHANGED=1\"");
         ASSERT_TRUE(writeFile(dir + "/hello.kqp", s));
       },
       "-DCHANGED=1"},
      {"an options file in the packages", debug, debug,
       [&] { ASSERT_TRUE(writeFile(packages + "/opts/extra.txt", "-DFROM_PACKAGE=2\n")); }, "-DFROM_PACKAGE=2"},
      {"a file added to a dynamic folder", debug, debug,
       [&] { ASSERT_TRUE(writeFile(dir + "/found/two.c", "int two(void) { return 2; }\n")); }, "found/two.c"},
      {"a file removed from a dynamic folder", debug, debug,
       [&] { ASSERT_TRUE(QFile::remove(dir + "/found/one.c")); }, "Linking"},
      {"the included file list", debug, debug,
       [&] {
         ASSERT_TRUE(writeFile(dir + "/extra.xml", "<file file_name=\"extra2.c\"/>\n"));
       },
       "extra2.c"},
      {"the imported solution", debug, debug,
       [&] { ASSERT_TRUE(writeFile(dir + "/lib.kqp", libraryProject("LIB_TWO"))); }, "-DLIB_TWO"},
      {"the PATH that the tool chain's macro comes from", gcc, gcc,
       [&] { environment.insert("PATH", tools + ":" + path); }, tools + "/arm-none-eabi-gcc"},
      {"the tool chain moved to an earlier directory of the PATH", gcc, gcc,
       [&] {
         for (const char *tool : {"gcc", "g++", "ar", "ranlib", "as", "ld"})
           ASSERT_TRUE(makeScript(moved + "/arm-none-eabi-" + tool, QString("/usr/bin/arm-none-eabi-") + tool));
       },
       moved + "/arm-none-eabi-gcc"},
      {"another configuration", debug, {"-config", "Release", "hello.kqp"}, [] {}, "-DNDEBUG"},
      {"a property given on the command line", debug,
       {"-config", "Debug", "-property", "c_preprocessor_definitions=OVERRIDDEN", "hello.kqp"}, [] {},
       "-DOVERRIDDEN"},
  };
  for (const Case &c : cases) {
    // The moved tool chain's directory comes first, empty until it moves.
    if (QString(c.name).startsWith("the tool chain moved"))
      environment.insert("PATH", moved + ":" + tools + ":" + path);
    keepCommands(c.before);
    c.change();
    compareWithFresh(c.name, c.after, true);
    EXPECT_TRUE(mentions(lastReference, c.shown)) << c.name << "\n" << lastText;
    if (HasFatalFailure())
      return;
  }
}

TEST_F(PlannedCommandsTest, KeptCommandsOfAnotherEngineVersionAreNotTaken)
{
  keepCommands(debug);
  const QString file = planFile();
  ASSERT_FALSE(file.isEmpty());
  // Another version's file, whose commands differ from this engine's: were
  // they taken, the compiled files would no longer match their records.
  QByteArray bytes = readFile(file);
  ASSERT_TRUE(bytes.contains("-DDEBUG"));
  ASSERT_TRUE(bytes.contains("zephbuild planned commands 2"));
  bytes.replace("zephbuild planned commands 2", "zephbuild planned commands 1");
  bytes.replace("-DDEBUG", "-DDEBUX");
  ASSERT_TRUE(writeFile(file, bytes));
  compareWithFresh("another engine version", debug, true);
  EXPECT_TRUE(lastReference.isEmpty()) << lastReference.join('\n').toStdString();
  // A damaged file is not taken either.
  keepCommands(debug);
  bytes = readFile(planFile());
  bytes.replace("-DDEBUG", "-DDEBUX");
  bytes.chop(3);
  ASSERT_TRUE(writeFile(planFile(), bytes));
  compareWithFresh("a damaged file", debug, true);
  EXPECT_TRUE(lastReference.isEmpty()) << lastReference.join('\n').toStdString();
}

TEST_F(PlannedCommandsTest, NoOpAndOneFileRebuildTakeTheKeptCommands)
{
  keepCommands(debug);
  const PlanRun noOp = zb(debug);
  EXPECT_TRUE(kept(noOp)) << text(noOp);
  // Every step of the build: three sources, the dynamic folder's, the
  // included one and the link, and the imported library's source and
  // archive.
  EXPECT_TRUE(noOp.plan.contains("reused 8,")) << text(noOp);
  EXPECT_TRUE(commands(noOp.out).isEmpty()) << text(noOp);

  QProcess::execute("touch", {dir + "/main.c"});
  const QString snapshot = tmp.path() + "/snapshot";
  ASSERT_TRUE(copyTree(dir, snapshot));
  const PlanRun one = zb(debug);
  EXPECT_TRUE(kept(one)) << text(one);
  const QStringList rebuilt = commands(one.out);
  EXPECT_TRUE(mentions(rebuilt, "Compiling 'main.c'")) << text(one);
  EXPECT_TRUE(mentions(rebuilt, "Linking hello.elf")) << text(one);
  EXPECT_FALSE(mentions(rebuilt, "Compiling 'stats.c'")) << text(one);
  // As a build that plans everything does it.
  ASSERT_TRUE(QDir(dir).removeRecursively());
  ASSERT_TRUE(copyTree(snapshot, dir));
  const PlanRun reference = fresh(debug);
  EXPECT_EQ(rebuilt, commands(reference.out)) << text(one) << "\n" << text(reference);
}

} // namespace
