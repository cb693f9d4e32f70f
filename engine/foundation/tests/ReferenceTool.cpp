#include "ReferenceTool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace ReferenceTool {

std::string requireTool(const char *name)
{
  QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
  if (path.isEmpty())
    ADD_FAILURE() << "reference tool \"" << name << "\" is not installed; install it to run this test";
  return path.toStdString();
}

std::string runTool(const std::vector<std::string> &command, const std::string &input)
{
  if (command.empty() || command[0].empty())
  {
    ADD_FAILURE() << "no reference tool to run";
    return std::string();
  }
  QStringList arguments;
  for (size_t i = 1; i < command.size(); ++i)
    arguments << QString::fromStdString(command[i]);
  QProcess process;
  process.start(QString::fromStdString(command[0]), arguments);
  if (!process.waitForStarted(10000))
  {
    ADD_FAILURE() << "cannot start " << command[0];
    return std::string();
  }
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  if (!process.waitForFinished(30000))
  {
    process.kill();
    process.waitForFinished(1000);
    ADD_FAILURE() << command[0] << " timed out";
    return std::string();
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    ADD_FAILURE() << command[0] << " failed: " << process.readAllStandardError().toStdString();
  QByteArray out = process.readAllStandardOutput();
  return std::string(out.constData(), static_cast<size_t>(out.size()));
}

} // namespace ReferenceTool
