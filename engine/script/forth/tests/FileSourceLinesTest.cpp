// How an included file is cut into lines: LF and CR each end a line, so a
// CR LF pair ends one line at the CR and the LF ends an empty one; a last
// line without a terminator is still read; an empty file gives no line.
// The line numbers show in the report of an undefined word.
#include "ForthTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ForthFileLines, TerminatorsAndTheEmptyFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("lines.fs"));
  const struct
  {
    const char *what;
    QByteArray bytes;
    const char *stack; // after the file, then 9
    int errorLine;     // the line of NOPE, 0 for none
  } cases[] = {
    {"empty", QByteArray(), "9", 0},
    {"CR LF: the LF is one more empty line", "1\r\nNOPE\r\n", "1 9", 3},
    {"two CR LF pairs", "1\r\n\r\nNOPE", "1 9", 5},
    {"CR alone", "1\rNOPE\r", "1 9", 2},
    {"LF alone", "1\n2\nNOPE\n", "1 2 9", 3},
    {"LF CR: two line ends", "1\n\rNOPE", "1 9", 3},
    {"last line without terminator", "1\r\n2", "1 2 9", 0},
    {"only a terminator", "\n", "9", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.bytes);
    }
    ForthRun r;
    r.run(QStringLiteral("S\" %1\" INCLUDED 9").arg(path));
    EXPECT_EQ(r.stack(), QString::fromLatin1(c.stack));
    const QStringList errors =
      c.errorLine ? QStringList{QStringLiteral("%1:%2: undefined word: NOPE").arg(path).arg(c.errorLine)} : QStringList();
    EXPECT_EQ(r.messages.errors, errors);
  }
}

} // namespace
