// The debugger windows of the main window: each command of the Debug
// Windows and View menus shows the window it names; breakpoints set in the
// Breakpoints window before a session stop the run on the simulator where
// gdb-multiarch puts them, in this session and the next; the stop is marked
// in the window; the registers window shows the simulator's registers at the
// stop, the call stack window its frames; the "Breakpoints" element of the
// session keeps the breakpoints with relative paths.
#include "ARMSarnelEnvironmentSettings.h"
#include "BinaryEdit.h"
#include "Bookmark.h"
#include "BreakpointDialogs.h"
#include "BreakpointWindow.h"
#include "CalcpadWindow.h"
#include "CallsWindow.h"
#include "DisassemblyWindow.h"
#include "DiffDialog.h"
#include "DiffDisplayWidget.h"
#include "MessageBoxTitleLabel.h"
#include "SourceControlDialogs.h"
#include "SourceCodeControlDifferentDialog.h"
#include "DebugSearchPathDialog.h"
#include "ETMWindow.h"
#include "EnvironmentPropertyValue.h"
#include "ExecutionCountWindow.h"
#include "ProjectOpenDialog.h"
#include "ProxyAction.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"
#include "QuickOpenDialog.h"
#include "SearchBox.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"
#include "PendingChangesWindow.h"
#include "OutputWindow.h"
#include "BuildLog.h"
#include "ProjectWindow.h"
#include "SourceCodeControlSystem.h"
#include "ProjectImportDialogs.h"
#include "TargetDefinitionList.h"
#include "TargetWindow.h"
#include "TerminalEmulatorWindow.h"
#include "QPathListEdit.h"
#include "FrameBufferWindow.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "LocationOpener.h"
#include "LoadFileInterface.h"
#include "HException.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileList.h"
#include "MemoryUsageWindow.h"
#include "MemoryWindow.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "RegistersWindow.h"
#include "RegistersWindowListView.h"
#include "SessionObject.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TargetInterface.h"
#include "TargetRegisterInterface.h"
#include "ThreadsWindow.h"
#include "TolmAction.h"
#include "TolmDebugSession.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "TraceWindow.h"
#include "VariableView.h"
#include "WatchWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

namespace {

// addr2line's file name and line of an address: "name:line".
QString addr2line(const QString &elf, uint32_t pc)
{
  // The address goes out in base 16 with an explicit 0x prefix: a pc of 500 is passed as "0x1f4".
  const QString out = toolOutput("arm-none-eabi-addr2line", {"-e", elf, QStringLiteral("0x%1").arg(pc, 0, 16)});
  // addr2line can follow the line number with a remark such as " (discriminator 2)". Cutting at
  // the first space drops it, so the result compares equal to a plain "name:line".
  const QString place = out.section(QLatin1Char(' '), 0, 0);
  // The split is at the last colon: "/tmp/x/hello/stats.c:27" gives the path
  // "/tmp/x/hello/stats.c", reduced to "stats.c", and the line "27". Without the directory the
  // result does not depend on where the sample was copied.
  return QFileInfo(place.section(':', 0, -2)).fileName() + ":" + place.section(':', -1);
}

// Where gdb-multiarch puts a breakpoint in the program: its address.
uint32_t gdbBreakpointAddress(const QString &elf, const QString &location)
{
  // The program is not run: gdb loads the ELF file, places the breakpoint and exits. -nx skips the
  // user's gdb start-up files, which could change the output. A plain function name gives the
  // address gdb picks behind the prologue, while a location with a star, such as "*main", gives
  // exactly the function's address.
  const QString out = toolOutput("gdb-multiarch", {"-batch", "-nx", "-ex", "break " + location, elf});
  const QRegularExpressionMatch m = QRegularExpression("Breakpoint 1 at 0x([0-9a-f]+)").match(out);
  return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0;
}

// The directory is made on each call, which does no harm when it exists. The pictures saved there
// are for looking at; no expectation in the tests reads them.
QString shotsDirectory()
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens/ide-window-hookups");
  QDir().mkpath(dir);
  return dir;
}

// Fixture of the tests below: a main window whose message boxes are answered by a function instead
// of a user. A derived fixture changes how the window is made by overriding templates(). The
// questions asked are quoted in failure messages, since an unexpected box is often why a run did
// not reach its stop.
class DebugWindows : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // The assertion macro leaves SetUp() when the environment could not be set up, so that no
    // window is made on top of a half-made one.
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions_, ": ", [] { return int(TolmDialog::Yes); })));
    // templates() is virtual and is called here rather than in a constructor, so the override of a
    // derived fixture takes effect.
    makeWindow(templates());
    // The window gets the address of a member of the fixture. The member lives until after
    // TearDown(), as the fixture is destroyed later than that.
    window_->setLocationOpener(&opener_);
  }

  // The project templates of the window's project system (none by default).
  virtual QString templates() const { return QString(); }

  void TearDown() override
  {
    // The runners are static and outlive a test, while the lambdas the tests install refer to
    // local variables. Clearing them here also covers a test that a fatal assertion ended before
    // it could clear its own.
    BreakpointWindow::setDialogRunner(nullptr);
    ProjectWindow::setDialogRunner(nullptr);
    tearDownIde();
  }

  // This hides the base class's open(), which takes arguments, so the call has to name the base
  // class. The configuration opened is DebugIO, the name the loader test passes on to
  // loadDebugFiles().
  void open() { IdeTestFixture::open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO"); }

  // The example opened and its program built in the window shown at 1400x900.
  void openBuiltInShownWindow()
  {
    open();
    // A fatal assertion returns just from the function it stands in. Without this check a failed
    // open() would go on to the build. Callers wrap this function in ASSERT_NO_FATAL_FAILURE for
    // the same reason.
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    ASSERT_TRUE(window_->build(7, false, false));
  }

  QStringList questions_;
  RecordingOpener opener_;
};

// Each command is triggered by name, and the window it brought up is then found among the dock
// windows by its action name, not by its caption. So a command wired to the wrong window of the
// same class, say Memory 2 for Memory 1, is noticed.
TEST_F(DebugWindows, EachCommandShowsItsWindow)
{
  struct Row
  {
    const char *command;
    const char *className;
    const char *registeredName; // null: not registered
    const char *caption;
  };
  // A null caption or registered name leaves out that one check for the row; the class name and
  // the action name are checked for each row.
  const Row rows[] = {
    {"ShowBreakpointsWindow", "BreakpointWindow", "Breakpoints", "Breakpoints"},
    {"ShowCallsWindow", "CallsWindow", nullptr, "Call Stack"},
    {"ShowThreadsWindow", "ThreadsWindow", nullptr, "Threads"},
    {"ShowDisassemblyWindow", "DisassemblyWindow", nullptr, "Disassembly"},
    {"ShowExecutionTraceWindow", "TraceWindow", "TraceWindow", "Execution Trace"},
    {"ShowExecutionProfileWindow", "ExecutionCountWindow", "ExecutionProfileWindow", "Execution Profile"},
    {"ShowMemoryUsageWindow", "MemoryUsageWindow", nullptr, "Memory Usage"},
    {"ShowFrameBufferWindow", "FrameBufferWindow", "FrameBufferWindow", "Frame Buffer"},
    {"ShowCalcpadWindow", "CalcpadWindow", nullptr, nullptr},
    {"ShowMemory1Window", "MemoryWindow", "Memory1", "Memory 1"},
    {"ShowMemory2Window", "MemoryWindow", "Memory2", "Memory 2"},
    {"ShowMemory3Window", "MemoryWindow", "Memory3", "Memory 3"},
    {"ShowMemory4Window", "MemoryWindow", "Memory4", "Memory 4"},
    {"ShowRegisters1Window", "RegistersWindow", "Register1", "Registers 1"},
    {"ShowRegisters2Window", "RegistersWindow", "Register2", "Registers 2"},
    {"ShowRegisters3Window", "RegistersWindow", "Register3", "Registers 3"},
    {"ShowRegisters4Window", "RegistersWindow", "Register4", "Registers 4"},
    {"ShowTargetsWindow", "TargetWindow", "TargetWindow", "Targets"},
    {"ShowTerminalEmulatorWindow", "TerminalEmulatorWindow", nullptr, "Terminal Emulator"},
    {"ShowETMWindow", "ETMWindow", nullptr, "ETM Registers"},
  };
  window_->resize(1200, 800);
  // A widget counts as visible only when its parents are shown too, so the main window has to be
  // up before the rows look for visible dock windows.
  window_->show();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.command);
    trigger(row.command);
    TolmDockWindow *shown = nullptr;
    // "Show" is put before the window's action name to get the command back: "Memory1Window" gives
    // "ShowMemory1Window". A window that exists but stayed hidden does not count.
    for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
      if (dock->isVisible() && QLatin1String("Show") + dock->actionName() == QLatin1String(row.command))
        shown = dock;
    ASSERT_NE(shown, nullptr) << "nothing shown";
    EXPECT_STREQ(shown->metaObject()->className(), row.className);
    if (row.caption)
      EXPECT_EQ(shown->caption(), QString::fromLatin1(row.caption));
    if (row.registeredName)
      EXPECT_EQ(window_->dockWindow(QString::fromLatin1(row.registeredName)), shown);
    // Hidden again, so that the next row does not start with this window still up.
    shown->hideWindow();
  }
  // Every one of them has its part of the session file.
  const QStringList expected = {"Breakpoints", "FrameBufferWindow", "Memory1", "Memory2", "Memory3", "Memory4",
                                "Register1", "Register2", "Register3", "Register4", "TraceWindow",
                                "Watch1", "Watch2", "Watch3", "Watch4"};
  const QStringList names = window_->sessionObjects().keys();
  // The check goes one way: each expected name has to be a key, and further keys are allowed. The
  // Watch names are expected here although the table above has no rows for them.
  for (const QString &name : expected)
    EXPECT_TRUE(names.contains(name)) << name.toStdString() << " not in " << names.join(", ").toStdString();
  // The call stack window answers to its state key.
  EXPECT_TRUE(qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window")));
}

TEST_F(DebugWindows, BreakpointsOfTheWindowStopTheRunWhereGdbPutsThem)
{
  // Missing tools skip the test rather than fail it: without the compiler there is no program, and
  // without gdb nothing to compare with.
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty() ||
      QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or gdb-multiarch not found";
  ASSERT_NO_FATAL_FAILURE(openBuiltInShownWindow());
  ASSERT_TRUE(QFileInfo::exists(elf_)) << elf_.toStdString();
  const QString stats = sample_ + "/stats.c";

  // Two breakpoints made in the Breakpoints window before the session: a
  // line through the source code dialog (the symbols of the active
  // project's program give its lines), a function through the function
  // dialog.
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  ASSERT_NE(breakpoints, nullptr);
  QStringList dialogs;
  // The runner stands in for showing the dialogs: it fills in what a user would and returns the
  // result code. Any other dialog is rejected, so an unforeseen one cannot hold up the test.
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    if (auto *source = qobject_cast<SourceCodeBreakpointDialog *>(d)) {
      // The line dialog is accepted as it comes up, without touching the combo box. The recorded
      // "source 27" therefore shows that editBreakpoint() had put the line in already.
      dialogs << "source " + source->lineCombo()->currentText();
      return int(QDialog::Accepted);
    }
    if (auto *function = qobject_cast<ExpressionBreakpointDialog *>(d)) {
      // The text has to be in the field before Accepted is returned, since the window takes the
      // expression from the dialog after that.
      function->edit()->setText(QStringLiteral("count_primes"));
      dialogs << "function " + function->edit()->text();
      return int(QDialog::Accepted);
    }
    return int(QDialog::Rejected);
  });
  breakpoints->editBreakpoint(Path(stats), 27);
  breakpoints->newFunctionBreakpoint();
  EXPECT_EQ(dialogs, (QStringList{"source 27", "function count_primes"}));
  // These pointers are read in both sessions, so the test relies on the model keeping the same
  // entry objects from one session to the next.
  BreakpointEntry *line = breakpoints->model()->findEntry(Path(stats), 27);
  BreakpointEntry *function = breakpoints->model()->findExpressionEntry("count_primes");
  ASSERT_NE(line, nullptr);
  ASSERT_NE(function, nullptr);

  const uint32_t lineAddress = gdbBreakpointAddress(elf_, "stats.c:27");
  const uint32_t functionAddress = gdbBreakpointAddress(elf_, "count_primes");
  // Zero is what gdbBreakpointAddress() gives when gdb set no breakpoint; it must not pass for an
  // expected address.
  ASSERT_NE(lineAddress, 0u);
  ASSERT_NE(functionAddress, 0u);

  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    // Both rounds begin in the Idle state, whatever state the end of the round before left.
    window_->setState(TolmWindow::Idle);
    trigger("Debug.StartActive");
    ASSERT_TRUE(waitForStop()) << window_->statusBar()->currentMessage().toStdString()
                               << questions_.join("; ").toStdString();
    // The initial breakpoint at main comes first (the setting's default).
    EXPECT_EQ(pc(), gdbBreakpointAddress(elf_, "*main")) << std::hex << pc();

    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(pc(), functionAddress);
    // The current flag has to move with the stop: set on the entry just hit and cleared on the
    // other. At the next stop the two expectations swap.
    EXPECT_TRUE(function->current);
    EXPECT_FALSE(line->current);

    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(pc(), lineAddress);
    EXPECT_EQ(addr2line(elf_, pc()), "stats.c:27");
    EXPECT_EQ(QFileInfo(window_->stopFile()).fileName() + ":" + QString::number(window_->stopLine()), "stats.c:27");
    EXPECT_TRUE(line->current);
    EXPECT_FALSE(function->current);
    // The entry of the stop is drawn bold in the window.
    bool bold = false;
    // rowTexts() ends the text of a bold row with "[b]". One row has to meet all three conditions,
    // so a bold row of the other breakpoint does not satisfy the check.
    for (const QString &row : breakpoints->rowTexts())
      bold = bold || (row.contains("stats.c") && row.contains("27") && row.endsWith("[b]"));
    EXPECT_TRUE(bold) << breakpoints->rowTexts().join(" | ").toStdString();

    // The contents of the windows are compared in the first session alone; the second repeats the
    // stops.
    if (session == 1) {
      // The registers window shows what the simulator holds.
      trigger("ShowRegisters1Window");
      auto *registers = qobject_cast<RegistersWindow *>(window_->dockWindow("Register1"));
      ASSERT_NE(registers, nullptr);
      ASSERT_TRUE(registers->isVisible());
      // The display is brought up to date by hand, so that the cells read below belong to this
      // stop.
      registers->updateDisplay();
      QTreeWidgetItem *cpu = registers->findPath(QStringLiteral("CPU"));
      ASSERT_NE(cpu, nullptr);
      TargetRegisterInterface *simulator = window_->targetInterface()->targetRegisters();
      ASSERT_NE(simulator, nullptr);
      int compared = 0;
      for (int i = 0; i < cpu->childCount(); ++i) {
        const QString name = cpu->child(i)->text(0);
        // A name the simulator does not know comes back as a number that is not below
        // registerCount(), and such a row is passed over. The count of compared rows further down
        // keeps the test from passing with every row passed over.
        const int number = simulator->registerNumber(name.toLatin1().constData());
        if (number >= simulator->registerCount())
          continue;
        bool ok = false;
        const uint32_t shown = cpu->child(i)->text(1).toUInt(&ok, 16);
        ASSERT_TRUE(ok) << name.toStdString() << " " << cpu->child(i)->text(1).toStdString();
        EXPECT_EQ(shown, simulator->readRegister(number)) << name.toStdString();
        ++compared;
      }
      EXPECT_GE(compared, 16);
      EXPECT_EQ(cpu->child(15)->text(0), QStringLiteral("pc"));
      EXPECT_EQ(cpu->child(15)->text(1).toUInt(nullptr, 16), lineAddress);

      // The call stack: weight_sum called from main.
      trigger("ShowCallsWindow");
      auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
      ASSERT_NE(calls, nullptr);
      // The rows run from the innermost frame outwards: row 0 is the function that was stopped in,
      // row 1 its caller.
      const QStringList frames = calls->rowTexts();
      ASSERT_GE(frames.size(), 2) << frames.join(" | ").toStdString();
      EXPECT_TRUE(frames[0].contains("weight_sum")) << frames.join(" | ").toStdString();
      EXPECT_TRUE(frames[1].contains("main")) << frames.join(" | ").toStdString();

      trigger("ShowBreakpointsWindow");
      QApplication::processEvents();
      window_->grab().save(shotsDirectory() + "/ide-stopped-with-debug-windows.png");
      registers->grab().save(shotsDirectory() + "/registers-window.png");
      breakpoints->grab().save(shotsDirectory() + "/breakpoints-window.png");
      calls->grab().save(shotsDirectory() + "/calls-window.png");
    }
    window_->debugStopClicked();
    // Ending the session clears the mark of the stop, although the entry itself stays for the next
    // session.
    EXPECT_FALSE(line->current);
  }
  // Both sessions have to run without a single message box. As boxes are answered Yes without a
  // user, this is where an unexpected one shows up.
  EXPECT_TRUE(questions_.isEmpty()) << questions_.join("; ").toStdString();
}

// A project whose register definitions are a CMSIS-SVD file of the device
// shows the file's peripherals in the Registers window's groups while it is
// debugged, completed with the core peripherals of its Cortex-M3 (NVIC,
// SysTick and SCB) that the file leaves out; the memory map's groups give way.
TEST_F(DebugWindows, TheRegistersWindowOffersThePeripheralsOfTheProjectsSvdFile)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  open();
  ASSERT_FALSE(HasFatalFailure());
  // The file name holds a space, so the project property and the debugger have to carry the path
  // whole.
  const QString svd = sample_ + "/my device.svd";
  {
    // The inner block ends the life of the QFile, which flushes and closes it before the IDE reads
    // the definitions.
    QFile f(svd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<device schemaVersion="1.3">
  <name>DEV1</name>
  <width>32</width>
  <size>32</size>
  <peripherals>
    <peripheral>
      <name>WATCHDOG</name>
      <baseAddress>0x40001000</baseAddress>
      <registers>
        <register><name>LOAD</name><addressOffset>0x0</addressOffset><size>32</size></register>
        <register><name>CTRL</name><addressOffset>0x8</addressOffset><size>32</size></register>
      </registers>
    </peripheral>
  </peripherals>
</device>
)");
  }
  // The value is set in the "Common" configuration, from which DebugIO takes it. It has to be
  // there before the session starts, as the groups are those of the debugged project.
  ProjectSystem::instance()->setLocalValue(project_, "debug_register_definition_file", "Common", svd);
  window_->resize(1400, 900);
  window_->show();
  ASSERT_TRUE(window_->build(7, false, false));
  trigger("Debug.StartActive");
  ASSERT_TRUE(waitForStop()) << window_->statusBar()->currentMessage().toStdString()
                             << questions_.join("; ").toStdString();
  trigger("ShowRegisters1Window");
  auto *registers = qobject_cast<RegistersWindow *>(window_->dockWindow("Register1"));
  ASSERT_NE(registers, nullptr);
  registers->updateDisplay();
  QApplication::processEvents();
  ASSERT_NE(registers->groupsPanel(), nullptr);
  QStringList groups;
  // Button texts can carry an "&" for the keyboard shortcut; it is taken out so that the names
  // compare plainly.
  for (QAbstractButton *b : registers->groupsPanel()->findChildren<QAbstractButton *>())
    groups << b->text().remove('&');
  for (const char *expected : {"WATCHDOG", "NVIC", "SysTick", "SCB"})
    EXPECT_TRUE(groups.contains(QLatin1String(expected))) << expected << ": " << groups.join(", ").toStdString();
  // A Cortex-M3 has no floating-point unit, so an FPU group would mean that the file was completed
  // for another core.
  EXPECT_FALSE(groups.contains("FPU")) << groups.join(", ").toStdString();
  window_->debugStopClicked();
}

// The breakpoints take a round trip: set, written to a session file, removed from the model and
// read back. One is enabled and one disabled, so that a state lost on the way shows up as well as
// a lost line.
TEST_F(DebugWindows, TheSessionKeepsTheBreakpointsWithRelativePaths)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  ASSERT_NE(breakpoints, nullptr);
  const QString stats = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  breakpoints->model()->setBreakpoint(Path(stats), 27, BreakpointEnabled);
  BreakpointEntry *twelve = breakpoints->model()->setBreakpoint(Path(stats), 12, BreakpointEnabled);
  ASSERT_NE(twelve, nullptr);
  breakpoints->model()->changeState(twelve, BreakpointDisabled);
  const QString session = sample_ + "/hello.kqs";
  ASSERT_TRUE(window_->writeSessionFile(window_->sessionObjects(), session));
  QFile file(session);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QDomDocument document;
  ASSERT_TRUE(bool(document.setContent(&file)));
  const QDomElement element = document.documentElement().firstChildElement("Breakpoints");
  ASSERT_FALSE(element.isNull()) << document.toString().toStdString();
  const QString text = document.toString();
  // The whole document is searched, not just the "Breakpoints" element: no part of the session
  // file may name the directory of the sample, or the session would not survive moving the
  // project.
  EXPECT_FALSE(text.contains(sample_)) << "an absolute path in " << text.toStdString();
  EXPECT_TRUE(text.contains("stats.c")) << text.toStdString();

  // The model is emptied first, so that the entries found after reading can only come from the
  // file.
  breakpoints->model()->removeAll();
  ASSERT_EQ(breakpoints->model()->findEntry(Path(stats), 27), nullptr);
  ASSERT_TRUE(window_->readSessionFile(window_->sessionObjects(), session));
  BreakpointEntry *enabled = breakpoints->model()->findEntry(Path(stats), 27);
  BreakpointEntry *disabled = breakpoints->model()->findEntry(Path(stats), 12);
  ASSERT_NE(enabled, nullptr);
  ASSERT_NE(disabled, nullptr);
  EXPECT_EQ(enabled->state, BreakpointEnabled);
  EXPECT_EQ(disabled->state, BreakpointDisabled);
  // Edits of the file move them, as the editor reports its lines.
  emit window_->fileLinesChanged(Path(stats), 10, 3);
  EXPECT_EQ(breakpoints->model()->findEntry(Path(stats), 30), enabled);
  EXPECT_EQ(breakpoints->model()->findEntry(Path(stats), 15), disabled);
}

// One target object is followed through its row in the window, the connection of the main window
// and the lookup by name. Each has to give the same pointer, so that the window and the debugger
// work on one connection and not on two.
TEST_F(DebugWindows, TheTargetsWindowListsTheDefaultTargetsAndConnectsTheMainWindow)
{
  auto *targets = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
  ASSERT_NE(targets, nullptr);
  // The installation's default list, added once.
  TargetInterface *simulator = targets->findTargetByName("ARM Simulator");
  ASSERT_NE(simulator, nullptr);
  // Nothing is connected yet, so the connection seen further down is the work of
  // connectTargetInterfaceByIndex().
  EXPECT_FALSE(window_->isTargetConnected());
  // The simulator takes its core from the active project.
  open();
  ASSERT_FALSE(HasFatalFailure());
  targets->ensureTargetInterfaceVisible(simulator);
  targets->listView()->setCurrentItem(targets->itemOf(simulator));
  targets->itemOf(simulator)->setSelected(true);
  ASSERT_EQ(targets->currentTargetInterface(), simulator);
  // The connecting call takes a row number. rowOf() turns the object into one, so the test does
  // not depend on the order of the default list.
  targets->connectTargetInterfaceByIndex(targets->targets().rowOf(simulator));
  EXPECT_TRUE(window_->isTargetConnected()) << questions_.join("; ").toStdString() << targets->lastError().toStdString();
  EXPECT_EQ(window_->targetInterface(), simulator);
  EXPECT_EQ(targets->badgeText(targets->targets().rowOf(simulator)), "Connected");
  // The debug road finds the listed target by its name.
  window_->setAutoConnectTarget("ARM Simulator");
  EXPECT_EQ(window_->findTarget("ARM Simulator"), simulator);
  targets->disconnectConnectedTargetInterface();
  EXPECT_FALSE(window_->isTargetConnected());
  targets->resize(420, 200);
  targets->show();
  QApplication::processEvents();
  targets->grab().save(shotsDirectory() + "/targets-window.png");
}

// The import asks for a project template, and the window made by the base fixture has none. This
// override hands it the installation's template file when SetUp() makes the window.
class DebugWindowsWithTemplates : public DebugWindows
{
protected:
  QString templates() const override { return QStringLiteral(MORVALEN_INSTALL_TREE "/targets/project_templates.xml"); }
};

// A small uVision project is imported with both dialogs answered by hooks: one names the file, the
// other picks the template. The result has to be a loaded solution beside the imported file.
TEST_F(DebugWindowsWithTemplates, TheImportCommandOpensTheImportedSolution)
{
  QDir().mkpath(root_.filePath("keil"));
  QFile project(root_.filePath("keil/blink.uvprojx"));
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  // The project holds one target with a device, one group and one file. The doubled backslash is
  // the C++ escape for one, so the file says ".\main.c", a path in Windows form that the import
  // has to cope with.
  project.write("<Project><Targets><Target><TargetName>Debug</TargetName><TargetOption><TargetCommonOption>"
                "<Device>LPC1768</Device></TargetCommonOption></TargetOption>"
                "<Groups><Group><GroupName>Source</GroupName><Files><File><FileName>main.c</FileName>"
                "<FileType>1</FileType><FilePath>.\\main.c</FilePath></File></Files></Group></Groups>"
                "</Target></Targets></Project>");
  // Closing flushes the text to disk before the import opens the file by name.
  project.close();
  setImportProjectFileChooser([this] { return root_.filePath("keil/blink.uvprojx"); });
  QStringList offered;
  DialogProjectImportInterface::setDialogRunner([&](TolmDialog &d) {
    if (auto *chooser = dynamic_cast<ProjectTemplateChooserDialog *>(&d)) {
      for (int i = 0; i < chooser->templateList()->count(); ++i)
        offered << chooser->templateList()->item(i)->text();
      // The names were gathered in row order, so the position in the list is also the row to
      // select. If the template is missing, indexOf() gives -1, which selects no row, and the
      // expectation on the offered names reports it with the full list.
      chooser->templateList()->setCurrentRow(int(offered.indexOf("Cortex_M_Executable")));
    }
    return true;
  });
  QAction *import = command("FileImportProject");
  ASSERT_NE(import, nullptr);
  // It is on the File menu.
  auto *file = qobject_cast<QMenu *>(GUIBuilder::findObject("FileMenu"));
  if (file)
    EXPECT_TRUE(file->actions().contains(import));
  import->trigger();
  // The hooks refer to the fixture and to a local list, so both are taken out before the
  // assertions below can end the test.
  setImportProjectFileChooser(nullptr);
  DialogProjectImportInterface::setDialogRunner(nullptr);
  EXPECT_TRUE(offered.contains("Cortex_M_Executable")) << offered.join(", ").toStdString();
  ASSERT_TRUE(window_->isSolutionLoaded()) << questions_.join("; ").toStdString();
  // The project is named after the file, blink.uvprojx, and not after the target inside it, which
  // is called "Debug".
  ProjectElement *blink = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "blink");
  ASSERT_NE(blink, nullptr);
  // Canonical paths resolve symbolic links; a temporary directory reached through a link would
  // otherwise compare as a different one.
  EXPECT_EQ(QFileInfo(ProjectSystem::instance()->solutionDirectory()).canonicalFilePath(),
            QFileInfo(root_.filePath("keil")).canonicalFilePath());
}

// The dialog is run twice. The first run is cancelled and just reads what the dialog was filled
// with, the second adds an entry to both lists and accepts. The global list then has to be in the
// settings and the session list in the window.
TEST_F(DebugWindows, TheSearchPathsDialogEditsTheGlobalAndSessionPaths)
{
  EnvironmentPropertyValue *global = settings_->option("Environment/Debugger/Source Path");
  ASSERT_NE(global, nullptr);
  global->setStringList({"/opt/src"});
  window_->setDebugSearchPath({"/home/a/src"});
  QStringList shown;
  setDebugSearchPathRunner([&](QDialog &d) {
    auto &dialog = static_cast<DebugSearchPathDialog &>(d);
    // The global list is recorded before the session list, each joined into one string. Two lists
    // in the wrong places would show as swapped entries.
    shown << dialog.globalSearchPath().join(",") << dialog.sessionSearchPath().join(",");
    return int(QDialog::Rejected);
  });
  window_->debugEditSearchPaths();
  EXPECT_EQ(shown, (QStringList{"/opt/src", "/home/a/src"}));
  setDebugSearchPathRunner([](QDialog &d) {
    auto &dialog = static_cast<DebugSearchPathDialog &>(d);
    // The loop goes over each path editor in the dialog, so one pass changes both the global and
    // the session list.
    for (QPathListEdit *edit : dialog.findChildren<QPathListEdit *>())
      edit->setPathList(edit->pathList() + QStringList{"/added"});
    return int(QDialog::Accepted);
  });
  window_->debugEditSearchPaths();
  setDebugSearchPathRunner(nullptr);
  // Exactly one "/added" is expected in each list: the accepted run wrote its edit once and kept
  // the entries that were there.
  EXPECT_EQ(global->stringListValue(), (QStringList{"/opt/src", "/added"}));
  EXPECT_EQ(window_->debugSearchPath(), (QStringList{"/home/a/src", "/added"}));
}

// Source control of the main window: the system is made at start-up over
// the installation's providers, and a solution in a git working copy shows
// in Pending Changes exactly the files git reports changed.
TEST_F(DebugWindows, ASolutionInAGitWorkingCopyShowsItsChangesInPendingChanges)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  // git refuses to commit without an author, and the machine's own configuration may have none.
  useTestGitIdentity();
  auto git = [this](const QStringList &arguments) { return gitOutput(root_.filePath("hello"), arguments); };
  sample_ = root_.filePath("hello");
  // cp gives the copy the name "hello" because that directory does not exist yet; with an existing
  // one it would put the sample inside it.
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  git({"init", "-q", "-b", "main"});
  git({"add", "."});
  git({"commit", "-q", "-m", "first"});
  QFile main(sample_ + "/main.c");
  ASSERT_TRUE(main.open(QIODevice::Append));
  main.write("/* changed */\n");
  main.close();
  // This gives a second kind of change: the edit of main.c is not staged, while "git rm" both
  // deletes startup.s and stages the deletion. Both have to be listed.
  git({"rm", "-q", "startup.s"});
  std::set<QString> changed;
  // A porcelain line has two status characters and a space before the path, so " M main.c" cut at
  // 3 gives "main.c". The lines must not be trimmed first, or the leading blank would go and the
  // cut would eat into the name.
  for (const QString &line : git({"status", "--porcelain=v1"}).split('\n', Qt::SkipEmptyParts))
    changed.insert(line.mid(3));
  ASSERT_EQ(changed, (std::set<QString>{"main.c", "startup.s"}));

  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  // The status is asked for in the background, so the list is complete only once the queue is
  // empty. qWaitFor() keeps events running meanwhile, for up to a minute.
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  auto *pending = qobject_cast<PendingChangesWindow *>(GUIBuilder::findObject("$ide_pending_changes"));
  ASSERT_NE(pending, nullptr);
  std::set<QString> listed;
  for (int i = 0; i < pending->list()->topLevelItemCount(); ++i)
    listed.insert(static_cast<PendingChangesItem *>(pending->list()->topLevelItem(i))->record().repositoryPath);
  // Sets are compared, so the order of the rows does not matter, but a file listed without a
  // change fails just as a missing one does.
  EXPECT_EQ(listed, changed);
  // The command that shows it.
  QAction *show = command("ShowPendingChangesWindow");
  ASSERT_NE(show, nullptr);
  window_->resize(1200, 800);
  window_->show();
  show->trigger();
  EXPECT_TRUE(pending->isVisible());
  QApplication::processEvents();
  pending->grab().save(shotsDirectory() + "/pending-changes.png");

  // The explorer's source-control lines are the output window's "Version
  // Control" pane, warnings and errors as such; Pending Changes' "Show
  // Source Control Log" brings the pane up.
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  auto *log = qobject_cast<BuildLog *>(output->findLog("Version Control"));
  ASSERT_NE(log, nullptr);
  QStringList rows;
  // The kind of each row is turned back into the prefix that the explorer's own log uses, so that
  // the two lists can be compared line by line. A warning shown as a plain row would then differ.
  for (BuildLogItem *row : log->topLevelItems())
    rows << QString(row->kind() == BuildLogItem::WarningKind ? "Warning: "
                    : row->kind() == BuildLogItem::ErrorKind ? "Error: "
                                                              : "") +
                row->message();
  EXPECT_EQ(rows, explorer->sourceControlLog());
  EXPECT_TRUE(rows.contains("Source control information is now up to date")) << rows.join("\n").toStdString();
  // Another pane is brought to the front first; otherwise the action could do nothing and the
  // check after it would still hold.
  output->showLog("&Transcript");
  ASSERT_FALSE(output->isCurrentLog("Version Control"));
  pending->showLogAction()->trigger();
  EXPECT_TRUE(output->isCurrentLog("Version Control"));
  // The same from the main menu; the repository explorer is offered once
  // the working copy is connected.
  output->showLog("&Transcript");
  auto *menuShowLog = command("SourceControlShowLog");
  ASSERT_NE(menuShowLog, nullptr);
  EXPECT_TRUE(menuShowLog->isEnabled());
  menuShowLog->trigger();
  EXPECT_TRUE(output->isCurrentLog("Version Control"));
  auto *repositoryExplorer = command("SourceControlRepositoryExplorer");
  ASSERT_NE(repositoryExplorer, nullptr);
  EXPECT_TRUE(repositoryExplorer->isEnabled());
  EXPECT_EQ(repositoryExplorer->text(), "&Repository Explorer");
  EXPECT_TRUE(output->isVisible());
  // Floating frees the window from the dock layout, so that the size set next applies to the
  // picture.
  output->setFloating(true);
  output->resize(820, 240);
  QApplication::processEvents();
  output->grab().save(shotsDirectory() + "/version-control-log.png");
}

// The ARM tool-chain settings of the environment: the default tool
// variants are the defaults of every project's variant properties, a change
// of tool chain asks for a restart, and an IDE that builds with an external
// GCC says so in its caption.
TEST_F(DebugWindows, TheToolChainSettingsReachTheProjectsTheRestartQuestionAndTheCaption)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  ProjectSystem *projects = ProjectSystem::instance();
  ProjectElement *project = window_->activeProject();
  ASSERT_TRUE(projects && project);
  // Each row names an environment setting, the project property it feeds, the value expected
  // before any change and another to change to.
  const struct
  {
    const char *setting, *property, *standard, *other;
  } variants[] = {{"ARM/Build/Compiler Variant Default", "arm_compiler_variant", "gcc", "clang"},
                  {"ARM/Build/Assembler Variant Default", "arm_assembler_variant", "gcc", "clang"},
                  {"ARM/Build/Linker Variant Default", "arm_linker_variant", "ld", "ld.gold"}};
  for (const auto &v : variants) {
    SCOPED_TRACE(v.setting);
    EXPECT_EQ(projects->propertyValue(project, v.property, "Debug"), v.standard);
    settings_->option(v.setting)->setPropertyValue(v.other);
    // The project has no value of its own here, so the changed setting shows through at once, in
    // both the Debug and the Release configuration.
    EXPECT_EQ(projects->propertyValue(project, v.property, "Debug"), v.other);
    EXPECT_EQ(projects->propertyValue(project, v.property, "Release"), v.other);
  }
  // A value the project sets itself stays.
  PropertyClass *compiler = projects->propertyClass("arm_compiler_variant");
  ASSERT_NE(compiler, nullptr);
  // The loop above left the environment's default at "clang". A "gcc" read back in Debug can
  // therefore only come from the project's own value in "Common", which wins over the default.
  projects->setPropertyValue(project, compiler, "Common", "gcc");
  EXPECT_EQ(projects->propertyValue(project, "arm_compiler_variant", "Debug"), "gcc");

  // Switching to an external GCC in the options asks for a restart.
  QStringList headings;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    headings << (box.headingLabel() ? box.headingLabel()->text() : QString());
    return int(TolmDialog::No);
  });
  // toolOptionsClicked() does not return while its dialog is open, so the edit is queued
  // beforehand. The zero timer fires inside the dialog's event loop, changes the setting as a user
  // would there, and then rejects the dialog so that the call can return.
  const auto runOptions = [this](const char *key, const QString &value) {
    QTimer::singleShot(0, window_, [this, key, value] {
      if (key)
        settings_->option(key)->setPropertyValue(value);
      if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
    });
    window_->toolOptionsClicked();
  };
  window_->show();
  // The loop left this setting at "ld.gold", so this is a real change, yet a change of variant
  // does not ask for a restart.
  runOptions("ARM/Build/Linker Variant Default", "ld");
  EXPECT_TRUE(headings.isEmpty()) << headings.join("|").toStdString();
  // The restart question comes up although the dialog is closed by reject(). It is answered No
  // here, so no restart is requested, and the caption of the running window stays as it was.
  runOptions("ARM/Build/Use External GCC", "Yes");
  EXPECT_EQ(headings, QStringList{"Restart Required"});
  EXPECT_FALSE(window_->isRestartRequested());
  EXPECT_FALSE(window_->windowTitle().contains("(ARM-GCC)"));
  // Restarting now keeps the window's place as an exit does.
  {
    TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Yes); });
    // The stored geometry is emptied first, so what is found there afterwards was written on the
    // way to the restart.
    settings_->option("Environment/Main Window/Geometry")->setValue(QString());
    window_->setGeometry(40, 50, 1010, 650);
    runOptions("ARM/Build/Use External GCC", "No");
    runOptions("ARM/Build/Use External GCC", "Yes");
    EXPECT_TRUE(window_->isRestartRequested());
    const QString kept = settings_->option("Environment/Main Window/Geometry")->valueText();
    // Just the width and the height are looked for; the position may be stored differently from
    // what was set.
    EXPECT_TRUE(kept.contains("1010") && kept.contains("650")) << kept.toStdString();
    TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
      headings << (box.headingLabel() ? box.headingLabel()->text() : QString());
      return int(TolmDialog::No);
    });
  }

  // The next run builds with the external GCC (the cancelled options
  // dialog kept the setting as it was): its caption says so, and the
  // environment's variants no longer apply.
  delete window_;
  EXPECT_EQ(settings_->option("ARM/Build/Use External GCC")->propertyValue(), "No");
  settings_->option("ARM/Build/Use External GCC")->setPropertyValue("Yes");
  settings_->option("ARM/Build/Compiler Variant Default")->setPropertyValue("clang");
  // Both settings are changed before the new window is made, because the project system that comes
  // with it takes its defaults from them.
  makeWindow(templates());
  window_->updateGUI();
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(tolmName()) + " (ARM-GCC)");
  ASSERT_NE(ProjectSystem::instance(), nullptr);
  PropertyClass *variant = ProjectSystem::instance()->propertyClass("arm_compiler_variant");
  ASSERT_NE(variant, nullptr);
  // The environment still says "clang" here, so a default of "gcc" shows that its variants are
  // passed over when an external GCC builds.
  EXPECT_EQ(variant->defaultValue(), "gcc");
}

// The project's loader choices reach the file the debugger downloads: its
// sections or its programs as readelf lists them, moved by the load offset
// (a number in C notation), the entry point with them.
TEST_F(DebugWindows, TheProjectsLoaderChoicesPlaceTheDownloadedFileAsReadelfListsIt)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty() ||
      QStandardPaths::findExecutable("arm-none-eabi-readelf").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or arm-none-eabi-readelf not found";
  open();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(window_->build(7, false, false));
  ASSERT_TRUE(QFileInfo::exists(elf_)) << elf_.toStdString();
  // -W keeps each table row on one line however long it is, which the patterns below depend on.
  const auto readelf = [this](const char *option) {
    QProcess p;
    p.start("arm-none-eabi-readelf", {option, "-W", elf_});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n');
  };
  struct Piece
  {
    QString name;
    uint32_t address, size;
    bool operator==(const Piece &o) const { return name == o.name && address == o.address && size == o.size; }
  };
  // Programs: "LOAD Offset VirtAddr PhysAddr FileSiz ...".
  QList<QPair<uint32_t, uint32_t>> programs;
  // The groups captured are the physical address and the size in the file. A row "LOAD 0x010000
  // 0x20000000 0x00000400 0x00010 ..." gives 0x400 and 0x10: data that runs in RAM is downloaded
  // to where it is stored, not to where it runs.
  const QRegularExpression loadRow(R"(^\s*LOAD\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x([0-9a-f]+))");
  for (const QString &line : readelf("-l")) {
    const QRegularExpressionMatch m = loadRow.match(line);
    // A program with no bytes in the file, such as one that just reserves zeroed memory, has
    // nothing to download and is left out.
    if (m.hasMatch() && m.captured(2).toUInt(nullptr, 16) != 0)
      programs << qMakePair(m.captured(1).toUInt(nullptr, 16), m.captured(2).toUInt(nullptr, 16));
  }
  QStringList sectionNames;
  // The groups are name, type, size and flags. The flags must contain A, for sections that take up
  // memory in the program, which leaves out debug information and symbol tables.
  const QRegularExpression sectionRow(
      R"(\]\s+(\S+)\s+(\S+)\s+[0-9a-f]{8}\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+(\S*A\S*)\s)");
  for (const QString &line : readelf("-S")) {
    const QRegularExpressionMatch m = sectionRow.match(line);
    // NOBITS sections such as .bss have an address but no contents, and empty sections have none
    // either, so neither kind is expected in the download.
    if (m.hasMatch() && m.captured(2) != "NOBITS" && m.captured(3).toUInt(nullptr, 16) != 0)
      sectionNames << m.captured(1);
  }
  uint32_t entry = 0;
  for (const QString &line : readelf("-h"))
    if (line.contains("Entry point address:"))
      entry = line.section(':', 1).trimmed().toUInt(nullptr, 16);
  ASSERT_FALSE(programs.isEmpty());
  ASSERT_FALSE(sectionNames.isEmpty());
  ASSERT_NE(entry, 0u);

  ProjectSystem *projects = ProjectSystem::instance();
  // The offsets cover the notations of C: empty for none, "0x100" for 256, "512" in decimal, and
  // "010", which is octal and so moves the file by 8, not 10. "Detect" is expected to choose the
  // programs for this file, as "No" does.
  const struct
  {
    const char *offset, *sections;
    uint32_t moved;
    bool bySections;
  } cases[] = {{"", "Yes", 0, true}, {"", "Detect", 0, false}, {"0x100", "No", 0x100, false}, {"512", "No", 512, false},
               {"010", "Detect", 8, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.offset) + " / " + c.sections);
    projects->setLocalValue(project_, "debug_load_file_offset", "Common", c.offset);
    projects->setLocalValue(project_, "debug_load_sections", "Common", c.sections);
    LoadFileList files;
    QString start;
    LoadFileInterface *main = window_->loadDebugFiles(project_, "DebugIO", files, start);
    ASSERT_NE(main, nullptr);
    QStringList names;
    QList<QPair<uint32_t, uint32_t>> placed;
    for (LoadFileSectionInterface *section : main->sections().list()) {
      names << QString::fromLatin1(section->name());
      placed << qMakePair(section->address(), section->size());
    }
    if (c.bySections) {
      // Here the sections are checked by name and order. The case has no offset, so the moving of
      // addresses is left to the cases below.
      EXPECT_EQ(names, sectionNames);
    } else {
      QList<QPair<uint32_t, uint32_t>> expected;
      // The address moves and the size does not: a program at 0x400 with the offset "010" is
      // expected at 0x408.
      for (const auto &p : programs)
        expected << qMakePair(p.first + c.moved, p.second);
      EXPECT_EQ(placed, expected);
    }
    // The entry point has to move with the code, or the program would start outside the place it
    // was loaded to: 0x401 with the offset "0x100" becomes 0x501.
    EXPECT_EQ(main->entryPoint(), entry + c.moved);
  }
  // A value that is no number is refused with its text.
  projects->setLocalValue(project_, "debug_load_file_offset", "Common", "0x1g");
  LoadFileList files;
  QString start;
  // The exception is the expected outcome. If the call returns, ADD_FAILURE() reports it; "0x1g"
  // starts like a number, so a parser that stops at the first bad character would let it through.
  try {
    window_->loadDebugFiles(project_, "DebugIO", files, start);
    ADD_FAILURE() << "loaded with a bad offset";
  } catch (const HException &e) {
    EXPECT_TRUE(QString::fromUtf8(e.text()).contains("0x1g")) << e.text();
  }
}

// Comparing with the repository from the windows that list changed files:
// a double click on a Pending Changes row, and on a row of the Commit
// dialog, shows the revision git has beside the file on disk.
TEST_F(DebugWindows, DoubleClickedChangesAreComparedWithTheRevisionGitHas)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  useTestGitIdentity();
  sample_ = root_.filePath("hello");
  auto git = [this](const QStringList &arguments) { return gitOutput(sample_, arguments); };
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  git({"init", "-q", "-b", "main"});
  git({"add", "."});
  git({"commit", "-q", "-m", "first"});
  QFile main(sample_ + "/main.c");
  ASSERT_TRUE(main.open(QIODevice::Append));
  main.write("/* changed */\n");
  main.close();
  // The text is split in the same way as the file on disk below. A final newline gives an empty
  // last element in both lists, so the two can be compared with the dialog's lines as they are.
  const QStringList committed = git({"show", "HEAD:main.c"}).split('\n');
  ASSERT_GT(committed.size(), 2);
  ASSERT_TRUE(main.open(QIODevice::ReadOnly));
  const QStringList onDisk = QString::fromUtf8(main.readAll()).split('\n');
  main.close();
  // If the two texts were equal, the checks on the left and right sides could not tell one from
  // the other.
  ASSERT_NE(committed, onDisk);

  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  auto *pending = qobject_cast<PendingChangesWindow *>(GUIBuilder::findObject("$ide_pending_changes"));
  ASSERT_NE(pending, nullptr);
  PendingChangesItem *row = pending->itemForPath("main.c");
  ASSERT_NE(row, nullptr);

  // The texts are copied out while the dialog exists, as the comparisons are made after it has
  // been closed.
  struct Shown
  {
    QString heading, left, right;
    QStringList leftLines, rightLines;
  };
  QList<Shown> compared;
  QStringList otherDialogs;
  // Empty during the first half of the test and set before the Commit dialog is opened, so that
  // one runner serves both halves.
  std::function<void(QDialog *)> onMultiDialog;
  // A comparison is recorded and accepted. Any other dialog is noted by its class name, handed to
  // onMultiDialog if that is set, and rejected. The runner is entered a second time from within
  // itself when a double click in the Commit dialog opens a comparison.
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    if (auto *d = qobject_cast<DiffDialog *>(dialog)) {
      compared << Shown{d->headingLabel() ? d->headingLabel()->text() : QString(), d->leftLabel()->text(),
                        d->rightLabel()->text(), d->display()->leftLines(), d->display()->rightLines()};
      return int(QDialog::Accepted);
    }
    otherDialogs << dialog->metaObject()->className();
    if (onMultiDialog)
      onMultiDialog(dialog);
    // Nothing is committed.
    return int(QDialog::Rejected);
  });
  QStringList boxes;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Ok);
  });

  window_->resize(1200, 800);
  window_->show();
  command("ShowPendingChangesWindow")->trigger();
  ASSERT_TRUE(pending->isVisible());
  QApplication::processEvents();
  TolmListView *list = pending->list();
  // A row outside the visible part has no usable rectangle to click in, so it is scrolled into
  // view before its position is taken.
  list->scrollToItem(row);
  QApplication::processEvents();
  const QPoint at = list->visualItemRect(row).center();
  ASSERT_FALSE(list->visualItemRect(row).isEmpty());
  // The single click comes first, as in a user's double click, and makes the row current. The
  // events go to the viewport because visualItemRect() gives its coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  const QString head = git({"rev-parse", "--short", "HEAD"}).trimmed();
  ASSERT_EQ(compared.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_EQ(compared[0].heading, "Compare editor copy to source control copy " + head);
  EXPECT_EQ(compared[0].left, "main.c");
  EXPECT_EQ(compared[0].right, "main.c");
  EXPECT_EQ(compared[0].leftLines, committed);
  EXPECT_EQ(compared[0].rightLines, onDisk);

  // The Commit dialog's rows compare in the same way, and the commit stays
  // undone when the dialog is cancelled.
  onMultiDialog = [&](QDialog *dialog) {
    auto *multi = qobject_cast<SourceCodeControlMultiDialog *>(dialog);
    ASSERT_NE(multi, nullptr);
    // The runner does not execute the dialog, so it has to be shown here; without that its rows
    // would not be laid out and there would be no place to click.
    multi->show();
    QApplication::processEvents();
    // One row is expected because just main.c was selected in Pending Changes. A fatal assertion
    // here ends this lambda, not the test.
    ASSERT_EQ(multi->list()->topLevelItemCount(), 1);
    QTreeWidgetItem *file = multi->list()->topLevelItem(0);
    const QPoint on = multi->list()->visualItemRect(file).center();
    QTest::mouseClick(multi->list()->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseDClick(multi->list()->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QApplication::processEvents();
  };
  list->clearSelection();
  row->setSelected(true);
  pending->runVCS(0);
  EXPECT_EQ(otherDialogs, QStringList{"SourceCodeControlMultiDialog"});
  ASSERT_EQ(compared.size(), 2) << boxes.join("\n").toStdString();
  EXPECT_EQ(compared[1].leftLines, committed);
  EXPECT_EQ(compared[1].rightLines, onDisk);
  // The commit git has at its head is the same as before the dialog, so cancelling it left the
  // repository alone.
  EXPECT_EQ(git({"rev-parse", "--short", "HEAD"}).trimmed(), head);
  ProjectWindow::setDialogRunner(nullptr);
}

// Get over files with local changes asks, per file or once for the files
// after it, whether to overwrite them with the repository's copy or leave
// them; what ends up on disk is what git has, or the local change.
TEST_F(DebugWindows, GetAsksWhatBecomesOfLocalChanges)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  useTestGitIdentity();
  auto git = [](const QString &directory, const QStringList &arguments) { return gitOutput(directory, arguments); };
  // A working copy cloned from a repository, so that Get has one to fetch
  // from.
  const QString seed = root_.filePath("seed");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", seed}), 0);
  git(seed, {"init", "-q", "-b", "main"});
  git(seed, {"add", "."});
  git(seed, {"commit", "-q", "-m", "first"});
  // The bare clone plays the server, and the working copy is cloned from it in turn. That second
  // clone records the bare one as its origin, which is where Get fetches from.
  git(root_.path(), {"clone", "-q", "--bare", seed, root_.filePath("remote.git")});
  git(root_.path(), {"clone", "-q", root_.filePath("remote.git"), root_.filePath("hello")});
  sample_ = root_.filePath("hello");
  ASSERT_TRUE(QFileInfo::exists(sample_ + "/hello.kqp"));
  // A file that cannot be read gives a text of its own, so that a failure to read does not pass
  // for an empty file.
  const auto read = [this](const QString &name) {
    QFile f(sample_ + "/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(unreadable)");
  };
  const auto change = [this](const QString &name) {
    QFile f(sample_ + "/" + name);
    if (f.open(QIODevice::Append))
      f.write("/* local change */\n");
  };
  const QString mainCommitted = git(sample_, {"show", "HEAD:main.c"});
  const QString statsCommitted = git(sample_, {"show", "HEAD:stats.c"});
  change("main.c");
  change("stats.c");
  const QString mainChanged = read("main.c");
  ASSERT_NE(mainChanged, mainCommitted);

  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  auto *pending = qobject_cast<PendingChangesWindow *>(GUIBuilder::findObject("$ide_pending_changes"));
  ASSERT_NE(pending, nullptr);
  // This selects both files and runs the command on them. It first waits for the status queue, so
  // that the list shows both changes. The fatal assertions end just the lambda, so the callers
  // check HasFatalFailure() afterwards.
  const auto getBoth = [&] {
    ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
    pending->list()->clearSelection();
    for (const char *name : {"main.c", "stats.c"}) {
      // The rows are looked up anew on each call rather than kept, as the list can be rebuilt when
      // the status is refreshed.
      PendingChangesItem *row = pending->itemForPath(name);
      ASSERT_NE(row, nullptr) << name;
      row->setSelected(true);
    }
    pending->runVCS(8);
  };

  struct Asked
  {
    QString heading, text;
    QStringList choices;
  };
  QList<Asked> asked;
  // The runner calls this through a reference, so each round can give its own answers without
  // installing a new runner.
  std::function<void(SourceCodeControlDifferentDialog *)> answer;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *different = qobject_cast<SourceCodeControlDifferentDialog *>(dialog);
    if (!different)
      return int(QDialog::Accepted);  // the file list of the operation
    Asked a{different->headingLabel() ? different->headingLabel()->text() : QString(),
            different->textLabel()->text(), {}};
    for (QAbstractButton *b : different->choices()->buttons())
      a.choices << b->text();
    asked << a;
    // The choice is read before the answer changes it, so this checks what the dialog offers by
    // default, on each question.
    EXPECT_EQ(different->choice(), int(SourceCodeControlDifferentDialog::Overwrite));
    answer(different);
    return int(QDialog::Accepted);
  });

  // One question per file: main.c is left, stats.c overwritten.
  answer = [](SourceCodeControlDifferentDialog *d) {
    const bool main = d->headingLabel()->text().endsWith("main.c");
    // The buttons of the group are found by their number, which is the value of the enumeration,
    // and not by their text.
    d->choices()->button(main ? SourceCodeControlDifferentDialog::Leave : SourceCodeControlDifferentDialog::Overwrite)
        ->setChecked(true);
  };
  getBoth();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(asked.size(), 2) << explorer->sourceControlLog().join("\n").toStdString();
  QStringList headings;
  for (const Asked &a : asked) {
    headings << a.heading;
    EXPECT_EQ(a.choices, (QStringList{"Overwrite", "Leave", "Use Provider Merge"}));
  }
  // Sorted, because the order in which the two files are asked about is not part of what is
  // tested.
  headings.sort();
  EXPECT_EQ(headings, (QStringList{"Get main.c", "Get stats.c"}));
  EXPECT_EQ(read("main.c"), mainChanged);
  EXPECT_EQ(read("stats.c"), statsCommitted);
  // The leading blank belongs to git's status, "changed but not staged", so the output is split
  // without being trimmed. stats.c is missing from it because it was overwritten.
  EXPECT_EQ(git(sample_, {"status", "--porcelain=v1"}).split('\n', Qt::SkipEmptyParts), QStringList{" M main.c"});

  // One answer for all: the first question overwrites both.
  change("stats.c");
  // The first round left stats.c unchanged, so after the new edit the status has to be asked for
  // again before its row can be selected. main.c still carries the change it was allowed to keep.
  explorer->refreshSourceControlStatus();
  asked.clear();
  answer = [](SourceCodeControlDifferentDialog *d) {
    d->choices()->button(SourceCodeControlDifferentDialog::Overwrite)->setChecked(true);
    d->applyToAllBox()->setChecked(true);
  };
  getBoth();
  ASSERT_FALSE(HasFatalFailure());
  // Two files are changed but one question is expected: the box ticked in the first dialog answers
  // for the second file as well, and both end up as committed.
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(read("main.c"), mainCommitted);
  EXPECT_EQ(read("stats.c"), statsCommitted);
  EXPECT_EQ(git(sample_, {"status", "--porcelain=v1"}).trimmed(), "");
  ProjectWindow::setDialogRunner(nullptr);
}

// The solution's files by name: the quick-open popup narrows them as the
// user types and opens the chosen one; Open From Solution does the same
// through its dialog.  The file names expected are those of the solution
// file's own file elements.
TEST_F(DebugWindows, QuickOpenAndOpenFromSolutionOpenTheSolutionsFiles)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  QFile kqp(sample_ + "/hello.kqp");
  ASSERT_TRUE(kqp.open(QIODevice::ReadOnly));
  QDomDocument solution;
  ASSERT_TRUE(bool(solution.setContent(&kqp)));
  QSet<QString> named;
  const QDomNodeList files = solution.elementsByTagName("file");
  for (int i = 0; i < files.size(); ++i)
    named.insert(QFileInfo(files.at(i).toElement().attribute("file_name")).fileName());
  ASSERT_GE(named.size(), 5);
  window_->resize(1200, 800);
  window_->show();
  QuickOpenDialog *popup = window_->openQuickClicked();
  ASSERT_NE(popup, nullptr);
  QSet<QString> rows;
  for (const QString &row : popup->rowTexts())
    rows.insert(row);
  // As sets, the rows and the names compare without regard to order, and a file named more than
  // once in the solution counts once.
  EXPECT_EQ(rows, named);
  // The dot is part of the text typed, so it is matched too and leaves just the two files whose
  // names go on with an extension.
  QTest::keyClicks(popup->searchField(), "stats.");
  EXPECT_EQ(popup->rowTexts(), (QStringList{"stats.c", "stats.h"}));
  popup->grab().save(shotsDirectory() + "/quick-open.png");
  QTest::keyClick(popup->searchField(), Qt::Key_Return);
  auto editorOn = [this](const QString &name) {
    for (TolmCodeEdit *code : window_->findChildren<TolmCodeEdit *>())
      if (QFileInfo(code->filePath()).fileName() == name)
        return true;
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return editorOn("stats.c"); }, 30000));

  // The Breakpoint Toggle command in that editor, on the caret's line.
  TolmCodeEdit *stats = nullptr;
  for (TolmCodeEdit *code : window_->findChildren<TolmCodeEdit *>())
    if (QFileInfo(code->filePath()).fileName() == "stats.c")
      stats = code;
  ASSERT_NE(stats, nullptr);
  stats->document()->setCaret(26, 2);
  // The editor is the widget the forwarded commands act on (the focused one
  // when the window is active).
  ProxyAction::setActiveWidget(stats);
  QAction *toggle = command("BreakpointToggle");
  ASSERT_NE(toggle, nullptr);
  // trigger() does nothing on a disabled action, so the command is enabled by hand, without
  // waiting for the window to do it.
  toggle->setEnabled(true);
  toggle->trigger();
  BreakpointList *model = window_->breakpointWindow()->model();
  const Path statsPath(QFileInfo(sample_ + "/stats.c").absoluteFilePath());
  EXPECT_NE(model->findEntry(statsPath, 27), nullptr);
  toggle->trigger();
  EXPECT_EQ(model->findEntry(statsPath, 27), nullptr);
  // The active widget is shared by the whole program, so the pointer to this editor is taken out
  // again.
  ProxyAction::setActiveWidget(nullptr);

  // Open From Solution, as its menu command.
  QStringList offered;
  // The runner types the filter, notes the rows that are left and opens the first. The cast holds
  // because this hook is installed for the Open From Solution dialog alone.
  setProjectOpenRunner([&](QDialog &d) {
    auto &dialog = static_cast<ProjectOpenDialog &>(d);
    QTest::keyClicks(dialog.searchBox()->lineEdit(), "debugio_m");
    for (int i = 0; i < dialog.listView()->topLevelItemCount(); ++i)
      offered << dialog.listView()->topLevelItem(i)->text(0);
    if (dialog.listView()->topLevelItemCount() > 0)
      dialog.listView()->setCurrentItem(dialog.listView()->topLevelItem(0));
    // openFile() is what closes the dialog with a result, so result() has to be read after it to
    // tell the caller how the dialog ended.
    dialog.openFile();
    return dialog.result();
  });
  QAction *fromSolution = command("FileOpenFromSolution");
  ASSERT_NE(fromSolution, nullptr);
  ASSERT_TRUE(fromSolution->isEnabled());
  fromSolution->trigger();
  setProjectOpenRunner(nullptr);
  EXPECT_EQ(offered, QStringList{"debugio_main.c"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return editorOn("debugio_main.c"); }, 30000));
}

} // namespace

// The registers window's commands on a peripheral register reach the other
// windows: Add To Watch watches it in the Watch window (the value the ELF
// holds there, as gdb-multiarch reads it; the registers here are words of
// main's code), Locate Memory shows its bytes in
// Memory 1, the memory window's Export To
// Binary Editor opens an untitled binary editor with those bytes, and the
// window's Export as Text opens a new untitled editor named by the time.
TEST_F(DebugWindows, TheRegistersCommandsReachTheWatchMemoryAndEditorWindows)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty() ||
      QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or gdb-multiarch not found";
  ASSERT_NO_FATAL_FAILURE(openBuiltInShownWindow());
  // gdb-multiarch's address of main and the first two words of its code.
  QProcess gdb;
  // With both channels merged, gdb's warnings are part of the text that a failure prints. The
  // pattern below searches within the text, so they do not disturb it.
  gdb.setProcessChannelMode(QProcess::MergedChannels);
  gdb.start("gdb-multiarch", {"-batch", "-nx", "-ex", "x/2xw main", elf_});
  ASSERT_TRUE(gdb.waitForFinished(60000));
  const QString x = QString::fromUtf8(gdb.readAll());
  // A line such as "0x1f4 <main>: 0x4802b580 0x47702000" gives the address and the two words. The
  // words are taken as 32-bit numbers, as the registers will show them.
  const QRegularExpressionMatch m =
    QRegularExpression("0x([0-9a-f]+) <main>:\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)").match(x);
  ASSERT_TRUE(m.hasMatch()) << elf_.toStdString() << ": " << x.toStdString();
  const uint32_t address = m.captured(1).toUInt(nullptr, 16);
  const uint32_t word0 = m.captured(2).toUInt(nullptr, 16), word1 = m.captured(3).toUInt(nullptr, 16);
  const QString svd = sample_ + "/data device.svd";
  {
    QFile f(svd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The base address is padded to eight digits, 0x1f4 becoming 0x000001f4. W0 then lies on the
    // first word of main and W1, at offset 4, on the second, so the values of both registers are
    // known from gdb.
    f.write(QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<device schemaVersion="1.3"><name>DEV1</name><width>32</width><size>32</size>
  <peripherals><peripheral><name>TABLE</name><baseAddress>0x%1</baseAddress>
    <registers>
      <register><name>W0</name><addressOffset>0x0</addressOffset><size>32</size></register>
      <register><name>W1</name><addressOffset>0x4</addressOffset><size>32</size></register>
    </registers>
  </peripheral></peripherals>
</device>
)")
              .arg(address, 8, 16, QLatin1Char('0'))
              .toUtf8());
  }
  ProjectSystem::instance()->setLocalValue(project_, "debug_register_definition_file", "Common", svd);
  trigger("Debug.StartActive");
  ASSERT_TRUE(waitForStop()) << window_->statusBar()->currentMessage().toStdString()
                             << questions_.join("; ").toStdString();
  trigger("ShowRegisters1Window");
  auto *registers = qobject_cast<RegistersWindow *>(window_->dockWindow("Register1"));
  ASSERT_NE(registers, nullptr);
  registers->showGroup("TABLE");
  registers->updateDisplay();
  QApplication::processEvents();
  // The menu is asked for at each call, after the current item was set, so that the actions
  // returned apply to that register. The "&" of the shortcut is removed before the texts are
  // compared.
  auto contextAction = [registers](const QString &text) -> QAction * {
    for (QAction *a : registers->contextMenu()->actions())
      if (a->text().remove('&') == text)
        return a;
    return nullptr;
  };

  // Add To Watch on W1.
  QTreeWidgetItem *w1 = registers->findPath("TABLE/W1");
  ASSERT_NE(w1, nullptr);
  registers->registerList()->setCurrentItem(w1);
  QAction *watchAction = contextAction("Add To Watch");
  ASSERT_NE(watchAction, nullptr);
  ASSERT_TRUE(watchAction->isEnabled());
  watchAction->trigger();
  QApplication::processEvents();
  auto *watch = qobject_cast<WatchWindow *>(window_->dockWindow("Watch1"));
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(watch->isVisible());
  QTreeWidgetItem *watched = nullptr;
  for (int i = 0; i < watch->view()->topLevelItemCount(); ++i)
    if (watch->view()->topLevelItem(i)->text(0) == "W1")
      watched = watch->view()->topLevelItem(i);
  ASSERT_NE(watched, nullptr) << watch->watchedExpressions().join(", ").toStdString();
  // The row is labelled W1, but the expression behind it has to end in the register's address:
  // with main at 0x1f4 that is 0x1f8.
  EXPECT_TRUE(watch->watchedExpressions().join(" ").endsWith(QStringLiteral("0x%1").arg(address + 4, 0, 16)))
    << watch->watchedExpressions().join(", ").toStdString();
  watch->updateDisplay();
  QApplication::processEvents();
  bool ok = false;
  // Base 0 lets the prefix decide, so the watch may show the value in hexadecimal or in decimal.
  // The registers window is read in base 16 below.
  EXPECT_EQ(watched->text(1).toUInt(&ok, 0), word1) << watched->text(1).toStdString();
  EXPECT_TRUE(ok) << watched->text(1).toStdString();
  EXPECT_EQ(w1->text(1).toUInt(nullptr, 16), word1) << w1->text(1).toStdString();

  // Locate Memory on W0.
  auto *memory = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1"));
  ASSERT_NE(memory, nullptr);
  QTreeWidgetItem *w0 = registers->findPath("TABLE/W0");
  ASSERT_NE(w0, nullptr);
  registers->registerList()->setCurrentItem(w0);
  QAction *locate = contextAction("Locate Memory");
  ASSERT_NE(locate, nullptr);
  ASSERT_TRUE(locate->isEnabled());
  locate->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(memory->isVisible());
  EXPECT_EQ(memory->address(), address);
  // The size is that of one 32-bit register, so the export that follows has four bytes and does
  // not take in W1.
  EXPECT_EQ(memory->size(), 4u);
  EXPECT_EQ(MemoryWindow::mostRecent(), memory);

  // Export To Binary Editor of the memory window: the four bytes, little-endian.
  memory->prepareContextMenu();
  QAction *exportBinary = actionTitled(memory->contextMenu()->actions(), "Export To Binary Editor");
  ASSERT_NE(exportBinary, nullptr);
  ASSERT_TRUE(exportBinary->isEnabled());
  // Counted before the export, so that the editor taken as the last one below is known to be the
  // new one.
  const int binariesBefore = window_->binaryEditors().size();
  exportBinary->trigger();
  QApplication::processEvents();
  ASSERT_EQ(window_->binaryEditors().size(), binariesBefore + 1);
  auto *binary = qobject_cast<BinaryEdit *>(window_->binaryEditors().last());
  ASSERT_NE(binary, nullptr);
  EXPECT_TRUE(QRegularExpression("^Binary\\d+\\.bin$").match(binary->windowTitle()).hasMatch())
    << binary->windowTitle().toStdString();
  EXPECT_TRUE(binary->path().isEmpty()) << binary->path().toStdString();
  // The pane's text, which stops at the editor's last byte.
  QString expectedHex;
  // The lowest byte comes first: a word of 0x4802b580 gives "80 B5 02 48 ". The trailing space
  // belongs to the text the pane shows.
  for (unsigned i = 0; i < 4; ++i)
    expectedHex += QString::asprintf("%02X ", (word0 >> (8 * i)) & 0xff);
  EXPECT_EQ(binary->hexText(0), expectedHex);

  // The text export: a new untitled editor named by the time of the
  // export as date(1) writes it in the C locale, nothing written to disk;
  // the rows with their columns lined up, the registers' values gdb's.
  const int editorsBefore = window_->codeEditors().size();
  QAction *exportText = registers->action("Export as Text");
  ASSERT_NE(exportText, nullptr);
  // The clock is read before and after the export. The second may change in between, so a name for
  // any time from one reading to the other is accepted.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  exportText->trigger();
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  QApplication::processEvents();
  ASSERT_EQ(window_->codeEditors().size(), editorsBefore + 1);
  TolmCodeEdit *text = window_->codeEditors().last();
  QStringList names;
  ASSERT_NO_FATAL_FAILURE(exportNames(before, after, names));
  EXPECT_TRUE(names.contains(text->windowTitle())) << text->windowTitle().toStdString() << " not in "
                                                   << names.join(", ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(TolmWindow::editorPath(text))) << TolmWindow::editorPath(text).toStdString();
  const QStringList lines = text->text().split('\n');
  auto valueOf = [&lines](const QString &name, int &column) {
    // At least four blanks must lie between the name and the value. The column where the value
    // starts is handed back as well, to compare the alignment of the two rows.
    const QRegularExpression row("^\\s*" + name + "(\\s{4,})(\\S+)");
    for (const QString &l : lines)
      if (const QRegularExpressionMatch m = row.match(l); m.hasMatch()) {
        column = int(m.capturedStart(2));
        return m.captured(2);
      }
    return QString();
  };
  // The two columns start out different, so that if neither row is found they do not compare equal
  // by accident.
  int column0 = -1, column1 = -2;
  const QString value0 = valueOf("W0", column0), value1 = valueOf("W1", column1);
  EXPECT_EQ(value0.toUInt(nullptr, 16), word0) << text->text().toStdString();
  EXPECT_EQ(value1.toUInt(nullptr, 16), word1) << text->text().toStdString();
  EXPECT_EQ(column0, column1) << text->text().toStdString();
  window_->debugStopClicked();
}
