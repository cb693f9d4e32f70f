// The registers window over the ARM debugger on the simulator, stopped in a
// program that set up the board's UART through its registers: the core
// registers equal gdb's "info registers" on qemu at the same line, the UART's
// registers and fields equal gdb's reading of them, and a field written in
// the window reaches the target.
#include "BitFieldControllerListItem.h"
#include "BitFieldListItem.h"
#include "BitFieldListViewItem.h"
#include "HardwareSession.h"
#include "RegisterGroupListItem.h"
#include "RegistersWindow.h"
#include "RegistersWindowListView.h"
#include "TolmAction.h"

#include <QMainWindow>
#include <QRegularExpression>

#include <map>

namespace
{
using namespace hwtest;

QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &name)
{
  for (int i = 0; parent && i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == name)
      return parent->child(i);
  return nullptr;
}

uint32_t targetWord(Session &s, uint32_t address)
{
  uint32_t v = 0;
  EXPECT_TRUE(s.target->readUint32s(address, 1, &v));
  return v;
}

TEST(RegistersWindowSimulatorTest, CoreAndPeripheralRegistersOfTheStoppedProgram)
{
  if (!programPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  application();
  Session s;
  ASSERT_TRUE(s.runTo("stop: configured"));
  Host host;
  host.debugger = s.debugger.get();
  QMainWindow main;
  RegistersWindow window(&host, QStringLiteral("Registers 1"), &main, QStringLiteral("Registers1Window"));
  main.addDockWidget(Qt::RightDockWidgetArea, &window);
  main.resize(520, 720);
  emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
  EXPECT_EQ(s.debugger->peripheralGroups(), QStringList{"UART0"});
  window.showGroup(QStringLiteral("UART0"));
  window.updateDisplay();
  RegistersWindowListView *list = window.registerList();

  // The processor group is shown by default and open.
  QTreeWidgetItem *cpu = window.findPath(QStringLiteral("CPU"));
  ASSERT_NE(cpu, nullptr);
  EXPECT_TRUE(cpu->isExpanded());
  const QStringList names{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12",
                          "sp", "lr", "pc", "xpsr"};
  std::map<QString, uint32_t> ours;
  for (const QString &n : names) {
    QTreeWidgetItem *row = child(cpu, n);
    ASSERT_NE(row, nullptr) << n.toStdString();
    bool ok = false;
    ours[n] = row->text(1).toUInt(&ok, 16);
    EXPECT_TRUE(ok) << n.toStdString() << " " << row->text(1).toStdString();
  }

  // UART0: CTRL 0x3, BAUDDIV 0x1A0, split into fields.
  QTreeWidgetItem *uart = window.findPath(QStringLiteral("UART0"));
  ASSERT_NE(uart, nullptr);
  BitFieldListViewItem *ctrl = registerRowOf(child(uart, "CTRL"));
  BitFieldListViewItem *baud = registerRowOf(child(uart, "BAUDDIV"));
  ASSERT_TRUE(ctrl && baud);
  EXPECT_EQ(ctrl->location, 0x40004008);
  EXPECT_EQ(baud->location, 0x40004010);
  EXPECT_EQ(ctrl->text(1), QStringLiteral("0x00000003"));
  EXPECT_EQ(baud->text(1), QStringLiteral("0x000001A0"));
  auto *txen = dynamic_cast<BitFieldControllerListItem *>(child(ctrl, "TXEN"));
  auto *txint = dynamic_cast<BitFieldControllerListItem *>(child(ctrl, "TXINTEN"));
  auto *test = dynamic_cast<BitFieldControllerListItem *>(child(ctrl, "TEST"));
  auto *div = dynamic_cast<BitFieldListItem *>(child(baud, "DIV"));
  ASSERT_TRUE(txen && txint && test && div);
  EXPECT_EQ(txen->valueName(), QStringLiteral("True"));
  EXPECT_EQ(txint->valueName(), QStringLiteral("False"));
  EXPECT_EQ(test->valueName(), QStringLiteral("NORMAL"));
  EXPECT_EQ(div->text(1), QStringLiteral("0x001A0"));
  // The description reaches the tip as text, never as markup.
  const QString tip = list->tipText(ctrl);
  EXPECT_TRUE(tip.contains(QStringLiteral("Control &amp; interrupt enables &lt;CTRL&gt;"))) << tip.toStdString();

  // gdb at the same line on qemu.
  if (referencePresent()) {
    const QString out = gdbAt("stop: configured", {"info registers", "x/2xw 0x40004008", "x/1xw 0x40004010"});
    const QString info = gdbAnswer(out, 0);
    for (const QString &n : names) {
      const QRegularExpression line(QStringLiteral("(?m)^") + n + QStringLiteral("\\s+0x([0-9a-f]+)"));
      const QRegularExpressionMatch m = line.match(info);
      ASSERT_TRUE(m.hasMatch()) << n.toStdString() << " not in:\n" << info.toStdString();
      EXPECT_EQ(ours[n], m.captured(1).toUInt(nullptr, 16)) << n.toStdString();
    }
    const QString words = gdbAnswer(out, 1) + gdbAnswer(out, 2);
    const QRegularExpressionMatch c =
        QRegularExpression(QStringLiteral("0x40004008:\\s+0x([0-9a-f]+)")).match(words);
    const QRegularExpressionMatch d =
        QRegularExpression(QStringLiteral("0x40004010:\\s+0x([0-9a-f]+)")).match(words);
    ASSERT_TRUE(c.hasMatch() && d.hasMatch()) << words.toStdString();
    EXPECT_EQ(ctrl->value, c.captured(1).toULongLong(nullptr, 16));
    EXPECT_EQ(baud->value, d.captured(1).toULongLong(nullptr, 16));
  }

  // A field written in the window reaches the target; the other bits stay.
  list->onItemRenamed(div, 1, QStringLiteral("0x1234"));
  EXPECT_EQ(targetWord(s, 0x40004010), 0x1234u);
  EXPECT_EQ(baud->text(1), QStringLiteral("0x00001234"));
  EXPECT_NE(baud->columnFill(1), 0);  // changed since the stop
  txint->setValue(QStringLiteral("True"));
  EXPECT_EQ(targetWord(s, 0x40004008), 0x7u);
  EXPECT_EQ(ctrl->text(1), QStringLiteral("0x00000007"));
  test->setValue(QStringLiteral("HIGHSPEED"));
  EXPECT_EQ(targetWord(s, 0x40004008), 0x47u);
  // A register written whole.
  list->onItemRenamed(baud, 1, QStringLiteral("0xFFFFF"));
  EXPECT_EQ(targetWord(s, 0x40004010), 0xFFFFFu);
  EXPECT_EQ(div->text(1), QStringLiteral("0xFFFFF"));
  // A core register written in decimal is read back.
  QTreeWidgetItem *r7 = child(cpu, "r7");
  list->setCurrentItem(r7);
  window.action(QStringLiteral("Decimal"))->setChecked(true);
  list->onItemRenamed(r7, 1, QStringLiteral("1234567"));
  EXPECT_EQ(s.target->registers()->readRegister(7), 1234567u);
  EXPECT_EQ(r7->text(1), QStringLiteral("1234567"));
  // Neither Locate Memory nor Add To Watch for a core register; both for
  // the UART's.
  EXPECT_FALSE(window.action(QStringLiteral("Locate Memory"))->isEnabled());
  list->setCurrentItem(baud);
  EXPECT_TRUE(window.action(QStringLiteral("Locate Memory"))->isEnabled());
  EXPECT_TRUE(window.action(QStringLiteral("Add To Watch"))->isEnabled());

  // Pictures: the core registers, then the peripheral.
  list->setCurrentItem(r7);
  main.show();
  QApplication::processEvents();
  window.grab().save(screens() + QStringLiteral("/registers_window_core.png"));
  // A stop at which the target changed a register: its row is marked.
  s.target->pokeUint32(0x40004010, 0x2A0);
  window.invalidate();
  EXPECT_EQ(baud->text(1), QStringLiteral("0x000002A0"));
  EXPECT_NE(baud->columnFill(1), 0);
  EXPECT_EQ(ctrl->columnFill(1), 0);
  cpu->setExpanded(false);
  ctrl->setExpanded(true);
  baud->setExpanded(true);
  list->setCurrentItem(ctrl);
  QApplication::processEvents();
  window.grab().save(screens() + QStringLiteral("/registers_window_peripheral.png"));

  // The text export: one line per register.
  const QStringList lines = window.textLines();
  EXPECT_TRUE(lines.contains(QStringLiteral("BAUDDIV=0x000002A0"))) << lines.join(QLatin1Char(10)).toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("r7=1234567")));
}
}
