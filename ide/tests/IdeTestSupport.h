#pragma once

#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

inline QString installedProgram(const char *name)
{
  return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/") + QLatin1String(name);
}

struct ProcessResult
{
  int status = -1;
  bool finished = false;
  QString output; // standard output and error
};

// Runs a program as a user would, with a private root user directory.
inline ProcessResult runProgram(const QString &program, const QStringList &arguments, const QString &home,
                                const QStringList &extraEnvironment = {}, int timeoutMs = 60000)
{
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_RUNTIME_DIR", home + "/run");
  env.insert("MORVALEN_ROOT_USER_DIR", home + "/user");
  QDir().mkpath(home + "/run");
  // A runtime directory must be the user's alone, or Qt takes another.
  QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  for (const QString &entry : extraEnvironment)
    env.insert(entry.section('=', 0, 0), entry.section('=', 1));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ProcessResult result;
  result.finished = process.waitForFinished(timeoutMs);
  if (!result.finished) {
    process.kill();
    process.waitForFinished();
  }
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.output = QString::fromLocal8Bit(process.readAll());
  return result;
}

// Settings of a test are never saved on a timer.
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// The main window as sarnel makes it: every dock window, the saved layout
// and the wiring of its commands.
inline TolmWindow *makeMainWindow(GUIBuilder &builder)
{
  auto *window = new TolmWindow(&builder, QString());
  createDockWindows(window);
  window->loadGUIConfiguration();
  window->makeConnections();
  return window;
}
