#include "CrashAnalysis.h"
#include "CrashDump.h"
#include "HException.h"
#include "SymbolArchive.h"
#include "TestSupport.h"

#include <QRegularExpression>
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

// The crasher's frames as gdb shows them for the same crash, run with the
// handler off so that gdb sees the signal.
QList<Frame> gdbFrames(const QString &crasher, const QString &how)
{
  QProcess gdb;
  gdb.setProcessEnvironment(crasherEnvironment());
  gdb.start(QStringLiteral(FAULTPOST_GDB),
            {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-ex"), QStringLiteral("run"),
             QStringLiteral("-ex"), QStringLiteral("bt 40"), QStringLiteral("--args"), crasher,
             QStringLiteral("-disable-crash-handler"), how});
  EXPECT_TRUE(gdb.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(gdb.readAllStandardOutput());
  QList<Frame> frames;
  const QRegularExpression row(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\(.*\\) at (\\S+):(\\d+)$"));
  for (const QString &line : out.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line.trimmed());
    if (m.hasMatch() && m.captured(2).endsWith(QStringLiteral("crasher.cpp")))
      frames.append({m.captured(1), sourceRelative(m.captured(2)), m.captured(3).toUInt()});
  }
  return frames;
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

    for (const char *how : {"segv", "abrt", "fpe", "ill", "bus", "thread-segv", "overflow"}) {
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
        if (QByteArray(how) == "overflow") {
          // gdb was asked for the innermost 40 frames.
          got = got.mid(0, expected.size());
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
  const Case cases[] = {{"cut.dmp", bytes.left(bytes.size() / 2), "cut.dmp: offset "},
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
