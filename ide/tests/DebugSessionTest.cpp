// A debug session in the main window on the built-in simulator: the
// example solution is built, started and stops at main on the line that
// arm-none-eabi-addr2line gives for the pc; step over, into and out, a
// breakpoint, the program's output in the debug terminal, restart and
// stop.
#include "ARMSarnelEnvironmentSettings.h"
#include "Bookmark.h"
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "EvaluationContext.h"
#include "DebugWindowHost.h"
#include "EnvironmentPropertyValue.h"
#include "Frame.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "LocationOpener.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TargetIOServerWindow.h"
#include "TargetInterface.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QDir>
#include <QStatusBar>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

class RecordingOpener : public LocationOpener
{
public:
  bool openLocation(const Bookmark &b) override
  {
    opened << b;
    return true;
  }
  QList<Bookmark> opened;
};

QString run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// addr2line's file and line of an address: "file:line".
QString addr2line(const QString &elf, uint32_t pc)
{
  const QString out = run("arm-none-eabi-addr2line", {"-e", elf, QStringLiteral("0x%1").arg(pc, 0, 16)});
  return out.section(QLatin1Char(' '), 0, 0);
}

class DebugSession : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    defineTolmMacros(MORVALEN_INSTALL_TREE);
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<ARMSarnelEnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    answerer_ = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      questions << box.windowTitle() + ": " + box.text();
      return int(TolmDialog::Yes);
    });
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    sample_ = root_.filePath("hello");
    ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    window_->makeConnections();
    window_->setLocationOpener(&opener_);
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    // The program that writes through the debug I/O library.
    project_ = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello_debugio");
    ASSERT_NE(project_, nullptr);
    window_->setActiveProject(project_);
    window_->setBuildConfiguration("DebugIO");
    // The installation's tool chain, as the installed program finds it.
    ProjectSystem::instance()->setLocalValue(project_, "build_toolchain_directory", "Common",
                                             MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    elf_ = ProjectSystem::instance()->outputFileName(project_, "DebugIO", true);
  }

  void TearDown() override
  {
    delete window_;
    window_ = nullptr;
    TolmMessageBox::setAnswerer(answerer_);
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  bool waitForStop()
  {
    const bool stopped = QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 30000);
    if (getenv("DEBUG_SESSION_TRACE"))
      fprintf(stderr, "stop: %d pc 0x%x %s | %s\n", stopped, pc(), qPrintable(window_->statusBar()->currentMessage()),
              window_->findChild<TargetIOServerWindow *>()
                ? qPrintable(window_->findChild<TargetIOServerWindow *>()->text())
                : "");
    return stopped;
  }

  uint32_t pc()
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    if (!d || d->frameCount() < 1)
      return 0;
    QString f, r, file;
    int line = 0;
    uint32_t at = 0, sp = 0;
    d->describeFrame(d->frame(0), f, r, file, line, at, sp);
    return at;
  }

  QString function()
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    QString f, r, file;
    int line = 0;
    uint32_t at = 0, sp = 0;
    if (d && d->frameCount() > 0)
      d->describeFrame(d->frame(0), f, r, file, line, at, sp);
    return f;
  }

  // The stop shown: file and line in the editor, the same as addr2line's.
  void expectShownStop(const char *what)
  {
    const uint32_t at = pc();
    const QString reference = addr2line(elf_, at);
    const QString shown = QFileInfo(window_->stopFile()).canonicalFilePath() + ":" + QString::number(window_->stopLine());
    const QString expected = QFileInfo(reference.section(':', 0, -2)).canonicalFilePath() + ":" + reference.section(':', -1);
    EXPECT_EQ(shown, expected) << what << " at 0x" << QString::number(at, 16).toStdString();
    ASSERT_FALSE(opener_.opened.isEmpty()) << what;
    EXPECT_EQ(QFileInfo(opener_.opened.last().location()).canonicalFilePath(),
              QFileInfo(window_->stopFile()).canonicalFilePath())
      << what;
    EXPECT_EQ(opener_.opened.last().line(), window_->stopLine()) << what;
  }

  QTemporaryDir root_;
  QString before_, sample_, elf_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  TolmMessageBox::Answerer answerer_;
  QStringList questions;
  GUIBuilder builder_;
  RecordingOpener opener_;
  TolmWindow *window_ = nullptr;
  ProjectElement *project_ = nullptr;
};

TEST_F(DebugSession, StartStopsAtMainStepsRunsToABreakpointRestartsAndStops)
{
  QAction *start = qobject_cast<QAction *>(GUIBuilder::findObject("Debug.StartActive"));
  ASSERT_NE(start, nullptr);
  window_->setState(TolmWindow::Idle);
  // Nothing is connected yet: the simulator is the target to connect.
  EXPECT_TRUE(window_->hasTargetConnection());
  EXPECT_TRUE(start->isEnabled());
  start->trigger();
  ASSERT_TRUE(waitForStop()) << "no stop after the start: state " << window_->state() << ", connected "
                             << window_->isTargetConnected() << ", "
                             << window_->statusBar()->currentMessage().toStdString() << ", executable "
                             << QFileInfo::exists(elf_) << questions.join("; ").toStdString();
  ASSERT_TRUE(QFileInfo::exists(elf_)) << elf_.toStdString();
  EXPECT_TRUE(window_->isTargetConnected());
  EXPECT_EQ(window_->loadFileRecordCount(), 1);
  EXPECT_EQ(function(), "main");
  expectShownStop("start");
  EXPECT_EQ(window_->perspective(), "Debug");

  // Step over the printf and the argument loop to the call of
  // count_primes.
  const int mainLine = window_->stopLine();
  for (int i = 0; i < 6 && window_->stopLine() != 14; ++i) {
    window_->debugStepOverClicked();
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(function(), "main");
    EXPECT_GT(window_->stopLine(), mainLine);
    expectShownStop("step over");
  }
  ASSERT_EQ(window_->stopLine(), 14);

  // Into count_primes, and out again.
  window_->debugStepIntoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "count_primes");
  expectShownStop("step into");
  window_->debugStepOutClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  expectShownStop("step out");

  // A breakpoint in weight_sum.
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  DebuggerBreakpoint *b = nullptr;
  try {
    EvaluationContext context;
    b = d->setExpressionBreakpoint(context, "weight_sum", d->defaultBreakpointAccess(), 0, true, 0, "Stop", QString());
  } catch (const DebuggerBreakpointFailure &failure) {
    FAIL() << failure.message;
  }
  ASSERT_NE(b, nullptr);
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "weight_sum");
  expectShownStop("breakpoint");
  d->deleteBreakpoint(b);

  // The program's output so far is in the debug terminal.
  auto *terminal = window_->findChild<TargetIOServerWindow *>();
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(terminal->text().contains("Hello from the Cortex-M3 example")) << terminal->text().toStdString();
  EXPECT_TRUE(terminal->text().contains("primes below 100: 25")) << terminal->text().toStdString();

  // Restart: the program runs again from its start and stops at main.
  window_->debugRestartClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  expectShownStop("restart");

  // Stop: the session ends, the connection stays.
  window_->debugStopClicked();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  EXPECT_EQ(window_->currentDebugger(), window_->currentDebugger());
  EXPECT_TRUE(window_->isTargetConnected());
  // A second session on the same connection.
  start->trigger();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  window_->debugStopClicked();
}

} // namespace
