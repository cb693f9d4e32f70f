/*
 * Drives the ETM window over a register map in memory, from the first display through an edit and
 * a clear to the loss of the connection. The canned access both describes the target and answers
 * reads, and it keeps what is written, so a later read returns the edited value. Rows are found by
 * group and name, and their fields are child rows with the decoded text in column 1. The window
 * takes plain pointers to host and access, which are declared before it and so outlive it.
 */
#include "ETMWindow.h"

#include "GuiTestSupport.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"

#include <QMap>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

class FakeHost : public DebugWindowHost
{
public:
  bool connected = true;
  bool isTargetConnected() const override { return connected; }
  int state() const override { return Stopped; }
  SymbolicDebuggerInterface *currentDebugger() const override { return nullptr; }
  void openTextInNewEditor(const QString &, const QStringList &) override {}
};

// A Cortex-M4 with an ETMv3.5, a TPIU and an ITM, over canned register
// values; writes are kept.
class CannedAccess : public ETMRegisterAccess
{
public:
  bool describe(ETMTargetDescription &d) override
  {
    d.debug = ETMTargetDescription::ARMv7M;
    d.coreSight = true;
    d.hasETM = true;
    d.etm.version = ETMConfiguration::V3_5;
    d.etm.ccr = 0x8C802000 | 0x0001; // ETM ID, one comparator pair
    d.etm.idr = 0x4114F253;
    d.etm.scr = 0x00000F00;
    d.hasTPIU = true;
    d.hasITM = true;
    // Taken from the same map that answers reads, so the number of comparator rows agrees with the
    // DWT_CTRL value on display.
    d.dwtCtrl = values.value(qMakePair(0, 0xE0001000u));
    d.fpCtrl = values.value(qMakePair(0, 0xE0002000u));
    return true;
  }
  bool readRegister(int component, uint32_t index, uint32_t &value) override
  {
    // A refused read leaves value untouched; the window has to go by the result and show the row
    // as unreadable.
    if (unreadable.contains(qMakePair(component, index)))
      return false;
    // A register that is not in the map reads as 0, so only the interesting ones need an entry.
    value = values.value(qMakePair(component, index));
    return true;
  }
  void writeRegister(int component, uint32_t index, uint32_t value) override
  {
    values[qMakePair(component, index)] = value;
    writes << qMakePair(component, index);
  }
  // Keys are a component and an index. Component 0 uses full addresses, the others word numbers:
  // ETMIDR at byte offset 0x1E4 is 121, and SSPR at 0xF0 is 60. The third entry, 0xE0001028 + 16,
  // is DWT_FUNCTION1.
  QMap<QPair<int, uint32_t>, uint32_t> values{{{0, 0xE0001000u}, 0x40000401u},
                                              {{0, 0xE0002000u}, 0x00000261u},
                                              {{0, 0xE0001028u + 16}, 0x00000021u},
                                              {{1, 0}, 0x00000C10u},
                                              {{1, 121}, 0x4114F253u},
                                              {{5, 60}, 2u}};
  QList<QPair<int, uint32_t>> unreadable{{1, 4}};
  QList<QPair<int, uint32_t>> writes;
};

// The group is part of the search, so a register name that occurs in several groups still gives
// the row that is meant.
QTreeWidgetItem *find(TolmListView *list, const QString &group, const QString &name)
{
  for (int g = 0; g < list->topLevelItemCount(); ++g)
    if (list->topLevelItem(g)->text(0) == group)
      for (int r = 0; r < list->topLevelItem(g)->childCount(); ++r)
        if (list->topLevelItem(g)->child(r)->text(0) == name)
          return list->topLevelItem(g)->child(r);
  return nullptr;
}

// Compares only the start of a field's label. A null row or an unknown field gives a text that no
// check expects, so the failure names the cause.
QString field(QTreeWidgetItem *row, const QString &prefix)
{
  for (int f = 0; row && f < row->childCount(); ++f)
    if (row->child(f)->text(0).startsWith(prefix))
      return row->child(f)->text(1);
  return "(no field)";
}

TEST(ETMWindow, TreeValuesEditsAndPicture)
{
  testApplication();
  FakeHost host;
  CannedAccess access;
  ETMWindow window(&host, nullptr);
  EXPECT_EQ(ETMWindow::instance(), &window);
  EXPECT_EQ(window.defaultDockSite("Standard"), "DockBottom");
  window.setAccess(&access);
  window.switched(nullptr, "Debug");

  TolmListView *list = window.listView();
  QStringList groups;
  for (int g = 0; g < list->topLevelItemCount(); ++g)
    groups << list->topLevelItem(g)->text(0);
  EXPECT_EQ(groups, (QStringList{"Debug", "ETM", "ETM Management", "TPIU", "TPIU Management", "ITM", "ITM Management"}));

  QTreeWidgetItem *dwt = find(list, "Debug", "DWT_CTRL");
  ASSERT_TRUE(dwt);
  EXPECT_EQ(dwt->text(1), "0x40000401");
  // 0x40000401 has 4 in its top digit, the comparator count, and bit 0 set, which enables the
  // cycle counter.
  EXPECT_EQ(field(dwt, "NUMCOMP"), "4");
  EXPECT_EQ(field(dwt, "CYCCNTENA"), "1");
  EXPECT_TRUE(find(list, "Debug", "DWT_FUNCTION3"));
  EXPECT_FALSE(find(list, "Debug", "DWT_FUNCTION4"));
  EXPECT_EQ(field(find(list, "Debug", "DWT_FUNCTION1"), "FUNCTION+EMITRANGE"),
            "EMITRANGE=1, emit address offset through ITM");
  // ETMCR holds 0xC10, so bits 4 to 6 are 1, the code of the 8-bit port.
  EXPECT_EQ(field(find(list, "ETM", "ETMCR"), "Port size"), "8-bit port");
  // ETMIDR stores the major version less one: the 2 in 0x4114F253 stands for ETMv3, and the 5
  // after it is the minor version.
  EXPECT_EQ(field(find(list, "ETM", "ETMIDR"), "ETM Architecture Major Version Number"), "2");
  EXPECT_EQ(find(list, "ETM", "ETMSR")->text(1), "unreadable");
  EXPECT_EQ(field(find(list, "TPIU", "SSPR"), "PROTOCOL"), "SWO (NRZ)");
  EXPECT_EQ(find(list, "ETM Management", "LAR")->text(2), "Read/Write");

  // An edited value is written back and read again.
  QTreeWidgetItem *tcr = find(list, "ITM", "ITM_TCR");
  ASSERT_TRUE(tcr);
  // The bus ID starts at bit 16, so 0x10009 gives 0x1. The same row pointer is used after the
  // edit, which must refresh the row in place. ITM_TCR at byte offset 0xE80 is word 928.
  tcr->setText(1, "0x10009");
  EXPECT_EQ(access.values.value(qMakePair(3, 928u)), 0x10009u);
  EXPECT_EQ(field(tcr, "TraceBusID"), "0x1");
  // Clear Register on the current row.
  list->setCurrentItem(tcr);
  // The caller owns the menu that makePopupMenu returns.
  std::unique_ptr<TolmPopupMenu> menu(window.makePopupMenu());
  bool offered = false;
  for (QAction *a : menu->actions())
    offered = offered || a->text() == "Clear Register";
  EXPECT_TRUE(offered);
  // Acts on the list's current item, so the row has to be made current first.
  window.clearRegister();
  EXPECT_EQ(access.values.value(qMakePair(3, 928u)), 0u);

  list->collapseAll();
  list->topLevelItem(0)->setExpanded(true);
  dwt->setExpanded(true);
  list->topLevelItem(1)->setExpanded(true);
  find(list, "ETM", "ETMCR")->setExpanded(true);
  list->setCurrentItem(dwt);
  window.resize(900, 520);
  window.show();
  list->scrollToTop();
  ASSERT_TRUE(window.grab().save(screensDirectory() + "/etm_window.png"));

  // Without a connection the window shows its state text.
  host.connected = false;
  // This empties the tree, so the row pointers found above are not used after it.
  window.updateDisplay();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(list->emptyText(), "No target connection");
}

} // namespace
