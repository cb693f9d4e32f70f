#pragma once

#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "GuiTestSupport.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
inline ProcessResult runProgramOnce(const QString &program, const QStringList &arguments, const QString &home,
                                    const QStringList &extraEnvironment, int timeoutMs)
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

// The same, where xvfb-run -a -n N runs it under a display of its own:
// xvfb-run takes the first display from N on whose lock file is missing,
// which another test's server may take at the same moment; the program
// then cannot connect to its display, no fault of its own, and runs again
// from another number (at most three times).
inline ProcessResult runProgram(const QString &program, const QStringList &arguments, const QString &home,
                                const QStringList &extraEnvironment = {}, int timeoutMs = 60000)
{
  QStringList args = arguments;
  ProcessResult result;
  for (int attempt = 0; attempt < 3; ++attempt) {
    result = runProgramOnce(program, args, home, extraEnvironment, timeoutMs);
    const int n = args.indexOf("-n");
    if (program != "xvfb-run" || n < 0 || n + 1 >= args.size() ||
        !result.output.contains("could not connect to display"))
      break;
    args[n + 1] = QString::number(200 + (args[n + 1].toInt() + 131) % 700);
  }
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

// The main window with its dock windows in the Standard perspective over a
// copy of the example solution, with settings under a private root user
// directory; message boxes are answered from a queue (OK when it is empty)
// and recorded as "title|text".
class SampleSolutionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                       work_.path()}),
              0);
    solution_ = work_.path() + "/hello/hello.kqp";
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.windowTitle() + "|" + box.text();
      return answers_.isEmpty() ? int(TolmDialog::Ok) : answers_.takeFirst();
    });
  }
  void TearDown() override
  {
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  QString file(const char *name) const { return work_.path() + "/hello/" + name; }
  static QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); }
  QStringList titles() const
  {
    QStringList list;
    for (QWidget *e : window_->editors())
      list << e->windowTitle();
    return list;
  }

  QTemporaryDir root_, work_;
  QString before_, solution_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  QList<int> answers_;
  QStringList boxes_;
};
