#pragma once

#include "IdeTestSupport.h"
#include "RecordingOpener.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QAction>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

class ProjectElement;

// A program's standard output, trimmed, after it ran (a minute at most), in
// the directory when one is given.
QString toolOutput(const QString &program, const QStringList &arguments, const QString &directory = QString());

// git's standard output of a command run in the directory.
QString gitOutput(const QString &directory, const QStringList &arguments);

// Commits of a test's git repositories are made by "Test", without the
// system's git configuration.
void useTestGitIdentity();

// The names of an editor exported at each second from before to after, as
// date(1) writes them in the C locale: "dd-MMM-yy hh-mm-ss.txt".
void exportNames(qint64 before, qint64 after, QStringList &names);

// The last of the actions (a menu's or a window's) with the object name,
// or null.
QAction *actionNamed(const QList<QAction *> &actions, const char *name);

// The last of the actions whose text, without its '&', is the title, or
// null.
QAction *actionTitled(const QList<QAction *> &actions, const char *title);

// A menu text without its '&' and the blanks around it.
QString plain(QString text);

// The action of a menu bar path of texts (mnemonics left out), or null;
// each menu on the way is filled as it is when it opens.
QAction *menuAction(QMenuBar *bar, const QStringList &path);

// The IDE as sarnel starts it, for a test of its main window: the system
// macros, the ARM settings under a private root user directory (never
// saved), message boxes answered by the fixture's answerer and the GUI
// description loaded. A fixture derives from this, calls setUpIde() from
// its SetUp, makes window_ (makeWindow() for the usual one) and calls
// tearDownIde() (or deletes its window and calls restoreIde()) from its
// TearDown.
class IdeTestFixture : public ::testing::Test
{
protected:
  // Everything but the window; the answerer replaces the current one until
  // restoreIde().
  void setUpIde(TolmMessageBox::Answerer answerer);
  // The main window as sarnel makes it, with the given project templates.
  void makeWindow(const QString &templates = QString());
  // Deletes the window, then restoreIde().
  void tearDownIde();
  // The answerer, settings and root user directory as they were before.
  void restoreIde();

  // An answerer that records every box as its title, the separator and its
  // text in boxes and answers what answer() gives.
  static TolmMessageBox::Answerer recordingAnswerer(QStringList &boxes, const QString &separator,
                                                    std::function<int()> answer);

  // Opens a copy of the solution's directory under the root directory and
  // makes the project, with the configuration, active, built with the
  // installation's tool chain; sample_, project_ and elf_ tell where.
  void open(const QString &directory, const QString &solution, const char *project, const char *configuration);
  // The two halves of open(): the copy (sample_), then the solution opened
  // with the project active (project_), without elf_.
  void copySample(const QString &directory);
  void activate(const QString &solution, const char *project, const char *configuration);

  // A debug session: true once the window shows a stop.
  virtual bool waitForStop();
  // From idle, starts the active project's session; true once it stops.
  bool startToStop();
  // The innermost frame's address and function (0 and "" with none).
  uint32_t pc();
  QString function();

  static QAction *command(const char *name);
  // Triggers the command, which must be there and enabled.
  void trigger(const char *name);

  QTemporaryDir root_;
  QString before_, sample_, elf_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  TolmMessageBox::Answerer answerer_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  ProjectElement *project_ = nullptr;
};
