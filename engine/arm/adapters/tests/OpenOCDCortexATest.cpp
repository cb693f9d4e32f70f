// OpenOCD drives the Cortex-A9 debug block model behind the debug wire
// model through its remote bit-bang driver: it examines the core through
// its debug registers, halts it and reads its registers, which must be
// what the simulated machine holds.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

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

#ifdef MORVALEN_OPENOCD
#include "TarvikARMv7ARDebugInterface.h"

// The DAP with the AHB-AP at AP 0 and the debug block's APB-AP at AP 1:
// OpenOCD's view of both access ports and of memory through the AHB-AP
// is what the native leaf finds and reads there.
TEST(OpenOCDCortexA, AHBAccessPortBesideTheAPBAccessPort)
{
  CortexAV7DebugModel model;
  // mov r2, #0x60000000; add r2, r2, #0x3000
  // loop: add r5, r5, #1; str r5, [r2]; ldr r6, [r2, #0x40]; str r6, [r2, #0x80]; b loop
  const uint32_t code[] = {0xE3A02206u, 0xE2822A03u, 0xE2855001u, 0xE5825000u, 0xE5926040u, 0xE5826080u, 0xEAFFFFFAu};
  for (uint32_t i = 0; i < 7; ++i)
    model.store(0x100 + 4 * i, code[i]);
  for (uint32_t i = 1; i < 8; ++i)
    model.store(0x60003000u + 4 * i, 0x01010101u * (i + 0x30));
  model.store(0x60003040u, 0xFACE0001u);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0x1D3;
  r.setRegisterValue(15, 0x100);
  model.advance(333);
  DebugWireModel wire(&model.systemBus(), CortexAV7DebugModel::ahbIDR);
  wire.addAccessPort(&model, CortexAV7DebugModel::apbIDR);
  QString out;
  {
    RemoteBitbangServer server(&wire);
    out = runOpenOCDSession(server.port(),
                            {"jtag newtap a9 cpu -irlen 4 -expected-id 0x4ba00477",
                             "dap create a9.dap -chain-position a9.cpu",
                             "target create a9.cpu cortex_a -dap a9.dap -ap-num 1 -dbgbase 0x80010000",
                             "target create a9.ahb mem_ap -dap a9.dap -ap-num 0"},
                            {"a9.dap info 0", "a9.dap info 1", "targets a9.cpu", "halt", "a9.ahb mdw 0x60003000 8"});
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  ASSERT_TRUE(model.halted());
  // OpenOCD's identification registers and BASE of the two access ports.
  QRegularExpression idr("AP ID register 0x([0-9a-fA-F]{8})");
  QList<uint32_t> ids;
  for (auto it = idr.globalMatch(out); it.hasNext();)
    ids << it.next().captured(1).toUInt(nullptr, 16);
  ASSERT_EQ(ids.size(), 2);
  QRegularExpressionMatch base = QRegularExpression("MEM-AP BASE 0x([0-9a-fA-F]{8})\\s+Valid ROM table present").match(out);
  ASSERT_TRUE(base.hasMatch());
  QRegularExpressionMatch words = QRegularExpression("0x60003000: ((?:[0-9a-fA-F]{8} ?){8})").match(out);
  ASSERT_TRUE(words.hasMatch());
  const QStringList openocdWords = words.captured(1).split(' ', Qt::SkipEmptyParts);

  ARMDState state;
  ARMD_initPinOperations(&state, &wire);
  ARMDConfig config;
  state.operations.ARMD_open(&state, "wire", &config, nullptr);
  QStringList lines;
  TarvikADIv5DebugInterface::Host adi;
  adi.logText = [&lines](const QString &l) { lines << l; };
  ARMv7ARDebugInterface::Host host;
  host.output = [&lines](const QString &l) { lines << l; };
  TarvikARMv7ARDebugInterface leaf(&state, adi, host);
  leaf.connect(true, false);
  SCOPED_TRACE(lines.join("\n").toStdString());
  EXPECT_TRUE(lines.contains(QString::asprintf("AP 0 0x%08x AHB-AP Rev 2 Little Endian", ids[0])));
  EXPECT_TRUE(lines.contains(QString::asprintf("AP 1 0x%08x APB-AP Rev 2 Little Endian", ids[1])));
  // The ROM table the leaf walks is the one OpenOCD finds behind the APB-AP.
  EXPECT_TRUE(lines.contains(QString::asprintf("ROM Table 0x%08x", base.captured(1).toUInt(nullptr, 16) & ~3u)));
  leaf.stop();
  const uint64_t before = wire.memoryAccessesThrough(0);
  uint8_t bytes[32] = {};
  leaf.core().readMemory(0x60003000u, 32, bytes);
  EXPECT_GT(wire.memoryAccessesThrough(0), before);
  ASSERT_EQ(openocdWords.size(), 8);
  for (int i = 0; i < 8; ++i) {
    const uint32_t w = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                       uint32_t(bytes[4 * i + 3]) << 24;
    EXPECT_EQ(w, openocdWords[i].toUInt(nullptr, 16)) << "word " << i;
  }
}
#endif

#ifdef MORVALEN_OPENOCD
// OpenOCD's software breakpoints on the Cortex-A9 (bp ADDR LEN, as gdb's
// break sets them): OpenOCD writes BKPT over the instruction, resumes and
// waits for the halt; the core enters Debug state at the BKPT (OpenOCD
// reports the breakpoint, the PC is the BKPT's address) and after rbp the
// program's instruction is back.  In ARM and in Thumb state.
TEST(OpenOCDCortexA, SoftwareBreakpointsEnterDebugState)
{
  struct Case {
    const char *state;
    std::vector<uint32_t> code; // words at 0x100
    uint32_t cpsr;
    uint32_t at;  // the breakpoint
    int length;   // bp's length: 4 ARM, 2 Thumb
  };
  const Case cases[] = {
      // loop: add r0, r0, #1; add r1, r1, #2; add r2, r2, #3; b loop
      {"ARM", {0xE2800001u, 0xE2811002u, 0xE2822003u, 0xEAFFFFFBu}, 0x1D3, 0x108, 4},
      // loop: adds r0, #1; adds r1, #2; adds r2, #3; b loop
      {"Thumb", {0x31023001u, 0xE7FB3203u}, 0x1F3, 0x104, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    CortexAV7DebugModel model;
    for (size_t i = 0; i < c.code.size(); ++i)
      model.store(0x100 + 4 * uint32_t(i), c.code[i]);
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = c.cpsr;
    r.setRegisterValue(15, 0x100);
    model.advance(101);
    const uint32_t original = model.coreView(c.at & ~3u);
    DebugWireModel wire(&model);
    QString out;
    {
      RemoteBitbangServer server(&wire);
      out = runOpenOCD(server.port(), {"halt", QString::asprintf("bp 0x%x %d", c.at, c.length), "resume",
                                       "wait_halt 5000", "reg pc", QString::asprintf("rbp 0x%x", c.at),
                                       QString::asprintf("mdw 0x%x", c.at & ~3u)});
    }
    SCOPED_TRACE(out.toStdString());
    if (getenv("MORVALEN_SHOW_OPENOCD"))
      fprintf(stderr, "%s\n", qPrintable(out));
    EXPECT_FALSE(out.contains(QLatin1String("timed out while waiting for target halted")));
    EXPECT_TRUE(out.contains(QLatin1String("due to breakpoint"))) << "OpenOCD's halt reason";
    ASSERT_TRUE(model.halted());
    EXPECT_EQ(model.registersAtHalt()[15], c.at);
    EXPECT_EQ(valueAfter(out, "pc"), c.at);
    // The program's instruction is restored in memory.
    EXPECT_EQ(model.coreView(c.at & ~3u), original);
    EXPECT_TRUE(out.contains(QString::asprintf("0x%08x: %08x", c.at & ~3u, original))) << "mdw after rbp";
  }
}
#endif

#if defined(MORVALEN_OPENOCD) && defined(CORTEXA9_PROGRAM)
#include <QStandardPaths>

namespace {
// A word of a command line the shell reads, in single quotes.
QString shellQuoted(const QString &text) { return "'" + QString(text).replace("'", "'\\''") + "'"; }

// gdb-multiarch on the Cortex-A9 program through `remote`: the program
// loaded (which sets the pc to its entry), `break stop_here` (gdb's
// default, a software breakpoint), continue, and the registers there.
QString gdbAtTheBreakpoint(const QString &remote)
{
  QStringList args = {"-batch", "-nx", "-ex", "set pagination off", "-ex", remote, "-ex", "load", "-ex",
                       "break stop_here", "-ex", "continue", "-ex", "printf \"@@stopped %x\\n\", $pc"};
  // Each register by name (OpenOCD's Cortex-A target has no register
  // numbers past the core's for gdb's "info registers" to ask).
  for (const char *name : {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "sp",
                           "lr", "pc", "cpsr"})
    args << "-ex" << QString("printf \"%1 0x%x\\n\", $%1").arg(name);
  args << "-ex" << "x/4xw $sp" << "-ex" << "kill" << CORTEXA9_PROGRAM ".elf";
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStandardPaths::findExecutable("gdb-multiarch"), args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromLocal8Bit(p.readAll());
}

// "name value" of every core register gdb printed, and the stack words.
QStringList registersAndStack(const QString &out)
{
  QStringList lines;
  const QRegularExpression reg("^(r\\d+|sp|lr|pc|cpsr)\\s+(0x[0-9a-f]+)", QRegularExpression::MultilineOption);
  for (auto it = reg.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    lines << m.captured(1) + "=" + m.captured(2);
  }
  const QRegularExpression stack("^0x[0-9a-f]+:((?:\\s+0x[0-9a-f]{8})+)", QRegularExpression::MultilineOption);
  for (auto it = stack.globalMatch(out); it.hasNext();)
    lines << "stack" + it.next().captured(1).simplified();
  return lines;
}
} // namespace

// gdb's `break` and `continue` through OpenOCD on the Cortex-A9 model: the
// software breakpoint stops the program at the symbol, with the registers
// and the stack qemu's Cortex-A9 (vexpress-a9) has at the same breakpoint.
TEST(OpenOCDCortexA, GdbBreakAndContinueStopAsOnQemu)
{
  const QString qemu = QStandardPaths::findExecutable("qemu-system-arm");
  if (qemu.isEmpty() || QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  const QString onQemu = gdbAtTheBreakpoint("target remote | QEMU_AUDIO_DRV=none " + shellQuoted(qemu) +
                                            " -M vexpress-a9 -cpu cortex-a9 -S -gdb stdio -nographic "
                                            "-monitor none -serial null");
  const QStringList reference = registersAndStack(onQemu);
  ASSERT_EQ(reference.size(), 18) << "r0-r12, sp, lr, pc, cpsr and the stack: " << onQemu.toStdString();

  // The model runs a loop of its own at 0x100 until gdb's attach halts it.
  CortexAV7DebugModel model;
  model.store(0x100, 0xEAFFFFFEu); // b .
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0x1D3;
  r.setRegisterValue(15, 0x100);
  model.advance(101);
  DebugWireModel wire(&model);
  QString onModel;
  {
    RemoteBitbangServer server(&wire);
    onModel = gdbAtTheBreakpoint(
        QString("target extended-remote | " MORVALEN_OPENOCD " -c 'gdb_port pipe' -c 'log_output /dev/null' "
                "-c 'adapter driver remote_bitbang' -c 'remote_bitbang host 127.0.0.1' -c 'remote_bitbang port %1' "
                "-c 'transport select jtag' -c 'jtag newtap a9 cpu -irlen 4 -expected-id 0x4ba00477' "
                "-c 'dap create a9.dap -chain-position a9.cpu' "
                "-c 'target create a9.cpu cortex_a -dap a9.dap -ap-num 0 -dbgbase 0x80010000' "
                "-c 'tcl_port disabled' -c 'telnet_port disabled'")
            .arg(server.port()));
  }
  SCOPED_TRACE(("qemu:\n" + onQemu + "\nmodel:\n" + onModel).toStdString());
  EXPECT_TRUE(onModel.contains("Breakpoint 1, ")) << "gdb reports its breakpoint";
  const QRegularExpression stopped("@@stopped ([0-9a-f]+)");
  const auto a = stopped.match(onQemu), b = stopped.match(onModel);
  ASSERT_TRUE(a.hasMatch());
  ASSERT_TRUE(b.hasMatch()) << "the continue came back";
  EXPECT_EQ(b.captured(1), a.captured(1));
  EXPECT_EQ(registersAndStack(onModel), reference);
  EXPECT_TRUE(model.halted());
}
#endif
