// The main window built from the shipped GUI description: its state, the
// window list, messages to the user, the commands it carries out and its
// timers.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FluentRibbon.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "MessageBoxTitleLabel.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// A private user directory, the environment options and the frame from
// the shipped description.
class MainWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSave);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_);
    window_->loadGUIConfiguration();
  }
  void TearDown() override
  {
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  EnvironmentPropertyValue *option(const char *key) { return settings_->option(QString::fromLatin1(key)); }
  TolmStatusBar *status() { return static_cast<TolmStatusBar *>(window_->statusBar()); }
  static QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
};

} // namespace

TEST_F(MainWindow, HasNoStateUntilConnectedThenIsIdle)
{
  EXPECT_EQ(window_->state(), TolmWindow::NoState);
  EXPECT_EQ(int(TolmWindow::NoState), 4);
  window_->makeConnections();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  window_->setState(TolmWindow::Stopped);
  EXPECT_EQ(window_->state(), 3);
  // Connecting again keeps a state that was set.
  window_->makeConnections();
  EXPECT_EQ(window_->state(), TolmWindow::Stopped);
}

TEST_F(MainWindow, WindowListHasTwentyHiddenEntriesAndTheNoEditorsEntry)
{
  const QList<TolmAction *> &list = TolmWindow::windowListActions();
  ASSERT_EQ(list.size(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(list[i]->objectName(), QStringLiteral("(ShowWindow%1)").arg(i + 1));
    EXPECT_EQ(list[i]->index(), i);
    EXPECT_TRUE(list[i]->isCheckable()) << i;
    EXPECT_FALSE(list[i]->isVisible()) << i;
  }
  TolmAction *none = window_->noOpenEditorsAction();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->objectName(), "WindowNoOpenEditors");
  EXPECT_EQ(none->text(), "(No Open Editors)");
  EXPECT_FALSE(none->isEnabled());
  EXPECT_FALSE(none->isVisible());
}

TEST_F(MainWindow, MessagesGoToTheStatusBarByKind)
{
  window_->showError("no target");
  EXPECT_EQ(status()->messageText(), "no target");
  EXPECT_EQ(status()->messageKind(), TolmStatusBar::Error);
  // An empty message clears the error field before anything else.
  window_->showMessage(QString());
  EXPECT_EQ(status()->messageKind(), TolmStatusBar::Plain);
  EXPECT_TRUE(status()->messageText().isEmpty());
  window_->showWarning("low stack");
  EXPECT_EQ(status()->messageText(), "low stack");
  EXPECT_EQ(status()->messageKind(), TolmStatusBar::Warning);
  status()->removeMessage();
  window_->showNote("built");
  EXPECT_EQ(status()->currentMessage(), "built");
  // The window's message signal reaches the status bar.
  emit window_->message("from a pane");
  EXPECT_EQ(status()->currentMessage(), "from a pane");
}

TEST_F(MainWindow, DisplayErrorUsesABoxOrTheStatusBarBySetting)
{
  struct Shown
  {
    QString caption, heading, text;
  };
  QList<Shown> boxes;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes.append({box.windowTitle(), box.headingLabel() ? box.headingLabel()->text() : QString(), box.text()});
    return int(TolmMessageBox::Ok);
  });
  window_->show();
  ASSERT_TRUE(window_->statusBar()->isVisible());
  // Mode 0: a message box.
  option("Environment/Error Display Mode")->setValue(0);
  window_->displayError("<p>Cannot connect</p>");
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].caption, QString::fromUtf8(tolmName()));
  EXPECT_EQ(boxes[0].heading, "Error reported");
  EXPECT_EQ(boxes[0].text, "<p>Cannot connect</p>");
  // The status-bar mode: paragraphs become blanks, no box.
  option("Environment/Error Display Mode")->setValue(1);
  window_->displayError("<p>Cannot connect</p>");
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(status()->messageText(), " Cannot connect</p>");
  EXPECT_EQ(status()->messageKind(), TolmStatusBar::Error);
  // The status-bar mode with the status bar hidden: still a box.
  option("Environment/Status Bar")->setValue(false);
  EXPECT_FALSE(window_->statusBar()->isVisible());
  window_->displayError("lost");
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1].text, "lost");
}

TEST_F(MainWindow, CommandsRunTheirSlots)
{
  window_->makeConnections();
  window_->show();
  ASSERT_FALSE(window_->toolBars().isEmpty());

  // Tool bars.
  command("HideAllToolbars")->trigger();
  for (TolmToolBar *bar : window_->toolBars())
    EXPECT_FALSE(bar->isVisible()) << bar->objectName();
  command("ShowAllToolbars")->trigger();
  for (TolmToolBar *bar : window_->toolBars())
    EXPECT_TRUE(bar->isVisible()) << bar->objectName();

  // Browser text size: (value + 1) mod 5, (value + 4) mod 5 and the five
  // fixed sizes, largest 4 down to smallest 0.
  EnvironmentPropertyValue *size = option("Environment/Browser/Text Size");
  ASSERT_NE(size, nullptr);
  struct Row
  {
    int before;
    const char *command;
    int after;
  };
  const Row rows[] = {{0, "BrowserIncreaseTextSize", 1}, {4, "BrowserIncreaseTextSize", 0},
                      {0, "BrowserDecreaseTextSize", 4}, {3, "BrowserDecreaseTextSize", 2},
                      {0, "BrowserLargestTextSize", 4},  {0, "BrowserLargerTextSize", 3},
                      {0, "BrowserMediumTextSize", 2},   {4, "BrowserSmallerTextSize", 1},
                      {4, "BrowserSmallestTextSize", 0}};
  for (const Row &row : rows) {
    size->setValue(row.before);
    ASSERT_EQ(size->intValue(), row.before);
    QAction *action = command(row.command);
    ASSERT_NE(action, nullptr) << row.command;
    EXPECT_TRUE(action->isEnabled()) << row.command;
    action->trigger();
    EXPECT_EQ(size->intValue(), row.after) << row.command << " from " << row.before;
  }

  // The status bar follows its setting, which the commands change.
  EnvironmentPropertyValue *shown = option("Environment/Status Bar");
  command("HideStatusBar")->trigger();
  EXPECT_FALSE(shown->toBool());
  EXPECT_FALSE(window_->statusBar()->isVisible());
  EXPECT_FALSE(command("ToggleStatusBar")->isChecked());
  command("ShowStatusBar")->trigger();
  EXPECT_TRUE(shown->toBool());
  EXPECT_TRUE(window_->statusBar()->isVisible());
  command("ToggleStatusBar")->trigger();
  EXPECT_FALSE(shown->toBool());
  EXPECT_FALSE(window_->statusBar()->isVisible());
  command("ToggleStatusBar")->trigger();
  EXPECT_TRUE(shown->toBool());
  EXPECT_TRUE(window_->statusBar()->isVisible());

  // Exit closes the window.
  command("FileExit")->trigger();
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindow, FullScreenHidesTheStatusBarAndRestoresItBySetting)
{
  window_->makeConnections();
  window_->show();
  QAction *full = command("ViewFullScreen");
  ASSERT_NE(full, nullptr);
  const int items = window_->menuBar()->actions().size();
  full->setChecked(true);
  EXPECT_TRUE(window_->windowState() & Qt::WindowFullScreen);
  EXPECT_FALSE(window_->statusBar()->isVisible());
  EXPECT_EQ(window_->menuBar()->actions().size(), items + 1);
  window_->exitFullScreenMode();
  EXPECT_FALSE(full->isChecked());
  EXPECT_FALSE(window_->windowState() & Qt::WindowFullScreen);
  EXPECT_TRUE(window_->statusBar()->isVisible());
  EXPECT_EQ(window_->menuBar()->actions().size(), items);
  // Off with the status bar switched off keeps it hidden.
  window_->viewFullScreenToggled(true);
  EXPECT_TRUE(full->isChecked());
  option("Environment/Status Bar")->setValue(false);
  window_->viewFullScreenToggled(false);
  EXPECT_FALSE(window_->statusBar()->isVisible());
}

TEST_F(MainWindow, RibbonFollowsItsCommandAndSetting)
{
  window_->makeConnections();
  window_->show();
  EnvironmentPropertyValue *ribbon = option("Environment/General/Ribbon/Show");
  const bool before = ribbon->toBool();
  EXPECT_EQ(window_->ribbon()->isVisible(), before);
  window_->toggleRibbon();
  EXPECT_EQ(ribbon->toBool(), !before);
  EXPECT_EQ(window_->ribbon()->isVisible(), !before);
  window_->toggleRibbon();
  EXPECT_EQ(window_->ribbon()->isVisible(), before);
}

TEST_F(MainWindow, ClockAndGuiRefreshTimers)
{
  window_->makeConnections();
  window_->show();
  ASSERT_NE(window_->clockLabel(), nullptr);
  EXPECT_EQ(window_->clockLabel()->text(), "00:00");
  const QString early = QTime::currentTime().toString("hh:mm");
  // The 333 ms timer sets the clock.
  QTRY_VERIFY_WITH_TIMEOUT(window_->clockLabel()->text() != "00:00", 2000);
  const QString late = QTime::currentTime().toString("hh:mm");
  const QString shown = window_->clockLabel()->text();
  EXPECT_TRUE(shown == early || shown == late) << shown;

  // Input restarts the 200 ms single-shot refresh.
  QTimer *refresh = window_->guiUpdateTimer();
  refresh->stop();
  EXPECT_TRUE(refresh->isSingleShot());
  QTest::keyClick(window_, Qt::Key_A);
  EXPECT_TRUE(refresh->isActive());
  EXPECT_EQ(refresh->interval(), 200);
  QTRY_VERIFY_WITH_TIMEOUT(!refresh->isActive(), 2000);
}

TEST_F(MainWindow, InvalidationSlotsEmitTheirSignals)
{
  QSignalSpy display(window_, &TolmWindow::invalidateDisplayWindows);
  QSignalSpy memory(window_, &TolmWindow::invalidateMemoryWindows);
  window_->emit_invalidateDisplayWindows();
  EXPECT_EQ(display.count(), 1);
  EXPECT_EQ(memory.count(), 0);
  window_->emit_invalidateMemoryWindows();
  EXPECT_EQ(memory.count(), 1);
  EXPECT_EQ(display.count(), 1);
}
