#pragma once

// Running the installed zephload as a user would: from install/bin, with a
// user-data directory of the test's own, its output and exit status caught.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "EnvironmentSettings.h"
#include "Settings.h"

#include <functional>

#include <gtest/gtest.h>

namespace zephloadtest {

inline QString installedProgram(const char *name)
{
  return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/") + QLatin1String(name);
}

struct ProgramRun
{
  int status = -1;
  QString out;
  QString err;
  bool finished = false;
};

// The program with the arguments, in the directory, its standard input
// closed; a run that outlives the time limit is killed and reported.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments, const QString &directory,
                      const QString &userDirectory, int milliseconds = 120000, const QByteArray &input = QByteArray())
{
  QProcess p;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("MORVALEN_ROOT_USER_DIR"), userDirectory);
  // The sanitizer's leak report would mix with the program's own messages
  // only on a leak; it still fails the run then.
  p.setProcessEnvironment(environment);
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  p.start(program, arguments);
  ProgramRun run;
  if (!p.waitForStarted(10000))
    return run;
  if (!input.isEmpty())
    p.write(input);
  p.closeWriteChannel();
  run.finished = p.waitForFinished(milliseconds);
  if (!run.finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(p.readAllStandardError());
  return run;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The user's settings that zephload reads at start, written as the
// settings themselves save them.
inline void writeUserSettings(const QString &userDirectory, const QList<QPair<QString, QString>> &settings)
{
  class NoSaving : public EnvironmentSettings::SaveScheduler
  {
  public:
    void start(int, std::function<void()>) override {}
  };
  EnvironmentSettings::setRootUserDirectory(userDirectory);
  {
    EnvironmentSettings store(new NoSaving);
    store.setSaveEnabled(true);
    for (const auto &setting : settings)
      store.settingsFile(1)->setValue(setting.first, setting.second);
    store.saveSettings();
  }
  EnvironmentSettings::setRootUserDirectory(QString());
}

// Copies the files of a test solution into the directory and builds its
// Debug configuration with the installed zephbuild over the ARM toolchain;
// an empty text, or what went wrong.
inline QString buildTestSolution(const QString &sourceDirectory, const QStringList &files, const QString &solution,
                                 const QString &directory, const QString &configuration = QStringLiteral("Debug"))
{
  const QString gcc = QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc"));
  if (gcc.isEmpty())
    return QStringLiteral("arm-none-eabi-gcc is not installed");
  for (const QString &name : files)
    QFile::copy(sourceDirectory + QLatin1Char('/') + name, directory + QLatin1Char('/') + name);
  const ProgramRun build = runProgram(
      installedProgram("zephbuild"),
      {QStringLiteral("-gcc"), QStringLiteral("-D"), QStringLiteral("ARMGCCDIR=") + QFileInfo(gcc).absolutePath(),
       QStringLiteral("-D"), QStringLiteral("ARMGCCPREFIX=arm-none-eabi-"), QStringLiteral("-config"),
       configuration, solution},
      directory, directory + QStringLiteral("/user"));
  if (build.status != 0)
    return QStringLiteral("zephbuild failed: ") + build.out + build.err;
  return QString();
}

} // namespace zephloadtest
