// The threads window with a project's threads script.
#include "ControlTestSupport.h"
#include "ThreadsWindow.h"
#include "TolmListView.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Records which way the window switches threads: registers handed over for a chosen thread, or a
// request for the target's own frames. The tests run a threads script through a ThreadsWindow,
// select rows, call switchToThread and then look here. Both fields keep their values between
// switches, so an empty vector means that no registers were ever handed over.
class RegisterDebugger : public RecordingDebugger
{
public:
  std::vector<uint32_t> registers;
  bool ownRegisters = false;
  void setFrameRegisters(const std::vector<uint32_t> &r) override { registers = r; }
  void refreshFrames() override { ownRegisters = true; }
};

const QString script = QStringLiteral(MORVALEN_TEST_DATA "/threads.js");
} // namespace

// Runs the script from the test data with a limit of 25 threads. The later steps build on the
// earlier ones: the sorting decides which row is child 0, and each switch replaces the state the
// previous one left.
TEST(ThreadsWindow, ScriptFillsTheListUpToTheLimit)
{
  application();
  RegisterDebugger d;
  FakeHost host;
  host.debug(&d);
  QMainWindow main;
  auto *window = new ThreadsWindow(&host, &main);
  main.setCentralWidget(window);
  window->start(nullptr, QString());
  window->setProjectScript(QStringLiteral("Blinky"), script, 25);
  ASSERT_TRUE(window->errors().isEmpty()) << window->errors().join('\n').toStdString();
  EXPECT_FALSE(window->listView()->header()->isHidden());
  window->updateDisplay();
  const QStringList rows = window->rowTexts();
  // That is 31 rows, the queue rows included. rowTexts indents a child by two blanks and joins its
  // columns with " | "; the last row is where the script notes the error it got at the limit.
  ASSERT_EQ(rows.size(), 2 + 2 + 25 + 2) << rows.join('\n').toStdString();
  EXPECT_EQ(rows[0], QStringLiteral("Running |  |  | "));
  EXPECT_EQ(rows[1], QStringLiteral("  main | 10 | executing | 0x20001000"));
  EXPECT_EQ(rows[4], QStringLiteral("  worker0 | 100 | wait event | 0x20002000"));
  EXPECT_EQ(rows.last(), QStringLiteral("  refused at 25: Maximum thread number to display reached |  |  | "));
  EXPECT_TRUE(window->action("ThreadsRefresh")->isEnabled());

  // Priority sorts as numbers: 9 before 10.
  EXPECT_TRUE(window->isNumericColumn(1));
  QTreeWidgetItem *running = window->listView()->topLevelItem(0);
  window->listView()->sortItems(1, Qt::AscendingOrder);
  EXPECT_EQ(running->child(0)->text(0), QStringLiteral("idle"));
  // Column 0 does not go by the alphabet here: "idle" would precede "main", yet main, listed first
  // by the script, must be back on top. The selection below relies on that.
  window->listView()->sortItems(0, Qt::AscendingOrder);
  EXPECT_EQ(running->child(0)->text(0), QStringLiteral("main"));

  // A row with a handle: getregs gets it in unsigned decimal.
  window->listView()->setCurrentItem(running->child(0));
  window->switchToThread();
  ASSERT_EQ(d.registers.size(), 17u);
  // 0xF0000000 is 4026531840, beyond a signed 32-bit number, which would turn it into -268435456.
  EXPECT_EQ(d.registers[0], 0xF0000000u);
  ASSERT_NE(window->currentThread(), nullptr);
  EXPECT_EQ(window->threadLocalStorageBase(), 0xF0000010u);
  // A row with registers: given as they are.
  window->listView()->setCurrentItem(running->child(1));
  window->switchToThread();
  EXPECT_EQ(d.registers[13], 0x2000FF00u);
  // A queue row: the target's own registers.
  window->listView()->setCurrentItem(running);
  // A queue row stands for no thread, so currentThread becomes null and the thread local storage
  // base changes from the thread's 0xF0000010 to 0x20000400.
  window->switchToThread();
  EXPECT_TRUE(d.ownRegisters);
  EXPECT_EQ(window->currentThread(), nullptr);
  EXPECT_EQ(window->threadLocalStorageBase(), 0x20000400u);
  EXPECT_EQ(window->nameForAddress(0x1F00), QStringLiteral("kernel_tick"));
  EXPECT_EQ(window->nameForAddress(0x2000), QString()) << "a number is no name";
  EXPECT_TRUE(window->errors().isEmpty());
  main.resize(560, 360);
  main.show();
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/threads-window.png"));
}

// Uses 40 columns because a set of numeric columns kept in 32 bits would confuse column 33 with
// column 1 (33 - 32). Columns 1 and 31 are therefore checked to be still text.
TEST(ThreadsWindow, DecimalHandleNumericColumnsPastThirtyTwoAndFailures)
{
  application();
  QTemporaryDir dir;
  const QString path = dir.path() + "/threads.js";
  {
    // The inner block closes the file, and so flushes it, before the window reads the script.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString columns, values;
    for (int c = 0; c < 40; ++c) {
      columns += QStringLiteral("%1'C%2'").arg(c ? "," : "").arg(c);
      // Each column gets 'x' + n, except column 33, which gets the bare number as text. Thus
      // row(9) shows "x9" in column 31 and "9" in column 33.
      values += c == 33 ? QStringLiteral(", '' + n") : QStringLiteral("%1'x' + n").arg(c ? ", " : "");
    }
    // The handle follows the 40 column texts in Threads.add. The rows are added as 10, 9, 100, an
    // order that neither kind of sorting leaves as it is.
    f.write(QStringLiteral("var asked = '';\n"
                           "function init() { Threads.setColumns(%1); Threads.setSortByNumber('C33'); }\n"
                           "function row(n) { Threads.add(%2, 4294967295); }\n"
                           "function update() { Threads.clear(); row(10); row(9); row(100); }\n"
                           "function getregs(h) { asked = typeof h + ' ' + h; throw new Error('no registers for ' + h); }\n")
                .arg(columns, values)
                .toUtf8());
  }
  // Locals are destroyed in reverse order, so the window goes before the host and the debugger it
  // works with.
  RegisterDebugger d;
  FakeHost host;
  host.debug(&d);
  ThreadsWindow window(&host);
  window.start(nullptr, QString());
  // A limit of 0 does not mean no rows: all three are expected.
  window.setProjectScript(QStringLiteral("Wide"), path, 0);
  window.updateDisplay();
  ASSERT_EQ(window.listView()->topLevelItemCount(), 3) << window.errors().join('\n').toStdString();
  // Column 33 sorts as numbers; column 31 was never marked and does not.
  EXPECT_TRUE(window.isNumericColumn(33));
  EXPECT_FALSE(window.isNumericColumn(31));
  EXPECT_FALSE(window.isNumericColumn(1));
  window.listView()->sortItems(33, Qt::AscendingOrder);
  EXPECT_EQ(window.listView()->topLevelItem(0)->text(33), QStringLiteral("9"));
  EXPECT_EQ(window.listView()->topLevelItem(2)->text(33), QStringLiteral("100"));
  // As text the order is x10, x100, x9, because the digit 1 sorts before 9; as numbers it was 9,
  // 10, 100.
  window.listView()->sortItems(31, Qt::AscendingOrder);
  EXPECT_EQ(window.listView()->topLevelItem(0)->text(31), QStringLiteral("x10"));
  EXPECT_EQ(window.listView()->topLevelItem(2)->text(31), QStringLiteral("x9"));
  // getregs with the largest handle: unsigned decimal; its error reported.
  window.listView()->setCurrentItem(window.listView()->topLevelItem(0));
  window.switchToThread();
  ASSERT_EQ(window.errors().size(), 1);
  EXPECT_EQ(window.errors()[0], QStringLiteral("Thread Script Exception: no registers for 4294967295"));
  // The script threw before returning registers, so the debugger must not have been given any.
  EXPECT_TRUE(d.registers.empty());

  // A script that cannot be read, and none at all.
  ThreadsWindow missing(&host);
  missing.start(nullptr, QString());
  missing.setProjectScript(QStringLiteral("Gone"), dir.path() + "/none.js", 0);
  EXPECT_EQ(missing.errors(), QStringList({"Cannot open: " + dir.path() + "/none.js"}));
  ThreadsWindow none(&host);
  none.start(nullptr, QString());
  // An empty path means the project has no script, which is no error: the list stays empty,
  // refresh is disabled and addresses get no names.
  none.setProjectScript(QStringLiteral("Plain"), QString(), 0);
  none.updateDisplay();
  EXPECT_EQ(none.listView()->topLevelItemCount(), 0);
  EXPECT_FALSE(none.action("ThreadsRefresh")->isEnabled());
  EXPECT_EQ(none.nameForAddress(0x1F00), QString());
}

// The script has only an update function, and that never returns. The default columns must already
// stand after setProjectScript, so the titles are read before the first update.
TEST(ThreadsWindow, ScriptWithoutInitGetsTheDefaultColumnsAndRunawayScriptsStop)
{
  application();
  QTemporaryDir dir;
  const QString path = dir.path() + "/threads.js";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function update() { for (;;) {} }\n");
  }
  RegisterDebugger d;
  FakeHost host;
  host.debug(&d);
  ThreadsWindow window(&host);
  window.start(nullptr, QString());
  window.setProjectScript(QStringLiteral("Loop"), path, 0);
  QStringList titles;
  for (int c = 0; c < window.listView()->columnCount(); ++c)
    titles << window.listView()->headerItem()->text(c);
  EXPECT_EQ(titles, QStringList({"Id", "Priority", "State"}));
  window.updateDisplay();  // ends: the context stops the endless loop
  // Being stopped is not reported as a script error, unlike the exception in the test above.
  EXPECT_TRUE(window.errors().isEmpty());
}
