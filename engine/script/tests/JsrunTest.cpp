// The developer runner: completion values and error reports.
#include "ScriptTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Runs the jsrun program as a separate process on small script files and compares its exit code,
// standard output and standard error. Each source is first written to a temporary file, because
// the runner is given a path; runFile then collects the three results in an Outcome.
struct Outcome
{
  int exitCode;
  QString out;
  QString err;
};

Outcome runFile(const QString &path)
{
  QProcess p;
  p.start(QStringLiteral(MORVALEN_JSRUN), {path});
  // The wait is bounded at 30 seconds. If the runner hangs, the destructor of p kills it.
  p.waitForFinished(30000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(Jsrun, PrintsValuesAndErrors)
{
  ASSERT_TRUE(QFile::exists(QStringLiteral(MORVALEN_JSRUN))) << "jsrun was not built";
  QTemporaryDir dir;
  struct Case
  {
    const char *source;
    int exitCode;
    const char *out;
    // %1 stands for the path of the case's file, which is known only at run time.
    const char *err;
  } cases[] = {
    {"var a = [1, 2];\na.join('+')\n", 0, "1+2\n", ""},
    {"var a = 1;\nnull.f();\n", 1, "", "TypeError: can't convert null to an object\n  at %1:2\n  null.f();\n"},
    {"var a = 1;\nthrow new RangeError('too far');\n", 1, "", "RangeError: too far\n  at %1:2\n  throw new RangeError('too far');\n"},
    {"throw 42;", 1, "", "uncaught exception: 42\n"},
    {"var x = = 1;", 1, "", "SyntaxError: expected an expression, found =\n  at %1:1\n  var x = = 1;\n"},
    {"var n = 1;\nvar h = 0x;\n", 1, "", "SyntaxError: missing digits in a hexadecimal number constant\n  at %1:2\n  var h = 0x;\n"},
    {"function f() { return f(); } f()", 1, "", "error: virtual machine stack too small\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    QString path = dir.filePath(QStringLiteral("case%1.js").arg(n++));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.source);
    // Closing flushes the text to disk before the other process reads it.
    f.close();
    Outcome o = runFile(path);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.source;
    EXPECT_EQ(o.out, QString::fromLatin1(c.out)) << c.source;
    QString err = QString::fromLatin1(c.err);
    // arg() warns about a string without a place marker, so it is called only where there is one.
    if (err.contains(QLatin1String("%1")))
      err = err.arg(path);
    EXPECT_EQ(o.err, err) << c.source;
  }
  Outcome missing = runFile(dir.filePath(QStringLiteral("absent.js")));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith(QStringLiteral("error: can't open file"))) << missing.err;
}
