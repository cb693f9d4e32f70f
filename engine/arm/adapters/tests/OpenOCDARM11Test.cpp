// OpenOCD drives the ARM1136 scan-chain model through its remote bit-bang
// driver: it finds the core on the chain, halts it through DSCR and reads
// its registers through the ITR, which must be what the simulated machine
// holds.
#include <gtest/gtest.h>

#include <vector>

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

#ifdef MORVALEN_OPENOCD
// OpenOCD's run control on the ARM1136 model: a hardware breakpoint, a
// single step and a watchpoint.  OpenOCD checks every scan chain 7 access
// (a write shifts the written value back out) and reports a watchpoint hit
// at the PC it takes from WFAR, which holds the address of the accessing
// instruction + 8 in ARM state, + 4 in Thumb state; after its set-up lines it prints no
// warning and no error.
TEST(OpenOCDARM11, BreakpointsStepsAndWatchpointsWithoutComplaint)
{
  // 0x100 mov r0, #0; mov r2, #0x2000
  // 0x108 loop: add r0, r0, #1; add r1, r0, r0; str r0, [r2]; b loop
  const std::vector<uint32_t> code = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  // Thumb, as objdump lists it: 0x100 movs r0, #0; movs r2, #1;
  // lsls r2, r2, #13; 0x106 loop: adds r0, #1; 0x108 str r0, [r2, #0];
  // 0x10a b.n loop.  WFAR holds the store's address + 4.
  const std::vector<uint32_t> thumbCode = {0x22012000u, 0x30010352u, 0xE7FC6010u};
  struct Case {
    const char *what;
    QStringList commands;
    uint32_t pc;           // where the core is left halted
    const char *reported;  // OpenOCD's own line for the stop, when it prints one
    bool thumb = false;
  };
  const Case cases[] = {
      {"hardware breakpoint",
       {"halt", "bp 0x10c 4 hw", "resume", "wait_halt 5000", "reg pc", "rbp 0x10c"},
       0x10c,
       "due to breakpoint"},
      {"step", {"halt", "reg pc", "step", "reg pc"}, 0, "due to single-step"},
      {"watchpoint",
       {"halt", "wp 0x2000 4 w", "resume", "wait_halt 5000", "reg pc", "rwp 0x2000"},
       0x114,
       "Watchpoint triggered at PC 0x00000110"},
      {"watchpoint in Thumb state",
       {"halt", "wp 0x2000 4 w", "resume", "wait_halt 5000", "reg pc", "rwp 0x2000"},
       0x10a,
       "Watchpoint triggered at PC 0x00000108",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ARM11ScanChainModel model;
    const std::vector<uint32_t> &words = c.thumb ? thumbCode : code;
    for (size_t i = 0; i < words.size(); ++i)
      model.store(0x100 + 4 * uint32_t(i), words[i]);
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = c.thumb ? 0xF3 : 0xD3;
    r.setRegisterValue(15, 0x100);
    model.advance(77);
    QString out;
    {
      RemoteBitbangServer server(&model);
      out = runOpenOCD(server.port(), c.commands);
    }
    SCOPED_TRACE(out.toStdString());
    if (getenv("MORVALEN_SHOW_OPENOCD"))
      fprintf(stderr, "%s\n", qPrintable(out));
    ASSERT_TRUE(model.halted());
    EXPECT_TRUE(out.contains(QLatin1String(c.reported))) << c.reported;
    if (c.pc) {
      EXPECT_EQ(model.registersAtHalt()[15], c.pc);
      EXPECT_EQ(valueAfter(out, "pc"), c.pc);
    } else {
      // One instruction on from where the halt left the core.
      QList<uint32_t> pcs;
      static const QRegularExpression re(QStringLiteral("\\bpc \\(/32\\): 0x([0-9a-fA-F]{8})"));
      for (auto it = re.globalMatch(out); it.hasNext();)
        pcs << it.next().captured(1).toUInt(nullptr, 16);
      ASSERT_EQ(pcs.size(), 2);
      const uint32_t next = pcs[0] == 0x114 ? 0x108 : pcs[0] + 4;
      EXPECT_EQ(pcs[1], next);
      EXPECT_EQ(model.registersAtHalt()[15], next);
    }
    // The session's own lines end with the gdb port's; what follows is
    // OpenOCD's answer to the commands.
    const qsizetype start = out.indexOf(QLatin1String("gdb port disabled"));
    ASSERT_NE(start, -1);
    for (const QString &line : out.mid(start).split(QLatin1Char('\n')))
      EXPECT_FALSE(line.startsWith(QLatin1String("Warn")) || line.startsWith(QLatin1String("Error")))
          << line.toStdString();
  }
}
#endif
