// The debugger's windows that every perspective hides until the user shows
// them, as sarnel makes them: not at start-up but when first asked for.  Each command of the View and Debug menus makes and shows
// the window it names; a lookup by name makes it; a perspective that shows
// it makes it; its part of the session file is kept while it is not made,
// written back unchanged, and given to it when it is made.
#include "AutosWindow.h"
#include "CallsWindow.h"
#include "DisassemblyWindow.h"
#include "GUIBuilder.h"
#include "GlobalsWindow.h"
#include "IdeTestFixture.h"
#include "LocalsWindow.h"
#include "MemoryWindow.h"
#include "RegistersWindow.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "WatchWindow.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

class DebugWindowsOnFirstUse : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::No); })));
    makeDeferringWindow();
  }
  void TearDown() override { tearDownIde(); }

  // The main window as sarnel makes it at start-up.
  void makeDeferringWindow()
  {
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_, true);
    window_->loadGUIConfiguration();
    window_->makeConnections();
    window_->resize(1400, 900);
  }

  // The dock windows of the main window with the caption, made so far.
  int madeWithCaption(const QString &caption) const
  {
    int n = 0;
    for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
      n += dock->caption() == caption;
    return n;
  }

  QString copyExample()
  {
    const QString copy = root_.filePath("example");
    if (!QFile::exists(copy + "/hello.kqp"))
      EXPECT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", copy}), 0);
    return copy + "/hello.kqp";
  }

  QStringList boxes_;
};

TEST_F(DebugWindowsOnFirstUse, EachCommandMakesAndShowsItsWindow)
{
  // None of them is made with the main window; the Debug perspective's own
  // windows are.
  EXPECT_EQ(window_->findChildren<WatchWindow *>().size(), 1);
  EXPECT_EQ(window_->findChildren<MemoryWindow *>().size(), 1);
  EXPECT_EQ(window_->findChildren<RegistersWindow *>().size(), 1);
  EXPECT_EQ(window_->findChildren<LocalsWindow *>().size(), 1);
  EXPECT_EQ(window_->findChildren<DisassemblyWindow *>().size(), 1);
  EXPECT_EQ(window_->findChildren<CallsWindow *>().size(), 1);
  window_->setPerspective("Standard");
  window_->show();
  QApplication::processEvents();
  struct Row
  {
    const char *command;
    const char *className;
    const char *registeredName; // null: not registered
    const char *caption;
    bool inMenu; // placed by the GUI description
  };
  const Row rows[] = {
    {"ShowDebugImmediateWindow", "DebugImmediateWindow", nullptr, "Immediate", false},
    {"ShowWatch3Window", "WatchWindow", "Watch3", "Watch 3", false},
    {"ShowThreadsWindow", "ThreadsWindow", nullptr, "Threads", true},
    {"ShowExecutionTraceWindow", "TraceWindow", "TraceWindow", "Execution Trace", true},
    {"ShowExecutionProfileWindow", "ExecutionCountWindow", "ExecutionProfileWindow", "Execution Profile", true},
    {"ShowFrameBufferWindow", "FrameBufferWindow", "FrameBufferWindow", "Frame Buffer", false},
    {"ShowMemory2Window", "MemoryWindow", "Memory2", "Memory 2", false},
    {"ShowRegisters4Window", "RegistersWindow", "Register4", "Registers 4", false},
    {"ShowCalcpadWindow", "CalcpadWindow", nullptr, "Calculator", false},
    {"ShowETMWindow", "ETMWindow", nullptr, "ETM Registers", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.command);
    QAction *action = command(row.command);
    ASSERT_NE(action, nullptr);
    // The command is in its menu before its window is made.
    if (row.inMenu)
      EXPECT_FALSE(GUIBuilder::menuPath(action).isEmpty());
    EXPECT_EQ(madeWithCaption(QString::fromLatin1(row.caption)), 0);
    trigger(row.command);
    QApplication::processEvents();
    ASSERT_EQ(madeWithCaption(QString::fromLatin1(row.caption)), 1);
    TolmDockWindow *shown = nullptr;
    for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
      if (dock->caption() == QLatin1String(row.caption))
        shown = dock;
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->metaObject()->className(), row.className);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isShownWindow());
    EXPECT_TRUE(WindowGroup::dockWindows().contains(shown));
    if (row.registeredName)
      EXPECT_EQ(window_->dockWindow(QString::fromLatin1(row.registeredName)), shown);
    // The window's own commands from now on: the same objects.
    EXPECT_EQ(static_cast<QAction *>(shown->showAction()), action);
    EXPECT_TRUE(shown->toggleAction()->isChecked());
    trigger((QByteArray("Hide") + QByteArray(row.command).mid(4)).constData());
    QApplication::processEvents();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(shown->toggleAction()->isChecked());
    // Shown again, it is the same window.
    trigger(row.command);
    QApplication::processEvents();
    EXPECT_EQ(madeWithCaption(QString::fromLatin1(row.caption)), 1);
    EXPECT_TRUE(shown->isVisible());
    shown->hideWindow();
  }
}

TEST_F(DebugWindowsOnFirstUse, ALookupByNameOrTheToggleCommandMakesTheWindow)
{
  window_->setPerspective("Standard");
  window_->show();
  QApplication::processEvents();
  // By its object name in the registry that scripts and menus use.
  EXPECT_EQ(madeWithCaption("Immediate"), 0);
  QObject *immediate = GUIBuilder::findObject("$ide_immediate_window");
  ASSERT_NE(immediate, nullptr);
  EXPECT_STREQ(immediate->metaObject()->className(), "DebugImmediateWindow");
  EXPECT_EQ(madeWithCaption("Immediate"), 1);
  EXPECT_FALSE(qobject_cast<QWidget *>(immediate)->isVisible());
  EXPECT_EQ(GUIBuilder::findObject("$ide_immediate_window"), immediate);
  // The trace window by the name scripts know it by.
  EXPECT_EQ(madeWithCaption("Execution Trace"), 0);
  QObject *trace = GUIBuilder::findObject("ExecutionTraceWindow");
  ASSERT_NE(trace, nullptr);
  EXPECT_STREQ(trace->metaObject()->className(), "TraceWindow");
  EXPECT_EQ(window_->dockWindow("TraceWindow"), trace);
  // By the name the main window registers it under.
  EXPECT_EQ(madeWithCaption("Memory 3"), 0);
  auto *memory = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory3"));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory->caption(), "Memory 3");
  EXPECT_EQ(window_->dockWindow("Memory3"), memory);
  // Toggle on shows it, off hides it.
  EXPECT_EQ(madeWithCaption("Registers 2"), 0);
  QAction *toggle = command("ToggleRegisters2Window");
  ASSERT_NE(toggle, nullptr);
  toggle->trigger();
  QApplication::processEvents();
  auto *registers = qobject_cast<RegistersWindow *>(window_->dockWindow("Register2"));
  ASSERT_NE(registers, nullptr);
  EXPECT_TRUE(registers->isVisible());
  EXPECT_TRUE(toggle->isChecked());
  toggle->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(registers->isVisible());
  // Hide of a window not made leaves it unmade.
  trigger("HideExecutionProfileWindow");
  EXPECT_EQ(madeWithCaption("Execution Profile"), 0);
  // Focus makes, shows and focuses it.
  EXPECT_EQ(madeWithCaption("Threads"), 0);
  trigger("FocusThreadsWindow");
  QApplication::processEvents();
  ASSERT_EQ(madeWithCaption("Threads"), 1);
  EXPECT_TRUE(qobject_cast<QWidget *>(GUIBuilder::findObject("$ide_threads_window"))->isVisible());
}

TEST_F(DebugWindowsOnFirstUse, APerspectiveMakesTheWindowsItShows)
{
  window_->setPerspective("Standard");
  window_->show();
  QApplication::processEvents();
  EXPECT_EQ(madeWithCaption("Watch 2"), 0);
  // The Debug perspective shows the locals, globals, autos, the first watch,
  // registers and memory windows, the call stack and the disassembly.
  window_->setPerspective("Debug");
  QApplication::processEvents();
  for (const char *caption : {"Locals", "Globals", "Autos", "Watch 1", "Registers 1", "Memory 1", "Call Stack",
                              "Disassembly"}) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(madeWithCaption(QString::fromLatin1(caption)), 1);
  }
  auto *watch1 = qobject_cast<WatchWindow *>(window_->dockWindow("Watch1"));
  ASSERT_NE(watch1, nullptr);
  EXPECT_TRUE(watch1->isShownWindow());
  // The others stay unmade.
  for (const char *caption : {"Watch 2", "Registers 3", "Memory 4", "Frame Buffer", "Execution Trace"}) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(madeWithCaption(QString::fromLatin1(caption)), 0);
  }
  // A window shown in Standard is made when Standard is chosen again in a
  // new main window (the perspective's saved state).
  trigger("ShowWatch2Window");
  QApplication::processEvents();
  ASSERT_NE(window_->madeDockWindow("Watch2"), nullptr);
  window_->setPerspective("Standard");
  QApplication::processEvents();
  trigger("ShowMemory4Window");
  QApplication::processEvents();
  auto *memory4 = window_->madeDockWindow("Memory4");
  ASSERT_NE(memory4, nullptr);
  const QString site = WindowGroup::groupOf(memory4)->objectName();
  delete window_;
  window_ = nullptr;
  makeDeferringWindow();
  EXPECT_EQ(window_->madeDockWindow("Memory4"), nullptr);
  window_->setPerspective("Standard");
  window_->show();
  QApplication::processEvents();
  memory4 = window_->madeDockWindow("Memory4");
  ASSERT_NE(memory4, nullptr);
  EXPECT_TRUE(memory4->isShownWindow());
  EXPECT_EQ(WindowGroup::groupOf(memory4)->objectName(), site);
  // Watch 2 was shown in Debug only: Debug makes it, shown.
  EXPECT_EQ(window_->madeDockWindow("Watch2"), nullptr);
  window_->setPerspective("Debug");
  QApplication::processEvents();
  ASSERT_NE(window_->madeDockWindow("Watch2"), nullptr);
  EXPECT_TRUE(window_->madeDockWindow("Watch2")->isShownWindow());
}

TEST_F(DebugWindowsOnFirstUse, TheSessionOfAWindowNotMadeIsKeptAndGivenToItWhenMade)
{
  const QString solution = copyExample();
  ASSERT_TRUE(window_->openSolution(solution));
  // Watched in the second watch window, kept in the session file at close.
  auto *watch = qobject_cast<WatchWindow *>(window_->dockWindow("Watch2"));
  ASSERT_NE(watch, nullptr);
  watch->addWatch("argument_buffer");
  watch->addWatch("sizeof(int)");
  trigger("FileCloseSolution");
  const QString session = TolmWindow::sessionFilePath(solution);
  const auto watched = [&session] {
    QFile file(session);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
      return QStringList{"(no session file)"};
    // The expressions named in the window's element.
    QString text;
    QTextStream stream(&text);
    document.documentElement().firstChildElement("Watch2").save(stream, 0);
    QStringList texts;
    for (const QString &expression : {"argument_buffer", "sizeof(int)"})
      if (text.contains(expression))
        texts << expression;
    return texts;
  };
  ASSERT_EQ(watched(), (QStringList{"argument_buffer", "sizeof(int)"}));
  // A new main window opens and closes the solution without making Watch 2:
  // its part of the file is written back as it was read.
  delete window_;
  window_ = nullptr;
  makeDeferringWindow();
  ASSERT_TRUE(window_->openSolution(solution));
  EXPECT_EQ(window_->madeDockWindow("Watch2"), nullptr);
  trigger("FileCloseSolution");
  EXPECT_EQ(window_->madeDockWindow("Watch2"), nullptr);
  EXPECT_EQ(watched(), (QStringList{"argument_buffer", "sizeof(int)"}));
  // Made after the solution opened, the window shows what it watched.
  delete window_;
  window_ = nullptr;
  makeDeferringWindow();
  ASSERT_TRUE(window_->openSolution(solution));
  trigger("ShowWatch2Window");
  watch = qobject_cast<WatchWindow *>(window_->madeDockWindow("Watch2"));
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(watch->watchedExpressions(), (QStringList{"argument_buffer", "sizeof(int)"}));
  // And closing the solution empties it, as it empties a window made before.
  trigger("FileCloseSolution");
  EXPECT_TRUE(watch->watchedExpressions().isEmpty());
}

} // namespace

namespace {

// What the main window knows of a window before it is made (the key of its
// settings and its site in each perspective) is what the window tells once
// made: a perspective restores it where the window itself would be.
TEST_F(DebugWindowsOnFirstUse, TheSitesKnownBeforeAWindowIsMadeAreTheWindowsOwn)
{
  QMap<QString, QStringList> before;
  const QStringList perspectives = {"Standard", "Debug", "Welcome"};
  for (const WindowGroup::PendingDockWindow &pending : WindowGroup::pendingDockWindows())
    for (const QString &perspective : perspectives)
      before[pending.caption] << pending.defaultSite(perspective);
  ASSERT_GE(before.size(), 16);
  EXPECT_TRUE(before.contains("Threads"));
  EXPECT_TRUE(before.contains("Registers 4"));
  WindowGroup::makePendingDockWindows();
  EXPECT_TRUE(WindowGroup::pendingDockWindows().isEmpty());
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    EXPECT_EQ(madeWithCaption(it.key()), 1);
    for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
      if (dock->caption() == it.key()) {
        QStringList sites;
        for (const QString &perspective : perspectives)
          sites << dock->dockSiteName(perspective);
        EXPECT_EQ(sites, it.value());
      }
  }
}

} // namespace

namespace {

// Each site of the Debug perspective shows in front the first of its shown
// windows in the order they were made (the memory window before the debug
// terminal).
TEST_F(DebugWindowsOnFirstUse, TheDebugPerspectiveShowsTheFirstShownWindowOfEachSite)
{
  window_->setPerspective("Standard");
  window_->show();
  QApplication::processEvents();
  window_->setPerspective("Debug");
  QApplication::processEvents();
  QMap<QString, QString> front;
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    if (dock->isVisible() && WindowGroup::groupOf(dock))
      front.insert(WindowGroup::groupOf(dock)->objectName(), dock->caption());
  EXPECT_EQ(front.value("DockRightMiddle"), "Locals");
  EXPECT_EQ(front.value("DockBottom"), "Memory 1");
  EXPECT_EQ(front.value("DockRightBottom"), "Registers 1");
  EXPECT_EQ(front.value("DockBottomRight"), "Call Stack");
  EXPECT_EQ(front.value("DockLeftTop"), "Disassembly");
}

} // namespace
