// The Threads window of a debug session shows what the project's threads
// script lists: the script named by the project's "Threads Script File",
// held to its "Thread Maximum", once the program stops.
#include "IdeTestFixture.h"

#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "ThreadsWindow.h"
#include "TolmListView.h"
#include "TraceWindow.h"
#include "VariableView.h"
#include "VariableViewItem.h"
#include "WatchWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ThreadsScript : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  QStringList boxes_;
};

} // namespace

TEST_F(ThreadsScript, TheProjectsScriptFillsTheThreadsWindowUpToItsMaximum)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  // Five tasks in one queue; a refused add is listed as the script's own
  // row.
  QFile script(sample_ + "/kernel_threads.js");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("function init() { Threads.setColumns(\"Name\", \"State\"); }\n"
               "function update() {\n"
               "  Threads.clear();\n"
               "  Threads.newqueue(\"Ready\");\n"
               "  try {\n"
               "    for (var i = 0; i < 5; i++) Threads.add(\"task\" + i, \"ready\", 0x100 + i);\n"
               "  } catch (e) {\n"
               "    Threads.newqueue(\"Refused\");\n"
               "    Threads.add(\"at \" + i, \"\", 0);\n"
               "  }\n"
               "}\n");
  script.close();
  ProjectSystem *ps = ProjectSystem::instance();
  ps->setLocalValue(project_, "debug_threads_script", "Common", "kernel_threads.js");
  ps->setLocalValue(project_, "debug_threads_max", "Common", "3");

  window_->show();
  trigger("ShowThreadsWindow");
  auto *threads = window_->findChild<ThreadsWindow *>();
  ASSERT_NE(threads, nullptr);
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  // The debug layout came with the session: the window is opened in it.
  if (!threads->isVisible())
    trigger("ShowThreadsWindow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !threads->rowTexts().isEmpty(); }, 20000))
    << threads->errors().join('\n').toStdString() << " shown " << threads->isVisible() << " columns "
    << threads->listView()->columnCount();
  EXPECT_TRUE(threads->errors().isEmpty()) << threads->errors().join('\n').toStdString();
  const QStringList expected = {"Ready | ", "  task0 | ready", "  task1 | ready", "  task2 | ready", "Refused | ",
                                "  at 3 | "};
  EXPECT_EQ(threads->rowTexts(), expected) << threads->rowTexts().join('\n').toStdString();
  window_->debugStopClicked();
}

namespace {

// The symbols of an ELF file as arm-none-eabi-nm lists them: name to value.
QHash<QString, uint32_t> nmSymbols(const QString &elf)
{
  QHash<QString, uint32_t> symbols;
  QProcess nm;
  nm.start(QStringLiteral("arm-none-eabi-nm"), {elf});
  if (!nm.waitForFinished(30000))
    return symbols;
  for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n')) {
    const QStringList fields = line.simplified().split(' ');
    if (fields.size() == 3)
      symbols.insert(fields[2], fields[0].toUInt(nullptr, 16));
  }
  return symbols;
}

// A program with two thread-local variables over one thread's block of
// storage, which names two threads to the trace as a scheduler does: by
// writing each thread's control block address to ITM port 31.
const char threadedProgram[] = R"(/* Threads for the debugger. */
int tls_block[4] = {11, 22, 33, 44};
__thread int first = 1;
__thread int second = 2;
unsigned blinker_tcb[4], logger_tcb[4];
volatile int sink;

/* The thread pointer: 8 bytes before the block, as the ARM ABI places it. */
__attribute__((naked)) void *__aeabi_read_tp(void)
{
  __asm__ volatile("ldr r0, =tls_block - 8\n\tbx lr\n\t.ltorg\n");
}

static void scheduled(void *thread)
{
  *(volatile unsigned *)0xE000007Cu = (unsigned)thread;
}

int main(void)
{
  sink = first + second;
  scheduled(blinker_tcb);
  scheduled(logger_tcb);
  scheduled(blinker_tcb);
  return sink; /* all scheduled */
}
)";

} // namespace

// The debugger asks the threads window for what only the program's threads
// know: the current thread's local storage, through the script's gettls,
// places a __thread variable the Watch window shows; a thread identifier the
// program traces is named by the script's getname in the Execution Trace
// window.  The script's answers are the addresses and names
// arm-none-eabi-nm gives for the program's symbols.
TEST_F(ThreadsScript, TheDebuggerAsksTheScriptForThreadStorageAndThreadNames)
{
  ASSERT_FALSE(QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty()) << "arm-none-eabi-nm is needed";
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  {
    QFile main(sample_ + "/main.c");
    ASSERT_TRUE(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
    main.write(threadedProgram);
  }
  // The initial image of the thread-local storage goes to FLASH.
  {
    QFile placement(sample_ + "/placement.xml");
    ASSERT_TRUE(placement.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(placement.readAll());
    placement.close();
    const QString rodata = QStringLiteral("<ProgramSection name=\".rodata\" load=\"Yes\" alignment=\"4\" />");
    ASSERT_TRUE(text.contains(rodata));
    text.replace(rodata, rodata + QStringLiteral("<ProgramSection name=\".tdata\" load=\"Yes\" alignment=\"4\" />"));
    ASSERT_TRUE(placement.open(QIODevice::WriteOnly | QIODevice::Truncate));
    placement.write(text.toUtf8());
  }
  // DWARF 4: a thread-local variable's place is DW_OP_GNU_push_tls_address.
  ProjectSystem::instance()->setLocalValue(project_, "gcc_dwarf_version", "Common", "dwarf-4");
  window_->resize(1400, 900);
  window_->show();
  // The first session builds the program; its symbols make the script.
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  window_->debugStopClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  const QHash<QString, uint32_t> symbols = nmSymbols(elf_);
  for (const char *name : {"tls_block", "first", "second", "blinker_tcb", "logger_tcb"})
    ASSERT_TRUE(symbols.contains(name)) << name << " in " << elf_.toStdString();
  {
    QFile script(sample_ + "/kernel_threads.js");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("function init() { Threads.setColumns(\"Name\"); }\n"
                                "function update() { Threads.clear(); Threads.newqueue(\"Ready\"); "
                                "Threads.add(\"main\", 0); }\n"
                                "function gettls(handle) { return %1; }\n"
                                "function getname(id) {\n"
                                "  if (id == %2) return \"blinker\";\n"
                                "  if (id == %3) return \"logger\";\n"
                                "  return \"\";\n"
                                "}\n")
                   .arg(symbols["tls_block"])
                   .arg(symbols["blinker_tcb"])
                   .arg(symbols["logger_tcb"])
                   .toUtf8());
  }
  ProjectSystem::instance()->setLocalValue(project_, "debug_threads_script", "Common", "kernel_threads.js");

  WatchWindow *watch = nullptr;
  for (WatchWindow *w : window_->findChildren<WatchWindow *>())
    if (w->actionName() == QLatin1String("Watch1Window"))
      watch = w;
  ASSERT_NE(watch, nullptr);
  watch->showWindow();
  trigger("ShowThreadsWindow");
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  // On past the three scheduler writes.
  int line = 0;
  {
    const QStringList lines = QString::fromLatin1(threadedProgram).split('\n');
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].contains("all scheduled"))
        line = i + 1;
  }
  ASSERT_GT(line, 0);
  DebuggerBreakpoint *b = nullptr;
  try {
    b = d->setLineBreakpoint(QString(), QFileInfo(sample_ + "/main.c").absoluteFilePath(), line, 0, true, 0, "Stop",
                             QString());
  } catch (const DebuggerBreakpointFailure &failure) {
    FAIL() << failure.message;
  }
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  d->deleteBreakpoint(b);
  ASSERT_EQ(window_->stopLine(), line);
  auto *threads = window_->findChild<ThreadsWindow *>();
  ASSERT_NE(threads, nullptr);
  EXPECT_TRUE(threads->errors().isEmpty()) << threads->errors().join('\n').toStdString();

  // A thread-local variable stands at the block the script gives plus its
  // offset in the thread's storage, the value nm gives its symbol.
  const int initial[] = {11, 22, 33, 44};
  for (const char *name : {"first", "second"}) {
    SCOPED_TRACE(name);
    const uint32_t offset = symbols[name];
    ASSERT_LT(offset / 4, 4u);
    watch->addWatch(QString::fromLatin1(name));
    QApplication::processEvents();
    QString shown;
    for (QTreeWidgetItem *item : watch->view()->allItems())
      if (auto *r = dynamic_cast<VariableViewItem *>(item); r && r->expression == QLatin1String(name))
        shown = r->text(VariableView::ValueColumn);
    bool ok = false;
    EXPECT_EQ(shown.toUInt(&ok, 0), uint32_t(initial[offset / 4])) << shown.toStdString();
    EXPECT_TRUE(ok) << shown.toStdString();
  }

  // The trace names the threads the program scheduled, in its order.
  trigger("ShowExecutionTraceWindow");
  auto *trace = window_->findChild<TraceWindow *>();
  ASSERT_NE(trace, nullptr);
  trace->refresh();
  QStringList named;
  for (QTreeWidgetItem *row : trace->stateList()->allItems())
    for (int c = 0; c < trace->stateList()->columnCount(); ++c)
      if (row->text(c).endsWith(QLatin1String(" Scheduled")))
        named << row->text(c);
  EXPECT_EQ(named, (QStringList{"blinker Scheduled", "logger Scheduled", "blinker Scheduled"}))
    << trace->stateList()->emptyText().toStdString();
  window_->debugStopClicked();
}
