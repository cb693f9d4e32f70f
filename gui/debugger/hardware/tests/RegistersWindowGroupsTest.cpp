// The registers window's groups on the simulator's debugger with a memory
// map of many peripherals: the switch panel's columns, showing and hiding
// registers and groups, the register menus, the search, the properties and
// the display states carried through the session.
#include "BitFieldListViewItem.h"
#include "HardwareSession.h"
#include "Radix.h"
#include "RegisterGroupListItem.h"
#include "RegistersWindow.h"
#include "RegistersWindowListView.h"
#include "SearchBox.h"
#include "TolmAction.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QMainWindow>
#include <QVBoxLayout>

namespace
{
using namespace hwtest;

// A memory map of 30 UARTs of four registers each, three ports and a timer
// whose registers carry CTRL in their names.
QString writeMap()
{
  QString xml = QStringLiteral("<!DOCTYPE Register_Definition_File>\n<Processor name=\"MANY\">\n");
  for (int i = 0; i < 30; ++i) {
    xml += QStringLiteral("  <RegisterGroup name=\"UART%1\" start=\"0x%2\">\n").arg(i).arg(0x40100000 + i * 0x100, 0, 16);
    for (const char *r : {"DATA", "STATE", "CTRL", "BAUD"})
      xml += QStringLiteral("    <Register start=\"+0x%1\" size=\"4\" name=\"%2\"/>\n")
                 .arg(QString::number(4 * int(QByteArray("DATA STATE CTRL BAUD").indexOf(r) / 5), 16), QLatin1String(r));
    xml += QStringLiteral("  </RegisterGroup>\n");
  }
  for (const char *port : {"PORTA", "PORTB", "PORTD"})
    xml += QStringLiteral("  <RegisterGroup name=\"%1\" start=\"0x40004000\"><Register start=\"+0\" size=\"4\" "
                          "name=\"%1_DIR\" description=\"Direction &lt;in/out&gt;\"/></RegisterGroup>\n")
               .arg(QLatin1String(port));
  xml += QStringLiteral("  <RegisterGroup name=\"TIM\" start=\"0x40004010\"><Register start=\"+0\" size=\"4\" "
                        "name=\"TIMCTRL\" access=\"ReadOnly\"/></RegisterGroup>\n</Processor>\n");
  const QString path = workDirectory().path() + QStringLiteral("/many.xml");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xml.toUtf8());
  return path;
}

TEST(RegistersWindowGroupsTest, PanelRunsStatesAndSession)
{
  if (!programPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  application();
  Session s;
  s.debugger->mapPath = writeMap();
  ASSERT_TRUE(s.runTo("stop: configured"));
  Host host;
  host.debugger = s.debugger.get();
  QMainWindow main;
  RegistersWindow window(&host, QStringLiteral("Registers 1"), &main, QStringLiteral("Registers1Window"));
  main.addDockWidget(Qt::RightDockWidgetArea, &window);
  emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
  RegistersWindowListView *list = window.registerList();

  // The panel: CPU with the ports (PORTA-PORTB and PORTD) and the timer, the
  // UART run in columns of 24 and 6.
  QWidget *panel = window.groupsPanel();
  ASSERT_NE(panel, nullptr);
  auto *row = qobject_cast<QHBoxLayout *>(panel->layout());
  ASSERT_NE(row, nullptr);
  QList<QStringList> columns;
  for (int i = 0; i < row->count(); ++i)
    if (auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(i)->layout())) {
      QStringList names;
      for (int j = 0; j < column->count(); ++j)
        if (auto *slider = qobject_cast<CheckSlider *>(column->itemAt(j)->widget()))
          names << slider->text();
      columns << names;
    }
  ASSERT_EQ(columns.size(), 3);
  EXPECT_EQ(columns[0], (QStringList{"CPU", "PORTA", "PORTB", "PORTD", "TIM"}));
  EXPECT_EQ(columns[1].size(), 24);
  EXPECT_EQ(columns[1].first(), QStringLiteral("UART0"));
  EXPECT_EQ(columns[2].size(), 6);
  EXPECT_EQ(columns[2].last(), QStringLiteral("UART29"));

  // One register of a group of four: partly on; the other three: on.
  window.showRegister(QStringLiteral("UART3"), QStringLiteral("CTRL"));
  EXPECT_EQ(window.groupState(QStringLiteral("UART3")), 2);
  EXPECT_EQ(window.slider(QStringLiteral("UART3"))->state(), 2);
  for (const char *r : {"DATA", "STATE", "BAUD"})
    window.showRegister(QStringLiteral("UART3"), QLatin1String(r));
  EXPECT_EQ(window.groupState(QStringLiteral("UART3")), 1);
  // The register menu lists the group's registers, sorted, checked when
  // shown; the CPU group's is empty.
  TolmPopupMenu *menu = window.registerMenu(QStringLiteral("UART3"));
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction *a : menu->actions())
    items << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
  EXPECT_EQ(items, (QStringList{"UART3 Registers", "BAUD*", "CTRL*", "DATA*", "STATE*"}));
  window.showGroup(QStringLiteral("CPU"));
  TolmPopupMenu *cpuMenu = window.registerMenu(QStringLiteral("CPU"));
  ASSERT_NE(cpuMenu, nullptr);
  EXPECT_TRUE(cpuMenu->actions().isEmpty());
  // Hiding the last register removes the group row and switches it off.
  for (const char *r : {"DATA", "STATE", "BAUD"})
    window.hideRegister(QStringLiteral("UART3"), QLatin1String(r));
  EXPECT_EQ(window.groupState(QStringLiteral("UART3")), 2);
  window.hideRegister(QStringLiteral("UART3"), QStringLiteral("CTRL"));
  EXPECT_EQ(window.groupState(QStringLiteral("UART3")), 0);
  EXPECT_EQ(window.findPath(QStringLiteral("UART3")), nullptr);
  // A switch click shows the whole group, a second hides it.
  window.slider(QStringLiteral("UART7"))->click();
  EXPECT_EQ(window.groupState(QStringLiteral("UART7")), 1);
  ASSERT_NE(window.findPath(QStringLiteral("UART7/BAUD")), nullptr);
  window.slider(QStringLiteral("UART7"))->click();
  EXPECT_EQ(window.findPath(QStringLiteral("UART7")), nullptr);

  // The search: ctrl finds every CTRL and TIMCTRL; a press shows the
  // register; clearing goes back to the registers.
  window.searchBox()->lineEdit()->setText(QStringLiteral("ctrl"));
  QStringList found;
  for (int i = 0; i < window.resultsList()->topLevelItemCount(); ++i)
    if (!window.resultsList()->topLevelItem(i)->isHidden())
      found << window.resultsList()->topLevelItem(i)->text(0) + QLatin1Char('/') +
                   window.resultsList()->topLevelItem(i)->text(1);
  EXPECT_EQ(found.size(), 31);
  EXPECT_TRUE(found.contains(QStringLiteral("TIMCTRL/TIM")));
  EXPECT_TRUE(found.contains(QStringLiteral("CTRL/UART29")));
  window.selectListViewItemPressed(window.resultsList()->findItems(QStringLiteral("TIMCTRL"), Qt::MatchExactly)[0]);
  EXPECT_NE(window.findPath(QStringLiteral("TIM/TIMCTRL")), nullptr);
  window.searchBox()->lineEdit()->clear();

  // The properties of a peripheral register with its escaped description,
  // and of a core register without an address.
  window.showRegister(QStringLiteral("PORTB"), QStringLiteral("PORTB_DIR"));
  list->setCurrentItem(window.findPath(QStringLiteral("PORTB/PORTB_DIR")));
  const auto rows = window.propertyRows();
  ASSERT_GE(rows.size(), 4);
  EXPECT_EQ(rows[0].second, QStringLiteral("PORTB_DIR"));
  EXPECT_EQ(rows[1].second, QStringLiteral("Direction <in/out>"));
  EXPECT_EQ(rows[2], qMakePair(QStringLiteral("Address"), QStringLiteral("0x40004000")));
  EXPECT_TRUE(list->tipText(list->currentItem()).contains(QStringLiteral("Direction &lt;in/out&gt;")));
  list->setCurrentItem(window.findPath(QStringLiteral("CPU/r0")));
  for (const auto &r : window.propertyRows())
    EXPECT_NE(r.first, QStringLiteral("Address"));
  // Radix, open rows and shown registers survive a stop of the debugger and
  // the session file.
  list->setCurrentItem(window.findPath(QStringLiteral("CPU/r1")));
  window.action(QStringLiteral("Binary"))->setChecked(true);
  window.findPath(QStringLiteral("CPU"))->setExpanded(false);
  emit host.stoppingDebugger();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  const RegisterDisplayState *state = window.currentState();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->binaryNodes.contains(QStringLiteral("CPU/r1")));
  EXPECT_TRUE(state->visibleNodes.contains(QStringLiteral("TIM/TIMCTRL")));
  EXPECT_FALSE(state->openNodes.contains(QStringLiteral("CPU")));
  QDomDocument document;
  QDomElement root = document.createElement(QStringLiteral("Session"));
  window.saveSession(document, root);

  RegistersWindow second(&host, QStringLiteral("Registers 2"), &main, QStringLiteral("Registers2Window"));
  second.restoreSession(root);
  emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
  ASSERT_NE(second.findPath(QStringLiteral("TIM/TIMCTRL")), nullptr);
  ASSERT_NE(second.findPath(QStringLiteral("PORTB/PORTB_DIR")), nullptr);
  EXPECT_FALSE(second.findPath(QStringLiteral("CPU"))->isExpanded());
  auto *r1 = dynamic_cast<Radix *>(second.findPath(QStringLiteral("CPU/r1")));
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->radix(), 2);
  // A saved entry that names no register is skipped.
  QDomDocument broken;
  QDomElement holder = broken.createElement(QStringLiteral("Session"));
  QDomElement e = broken.createElement(QStringLiteral("RegisterWindow"));
  e.setAttribute(QStringLiteral("visibleNodes"), QStringLiteral("NOPE/X;UART1;UART1/DATA/extra;UART1/DATA"));
  holder.appendChild(e);
  RegistersWindow third(&host, QStringLiteral("Registers 3"), &main, QStringLiteral("Registers3Window"));
  third.restoreSession(holder);
  emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
  EXPECT_EQ(third.findPath(QStringLiteral("NOPE")), nullptr);
  ASSERT_NE(third.findPath(QStringLiteral("UART1")), nullptr);
  EXPECT_EQ(third.findPath(QStringLiteral("UART1"))->childCount(), 1);
}
}
