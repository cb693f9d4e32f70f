// Helpers of the tests that run the build-time generators as a user would.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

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

} // namespace programtest
