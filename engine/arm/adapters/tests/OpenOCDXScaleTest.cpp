// OpenOCD's xscale target against the XScale model served by remote
// bit-bang: it resets the core with its own debug handler loaded into the
// mini instruction cache, halts at the reset vector, reads registers and
// memory through that handler, writes memory and runs to a hardware
// breakpoint; what it prints must be what the simulated machine holds.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "ARMBaseSimulator.h"
#include "XScaleDebugModel.h"

#include "OpenOCDSession.h"
#include "RemoteBitbangServer.h"

#ifdef MORVALEN_OPENOCD
namespace {
const QStringList pxa255Setup = {
    "jtag newtap pxa255 cpu -irlen 5 -expected-id 0x69264013",
    "target create pxa255.cpu xscale -endian little -chain-position pxa255.cpu",
    "reset_config trst_and_srst separate srst_nogate"};

// The words OpenOCD's "mdw" printed at `address`.
QList<uint32_t> wordsAt(const QString &out, uint32_t address)
{
  const QRegularExpression re(QString("(?:0x)?%1: ((?:[0-9a-f]{8} ?)+)").arg(address, 8, 16, QChar('0')));
  QList<uint32_t> words;
  const QRegularExpressionMatch m = re.match(out);
  if (m.hasMatch())
    for (const QString &w : m.captured(1).split(' ', Qt::SkipEmptyParts))
      words << w.toUInt(nullptr, 16);
  return words;
}
} // namespace

TEST(OpenOCDXScale, ResetHaltsThroughItsHandlerAndReadsRegistersAndMemory)
{
  // RAM at 0 and where OpenOCD cleans the data cache (its handler loads
  // from the lines it allocates there).
  XScaleDebugModel::Options options;
  options.memory = "RAM;0x0;0x100000;RAM;0xFFFE0000;0x10000";
  XScaleDebugModel model(options);
  // r0 counts, r1 = 2 * r0, the count stored at 0x2000.
  const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.writeWord(0x100 + 4 * i, code[i]);
  model.writeWord(0, 0xEA00003Eu); // b 0x100
  for (uint32_t i = 1; i < 8; ++i)
    model.writeWord(4 * i, 0xEAFFFFFEu);
  model.writeWord(0x3000, 0xCAFEF00Du);
  QString out;
  {
    RemoteBitbangServer server(&model);
    out = runOpenOCDSession(server.port(), pxa255Setup,
                            {"reset halt", "reg pc", "reg cpsr", "mdw 0x100 6", "mdw 0x3000 1",
                             "mww 0x3004 0x12345678", "bp 0x10c 4 hw", "resume 0x100", "wait_halt 5000", "reg pc",
                             "reg r0", "reg r1", "reg r2"});
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  const QList<uint32_t> program = wordsAt(out, 0x100);
  ASSERT_EQ(program.size(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(program[i], code[i]);
  ASSERT_EQ(wordsAt(out, 0x3000).size(), 1);
  EXPECT_EQ(wordsAt(out, 0x3000)[0], 0xCAFEF00Du);
  EXPECT_EQ(model.readWord(0x3004), 0x12345678u);
  ASSERT_TRUE(model.inDebugState());
  EXPECT_EQ(model.lastEntry(), XScaleDebugModel::InstructionBreakpoint);
  const uint32_t *at = model.registersAtStop();
  EXPECT_EQ(at[15], 0x10Cu);
  EXPECT_EQ(openOCDRegisterValue(out, "pc"), at[15]);
  EXPECT_EQ(openOCDRegisterValue(out, "r0"), at[0]);
  EXPECT_EQ(openOCDRegisterValue(out, "r1"), at[1]);
  EXPECT_EQ(openOCDRegisterValue(out, "r2"), 0x2000u);
}
#endif
