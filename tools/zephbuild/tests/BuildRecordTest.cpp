#include "BuildRecord.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"
#include "ProgramTestSupport.h"
#include "ZephBuildTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

// The answers of unchanged builds from their records, as a user gets them:
// zephbuild run from the installation, the launcher's choice shown by the
// trace file it writes when asked (and the engine's verdict after it).

using namespace programtest;

namespace {

const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString sample = install + "/samples/hello";

struct BuildRun
{
  int status = -1;
  QByteArray out, err;
  // "record" when the launcher answered; "engine" and the engine's verdict
  // ("engine: recorded" or why not) when the engine built.
  QStringList trace;
};

std::string text(const BuildRun &r)
{
  return (r.out + "\n--- stderr ---\n" + r.err + "\n--- trace ---\n" + r.trace.join('\n').toUtf8()).toStdString();
}

const QStringList answered = {"record"};
const QStringList recorded = {"engine", "engine: recorded"};

class BuildRecordTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path() + "/hello";
    user = tmp.path() + "/user";
    // In a directory of its own: the trace changes nothing a build consults.
    QDir().mkpath(tmp.path() + "/trace");
    traceFile = tmp.path() + "/trace/trace";
    QDir().mkpath(dir);
    for (const QString &name : QDir(sample).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(sample + "/" + name, dir + "/" + name)) << name.toStdString();
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MORVALEN_BUILD_RECORD_TRACE", traceFile);
    environment.remove("MORVALEN_BUILD_RECORD");
    program = install + "/bin/zephbuild";
  }

  BuildRun zb(QStringList arguments, const QString &directory = QString())
  {
    arguments.prepend(user);
    arguments.prepend("-rootuserdir");
    QFile::remove(traceFile);
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(directory.isEmpty() ? dir : directory);
    p.start(program, arguments);
    BuildRun r;
    if (!p.waitForFinished(300000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.trace = QString::fromUtf8(readFile(traceFile)).split('\n', Qt::SkipEmptyParts);
    return r;
  }

  // Files changed this recently are not trusted to show a later change in
  // their times, so a build right after a change is never recorded.
  static void settle() { QThread::msleep(2100); }

  // A build, then the no-op build that the engine records.
  BuildRun recordNoOp(const QStringList &arguments)
  {
    const BuildRun full = zb(arguments);
    EXPECT_EQ(full.status, 0) << text(full);
    settle();
    const BuildRun noOp = zb(arguments);
    EXPECT_EQ(noOp.trace, recorded) << text(noOp);
    EXPECT_TRUE(groups(noOp.out).isEmpty()) << text(noOp);
    return noOp;
  }

  QString recordFile() const
  {
    const QStringList files = QDir(user + "/cache/zephbuild").entryList({"*.record"}, QDir::Files);
    return files.size() == 1 ? user + "/cache/zephbuild/" + files.first() : QString();
  }

  QTemporaryDir tmp;
  QString dir, user, traceFile, program;
  QProcessEnvironment environment;
};

const QStringList debug = {"-config", "Debug", "hello.kqp"};

TEST_F(BuildRecordTest, RecordAnswersWithTheEngineOutputByteForByte)
{
  for (const QStringList &arguments :
       {debug, QStringList{"-config", "Release", "-threadnum", "2", "-echo", "hello.kqp"}}) {
    const BuildRun engine = recordNoOp(arguments);
    for (int i = 0; i < 2; ++i) {
      const BuildRun fast = zb(arguments);
      // Only the launcher ran: the engine would have written its verdict.
      EXPECT_EQ(fast.trace, answered) << text(fast);
      EXPECT_EQ(fast.status, engine.status);
      EXPECT_EQ(fast.out, engine.out);
      EXPECT_EQ(fast.err, engine.err);
    }
    EXPECT_TRUE(engine.out.contains("Loading solution hello.kqp")) << text(engine);
  }
}

// Each change sends the next build to the engine, which does what the
// change asks; the build after that is recorded again.
struct Change
{
  const char *name;
  std::function<void(BuildRecordTest &)> apply;
  QStringList rebuilt;
};

void runChanges(BuildRecordTest &t, const std::function<BuildRun(const QStringList &)> &zb,
                const std::function<BuildRun(const QStringList &)> &recordNoOp, const std::vector<Change> &changes)
{
  recordNoOp(debug);
  for (const Change &c : changes) {
    ASSERT_EQ(zb(debug).trace, answered) << c.name;
    c.apply(t);
    const BuildRun r = zb(debug);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << text(r);
    EXPECT_EQ(r.trace.value(0), "engine") << c.name << "\n" << text(r);
    EXPECT_EQ(groups(r.out), c.rebuilt) << c.name << "\n" << text(r);
    const BuildRun again = zb(debug);
    EXPECT_TRUE(groups(again.out).isEmpty()) << c.name << "\n" << text(again);
    BuildRecordTest::settle();
    const BuildRun noOp = zb(debug);
    EXPECT_TRUE(noOp.trace == recorded || noOp.trace == answered) << c.name << "\n" << text(noOp);
  }
}

void touch(const QString &path)
{
  ASSERT_EQ(QProcess::execute("touch", {path}), 0) << path.toStdString();
}

TEST_F(BuildRecordTest, ChangedInputsAndOutputsGoToTheEngine)
{
  const QStringList link = {"Linking hello.elf"};
  const std::vector<Change> changes = {
      {"a source", [](BuildRecordTest &t) { touch(t.dir + "/main.c"); }, {"Compiling 'main.c'", "Linking hello.elf"}},
      {"a header named only in dependency files", [](BuildRecordTest &t) { touch(t.dir + "/stats.h"); },
       {"Compiling 'main.c'", "Compiling 'stats.c'", "Linking hello.elf"}},
      {"a deleted output", [](BuildRecordTest &t) { QFile::remove(t.dir + "/hello Debug/hello.elf"); }, link},
      // (The engine takes a missing dependency file for no dependencies
      // beyond the source.)
      {"a deleted dependency file", [](BuildRecordTest &t) { QFile::remove(t.dir + "/hello Debug/stats.d"); }, {}},
      {"the memory map read while loading", [](BuildRecordTest &t) { touch(t.dir + "/memory_map.xml"); },
       {"Generating linker script 'hello.ld'", "Linking hello.elf"}},
  };
  runChanges(*this, [this](const QStringList &a) { return zb(a); },
             [this](const QStringList &a) { return recordNoOp(a); }, changes);
}

TEST_F(BuildRecordTest, ChangedSolutionSettingsAndOptionsGoToTheEngine)
{
  // The solution with an options file for the compiler and a dynamic folder.
  QByteArray solution = readFile(dir + "/hello.kqp");
  solution.replace("<folder Name=\"System Files\">",
                   "<folder Name=\"Found\" path=\"found\" filter=\"*.c\" recurse=\"No\" />\n"
                   "    <folder Name=\"System Files\">");
  solution.replace("c_preprocessor_definitions=\"DEBUG\"",
                   "c_preprocessor_definitions=\"DEBUG\" c_additional_options_from_file=\"$(ProjectDir)/opts.txt\"");
  ASSERT_TRUE(writeFile(dir + "/hello.kqp", solution));
  ASSERT_TRUE(writeFile(dir + "/opts.txt", "-DFROM_OPTIONS=1\n"));
  QDir().mkpath(dir + "/found");
  ASSERT_TRUE(writeFile(dir + "/found/one.c", "int one(void) { return 1; }\n"));
  const QStringList all = {"Assembling 'startup.s'", "Compiling 'main.c'", "Compiling 'one.c'",
                           "Compiling 'stats.c'", "Generating linker script 'hello.ld'", "Linking hello.elf"};
  const std::vector<Change> changes = {
      {"the solution file", [](BuildRecordTest &t) { touch(t.dir + "/hello.kqp"); }, {}},
      {"the options file",
       [](BuildRecordTest &t) { ASSERT_TRUE(writeFile(t.dir + "/opts.txt", "-DFROM_OPTIONS=2\n")); },
       {"Assembling 'startup.s'", "Compiling 'main.c'", "Compiling 'one.c'", "Compiling 'stats.c'",
        "Linking hello.elf"}},
      {"a file added to the dynamic folder",
       [](BuildRecordTest &t) { ASSERT_TRUE(writeFile(t.dir + "/found/two.c", "int two(void) { return 2; }\n")); },
       {"Compiling 'two.c'", "Linking hello.elf"}},
      {"the settings file",
       [](BuildRecordTest &t) {
         QDir().mkpath(t.user);
         ASSERT_TRUE(writeFile(t.user + "/settings.xml",
                               "<settings>\n  <setting name=\"/Email Address\">a@b.c</setting>\n</settings>\n"));
       },
       {}},
  };
  const BuildRun first = zb(debug);
  ASSERT_EQ(groups(first.out), all) << text(first);
  EXPECT_TRUE(first.out.contains("Populating")) << text(first);
  runChanges(*this, [this](const QStringList &a) { return zb(a); },
             [this](const QStringList &a) { return recordNoOp(a); }, changes);
}

TEST_F(BuildRecordTest, OtherCommandLinesEnvironmentsAndDirectoriesGoToTheEngine)
{
  recordNoOp(debug);
  ASSERT_EQ(zb(debug).trace, answered);
  struct Case
  {
    const char *name;
    QStringList arguments;
    QString directory;
    const char *variable;
    QStringList rebuilt;
  } cases[] = {
      {"more jobs", {"-config", "Debug", "-threadnum", "3", "hello.kqp"}, QString(), nullptr, {}},
      {"another working directory", {"-config", "Debug", "hello/hello.kqp"}, tmp.path(), nullptr, {}},
      {"a changed environment variable", debug, QString(), "ZEPHBUILD_TEST_VARIABLE", {}},
      {"another configuration", {"-config", "Release", "hello.kqp"}, QString(), nullptr,
       {"Assembling 'startup.s'", "Compiling 'main.c'", "Compiling 'stats.c'", "Generating linker script 'hello.ld'",
        "Linking hello.elf"}},
  };
  for (const Case &c : cases) {
    if (c.variable)
      environment.insert(c.variable, "1");
    const BuildRun r = zb(c.arguments, c.directory);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << text(r);
    EXPECT_EQ(r.trace.value(0), "engine") << c.name << "\n" << text(r);
    EXPECT_EQ(groups(r.out), c.rebuilt) << c.name << "\n" << text(r);
    if (c.variable)
      environment.remove(c.variable);
  }
  // The record of the first command line still answers it.
  EXPECT_EQ(zb(debug).trace, answered);
}

TEST_F(BuildRecordTest, ListingsCleansAndRebuildsNeverAnswerFromTheRecord)
{
  const BuildRun engine = recordNoOp(debug);
  const QString record = recordFile();
  ASSERT_FALSE(record.isEmpty());
  for (const char *option : {"-show", "-order", "-rebuild", "-time"}) {
    QStringList arguments = debug;
    arguments.prepend(option);
    const BuildRun r = zb(arguments);
    EXPECT_EQ(r.trace.value(0), "engine") << option << "\n" << text(r);
    EXPECT_EQ(r.status, 0) << option << "\n" << text(r);
  }
  // The rebuild rewrote the outputs: the record no longer answers.
  EXPECT_EQ(zb(debug).trace.value(0), "engine");
  settle();
  EXPECT_EQ(zb(debug).trace, recorded);
  const BuildRun clean = zb({"-clean", "-config", "Debug", "hello.kqp"});
  EXPECT_EQ(clean.trace.value(0), "engine") << text(clean);
  EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug/hello.elf"));
  const BuildRun after = zb(debug);
  EXPECT_EQ(after.trace.value(0), "engine") << text(after);
  EXPECT_EQ(groups(after.out).size(), 5) << text(after);
}

TEST_F(BuildRecordTest, UntrustworthyRecordsAreIgnored)
{
  const BuildRun engine = recordNoOp(debug);
  const QString path = recordFile();
  ASSERT_FALSE(path.isEmpty());
  const std::string good = readFile(path).toStdString();
  buildrecord::Record record;
  ASSERT_TRUE(buildrecord::parse(good, record));
  ASSERT_FALSE(record.paths.empty());

  auto restore = [&](const std::string &bytes, mode_t mode = 0600) {
    QFile::remove(path);
    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(bytes)));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
  };
  buildrecord::Record otherKey = record;
  otherKey.key += "x";
  buildrecord::Record otherStatus = record;
  otherStatus.paths.back().status.mtimeNs += 1;
  buildrecord::Record lie = record;
  lie.output = {{1, "all done\n"}};
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x20;
  struct Case
  {
    const char *name;
    std::string bytes;
    mode_t mode;
  } cases[] = {
      {"a flipped byte", flipped, 0600},
      {"a truncated record", good.substr(0, good.size() - 9), 0600},
      {"an empty record", std::string(), 0600},
      {"another command's key", buildrecord::serialize(otherKey), 0600},
      {"a status that differs", buildrecord::serialize(otherStatus), 0600},
      {"a record others may write", good, 0622},
  };
  for (const Case &c : cases) {
    restore(c.bytes, c.mode);
    const BuildRun r = zb(debug);
    EXPECT_EQ(r.trace.value(0), "engine") << c.name << "\n" << text(r);
    EXPECT_EQ(r.out, engine.out) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
  // A whole record of this command with its files unchanged is trusted,
  // whatever it says: it is the user's own.
  restore(buildrecord::serialize(lie));
  const BuildRun trusted = zb(debug);
  EXPECT_EQ(trusted.trace, answered);
  EXPECT_EQ(trusted.out, "all done\n");
  // Turned off, the launcher always starts the engine.
  restore(good);
  environment.insert("MORVALEN_BUILD_RECORD", "off");
  const BuildRun off = zb(debug);
  EXPECT_EQ(off.trace.value(0), "engine");
  EXPECT_EQ(off.out, engine.out);
}

// A build whose output is named by the date depends on the clock: never
// recorded.  (A date in a command line alone is not read by a build that
// runs nothing, so that build is recorded: it does not depend on it.)
TEST_F(BuildRecordTest, ABuildThatReadTheClockIsNeverRecorded)
{
  QByteArray solution = readFile(dir + "/hello.kqp");
  solution.replace("c_preprocessor_definitions=\"DEBUG\"",
                   "c_preprocessor_definitions=\"DEBUG\" build_output_file_name=\"$(OutDir)/hello_$(DateYear).elf\"");
  ASSERT_TRUE(writeFile(dir + "/hello.kqp", solution));
  const BuildRun full = zb(debug);
  ASSERT_EQ(full.status, 0) << text(full);
  settle();
  for (int i = 0; i < 2; ++i) {
    const BuildRun r = zb(debug);
    EXPECT_EQ(r.trace, QStringList({"engine", "engine: a macro read the clock"})) << text(r);
    EXPECT_TRUE(groups(r.out).isEmpty()) << text(r);
  }
  EXPECT_TRUE(recordFile().isEmpty());
}

// The host compiler is looked for on the path; one put in a directory
// before the one found last time is another compiler.
TEST_F(BuildRecordTest, AToolAppearingEarlierOnThePathGoesToTheEngine)
{
  const QString tools = tmp.path() + "/tools";
  QDir().mkpath(tools);
  environment.insert("PATH", tools + ":" + environment.value("PATH"));
  const BuildRun engine = recordNoOp(debug);
  ASSERT_EQ(zb(debug).trace, answered);
  ASSERT_TRUE(writeFile(tools + "/gcc", "#!/bin/sh\nexec /usr/bin/gcc \"$@\"\n"));
  ASSERT_EQ(chmod(QFile::encodeName(tools + "/gcc").constData(), 0755), 0);
  const BuildRun r = zb(debug);
  EXPECT_EQ(r.trace.value(0), "engine") << text(r);
  EXPECT_EQ(r.status, 0) << text(r);
  EXPECT_EQ(r.out, engine.out);
}

// The files that the dynamic loader and the C library read on their own
// (here the time zone named by TZ) are looked at once as a build that
// planned its steps ends, for its kept commands and its record alike: the
// record of such a build holds them with the status the system gives, and
// a change to one sends the next build to the engine.
TEST_F(BuildRecordTest, SystemFilesOfAPlanningBuildReachItsRecord)
{
  const QString zone = tmp.path() + "/zone/Here";
  QDir().mkpath(tmp.path() + "/zone");
  ASSERT_TRUE(QFile::copy(QFileInfo("/etc/localtime").canonicalFilePath(), zone));
  environment.insert("TZ", ":" + zone);
  const QString planTrace = tmp.path() + "/trace/plan";
  environment.insert("MORVALEN_PLANNED_COMMANDS_TRACE", planTrace);
  // The full build's files are too new to keep its commands: the no-op
  // build plans its steps again, keeps them and is recorded.
  recordNoOp(debug);
  const QStringList plans = QString::fromUtf8(readFile(planTrace)).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(plans.isEmpty());
  EXPECT_TRUE(plans.last().startsWith("plan: no planned commands, reused 0, planned ")) << plans.join('\n').toStdString();
  EXPECT_TRUE(plans.last().endsWith(", saved")) << plans.join('\n').toStdString();
  buildrecord::Record record;
  ASSERT_TRUE(buildrecord::parse(readFile(recordFile()).toStdString(), record));
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(zone).constData(), &st), 0);
  const buildrecord::PathStatus expected = buildrecord::statusFromStat(st);
  struct Expected
  {
    std::string path;
    bool follow;
  } const expectedPaths[] = {{zone.toStdString(), true}, {"/etc/ld.so.cache", true}};
  for (const Expected &e : expectedPaths) {
    int found = 0;
    for (const buildrecord::ConsultedPath &c : record.paths)
      if (c.path == e.path && c.follow == e.follow && !c.identityOnly) {
        ++found;
        if (e.path == zone.toStdString()) {
          EXPECT_TRUE(c.status == expected) << c.path;
        }
      }
    EXPECT_EQ(found, 1) << e.path;
  }
  ASSERT_EQ(zb(debug).trace, answered);
  touch(zone);
  const BuildRun changed = zb(debug);
  EXPECT_EQ(changed.trace.value(0), "engine") << text(changed);
  EXPECT_EQ(changed.status, 0) << text(changed);
  EXPECT_TRUE(groups(changed.out).isEmpty()) << text(changed);
}

// A copy of the installation: the launcher and the engine copied, all else
// linked; run through a link to the launcher.
TEST_F(BuildRecordTest, MovedInstallationAndReplacedEngine)
{
  const QString copy = tmp.path() + "/moved";
  for (const char *sub : {"bin", "libexec"})
    QDir().mkpath(copy + "/" + sub);
  for (const QString &entry : QDir(install).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    if (entry != "bin" && entry != "libexec") {
      ASSERT_TRUE(QFile::link(install + "/" + entry, copy + "/" + entry));
    }
  }
  for (const QString &entry : QDir(install + "/bin").entryList(QDir::Files)) {
    if (entry != "zephbuild") {
      ASSERT_TRUE(QFile::link(install + "/bin/" + entry, copy + "/bin/" + entry));
    }
  }
  for (const QString &entry : QDir(install + "/libexec").entryList(QDir::Files)) {
    if (entry != "zephbuild-engine") {
      ASSERT_TRUE(QFile::link(install + "/libexec/" + entry, copy + "/libexec/" + entry));
    }
  }
  ASSERT_TRUE(QFile::copy(install + "/bin/zephbuild", copy + "/bin/zephbuild"));
  ASSERT_TRUE(QFile::copy(install + "/libexec/zephbuild-engine", copy + "/libexec/zephbuild-engine"));
  ASSERT_TRUE(QFile::link(copy + "/bin/zephbuild", tmp.path() + "/zb"));
  program = tmp.path() + "/zb";

  const BuildRun engine = recordNoOp(debug);
  const BuildRun fast = zb(debug);
  EXPECT_EQ(fast.trace, answered) << text(fast);
  EXPECT_EQ(fast.out, engine.out);

  // The same engine put in again is another file.
  const QString fresh = copy + "/libexec/zephbuild-engine.new";
  ASSERT_TRUE(QFile::copy(install + "/libexec/zephbuild-engine", fresh));
  ASSERT_TRUE(QFile::remove(copy + "/libexec/zephbuild-engine"));
  ASSERT_TRUE(QFile::rename(fresh, copy + "/libexec/zephbuild-engine"));
  const BuildRun replaced = zb(debug);
  EXPECT_EQ(replaced.trace.value(0), "engine") << text(replaced);
  EXPECT_EQ(replaced.out, engine.out);
}

// Every path the engine's process looks at, as strace sees it, is in the
// record, except the dynamic loader's libraries and the C library's own
// data (covered by the recorded libraries, loader cache and directories),
// the process's own files and the processor list (in the key).
TEST_F(BuildRecordTest, RecordHoldsEveryPathTheEngineLookedAt)
{
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty())
    GTEST_SKIP() << "strace is not installed";
  environment.insert("ASAN_OPTIONS", "detect_leaks=0");
  recordNoOp(debug);
  touch(dir + "/stats.c");
  zb(debug);
  settle();
  const QString log = tmp.path() + "/strace.log";
  const QStringList arguments = {"-f", "-qq", "-e", "trace=%file,getdents64", "-s", "4096", "-o", log, program,
                                 "-rootuserdir", user, "-config", "Debug", "hello.kqp"};
  QProcess p;
  QProcessEnvironment traced = environment;
  // (The leak checker of checked builds cannot run under strace.)
  traced.insert("ASAN_OPTIONS", "detect_leaks=0");
  environment = traced;
  p.setProcessEnvironment(traced);
  p.setWorkingDirectory(dir);
  QFile::remove(traceFile);
  p.start(strace, arguments);
  ASSERT_TRUE(p.waitForFinished(300000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  ASSERT_EQ(QString::fromUtf8(readFile(traceFile)).split('\n', Qt::SkipEmptyParts), recorded)
      << readFile(traceFile).constData() << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
  buildrecord::Record record;
  ASSERT_TRUE(buildrecord::parse(readFile(recordFile()).toStdString(), record));
  std::set<std::string> inRecord;
  for (const auto &c : record.paths)
    inRecord.insert(c.path);

  static const QRegularExpression call("^\\d+\\s+(\\w+)\\((?:AT_FDCWD, |\\d+, )?\"([^\"]*)\"");
  const QString engineProgram = QFileInfo(install + "/libexec/zephbuild-engine").canonicalFilePath();
  bool inEngine = false;
  int looked = 0;
  for (const QString &line : QString::fromUtf8(readFile(log)).split('\n')) {
    const auto m = call.match(line);
    if (!m.hasMatch())
      continue;
    const QString name = m.captured(1), path = m.captured(2);
    if (name == "execve") {
      inEngine = path == engineProgram;
      continue;
    }
    // The key holds the launcher's and the engine's own files.  A build
    // directory's state only stands in for the files beside the outputs,
    // whose status the engine looks at (and the record holds) as well.
    if (!inEngine || path.isEmpty() || name == "getcwd" || path == traceFile || path.startsWith(user + "/cache/") ||
        path == install + "/bin/zephbuild" || path == install + "/libexec/zephbuild-engine" ||
        QFileInfo(path).fileName().startsWith(".steps.state"))
      continue;
    if (path.startsWith("/lib/") || path.startsWith("/lib64/") || path.startsWith("/usr/lib/") ||
        path.startsWith("/etc/ld.so") || path.startsWith("/usr/share/locale/") || path.startsWith("/proc/") ||
        path.startsWith("/sys/devices/system/cpu/") || path == "/etc/localtime")
      continue;
    const QString absolute = QDir::isAbsolutePath(path) ? path : dir + "/" + path;
    // A build directory is listed when its state is saved, for the
    // temporaries of builds that ended before their rename; the listing
    // decides nothing about the build.
    if (name == "openat" && line.contains("O_DIRECTORY") && QFileInfo::exists(absolute + "/.steps.state"))
      continue;
    ++looked;
    EXPECT_TRUE(inRecord.count(QDir::cleanPath(absolute).toStdString()) || inRecord.count(absolute.toStdString()))
        << name.toStdString() << " " << absolute.toStdString();
  }
  EXPECT_GT(looked, 20);
  EXPECT_TRUE(inRecord.count((dir + "/hello Debug/stats.d").toStdString()));
  EXPECT_TRUE(inRecord.count((user + "/settings.xml").toStdString()));
}

// Each path the record holds has the status the system's stat (or lstat,
// for a look that does not follow links) gives it while nothing changes:
// the record is what the engine saw, field by field.
TEST_F(BuildRecordTest, RecordedStatusesAreTheSystemsOwn)
{
  // A source reached through a link: looked at both through and at it.
  ASSERT_TRUE(QFile::rename(dir + "/stats.c", dir + "/stats-source.c"));
  ASSERT_TRUE(QFile::link("stats-source.c", dir + "/stats.c"));
  recordNoOp(debug);
  buildrecord::Record record;
  ASSERT_TRUE(buildrecord::parse(readFile(recordFile()).toStdString(), record));
  int present = 0, absent = 0;
  for (const buildrecord::ConsultedPath &c : record.paths) {
    struct stat st;
    const int result = c.follow ? ::stat(c.path.c_str(), &st) : ::lstat(c.path.c_str(), &st);
    const int error = result == 0 ? 0 : errno;
    ASSERT_EQ(c.status.error, error) << c.path;
    if (error) {
      ++absent;
      continue;
    }
    ++present;
    EXPECT_EQ(c.status.mode, uint32_t(st.st_mode)) << c.path;
    EXPECT_EQ(c.status.device, uint64_t(st.st_dev)) << c.path;
    EXPECT_EQ(c.status.inode, uint64_t(st.st_ino)) << c.path;
    if (c.identityOnly)
      continue;
    EXPECT_EQ(c.status.size, int64_t(st.st_size)) << c.path;
    EXPECT_EQ(c.status.mtimeNs, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) << c.path;
    EXPECT_EQ(c.status.ctimeNs, int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec) << c.path;
  }
  EXPECT_GT(present, 20);
  EXPECT_GT(absent, 0);
  bool through = false;
  for (const buildrecord::ConsultedPath &c : record.paths)
    through = through || (c.path == (dir + "/stats.c").toStdString() && c.follow && !c.identityOnly);
  EXPECT_TRUE(through);
}

// ---- the record itself

buildrecord::Record sampleRecord()
{
  buildrecord::Record r;
  r.key = std::string("key\0with nul", 12);
  r.exitStatus = 0;
  r.output = {{1, "  Loading solution a.kqp\n"}, {2, "warn\n"}, {1, std::string(300, 'x')}};
  buildrecord::ConsultedPath present{"/tmp/a b/\xc3\xa9.c", true, false, {}};
  present.status.mode = 0100644;
  present.status.inode = 77;
  present.status.size = 12;
  present.status.mtimeNs = 1700000000123456789LL;
  buildrecord::ConsultedPath absent{"/nowhere", false, true, {}};
  absent.status.error = ENOENT;
  r.paths = {present, absent};
  return r;
}

TEST(BuildRecordFormat, RoundTripAndEveryDamageIsRefused)
{
  const buildrecord::Record r = sampleRecord();
  const std::string bytes = buildrecord::serialize(r);
  buildrecord::Record back;
  ASSERT_TRUE(buildrecord::parse(bytes, back));
  EXPECT_EQ(back.key, r.key);
  ASSERT_EQ(back.output.size(), 3u);
  EXPECT_EQ(back.output[2].bytes, r.output[2].bytes);
  EXPECT_EQ(back.output[1].fd, 2);
  ASSERT_EQ(back.paths.size(), 2u);
  EXPECT_EQ(back.paths[0].path, r.paths[0].path);
  EXPECT_TRUE(back.paths[0].status == r.paths[0].status);
  EXPECT_FALSE(back.paths[1].follow);
  EXPECT_TRUE(back.paths[1].identityOnly);
  EXPECT_FALSE(back.paths[0].identityOnly);
  EXPECT_EQ(back.paths[1].status.error, ENOENT);
  for (size_t n = 0; n < bytes.size(); ++n) {
    buildrecord::Record cut;
    EXPECT_FALSE(buildrecord::parse(bytes.substr(0, n), cut)) << n;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    damaged[i] = char(damaged[i] ^ 0x01);
    buildrecord::Record d;
    EXPECT_FALSE(buildrecord::parse(damaged, d)) << i;
  }
  buildrecord::Record d;
  EXPECT_FALSE(buildrecord::parse(bytes + "x", d));
  EXPECT_FALSE(buildrecord::parse(std::string(4096, '\0'), d));
}

TEST(BuildRecordFormat, UnchangedComparesEveryStatus)
{
  QTemporaryDir tmp;
  const QString file = tmp.path() + "/f";
  ASSERT_TRUE(writeFile(file, "one"));
  buildrecord::Record r;
  const std::string path = QFile::encodeName(file).toStdString();
  r.paths = {{path, true, false, buildrecord::statusOf(path.c_str(), true)},
             {path + ".absent", true, false, buildrecord::statusOf((path + ".absent").c_str(), true)},
             {tmp.path().toStdString(), false, true, buildrecord::identityOf(buildrecord::statusOf(tmp.path().toStdString().c_str(), false))}};
  EXPECT_EQ(r.paths[1].status.error, ENOENT);
  EXPECT_TRUE(buildrecord::unchanged(r));
  ASSERT_TRUE(writeFile(file + ".absent", ""));
  EXPECT_FALSE(buildrecord::unchanged(r));
  QFile::remove(file + ".absent");
  // The directory's times changed; its identity did not.
  EXPECT_TRUE(buildrecord::unchanged(r));
  // Same size, same time: another inode still differs.
  const buildrecord::PathStatus before = r.paths[0].status;
  ASSERT_TRUE(QFile::rename(file, file + ".old"));
  ASSERT_TRUE(writeFile(file, "two"));
  struct timespec times[2] = {{0, UTIME_OMIT}, {before.mtimeNs / 1000000000, long(before.mtimeNs % 1000000000)}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(buildrecord::statusOf(path.c_str(), true).mtimeNs, before.mtimeNs);
  EXPECT_FALSE(buildrecord::unchanged(r));
}

TEST(BuildRecordFormat, OptionsThatNeverAnswerAndWhereRecordsLive)
{
  struct Case
  {
    std::vector<const char *> argv;
    bool answers;
  } cases[] = {
      {{"zephbuild"}, false},
      {{"zephbuild", "-config", "Debug", "a.kqp"}, true},
      {{"zephbuild", "-clean", "-config", "Debug", "a.kqp"}, false},
      {{"zephbuild", "-config", "Debug", "-show", "a.kqp"}, false},
      {{"zephbuild", "-order", "a.kqp"}, false},
      {{"zephbuild", "-help"}, false},
      {{"zephbuild", "-time", "a.kqp"}, false},
      {{"zephbuild", "-rebuild", "a.kqp"}, false},
      {{"zephbuild", "-threadnum", "4", "-echo", "a.kqp"}, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(buildrecord::mayAnswer(int(c.argv.size()), const_cast<char **>(c.argv.data())), c.answers)
        << c.argv.size();
  const char *withRoot[] = {"zephbuild", "-rootuserdir", "/a", "-rootuserdir", "/r", "x.kqp"};
  EXPECT_EQ(buildrecord::recordDirectory(6, const_cast<char **>(withRoot)), "/r/cache/zephbuild");
  // Without -rootuserdir: the engine's own root user directory.
  const char *plain[] = {"zephbuild", "x.kqp"};
  const QByteArray home = qgetenv("HOME"), root = qgetenv("MORVALEN_ROOT_USER_DIR");
  qputenv("HOME", "/home/someone");
  qunsetenv("MORVALEN_ROOT_USER_DIR");
  EXPECT_EQ(buildrecord::recordDirectory(2, const_cast<char **>(plain)),
            homeDotDirectory(QString::fromUtf8(companyName())).toStdString() + "/cache/zephbuild");
  qputenv("MORVALEN_ROOT_USER_DIR", "/elsewhere");
  EXPECT_EQ(buildrecord::recordDirectory(2, const_cast<char **>(plain)), "/elsewhere/cache/zephbuild");
  qputenv("HOME", home);
  if (root.isNull())
    qunsetenv("MORVALEN_ROOT_USER_DIR");
  else
    qputenv("MORVALEN_ROOT_USER_DIR", root);
  const std::string key = "k";
  const std::string path = buildrecord::recordPath("/r/cache/zephbuild", key);
  EXPECT_EQ(path.rfind("/r/cache/zephbuild/", 0), 0u);
  EXPECT_NE(path, buildrecord::recordPath("/r/cache/zephbuild", "k2"));
  EXPECT_EQ(buildrecord::recordPath("", key), "");
}

// Every build the record cannot answer starts the engine: it maps the
// shared libraries it calls and no others (Qt XML, which the libraries it
// is made of name for the programs that build a DOM, is not among them).
// The libraries as readelf lists them.
TEST(EngineStart, MapsOnlyTheLibrariesItCalls)
{
  QProcess readelf;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C");
  readelf.setProcessEnvironment(environment);
  readelf.start("readelf", {"-d", "--wide", install + "/libexec/zephbuild-engine"});
  ASSERT_TRUE(readelf.waitForFinished(60000));
  ASSERT_EQ(readelf.exitCode(), 0) << readelf.readAllStandardError().constData();
  QStringList needed;
  static const QRegularExpression row(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (auto it = row.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); it.hasNext();)
    needed << it.next().captured(1);
  EXPECT_TRUE(needed.contains("libQt6Core.so.6")) << needed.join(' ').toStdString();
  EXPECT_FALSE(needed.contains("libQt6Xml.so.6")) << needed.join(' ').toStdString();
}

} // namespace
