// A build directory's state of the files beside its outputs: what it gives
// back after a save, what it refuses (a changed file, one written just now),
// and state files cut short or damaged anywhere.
#include "StepStateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

bool put(const QString &path, const QByteArray &bytes)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray get(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StepStateFile, GivesBackOnlyWhatHoldsAndSurvivesDamage)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path();
  const QString record = dir + "/.a.o.cmd", depends = dir + "/a.d", fresh = dir + "/.b.o.cmd",
                keep = dir + "/.c.o.cmd";
  const QByteArray recordBytes("/work\0gcc\0-c\0a.c\n", 17), dependsBytes = "a.o: a.c a.h\n";
  ASSERT_TRUE(put(record, recordBytes));
  ASSERT_TRUE(put(depends, dependsBytes));
  ASSERT_TRUE(put(keep, "kept"));
  // Files changed in the last two seconds are not remembered.
  QThread::msleep(2100);
  ASSERT_TRUE(put(fresh, "new"));

  const StepStateFile::Stamp recordStamp = StepStateFile::stampOf(record);
  const StepStateFile::Stamp dependsStamp = StepStateFile::stampOf(depends);
  const StepStateFile::Stamp freshStamp = StepStateFile::stampOf(fresh);
  ASSERT_TRUE(recordStamp.exists());
  EXPECT_FALSE(StepStateFile::stampOf(dir + "/missing").exists());
  {
    StepStateFile state;
    QByteArray bytes;
    EXPECT_FALSE(state.lookUp(record, recordStamp, bytes));
    state.remember(record, recordStamp, recordBytes);
    state.remember(depends, dependsStamp, dependsBytes);
    state.remember(fresh, freshStamp, "new");
    EXPECT_FALSE(state.lookUp(fresh, freshStamp, bytes));
    ASSERT_TRUE(state.lookUp(record, recordStamp, bytes));
    EXPECT_EQ(bytes, recordBytes);
    EXPECT_TRUE(state.save());
  }
  const QString stateFile = dir + "/" + StepStateFile::fileName();
  const QByteArray saved = get(stateFile);
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_FALSE(QDir(dir).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size());

  {
    StepStateFile state;
    QByteArray bytes;
    ASSERT_TRUE(state.lookUp(record, recordStamp, bytes));
    EXPECT_EQ(bytes, recordBytes);
    ASSERT_TRUE(state.lookUp(depends, dependsStamp, bytes));
    EXPECT_EQ(bytes, dependsBytes);
    EXPECT_FALSE(state.lookUp(fresh, freshStamp, bytes));
    // Any difference in what stat says is another file.
    for (int field = 0; field < 4; ++field) {
      StepStateFile::Stamp other = recordStamp;
      (field == 0 ? other.modified : field == 1 ? other.changed : field == 2 ? other.size : reinterpret_cast<qint64 &>(other.inode)) += 1;
      EXPECT_FALSE(state.lookUp(record, other, bytes)) << field;
    }
  }

  // Cut short anywhere, or with a byte changed anywhere: never a crash,
  // and the state is no state at all (its checksum no longer holds).
  std::vector<QByteArray> damaged;
  for (qsizetype n = 0; n < saved.size(); ++n)
    damaged.push_back(saved.left(n));
  for (qsizetype at = 0; at < saved.size(); ++at)
    for (const char flip : {'\x01', '\x80', '\xff'}) {
      QByteArray d = saved;
      d[at] = char(d[at] ^ flip);
      damaged.push_back(d);
    }
  for (const QByteArray &d : damaged) {
    ASSERT_TRUE(put(stateFile, d));
    StepStateFile state;
    QByteArray bytes;
    EXPECT_FALSE(state.lookUp(record, recordStamp, bytes)) << d.size();
    EXPECT_FALSE(state.lookUp(depends, dependsStamp, bytes)) << d.size();
  }

  // Files that are gone leave the state when it is saved again.
  ASSERT_TRUE(put(stateFile, saved));
  ASSERT_TRUE(QFile::remove(record));
  ASSERT_TRUE(QFile::remove(depends));
  {
    StepStateFile state;
    state.remember(keep, StepStateFile::stampOf(keep), "kept");
    EXPECT_TRUE(state.save());
  }
  {
    StepStateFile state;
    QByteArray bytes;
    ASSERT_TRUE(state.lookUp(keep, StepStateFile::stampOf(keep), bytes));
    EXPECT_EQ(bytes, "kept");
  }
  EXPECT_FALSE(get(stateFile).contains(".a.o.cmd"));
  EXPECT_FALSE(get(stateFile).contains("a.d"));
  EXPECT_TRUE(get(stateFile).contains(".c.o.cmd"));
}

// A build killed between writing its temporary and the rename leaves
// ".steps.state.<pid>.tmp"; the next save removes those of processes that
// no longer run and leaves a running build's alone.
TEST(StepStateFile, ASaveRemovesTheTemporariesOfEndedBuilds)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path();
  // A process that has ended: a child reaped before its pid is used.
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const QString ended = dir + "/" + StepStateFile::fileName() + QString(".%1.tmp").arg(child);
  // A process that runs: this one's parent.
  const QString running = dir + "/" + StepStateFile::fileName() + QString(".%1.tmp").arg(::getppid());
  const QString unrelated = dir + "/" + StepStateFile::fileName() + ".notapid.tmp";
  for (const QString &path : {ended, running, unrelated})
    ASSERT_TRUE(put(path, "partial"));
  const QString record = dir + "/.a.o.cmd";
  ASSERT_TRUE(put(record, "cmd"));
  QThread::msleep(2100);
  {
    StepStateFile state;
    state.remember(record, StepStateFile::stampOf(record), "cmd");
    EXPECT_TRUE(state.save());
  }
  EXPECT_FALSE(QFile::exists(ended));
  EXPECT_TRUE(QFile::exists(running));
  EXPECT_TRUE(QFile::exists(unrelated));
  EXPECT_TRUE(QFile::exists(dir + "/" + StepStateFile::fileName()));
}

// The bytes a path is looked at under are QFile::encodeName's, whether
// they fit the caller's buffer (plain ASCII) or not (other characters, a
// path longer than the buffer).
TEST(StepStateFile, EncodedPathsAreTheFileSystemNames)
{
  const QString paths[] = {
      QStringLiteral("/w/obj/main.o"),
      QStringLiteral(""),
      QString::fromUtf8("/w/\xc3\xa9t\xc3\xa9/x.o"),
      QString::fromUtf8("/w/\xf0\x9f\x99\x82.d"),
      QStringLiteral("/w/") + QString(40, QLatin1Char('a')),
      QStringLiteral("/w/") + QString(100, QLatin1Char('b')),
  };
  for (const QString &path : paths) {
    char buffer[64];
    QByteArray spare;
    const char *encoded = StepStateFile::encodedPath(path, buffer, sizeof buffer, spare);
    EXPECT_EQ(QByteArray(encoded), QFile::encodeName(path)) << path.toStdString();
    // Written into the buffer exactly when it is ASCII that fits with its NUL.
    const bool fits = path.size() < qsizetype(sizeof buffer) &&
                      std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
    EXPECT_EQ(encoded == buffer, fits) << path.toStdString();
  }
  // Looking at a file through either spelling gives the same stamp.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString &name : {QStringLiteral("plain.o"), QString::fromUtf8("\xc3\xa9t\xc3\xa9.o")}) {
    const QString path = dir.path() + "/" + name;
    ASSERT_TRUE(put(path, "x"));
    const StepStateFile::Stamp stamp = StepStateFile::stampOf(path);
    EXPECT_TRUE(stamp.exists()) << path.toStdString();
    EXPECT_EQ(stamp.size, 1) << path.toStdString();
  }
}
