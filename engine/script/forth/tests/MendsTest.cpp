// Files, inclusion, input bounds and loop frames.
#include "ForthTestSupport.h"
#include "Source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
} // namespace

TEST(ForthFiles, OpeningNeverEmptiesAnExistingFile)
{
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("keep.txt"));
  for (const char *fam : {"W/O", "R/W", "W/O BIN", "R/W BIN", "R/O"}) {
    writeFile(path, "contents\n");
    ForthRun r;
    r.run(QStringLiteral("S\" %1\" %2 OPEN-FILE").arg(path, QString::fromLatin1(fam)));
    EXPECT_EQ(r.stack(), QStringLiteral("0 0")) << fam;
    r.run(QStringLiteral("DROP CLOSE-FILE"));
    EXPECT_EQ(r.stack(), QStringLiteral("0")) << fam;
    EXPECT_EQ(readFile(path), QByteArray("contents\n")) << fam;
  }
  // R/W opens for reading too: the open file can be included.
  writeFile(path, "1 2 +\n");
  ForthRun rw;
  rw.run(QStringLiteral("S\" %1\" R/W OPEN-FILE DROP INCLUDE-FILE").arg(path));
  EXPECT_EQ(rw.stack(), QStringLiteral("3"));
  // Creating empties the file; W/O on a missing file fails with errno 2.
  ForthRun c;
  c.run(QStringLiteral("S\" %1\" W/O CREATE-FILE CLOSE-FILE S\" %2\" W/O OPEN-FILE").arg(path, dir.filePath(QStringLiteral("absent"))));
  EXPECT_EQ(readFile(path), QByteArray());
  EXPECT_EQ(c.stack(), QStringLiteral("0 0 0 2"));
  ForthRun ids;
  ids.run(QStringLiteral("R/O BIN R/W S\" %1\" R/O OPEN-FILE S\" %1\" R/O OPEN-FILE 99 CLOSE-FILE 99 FILE-POSITION").arg(path));
  EXPECT_EQ(ids.stack(), QStringLiteral("3 6 0 0 1 0 -1 0 -1"));
  ForthRun pos;
  pos.run(QStringLiteral("S\" %1\" W/O CREATE-FILE DROP FILE-POSITION 8 FILE-POSITION").arg(dir.filePath(QStringLiteral("new"))));
  EXPECT_EQ(pos.stack(), QStringLiteral("0 0 0 -1"));
}

TEST(ForthFiles, IncludeOpensTheNameAsWritten)
{
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("lower.fs")), ": SQ DUP * ;\n5 SQ\n");
  writeFile(dir.filePath(QStringLiteral("LOWER.FS")), "666\n");
  ForthRun r;
  r.run(QStringLiteral("INCLUDE %1").arg(dir.filePath(QStringLiteral("lower.fs"))));
  EXPECT_EQ(r.stack(), QStringLiteral("25"));
  EXPECT_EQ(r.lastError, QString());
  r.run(QStringLiteral("INCLUDE %1").arg(dir.filePath(QStringLiteral("none.fs"))));
  EXPECT_EQ(r.lastError, QStringLiteral("i/o error 2"));
}

TEST(ForthFiles, ErrorInIncludedFileEndsThatFileOnly)
{
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("bad.fs"));
  writeFile(path, "1\n2 NOPE 3\n4\n");
  ForthRun r;
  r.run(QStringLiteral("S\" %1\" INCLUDED 5 SOURCE-ID").arg(path));
  EXPECT_EQ(r.stack(), QStringLiteral("1 2 5 0"));
  EXPECT_EQ(r.messages.errors, QStringList{QStringLiteral("%1:2: undefined word: NOPE").arg(path)});
  // A file that includes itself ends at the nesting bound.
  QString self = dir.filePath(QStringLiteral("self.fs"));
  writeFile(self, QStringLiteral("S\" %1\" INCLUDED\n").arg(self).toLatin1());
  ForthRun s;
  s.run(QStringLiteral("S\" %1\" INCLUDED 7").arg(self));
  EXPECT_EQ(s.stack(), QStringLiteral("7"));
  EXPECT_FALSE(s.messages.errors.isEmpty());
}

TEST(ForthBounds, LongInputIsReportedNotOverrun)
{
  ForthRun r;
  QString word(128, QLatin1Char('A'));
  r.run(word);
  EXPECT_EQ(r.lastError, QStringLiteral("string buffer overflow: word longer than 127 characters"));
  r.run(QString(127, QLatin1Char('B')));
  EXPECT_EQ(r.lastError, QStringLiteral("undefined word: ") + QString(127, QLatin1Char('B')));
  QString line = QStringLiteral("1 ") + QString(300, QLatin1Char(' ')) + QStringLiteral("2");
  r.forth->dataStack.setDepth(0);
  r.run(line);
  EXPECT_EQ(r.lastError, QStringLiteral("string buffer overflow: line longer than 255 characters"));
  EXPECT_EQ(r.stack(), QString());
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("long.fs"));
  // A file line has no fixed length: words past the 256th byte, a long
  // definition on one line, and the lines after it are all read.
  QByteArray longLine = "1 " + QByteArray(400, ' ') + "2";
  for (int i = 0; i < 2000; i++)
    longLine += " DROP 7";
  writeFile(path, "0\n" + longLine + " 9 : SQ DUP * ; 6 SQ\n3\n");
  r.messages.errors.clear();
  r.run(QStringLiteral("S\" %1\" INCLUDED").arg(path));
  EXPECT_EQ(r.stack(), QStringLiteral("0 1 7 9 36 3"));
  EXPECT_EQ(r.lastError, QString());
  EXPECT_EQ(r.messages.errors, QStringList());
  // A line of exactly the guard length is whole; one byte more is reported.
  for (int extra : {0, 1}) {
    QByteArray body(Source::FileLineGuard - 2 + extra, ' ');
    writeFile(path, "4" + body + "5\n6\n");
    r.forth->dataStack.setDepth(0);
    r.messages.errors.clear();
    r.run(QStringLiteral("S\" %1\" INCLUDED").arg(path));
    if (extra == 0) {
      EXPECT_EQ(r.stack(), QStringLiteral("4 5 6"));
      EXPECT_EQ(r.messages.errors, QStringList());
    } else {
      EXPECT_EQ(r.stack(), QString());
      ASSERT_FALSE(r.messages.errors.isEmpty());
      EXPECT_EQ(r.messages.errors.last(), QStringLiteral("%1:1: string buffer overflow: line longer than 1048576 characters").arg(path));
    }
  }
  // A source whose line never ends is cut at the guard, not read for ever.
  r.forth->dataStack.setDepth(0);
  r.run(QStringLiteral("INCLUDE /dev/zero 5"));
  EXPECT_EQ(r.stack(), QStringLiteral("5"));
  EXPECT_EQ(r.messages.errors.last(), QStringLiteral("/dev/zero:1: string buffer overflow: line longer than 1048576 characters"));
}

TEST(ForthBounds, ControlStackAndLocalsAreBounded)
{
  ForthRun r;
  QString text = QStringLiteral(": T");
  for (int i = 0; i < 150; i++)
    text += QString::fromLatin1(i % 20 ? " BEGIN" : "\nBEGIN");
  r.run(text);
  ASSERT_FALSE(r.messages.errors.isEmpty());
  EXPECT_EQ(r.messages.errors.first(), QStringLiteral("control structure mismatch: control structures nested too deeply"));
  EXPECT_EQ(r.forth->state, 0);
  QString locals = QStringLiteral(": T LOCALS|");
  for (int i = 0; i < 70; i++)
    locals += QLatin1Char(' ') + QChar('A' + i / 26) + QChar('A' + i % 26);
  r.messages.errors.clear();
  r.run(locals + QStringLiteral(" | ;"));
  EXPECT_EQ(r.messages.errors, QStringList{QStringLiteral("string buffer overflow: more than 64 locals in T")});
  EXPECT_EQ(r.forth->state, 0);
  // Many definitions with locals share one word-list table entry.
  for (int i = 0; i < 20; i++)
    r.run(QStringLiteral(": T%1 LOCALS| A B | A B + ;").arg(i));
  r.run(QStringLiteral("1 2 T19"));
  EXPECT_EQ(r.lastError, QString());
  EXPECT_EQ(r.stack(), QStringLiteral("3"));
}

TEST(ForthLoops, FramesAreCleanedUp)
{
  struct Case
  {
    const char *program;
    const char *stack;
  } cases[] = {
    {": T 5 5 ?DO I LOOP ; T", ""},
    {": T 7 5 ?DO I LOOP ; T", "5 6"},
    {": T 10 0 DO I DUP 2 = IF LEAVE THEN LOOP ; T", "0 1 2"},
    {": T 10 0 DO I 3 = IF EXIT THEN LOOP ; T", ""},
    {": T 3 0 DO 10 0 DO I 1 = IF EXIT THEN LOOP LOOP ; T", ""},
    {": U 2 0 DO I LOOP ; : T 5 4 DO U I LOOP ; T", "0 1 4"},
  };
  for (const Case &c : cases) {
    ForthRun r;
    r.run(QString::fromLatin1(c.program));
    EXPECT_EQ(r.lastError, QString()) << c.program;
    EXPECT_EQ(r.stack(), QString::fromLatin1(c.stack)) << c.program;
    EXPECT_TRUE(r.forth->loopStack.empty()) << c.program;
  }
  // An outer loop's index is intact after an inner LEAVE.
  ForthRun r;
  r.run(QStringLiteral(": T 3 1 DO 5 0 DO LEAVE LOOP I LOOP ; T"));
  EXPECT_EQ(r.stack(), QStringLiteral("1 2"));
  EXPECT_TRUE(r.forth->loopStack.empty());
}

// Colon definitions called from a definition run in the caller's loop: the
// nesting bound still holds, and an error deep inside leaves nothing behind.
TEST(ForthBounds, NestedCallsUnwindCleanly)
{
  ForthRun r;
  // -5 is the standard's code for a return stack overflow.
  EXPECT_EQ(r.run(QStringLiteral(": D 1+ RECURSE ; : W 0 ['] D CATCH ; W . DEPTH .")), QStringLiteral("-5 1 "));
  EXPECT_EQ(r.forth->callDepth, 0);
  EXPECT_TRUE(r.forth->returnPoints.empty());
  r.forth->dataStack.setDepth(0);
  // Without CATCH the error ends the run; the interpreter goes on.
  r.run(QStringLiteral(": E DUP 0> IF 1- RECURSE THEN ; 5000 E"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("return stack overflow"))) << r.lastError.toStdString();
  EXPECT_EQ(r.forth->callDepth, 0);
  r.forth->dataStack.setDepth(0);
  EXPECT_EQ(r.run(QStringLiteral("900 E .")), QStringLiteral("0 "));
  // A step limit reached deep inside nested calls.
  r.forth->stepLimit = 2000;
  r.run(QStringLiteral(": F 1+ RECURSE ; 0 F"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("user interrupt"))) << r.lastError.toStdString();
  EXPECT_EQ(r.forth->callDepth, 0);
  EXPECT_TRUE(r.forth->returnPoints.empty());
  r.forth->stepLimit = 0;
  r.forth->dataStack.setDepth(0);
  EXPECT_EQ(r.run(QStringLiteral("2 3 + .")), QStringLiteral("5 "));
}
