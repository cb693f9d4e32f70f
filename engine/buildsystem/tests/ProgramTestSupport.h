// Helpers of the tests that run the build-time generators as a user would.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace programtest {

struct ToolRun
{
  int status = -1;
  QByteArray out, err;
};

// Runs the program and collects its status and both output streams; a
// program that does not end in time is killed (status -1).
inline ToolRun run(const QString &program, const QStringList &arguments, const QString &directory = QString(),
                   int timeoutMilliseconds = 120000)
{
  QProcess p;
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  p.start(program, arguments);
  ToolRun r;
  if (!p.waitForFinished(timeoutMilliseconds)) {
    p.kill();
    p.waitForFinished();
    r.err = "did not finish in time";
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// A word for a command line sh reads (make hands its recipes to sh): the
// text in single quotes, each single quote in it written as '\''.
inline QString shellWord(const QString &text)
{
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The words of a listed command line as sh reads them (none when sh cannot
// read the line): the listing quotes the words that need it, such as paths
// with blanks or parentheses.
inline QStringList shellWords(const QString &line)
{
  const ToolRun r = run("/bin/sh", {"-c", "set -f; for w in " + line + "; do printf '%s\\n' \"$w\"; done"});
  if (r.status != 0)
    return {};
  return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

// The program a listed command line runs when the line names it by its
// path (plain or quoted): its first word as sh reads it.  Other lines (the
// messages, "rm ...") give none.
inline QString shownProgram(const QString &line)
{
  const QString t = line.trimmed();
  if (!t.startsWith('/') && !t.startsWith('\''))
    return QString();
  return shellWords(t).value(0);
}

inline QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &text)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A generator given its input as its output: `text` written as input.xml
// in `dir` with a hard link linked.xml beside it, and the three ways of
// naming that input as the output (the same name, another spelling of it,
// the hard link).  Each case is the arguments and the output file the
// refusal names.
struct SameFileCase
{
  QStringList arguments;
  QString output;
};

struct SameFileInput
{
  QString input;
  std::vector<SameFileCase> cases;
};

inline SameFileInput sameFileInput(const QTemporaryDir &dir, const QByteArray &text)
{
  SameFileInput made;
  made.input = dir.filePath("input.xml");
  const QString hardLink = dir.filePath("linked.xml"), dotted = dir.path() + QStringLiteral("/./input.xml");
  EXPECT_TRUE(writeFile(made.input, text));
  EXPECT_EQ(::link(made.input.toLocal8Bit().constData(), hardLink.toLocal8Bit().constData()), 0);
  made.cases = {{{made.input, made.input}, made.input}, {{made.input, dotted}, dotted}, {{hardLink, made.input}, made.input}};
  return made;
}

// Each case fails with "<prefix> the output file <output> is the input
// file; it is left as it is" and the input stays byte for byte `text`.
inline void expectOutputsThatAreTheInputRefused(const QString &program, const QString &prefix,
                                                const SameFileInput &same, const QByteArray &text)
{
  for (const SameFileCase &c : same.cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ToolRun r = run(program, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(),
              QStringLiteral("%1 the output file %2 is the input file; it is left as it is\n")
                  .arg(prefix, c.output)
                  .toStdString());
    EXPECT_EQ(readFile(same.input), text);
  }
}

} // namespace programtest
