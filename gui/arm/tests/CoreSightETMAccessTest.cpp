/*
 * Carries register words along a whole chain: the modelled core answers the debug interface, the
 * register access reads through that interface, and the window builds its rows from the access.
 * Expected values come straight from the model, so the chain is checked against its far end. The
 * core must be identified before describe is called, since the rows follow what was found.
 */
#include "ARMv7MDebugInterface.h"
#include "CoreSightETMRegisterAccess.h"
#include "CortexMDebugModel.h"
#include "ETMWindow.h"
#include "GuiTestSupport.h"
#include "TolmListView.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

class ConnectedHost : public DebugWindowHost
{
public:
  bool isTargetConnected() const override { return true; }
  int state() const override { return Stopped; }
  SymbolicDebuggerInterface *currentDebugger() const override { return nullptr; }
  void openTextInNewEditor(const QString &, const QStringList &) override {}
};

QTreeWidgetItem *find(TolmListView *list, const QString &name)
{
  for (QTreeWidgetItem *item : list->allItems())
    if (item->text(0) == name)
      return item;
  return nullptr;
}

// The modelled Cortex-M3 with its ETB: the window's tree follows the ETM
// the debug interface identified, and rows read and write the model.
TEST(CoreSightETMAccess, ModelledCortexM)
{
  testApplication();
  CortexMDebugModel::Options options;
  options.withETB = true;
  CortexMDebugModel model(options);
  model.setSystemReset(true);
  model.setSystemReset(false);
  ARMv7MDebugInterface::Host debugHost;
  debugHost.stopTimeoutMs = 200;
  ARMv7MDebugInterface debug(&model, debugHost);
  debug.identify(true);
  debug.identifyETM();
  CoreSightETMRegisterAccess access([&] { return &debug; });
  ETMTargetDescription d;
  ASSERT_TRUE(access.describe(d));
  EXPECT_TRUE(d.hasETM);
  EXPECT_TRUE(d.hasTraceBuffer);
  uint32_t dwt = 0;
  ASSERT_TRUE(model.readWord(0xE0001000u, dwt));
  EXPECT_EQ(d.dwtCtrl, dwt);

  ConnectedHost host;
  ETMWindow window(&host, nullptr);
  window.setAccess(&access);
  window.switched(nullptr, "Debug");
  QTreeWidgetItem *ccr = find(window.listView(), "ETMCCR");
  ASSERT_TRUE(ccr);
  // toUpper also changes the prefix, so it is put back: 0x8c802000 becomes 0X8C802000 and then
  // 0x8C802000.
  EXPECT_EQ(ccr->text(1), QStringLiteral("0x%1").arg(d.etm.ccr, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x"));
  // The top four bits of DWT_CTRL count the comparators: 0x40000000 would give 4, so DWT_FUNCTION3
  // has a row and DWT_FUNCTION4 has none.
  const int comparators = int(dwt >> 28);
  ASSERT_GT(comparators, 0) << "the model has DWT comparators";
  EXPECT_TRUE(find(window.listView(), QStringLiteral("DWT_FUNCTION%1").arg(comparators - 1)));
  EXPECT_FALSE(find(window.listView(), QStringLiteral("DWT_FUNCTION%1").arg(comparators)));
  QTreeWidgetItem *cycles = find(window.listView(), "DWT_CYCNT");
  ASSERT_TRUE(cycles);
  // Setting the value column acts as an edit and writes at once. The result is read from the
  // model, because the row would show the new text even without a write.
  cycles->setText(1, "0x1234");
  uint32_t written = 0;
  ASSERT_TRUE(model.readWord(0xE0001004u, written));
  EXPECT_EQ(written, 0x1234u);
}

} // namespace
