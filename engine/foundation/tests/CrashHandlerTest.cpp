/*
 * Runs a small crashing program in many ways and checks what it leaves behind: its exit status,
 * one dump file and a started report program. The status comes back through a shell, the dump is
 * read with CrashDump, and a fake reporter writes its arguments to a file that the test polls.
 * Each crash happens in a child process, so the test itself survives. Further tests cover the
 * clearing out of old dumps and the rejection of damaged ones, the latter starting from a real
 * dump.
 */
#include "CrashDump.h"
#include "CrashHandler.h"
#include "HException.h"
#include "ProductIdentity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

// The crasher's own faults reach our handler (or the default handling),
// not the sanitizer runtime's handlers.
QProcessEnvironment crasherEnvironment()
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // This replaces an inherited ASAN_OPTIONS value rather than adding to it.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0"));
  return env;
}

// Runs the program through the shell so that a death by signal shows as
// its wait status.
int runForStatus(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, QString *out = nullptr)
{
  QProcess process;
  process.setProcessEnvironment(env);
  // With -c, the first argument after the script becomes $0 and the others "$@", so the program
  // and its arguments need no quoting of their own.
  QStringList shellArgs{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; echo \"status=$?\""), program};
  shellArgs += arguments;
  process.start(QStringLiteral("/bin/sh"), shellArgs);
  EXPECT_TRUE(process.waitForFinished(30000));
  const QString text = QString::fromLocal8Bit(process.readAllStandardOutput());
  if (out)
    *out = text;
  // The shell's line comes after the program's output, hence the search from the end. "status=139"
  // yields 139, and -1 means that no status was printed.
  const int at = text.lastIndexOf(QStringLiteral("status="));
  return at < 0 ? -1 : text.mid(at + 7).trimmed().toInt();
}

// A report program that records the arguments it was started with.
QString writeFakeReporter(const QString &dir, const QString &record)
{
  const QString path = dir + QStringLiteral("/faultpost");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The script appends its own path, a bar and its arguments as one line. The record path stands
  // in single quotes, so it must not contain one.
  file.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$*\" >> '%1'\n").arg(record).toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

QString waitForRecord(const QString &record)
{
  // The reporter may still be running when the crashed program has ended, so its record is polled,
  // for about five seconds in all.
  for (int i = 0; i < 100; ++i) {
    QFile file(record);
    if (file.open(QIODevice::ReadOnly)) {
      const QString text = QString::fromUtf8(file.readAll());
      // The line is complete only once its newline is there; without this check a half-written
      // record could be returned.
      if (text.endsWith(QLatin1Char('\n')))
        return text.trimmed();
    }
    QThread::msleep(50);
  }
  return QString();
}

QStringList dumpsIn(const QString &dir)
{
  return QDir(dir).entryList(QStringList() << QStringLiteral("*.dmp"), QDir::Files, QDir::Name);
}

// Pairs the argument that tells the crasher how to fail with the signal expected from it.
struct CrashCase
{
  const char *how;
  int signal;
};

} // namespace

TEST(CrashHandler, EachCrashLeavesADumpStartsTheReporterAndEndsWithStatusOne)
{
  // A thread that has overflowed its stack has no room left for a handler. The overflow cases
  // therefore need the handler to run on a separate stack, in the main thread and in a second one.
  const CrashCase cases[] = {{"segv", SIGSEGV}, {"bus", SIGBUS},       {"fpe", SIGFPE},          {"ill", SIGILL},
                             {"abrt", SIGABRT}, {"thread-segv", SIGSEGV}, {"overflow", SIGSEGV},
                             {"thread-overflow", SIGSEGV}};
  for (const CrashCase &c : cases) {
    SCOPED_TRACE(c.how);
    QTemporaryDir temp;
    const QString dumps = temp.path() + QStringLiteral("/dumps");
    QDir().mkpath(dumps);
    const QString record = temp.path() + QStringLiteral("/record");
    const QString reporter = writeFakeReporter(temp.path(), record);
    QString out;
    EXPECT_EQ(runForStatus(QStringLiteral(FOUNDATION_CRASHER), {QString::fromLatin1(c.how), dumps, reporter},
                           crasherEnvironment(), &out),
              1);
    // This word in the output would mean that the program ran on after its fault.
    EXPECT_FALSE(out.contains(QStringLiteral("survived")));
    const QStringList found = dumpsIn(dumps);
    ASSERT_EQ(found.size(), 1);
    const QString dumpPath = dumps + QLatin1Char('/') + found[0];
    // The name is a GUID and ".dmp".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$"))
                    .match(found[0])
                    .hasMatch())
        << found[0].toStdString();
    // The report program was started under its own name with the dump's path.
    EXPECT_EQ(waitForRecord(record), reporter + QLatin1Char('|') + dumpPath);

    const CrashDump dump = CrashDump::read(dumpPath);
    EXPECT_EQ(dump.signal, c.signal);
    EXPECT_GT(dump.processId, 0);
    // On Linux the main thread's id equals the process id, so comparing the two tells which thread
    // the dump blames.
    if (QByteArray(c.how).startsWith("thread-")) {
      EXPECT_NE(dump.threadId, dump.processId);
    } else {
      EXPECT_EQ(dump.threadId, dump.processId);
    }
    if (QByteArray(c.how) == "segv" || QByteArray(c.how) == "thread-segv") {
      EXPECT_EQ(dump.faultAddress, 0x10u);
    }
    // The stack saved holds sp (or, overflowed, starts just above it), and
    // the map names the crashed program.
    EXPECT_FALSE(dump.stack.isEmpty());
    EXPECT_LE(dump.stackAddress, dump.sp + 65536);
    const CrashDumpMapping *code = dump.mappingAt(dump.pc);
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->permissions.contains(QLatin1Char('x')));
    bool programMapped = false;
    for (const CrashDumpMapping &m : dump.mappings)
      programMapped = programMapped || QFileInfo(m.path).fileName() == QStringLiteral("foundation_crasher");
    EXPECT_TRUE(programMapped);
    // abort raises its signal from within the C library, so in that case pc lies outside the
    // program's own mapping.
    if (QByteArray(c.how) != "abrt") {
      EXPECT_EQ(QFileInfo(code->path).fileName(), QStringLiteral("foundation_crasher"));
    }
  }
}

TEST(CrashHandler, TwoThreadsCrashingTogetherLeaveOneDump)
{
  // Which thread faults first depends on timing, so the race is run ten times.
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    QTemporaryDir temp;
    EXPECT_EQ(runForStatus(QStringLiteral(FOUNDATION_CRASHER), {QStringLiteral("two-threads"), temp.path(), QStringLiteral("-")},
                           crasherEnvironment()),
              1);
    const QStringList found = dumpsIn(temp.path());
    ASSERT_EQ(found.size(), 1);
    const int signal = CrashDump::read(temp.path() + QLatin1Char('/') + found[0]).signal;
    // Either thread may win, but the one dump must carry the signal of one of them.
    EXPECT_TRUE(signal == SIGSEGV || signal == SIGFPE) << signal;
  }
}

TEST(CrashHandler, WithoutReportProgramOrDisabledTheDefaultHandlingEndsTheProgram)
{
  QTemporaryDir temp;
  const QString dumps = temp.path() + QStringLiteral("/dumps");
  QDir().mkpath(dumps);
  // No report program: the dump is written, the process still ends with 1.
  EXPECT_EQ(runForStatus(QStringLiteral(FOUNDATION_CRASHER), {QStringLiteral("segv"), dumps, QStringLiteral("-")},
                         crasherEnvironment()),
            1);
  EXPECT_EQ(dumpsIn(dumps).size(), 1);
  // Disabled: the program dies by the signal as the shell reports it
  // (128 + the signal number), and no dump is written.
  QTemporaryDir root;
  QProcessEnvironment env = crasherEnvironment();
  // The user directory points at an empty place, so anything the disabled handler wrote would show
  // up in the last check.
  env.insert(QStringLiteral("MORVALEN_ROOT_USER_DIR"), root.path());
  // On Linux the expected statuses are 139, 134 and 136, from signals 11, 6 and 8.
  for (const CrashCase &c : {CrashCase{"segv", SIGSEGV}, CrashCase{"abrt", SIGABRT}, CrashCase{"fpe", SIGFPE}}) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(runForStatus(QStringLiteral(FOUNDATION_CRASHER),
                           {QStringLiteral("-disable-crash-handler"), QString::fromLatin1(c.how)}, env),
              128 + c.signal);
  }
  EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(CrashHandler, InstalledHandlerUsesTheUserDumpDirectoryAndTheInstalledReporter)
{
  QTemporaryDir temp;
  const QString bin = temp.path() + QStringLiteral("/inst/bin");
  QDir().mkpath(bin);
  // A copy is run so that the fake reporter can lie beside it in the same directory.
  ASSERT_TRUE(QFile::copy(QStringLiteral(FOUNDATION_CRASHER), bin + QStringLiteral("/crasher")));
  QFile(bin + QStringLiteral("/crasher")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  const QString record = temp.path() + QStringLiteral("/record");
  const QString reporter = writeFakeReporter(bin, record);
  QProcessEnvironment env = crasherEnvironment();
  env.insert(QStringLiteral("MORVALEN_ROOT_USER_DIR"), temp.path() + QStringLiteral("/root"));
  // Neither a dump directory nor a reporter is passed, so the program has to find both by itself.
  EXPECT_EQ(runForStatus(bin + QStringLiteral("/crasher"), {QStringLiteral("segv")}, env), 1);
  const QString dumps = temp.path() + QStringLiteral("/root/") + QString::fromUtf8(productName()) +
                        QStringLiteral("/v") + QString::number(majorVersion()) + QStringLiteral("/dumps");
  QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
  plain.insert(QStringLiteral("MORVALEN_ROOT_USER_DIR"), temp.path() + QStringLiteral("/root"));
  // crashDumpDirectory runs in the test's own process and reads the variable there. It is removed
  // right after the call so that later tests do not see it.
  qputenv("MORVALEN_ROOT_USER_DIR", (temp.path() + QStringLiteral("/root")).toLocal8Bit());
  EXPECT_EQ(crashDumpDirectory(), dumps);
  qunsetenv("MORVALEN_ROOT_USER_DIR");
  const QStringList found = dumpsIn(dumps);
  ASSERT_EQ(found.size(), 1);
  // The reporter is recorded under its resolved path, which can differ from the temporary path
  // where that contains a symbolic link.
  EXPECT_EQ(waitForRecord(record), QDir(bin).canonicalPath() + QStringLiteral("/faultpost|") + dumps + QLatin1Char('/') + found[0]);
}

namespace {

// The file gets its length without any content being written, and its date last, because changing
// the size would renew the date. A failed assertion leaves this function but not the calling test.
void makeDump(const QString &path, qint64 size, const QString &touchDate)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(size));
  file.close();
  ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), touchDate, path}), 0);
}

} // namespace

TEST(CrashHandler, PruningKeepsTheNewestDumpsUpToSixteenMebibytesAndFourteenDays)
{
  const qint64 mib = 1 << 20;
  {
    SCOPED_TRACE("thirty recent dumps of 1 MiB");
    QTemporaryDir temp;
    // Dates run from 60 minutes ago for d00 to 31 for d29, so a higher number is newer. Sixteen
    // files of 1 MiB fill the limit, which leaves d14 to d29.
    for (int i = 0; i < 30; ++i)
      makeDump(temp.path() + QStringLiteral("/d%1.dmp").arg(i, 2, 10, QLatin1Char('0')), mib,
               QStringLiteral("%1 minutes ago").arg(60 - i));
    // This file is both too old and too large, but without the .dmp ending it is neither removed
    // nor counted.
    makeDump(temp.path() + QStringLiteral("/other.txt"), 20 * mib, QStringLiteral("20 days ago"));
    removeOldCrashDumps(temp.path());
    QStringList expected;
    for (int i = 14; i < 30; ++i)
      expected << QStringLiteral("d%1.dmp").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(dumpsIn(temp.path()), expected);
    EXPECT_TRUE(QFile::exists(temp.path() + QStringLiteral("/other.txt")));
  }
  struct Case
  {
    const char *date;
    qint64 size;
    bool kept;
  };
  // A single dump over the limit goes even though it is the newest, while one of exactly 16 MiB
  // stays. To touch, "2 days" means two days ahead, so a date in the future is removed as well.
  const Case cases[] = {{"now", 20 * mib, false},         {"15 days ago", 1000, false}, {"13 days ago", 1000, true},
                        {"now", 16 * mib, true},          {"2 days", 1000, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.date);
    QTemporaryDir temp;
    makeDump(temp.path() + QStringLiteral("/one.dmp"), c.size, QString::fromLatin1(c.date));
    removeOldCrashDumps(temp.path());
    EXPECT_EQ(QFile::exists(temp.path() + QStringLiteral("/one.dmp")), c.kept);
  }
}

TEST(CrashDump, TruncatedOrForgedDumpsFailWithAnErrorNamingThePlace)
{
  QTemporaryDir temp;
  const QString dumps = temp.path();
  ASSERT_EQ(runForStatus(QStringLiteral(FOUNDATION_CRASHER), {QStringLiteral("segv"), dumps, QStringLiteral("-")},
                         crasherEnvironment()),
            1);
  const QStringList found = dumpsIn(dumps);
  ASSERT_EQ(found.size(), 1);
  QFile file(dumps + QLatin1Char('/') + found[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_NO_THROW(CrashDump::fromBytes(bytes, QStringLiteral("whole")));
  // Every cut through the header, the register record and the ends of the
  // records; and a step through the rest.
  for (qsizetype cut = 0; cut < bytes.size(); cut += cut < 200 ? 1 : 997) {
    SCOPED_TRACE(cut);
    try {
      // The cut is shorter than the file each time, so no pass hands over the complete dump. The
      // name given here must come back at the start of the message.
      CrashDump::fromBytes(bytes.left(cut), QStringLiteral("cut.dmp"));
      ADD_FAILURE() << "a cut dump was accepted";
    } catch (const HException &e) {
      EXPECT_TRUE(QString::fromUtf8(e.text()).startsWith(QStringLiteral("cut.dmp: offset "))) << e.text();
    }
  }
  struct Forge
  {
    // The lowest width bytes of value overwrite the dump from offset at.
    qsizetype at;
    quint64 value;
    int width;
    const char *message;
  };
  // The first record starts at offset 48, with its kind in four bytes there and its size in eight
  // bytes at 56. Each entry spoils one field and leaves the rest valid, so the message shows which
  // check refused it.
  const Forge forges[] = {
      {0, 0x58, 1, "not a crash dump"},
      {8, 2, 4, "unknown crash dump version 2"},
      {48 + 8, quint64(1) << 62, 8, "runs past the end of the file"},
      {48 + 8, 5, 8, "bad register record size 5"},
      {48, 99, 4, "unknown record kind 99"},
  };
  for (const Forge &f : forges) {
    SCOPED_TRACE(f.message);
    QByteArray forged = bytes;
    // Asking for writable data detaches the copy, so bytes stays intact for the next entry. Taking
    // the first bytes of the value assumes a little-endian machine.
    std::memcpy(forged.data() + f.at, &f.value, size_t(f.width));
    try {
      CrashDump::fromBytes(forged, QStringLiteral("forged.dmp"));
      ADD_FAILURE() << "a forged dump was accepted";
    } catch (const HException &e) {
      EXPECT_TRUE(QString::fromUtf8(e.text()).contains(QString::fromLatin1(f.message))) << e.text();
    }
  }
}
