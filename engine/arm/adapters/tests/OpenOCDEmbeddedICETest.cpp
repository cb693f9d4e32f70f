// OpenOCD drives the ARM7TDMI model through its remote bit-bang driver as
// it would drive a board: the IDCODE on the chain, the EmbeddedICE logic,
// a halt, the core registers and memory read at system speed must be what
// the simulated machine holds.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "ARMBaseSimulator.h"
#include "EmbeddedICEModel.h"
#include "OpenOCDSession.h"
#include "RemoteBitbangServer.h"

#ifdef MORVALEN_OPENOCD

namespace {

QString runOpenOCD(int port, const QStringList &commands)
{
  return runOpenOCDSession(port, {"adapter speed 1000", "jtag newtap arm7 cpu -irlen 4 -expected-id 0x3f0f0f0f", "target create arm7.cpu arm7tdmi -chain-position arm7.cpu"}, commands);
}
uint32_t valueAfter(const QString &out, const QString &name) { return openOCDRegisterValue(out, name); }

// An ARM-state loop: r0 counts, r1 = 2 * r0, r3 a running sum.
void loadCountingLoop(EmbeddedICEModel &m)
{
  const uint32_t code[] = {0xE3A00000u, 0xE3A03000u, 0xE2800001u, 0xE0801000u, 0xE0833000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    m.writeWord(0x100 + 4 * i, code[i]);
  m.writeWord(0, 0xEA00003Eu); // reset: b 0x100
  ARMRegisters &r = m.machine().registerFile;
  r.values[16] = 0x600000D3u; // supervisor, Z and C set
  for (int i = 2; i <= 12; ++i)
    r.setRegisterValue(i, 0x11111111u * uint32_t(i - 3));
  r.setRegisterValue(13, 0x8000);
  r.setRegisterValue(14, 0x1234);
  r.setRegisterValue(15, 0x100);
}

} // namespace

TEST(OpenOCDEmbeddedICE, ScansHaltsAndReadsRegistersAndMemory)
{
  EmbeddedICEModel model;
  loadCountingLoop(model);
  model.writeWord(0x400, 0xCAFEF00Du);
  model.writeWord(0x404, 0x01234567u);
  model.advance(1001);
  QString out;
  {
    RemoteBitbangServer server(&model);
    out = runOpenOCD(server.port(), {"halt", "reg pc", "reg r0", "reg r1", "reg r3", "reg r7", "reg sp_svc",
                                     "reg cpsr", "mdw 0x400 2", "mdw 0x100 6"});
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  EXPECT_TRUE(out.contains("tap/device found: 0x3f0f0f0f")) << "no IDCODE";
  ASSERT_TRUE(model.inDebugState());
  const uint32_t *r = model.registersAtStop();
  // What OpenOCD shows is what the machine holds where it stopped.
  EXPECT_EQ(valueAfter(out, "pc"), model.nextInstruction());
  EXPECT_EQ(valueAfter(out, "r0"), r[0]);
  EXPECT_EQ(valueAfter(out, "r1"), r[1]);
  EXPECT_EQ(valueAfter(out, "r3"), r[3]);
  EXPECT_EQ(valueAfter(out, "r7"), 0x44444444u);
  EXPECT_EQ(valueAfter(out, "sp_svc"), 0x8000u);
  EXPECT_EQ(valueAfter(out, "cpsr"), r[16]);
  EXPECT_EQ(r[16] & 0xFFu, 0xD3u);
  EXPECT_NE(r[0], 0u);
  EXPECT_EQ(r[1], 2 * r[0]);
  EXPECT_TRUE(out.contains("0x00000400: cafef00d 01234567")) << "memory at system speed";
  EXPECT_TRUE(out.contains("0x00000100: e3a00000 e3a03000 e2800001 e0801000 e0833000 eafffffb"));
}

#endif

#ifdef MORVALEN_OPENOCD
// The ARM926EJ-S model as OpenOCD's arm926ejs target sees it: the IDCODE,
// the five-bit chain select, the 67-bit scan chain 1 of the halt (by debug
// request) and the register reads, CP15 through scan chain 15, memory at
// system speed (SYSSPEED on the instruction after the load).
TEST(OpenOCDEmbeddedICE, ARM926HaltsAndReadsRegistersCP15AndMemory)
{
  EmbeddedICEModel::Options options;
  options.arm926 = true;
  EmbeddedICEModel model(options);
  loadCountingLoop(model);
  model.writeWord(0x400, 0xCAFEF00Du);
  model.writeWord(0x404, 0x01234567u);
  model.advance(1001);
  QString out;
  {
    RemoteBitbangServer server(&model);
    out = runOpenOCDSession(server.port(),
                            {"adapter speed 1000", "jtag newtap arm9 cpu -irlen 4 -expected-id 0x0792603f",
                             "target create arm9.cpu arm926ejs -chain-position arm9.cpu"},
                            {"halt", "reg pc", "reg r0", "reg r1", "reg r3", "reg r7", "reg sp_svc", "reg cpsr",
                             "arm mrc 15 0 0 0 0", "arm mrc 15 0 1 0 0", "arm mrc 15 0 0 0 1",
                             "arm mcr 15 0 7 10 1 0x120", "mdw 0x400 2", "mdw 0x100 6"});
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  EXPECT_TRUE(out.contains("tap/device found: 0x0792603f")) << "no IDCODE";
  ASSERT_TRUE(model.inDebugState());
  const uint32_t *r = model.registersAtStop();
  EXPECT_EQ(openOCDRegisterValue(out, "pc"), model.nextInstruction());
  EXPECT_EQ(openOCDRegisterValue(out, "r0"), r[0]);
  EXPECT_EQ(openOCDRegisterValue(out, "r1"), r[1]);
  EXPECT_EQ(openOCDRegisterValue(out, "r3"), r[3]);
  EXPECT_EQ(openOCDRegisterValue(out, "r7"), 0x44444444u);
  EXPECT_EQ(openOCDRegisterValue(out, "sp_svc"), 0x8000u);
  EXPECT_EQ(openOCDRegisterValue(out, "cpsr"), r[16]);
  EXPECT_EQ(r[1], 2 * r[0]);
  // CP15 through scan chain 15: the main ID and the control register.
  EXPECT_TRUE(out.contains(QString::number(EmbeddedICEModel::arm926MainID))) << "CP15 c0";
  EXPECT_TRUE(out.contains(QString::number(model.cp15Register(0x010)))) << "CP15 c1";
  EXPECT_TRUE(out.contains(QString::number(model.cp15Register(0x100)))) << "CP15 c0 op2 1: cache type";
  // A data cache line clean (c7, c10, op2 1): op1, op2, CRn and CRm where
  // the model has them.
  ASSERT_FALSE(model.cacheOperations.empty());
  EXPECT_EQ(model.cacheOperations.back(), std::make_pair(0x17Au, 0x120u));
  EXPECT_TRUE(out.contains("0x00000400: cafef00d 01234567")) << "memory at system speed";
  EXPECT_TRUE(out.contains("0x00000100: e3a00000 e3a03000 e2800001 e0801000 e0833000 eafffffb"));
}
#endif
