// zephscript run from the installed tree, as a user runs it.
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
  int status = -1;
  QByteArray out, err;
  QStringList errLines() const { return QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

std::ostream &operator<<(std::ostream &os, const Outcome &r)
{
  return os << "status " << r.status << " out [" << r.out.toStdString() << "] err [" << r.err.toStdString() << "]";
}

class ZephScript : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  Outcome run(const QStringList &arguments, const QString &program = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephscript"))
  {
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Outcome r;
    if (!process.waitForFinished(60000))
      return r;
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
  }

  void write(const char *name, const QByteArray &text)
  {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QTemporaryDir dir;
};

TEST_F(ZephScript, UsageWithoutArgumentsOrWithHelp)
{
  const QString link = dir.filePath(QStringLiteral("zs"));
  ASSERT_TRUE(QFile::link(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephscript"), link));
  const Outcome runs[] = {run({}), run({QStringLiteral("-help")}), run({}, link)};
  for (const Outcome &r : runs) {
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_TRUE(r.out.isEmpty()) << r;
    const QStringList lines = QString::fromUtf8(r.err).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 9) << r;
    EXPECT_TRUE(lines[0].contains(QLatin1String("ZephScript - Release "))) << r;
    const int usage = int(lines.indexOf(QStringLiteral("Usage: zephscript [options] script")));
    ASSERT_GT(usage, 0) << r;
    EXPECT_EQ(lines[usage - 1], QString());
    const QStringList options = {QString(), QStringLiteral("  -define 'variable'='value'  Define a global variable"),
                                 QStringLiteral("  -help                       Print options help"),
                                 QStringLiteral("  -load 'file'                Load a script file"),
                                 QStringLiteral("  -verbose                    Produce verbose output"),
                                 QString()};
    EXPECT_EQ(lines.mid(usage + 1, options.size()), options) << r;
    if (&r != &runs[1]) {
      EXPECT_EQ(lines.mid(usage + 1 + int(options.size())), QStringList({QString()})) << r;
      continue;
    }
    // -help goes on with the host objects and every method of each, as
    // the scripts' own context has them.
    const QStringList rest = lines.mid(usage + 1 + int(options.size()));
    ASSERT_FALSE(rest.isEmpty()) << r;
    EXPECT_EQ(rest.first(), QStringLiteral("Host objects and their methods:")) << r;
    for (const char *line : {"WScript", "  WScript.Echo() (1 arguments)", "MVSys", "  MVSys.appendStringToFile(",
                             "  MVSys.exit(", "BinaryFile", "  BinaryFile.save(path) saves binary file to path.",
                             "ElfFile", "  ElfFile.save(path) saves Elf file to path."})
      EXPECT_TRUE(std::any_of(rest.begin(), rest.end(), [&](const QString &l) { return l.startsWith(QLatin1String(line)); }))
        << line << "\n" << r;
    EXPECT_FALSE(QString::fromUtf8(r.err).contains(QLatin1Char('<'))) << "markup left in the help texts\n" << r;
  }
}

TEST_F(ZephScript, DefinitionsFilesAndScriptText)
{
  write("lib.js", "var fromLib = 'lib';\n");
  const struct
  {
    QStringList arguments;
    const char *out;
  } cases[] = {
    {{"-define", "a=b=c", "-load", "lib.js", "WScript.Echo(a)"}, "b"},
    {{"-define", "a", "WScript.Echo('[' + a + ']')"}, "[]"},
    {{"-load", "lib.js", "WScript.Echo(fromLib)"}, "lib"},
    {{"var x = 1 +", "2; WScript.Echo(x)"}, "3"},
    {{"WScript.Echo('a')", "WScript.Echo('b')"}, "ab"},
    {{"WScript.Echo('Grüße, 日本 ✓')"}, "Grüße, 日本 ✓"},
    {{"WScript.Echo(typeof MVSys.exit + typeof MVSys.run + typeof BinaryFile.load + typeof ElfFile.load)"},
     "functionfunctionfunctionfunction"},
    {{"WScript.Echo(MVSys.exit.length + ' ' + MVSys.exit.help)"},
     "1 <b>MVSys.exit(status)</b> terminates ZephScript with exit code <i>status</i>."},
    // Without a terminal nobody can answer: no.
    {{"WScript.Echo(MVSys.popup('Continue?'))"}, "false"},
    // A script's errors that it catches itself don't end the run.
    {{"try { null.x } catch (e) { WScript.Echo('caught') }"}, "caught"},
    {{"-load", "lib.js"}, ""},
  };
  for (const auto &c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 0) << c.arguments.join(QLatin1Char(' ')).toStdString() << ": " << r;
    EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8(c.out)) << r;
    EXPECT_TRUE(r.err.isEmpty()) << r;
  }
}

TEST_F(ZephScript, ExitEndsAtOnceAndKeepsTheLowByte)
{
  write("exit.js", "WScript.Echo('before ');\nMVSys.exit(3);\nWScript.Echo('after');\n");
  write("later.js", "MVSys.writeStringToFile('later-ran', 'x');\n");
  Outcome r = run({QStringLiteral("-load"), QStringLiteral("exit.js"), QStringLiteral("-load"), QStringLiteral("later.js"),
               QStringLiteral("MVSys.writeStringToFile('text-ran', 'x')")});
  EXPECT_EQ(r.status, 3) << r;
  EXPECT_EQ(r.out, QByteArray("before ")) << r;
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("later-ran"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("text-ran"))));

  const struct
  {
    const char *text;
    int status;
  } cases[] = {{"MVSys.exit(256)", 0}, {"MVSys.exit(257)", 1}, {"MVSys.exit()", 0}, {"MVSys.exit('x')", 0}, {"MVSys.exit(-1)", 255}};
  for (const auto &c : cases)
    EXPECT_EQ(run({QString::fromLatin1(c.text)}).status, c.status) << c.text;
}

TEST_F(ZephScript, ErrorsEndWithStatusOne)
{
  write("bad.js", "var ok = 1;\nvar = 2;\n");
  write("throws.js", "var a = 1;\nvar b = 2;\nnoSuchFunction();\n");
  const struct
  {
    QStringList arguments;
    const char *first;
    const char *where;  // text of the second line, or null for none
  } cases[] = {
    {{"throw new Error('x')"}, "error: x", "(command line):1"},
    {{"var a = 1;", "throw new Error('on two')"}, "error: on two", "(command line):2"},
    {{"throw 5"}, "error: uncaught exception - 5", nullptr},
    {{"-load", "f.js"}, "error: cannot load f.js", nullptr},
    {{"-load", "bad.js"}, "error: ", "bad.js:2"},
    {{"-load", "throws.js", "WScript.Echo('not reached')"}, "error: ", "throws.js:3"},
    {{"function f() { return f(); } f()"}, "error: virtual machine stack too small", nullptr},
    {{"-nonsense"}, "", nullptr},
  };
  for (const auto &c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_TRUE(r.out.isEmpty()) << r;
    const QStringList lines = r.errLines();
    ASSERT_FALSE(lines.isEmpty()) << r;
    if (QByteArray(c.first) == "error: ")
      EXPECT_TRUE(lines[0].startsWith(QLatin1String("error: ")) && lines[0].size() > 7) << r;
    else if (*c.first)
      EXPECT_EQ(lines[0], QString::fromUtf8(c.first)) << r;
    if (c.where) {
      ASSERT_EQ(lines.size(), 2) << r;
      EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.where))) << r;
    } else if (*c.first) {
      EXPECT_EQ(lines.size(), 1) << r;
    }
  }
}

// On a terminal popup asks with "[y/n]" until it has an answer; script(1)
// gives the program a terminal.
TEST_F(ZephScript, PopupAsksOnATerminal)
{
  const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
  if (script.isEmpty())
    GTEST_SKIP() << "script(1) is not installed";
  const struct
  {
    const char *input;
    const char *answer;
    int prompts;
  } cases[] = {{"y\n", "true", 1}, {"n\n", "false", 1}, {"maybe\nyes\n", "true", 2}, {"", "false", 1}};
  for (const auto &c : cases) {
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // The program's path reaches the shell script(1) starts through the
    // environment, so blanks and quotes in it stay.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEPHSCRIPT"), QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephscript"));
    process.setProcessEnvironment(environment);
    process.start(script, {QStringLiteral("-qec"),
                           QStringLiteral("\"$ZEPHSCRIPT\" 'WScript.Echo(\"=\" + MVSys.popup(\"Go on?\"))'"),
                           QStringLiteral("/dev/null")});
    process.write(c.input);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral("Go on? [y/n] ")), c.prompts) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QLatin1Char('=') + QString::fromLatin1(c.answer))) << out.toStdString();
  }
}

TEST_F(ZephScript, VerboseNamesEachStep)
{
  write("lib.js", "var fromLib = 1;\n");
  const Outcome r = run({QStringLiteral("-verbose"), QStringLiteral("-define"), QStringLiteral("a=b"), QStringLiteral("-load"),
                     QStringLiteral("lib.js"), QStringLiteral("WScript.Echo(a)")});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_EQ(r.out, QByteArray("defining: a=b\nloading: lib.js\nexecuting: WScript.Echo(a)\nb")) << r;
}

// Output that never reaches its file is a failed run: status 1 (or the
// script's own status) and a line on standard error that says so.
TEST_F(ZephScript, LostOutputIsAFailedRun)
{
  if (!QFileInfo::exists(QStringLiteral("/dev/full")))
    GTEST_SKIP() << "no /dev/full";
  const struct
  {
    const char *script;
    int status;
  } cases[] = {
      {"WScript.Echo('hello')", 1},
      {"for (var i = 0; i < 20000; i++) WScript.Echo('line ' + i + '\\n')", 1},
      {"WScript.Echo('bye'); MVSys.exit(0)", 1},
      {"WScript.Echo('bye'); MVSys.exit(3)", 3},
  };
  for (const auto &c : cases) {
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephscript"), {QString::fromLatin1(c.script)});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.script;
    EXPECT_EQ(process.exitCode(), c.status) << c.script;
    EXPECT_EQ(process.readAllStandardError(), QByteArray("error: cannot write standard output: No space left on device\n")) << c.script;
  }
  // Output that arrives is no failure.
  const Outcome r = run({QStringLiteral("WScript.Echo('hello')")});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_EQ(r.out, QByteArray("hello")) << r;
}

// A NUL in the script's text does not end the error message.
TEST_F(ZephScript, ErrorMessagesKeepEveryByte)
{
  write("nul.js", QByteArrayLiteral("throw new Error('before\0after');\n"));
  Outcome r = run({QStringLiteral("-load"), QStringLiteral("nul.js")});
  EXPECT_EQ(r.status, 1) << r;
  EXPECT_EQ(r.err, QByteArrayLiteral("error: before\0after\n  at nul.js:1: throw new Error('before\0after');\n")) << r;
  // A line of the script that holds a NUL, reported with an error.
  write("line.js", QByteArrayLiteral("var s = 'a\0b'; s.x.y = 1;\n"));
  r = run({QStringLiteral("-load"), QStringLiteral("line.js")});
  EXPECT_EQ(r.status, 1) << r;
  EXPECT_TRUE(r.err.contains(QByteArrayLiteral("var s = 'a\0b'; s.x.y = 1;"))) << r;
  EXPECT_TRUE(r.err.endsWith('\n')) << r;
}

// A lone argument naming an existing .js file runs that file, as -load does;
// any other text is the script.
TEST_F(ZephScript, ALoneScriptFileNameRunsTheFile)
{
  write("job.js", "WScript.Echo('ran ' + (1 + 2));\n");
  Outcome r = run({QStringLiteral("job.js")});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_EQ(r.out, QByteArray("ran 3")) << r;
  r = run({dir.filePath(QStringLiteral("job.js"))});
  EXPECT_EQ(r.out, QByteArray("ran 3")) << r;
  // A file that throws ends the run as a loaded one does.
  write("bad.js", "throw new Error('from the file');\n");
  r = run({QStringLiteral("bad.js")});
  EXPECT_EQ(r.status, 1) << r;
  EXPECT_EQ(r.err, QByteArray("error: from the file\n  at bad.js:1: throw new Error('from the file');\n")) << r;
  // Not a lone argument, not a file, or not .js: script text.
  r = run({QStringLiteral("var job = {js: 5};"), QStringLiteral("WScript.Echo(job.js)")});
  EXPECT_EQ(r.out, QByteArray("5")) << r;
  // A lone .js name that names no file fails as script text, and the
  // message says how a file is run.
  r = run({QStringLiteral("missing.js")});
  EXPECT_EQ(r.status, 1) << r;
  EXPECT_EQ(r.errLines().value(0), QStringLiteral("error: can't convert undefined to an object")) << r;
  EXPECT_EQ(r.errLines().value(2), QStringLiteral("note: the arguments are script text; -load runs a file (zephscript -load missing.js)")) << r;
}

} // namespace
