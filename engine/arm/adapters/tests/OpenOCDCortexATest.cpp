// OpenOCD drives the Cortex-A9 debug block model behind the debug wire
// model through its remote bit-bang driver: it examines the core through
// its debug registers, halts it and reads its registers, which must be
// what the simulated machine holds.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "ARMBaseSimulator.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "OpenOCDSession.h"
#include "RemoteBitbangServer.h"

#ifdef MORVALEN_OPENOCD
namespace {
QString runOpenOCD(int port, const QStringList &commands)
{
  return runOpenOCDSession(port, {"jtag newtap a9 cpu -irlen 4 -expected-id 0x4ba00477", "dap create a9.dap -chain-position a9.cpu", "target create a9.cpu cortex_a -dap a9.dap -ap-num 0 -dbgbase 0x80010000"}, commands);
}
uint32_t valueAfter(const QString &out, const QString &name) { return openOCDRegisterValue(out, name); }
} // namespace

TEST(OpenOCDCortexA, ExaminesHaltsAndReadsRegisters)
{
  CortexAV7DebugModel model;
  const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.store(0x100 + 4 * i, code[i]);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0x1D3;
  for (int i = 3; i <= 12; ++i)
    r.setRegisterValue(i, 0x11111111u * uint32_t(i - 2));
  r.setRegisterValue(13, 0x60008000u);
  r.setRegisterValue(15, 0x100);
  model.advance(555);
  DebugWireModel wire(&model);
  QString out;
  {
    RemoteBitbangServer server(&wire);
    out = runOpenOCD(server.port(), {"halt", "reg pc", "reg r0", "reg r1", "reg r7", "reg cpsr"});
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  ASSERT_TRUE(model.halted());
  const uint32_t *at = model.registersAtHalt();
  EXPECT_EQ(valueAfter(out, "pc"), at[15]);
  EXPECT_EQ(valueAfter(out, "r0"), at[0]);
  EXPECT_EQ(valueAfter(out, "r1"), at[1]);
  EXPECT_EQ(valueAfter(out, "r7"), 0x55555555u);
  EXPECT_EQ(valueAfter(out, "cpsr"), at[16]);
  // The Cortex-A9's MPIDR is in the multiprocessor format.
  EXPECT_FALSE(out.contains(QLatin1String("MPIDR not in multiprocessor format")));
}
#endif
