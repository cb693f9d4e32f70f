#include "CrashAnalysis.h"
#include "CrashDump.h"
#include "HException.h"
#include "SymbolArchive.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace {

struct Frame
{
  QString function;
  QString file;
  uint32_t line = 0;
};

// gdb's and our file names both end in the path below the source tree.
QString sourceRelative(const QString &path)
{
  const QString clean = QDir::cleanPath(path);
  const int at = clean.lastIndexOf(QStringLiteral("engine/foundation/"));
  return at < 0 ? clean : clean.mid(at);
}

// A frame line of gdb's backtrace with its source: the function (1), the
// file (2) and the line (3).  gdb names the file as it is, spaces and all:
// "at /a b/crasher.cpp:12".
const QRegularExpression &gdbFrameWithSource()
{
  static const QRegularExpression row(
      QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\(.*\\) at (.+):(\\d+)$"));
  return row;
}

// gdb's backtrace of the crasher crashing the given way, run with the
// handler off so that gdb sees the signal.
QString gdbBacktrace(const QString &crasher, const QString &how, const QProcessEnvironment &env,
                     const QString &backtrace = QStringLiteral("bt 40"), const QStringList &setup = {})
{
  QProcess gdb;
  gdb.setProcessEnvironment(env);
  QStringList arguments{QStringLiteral("-nx"), QStringLiteral("-batch")};
  for (const QString &command : setup)
    arguments << QStringLiteral("-iex") << command;
  arguments << QStringLiteral("-ex") << QStringLiteral("run") << QStringLiteral("-ex") << backtrace
            << QStringLiteral("--args") << crasher << QStringLiteral("-disable-crash-handler") << how;
  gdb.start(QStringLiteral(FAULTPOST_GDB), arguments);
  EXPECT_TRUE(gdb.waitForFinished(120000));
  return QString::fromLocal8Bit(gdb.readAllStandardOutput());
}

// The function of every frame of a gdb backtrace, "??" where it has none.
QStringList gdbFunctions(const QString &out)
{
  QStringList names;
  // A function named from a symbol table alone comes with its parameter
  // types ("crashNow(char const*) ()"): the name is what stands before them.
  const QRegularExpression row(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(.+?) \\("));
  for (const QString &line : out.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line.trimmed());
    if (!m.hasMatch())
      continue;
    QString name = m.captured(1);
    if (name.endsWith(QLatin1Char(')')) && name.indexOf(QLatin1Char('(')) > 0)
      name.truncate(name.indexOf(QLatin1Char('(')));
    names.append(name);
  }
  return names;
}

// The crasher's frames as gdb shows them for the same crash.
QList<Frame> gdbFrames(const QString &crasher, const QString &how,
                       const QProcessEnvironment &env = crasherEnvironment(), const QStringList &setup = {})
{
  const QString out = gdbBacktrace(crasher, how, env, QStringLiteral("bt 40"), setup);
  QList<Frame> frames;
  const QRegularExpression &row = gdbFrameWithSource();
  for (const QString &line : out.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line.trimmed());
    if (m.hasMatch() && m.captured(2).endsWith(QStringLiteral("crasher.cpp")))
      frames.append({m.captured(1), sourceRelative(m.captured(2)), m.captured(3).toUInt()});
  }
  return frames;
}

// Crashes the crasher as crashInto does, with the given environment.
QString crashWith(const QString &how, const QString &dir, const QString &crasher, const QProcessEnvironment &env)
{
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(crasher, {how, dir, QStringLiteral("-")});
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 1);
  const QStringList dumps = QDir(dir).entryList(QStringList() << QStringLiteral("*.dmp"), QDir::Files);
  EXPECT_EQ(dumps.size(), 1);
  return dumps.isEmpty() ? QString() : dir + QLatin1Char('/') + dumps.first();
}

// The crasher's environment grown by about 120 KiB of variables: where the
// C library's start-up leaves the stack changes with it.
QProcessEnvironment largeEnvironment()
{
  QProcessEnvironment env = crasherEnvironment();
  for (int i = 0; i < 480; ++i)
    env.insert(QStringLiteral("CRASH_ANALYSIS_FILLER_%1").arg(i), QString(250, QLatin1Char('a' + i % 26)));
  return env;
}

// A directory below temp with a long name (about 220 characters).
QString longDirectory(const QTemporaryDir &temp)
{
  QString path = temp.path();
  for (int i = 0; i < 4; ++i)
    path += QStringLiteral("/a-directory-with-a-rather-long-name-%1-to-move-the-strings").arg(i);
  QDir().mkpath(path);
  return path;
}

// The function of every frame of our walk, "??" where it has none.
QStringList ourFunctions(const QList<CrashFrame> &frames)
{
  QStringList names;
  for (const CrashFrame &f : frames)
    names.append(f.function.isEmpty() ? QStringLiteral("??") : f.function);
  return names;
}

QList<Frame> ourFrames(const QString &dumpPath, SymbolArchive *archive, QString &log, QString &errors)
{
  const CrashDump dump = CrashDump::read(dumpPath);
  CrashAnalysis analysis(dump, archive, log, errors);
  QList<Frame> frames;
  for (const CrashFrame &f : analysis.frames())
    if (f.file.endsWith(QStringLiteral("crasher.cpp")))
      frames.append({f.function, sourceRelative(f.file), f.line});
  return frames;
}

QString describe(const QList<Frame> &frames)
{
  QString text;
  for (const Frame &f : frames)
    text += QStringLiteral("%1 %2:%3\n").arg(f.function, f.file).arg(f.line);
  return text;
}

} // namespace

TEST(CrashAnalysis, FramesNameTheFunctionFileAndLineThatGdbShows)
{
  if (QByteArray(FAULTPOST_GDB).isEmpty())
    GTEST_SKIP() << "gdb is not installed";
  // With frame pointers and without (optimised: found through the call
  // frame information).
  for (const char *crasher : {FAULTPOST_CRASHER, FAULTPOST_CRASHER_OPTIMISED}) {
    SCOPED_TRACE(crasher);
    const QString program = QString::fromLocal8Bit(crasher);
    QTemporaryDir temp;
    // The symbol archive of the crasher, made as the build makes the
    // installation's.
    const QString archivePath = temp.path() + QStringLiteral("/symbols.sym");
    ASSERT_EQ(QProcess::execute(QStringLiteral(FAULTPOST_SYMBOLSTORE), {archivePath, program}), 0);
    SymbolArchive archive;
    archive.open(archivePath, 0, PackageArchive::BuildNameIndex);

    for (const char *how : {"segv", "abrt", "fpe", "ill", "bus", "thread-segv", "overflow", "thread-overflow"}) {
      SCOPED_TRACE(how);
      const QString dir = temp.path() + QLatin1Char('/') + QString::fromLatin1(how);
      QDir().mkpath(dir);
      const QString dumpPath = crashInto(QString::fromLatin1(how), dir, program);
      QList<Frame> expected = gdbFrames(program, QString::fromLatin1(how));
      ASSERT_GE(expected.size(), 2);
      for (SymbolArchive *source : {&archive, static_cast<SymbolArchive *>(nullptr)}) {
        SCOPED_TRACE(source ? "symbols from the archive" : "symbols from the program file");
        QString log, errors;
        QList<Frame> got = ourFrames(dumpPath, source, log, errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        EXPECT_EQ(log.contains(QFileInfo(program).fileName() + QStringLiteral(" from the archive")), source != nullptr)
            << log.toStdString();
        if (QByteArray(how).endsWith("overflow")) {
          // gdb was asked for the innermost 40 frames.
          got = got.mid(0, expected.size());
          // Our crash and gdb's are two runs: which instruction of the
          // innermost frame meets the end of the stack depends on where that
          // run's stack began (the prologue's push or the call), so only its
          // function is compared; every frame below it is compared whole.
          if (!got.isEmpty() && !expected.isEmpty()) {
            EXPECT_EQ(got[0].function, expected[0].function);
            got[0].line = expected[0].line;
          }
        }
        EXPECT_EQ(describe(got).toStdString(), describe(expected).toStdString());
      }
    }
  }
}

TEST(CrashAnalysis, TruncatedForgedOrMissingDumpsEndWithAnError)
{
  QTemporaryDir temp;
  const QString dumpPath = crashInto(QStringLiteral("segv"), temp.path());
  QFile file(dumpPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  QString crashInfo, log, errors;
  EXPECT_TRUE(analyseMinidump(dumpPath, nullptr, crashInfo, log, errors));
  EXPECT_TRUE(crashInfo.contains(QStringLiteral("Signal: SIGSEGV")));
  EXPECT_TRUE(crashInfo.contains(QStringLiteral("foundation_crasher!crashNow [")));

  struct Case
  {
    const char *name;
    QByteArray bytes;
    const char *error;
  };
  QByteArray forgedSize = bytes;
  const quint64 huge = quint64(1) << 40;
  std::memcpy(forgedSize.data() + 48 + 8, &huge, 8);
  // A record put in front of the dump's own records.
  auto withRecord = [&](uint32_t kind, const QByteArray &data, int times) {
    QByteArray out = bytes.left(48);
    for (int i = 0; i < times; ++i) {
      CrashDumpFormat::RecordHeader record = {kind, 0, quint64(data.size()), 0};
      out += QByteArray(reinterpret_cast<const char *>(&record), sizeof record) + data;
    }
    return out + bytes.mid(48);
  };
  const Case cases[] = {{"cut.dmp", bytes.left(bytes.size() / 2), "cut.dmp: offset "},
                        {"lonestack.dmp", withRecord(CrashDumpFormat::ThreadStack, QByteArray(16, 'x'), 1),
                         "thread stack record without its thread"},
                        {"threadregs.dmp", withRecord(CrashDumpFormat::ThreadRegisters, QByteArray(20, 'x'), 1),
                         "bad thread register record size 20"},
                        {"twostacks.dmp",
                         withRecord(CrashDumpFormat::ThreadRegisters, QByteArray(24, 0), 1)
                             .insert(48 + 24 + 24, withRecord(CrashDumpFormat::ThreadStack, QByteArray(8, 0), 2)
                                                       .mid(48, 2 * (24 + 8))),
                         "thread stack record without its thread"},
                        {"ids.dmp", withRecord(CrashDumpFormat::BuildIds, QByteArray("10 abcd\n"), 2),
                         "second build id record"},
                        {"header.dmp", bytes.left(20), "truncated crash dump header"},
                        {"empty.dmp", QByteArray(), "truncated crash dump header"},
                        {"size.dmp", forgedSize, "runs past the end of the file"},
                        {"text.dmp", QByteArray("this is no crash dump, but long enough to hold a header......"),
                         "not a crash dump"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = temp.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    QString info, log2, errors2;
    EXPECT_FALSE(analyseMinidump(path, nullptr, info, log2, errors2));
    EXPECT_TRUE(errors2.contains(QString::fromLatin1(c.error))) << errors2.toStdString();
    EXPECT_TRUE(info.isEmpty());
  }
  QString info, log2, errors2;
  EXPECT_FALSE(analyseMinidump(temp.path() + QStringLiteral("/none.dmp"), nullptr, info, log2, errors2));
  EXPECT_TRUE(errors2.contains(QStringLiteral("cannot open crash dump")));

  // A stack of nonsense and frame pointers that point at themselves: the
  // walk ends, within its frame limit.
  CrashDump dump = CrashDump::fromBytes(bytes, QStringLiteral("whole"));
  for (qsizetype i = 0; i + 8 <= dump.stack.size(); i += 8) {
    const uint64_t self = dump.stackAddress + quint64(i);
    const uint64_t *word = i % 16 ? &dump.pc : &self;
    std::memcpy(dump.stack.data() + i, word, 8);
  }
  dump.fp = dump.stackAddress;
  QString log3, errors3;
  CrashAnalysis analysis(dump, nullptr, log3, errors3);
  const QList<CrashFrame> frames = analysis.frames();
  EXPECT_GE(frames.size(), 1);
  EXPECT_LE(frames.size(), CrashAnalysis::maxFrames);
}

namespace {

// The build id readelf shows for an ELF file, empty when none.
QString readelfBuildId(const QString &path)
{
  QProcess readelf;
  readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), path});
  EXPECT_TRUE(readelf.waitForFinished(30000));
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]+)"))
                                        .match(QString::fromLatin1(readelf.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// The dump keeps each object's build id from the crash.  When the program
// file is replaced by another build afterwards, the analysis takes its
// symbols from the archive entry of the build that crashed, and never the
// new file's symbols.  The walk ends at main as gdb's does, whatever the
// start-up left below it: the same from a long directory name and with a
// large environment.
TEST(CrashAnalysis, AProgramReplacedAfterTheCrashIsNotAnalysedWithItsSymbols)
{
  if (QByteArray(FAULTPOST_GDB).isEmpty())
    GTEST_SKIP() << "gdb is not installed";
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "a long directory name and a large environment" : "as the tests run");
    QTemporaryDir temp;
    const QString top = moved ? longDirectory(temp) : temp.path();
    const QProcessEnvironment env = moved ? largeEnvironment() : crasherEnvironment();
    const QString program = top + QStringLiteral("/crasher");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAULTPOST_CRASHER), program));
    QFile::setPermissions(program, QFile::permissions(QStringLiteral(FAULTPOST_CRASHER)));
    const QString crashedId = readelfBuildId(program);
    const QString otherId = readelfBuildId(QStringLiteral(FAULTPOST_CRASHER_OPTIMISED));
    ASSERT_FALSE(crashedId.isEmpty());
    ASSERT_NE(crashedId, otherId);
    const QString archivePath = top + QStringLiteral("/symbols.sym");
    ASSERT_EQ(QProcess::execute(QStringLiteral(FAULTPOST_SYMBOLSTORE), {archivePath, program}), 0);
    const QList<Frame> expected = gdbFrames(program, QStringLiteral("segv"), env);
    ASSERT_GE(expected.size(), 2);
    ASSERT_EQ(expected.last().function, QStringLiteral("main"));
    const QString dir = top + QStringLiteral("/dumps");
    QDir().mkpath(dir);
    const QString dumpPath = crashWith(QStringLiteral("segv"), dir, program, env);

    const CrashDump dump = CrashDump::read(dumpPath);
    bool sawProgram = false;
    for (const CrashDumpMapping &m : dump.mappings)
      if (m.path == program) {
        sawProgram = true;
        EXPECT_EQ(m.buildId, crashedId);
      }
    EXPECT_TRUE(sawProgram);
    // Every object that readelf gives a build id has it in the dump.
    QStringList checked;
    for (const CrashDumpMapping &m : dump.mappings)
      if (m.offset == 0 && m.path.startsWith(QLatin1Char('/')) && !checked.contains(m.path)) {
        checked.append(m.path);
        EXPECT_EQ(m.buildId, readelfBuildId(m.path)) << m.path.toStdString();
      }
    EXPECT_GE(checked.size(), 3);

    // The program reinstalled: another build at the same path.
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAULTPOST_CRASHER_OPTIMISED), program));
    ASSERT_EQ(readelfBuildId(program), otherId);

    SymbolArchive archive;
    archive.open(archivePath, 0, PackageArchive::BuildNameIndex);
    {
      QString log, errors;
      CrashAnalysis analysis(dump, &archive, log, errors);
      const QList<CrashFrame> all = analysis.frames();
      QList<Frame> got;
      for (const CrashFrame &f : all)
        if (f.file.endsWith(QStringLiteral("crasher.cpp")))
          got.append({f.function, sourceRelative(f.file), f.line});
      EXPECT_TRUE(log.contains(QStringLiteral("crasher from the archive"))) << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral("is not the object that crashed"))) << log.toStdString();
      EXPECT_EQ(describe(got).toStdString(), describe(expected).toStdString());
      // Nothing past main: no frame of the start-up, nor of another
      // thread's code left on the stack.
      ASSERT_FALSE(all.isEmpty());
      EXPECT_EQ(all.last().function, QStringLiteral("main"));
      EXPECT_TRUE(analysis.describe().contains(QStringLiteral("(The walk ends at main, the program's outermost frame.)")))
          << analysis.describe().toStdString();
    }
    {
      // Without the archive nothing names the crasher's functions.
      QString log, errors;
      const QList<Frame> got = ourFrames(dumpPath, nullptr, log, errors);
      EXPECT_TRUE(log.contains(QStringLiteral("no symbols for crasher"))) << log.toStdString();
      EXPECT_TRUE(got.isEmpty()) << describe(got).toStdString();
    }
  }
}

// Every frame gdb shows, the C library's included, named as gdb names it,
// and the walk ending where gdb's ends: at main on the main thread, at the
// thread's outermost frame (clone) on another.  The signal gdb stops at
// has no fault address when a process sent it.
TEST(CrashAnalysis, TheWalkNamesAndEndsWhereGdbsDoes)
{
  if (QByteArray(FAULTPOST_GDB).isEmpty())
    GTEST_SKIP() << "gdb is not installed";
  const QString program = QStringLiteral(FAULTPOST_CRASHER);
  struct Case
  {
    const char *how;
    const char *stop;
  };
  for (const Case &c : {Case{"segv", "The walk ends at main, the program's outermost frame."},
                        Case{"thread-segv", "The walk ends where the call frame information marks the thread's outermost frame."}}) {
    SCOPED_TRACE(c.how);
    QTemporaryDir temp;
    const QStringList expected =
        gdbFunctions(gdbBacktrace(program, QString::fromLatin1(c.how), crasherEnvironment(), QStringLiteral("bt")));
    ASSERT_GE(expected.size(), 3);
    const CrashDump dump = CrashDump::read(crashInto(QString::fromLatin1(c.how), temp.path(), program));
    QString log, errors;
    CrashAnalysis analysis(dump, nullptr, log, errors);
    EXPECT_EQ(ourFunctions(analysis.frames()).join(QLatin1Char(' ')).toStdString(),
              expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(analysis.stopReason().toStdString(), c.stop);
    const QString text = analysis.describe();
    EXPECT_TRUE(text.contains(QStringLiteral("Fault address: 0x"))) << text.toStdString();
  }
  QTemporaryDir temp;
  const CrashDump dump = CrashDump::read(crashInto(QStringLiteral("abrt"), temp.path(), program));
  QString log, errors;
  CrashAnalysis analysis(dump, nullptr, log, errors);
  const QString text = analysis.describe();
  EXPECT_TRUE(text.contains(QStringLiteral("Signal: SIGABRT"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Fault address"))) << text.toStdString();
}

// A walk that cannot go on says why in one sentence of its own: a stack of
// zeros gives the call frame information a return address of 0; a pc in no
// object's code, with nothing on the stack that could be a return address,
// leaves no caller.
TEST(CrashAnalysis, AWalkThatCannotGoOnSaysWhyInASentence)
{
  QTemporaryDir temp;
  const CrashDump whole = CrashDump::read(crashInto(QStringLiteral("segv"), temp.path()));
  struct Case
  {
    const char *name;
    bool pcOutsideCode;
    const char *stop;
  };
  const Case cases[] = {
      {"zeroed stack", false, "The walk ends at the return address 0x0, which lies outside every object's code."},
      {"pc outside the code", true, "The walk ends because no caller was found on the stack."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CrashDump dump = whole;
    dump.stack.fill(0);
    if (c.pcOutsideCode)
      dump.pc = 0x10;
    QString log, errors;
    CrashAnalysis analysis(dump, nullptr, log, errors);
    EXPECT_FALSE(analysis.frames().isEmpty());
    EXPECT_EQ(analysis.stopReason().toStdString(), c.stop);
    EXPECT_TRUE(analysis.describe().contains(QStringLiteral("    (") + QString::fromLatin1(c.stop) +
                                             QStringLiteral(")\n")))
        << analysis.describe().toStdString();
  }
}

// A runaway recursion shows its first frames and says how many more there
// are: together as many as gdb counts for the same recursion (its run
// starts the stack a little elsewhere, so within one per cent).
TEST(CrashAnalysis, ACutWalkSaysHowManyFramesItCut)
{
  if (QByteArray(FAULTPOST_GDB).isEmpty())
    GTEST_SKIP() << "gdb is not installed";
  const QString program = QStringLiteral(FAULTPOST_CRASHER);
  const QString out = gdbBacktrace(program, QStringLiteral("overflow"), crasherEnvironment(), QStringLiteral("bt -1"));
  const QRegularExpressionMatch last = QRegularExpression(QStringLiteral("#(\\d+)\\s+(?:0x[0-9a-f]+ in )?main \\(")).match(out);
  ASSERT_TRUE(last.hasMatch()) << out.right(2000).toStdString();
  const int gdbCount = last.captured(1).toInt() + 1;
  ASSERT_GT(gdbCount, CrashAnalysis::maxFrames);
  QTemporaryDir temp;
  const CrashDump dump = CrashDump::read(crashInto(QStringLiteral("overflow"), temp.path(), program));
  QString log, errors;
  CrashAnalysis analysis(dump, nullptr, log, errors);
  const QList<CrashFrame> frames = analysis.frames();
  EXPECT_EQ(frames.size(), CrashAnalysis::maxFrames);
  const int total = frames.size() + analysis.framesCut();
  EXPECT_NEAR(double(total), double(gdbCount), gdbCount / 100.0);
  EXPECT_EQ(analysis.stopReason().toStdString(), "The walk ends at main, the program's outermost frame.");
  EXPECT_TRUE(analysis.describe().contains(
      QStringLiteral("... %1 more frames cut (the first %2 are shown)").arg(analysis.framesCut()).arg(CrashAnalysis::maxFrames)))
      << analysis.describe().right(500).toStdString();
}

namespace {

QString run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                             << p.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

// A stripped program's names and lines come from where gdb finds them: a
// separate debug file by its debug link beside the program or by build id
// below the debug directory (its sections compressed or not), or the mini
// debug information in .gnu_debugdata (names only).
TEST(CrashAnalysis, AStrippedProgramIsNamedFromTheSymbolSourcesGdbReads)
{
  if (QByteArray(FAULTPOST_GDB).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("objcopy")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xz")).isEmpty())
    GTEST_SKIP() << "gdb, objcopy or xz is not installed";
  const QString crasher = QStringLiteral(FAULTPOST_CRASHER);
  const QString objcopy = QStringLiteral("objcopy");
  const QString id = readelfBuildId(crasher);
  ASSERT_FALSE(id.isEmpty());
  struct Case
  {
    const char *name;
    bool lines;
  };
  for (const Case &c : {Case{"debug link", true}, Case{"build id", true}, Case{"build id, compressed", true},
                        Case{"mini debug information", false}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir temp;
    const QString dir = temp.path();
    const QString program = dir + QStringLiteral("/crasher");
    const QString debugDir = dir + QStringLiteral("/debug");
    QStringList setup{QStringLiteral("set debug-file-directory ") + debugDir};
    const QString name = QString::fromLatin1(c.name);
    if (name == QStringLiteral("debug link")) {
      run(objcopy, {QStringLiteral("--only-keep-debug"), crasher, dir + QStringLiteral("/crasher.debug")});
      run(objcopy, {QStringLiteral("--strip-all"), QStringLiteral("--add-gnu-debuglink=") + dir + QStringLiteral("/crasher.debug"),
                    crasher, program});
    } else if (name.startsWith(QStringLiteral("build id"))) {
      const QString at = debugDir + QStringLiteral("/.build-id/") + id.left(2);
      QDir().mkpath(at);
      QStringList keep{QStringLiteral("--only-keep-debug")};
      if (name.endsWith(QStringLiteral("compressed")))
        keep << QStringLiteral("--compress-debug-sections=zlib");
      run(objcopy, keep << crasher << at + QLatin1Char('/') + id.mid(2) + QStringLiteral(".debug"));
      run(objcopy, {QStringLiteral("--strip-all"), crasher, program});
    } else {
      const QString mini = dir + QStringLiteral("/mini");
      run(objcopy, {QStringLiteral("--only-keep-debug"), QStringLiteral("--strip-debug"), crasher, mini});
      run(QStringLiteral("xz"), {QStringLiteral("-k"), mini});
      run(objcopy, {QStringLiteral("--strip-all"), QStringLiteral("--add-section"),
                    QStringLiteral(".gnu_debugdata=") + mini + QStringLiteral(".xz"), crasher, program});
    }
    QFile::setPermissions(program, QFile::permissions(crasher));
    ModuleSymbols::setDebugFileDirectories({debugDir});
    const QString out = gdbBacktrace(program, QStringLiteral("segv"), crasherEnvironment(), QStringLiteral("bt"), setup);
    const QStringList expected = gdbFunctions(out);
    ASSERT_TRUE(expected.contains(QStringLiteral("crashNow"))) << out.toStdString();
    const QString dumps = dir + QStringLiteral("/dumps");
    QDir().mkpath(dumps);
    const QString dumpPath = crashInto(QStringLiteral("segv"), dumps, program);
    QString log, errors;
    const CrashDump dump = CrashDump::read(dumpPath);
    CrashAnalysis analysis(dump, nullptr, log, errors);
    EXPECT_EQ(ourFunctions(analysis.frames()).join(QLatin1Char(' ')).toStdString(),
              expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    if (c.lines) {
      QString log2, errors2;
      EXPECT_EQ(describe(ourFrames(dumpPath, nullptr, log2, errors2)).toStdString(),
                describe(gdbFrames(program, QStringLiteral("segv"), crasherEnvironment(), setup)).toStdString());
    }
    ModuleSymbols::setDebugFileDirectories({QStringLiteral("/usr/lib/debug")});
  }
}

namespace {

// gdb's "thread apply all bt" of the same crash: each thread's frames in
// the crasher's source, the crashing thread's first.
QList<QList<Frame>> gdbThreadFrames(const QString &crasher, const QString &how)
{
  QProcess gdb;
  gdb.setProcessEnvironment(crasherEnvironment());
  gdb.start(QStringLiteral(FAULTPOST_GDB),
            {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-ex"), QStringLiteral("run"),
             QStringLiteral("-ex"), QStringLiteral("bt 40"), QStringLiteral("-ex"),
             QStringLiteral("thread apply all bt 40"), QStringLiteral("--args"), crasher,
             QStringLiteral("-disable-crash-handler"), how});
  EXPECT_TRUE(gdb.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(gdb.readAllStandardOutput());
  QList<QList<Frame>> threads;
  const QRegularExpression &row = gdbFrameWithSource();
  bool started = false;
  for (const QString &line : out.split(QLatin1Char('\n'))) {
    const QString text = line.trimmed();
    if (text.startsWith(QStringLiteral("#0 ")) || text.startsWith(QStringLiteral("#0\t"))) {
      threads.append(QList<Frame>());
      started = true;
    }
    const QRegularExpressionMatch m = row.match(text);
    if (started && m.hasMatch() && m.captured(2).endsWith(QStringLiteral("crasher.cpp")))
      threads.last().append({m.captured(1), sourceRelative(m.captured(2)), m.captured(3).toUInt()});
  }
  return threads;
}

} // namespace

// Every thread of the process is in the dump, and the analysis walks each
// to the frames gdb shows for it.
TEST(CrashAnalysis, EveryThreadIsWalkedAsGdbShowsIt)
{
  if (QByteArray(FAULTPOST_GDB).isEmpty())
    GTEST_SKIP() << "gdb is not installed";
  for (const char *crasher : {FAULTPOST_CRASHER, FAULTPOST_CRASHER_OPTIMISED}) {
    SCOPED_TRACE(crasher);
    const QString program = QString::fromLocal8Bit(crasher);
    // The first list is the plain "bt" of the crashing thread; then one
    // list for each thread.
    QList<QList<Frame>> expected = gdbThreadFrames(program, QStringLiteral("parked-threads"));
    ASSERT_EQ(expected.size(), 4);
    const QString crashed = describe(expected.takeFirst());
    QStringList others;
    for (const QList<Frame> &t : expected)
      if (describe(t) != crashed)
        others.append(describe(t));
    others.sort();
    ASSERT_EQ(others.size(), 2);
    // The reference holds the parked threads' own functions.
    for (const QString &t : others)
      ASSERT_TRUE(t.contains(QStringLiteral("waitForever")) && t.contains(QStringLiteral("parkedFrame"))) << t.toStdString();
    ASSERT_TRUE(crashed.contains(QStringLiteral("crashNow"))) << crashed.toStdString();

    QTemporaryDir temp;
    const QString dumpPath = crashInto(QStringLiteral("parked-threads"), temp.path(), program);
    const CrashDump dump = CrashDump::read(dumpPath);
    ASSERT_EQ(dump.threads.size(), 2u);
    QString log, errors;
    CrashAnalysis analysis(dump, nullptr, log, errors);
    auto inCrasher = [](const QList<CrashFrame> &frames) {
      QList<Frame> list;
      for (const CrashFrame &f : frames)
        if (f.file.endsWith(QStringLiteral("crasher.cpp")))
          list.append({f.function, sourceRelative(f.file), f.line});
      return describe(list);
    };
    EXPECT_EQ(inCrasher(analysis.frames()).toStdString(), crashed.toStdString());
    QStringList got;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NE(dump.threads[size_t(i)].threadId, dump.threadId);
      got.append(inCrasher(analysis.threadFrames(i)));
    }
    got.sort();
    EXPECT_EQ(got.join(QStringLiteral("--\n")).toStdString(), others.join(QStringLiteral("--\n")).toStdString());
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    const QString text = analysis.describe();
    for (const CrashDumpThread &t : dump.threads)
      EXPECT_TRUE(text.contains(QStringLiteral("\nThread %1\n").arg(t.threadId))) << text.toStdString();
  }
}
