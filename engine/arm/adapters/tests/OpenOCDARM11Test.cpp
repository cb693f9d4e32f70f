// OpenOCD drives the ARM1136 scan-chain model through its remote bit-bang
// driver: it finds the core on the chain, halts it through DSCR and reads
// its registers through the ITR, which must be what the simulated machine
// holds.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "ARMBaseSimulator.h"
#include "ARM11ScanChainModel.h"

#include "OpenOCDSession.h"
#include "RemoteBitbangServer.h"

#ifdef MORVALEN_OPENOCD
namespace {
QString runOpenOCD(int port, const QStringList &commands)
{
  return runOpenOCDSession(port, {"jtag newtap arm11 cpu -irlen 5 -expected-id 0x07b36f0f", "target create arm11.cpu arm11 -chain-position arm11.cpu"}, commands);
}
uint32_t valueAfter(const QString &out, const QString &name) { return openOCDRegisterValue(out, name); }
} // namespace

TEST(OpenOCDARM11, FindsHaltsAndReadsRegisters)
{
  ARM11ScanChainModel model;
  const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.store(0x100 + 4 * i, code[i]);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0xD3;
  for (int i = 3; i <= 12; ++i)
    r.setRegisterValue(i, 0x11111111u * uint32_t(i - 2));
  r.setRegisterValue(13, 0x8000u);
  r.setRegisterValue(15, 0x100);
  model.advance(555);
  QString out;
  {
    RemoteBitbangServer server(&model);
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
}
#endif
