// A new user's debug session of the example on the ARM simulator: the
// windows that show the stopped target.  The expected values come from the
// program as gdb-multiarch sees it on qemu-system-arm.
#include "CallsWindow.h"
#include "ETMWindow.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "RegistersWindow.h"
#include "TolmListView.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewUserDebugRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
  }
  void TearDown() override
  {
    if (window_ && window_->state() != TolmWindow::Idle && window_->state() != TolmWindow::NoState)
      window_->debugStopClicked();
    tearDownIde();
  }
  // The example's program on the simulator, stopped at main, the window
  // shown at 1280x800.
  void startHello()
  {
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1280, 800);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
    ASSERT_EQ(function(), "main");
  }

  QStringList questions_;
};

// A free TCP port of this machine for qemu's gdb server.
quint16 freePort()
{
  QTcpServer server;
  return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

// The registers gdb-multiarch shows in the caller's frame ("up") at a
// breakpoint, the program running on qemu-system-arm's Cortex-M3 board:
// name -> value.
QMap<QString, quint32> gdbCallerRegisters(const QString &elf, const QString &breakpoint, const QStringList &names)
{
  QMap<QString, quint32> values;
  for (int attempt = 0; attempt < 3 && values.isEmpty(); ++attempt) {
    const QString remote = "127.0.0.1:" + QString::number(freePort());
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    board.start("qemu-system-arm", {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", elf, "-nographic",
                                    "-monitor", "none", "-serial", "null", "-semihosting"});
    if (!board.waitForStarted(10000))
      return values;
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start("gdb-multiarch", {"-batch", "-nx", "-ex", "set backtrace past-main on", "-ex", "target remote " + remote, "-ex", "break " + breakpoint,
                                "-ex", "continue", "-ex", "up", "-ex", "info registers " + names.join(' '), elf});
    if (!gdb.waitForFinished(120000))
      gdb.kill();
    gdb.waitForFinished(5000);
    board.kill();
    board.waitForFinished(5000);
    const QRegularExpression row("^(\\w+)\\s+0x([0-9a-f]+)");
    const QString said = QString::fromUtf8(gdb.readAll());
    for (const QString &line : said.split('\n'))
      if (const auto m = row.match(line); m.hasMatch() && names.contains(m.captured(1)))
        values[m.captured(1)] = m.captured(2).toUInt(nullptr, 16);
    if (values.size() != names.size())
      values.clear();
  }
  return values;
}

} // namespace

// The Registers window follows the frame chosen in the Call Stack: at
// main's first line, in the frame of the start-up code that called main,
// sp and pc are the caller's, as gdb-multiarch shows them after "up" at the same stop under qemu-system-arm.
TEST_F(NewUserDebugRoad, TheRegistersWindowShowsTheCallStacksChosenFrame)
{
  ASSERT_TRUE(!QStandardPaths::findExecutable("qemu-system-arm").isEmpty() &&
              !QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    << "qemu-system-arm and gdb-multiarch are needed";
  ASSERT_NO_FATAL_FAILURE(startHello());

  // (Registers the program never set are left out: the simulator and
  // qemu start them with different values.)
  const QStringList names = {"sp", "pc"};
  const QMap<QString, quint32> expected = gdbCallerRegisters(elf_, "main", names);
  ASSERT_EQ(expected.size(), names.size()) << "gdb gave no registers";

  trigger("ShowRegisters1Window");
  auto *registers = qobject_cast<RegistersWindow *>(window_->dockWindow("Register1"));
  ASSERT_NE(registers, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([registers] { return registers->isVisible(); }, 10000));
  auto shown = [registers](const QString &name) {
    QTreeWidgetItem *cpu = registers->findPath(QStringLiteral("CPU"));
    for (int i = 0; cpu && i < cpu->childCount(); ++i)
      if (cpu->child(i)->text(0) == name)
        return cpu->child(i)->text(1).toUInt(nullptr, 16);
    return 0xDEADBEEFu;
  };
  const quint32 innermostPc = shown("pc");

  // Double-click the caller's row in the Call Stack.
  trigger("ShowCallsWindow");
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
  ASSERT_NE(calls, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([calls] { return calls->isVisible(); }, 10000));
  // The caller of main is listed once the list shows frames past main.
  calls->setShowFramesPastMain(true);
  const QStringList frames = calls->rowTexts();
  ASSERT_GE(frames.size(), 2);
  ASSERT_TRUE(frames[0].contains("main")) << frames.join(" | ").toStdString();
  TolmListView *list = calls->listView();
  QTreeWidgetItem *callerRow = list->topLevelItem(1);
  ASSERT_NE(callerRow, nullptr);
  list->scrollToItem(callerRow);
  const QPoint at = list->visualItemRect(callerRow).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->currentCallFrame() == 1; }, 10000));
  QApplication::processEvents();
  for (const QString &name : names) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(QString::number(shown(name), 16), QString::number(expected[name], 16)) << frames.join(" | ").toStdString();
  }
  EXPECT_NE(shown("pc"), innermostPc);

  // Back in main's frame, the live registers again.
  QTreeWidgetItem *innermost = list->topLevelItem(0);
  const QPoint back = list->visualItemRect(innermost).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, back);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, back);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->currentCallFrame() == 0; }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(shown("pc"), innermostPc);
}

// View > ETM Registers while the program stands at main: the simulator
// has no trace hardware, so the list is empty and says so, not
// "Running...", and its heading reads "Name" whole.
TEST_F(NewUserDebugRoad, TheETMWindowOfAStoppedTargetSaysItHasNoRegisters)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  trigger("ShowETMWindow");
  ETMWindow *etm = ETMWindow::instance();
  ASSERT_NE(etm, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([etm] { return etm->isVisible(); }, 10000));
  QApplication::processEvents();
  TolmListView *list = etm->listView();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(list->emptyText(), "No ETM Registers");
  // Each heading is whole in its column.
  QHeaderView *header = list->header();
  for (int column = 0; column < list->columnCount(); ++column) {
    const QString heading = list->headerItem()->text(column);
    SCOPED_TRACE(heading.toStdString());
    EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(heading));
  }
  // After a step (the target ran, then stopped again), the same.
  trigger("Debug.StepOver");
  ASSERT_TRUE(waitForStop());
  QApplication::processEvents();
  EXPECT_EQ(list->emptyText(), "No ETM Registers");
}
