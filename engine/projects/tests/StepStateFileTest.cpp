// A build directory's state of the files beside its outputs: what it gives
// back after a save, what it refuses (a changed file, one written just now),
// and state files cut short or damaged anywhere.
#include "StepStateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <sys/stat.h>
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

namespace {

void putLittleEndian(QByteArray &out, quint64 value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out += char((value >> (8 * i)) & 0xff);
}

// A state file as its layout is documented: the magic, each entry's name,
// stamp and contents, and the 64-bit FNV-1a checksum taken over
// little-endian words and then the bytes left.
QByteArray forgedState(const QByteArray &magic, const QString &name, const StepStateFile::Stamp &stamp,
                       const QByteArray &contents)
{
  QByteArray out = magic;
  const QByteArray encoded = name.toUtf8();
  putLittleEndian(out, quint64(encoded.size()), 4);
  out += encoded;
  putLittleEndian(out, quint64(stamp.modified), 8);
  putLittleEndian(out, quint64(stamp.changed), 8);
  putLittleEndian(out, quint64(stamp.size), 8);
  putLittleEndian(out, stamp.inode, 8);
  putLittleEndian(out, quint64(contents.size()), 4);
  out += contents;
  quint64 h = 14695981039346656037ull;
  qsizetype i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    quint64 word = 0;
    for (int b = 0; b < 8; ++b)
      word |= quint64(uchar(out[i + b])) << (8 * b);
    h ^= word;
    h *= 1099511628211ull;
  }
  for (; i < out.size(); ++i) {
    h ^= uchar(out[i]);
    h *= 1099511628211ull;
  }
  putLittleEndian(out, h, 8);
  return out;
}

} // namespace

// A state left by another version of the layout (an older build, or a
// newer one) is never taken at its word, even whole and with its checksum
// right and the file's stamp in it: the files are read, and the next save
// writes the state anew in this layout.
TEST(StepStateFile, AStateOfAnotherLayoutIsReadFromTheFilesInstead)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path();
  const QString record = dir + "/.a.o.cmd", stateFile = dir + "/" + StepStateFile::fileName();
  const QByteArray real("/work\0gcc\0-c\0a.c\n", 17);
  ASSERT_TRUE(put(record, real));
  const StepStateFile::Stamp stamp = StepStateFile::stampOf(record);
  ASSERT_TRUE(stamp.exists());
  struct Case
  {
    const char *magic;
    bool taken;
  };
  // The first row is the layout of this version: it shows the forged file
  // is what a state looks like, so that the others are refused for their
  // version alone.
  const Case cases[] = {
      {"MVSTEPS4", true},  {"MVSTEPS3", false}, {"MVSTEPS2", false},
      {"MVSTEPS1", false}, {"MVSTEPS5", false}, {"MVSTEPSx", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.magic);
    ASSERT_TRUE(put(stateFile, forgedState(c.magic, ".a.o.cmd", stamp, "forged")));
    StepStateFile state;
    QByteArray bytes;
    EXPECT_EQ(state.lookUp(record, stamp, bytes), c.taken);
    if (c.taken) {
      EXPECT_EQ(bytes, "forged");
    }
  }

  // Refused, then made again from the file as it is.
  ASSERT_TRUE(put(stateFile, forgedState("MVSTEPS3", ".a.o.cmd", stamp, "forged")));
  QThread::msleep(2100);
  {
    StepStateFile state;
    QByteArray bytes;
    EXPECT_FALSE(state.lookUp(record, stamp, bytes));
    state.remember(record, stamp, get(record));
    EXPECT_TRUE(state.save());
  }
  EXPECT_TRUE(get(stateFile).startsWith("MVSTEPS4"));
  StepStateFile state;
  QByteArray bytes;
  ASSERT_TRUE(state.lookUp(record, stamp, bytes));
  EXPECT_EQ(bytes, real);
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

namespace {

// What stat(2) says of the file, as a stamp.
StepStateFile::Stamp statOf(const QString &path)
{
  StepStateFile::Stamp stamp;
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return stamp;
  stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.size = qint64(st.st_size);
  stamp.inode = quint64(st.st_ino);
  return stamp;
}

} // namespace

// The stamps a helper thread takes as a directory's state is read stand in
// for one stat each of the files the state keeps and of their outputs, and
// only within the generation of the files they were taken in: a file
// changed after its stamp was taken shows changed once that stamp is used,
// and at once after the generation changes.
TEST(StepStateFile, StampsTakenAheadStandInOnceAndOnlyInTheirGeneration)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path(), other = dir + "/include";
  ASSERT_TRUE(QDir().mkpath(other));
  const int steps = 24;
  auto output = [&](int i) { return dir + QString("/s%1.o").arg(i, 2, 10, QLatin1Char('0')); };
  auto record = [&](int i) { return dir + QString("/.s%1.o.cmd").arg(i, 2, 10, QLatin1Char('0')); };
  auto depends = [&](int i) { return dir + QString("/s%1.d").arg(i, 2, 10, QLatin1Char('0')); };
  for (int i = 0; i < steps; ++i) {
    ASSERT_TRUE(put(output(i), "object"));
    ASSERT_TRUE(put(record(i), "/work\ngcc\n-c\n"));
    ASSERT_TRUE(put(depends(i), "s.o: s.c\n"));
  }
  ASSERT_TRUE(put(other + "/h.h", "header"));
  // Files changed in the last two seconds are not remembered.
  QThread::msleep(2100);
  {
    StepStateFile state;
    for (int i = 0; i < steps; ++i) {
      state.remember(record(i), statOf(record(i)), "/work\ngcc\n-c\n");
      state.remember(depends(i), statOf(depends(i)), "s.o: s.c\n");
    }
    ASSERT_TRUE(state.save());
  }

  // Each case: the file, whether it is an output (looked at through
  // takeStampTakenAhead) or kept by the state (stampNow), and whether the
  // generation changes between its change and the look.
  struct Case
  {
    QString path;
    bool output;
    bool newGeneration;
  };
  const Case cases[] = {
      {depends(3), false, false}, {record(4), false, false}, {output(5), true, false},
      {depends(6), false, true},  {record(7), false, true},  {output(8), true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.toStdString() + (c.newGeneration ? " (new generation)" : ""));
    StepStateFile state;
    state.setFilesGeneration(7);
    // Reading the state sets the helper going; the first look is a stat.
    EXPECT_EQ(state.stampNow(record(0)), statOf(record(0)));
    state.finishTakingStamps();
    const StepStateFile::Stamp before = statOf(c.path);
    ASSERT_TRUE(before.exists());
    // Written again, one byte longer: another size, other times.
    ASSERT_TRUE(put(c.path, get(c.path) + "+"));
    const StepStateFile::Stamp after = statOf(c.path);
    ASSERT_NE(after.size, before.size);
    if (c.newGeneration)
      state.setFilesGeneration(8);
    StepStateFile::Stamp got;
    if (c.output) {
      ASSERT_EQ(state.takeStampTakenAhead(c.path, got), !c.newGeneration);
      if (!c.newGeneration) {
        EXPECT_EQ(got, before);
      }
      // Once only.
      EXPECT_FALSE(state.takeStampTakenAhead(c.path, got));
    } else {
      EXPECT_EQ(state.stampNow(c.path), c.newGeneration ? after : before);
      EXPECT_EQ(state.stampNow(c.path), after);
    }
    // Files the state neither keeps nor lies beside, and directories
    // whose state was never read, have none.
    EXPECT_FALSE(state.takeStampTakenAhead(other + "/h.h", got));
    EXPECT_FALSE(state.takeStampTakenAhead(dir + "/s99.o", got));
    EXPECT_EQ(state.stampNow(other + "/h.h"), statOf(other + "/h.h"));
  }

  // A look and a stamp at once: the contents the state keeps under the
  // file's stamp now, none for a file changed since (with its new stamp).
  {
    ASSERT_TRUE(put(depends(11), "s.o: s.c t.h\n"));
    StepStateFile state;
    state.setFilesGeneration(9);
    StepStateFile::Stamp stamp;
    QByteArray bytes;
    ASSERT_TRUE(state.lookUpNow(record(10), stamp, bytes));
    EXPECT_EQ(stamp, statOf(record(10)));
    EXPECT_EQ(bytes, QByteArray("/work\ngcc\n-c\n"));
    state.finishTakingStamps();
    EXPECT_FALSE(state.lookUpNow(depends(11), stamp, bytes));
    EXPECT_EQ(stamp, statOf(depends(11)));
    ASSERT_TRUE(state.lookUpNow(depends(12), stamp, bytes));
    EXPECT_EQ(bytes, QByteArray("s.o: s.c\n"));
    EXPECT_FALSE(state.lookUpNow(dir + "/missing.d", stamp, bytes));
    EXPECT_FALSE(stamp.exists());
  }

  // Outside a generation (0, the start) nothing is taken ahead.
  StepStateFile state;
  EXPECT_EQ(state.stampNow(record(0)), statOf(record(0)));
  state.finishTakingStamps();
  const StepStateFile::Stamp before = statOf(depends(1));
  ASSERT_TRUE(put(depends(1), "changed\n"));
  EXPECT_EQ(state.stampNow(depends(1)), statOf(depends(1)));
  EXPECT_FALSE(statOf(depends(1)) == before);
  StepStateFile::Stamp got;
  EXPECT_FALSE(state.takeStampTakenAhead(output(2), got));
}

// A dependency file's first prerequisite, when the compiler wrote it as a
// plain absolute path, is looked at ahead too, and its stamp stands in for
// one stat of exactly that path within the generation it was taken in.
TEST(StepStateFile, TheFirstPrerequisiteOfADependencyFileIsLookedAtAhead)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.path() + "/obj", sources = tmp.path() + "/src";
  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_TRUE(QDir().mkpath(sources));
  const QString source = sources + "/s.c", odd = sources + "/s t.c";
  ASSERT_TRUE(put(source, "int s;\n"));
  ASSERT_TRUE(put(odd, "int t;\n"));
  const QByteArray plain = QFile::encodeName(source);
  // Each case: a dependency file's text, the path asked about, and whether
  // a stamp taken ahead answers for it.
  struct Case
  {
    QByteArray text;
    QString asked;
    bool ahead;
  };
  const Case cases[] = {
      {"s.o: " + plain + " /usr/include/stdio.h\n", source, true},
      {"s.o: " + plain + "\n", source, true},
      {"s.o:\t" + plain + "\n", source, true},
      {"s.o: \\\n " + plain + " \\\n /usr/include/stdio.h\n", source, true},
      {"s.o: \\\r\n " + plain + "\r\n", source, true},
      // Another path, or one that names the file differently.
      {"s.o: " + plain + "\n", odd, false},
      {"s.o: " + QFile::encodeName(sources) + "/./s.c\n", source, false},
      // Relative to a directory the state does not know, or escaped.
      {"s.o: ../src/s.c\n", source, false},
      {"s.o: " + QFile::encodeName(sources) + "/s\\ t.c\n", odd, false},
      {"s.o: " + QFile::encodeName(sources) + "/s$$.c\n", source, false},
      // No rule.
      {plain + "\n", source, false},
      {"", source, false},
  };
  // Each case in a directory of its own, with enough steps for a helper.
  const int steps = 40;
  auto depends = [&](size_t k, int i) {
    return dir + QString("/%1/s%2.d").arg(k).arg(i, 2, 10, QLatin1Char('0'));
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    ASSERT_TRUE(QDir().mkpath(dir + QString("/%1").arg(k)));
    for (int i = 0; i < steps; ++i)
      ASSERT_TRUE(put(depends(k, i), cases[k].text));
  }
  QThread::msleep(2100);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case &c = cases[k];
    SCOPED_TRACE(c.text.toStdString() + " asked " + c.asked.toStdString());
    {
      StepStateFile state;
      for (int i = 0; i < steps; ++i)
        state.remember(depends(k, i), statOf(depends(k, i)), c.text);
      ASSERT_TRUE(state.save());
    }
    const StepStateFile::Stamp before = statOf(c.asked);
    for (const bool newGeneration : {false, true}) {
      SCOPED_TRACE(newGeneration ? "new generation" : "same generation");
      StepStateFile state;
      state.setFilesGeneration(3);
      EXPECT_EQ(state.stampNow(depends(k, 0)), statOf(depends(k, 0)));
      state.finishTakingStamps();
      if (newGeneration)
        state.setFilesGeneration(4);
      StepStateFile::Stamp got;
      const bool taken = state.takePrerequisiteStamp(depends(k, 7), c.asked, got);
      EXPECT_EQ(taken, c.ahead && !newGeneration);
      if (taken) {
        EXPECT_EQ(got, before);
      }
      // Once only.
      EXPECT_FALSE(state.takePrerequisiteStamp(depends(k, 7), c.asked, got));
    }
  }
  // Only dependency files the state keeps, in directories it has read.
  StepStateFile state;
  state.setFilesGeneration(3);
  StepStateFile::Stamp got;
  EXPECT_FALSE(state.takePrerequisiteStamp(depends(0, 7), source, got));
  EXPECT_EQ(state.stampNow(depends(0, 0)), statOf(depends(0, 0)));
  state.finishTakingStamps();
  EXPECT_FALSE(state.takePrerequisiteStamp(dir + "/other.d", source, got));
  EXPECT_FALSE(state.takePrerequisiteStamp(sources + "/s.d", source, got));
}
