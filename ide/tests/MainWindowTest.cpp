// The main window built from the shipped GUI description: its state, the
// window list, messages to the user, the commands it carries out and its
// timers.
#include "BinaryEdit.h"
#include "EnvironmentOptionsDialog.h"
#include "FindFilesDialog.h"
#include "FindWindow.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FluentRibbon.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "MessageBoxTitleLabel.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"
#include "TolmLabel.h"
#include "TolmDockWindow.h"
#include "TolmWindow.h"
#include "WidgetStrip.h"
#include "WindowGroup.h"
#include "TolmSplitter.h"
#include "HException.h"
#include "JavaScriptConsole.h"
#include "ScriptWindow.h"
#include "TolmScriptObject.h"
#include <QTimer>
#include "PropertyClass.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include <QComboBox>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include "StyleChoice.h"
#include <QMap>
#include <QMenu>

#include "ProxyAction.h"

#include <QApplication>
#include <QPushButton>
#include <QProcess>
#include <QElapsedTimer>
#include <QClipboard>
#include <QPointer>
#include <QFrame>
#include <QContextMenuEvent>
#include <QToolButton>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <cstring>

#include <memory>

namespace {

// A private user directory, the environment options and the frame from
// the shipped description.
class MainWindow : public ::testing::Test
{
protected:
  // Order counts here: the application exists before the first widget, the user directory is
  // replaced before the settings are built, and the description is loaded before the window is
  // given the builder. makeConnections() is left out on purpose of the tests, so each test that
  // wants the window in its Idle state with its commands wired calls it itself.
  void SetUp() override
  {
    testApplication();
    // The root user directory is a static of EnvironmentSettings and outlives the fixture, so its
    // value is kept here for TearDown() to put back; otherwise later tests would work in a
    // temporary directory that is gone.
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    // A failed assertion returns from SetUp() with window_ still null. Google Test then skips the
    // test body but runs TearDown(), whose delete of a null pointer does nothing.
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = new TolmWindow(&builder_, QString());
    // The dock windows are made before the configuration is loaded, and tests that build a window
    // of their own repeat these steps in the same order.
    createDockWindows(window_);
    window_->loadGUIConfiguration();
  }
  // Undoes SetUp() backwards. The window is deleted by hand because it was given the address of
  // builder_ and was built with the settings in place; both still exist at this point, while
  // leaving it to the end of the fixture would free nothing, as window_ is a plain pointer.
  void TearDown() override
  {
    // Answerers set by the tests capture local lists by reference. Those lists are gone once the
    // test body has returned, so the answerer is dropped before deleting the window could bring up
    // another box.
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  // Looks the option up by its full slash-separated key. Tests that depend on a rarely used key
  // check the pointer first, so that a misspelt key fails with a message instead of a crash.
  EnvironmentPropertyValue *option(const char *key) { return settings_->option(QString::fromLatin1(key)); }
  // The cast is unchecked: it relies on the window having a TolmStatusBar as its QMainWindow
  // status bar.
  TolmStatusBar *status() { return static_cast<TolmStatusBar *>(window_->statusBar()); }
  // The lookup goes through the static registry of GUIBuilder and not through window_, so it needs
  // no fixture object and still works after a test has replaced the window. It gives null for an
  // unknown name and for an object that is no QAction.
  static QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); }

  // Declared first and therefore destroyed last: the directory is removed after the settings
  // object and the builder are gone.
  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  // Owned by the fixture. A test may delete it and store another window here, which TearDown()
  // then deletes in its place.
  TolmWindow *window_ = nullptr;
};

// Records which of its slots ran.
class SlotSpy : public QWidget
{
  Q_OBJECT
public:
  using QWidget::QWidget;
  // One entry for each call, in order. Tests compare the whole list, so a command delivered twice
  // fails just as one that was not delivered.
  QStringList ran;
public slots:
  void cut() { ran << "cut"; }
  void copy() { ran << "copy"; }
  void paste() { ran << "paste"; }
  void save() { ran << "save"; }
  void gotoLine() { ran << "gotoLine"; }
  void toggleBreakpoint() { ran << "toggleBreakpoint"; }
  // Two commands end here, EditDelete and ProjectExplorerDelete.
  void del() { ran << "del"; }
};

// Serves as the parent of a SlotSpy. It has copy() in common with the child, to show that a
// command taken by the inner widget goes no further, and find() for itself, to show that a command
// the inner widget lacks moves up to the parent.
class OuterSpy : public QWidget
{
  Q_OBJECT
public:
  using QWidget::QWidget;
  QStringList ran;
public slots:
  void find() { ran << "find"; }
  void copy() { ran << "outer copy"; }
};

// A main window whose target and project answers a test sets.
class TargetWindow : public TolmWindow
{
public:
  using TolmWindow::TolmWindow;
  // With these defaults the window has no solution, no target and nothing to debug. They are plain
  // fields that announce nothing when changed, so after setting them a test calls setState() or
  // updateDebugActions() before it looks at the commands.
  bool connected = false, solution = false, activeOK = false, selectedOK = false, canRestart = true;
  // Number of call frames reported for the stopped target. Frame indexes run from 0, the
  // innermost, to frames - 1, the outermost.
  int frames = 0;
  bool isTargetConnected() const override { return connected; }
  bool isSolutionLoaded() const override { return solution; }
  bool isActiveProjectDebuggable() const override { return activeOK; }
  bool isSelectionDebuggable() const override { return selectedOK; }
  bool targetCanRestart() const override { return canRestart; }
  // The connected target reads and writes memory.
  bool targetCanAccessMemory(int, int) const override { return connected; }
  int frameCount() const override { return frames; }
};

} // namespace

// Relies on SetUp() leaving the window unconnected: the first makeConnections() is what moves it
// from NoState to Idle.
TEST_F(MainWindow, HasNoStateUntilConnectedThenIsIdle)
{
  EXPECT_EQ(window_->state(), TolmWindow::NoState);
  // The numbers of the states are pinned along with their names, here 4 for NoState and 3 for
  // Stopped further down. A new state put in the middle of the enumeration would shift them and
  // fail here.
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
  // An assertion rather than an expectation, since the loop below indexes the list up to 19.
  ASSERT_EQ(list.size(), 20);
  for (int i = 0; i < 20; ++i) {
    // Names count from 1 and indexes from 0: the first action is "(ShowWindow1)" with index 0, the
    // last "(ShowWindow20)" with index 19.
    EXPECT_EQ(list[i]->objectName(), QStringLiteral("(ShowWindow%1)").arg(i + 1));
    EXPECT_EQ(list[i]->index(), i);
    EXPECT_TRUE(list[i]->isCheckable()) << i;
    EXPECT_FALSE(list[i]->isVisible()) << i;
  }
  TolmAction *none = window_->noOpenEditorsAction();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->objectName(), "WindowNoOpenEditors");
  EXPECT_EQ(none->text(), "(No Open Editors)");
  // The entry is a notice and not a command, so it is disabled; it is hidden as well until
  // something decides to show it.
  EXPECT_FALSE(none->isEnabled());
  EXPECT_FALSE(none->isVisible());
}

TEST_F(MainWindow, MessagesGoToTheStatusBarByKind)
{
  // Errors and warnings are read back with messageText() and messageKind(), while notes are read
  // with currentMessage(). The tests keep the two apart because the status bar holds them
  // separately enough for each to need its own question.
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
  // The warning is taken away first, so that the note is looked at without an earlier message in
  // its place.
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
  // Stands in for the user: the box is recorded and answered with Ok, so no box waits for a click.
  // Capturing by reference is fine because boxes lives as long as the test body and TearDown()
  // removes the answerer.
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    // A box may have no heading label; an empty string is recorded then, which lets the comparison
    // fail instead of the test crashing.
    boxes.append({box.windowTitle(), box.headingLabel() ? box.headingLabel()->text() : QString(), box.text()});
    return int(TolmMessageBox::Ok);
  });
  // The window has to be shown, because the choice between box and status bar also depends on the
  // status bar being visible. In a hidden window even the status-bar mode would look like the last
  // case below.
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
  // Only the opening tag is turned into a blank. "<p>Cannot connect</p>" becomes " Cannot
  // connect</p>": one leading blank, and the closing tag stays in the text.
  EXPECT_EQ(status()->messageText(), " Cannot connect</p>");
  EXPECT_EQ(status()->messageKind(), TolmStatusBar::Error);
  // The status-bar mode with the status bar hidden: still a box.
  option("Environment/Status Bar")->setValue(false);
  EXPECT_FALSE(window_->statusBar()->isVisible());
  window_->displayError("lost");
  // The count goes from 1 to 2, so the box came from this call and not from the one before it.
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1].text, "lost");
}

TEST_F(MainWindow, CommandsRunTheirSlots)
{
  window_->makeConnections();
  window_->show();
  // Without this check the two loops over the tool bars would pass on an empty list.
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
  // Every fixed-size row starts from a value other than its result, so a command that does nothing
  // is caught. The wrap-around is covered at both ends: Increase from 4 gives (4 + 1) mod 5 = 0,
  // Decrease from 0 gives (0 + 4) mod 5 = 4.
  const Row rows[] = {{0, "BrowserIncreaseTextSize", 1}, {4, "BrowserIncreaseTextSize", 0},
                      {0, "BrowserDecreaseTextSize", 4}, {3, "BrowserDecreaseTextSize", 2},
                      {0, "BrowserLargestTextSize", 4},  {0, "BrowserLargerTextSize", 3},
                      {0, "BrowserMediumTextSize", 2},   {4, "BrowserSmallerTextSize", 1},
                      {4, "BrowserSmallestTextSize", 0}};
  for (const Row &row : rows) {
    size->setValue(row.before);
    // Confirms that the start value was accepted, so that a failure after the trigger speaks of
    // the command and not of the setting.
    ASSERT_EQ(size->intValue(), row.before);
    QAction *action = command(row.command);
    ASSERT_NE(action, nullptr) << row.command;
    EXPECT_TRUE(action->isEnabled()) << row.command;
    action->trigger();
    EXPECT_EQ(size->intValue(), row.after) << row.command << " from " << row.before;
  }

  // The status bar follows its setting, which the commands change.
  EnvironmentPropertyValue *shown = option("Environment/Status Bar");
  // Three things must agree after each step: the stored setting, the visibility of the bar and the
  // check mark of the toggle. Hide and Show set a fixed state, whereas the toggle is run twice,
  // from shown to hidden and back.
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
  // Counted before the switch: full screen adds one entry to the menu bar, and leaving it must
  // take exactly that entry away again.
  const int items = window_->menuBar()->actions().size();
  // Checking the action is enough; the window reacts to the change of the check mark and no
  // trigger is needed.
  full->setChecked(true);
  EXPECT_TRUE(window_->windowState() & Qt::WindowFullScreen);
  EXPECT_FALSE(window_->statusBar()->isVisible());
  EXPECT_EQ(window_->menuBar()->actions().size(), items + 1);
  // The way out by method must also uncheck the action, or the next use of the command would start
  // from the wrong state.
  window_->exitFullScreenMode();
  EXPECT_FALSE(full->isChecked());
  EXPECT_FALSE(window_->windowState() & Qt::WindowFullScreen);
  EXPECT_TRUE(window_->statusBar()->isVisible());
  EXPECT_EQ(window_->menuBar()->actions().size(), items);
  // Off with the status bar switched off keeps it hidden.
  window_->viewFullScreenToggled(true);
  // The slot was called directly and not through the action, so the action has to be brought into
  // line by the slot itself.
  EXPECT_TRUE(full->isChecked());
  // Changed while in full screen. On the way out the setting as it is then decides about the
  // status bar, not the visibility it had on the way in.
  option("Environment/Status Bar")->setValue(false);
  window_->viewFullScreenToggled(false);
  EXPECT_FALSE(window_->statusBar()->isVisible());
}

TEST_F(MainWindow, RibbonFollowsItsCommandAndSetting)
{
  window_->makeConnections();
  window_->show();
  EnvironmentPropertyValue *ribbon = option("Environment/General/Ribbon/Show");
  // Read instead of assumed, so the test holds whichever default the ribbon setting has. Two
  // toggles must end at this value.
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
  // The time is read before and after the wait. If the minute turns in between, for instance from
  // 10:59 to 11:00, the label may rightly show either.
  const QString early = QTime::currentTime().toString("hh:mm");
  // The 333 ms timer sets the clock.
  QTRY_VERIFY_WITH_TIMEOUT(window_->clockLabel()->text() != "00:00", 2000);
  const QString late = QTime::currentTime().toString("hh:mm");
  const QString shown = window_->clockLabel()->text();
  EXPECT_TRUE(shown == early || shown == late) << shown;

  // Focus moving to a widget restarts the 200 ms single-shot refresh.
  QTimer *refresh = window_->guiUpdateTimer();
  // Stopped first, so that a running timer seen below can only have been started by the focus
  // event.
  refresh->stop();
  EXPECT_TRUE(refresh->isSingleShot());
  // The field has no parent and is not part of the window. The refresh must therefore be started
  // by watching the focus events of the whole application, not those of the window's own children.
  QLineEdit field;
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(&field, &focus);
  EXPECT_TRUE(refresh->isActive());
  EXPECT_EQ(refresh->interval(), 200);
  // Waits for the single shot to run out by itself; nothing else in the test stops the timer.
  QTRY_VERIFY_WITH_TIMEOUT(!refresh->isActive(), 2000);
}

// Each slot is checked against both spies, so crossed connections fail as well as absent ones:
// after the first call the counts are 1 and 0, after the second 1 and 1.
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

TEST_F(MainWindow, EditingCommandsTakeEffectInTheFocusedEditorAndReachOtherWidgets)
{
  window_->makeConnections();
  // With nothing to take them the commands stay off (and so their tool
  // buttons' mnemonics leave the menu bar's alone).
  for (const char *name : {"EditCut", "EditCopy", "EditPaste", "EditUndo", "EditRedo", "EditUndoAll", "EditRedoAll"})
    EXPECT_FALSE(command(name)->isEnabled()) << name;

  // In a code editor of the window each command does what it says: the
  // clipboard's text, the editor's text, the bytes on disk.
  QTemporaryDir directory;
  // The name holds a blank on purpose, so that a path split at blanks on its way to the editor
  // would show up.
  const QString path = directory.filePath("edited file.c");
  {
    // The inner block ends the life of the QFile, which flushes and closes it before the editor
    // reads the same path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alpha\nbeta\n");
  }
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  TolmCodeEdit *code = window_->openTextFile(Path(path));
  ASSERT_NE(code, nullptr);
  window_->focusEdit(code);
  code->setFocus();
  QApplication::processEvents();
  // Runs a command as a user could. The refresh comes first because it decides which commands are
  // enabled, and waiting for its timer would make the test slow. A disabled action ignores
  // trigger(), so false is returned and the step is reported by name.
  const auto run = [this](const char *name) {
    QAction *action = command(name);
    window_->updateGUI();
    if (!action || !action->isEnabled())
      return false;
    action->trigger();
    QApplication::processEvents();
    return true;
  };
  // Opens the file anew at each call to see what is really written. A file that can't be opened
  // gives "<unreadable>", since an empty string is a valid result here: the file is empty after
  // the first save.
  const auto onDisk = [&path] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<unreadable>");
  };
  // The clipboard is shared with the rest of the system session, and the first step expects it to
  // be empty.
  QApplication::clipboard()->clear();
  // The steps build on each other and can't be reordered. Cut empties the text but leaves the file
  // alone until FileSave writes it empty; two pastes then double the text, and Undo takes back
  // just the second one before the last save.
  const struct
  {
    const char *command;
    QString text, clipboard, disk;
  } steps[] = {
    {"EditSelectAll", "alpha\nbeta\n", "", "alpha\nbeta\n"},
    {"EditCopy", "alpha\nbeta\n", "alpha\nbeta\n", "alpha\nbeta\n"},
    {"EditCut", "", "alpha\nbeta\n", "alpha\nbeta\n"},
    {"FileSave", "", "alpha\nbeta\n", ""},
    {"EditPaste", "alpha\nbeta\n", "alpha\nbeta\n", ""},
    {"EditPaste", "alpha\nbeta\nalpha\nbeta\n", "alpha\nbeta\n", ""},
    {"EditUndo", "alpha\nbeta\n", "alpha\nbeta\n", ""},
    {"FileSave", "alpha\nbeta\n", "alpha\nbeta\n", "alpha\nbeta\n"},
  };
  for (const auto &step : steps) {
    ASSERT_TRUE(run(step.command)) << step.command << " is not enabled";
    EXPECT_EQ(code->text(), step.text) << step.command;
    EXPECT_EQ(QApplication::clipboard()->text(), step.clipboard) << step.command;
    EXPECT_EQ(onDisk(), step.disk) << step.command;
  }
  EXPECT_FALSE(code->isModified());

  // The commands reach the widget proxies act on, then its parents.
  OuterSpy outer;
  // The outer spy owns the inner one and lies on the stack, so both go at the end of the test.
  auto *inner = new SlotSpy(&outer);
  // Names the target of the proxies directly. The spies are not shown and have no keyboard focus,
  // so going by focus would not reach them.
  ProxyAction::setActiveWidget(inner);
  // The null entries matter as much as the names: EditCopy must not also reach the copy() of the
  // outer spy, EditFind is passed on because the inner spy has no find(), and EditSelectAll finds
  // no taker in either and must do so without harm.
  const struct
  {
    const char *command;
    const char *inner;
    const char *outer;
  } rows[] = {{"EditCut", "cut", nullptr},         {"EditCopy", "copy", nullptr},
              {"EditPaste", "paste", nullptr},     {"FileSave", "save", nullptr},
              {"EditGoToLine", "gotoLine", nullptr}, {"BreakpointToggle", "toggleBreakpoint", nullptr},
              {"EditDelete", "del", nullptr},      {"ProjectExplorerDelete", "del", nullptr},
              {"EditFind", nullptr, "find"},       {"EditSelectAll", nullptr, nullptr}};
  for (const auto &row : rows) {
    inner->ran.clear();
    outer.ran.clear();
    QAction *action = command(row.command);
    ASSERT_NE(action, nullptr) << row.command;
    // As the GUI refresh does while a widget takes the command.
    action->setEnabled(true);
    action->trigger();
    EXPECT_EQ(inner->ran, row.inner ? QStringList{row.inner} : QStringList()) << row.command;
    EXPECT_EQ(outer.ran, row.outer ? QStringList{row.outer} : QStringList()) << row.command;
  }
  // The proxies are pointed away from the spies before these are destroyed at the end of the
  // scope.
  ProxyAction::setActiveWidget(nullptr);
}

// The Standard bar's New, Open and Paste buttons run their command when
// clicked and open a menu of related commands from their arrow; Paste is
// offered only while the Paste command is.  The text-size choices show the
// browser's text size, whichever command set it.
TEST_F(MainWindow, DropDownButtonsRunTheirCommandAndOfferRelatedOnes)
{
  window_->makeConnections();
  QTemporaryDir directory;
  const QString path = directory.filePath("dropped file.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alpha\n");
  }
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  TolmCodeEdit *code = window_->openTextFile(Path(path));
  ASSERT_NE(code, nullptr);
  window_->focusEdit(code);
  code->setFocus();
  QApplication::processEvents();
  window_->updateGUI();

  // Found by object name; the pointer stays null when no bar has that name, and the assertion
  // after the loop stops the test.
  TolmToolBar *standard = nullptr;
  for (TolmToolBar *bar : window_->toolBars())
    if (bar->objectName() == "StandardToolBar")
      standard = bar;
  ASSERT_NE(standard, nullptr);
  const struct
  {
    const char *button, *inMenu;
  } rows[] = {{"FileNewFileDropdown-button", "FileNewFile"},
              {"FileOpenFileDropdown-button", "FileOpenFile"},
              {"EditPasteDropdown-button", "EditPaste"}};
  for (const auto &row : rows) {
    auto *button = standard->findChild<QToolButton *>(row.button);
    ASSERT_NE(button, nullptr) << row.button;
    EXPECT_TRUE(button->isVisible()) << row.button;
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << row.button;
    ASSERT_NE(button->menu(), nullptr) << row.button;
    // Compares pointers, so the menu must hold the very action that the command lookup gives and
    // not a copy with the same name. Enabling and checking that action then shows in the menu by
    // itself.
    EXPECT_TRUE(button->menu()->actions().contains(command(row.inMenu))) << row.button;
  }

  // A click on Paste pastes into the editor at its caret.
  auto *paste = standard->findChild<QToolButton *>("EditPasteDropdown-button");
  // The refresh has to follow the change of the clipboard, because whether Paste is offered is
  // worked out there.
  QApplication::clipboard()->setText("pasted ");
  window_->updateGUI();
  ASSERT_TRUE(command("EditPaste")->isEnabled());
  EXPECT_TRUE(paste->isEnabled());
  // With MenuButtonPopup the arrow part lies at the end of the button and opens the menu. The
  // click goes 4 pixels from the left edge, on the part that runs the command.
  QTest::mouseClick(paste, Qt::LeftButton, {}, QPoint(4, paste->height() / 2));
  QApplication::processEvents();
  // The file has just been opened and its caret is at the start, so the pasted text comes before
  // "alpha".
  EXPECT_EQ(code->text(), "pasted alpha\n");
  command("EditPaste")->setEnabled(false);
  EXPECT_FALSE(paste->isEnabled());
  command("EditPaste")->setEnabled(true);
  EXPECT_TRUE(paste->isEnabled());

  // Text size: Increase steps one size up; the menu's check follows.
  EnvironmentPropertyValue *size = option("Environment/Browser/Text Size");
  ASSERT_NE(size, nullptr);
  // The cast matters: popup() belongs to DropdownAction, and the lookup gives a plain object.
  auto *increase = qobject_cast<DropdownAction *>(GUIBuilder::findObject("BrowserTextSizeDropdown"));
  ASSERT_NE(increase, nullptr);
  ASSERT_NE(increase->popup(), nullptr);
  const struct
  {
    const char *from, *to, *checked;
  } steps[] = {{"Medium", "Larger", "BrowserLargerTextSize"},
               {"Larger", "Largest", "BrowserLargestTextSize"},
               {"Largest", "Smallest", "BrowserSmallestTextSize"}};
  // All five names are gone through at each step. Exactly one of them may be checked, so a check
  // mark left behind on the former size fails too.
  const char *const sizes[] = {"BrowserSmallestTextSize", "BrowserSmallerTextSize", "BrowserMediumTextSize",
                               "BrowserLargerTextSize", "BrowserLargestTextSize"};
  // The last step shows the wrap: one up from Largest is Smallest.
  for (const auto &step : steps) {
    size->setValue(QString::fromLatin1(step.from));
    increase->trigger();
    EXPECT_EQ(size->valueText(), step.to) << step.from;
    for (const char *name : sizes) {
      EXPECT_TRUE(increase->popup()->actions().contains(command(name))) << name;
      EXPECT_EQ(command(name)->isChecked(), QLatin1String(name) == QLatin1String(step.checked))
        << step.from << " " << name;
    }
  }
  // Chosen from the menu: the option takes that size.
  command("BrowserSmallerTextSize")->trigger();
  EXPECT_EQ(size->valueText(), "Smaller");
}

// The heading of a window group has a context menu of the commands on its
// current window (for a code editor: closing, saving, its path, printing);
// choosing Close closes that window.  The View commands hide and show every
// heading (through their setting) and every dock window's tool strip.
TEST_F(MainWindow, TheDockHeadingsContextMenuAndTheirViewCommands)
{
  window_->makeConnections();
  QTemporaryDir directory;
  const QString path = directory.filePath("headed file.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int x;\n");
  }
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  // A QPointer, because closing the tab may delete the editor. It then turns null by itself, and
  // the wait below can ask it without touching freed memory.
  QPointer<TolmCodeEdit> code = window_->openTextFile(Path(path));
  ASSERT_NE(code, nullptr);
  window_->focusEdit(code);
  QApplication::processEvents();
  WindowGroup *group = WindowGroup::groupOf(code);
  ASSERT_NE(group, nullptr);
  auto *heading = group->findChild<QFrame *>("DockHeading");
  ASSERT_NE(heading, nullptr);
  ASSERT_TRUE(heading->isVisible());

  QStringList entries;
  // Queued before the event is sent: the menu keeps control until it is closed, so the code that
  // reads it and chooses from it has to run from the event loop while it is open. If no popup is
  // up, entries stays empty and the comparison below fails.
  QTimer::singleShot(0, window_, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
      return;
    QAction *close = nullptr;
    for (QAction *a : menu->actions()) {
      entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
      if (a->objectName() == "WindowCloseTab")
        close = a;
    }
    // The entry is looked up while walking the menu but triggered after the walk, so that closing
    // the editor doesn't change the actions being iterated over.
    if (close)
      close->trigger();
    // Ends the menu in every case, also when the Close entry was not found; otherwise the event
    // sent below would not return.
    menu->close();
  });
  // The event carries the same point twice, relative to the heading and on the screen; the second
  // is mapped from the heading, so it holds wherever the window lies.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), heading->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(heading, &event);
  EXPECT_EQ(entries, (QStringList{"WindowCloseTab", "WindowCloseOtherWindows", "WindowCloseAllUnedited", "-",
                                  "FileSave", "FileSaveAs", "FileSaveCopyAs", "FileSaveAndClose", "-",
                                  "FileCopyFullPath", "FileSelectInExplorer", "-", "FilePrint", "-",
                                  "ViewSingleDocumentButton"}));
  // Both a deleted and a merely hidden editor count as closed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !code || !code->isVisible(); }, 10000));
  // The closed file can be opened again, and this also gives the checks below a document window to
  // work with.
  EXPECT_EQ(window_->openTextFile(Path(path)) != nullptr, true);

  // The commands are in the Window menu.
  QMenu *windowMenu = nullptr;
  QStringList titles;
  for (QAction *a : window_->menuBar()->actions()) {
    titles << a->text();
    // The title is compared without its "&" and outer blanks, so neither the choice of the menu's
    // letter nor padding matters here.
    if (a->menu() && QString(a->text()).remove(QLatin1Char('&')).trimmed() == "Window")
      windowMenu = a->menu();
  }
  ASSERT_NE(windowMenu, nullptr) << titles.join(" ").toStdString();
  for (const char *name : {"ViewToggleDockTitles", "ViewShowDockToolbars", "ViewHideDockToolbars"})
    EXPECT_TRUE(windowMenu->actions().contains(command(name))) << name;

  // The headings, by their setting.
  EnvironmentPropertyValue *headers = option("Environment/Dock Window Headers");
  ASSERT_NE(headers, nullptr);
  EXPECT_TRUE(headers->toBool());
  // The command is a toggle and the setting was just found to be on, so the first run must give
  // false and the second true.
  for (bool shown : {false, true}) {
    command("ViewToggleDockTitles")->trigger();
    EXPECT_EQ(headers->toBool(), shown);
    for (WindowGroup *g : WindowGroup::allGroups())
      if (g->isVisible())
        EXPECT_EQ(g->findChild<QFrame *>("DockHeading")->isVisible(), shown) << g->objectName().toStdString();
  }

  // The tool strips of the dock windows.
  QList<TolmDockWindow *> stripped;
  // Dock windows without a tool strip are left out, since toolStrip() is used below without a
  // check for null.
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    if (dock->hasToolStrip())
      stripped << dock;
  ASSERT_FALSE(stripped.isEmpty());
  // Hide and Show are separate commands with a fixed result. Visibility is asked relative to the
  // dock window itself, because a dock window behind another in its group is hidden and would hide
  // its strip with it.
  for (bool shown : {false, true}) {
    command(shown ? "ViewShowDockToolbars" : "ViewHideDockToolbars")->trigger();
    for (TolmDockWindow *dock : stripped)
      EXPECT_EQ(dock->toolStrip()->isVisibleTo(dock), shown) << dock->objectName().toStdString();
  }
}

// The heading's context menu of a document window switches between one
// button for the current document and one button for each document; the
// dock windows keep theirs.
TEST_F(MainWindow, SingleAndMultipleDocumentButtonsFromTheHeadingsContextMenu)
{
  window_->makeConnections();
  window_->setPerspective("Standard");
  QTemporaryDir directory;
  const QStringList names = {"first button.c", "second button.c"};
  for (const QString &name : names) {
    QFile f(directory.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int x;\n");
  }
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  // QPointers again: they turn null if an editor goes away during the test.
  QList<QPointer<TolmCodeEdit>> codes;
  for (const QString &name : names) {
    codes << QPointer<TolmCodeEdit>(window_->openTextFile(Path(directory.filePath(name))));
    ASSERT_NE(codes.last(), nullptr);
  }
  window_->focusEdit(codes.last());
  QApplication::processEvents();
  WindowGroup *group = WindowGroup::groupOf(codes.last());
  ASSERT_NE(group, nullptr);
  // Both documents have to share one group. In separate groups each would have a heading of its
  // own, and the checks on the single button would say nothing.
  ASSERT_EQ(WindowGroup::groupOf(codes.first()), group);
  auto *heading = group->findChild<QFrame *>("DockHeading");
  ASSERT_NE(heading, nullptr);
  // A shown dock window of another group, whose button stays.
  TolmDockWindow *dock = nullptr;
  // Takes the first shown dock window that has a button. It is the control sample: the setting for
  // document buttons must leave this button in place in both modes.
  for (WindowGroup *g : WindowGroup::allGroups())
    for (QWidget *w : g->shownWindows())
      if (!dock && qobject_cast<TolmDockWindow *>(w) && g->buttonOf(w))
        dock = static_cast<TolmDockWindow *>(w);
  ASSERT_NE(dock, nullptr);
  EnvironmentPropertyValue *mode = option("Environment/Dock Window Buttons");
  ASSERT_NE(mode, nullptr);
  // 1 is the default and means a button for each document; 0 means the single button.
  EXPECT_EQ(mode->intValue(), 1);

  // Opens the heading's context menu, lists it and chooses the entry of
  // that name.
  auto choose = [&](const char *name) {
    // Filled from the timer's lambda, which holds a reference to it. The lambda runs before this
    // function returns, as the menu keeps sendEvent() busy and the events are processed once more
    // afterwards.
    QStringList entries;
    QTimer::singleShot(0, window_, [&entries, name] {
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu)
        return;
      QAction *chosen = nullptr;
      for (QAction *a : menu->actions()) {
        entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        if (a->objectName() == QLatin1String(name))
          chosen = a;
      }
      // The menu is closed before the entry is run, so the rebuilding of the heading's buttons
      // doesn't happen under an open menu.
      menu->close();
      // An entry that is not in the menu is skipped here; the caller sees it from the list of
      // entries.
      if (chosen)
        chosen->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), heading->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(heading, &event);
    QApplication::processEvents();
    return entries;
  };
  // The menu offers the mode that is not in force. Starting from mode 1 it must end in
  // ViewSingleDocumentButton, after that in ViewMultipleDocumentButtons, and then in the first
  // again, so the order of the steps is fixed.
  struct Step
  {
    const char *entry;
    int mode;
  } steps[] = {{"ViewSingleDocumentButton", 0}, {"ViewMultipleDocumentButtons", 1}, {"ViewSingleDocumentButton", 0}};
  for (const Step &step : steps) {
    SCOPED_TRACE(step.entry);
    const QStringList entries = choose(step.entry);
    ASSERT_GE(entries.size(), 2);
    // Looks at the last two entries alone, a separator and the switch, so the test doesn't depend
    // on the document commands above them.
    EXPECT_EQ(entries.mid(entries.size() - 2), (QStringList{"-", step.entry}));
    EXPECT_EQ(mode->intValue(), step.mode);
    for (const QPointer<TolmCodeEdit> &code : codes) {
      // Null when the group has no button for that window, which is the expected answer for
      // documents in mode 0.
      TolmToolButton *button = group->buttonOf(code);
      EXPECT_EQ(button != nullptr, step.mode == 1) << code->windowTitle().toStdString();
      if (button) {
        EXPECT_EQ(button->textLabel(), code->windowTitle());
        // The last file opened was given the focus, so its button is the checked one.
        EXPECT_EQ(button->isChecked(), code == codes.last());
      }
    }
    // Without document buttons the single button names the current one.
    EXPECT_EQ(group->singleButton()->isVisibleTo(heading), step.mode == 0);
    // The label of the single button is kept up in mode 1 too, while the button itself is hidden.
    EXPECT_EQ(group->singleButton()->textLabel(), codes.last()->windowTitle());
    EXPECT_NE(WindowGroup::groupOf(dock)->buttonOf(dock), nullptr);
  }
  // A document opened now gets no button of its own either.
  const QString third = directory.filePath("third button.c");
  {
    QFile f(third);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int y;\n");
  }
  // Opened while the mode is still 0 from the last step: the setting must hold for new documents
  // and not just for those that were open when it changed.
  QPointer<TolmCodeEdit> added = window_->openTextFile(Path(third));
  ASSERT_NE(added, nullptr);
  window_->focusEdit(added);
  QApplication::processEvents();
  WindowGroup *addedGroup = WindowGroup::groupOf(added);
  ASSERT_NE(addedGroup, nullptr);
  EXPECT_EQ(addedGroup->buttonOf(added), nullptr);
  EXPECT_EQ(addedGroup->singleButton()->textLabel(), added->windowTitle());
  // The setting itself switches them back.
  mode->setValue(1);
  EXPECT_NE(addedGroup->buttonOf(added), nullptr);
  EXPECT_TRUE(addedGroup->buttonOf(added)->isChecked());
}

// The share of a button's pixels that are orange (hue 15 to 45 degrees,
// well saturated), as the button is drawn on the screen.
static double orangeShare(QWidget *button)
{
  // grab() draws the widget into a picture of its own, so windows lying over it don't change the
  // result.
  const QImage image = button->grab().toImage();
  int orange = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Grey has no hue and Qt reports -1 for it, so it falls out at the first comparison. The
      // bounds on saturation and value, both on a scale to 255, drop pale and dark pixels whose
      // hue happens to lie in the range.
      if (c.hsvHue() >= 15 && c.hsvHue() <= 45 && c.hsvSaturation() > 100 && c.value() > 120)
        ++orange;
    }
  // An empty picture counts as 0, which also avoids a division by zero. A button of 100 by 20
  // pixels with 600 orange ones gives 600 / 2000 = 0.3; the tests take more than 0.3 as orange and
  // less than 0.05 as plain, with a wide gap for text and borders.
  return image.isNull() ? 0 : double(orange) / (image.width() * image.height());
}

// Typing into a document turns its heading button (and the single button
// while it names the document) orange; saving, or undoing back to what is
// on disk, gives it the plain face again; the other document keeps the
// plain face throughout.
TEST_F(MainWindow, AModifiedDocumentsButtonIsOrangeUntilSaved)
{
  window_->makeConnections();
  window_->setPerspective("Standard");
  QTemporaryDir directory;
  const QStringList names = {"changed.c", "kept.c"};
  for (const QString &name : names) {
    QFile f(directory.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int x;\n");
  }
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  QList<QPointer<TolmCodeEdit>> codes;
  for (const QString &name : names) {
    codes << QPointer<TolmCodeEdit>(window_->openTextFile(Path(directory.filePath(name))));
    ASSERT_NE(codes.last(), nullptr);
  }
  TolmCodeEdit *changed = codes.first(), *kept = codes.last();
  window_->focusEdit(changed);
  QApplication::processEvents();
  WindowGroup *group = WindowGroup::groupOf(changed);
  ASSERT_NE(group, nullptr);
  EnvironmentPropertyValue *mode = option("Environment/Dock Window Buttons");
  ASSERT_NE(mode, nullptr);
  // Set outright instead of relying on the default, since the test needs a button for each
  // document to compare.
  mode->setValue(1);
  QApplication::processEvents();
  ASSERT_NE(group->buttonOf(changed), nullptr);
  ASSERT_NE(group->buttonOf(kept), nullptr);
  // The baseline. If the plain face were already orange, the checks after the typing would prove
  // nothing.
  EXPECT_LT(orangeShare(group->buttonOf(changed)), 0.05);
  EXPECT_LT(orangeShare(group->buttonOf(kept)), 0.05);

  // Typed into by keys: modified, not yet written.
  window_->focusEdit(changed);
  QApplication::processEvents();
  // The keys go to the widget that really has the focus, as they would from a keyboard; this may
  // be the editor or a widget inside it.
  QWidget *typed = QApplication::focusWidget();
  ASSERT_NE(typed, nullptr);
  QTest::keyClicks(typed, "int y;");
  QApplication::processEvents();
  ASSERT_TRUE(changed->isModified());
  // One QFile is used for all looks at the disk. It is closed after each read because an open
  // QFile can't be opened again, and the next read must start at the beginning.
  QFile onDisk(directory.filePath(names.first()));
  ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
  // The file still has its old bytes, so the colour stands for a difference between editor and
  // disk.
  EXPECT_EQ(onDisk.readAll(), QByteArray("int x;\n"));
  onDisk.close();
  group->grab().save(screensDirectory() + "/modified-document-button.png");
  EXPECT_GT(orangeShare(group->buttonOf(changed)), 0.3);
  EXPECT_LT(orangeShare(group->buttonOf(kept)), 0.05);

  // One button: it is orange while it names the modified document.
  mode->setValue(0);
  QApplication::processEvents();
  window_->focusEdit(changed);
  QApplication::processEvents();
  EXPECT_EQ(group->singleButton()->textLabel(), changed->windowTitle());
  EXPECT_GT(orangeShare(group->singleButton()), 0.3);
  // The single button now names the unmodified document and must turn plain although the other one
  // is still modified: the colour belongs to the document named, not to the button.
  window_->focusEdit(kept);
  QApplication::processEvents();
  EXPECT_EQ(group->singleButton()->textLabel(), kept->windowTitle());
  EXPECT_LT(orangeShare(group->singleButton()), 0.05);
  // Back to a button for each document. Its orange must come from the state of the document, as
  // the modification happened before this switch.
  mode->setValue(1);
  QApplication::processEvents();
  EXPECT_GT(orangeShare(group->buttonOf(changed)), 0.3);

  // Saved by the window's command: the bytes are on disk and the button is
  // plain again.
  window_->focusEdit(changed);
  QApplication::processEvents();
  QAction *save = command("FileSave");
  ASSERT_NE(save, nullptr);
  save->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
  // The place of the typed text is not pinned, just that it has been written.
  EXPECT_TRUE(onDisk.readAll().contains("int y;"));
  onDisk.close();
  EXPECT_FALSE(changed->isModified());
  EXPECT_LT(orangeShare(group->buttonOf(changed)), 0.05);
}

// The same for a binary editor: a byte typed over the first one turns its
// button orange and the editor reports the change; File > Save writes the
// byte and gives the button the plain face again.
TEST_F(MainWindow, AModifiedBinaryDocumentsButtonIsOrangeUntilSaved)
{
  window_->makeConnections();
  window_->setPerspective("Standard");
  QTemporaryDir directory;
  const QString path = directory.filePath("image.bin");
  QByteArray original;
  // The bytes count up from 0 to 47, so each offset holds a known value. The first two are 0x00
  // and 0x01, different from the 0xAB and 0xCD typed over them later.
  for (int i = 0; i < 48; ++i)
    original.append(char(i));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
  }
  const QString keptPath = directory.filePath("kept.c");
  {
    QFile f(keptPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int x;\n");
  }
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  QPointer<QWidget> kept = window_->openTextFile(Path(keptPath));
  ASSERT_NE(kept, nullptr);
  auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path)));
  ASSERT_NE(binary, nullptr);
  // Attached after the file has been opened, so signals sent while loading don't count.
  QSignalSpy changes(binary, &BinaryEdit::modificationChanged);
  window_->focusEdit(binary);
  binary->setFocus();
  // The key events are sent to this widget; waiting for the focus makes sure that it reacts as a
  // focused editor would.
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  WindowGroup *group = WindowGroup::groupOf(binary);
  ASSERT_NE(group, nullptr);
  EnvironmentPropertyValue *mode = option("Environment/Dock Window Buttons");
  ASSERT_NE(mode, nullptr);
  mode->setValue(1);
  QApplication::processEvents();
  ASSERT_NE(group->buttonOf(binary), nullptr);
  EXPECT_FALSE(binary->isWindowModified());
  EXPECT_LT(orangeShare(group->buttonOf(binary)), 0.05);

  // Overwrite mode: the hex digits A and B replace the first byte.
  if (BinaryEdit::insertMode())
    QTest::keyClick(binary, Qt::Key_Insert);
  // insertMode() is a static of BinaryEdit, so it belongs to no single editor and may have been
  // left on elsewhere. The Insert key switches it over if needed, and the rest of the test depends
  // on its being off.
  ASSERT_FALSE(BinaryEdit::insertMode());
  // Two key presses make one byte: A gives the upper half and B the lower, together 0xAB.
  QTest::keyClicks(binary, "AB");
  QApplication::processEvents();
  ASSERT_TRUE(binary->isModified());
  EXPECT_TRUE(binary->isWindowModified());
  // One signal for the two keys: the change is reported when the state turns and not at each key.
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes.at(0).at(0).toBool(), true);
  QFile onDisk(path);
  ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
  EXPECT_EQ(onDisk.readAll(), original);
  onDisk.close();
  group->grab().save(screensDirectory() + "/modified-binary-document-button.png");
  EXPECT_GT(orangeShare(group->buttonOf(binary)), 0.3);
  // The two files may have gone to different groups, in which case this group has no button for
  // the other one.
  if (group->buttonOf(kept))
    EXPECT_LT(orangeShare(group->buttonOf(kept)), 0.05);

  // Another byte typed: still modified, no second report.
  QTest::keyClicks(binary, "CD");
  QApplication::processEvents();
  // The caret has moved on to the second byte. The editor was modified before this, so the count
  // stays at 1.
  EXPECT_EQ(changes.size(), 1);
  EXPECT_GT(orangeShare(group->buttonOf(binary)), 0.3);

  window_->focusEdit(binary);
  QApplication::processEvents();
  QAction *save = command("FileSave");
  ASSERT_NE(save, nullptr);
  // Brings the enabled state of FileSave up to date, since a disabled action would ignore the
  // trigger without a word.
  window_->updateGUI();
  save->trigger();
  QApplication::processEvents();
  // The expected file: 0xAB and 0xCD in front, the other 46 bytes unchanged. Comparing all of it
  // also shows that the length is still 48, so the bytes were replaced and not inserted.
  QByteArray typed = original;
  typed[0] = char(0xAB);
  typed[1] = char(0xCD);
  ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
  EXPECT_EQ(onDisk.readAll(), typed);
  onDisk.close();
  EXPECT_FALSE(binary->isModified());
  EXPECT_FALSE(binary->isWindowModified());
  // The save is the second turn of the state, and its argument is false.
  ASSERT_EQ(changes.size(), 2);
  EXPECT_EQ(changes.at(1).at(0).toBool(), false);
  EXPECT_LT(orangeShare(group->buttonOf(binary)), 0.05);
}

// The Open Solution dialog (Ctrl+Shift+O) in each of the IDE's looks: its
// detail list has the headings Qt's file list gives ("Name", "Size",
// "Type", "Date Modified"), each drawn, and every column is at least as
// wide as its heading and its widest cell as the fonts measure them.
TEST_F(MainWindow, TheOpenSolutionDialogsColumnsFitTheirHeadingsAndCells)
{
  // The style belongs to the whole application, so its name is kept to restore it at the end for
  // the tests that follow.
  const QString before = QApplication::style()->name();
  // The file dialog keeps its column widths in the user's Qt settings: a
  // private place starts it from its own widths.
  QTemporaryDir qtSettings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
  QTemporaryDir solutions;
  ASSERT_TRUE(solutions.isValid());
  // One long name to strain the Name column and one short one. Two entries are also what the wait
  // in the dialog looks for before it measures.
  for (const char *name : {"a solution with a rather long name for the list.kqp", "b.kqp"}) {
    QFile f(solutions.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"s\"/>\n");
  }
  option("Environment/General/Solution Directory")->setValue(solutions.path());
  window_->makeConnections();
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  const QStringList headings = {"Name", "Size", "Type", "Date Modified"};
  for (int skin : {0, 1, 2}) {
    SCOPED_TRACE(skin);
    // QApplication takes ownership of the style it is given and deletes the one before, so each
    // round makes a new one.
    QApplication::setStyle(createStyle(skin));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    bool seen = false;
    // The dialog is modal and the key click further down returns after it is closed, so the checks
    // are queued beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, window_, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      // Tells apart a dialog that passed its checks from one that did not open, in which case none
      // of the expectations below would have run.
      seen = true;
      auto *view = dialog->findChild<QTreeView *>();
      auto *files = dialog->findChild<QFileSystemModel *>();
      // The dialog is rejected on this path as well, because it would otherwise stay open and hold
      // up the test.
      if (!view || !files) {
        ADD_FAILURE() << "no detail list";
        dialog->reject();
        return;
      }
      // The columns exist in the detail view; the dialog may open in its list view.
      dialog->setViewMode(QFileDialog::Detail);
      // Listed, and laid out.
      EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 30000));
      // The rows can be in the model before the view has laid out its columns, so some time is
      // given for that.
      QTest::qWait(200);
      QHeaderView *header = view->header();
      // Checked before the loop, which uses the column number as an index into headings.
      ASSERT_EQ(header->count(), headings.size());
      const QFontMetrics headingFont(header->font()), cellFont(view->font());
      for (int column = 0; column < header->count(); ++column) {
        const QString heading = view->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(heading, headings[column]);
        // A hidden section has size 0 and would fail the width check although nothing is cut off.
        if (header->isSectionHidden(column))
          continue;
        // The search starts from the heading's width, so the heading is covered even when all
        // cells are narrower.
        int widest = headingFont.horizontalAdvance(heading);
        QString widestCell;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
          const QString cell = view->model()->index(row, column, view->rootIndex()).data().toString();
          // The first column also has the file's icon in front of the text. With an icon 16 pixels
          // wide and a name of 240 the column needs at least 256.
          const int width = cellFont.horizontalAdvance(cell) + (column == 0 ? view->iconSize().width() : 0);
          if (width > widest) {
            widest = width;
            widestCell = cell;
          }
        }
        EXPECT_GE(header->sectionSize(column), widest) << heading.toStdString() << " / " << widestCell.toStdString();
      }
      // The first heading's text is drawn: dark pixels where it begins.
      const QImage picture = header->grab().toImage();
      dialog->grab().save(screensDirectory() + QStringLiteral("/open-solution-dialog-%1.png").arg(skin));
      const int left = header->sectionViewportPosition(0);
      // A strip from the start of the first section, wide enough for the word "Name" with 30
      // pixels for margins, but no wider than the section so that the next heading is not counted.
      const QRect text(left, 0, qMin(header->sectionSize(0), headingFont.horizontalAdvance("Name") + 30), picture.height());
      int dark = 0;
      for (int y = text.top(); y < text.bottom() && y < picture.height(); ++y)
        for (int x = text.left(); x < text.right() && x < picture.width(); ++x)
          if (qGray(picture.pixel(x, y)) < 110)
            ++dark;
      // A handful of dark pixels could come from a border line, so more than 10 are asked for
      // before the heading counts as drawn.
      EXPECT_GT(dark, 10) << "the Name heading is blank";
      // Ends the modal loop and thereby lets the key click below return.
      dialog->reject();
    });
    // The dialog is opened by its shortcut and not by the action, so the key binding is tested
    // along with it.
    QTest::keyClick(window_, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(seen) << "Ctrl+Shift+O opened no file dialog";
  }
  QApplication::setStyle(before);
  // The private directory is removed at the end of this test; settings objects made later must not
  // be sent there. The generic configuration directory is where Qt looks for native user settings
  // on Unix.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// The status bar's (hidden) editor field names the current editor.
TEST_F(MainWindow, TheEditorFieldNamesTheCurrentEditor)
{
  window_->makeConnections();
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  auto *field = window_->statusBar()->findChild<TextIconLabel *>("editor-status-label");
  ASSERT_NE(field, nullptr);
  // Asked relative to the window, so this speaks of the field's own hidden state. Its text is kept
  // up to date all the same, which the rest of the test relies on.
  EXPECT_FALSE(field->isVisibleTo(window_));
  // The field is filled by the GUI refresh. Calling it here and after each change avoids waiting
  // for the timer.
  window_->updateGUI();
  EXPECT_EQ(field->cellText(0), "(No editor)");
  EXPECT_TRUE(field->cellPixmap(0).isNull());
  QTemporaryDir directory;
  const QString path = directory.filePath("field file.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int x;\n");
  }
  QPointer<TolmCodeEdit> code = window_->openTextFile(Path(path));
  ASSERT_NE(code, nullptr);
  window_->focusEdit(code);
  QApplication::processEvents();
  window_->updateGUI();
  EXPECT_TRUE(code->windowTitle().contains("field file.c")) << code->windowTitle().toStdString();
  // The field repeats the title of the editor word for word, whatever else the title has around
  // the file name.
  EXPECT_EQ(field->cellText(0), code->windowTitle());
  command("FileClose")->trigger();
  // The editor may be deleted or hidden, and perhaps not at once, so the test waits before it
  // refreshes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !code || !code->isVisible(); }, 10000));
  window_->updateGUI();
  EXPECT_EQ(field->cellText(0), "(No editor)");
  EXPECT_TRUE(field->cellPixmap(0).isNull());
}

TEST_F(MainWindow, StatusBarDisplayCommandsNegateTheirSettings)
{
  window_->makeConnections();
  // Pairs of a command and the setting it negates. A new toggle for the status bar is covered by
  // adding a row.
  const char *const rows[][2] = {
    {"ToggleTargetDeviceStatus", "Environment/General/Status Bar/Show Target"},
    {"ToggleBuildStatus", "Environment/General/Status Bar/Show Build Status"},
    {"ToggleInsertOverwriteStatus", "Environment/General/Status Bar/Show Insert Mode"},
    {"ToggleReadOnlyStatus", "Environment/General/Status Bar/Show Read Only"},
    {"ToggleCaretPositionStatus", "Environment/General/Status Bar/Show Caret Pos"},
    {"ToggleTimeStatus", "Environment/General/Status Bar/Show Time"},
    {"ToggleStatusBarSizeGrip", "Environment/General/Status Bar/Show Size Grip"}};
  for (const auto &row : rows) {
    EnvironmentPropertyValue *value = option(row[1]);
    ASSERT_NE(value, nullptr) << row[1];
    // The start value is read, not assumed. Two triggers must bring it back, so the settings are
    // as before for the checks that follow.
    const bool before = value->toBool();
    command(row[0])->trigger();
    EXPECT_EQ(value->toBool(), !before) << row[0];
    command(row[0])->trigger();
    EXPECT_EQ(value->toBool(), before) << row[0];
  }
  option("Environment/General/Status Bar/Show Size Grip")->setValue(false);
  EXPECT_FALSE(window_->statusBar()->isSizeGripEnabled());
  option("Environment/General/Status Bar/Show Size Grip")->setValue(true);
  EXPECT_TRUE(window_->statusBar()->isSizeGripEnabled());

  // The current message goes to the clipboard.
  window_->showNote("Built OK");
  // Cleared after the note has been shown, so the text found afterwards must have come from the
  // copy command.
  QApplication::clipboard()->clear();
  command("CopyStatusBarMessage")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "Built OK");
}

TEST_F(MainWindow, StopButtonSetsTheCancelRequest)
{
  window_->show();
  EXPECT_EQ(window_->stopButton(), nullptr);
  // A request left over from an earlier operation is imitated. If showStopButton() kept it, the
  // new operation would be cancelled before it began.
  window_->setCancelRequested(true);
  window_->showStopButton();
  // Showing the button starts with no request.
  EXPECT_FALSE(window_->isCancelRequested());
  QToolButton *stop = window_->stopButton();
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->objectName(), "stop-button");
  EXPECT_EQ(stop->text(), "Stop");
  EXPECT_TRUE(stop->isVisible());
  // The operation's progress messages leave it in reach.
  window_->showMessage("Downloading...");
  EXPECT_TRUE(stop->isVisible());
  QTest::mouseClick(stop, Qt::LeftButton);
  // The click does no more than set the flag; the running operation has to ask isCancelRequested()
  // and stop by itself.
  EXPECT_TRUE(window_->isCancelRequested());
  // Outside a build cancelling only sets the flag.
  EXPECT_EQ(window_->state(), TolmWindow::NoState);
  window_->removeStopButton();
  EXPECT_EQ(window_->stopButton(), nullptr);
  EXPECT_FALSE(window_->isCancelRequested());
  // Searches the status bar too: the button itself must be gone, not just the window's pointer to
  // it.
  EXPECT_EQ(window_->statusBar()->findChild<QToolButton *>("stop-button"), nullptr);
}

TEST_F(MainWindow, EventFilterTracksModifiersAndTheKeypadKeys)
{
  window_->makeConnections();
  window_->show();
  // A child of the window that lies on the stack. It is destroyed at the end of the test and
  // leaves its parent then, before TearDown() deletes the window, so it is not deleted twice.
  QLineEdit field(window_);
  field.show();
  // Control held: quick open.
  QTest::keyPress(&field, Qt::Key_Control);
  EXPECT_TRUE(window_->isQuickOpen());
  QTest::keyRelease(&field, Qt::Key_Control);
  EXPECT_FALSE(window_->isQuickOpen());

  // The modifier of the next-editor shortcut held: cycling.
  QAction *next = command("EditorNext");
  ASSERT_NE(next, nullptr);
  // The shortcut is set by the test, so the result doesn't hang on the one in the shipped
  // description.
  next->setShortcut(QKeySequence("Ctrl+Tab"));
  QTest::keyPress(&field, Qt::Key_Control);
  EXPECT_TRUE(window_->isCyclingModifierHeld());
  QTest::keyRelease(&field, Qt::Key_Control);
  EXPECT_FALSE(window_->isCyclingModifierHeld());
  // Alt is no part of Ctrl+Tab and must not count.
  QTest::keyPress(&field, Qt::Key_Alt);
  EXPECT_FALSE(window_->isCyclingModifierHeld());
  QTest::keyRelease(&field, Qt::Key_Alt);
  // The shortcut is changed in mid-test: the modifier has to be worked out from the shortcut in
  // force at the key press, not remembered from the start.
  next->setShortcut(QKeySequence("Alt+F6"));
  QTest::keyPress(&field, Qt::Key_Alt);
  EXPECT_TRUE(window_->isCyclingModifierHeld());
  QTest::keyRelease(&field, Qt::Key_Alt);
  EXPECT_FALSE(window_->isCyclingModifierHeld());

  // A key press clears the status bar's message.
  window_->showNote("Ready to go");
  QTest::keyClick(&field, Qt::Key_A);
  EXPECT_TRUE(status()->currentMessage().isEmpty());

  // The keypad keys cut and copy lines when the setting is on, and reach
  // the widget unchanged when it is off.
  const struct
  {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *command;
  } rows[] = {{Qt::Key_Minus, Qt::KeypadModifier, "EditCutLines"},
              {Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, "EditCutLinesAppend"},
              {Qt::Key_Plus, Qt::KeypadModifier, "EditCopyLines"},
              {Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, "EditCopyLinesAppend"}};
  EnvironmentPropertyValue *keypad = option("Text Editor/Numeric Keypad Enabled");
  ASSERT_NE(keypad, nullptr);
  for (bool on : {true, false}) {
    keypad->setValue(on);
    for (const auto &row : rows) {
      // Cast to TolmAction because the spy listens to its activated signal, which a plain QAction
      // lacks.
      auto *action = qobject_cast<TolmAction *>(command(row.command));
      ASSERT_NE(action, nullptr) << row.command;
      action->setEnabled(true);
      // A fresh spy for each row, so each count starts at 0.
      QSignalSpy spy(action, &TolmAction::activated);
      field.clear();
      QTest::keyClick(&field, row.key, row.modifiers);
      // With the setting on, one activation for each key; with it off, none.
      EXPECT_EQ(spy.count(), on ? 1 : 0) << row.command << " on " << on;
      // The field shows whether the key was swallowed. With the setting on it stays empty, with it
      // off it holds the typed "-" or "+", so a key that both runs the command and is typed fails.
      EXPECT_EQ(field.text(), on ? QString() : QString(row.key == Qt::Key_Minus ? "-" : "+")) << row.command;
    }
  }
  // Plain minus is typed whatever the setting.
  keypad->setValue(true);
  field.clear();
  QTest::keyClick(&field, Qt::Key_Minus);
  EXPECT_EQ(field.text(), "-");
}

TEST_F(MainWindow, BrowseCommandsFollowTheHistoryLists)
{
  EXPECT_FALSE(command("Browser.Back")->isEnabled());
  EXPECT_FALSE(command("Browser.Forward")->isEnabled());
  // The first list is the way back and the second the way forward. Each command follows its own
  // list alone, which the next call shows by swapping which one is empty.
  window_->setBrowseHistory({"help:start"}, {});
  EXPECT_TRUE(command("Browser.Back")->isEnabled());
  EXPECT_FALSE(command("Browser.Forward")->isEnabled());
  window_->setBrowseHistory({}, {"help:next"});
  EXPECT_FALSE(command("Browser.Back")->isEnabled());
  EXPECT_TRUE(command("Browser.Forward")->isEnabled());
  // Both lists are filled before clearing, so an emptied list can't be one that was empty anyway.
  window_->setBrowseHistory({"a", "b"}, {"c"});
  window_->webClearHistory();
  EXPECT_TRUE(window_->browseBackList().isEmpty());
  EXPECT_TRUE(window_->browseForwardList().isEmpty());
  EXPECT_FALSE(command("Browser.Back")->isEnabled());
  EXPECT_FALSE(command("Browser.Forward")->isEnabled());
}

TEST_F(MainWindow, ReverseLayoutMirrorsTheSideGroupsOnly)
{
  window_->makeConnections();
  window_->show();
  QWidget *area = window_->centralWidget();
  auto *leftTop = new WindowGroup(area, "DockLeftTop", "Left Top");
  auto *rightTop = new WindowGroup(area, "DockRightTop", "Right Top");
  auto *editLeft = new WindowGroup(area, "DockEditLeft", "Edit Left");
  auto *editRight = new WindowGroup(area, "DockEditRight", "Edit Right");
  auto *bottomRight = new WindowGroup(area, "DockBottomRight", "Bottom Right");
  // The same text serves as name and caption, which keeps the failure messages readable.
  auto dock = [&](const char *name) { return new TolmDockWindow(name, QString(), window_, name); };
  TolmDockWindow *a = dock("A"), *b = dock("B"), *hidden = dock("Hidden"), *c = dock("C"), *d = dock("D"),
                 *e = dock("E");
  // The current window is added last and a hidden one stands between, so the order of adding,
  // being shown and being current can't be mistaken for one another after the swap.
  leftTop->addWindow(b, WindowGroup::Shown);
  leftTop->addWindow(hidden, WindowGroup::Hidden);
  leftTop->addWindow(a, WindowGroup::Current);
  rightTop->addWindow(c, WindowGroup::Current);
  editLeft->addWindow(d, WindowGroup::Current);
  bottomRight->addWindow(e, WindowGroup::Current);
  ASSERT_EQ(leftTop->currentWindow(), a);

  command("WindowReverseLayout")->trigger();
  EXPECT_EQ(WindowGroup::groupOf(a), rightTop);
  EXPECT_EQ(WindowGroup::groupOf(b), rightTop);
  EXPECT_EQ(WindowGroup::groupOf(hidden), rightTop);
  EXPECT_EQ(WindowGroup::groupOf(c), leftTop);
  // The editor groups and a group without a mirror keep their windows.
  EXPECT_EQ(WindowGroup::groupOf(d), editLeft);
  // The right editor group was empty before and stays so: had the editor groups been mirrored too,
  // d would be here.
  EXPECT_TRUE(editRight->windows().isEmpty());
  EXPECT_EQ(WindowGroup::groupOf(e), bottomRight);
  // Each group shows what the other showed; hidden stays hidden.
  EXPECT_EQ(rightTop->currentWindow(), a);
  EXPECT_EQ(leftTop->currentWindow(), c);
  EXPECT_TRUE(rightTop->shownWindows().contains(b));
  // Moving a window to the other group must not bring it to view.
  EXPECT_FALSE(rightTop->shownWindows().contains(hidden));

  // Twice is where it started.
  window_->reverseLayout();
  EXPECT_EQ(WindowGroup::groupOf(a), leftTop);
  EXPECT_EQ(WindowGroup::groupOf(b), leftTop);
  EXPECT_EQ(WindowGroup::groupOf(c), rightTop);
  EXPECT_EQ(leftTop->currentWindow(), a);
  EXPECT_EQ(rightTop->currentWindow(), c);
}

TEST_F(MainWindow, DebugCommandsFollowTheStateAndTheTarget)
{
  // The fixture's window is replaced by one with settable answers. The old one goes first, and the
  // setup steps of SetUp() are repeated for the new one.
  delete window_;
  auto *target = new TargetWindow(&builder_, QString());
  // window_ takes the ownership, so TearDown() deletes the new window. The pointer target stays
  // for reaching the fields of TargetWindow.
  window_ = target;
  createDockWindows(window_);
  window_->loadGUIConfiguration();
  window_->makeConnections();
  // A misspelt name counts as disabled but also records a failure, so the many checks for a
  // disabled command can't pass on a name that doesn't exist.
  auto enabled = [&](const char *name) {
    QAction *action = command(name);
    EXPECT_NE(action, nullptr) << name;
    return action && action->isEnabled();
  };
  const char *const starts[] = {"BuildAndDebug", "Debug.StartActive", "DebugStepIntoActive", "DebugResetActive",
                                "Debug.Go", "Debug.StepInto", "Debug.StepOver"};
  const char *const sessionOnly[] = {"Debug.Stop", "Debug.Restart", "DebugLoadSymbols", "DebugUnLoadSymbols",
                                     "DebugLocate", "DebugQuickWatch"};
  // Idle without a solution: nothing starts, nothing of a session is on.
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  for (const char *name : starts)
    EXPECT_FALSE(enabled(name)) << name;
  for (const char *name : sessionOnly)
    EXPECT_FALSE(enabled(name)) << name;
  // Idle with a solution, a connected target and a debuggable project.
  target->solution = target->connected = target->activeOK = true;
  // The state is Idle already. Setting it again makes the window work out its commands from the
  // changed fields.
  window_->setState(TolmWindow::Idle);
  for (const char *name : starts)
    EXPECT_TRUE(enabled(name)) << name;
  EXPECT_TRUE(enabled("DebugAttachActive"));
  EXPECT_TRUE(enabled("DebugVerifyActive"));
  EXPECT_TRUE(enabled("DebugExecuteActive"));
  // The selection is not debuggable: the selected-element commands stay off.
  EXPECT_FALSE(enabled("DebugStart"));
  EXPECT_FALSE(enabled("DebugAttach"));
  EXPECT_FALSE(enabled("Debug.Stop"));
  // Building: nothing starts.
  window_->setState(TolmWindow::Building);
  for (const char *name : starts)
    EXPECT_FALSE(enabled(name)) << name;
  // Running: stop, break and restart; no stepping.
  window_->setState(TolmWindow::Running);
  for (const char *name : sessionOnly)
    EXPECT_TRUE(enabled(name)) << name;
  EXPECT_TRUE(enabled("Debug.Break"));
  EXPECT_FALSE(enabled("Debug.Continue"));
  EXPECT_FALSE(enabled("Debug.StepInto"));
  EXPECT_FALSE(enabled("Debug.AutoStep"));
  // Stopped in the innermost of three frames.
  target->frames = 3;
  target->setCurrentCallFrame(0);
  window_->setState(TolmWindow::Stopped);
  for (const char *name : {"Debug.Go", "Debug.Continue", "Debug.StepInto", "Debug.StepOver", "Debug.StepOut",
                           "Debug.ShowNextStatement", "Debug.FrameUp", "Debug.AutoStep", "Debug.Stop"})
    EXPECT_TRUE(enabled(name)) << name;
  // Frame 0 is the innermost and there is none below it; with three frames, up leads to 1 and 2.
  EXPECT_FALSE(enabled("Debug.FrameDown"));
  EXPECT_FALSE(enabled("Debug.Break"));
  // The outermost frame selected: down only.
  target->setCurrentCallFrame(2);
  // The state doesn't change here, so the commands are brought up to date by an explicit call.
  window_->updateDebugActions();
  EXPECT_FALSE(enabled("Debug.FrameUp"));
  EXPECT_TRUE(enabled("Debug.FrameDown"));
  // One frame: no step out.
  target->frames = 1;
  target->setCurrentCallFrame(0);
  window_->updateDebugActions();
  // With one frame there is no caller to step out to, while stepping into still makes sense.
  EXPECT_FALSE(enabled("Debug.StepOut"));
  EXPECT_TRUE(enabled("Debug.StepInto"));
  // While auto-stepping only break (and stop) are on.
  target->setAutoStepping(true);
  window_->updateDebugActions();
  // Break was off in the ordinary stopped state above. Auto-stepping turns it on, although the
  // state is still Stopped.
  EXPECT_TRUE(enabled("Debug.Break"));
  for (const char *name : {"Debug.Go", "Debug.Continue", "Debug.StepInto", "DebugLoadSymbols"})
    EXPECT_FALSE(enabled(name)) << name;
  // A target that cannot restart.
  target->canRestart = false;
  window_->updateDebugActions();
  EXPECT_FALSE(enabled("Debug.Restart"));
  // Memory lookup needs a connected target.
  EXPECT_TRUE(enabled("DebugLocateMemory"));
  // Memory access follows connected in TargetWindow, so this one field takes away both the target
  // and its memory.
  target->connected = false;
  window_->updateDebugActions();
  EXPECT_FALSE(enabled("DebugLocateMemory"));
}

TEST_F(MainWindow, BuildAndBreakpointCommandsNeedASolution)
{
  delete window_;
  auto *target = new TargetWindow(&builder_, QString());
  window_ = target;
  createDockWindows(window_);
  window_->loadGUIConfiguration();
  window_->makeConnections();
  auto enabled = [&](const char *name) {
    QAction *action = command(name);
    EXPECT_NE(action, nullptr) << name;
    return action && action->isEnabled();
  };
  // BuildCompile is in the list although it stays off throughout this test: it is the odd one out
  // once a solution is loaded, and is compared with that in mind below.
  const char *const builds[] = {"BuildBuildSolution", "BuildCompile", "BuildLink", "ExportBuildSelectionOnly",
                                "BatchExportBuildSelection", "ViewProjectDependencies", "ViewBatchBuildConfigurations"};
  const char *const breakpoints[] = {"BreakpointDeleteAll", "BreakpointToggle", "SetExpressionBreakpoint"};
  for (const char *name : builds)
    EXPECT_FALSE(enabled(name)) << name;
  for (const char *name : breakpoints)
    EXPECT_FALSE(enabled(name)) << name;
  EXPECT_FALSE(enabled("BuildCancelBuild"));
  target->solution = true;
  window_->setState(TolmWindow::Idle);
  // Compile also needs a compiled file to act on (the explorer's selection
  // or the focused editor's), which this window has not.
  for (const char *name : builds)
    EXPECT_EQ(enabled(name), std::strcmp(name, "BuildCompile") != 0) << name;
  // Breakpoints can be edited without a target; a solution is enough.
  for (const char *name : breakpoints)
    EXPECT_TRUE(enabled(name)) << name;
  EXPECT_FALSE(enabled("BuildCancelBuild"));
  // New breakpoints also need a connected target.
  EXPECT_FALSE(enabled("BreakpointNewDataBreakpoint"));
  target->connected = true;
  // Sets the same state again to have the commands worked out with the target connected.
  window_->setState(TolmWindow::Idle);
  EXPECT_TRUE(enabled("BreakpointNewDataBreakpoint"));
  // Building: cancel is on, the builds are off, breakpoints stay.
  window_->setState(TolmWindow::Building);
  EXPECT_TRUE(enabled("BuildCancelBuild"));
  for (const char *name : builds)
    EXPECT_FALSE(enabled(name)) << name;
  EXPECT_TRUE(enabled("BreakpointToggle"));
  // Leaving the stopped state forgets the selected frame.
  target->setCurrentCallFrame(2);
  window_->setState(TolmWindow::Stopped);
  EXPECT_EQ(target->currentCallFrame(), 2);
  window_->setState(TolmWindow::Running);
  EXPECT_EQ(target->currentCallFrame(), -1);
}


namespace {
// Finds a dock window by object name in the registry of GUIBuilder. Null comes back for an unknown
// name or an object of another class, so callers assert before use.
TolmDockWindow *dockNamed(const char *name)
{
  return qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QString::fromLatin1(name)));
}
// findChild() searches all levels, which the splitters need: they are nested in each other and
// most are not direct children of the window.
TolmSplitter *splitterNamed(QWidget *window, const char *name)
{
  return window->findChild<TolmSplitter *>(QString::fromLatin1(name));
}
} // namespace

TEST_F(MainWindow, TenDockSitesInNestedSplitters)
{
  const struct
  {
    const char *group, *splitter;
  } sites[] = {{"DockLeftTop", "Left Splitter"},         {"DockLeftMiddle", "Left Splitter"},
               {"DockLeftBottom", "Left Splitter"},      {"DockEditLeft", "Edit Splitter"},
               {"DockEditRight", "Edit Splitter"},       {"DockBottom", "Bottom Splitter"},
               {"DockBottomRight", "Bottom Splitter"},   {"DockRightTop", "Right Splitter"},
               {"DockRightMiddle", "Right Splitter"},    {"DockRightBottom", "Right Splitter"}};
  for (const auto &site : sites) {
    WindowGroup *group = window_->dockSite(site.group);
    ASSERT_NE(group, nullptr) << site.group;
    EXPECT_EQ(group->parentWidget()->objectName(), site.splitter) << site.group;
  }
  // Exactly ten, so a site added without a row in the table above is noticed.
  EXPECT_EQ(window_->dockSites().size(), 10);
  // Together these give the nesting: the Edit splitter lies in the Central one and that in the
  // Main one.
  EXPECT_EQ(splitterNamed(window_, "Edit Splitter")->parentWidget()->objectName(), "Central Splitter");
  EXPECT_EQ(splitterNamed(window_, "Central Splitter")->parentWidget()->objectName(), "Main Splitter");
  // The shares add up to 1. On 1200 pixels they come to about 240, 720 and 240, less what the
  // handles take.
  EXPECT_EQ(splitterNamed(window_, "Main Splitter")->defaultProportions(), (QList<float>{0.2f, 0.6f, 0.2f}));
  EXPECT_EQ(splitterNamed(window_, "Central Splitter")->defaultProportions(), (QList<float>{0.8f, 0.2f}));
  // Every dock window starts in a group.
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    EXPECT_NE(WindowGroup::groupOf(dock), nullptr) << dock->caption();
}

TEST_F(MainWindow, PerspectivesPlaceTheDockWindowsAndKeepTheirSplitterSizes)
{
  window_->makeConnections();
  // A fixed size, because splitter sizes in pixels are compared later and would differ with the
  // width of the window.
  window_->resize(1200, 800);
  window_->setPerspective("Standard");
  window_->show();
  QTest::qWait(20);
  QApplication::processEvents();
  TolmDockWindow *explorer = dockNamed("$ide_project_explorer");
  TolmDockWindow *disassembly = dockNamed("$ide_disassembly_window");
  TolmDockWindow *dashboard = dockNamed("$ide_dashboard_window");
  ASSERT_TRUE(explorer && disassembly && dashboard);
  EXPECT_EQ(window_->perspective(), "Standard");
  EXPECT_EQ(window_->perspectiveCombo()->currentText(), "Standard");
  EXPECT_EQ(window_->dockSite("DockRightTop")->currentWindow(), explorer);
  EXPECT_EQ(window_->dockSite("DockEditLeft")->currentWindow(), dashboard);
  // A site without a shown window disappears and leaves its room to the others.
  EXPECT_FALSE(window_->dockSite("DockLeftTop")->isVisible());
  EXPECT_TRUE(explorer->isVisible());
  EXPECT_TRUE(explorer->toggleAction()->isChecked());

  // Debug shows the disassembly on the left and the registers current.
  window_->setPerspective("Debug");
  QApplication::processEvents();
  // The disassembly is alone on this site, which matters further down when it is moved away.
  EXPECT_EQ(window_->dockSite("DockLeftTop")->windowCount(), 1);
  EXPECT_TRUE(disassembly->isVisible());
  EXPECT_FALSE(explorer->isVisible());
  EXPECT_EQ(window_->dockSite("DockRightBottom")->currentWindow(), window_->dockWindow("Register1"));
  TolmSplitter *main = splitterNamed(window_, "Main Splitter");
  // Moves the first handle as a user would: the left pane gets 150 pixels, the middle takes up the
  // difference and the right stays. From 240, 720 and 240 this makes 150, 810 and 240, the same
  // total of 1200.
  const QList<int> dragged = {150, main->sizes()[1] + main->sizes()[0] - 150, main->sizes()[2]};
  // The user moves the disassembly to the bottom: recorded for Debug only.
  TolmDockWindow *locals = dockNamed("$ide_locals_window");
  ASSERT_NE(locals, nullptr);
  // Another window is put on the left before the disassembly leaves. With the site empty the left
  // side would have nothing to show, and there would be no pane to drag.
  window_->dockSite("DockLeftTop")->addWindow(locals, WindowGroup::Current);
  window_->dockSite("DockBottomRight")->addWindow(disassembly, WindowGroup::Current);
  QApplication::processEvents();
  main->setSizes(dragged);
  QApplication::processEvents();
  // Read back instead of using the dragged list, since a splitter may adjust the sizes to the
  // limits of its widgets.
  const QList<int> debugSizes = main->sizes();
  EXPECT_EQ(dockSiteHost("Debug", disassembly)->propertyValue(), "DockBottomRight");
  EXPECT_EQ(dockSiteHost("Debug", disassembly)->propertyClass()->name(), "Environment/Disassembly/Perspectives/Debug/Dock Site Host");
  // The default site is still recorded for Standard: the move was stored for the perspective in
  // force and for no other.
  EXPECT_EQ(dockSiteHost("Standard", disassembly)->propertyValue(), "DockLeftTop");

  window_->setPerspective("Standard");
  QApplication::processEvents();
  // Leaving Debug is what stores its sizes, as a list of pixels with commas, for example
  // "150,810,240".
  EXPECT_EQ(main->sizesSetting("Debug")->propertyValue(),
            QStringLiteral("%1,%2,%3").arg(debugSizes[0]).arg(debugSizes[1]).arg(debugSizes[2]));
  EXPECT_NE(main->sizes(), debugSizes);
  EXPECT_FALSE(disassembly->isVisible());
  const QList<int> standardSizes = main->sizes();
  window_->setPerspective("Debug");
  // Sizes put back on a switch may be applied after the layout has settled, so the events are
  // processed twice before the exact comparison.
  QApplication::processEvents();
  QApplication::processEvents();
  // Debug must come back to the pixel, because its sizes were stored. For Standard further down a
  // difference of up to 4 pixels is let through.
  EXPECT_EQ(main->sizes(), debugSizes);
  EXPECT_EQ(WindowGroup::groupOf(disassembly), window_->dockSite("DockBottomRight"));
  EXPECT_EQ(WindowGroup::groupOf(locals), window_->dockSite("DockLeftTop"));
  EXPECT_TRUE(disassembly->isVisible());
  window_->setPerspective("Standard");
  QApplication::processEvents();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(main->sizes()[i], standardSizes[i], 4) << i;

  // The current perspective again: nothing is saved or moved.
  main->setSizes({300, 600, 300});
  window_->setPerspective("Standard");
  EXPECT_NE(main->sizesSetting("Standard")->propertyValue(), "300,600,300");
  EXPECT_EQ(main->sizesSetting("Standard")->propertyClass()->name(), "Environment/Main Window/Splitters/Main Splitter/Standard");
  // Nor while display updates are off (a load is running).
  window_->setDisplayEnabled(false);
  window_->setPerspective("Debug");
  // The request was dropped and not put off: the perspective is still Standard.
  EXPECT_EQ(window_->perspective(), "Standard");
  window_->setDisplayEnabled(true);

  // Reset puts every window back at its default site.
  window_->setPerspective("Debug");
  window_->windowResetLayout();
  // The disassembly had been moved to the bottom in Debug; the reset must forget that and not just
  // redraw the layout.
  EXPECT_EQ(WindowGroup::groupOf(disassembly), window_->dockSite("DockLeftTop"));
}

TEST_F(MainWindow, ToolBarsFollowThePerspectiveAndTheUsersChoice)
{
  window_->makeConnections();
  window_->setPerspective("Welcome");
  window_->show();
  QApplication::processEvents();
  TolmToolBar *build = nullptr;
  for (TolmToolBar *bar : window_->toolBars())
    if (bar->objectName() == "BuildToolBar")
      build = bar;
  ASSERT_NE(build, nullptr);
  // The bar is hidden in Welcome and shown in Standard before the user has chosen anything, so
  // both defaults are known when the choices are made below.
  EXPECT_FALSE(build->isVisible());
  window_->setPerspective("Standard");
  EXPECT_TRUE(build->isVisible());
  EXPECT_TRUE(window_->toolBarShowSetting(build, "Standard", false)->toBool());
  EXPECT_EQ(window_->toolBarShowSetting(build, "Standard", false)->propertyClass()->name(), "Environment/Build Toolbar/Perspectives/Standard/Show");
  // The user hides it in Standard and shows it in Welcome.
  build->hide();
  // hide() is called on the bar itself, so the window must notice the change of visibility and
  // store it for the current perspective.
  EXPECT_FALSE(window_->toolBarShowSetting(build, "Standard", false)->toBool());
  window_->setPerspective("Welcome");
  EXPECT_FALSE(build->isVisible());
  build->show();
  EXPECT_TRUE(window_->toolBarShowSetting(build, "Welcome", false)->toBool());
  // Back and forth once more: each perspective must remember its own choice, now the reverse of
  // the default in both.
  window_->setPerspective("Standard");
  EXPECT_FALSE(build->isVisible());
  window_->setPerspective("Welcome");
  EXPECT_TRUE(build->isVisible());
}

TEST_F(MainWindow, ToggleDocksWhileDebuggingAndThePerspectiveButtons)
{
  window_->makeConnections();
  window_->setPerspective("Standard");
  // Holds the two buttons and owns them; it isn't shown, as checking and clicking work without
  // that.
  QWidget strip;
  QToolButton *hide = window_->newPerspectiveButton(&strip, QPixmap(), "Hide Docks");
  QToolButton *debug = window_->newPerspectiveButton(&strip, QPixmap(), "Debug");
  EXPECT_EQ(hide->minimumSize(), QSize(64, 56));
  EXPECT_TRUE(hide->isCheckable());
  window_->setState(TolmWindow::Running);
  // Outside of full screens and menus this is a switch between two perspectives. During a session
  // the way back leads to Debug, even though Standard was in force before the docks were hidden.
  window_->viewToggleDocks();
  EXPECT_EQ(window_->perspective(), "Hide Docks");
  EXPECT_TRUE(hide->isChecked());
  window_->viewToggleDocks();
  EXPECT_EQ(window_->perspective(), "Debug");
  EXPECT_TRUE(debug->isChecked());
  // The buttons act as a group: checking one for the new perspective releases the other.
  EXPECT_FALSE(hide->isChecked());
  // A button switches by its label.
  hide->click();
  EXPECT_EQ(window_->perspective(), "Hide Docks");
  // The first stop of a session goes to Debug; stopping goes to Standard.
  window_->setState(TolmWindow::Idle);
  window_->setPerspective("Standard");
  // Both the state and the perspective have to follow from this one call, and stopDebugging() has
  // to undo both.
  window_->targetStopped();
  EXPECT_EQ(window_->perspective(), "Debug");
  EXPECT_EQ(window_->state(), TolmWindow::Stopped);
  window_->stopDebugging();
  EXPECT_EQ(window_->perspective(), "Standard");
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
}

TEST_F(MainWindow, SettingChangesHaveTheirVisibleEffect)
{
  window_->makeConnections();
  window_->setPerspective("Standard");
  window_->show();
  QApplication::processEvents();
  const char *const items[] = {"Show Target", "Show Build Status", "Show Insert Mode", "Show Read Only",
                               "Show Caret Pos", "Show Time"};
  // All items are switched on first, whatever their defaults, so that switching off one of them
  // can be seen to leave the others alone.
  for (const char *item : items)
    option((QByteArray("Environment/General/Status Bar/") + item).constData())->setValue(true);
  for (const char *item : items)
    EXPECT_TRUE(window_->statusItem(item)->isVisible()) << item;
  option("Environment/General/Status Bar/Show Time")->setValue(false);
  // The clock is the item behind "Show Time", reached here by its own accessor.
  EXPECT_FALSE(window_->clockLabel()->isVisible());
  EXPECT_FALSE(command("ToggleTimeStatus")->isChecked());
  for (const char *item : items)
    if (QByteArray(item) != "Show Time")
      EXPECT_TRUE(window_->statusItem(item)->isVisible()) << item;
  EXPECT_TRUE(command("ToggleTargetDeviceStatus")->isChecked());
  option("Environment/General/Status Bar/Show Size Grip")->setValue(false);
  EXPECT_FALSE(window_->statusBar()->isSizeGripEnabled());
  EXPECT_FALSE(command("ToggleStatusBarSizeGrip")->isChecked());
  // The ribbon and its toggle's tip.
  option("Environment/General/Ribbon/Show")->setValue(true);
  EXPECT_TRUE(window_->ribbon()->isVisible());
  EXPECT_EQ(window_->ribbonToggleButton()->toolTip(), "Minimize the ribbon");
  option("Environment/General/Ribbon/Show")->setValue(false);
  EXPECT_FALSE(window_->ribbon()->isVisible());
  EXPECT_EQ(window_->ribbonToggleButton()->toolTip(), "Expand the ribbon");
  // The way back goes through the button and not the setting: the click must change the stored
  // value, and the ribbon follows from that.
  window_->ribbonToggleButton()->click();
  EXPECT_TRUE(option("Environment/General/Ribbon/Show")->toBool());
  EXPECT_TRUE(window_->ribbon()->isVisible());
  // The status bar itself.
  option("Environment/Status Bar")->setValue(false);
  EXPECT_FALSE(window_->statusBar()->isVisible());
  EXPECT_FALSE(command("ToggleStatusBar")->isChecked());
  // Fonts are applied when the options dialog closes; the key is listed once.
  window_->clearChangedSettings();
  option("Environment/Application Main Font")->setValue(QStringLiteral("DejaVu Sans,11,-1,5,50,0,0,0,0,0"));
  // A second value that differs from the first, since setting the same one again might not count
  // as a change.
  option("Environment/Application Main Font")->setValue(QStringLiteral("DejaVu Sans,12,-1,5,50,0,0,0,0,0"));
  EXPECT_TRUE(window_->fontsChanged());
  EXPECT_EQ(window_->changedSettings().count("Environment/Application Main Font"), 1);
}

TEST_F(MainWindow, ToolButtonsTakeNoAltKeyFromTheMenuBar)
{
  window_->makeConnections();
  window_->show();
  // Enabled on purpose: a disabled button doesn't answer to its letter, so a button text with a
  // letter might go unnoticed otherwise.
  for (const char *name : {"EditCut", "EditCopy", "EditPaste", "EditUndo"})
    command(name)->setEnabled(true);
  QStringList taking;
  for (TolmToolBar *bar : window_->toolBars())
    for (QToolButton *button : bar->findChildren<QToolButton *>())
      if (!QKeySequence::mnemonic(button->text()).isEmpty())
        taking << button->objectName() + " " + button->text();
  EXPECT_TRUE(taking.isEmpty()) << taking.join(", ");
  // Alt+T stays the Tools menu's.
  QMenu *tools = nullptr;
  for (QAction *a : window_->menuBar()->actions())
    if (a->text().trimmed() == "&Tools")
      tools = a->menu();
  ASSERT_NE(tools, nullptr);
  QStringList altT;
  // Wider than the search above: any button in the window counts, not just those on tool bars.
  for (QAbstractButton *button : window_->findChildren<QAbstractButton *>())
    if (QKeySequence::mnemonic(button->text()) == QKeySequence("Alt+T"))
      altT << button->objectName();
  EXPECT_TRUE(altT.isEmpty()) << altT.join(", ");
  auto *cut = window_->findChild<QToolButton *>("EditCut-button");
  ASSERT_NE(cut, nullptr);
  // The text is still there for the reader, just without the "&" that the command's own text may
  // carry.
  EXPECT_EQ(cut->text(), "Cut");
}

TEST(MainWindowHelpers, TextFilesAndBuildOutputs)
{
  QTemporaryDir dir;
  // Writes the bytes and gives the full path. The file is closed when f goes out of scope, so its
  // contents are on disk before the table below is used.
  auto write = [&](const char *name, const QByteArray &bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  };
  // Line ends of both kinds, a tab and a final 0x1A still count as text, and so does an empty
  // file. One zero byte makes "nul.txt" binary whatever its suffix. The lengths 8 and 7 are given
  // because a literal with a zero byte would end there, and "\x7f" is kept apart from "ELF" since
  // the E would be read as a hex digit.
  const struct
  {
    QString path;
    bool text;
  } rows[] = {{write("main.c", "int main(void)\r\n{\treturn 0;\n}\n\x1a"), true},
              {write("empty.txt", ""), true},
              {write("blob.bin", QByteArray("\x7f" "ELF\x01\x01\x01\0", 8)), false},
              {write("nul.txt", QByteArray("abc\0def", 7)), false},
              {dir.filePath("missing.txt"), false}};
  for (const auto &row : rows)
    EXPECT_EQ(TolmWindow::isTextFile(row.path), row.text) << row.path;
  // The last suffix decides and its case matters: "a.o" is a build output, while "a.O" and
  // "c.elf.txt" are not.
  for (const char *path : {"a.o", "b.elf", "c.kqx", "lib.a", "x.lib"})
    EXPECT_TRUE(TolmWindow::isBuildOutputFile(path)) << path;
  for (const char *path : {"a.O", "b.c", "c.elf.txt"})
    EXPECT_FALSE(TolmWindow::isBuildOutputFile(path)) << path;
}

namespace {
class FailingCloseWindow : public TolmWindow
{
public:
  using TolmWindow::TolmWindow;
  // Chooses what okToClose() does, so one window can go through all outcomes in turn.
  int mode = 0; // 0 allow, 1 cancel, 2 failure, 3 refuse
  bool saved = false;
  bool okToClose(const QString &) override
  {
    // Cancelling is thrown as an exception of its own type, which lets the closing code tell it
    // from a failure.
    if (mode == 1)
      throw TolmCancelException();
    if (mode == 2)
      throw HException("session file is locked");
    return mode != 3;
  }
  // Records the call and writes nothing. The test uses it to show that settings are saved when the
  // window really closes and not on a refused attempt.
  void saveSettings() override { saved = true; }
};
} // namespace

TEST_F(MainWindow, AFailureWhileClosingKeepsTheWindowOpen)
{
  QStringList boxes;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmMessageBox::Ok);
  });
  // Errors go to a message box in this mode, where the answerer can count them.
  option("Environment/Error Display Mode")->setValue(0);
  // A second window beside the fixture's. It is given neither dock windows nor a configuration, as
  // closing needs neither.
  auto *window = new FailingCloseWindow(&builder_, QString());
  window->show();
  for (int mode : {1, 2, 3}) {
    window->mode = mode;
    // The exceptions must be caught inside the closing code; one that got out would end the loop
    // and the test with it.
    EXPECT_FALSE(window->close()) << mode;
    EXPECT_TRUE(window->isVisible()) << mode;
    EXPECT_FALSE(window->saved) << mode;
  }
  // Three attempts but one box: the failure is reported with its text, while cancelling and
  // refusing were the user's own decision and stay quiet.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("session file is locked")) << boxes[0];
  window->mode = 0;
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(window->saved);
  // Closing has hidden the window without deleting it, which is why saved could still be read
  // above.
  delete window;
}

namespace {
QString enterLine(ConsoleWidget *console, const QString &line)
{
  const int before = console->lineCount();
  QTest::keyClicks(console, line);
  QTest::keyClick(console, Qt::Key_Return);
  QStringList out;
  // Starts after the line typed into and stops before the last one, which is the new prompt.
  for (int i = before; i < console->lineCount() - 1; ++i)
    out.append(console->line(i));
  return out.join(QLatin1Char('\n'));
}
} // namespace

TEST_F(MainWindow, TheTolmScriptObjectAnswersFromTheJavaScriptConsole)
{
  window_->makeConnections();
  // The dock window is found under its general type and has to be a ScriptWindow to give access to
  // its console.
  auto *scripts = qobject_cast<ScriptWindow *>(dockNamed("$ide_script_console_window"));
  ASSERT_NE(scripts, nullptr);
  JavaScriptConsole *console = scripts->javaScriptConsole();
  ASSERT_NE(console, nullptr);
  console->show();
  // Each line is entered in the same console, one after the other. The last row shows that
  // SetError ends the script: the 7 after it is not evaluated and doesn't appear.
  const struct
  {
    const char *input, *output;
  } rows[] = {{"typeof Tolm.Delay", "function"},
              {"typeof Tolm.SetError", "function"},
              {"typeof MVSys", "object"},
              {"typeof BinaryFile", "object"},
              {"typeof Script.Echo", "function"},
              {"Tolm.SetError(\"x\")", "x"},
              {"Tolm.SetError(255)", "255"},
              {"Tolm.Delay(0)", ""},
              {"Tolm.SetError(\"stops here\"); 7", "stops here"}};
  for (const auto &row : rows)
    EXPECT_EQ(enterLine(console, row.input), row.output) << row.input;

  // The delay keeps the window answering: a timer fires while it waits.
  bool firedWhileRunning = false;
  // Queued before the line is entered and run while the script waits. It asks the console whether
  // it is running, so a timer that fired after the script had ended would leave the flag false.
  QTimer::singleShot(0, console, [&] { firedWhileRunning = console->isRunning(); });
  EXPECT_EQ(enterLine(console, "Tolm.Delay(50); 1"), "1");
  EXPECT_TRUE(firedWhileRunning);
  // The wait is counted in 64 bits: no wrap above 4294967 ms.
  EXPECT_EQ(TolmScriptObject::delayMicroseconds(4294967u), 4294967000ull);
  // 4294967 ms is 4294967000 microseconds and just fits in 32 bits. One more gives 4294968000,
  // above 4294967296, which would wrap to 704 and make a wait of over an hour end almost at once.
  EXPECT_EQ(TolmScriptObject::delayMicroseconds(4294968u), 4294968000ull);
  EXPECT_EQ(TolmScriptObject::delayMicroseconds(0xFFFFFFFFu), 4294967295000ull);
}

// The console's context has the ELF file object: a program built here is
// loaded, its symbols' values are nm's and the word at one of them is the
// value the program gave it.
TEST_F(MainWindow, TheElfFileObjectReadsAProgramFromTheJavaScriptConsole)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QFile source(dir.filePath("prog.c"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // Two symbols of different kinds, a variable with a value easy to recognise and a constant
    // text. The function uses both and serves as the entry point.
    source.write("unsigned counter = 0x12345678u;\nconst char text[] = \"abc\";\n"
                 "int start(void) { return (int)counter + text[0]; }\n");
  }
  const QString elf = dir.filePath("prog.elf");
  QProcess gcc;
  // Built without the standard library, so there is no start-up code; the entry point is therefore
  // named and the address of the code is given.
  gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-Wl,-e,start",
                                  "-Wl,-Ttext=0x8000", dir.filePath("prog.c"), "-o", elf});
  ASSERT_TRUE(gcc.waitForFinished(60000));
  ASSERT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
  // nm reads the same file independently, so the expected addresses aren't fixed in the test and
  // may change with the compiler.
  QProcess nm;
  nm.start("arm-none-eabi-nm", {elf});
  ASSERT_TRUE(nm.waitForFinished(30000));
  QMap<QString, QString> values;
  for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    // A line with an address, a type and a name has three parts; others are skipped. The address
    // goes through a number to lose its leading zeros, "00018080" becoming "18080", because that
    // is how toString(16) writes it in the console.
    if (f.size() == 3)
      values.insert(f[2], QString::number(f[0].toUInt(nullptr, 16), 16));
  }
  ASSERT_TRUE(values.contains("counter") && values.contains("text")) << values.keys().join(' ').toStdString();

  window_->makeConnections();
  auto *scripts = qobject_cast<ScriptWindow *>(dockNamed("$ide_script_console_window"));
  ASSERT_NE(scripts, nullptr);
  JavaScriptConsole *console = scripts->javaScriptConsole();
  ASSERT_NE(console, nullptr);
  console->show();
  EXPECT_EQ(enterLine(console, "typeof ElfFile"), "object");
  // Loading prints nothing when it works, so an error message in the console would fail here.
  EXPECT_EQ(enterLine(console, QStringLiteral("ElfFile.load('%1')").arg(elf)), "");
  EXPECT_EQ(enterLine(console, "ElfFile.symbolValue('counter').toString(16)"), values["counter"]);
  EXPECT_EQ(enterLine(console, "ElfFile.symbolValue('text').toString(16)"), values["text"]);
  // Reads the four bytes at the symbol's address as one number. This also checks the byte order:
  // taken the wrong way round the answer would be 78563412.
  EXPECT_EQ(enterLine(console, "ElfFile.peekUint32(ElfFile.symbolValue('counter')).toString(16)"), "12345678");
}

namespace {
// A widget with the editing slots and the properties the refresh reads.
class EditingSpy : public QWidget
{
  Q_OBJECT
  Q_PROPERTY(bool isSaved READ isSaved)
  Q_PROPERTY(bool canDelete READ canDelete)
public:
  using QWidget::QWidget;
  // The two answers behind the properties. The test changes them while the slots stay the same,
  // which separates the two conditions.
  bool saved = false, deletable = true;
  bool isSaved() const { return saved; }
  bool canDelete() const { return deletable; }
public slots:
  // The slots do nothing; the refresh looks at whether they exist and the test doesn't run them.
  void cut() {}
  void paste() {}
  void toggleReadOnly() {}
  void del() {}
  void nextDifference() {}
};
} // namespace

TEST_F(MainWindow, TheGuiRefreshEnablesWhatTheFocusedWidgetTakesAndSetsTheCaption)
{
  window_->makeConnections();
  window_->setPerspective("Standard");
  window_->show();
  QApplication::setActiveWindow(window_);
  // The spy sits in a parent of its own inside the window, so there is a widget without editing
  // slots between it and the central area.
  auto *host = new QWidget(window_->centralWidget());
  auto *spy = new EditingSpy(host);
  auto *plain = new QLineEdit(window_->centralWidget());
  host->show();
  plain->show();
  spy->setFocusPolicy(Qt::StrongFocus);
  spy->setFocus();
  QApplication::processEvents();
  // Everything below depends on who has the focus, so the test stops here if it went elsewhere.
  ASSERT_EQ(QApplication::focusWidget(), spy);
  window_->updateGUI();
  // A command needs its slot in the focused widget: there is no copy() or undo(), so EditCopy and
  // EditUndo are off. Where a property exists it must agree too: toggleReadOnly() is there but
  // isSaved is false, so that command is off, while del() with canDelete true turns EditDelete on.
  const struct
  {
    const char *command;
    bool enabled;
  } rows[] = {{"EditCut", true},           {"EditPaste", true},       {"EditCopy", false},
              {"EditUndo", false},         {"EditDelete", true},      {"EditToggleReadOnly", false},
              {"CompareNextDifference", true}, {"EditGoToLine", false}, {"FileSave", false}};
  for (const auto &row : rows)
    EXPECT_EQ(command(row.command)->isEnabled(), row.enabled) << row.command;
  // The properties decide once the slot is there.
  spy->saved = true;
  spy->deletable = false;
  // Changing the fields sends no signal, so the commands are unchanged until the next refresh.
  window_->updateGUI();
  EXPECT_TRUE(command("EditToggleReadOnly")->isEnabled());
  EXPECT_FALSE(command("EditDelete")->isEnabled());
  // A line edit takes cut, copy, paste, undo of its own kind only through
  // its slots: copy and paste yes, the editor's undo no.
  plain->setFocus();
  QApplication::processEvents();
  window_->updateGUI();
  EXPECT_TRUE(command("EditCopy")->isEnabled());
  EXPECT_TRUE(command("EditSelectAll")->isEnabled());
  EXPECT_FALSE(command("EditUndoAll")->isEnabled());
  // It was on for the spy, so this shows that commands are also switched off when the focus moves
  // to a widget without the slot.
  EXPECT_FALSE(command("CompareNextDifference")->isEnabled());
  // The caption tells the state.
  window_->setState(TolmWindow::Running);
  // The caption follows setState() at once, without a refresh in between.
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(tolmName()) + " (Running)");
  window_->setState(TolmWindow::Stopped);
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(tolmName()) + " (Stopped)");
  window_->setAutoStepping(true);
  window_->updateGUI();
  // The state is still Stopped; auto-stepping takes precedence over it in the caption.
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(tolmName()) + " (Stepping)");
  window_->setAutoStepping(false);
  window_->setState(TolmWindow::Idle);
  // Idle adds nothing, so the caption is the bare product name.
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(tolmName()));
}


// Written without the fixture, because it needs two settings objects one after the other over one
// user directory.
TEST(MainWindowRestart, AMovedDockWindowAndTheSplitterSizesComeBackAfterARestart)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  QList<int> saved;
  // The first run moves a window and a splitter and saves; the second starts from the files alone
  // and looks at what came back.
  for (int run = 0; run < 2; ++run) {
    // Each run has its own settings object over the same files, as two
    // starts of the program have.
    EnvironmentSettings settings(new NoSaving);
    // Unlike the fixture, saving is left enabled here, as the files are the one thing that passes
    // from the first run to the second.
    settings.defineSettings();
    auto *window = new TolmWindow(&builder, QString());
    createDockWindows(window);
    window->loadGUIConfiguration();
    window->makeConnections();
    // The same size in both runs, since the splitter sizes are compared in pixels.
    window->resize(1200, 800);
    window->setPerspective("Standard");
    window->show();
    QApplication::processEvents();
    TolmDockWindow *outline = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject("$ide_outline_window"));
    ASSERT_NE(outline, nullptr);
    TolmSplitter *main = window->findChild<TolmSplitter *>("Main Splitter");
    if (run == 0) {
      window->dockSite("DockBottomRight")->addWindow(outline, WindowGroup::Current);
      QApplication::processEvents();
      // The left pane gets 100 pixels and the middle the rest of the two, so the total is
      // unchanged and the splitter has no need to scale.
      main->setSizes({100, main->sizes()[1] + main->sizes()[0] - 100, main->sizes()[2]});
      QApplication::processEvents();
      // Taken as the splitter really set them, so the second run is compared with what was on the
      // screen and not with what was asked for.
      saved = main->sizes();
      // The window is closed before the settings are written, so what it stores on closing reaches
      // the files.
      EXPECT_TRUE(window->close());
      EXPECT_TRUE(settings.saveSettings());
    } else {
      EXPECT_EQ(WindowGroup::groupOf(outline), window->dockSite("DockBottomRight"));
      EXPECT_EQ(window->dockSite("DockBottomRight")->currentWindow(), outline);
      EXPECT_TRUE(outline->isVisible());
      EXPECT_EQ(main->sizes(), saved);
    }
    // Deleted inside the loop, while the settings object of this run still exists and before the
    // next run looks up dock windows by name.
    delete window;
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

#include "MainWindowTest.moc"

// Tools › Options opens the environment options; Find in Files runs the
// dialog's request in the Find And Replace window, whose results are
// grep's for the same folder and text.
TEST_F(MainWindow, OptionsAndFindInFilesOpenTheirDialogs)
{
  window_->makeConnections();
  window_->show();
  QString seenTitle;
  // Queued before the command, since the dialog is modal and trigger() returns after it has been
  // closed.
  QTimer::singleShot(0, window_, [&] {
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      seenTitle = dialog->windowTitle();
      EXPECT_NE(qobject_cast<EnvironmentOptionsDialog *>(dialog), nullptr);
      // Closes the dialog without applying anything and lets trigger() return.
      dialog->reject();
    }
  });
  command("ToolOptions")->trigger();
  // The title was recorded inside the dialog, so an empty one means that the timer found no dialog
  // and its checks did not run.
  EXPECT_FALSE(seenTitle.isEmpty()) << "no options dialog was shown";

  QTemporaryDir tree;
  QDir(tree.path()).mkpath("src");
  auto write = [&](const QString &name, const QByteArray &text) {
    QFile file(tree.path() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // The files give known counts: two lines match in uart.c and one in main.c, three lines in two
  // files. notes.txt holds the word too and must be left out by the file type, while both sources
  // lie one folder down and are found through the sub-folders.
  write("src/uart.c", "void uart_init(void);\nint x;\nvoid uart_init(void) {}\n");
  write("src/main.c", "int main(void) { uart_init(); }\n");
  write("notes.txt", "uart_init in a note\n");
  QTimer::singleShot(0, window_, [&] {
    auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findField()->setEditText("uart_init");
    // The entry is chosen by its text, so the order of the list may change.
    dialog->contextField()->setCurrentIndex(dialog->contextField()->findText("Folder And Sub-folders"));
    dialog->folderField()->setEditText(tree.path());
    dialog->fileTypesField()->setEditText("*.c");
    // Starts the search and closes the dialog, as the code after the trigger runs with the search
    // under way.
    dialog->findButton()->click();
  });
  command("ToolFindInFiles")->trigger();
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  QElapsedTimer clock;
  clock.start();
  // The search reports through the event loop, so events are processed while waiting, in slices of
  // at most 50 ms. After 60 seconds the loop gives up and the assertion below fails instead of the
  // test hanging.
  while (find->isSearching() && clock.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_FALSE(find->isSearching());
  EXPECT_TRUE(find->isVisible());
  // grep -rn --include='*.c' uart_init <tree>: three lines in two files.
  QProcess grep;
  grep.start("grep", {"-rn", "--include=*.c", "uart_init", tree.path()});
  ASSERT_TRUE(grep.waitForFinished(30000));
  const QStringList lines = QString::fromLocal8Bit(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  // Matching lines are compared with grep's output lines, one for each match line, so a line with
  // two matches would count once on both sides.
  EXPECT_EQ(find->matchingLines(), lines.size());
  EXPECT_EQ(find->filesWithMatches(), 2);
}

// Opening and closing a solution goes through the Project Explorer, which
// takes the place of the explorer's dock.
TEST_F(MainWindow, SolutionCommandsFillAndEmptyTheProjectExplorer)
{
  QTemporaryDir directory;
  // Works on a copy, because the end of the test changes the solution and saves it.
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     directory.path()}),
            0);
  // The explorer is reached by its short name here and has the registry name checked below; both
  // must lead to the same window.
  auto *explorer = qobject_cast<ProjectWindow *>(window_->dockWindow("Project"));
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->objectName(), "$ide_project_explorer");
  EXPECT_EQ(explorer->defaultDockSite("Standard"), "^DockRightTop");
  EXPECT_EQ(explorer->defaultDockSite("Debug"), "DockRightTop");
  EXPECT_FALSE(window_->isSolutionLoaded());
  // A solution file that can't be read is reported by name.
  QStringList boxes;
  TolmMessageBox::setAnswerer([&boxes](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Ok);
  });
  // Fails by returning false after one message box, not by an exception, and the window is still
  // usable for the solution opened next.
  EXPECT_FALSE(window_->openSolution(directory.path() + "/missing.kqp"));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains("The project file '" + directory.path() + "/missing.kqp' cannot be read."))
    << boxes.first();
  // The answerer is removed so that an unexpected box while opening the good solution isn't
  // quietly answered and counted as expected.
  TolmMessageBox::setAnswerer({});
  ASSERT_TRUE(window_->openSolution(directory.path() + "/hello/hello.kqp"));
  EXPECT_TRUE(window_->isSolutionLoaded());
  // An assertion, because the items below are used without a check for null.
  ASSERT_EQ(explorer->tree()->topLevelItemCount(), 1);
  EXPECT_EQ(explorer->tree()->topLevelItem(0)->text(0), "Solution 'hello'");
  EXPECT_EQ(explorer->tree()->topLevelItem(0)->child(0)->text(0), "Project 'hello'");

  window_->resize(1200, 800);
  window_->setPerspective("Standard");
  explorer->tree()->expandAll();
  window_->show();
  QApplication::processEvents();
  EXPECT_TRUE(window_->grab().save(screensDirectory() + "/main_window_project_explorer.png"));

  // A modified solution: Cancel keeps it open, Yes saves it and closes.
  ProjectSystem::setAttribute(ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello"), "x_mark",
                              "1");
  // Answers the question about unsaved changes. Cancel must leave the solution loaded and still
  // modified, or the second attempt would not ask again.
  TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Cancel); });
  window_->closeSolution();
  EXPECT_TRUE(window_->isSolutionLoaded());
  TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Yes); });
  window_->closeSolution();
  EXPECT_FALSE(window_->isSolutionLoaded());
  EXPECT_EQ(explorer->tree()->topLevelItemCount(), 0);
  // The disk is looked at and not the model: after Yes the new attribute has to be in the file
  // itself.
  QFile saved(directory.path() + "/hello/hello.kqp");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("x_mark=\"1\""));
  // xmllint ends with 0 when the file is well-formed, so the saved solution is judged by a parser
  // other than the program's own.
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", directory.path() + "/hello/hello.kqp"}), 0);
}
