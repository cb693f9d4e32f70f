// What a user with a probe does under OpenOCD, on each ARM chip model served
// by remote bit-bang: halt, memory written and read back, an image loaded
// and verified, a hardware breakpoint reached, single steps, and a reset
// that halts at the reset vector.  OpenOCD's answers are checked against
// what the simulated machine holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ARM11ScanChainModel.h"
#include "ARMBaseSimulator.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "EmbeddedICEModel.h"
#include "OpenOCDSession.h"
#include "RemoteBitbangServer.h"
#include "XScaleDebugModel.h"

#ifdef MORVALEN_OPENOCD
namespace {

// An ARM-state loop at 0x100 (r0 counts, r1 = 2 * r0, r3 a running sum)
// and the reset vector branching to it.
const uint32_t loopCode[] = {0xE3A00000u, 0xE3A03000u, 0xE2800001u, 0xE0801000u, 0xE0833000u, 0xEAFFFFFBu};
constexpr uint32_t resetBranch = 0xEA00003Eu; // b 0x100

// The chip as the test sees it: its pins, its memory beside the debugger,
// and OpenOCD's lines for it.
struct Chip
{
  const char *name = "";
  QStringList setup;
  std::function<void(uint32_t, uint32_t)> store;
  std::function<uint32_t(uint32_t)> fetch;
  std::function<void(uint32_t)> run;
  std::function<bool()> halted;
  // The address of the instruction the halted core runs next.
  std::function<uint32_t()> haltedAt;
  ARMDPinPort *pins = nullptr;
  std::shared_ptr<void> owner, wire;
  // Not checked: OpenOCD's Cortex-A target pulses SRST without a reset
  // vector catch, so the core runs from reset until OpenOCD's halt
  // request, as silicon does.
  bool checkResetHalt = true;
  ARMBaseSimulator *machine = nullptr;
  uint32_t cpsr = 0xD3;
  // bp's length and type for a breakpoint on a Thumb instruction; empty
  // where OpenOCD sets none (its ARM11 target takes four-byte hardware
  // breakpoints only).
  QString breakpointKind = " 2";
  // Whether OpenOCD's step runs one Thumb instruction.  Its ARM11 target
  // steps by a breakpoint on the next instruction's word with every byte
  // selected, which on an ARM1136 also matches the instruction being
  // stepped when the next one shares its word: the core stops again where
  // it was, as silicon does.
  bool thumbSteps = true;
  // OpenOCD's commands that bring the core into the program at 0x10000
  // before the session's halt; none where the core runs it already.
  QStringList startCommands;
  // qemu's -cpu for the same core on versatilepb.
  QString qemuCpu = "arm926";
};

void startInSupervisor(ARMBaseSimulator &machine, uint32_t cpsr, uint32_t pc = 0x100)
{
  ARMRegisters &r = machine.registerFile;
  r.values[16] = cpsr;
  r.setRegisterValue(13, 0x8000);
  r.setRegisterValue(15, pc);
}

Chip arm7Chip(bool arm926)
{
  EmbeddedICEModel::Options o;
  o.arm926 = arm926;
  auto m = std::make_shared<EmbeddedICEModel>(o);
  Chip c;
  c.name = arm926 ? "ARM926EJ-S" : "ARM7TDMI";
  c.setup = {"adapter speed 1000", "reset_config srst_only",
             arm926 ? "jtag newtap chip cpu -irlen 4 -expected-id 0x0792603f"
                    : "jtag newtap chip cpu -irlen 4 -expected-id 0x3f0f0f0f",
             arm926 ? "target create chip.cpu arm926ejs -chain-position chip.cpu"
                    : "target create chip.cpu arm7tdmi -chain-position chip.cpu"};
  EmbeddedICEModel *p = m.get();
  c.store = [p](uint32_t a, uint32_t v) { p->writeWord(a, v); };
  c.fetch = [p](uint32_t a) { return p->readWord(a); };
  c.run = [p](uint32_t n) { p->advance(n); };
  c.halted = [p] { return p->inDebugState(); };
  c.haltedAt = [p] { return p->registersAtStop()[15]; };
  c.pins = p;
  c.owner = m;
  c.machine = &m->machine();
  c.cpsr = 0xD3;
  startInSupervisor(m->machine(), 0xD3);
  return c;
}

Chip arm11Chip()
{
  auto m = std::make_shared<ARM11ScanChainModel>();
  Chip c;
  c.name = "ARM1136";
  c.setup = {"adapter speed 1000", "reset_config srst_only", "jtag newtap chip cpu -irlen 5 -expected-id 0x07b36f0f",
             "target create chip.cpu arm11 -chain-position chip.cpu"};
  ARM11ScanChainModel *p = m.get();
  c.store = [p](uint32_t a, uint32_t v) { p->store(a, v); };
  c.fetch = [p](uint32_t a) { return p->fetch(a); };
  c.run = [p](uint32_t n) { p->advance(n); };
  c.halted = [p] { return p->halted(); };
  c.haltedAt = [p] { return p->registersAtHalt()[15]; };
  c.pins = p;
  c.owner = m;
  c.machine = &m->machine();
  c.cpsr = 0xD3;
  c.breakpointKind.clear();
  c.thumbSteps = false;
  c.qemuCpu = "arm1136";
  startInSupervisor(m->machine(), 0xD3);
  return c;
}

Chip cortexA9Chip()
{
  auto m = std::make_shared<CortexAV7DebugModel>();
  auto w = std::make_shared<DebugWireModel>(m.get());
  Chip c;
  c.name = "Cortex-A9";
  c.setup = {"adapter speed 1000", "reset_config srst_only", "jtag newtap chip cpu -irlen 4 -expected-id 0x4ba00477",
             "dap create chip.dap -chain-position chip.cpu",
             "target create chip.cpu cortex_a -dap chip.dap -ap-num 0 -dbgbase 0x80010000"};
  CortexAV7DebugModel *p = m.get();
  c.store = [p](uint32_t a, uint32_t v) { p->store(a, v); };
  c.fetch = [p](uint32_t a) { return p->coreView(a); };
  c.run = [p](uint32_t n) { p->advance(n); };
  c.halted = [p] { return p->halted(); };
  c.haltedAt = [p] { return p->registersAtHalt()[15]; };
  c.pins = w.get();
  c.owner = m;
  c.wire = w;
  c.checkResetHalt = false;
  c.machine = &m->machine();
  c.cpsr = 0x1D3;
  startInSupervisor(m->machine(), 0x1D3);
  return c;
}

// A PXA255's XScale: OpenOCD loads its debug handler into the mini
// instruction cache at reset, so the session starts with a reset.
Chip xscaleChip()
{
  XScaleDebugModel::Options o;
  // RAM where OpenOCD cleans the data cache, too.
  o.memory = "RAM;0x0;0x100000;RAM;0xFFFE0000;0x10000";
  auto m = std::make_shared<XScaleDebugModel>(o);
  Chip c;
  c.name = "XScale";
  c.setup = {"adapter speed 1000", "jtag newtap pxa255 cpu -irlen 5 -expected-id 0x69264013",
             "target create pxa255.cpu xscale -endian little -chain-position pxa255.cpu",
             "reset_config trst_and_srst separate srst_nogate"};
  XScaleDebugModel *p = m.get();
  c.store = [p](uint32_t a, uint32_t v) { p->writeWord(a, v); };
  c.fetch = [p](uint32_t a) { return p->readWord(a); };
  c.run = [p](uint32_t n) { p->advance(n); };
  c.halted = [p] { return p->inDebugState(); };
  c.haltedAt = [p] { return p->registersAtStop()[15]; };
  c.pins = p;
  c.owner = m;
  c.machine = &m->machine();
  c.cpsr = 0xD3;
  c.startCommands = {"reset halt", "resume 0x10000"};
  startInSupervisor(m->machine(), 0xD3);
  return c;
}

// The part of OpenOCD's output between "@@name" and the next marker.
QString section(const QString &out, const QString &name)
{
  const int at = out.indexOf("@@" + name + "\n");
  if (at < 0)
    return QString();
  const int from = at + int(name.size()) + 3;
  const int next = out.indexOf("@@", from);
  return out.mid(from, next < 0 ? -1 : next - from);
}

class OpenOCDUserSession : public ::testing::TestWithParam<int>
{
protected:
  static Chip chip(int which)
  {
    switch (which) {
    case 0: return arm7Chip(false);
    case 1: return arm7Chip(true);
    case 2: return arm11Chip();
    case 4: return xscaleChip();
    default: return cortexA9Chip();
    }
  }
};

TEST_P(OpenOCDUserSession, MemoryImageBreakpointStepAndResetHalt)
{
  Chip c = chip(GetParam());
  SCOPED_TRACE(c.name);
  for (uint32_t i = 0; i < 6; ++i)
    c.store(0x100 + 4 * i, loopCode[i]);
  c.store(0, resetBranch);
  c.run(777);
  ASSERT_FALSE(c.halted());

  // The image: 1 KiB of a pattern no memory holds by chance.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString image = dir.filePath("image.bin");
  QByteArray bytes;
  for (int i = 0; i < 1024; ++i)
    bytes.append(char((i * 37 + (i >> 8) * 11 + 5) & 0xFF));
  {
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString out;
  {
    RemoteBitbangServer server(c.pins);
    out = runOpenOCDSession(server.port(), c.setup,
                            {"halt", "mww 0x3000 0x12345678", "mww 0x3004 0x9abcdef0", "echo @@memory",
                             "mdw 0x3000 2", "mdw 0x100 6", "load_image " + image + " 0x4000 bin",
                             "echo @@verify", "verify_image " + image + " 0x4000 bin", "bp 0x110 4 hw",
                             "resume", "wait_halt 5000", "echo @@breakpoint", "reg pc", "rbp 0x110", "step",
                             "echo @@step1", "reg pc", "step", "echo @@step2", "reg pc", "reset halt",
                             "echo @@reset", "reg pc", "reg cpsr", "echo @@end"});
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));

  // Memory: written, read back by OpenOCD, and held by the machine.
  const QString memory = section(out, "memory");
  EXPECT_TRUE(memory.contains("0x00003000: 12345678 9abcdef0")) << "memory read";
  EXPECT_TRUE(memory.contains("0x00000100: e3a00000 e3a03000 e2800001 e0801000 e0833000 eafffffb"));
  EXPECT_EQ(c.fetch(0x3000), 0x12345678u);
  EXPECT_EQ(c.fetch(0x3004), 0x9abcdef0u);

  // The image: verified by OpenOCD and present in the machine.
  EXPECT_TRUE(section(out, "verify").contains("verified 1024 bytes")) << "verify_image";
  for (int i = 0; i < 1024; i += 4) {
    const uint32_t want = uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                          uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
    ASSERT_EQ(c.fetch(0x4000u + uint32_t(i)), want) << "offset " << i;
  }

  // A hardware breakpoint stops before its instruction, and the core says
  // so (the ARM926EJ-S by its method of entry); a step runs one.
  EXPECT_TRUE(section(out, "verify").contains("halted in ARM state due to breakpoint, current mode: Supervisor"));
  EXPECT_EQ(openOCDRegisterValue(section(out, "breakpoint"), "pc"), 0x110u);
  EXPECT_EQ(openOCDRegisterValue(section(out, "step1"), "pc"), 0x114u);
  EXPECT_EQ(openOCDRegisterValue(section(out, "step2"), "pc"), 0x108u);

  // The reset halts the core at the reset vector, in Supervisor mode with
  // interrupts masked.
  const QString reset = section(out, "reset");
  EXPECT_FALSE(out.contains("Not halted"));
  EXPECT_TRUE(c.halted());
  if (c.checkResetHalt) {
    EXPECT_FALSE(out.contains("ran after reset and before halt"));
    EXPECT_EQ(openOCDRegisterValue(reset, "pc"), 0u);
    EXPECT_EQ(openOCDRegisterValue(reset, "cpsr") & 0xDFu, 0xD3u);
  }
}

#ifdef THUMB_LOOP_PROGRAM
// objdump's listing of a program: the address of each instruction in
// order, the labels' addresses and the targets of the branches.
struct Listing
{
  QList<uint32_t> instructions;
  QMap<QString, uint32_t> labels;
  QMap<uint32_t, uint32_t> branchTargets;
  // The instruction after the one at `address`, or the branch's target.
  uint32_t after(uint32_t address) const
  {
    if (branchTargets.contains(address))
      return branchTargets.value(address);
    const qsizetype at = instructions.indexOf(address);
    return at >= 0 && at + 1 < instructions.size() ? instructions[at + 1] : 0xBAD0BAD0u;
  }
};

Listing readListing(const QString &path)
{
  Listing l;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return l;
  const QRegularExpression label(QStringLiteral("^([0-9a-f]{8}) <([A-Za-z_0-9]+)>:$"));
  const QRegularExpression insn(QStringLiteral("^\\s+([0-9a-f]+):\\s+[0-9a-f]{4}(?: [0-9a-f]{4}|[0-9a-f]{4})?\\s+(\\S+)\\s*(.*)$"));
  const QRegularExpression branch(QStringLiteral("^b(?:\\.n|\\.w)?\\s+([0-9a-f]+) <"));
  for (const QString &line : QString::fromLatin1(f.readAll()).split('\n')) {
    const auto lm = label.match(line);
    if (lm.hasMatch()) {
      l.labels.insert(lm.captured(2), lm.captured(1).toUInt(nullptr, 16));
      continue;
    }
    const auto im = insn.match(line);
    if (!im.hasMatch())
      continue;
    const uint32_t address = im.captured(1).toUInt(nullptr, 16);
    l.instructions << address;
    const auto bm = branch.match(im.captured(2) + ' ' + im.captured(3));
    if (bm.hasMatch())
      l.branchTargets.insert(address, bm.captured(1).toUInt(nullptr, 16));
  }
  return l;
}

// Thumb-state code under OpenOCD with software breakpoints: the stop is at
// the breakpoint's halfword, each step runs one Thumb instruction (the
// branch back included) as objdump lists them, the core stays in Thumb
// state and in its mode through a resume and a halt, a second breakpoint
// is reached after the steps, and OpenOCD has nothing to warn about.  The
// ARM1136 takes the halts, the resume and the check of OpenOCD's output
// (OpenOCD's ARM11 target sets four-byte hardware breakpoints only, and
// its steps are word-wide, see Chip::thumbSteps).
class OpenOCDThumbSession : public OpenOCDUserSession
{
};

TEST_P(OpenOCDThumbSession, ThumbCodeSoftwareBreakpointsAndSteps)
{
  const Listing listing = readListing(THUMB_LOOP_PROGRAM ".lst");
  ASSERT_TRUE(listing.labels.contains("stop_here") && listing.labels.contains("before_branch"));
  const uint32_t stop = listing.labels.value("stop_here"), second = listing.labels.value("before_branch");
  // The fixture's point: halfwords that are not word aligned.
  ASSERT_EQ(stop & 3u, 2u);
  ASSERT_EQ(second & 3u, 2u);

  Chip c = chip(GetParam());
  SCOPED_TRACE(c.name);
  QFile bin(THUMB_LOOP_PROGRAM ".bin");
  ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
  QByteArray code = bin.readAll();
  while (code.size() % 4)
    code.append('\0');
  for (int i = 0; i < code.size(); i += 4)
    c.store(0x10000u + uint32_t(i), uint32_t(uint8_t(code[i])) | uint32_t(uint8_t(code[i + 1])) << 8 |
                                        uint32_t(uint8_t(code[i + 2])) << 16 | uint32_t(uint8_t(code[i + 3])) << 24);
  c.store(0, 0xEA003FFEu); // b 0x10000
  startInSupervisor(*c.machine, c.cpsr, 0x10000);
  c.run(777);
  ASSERT_FALSE(c.halted());
  // The program's halfword, for the check that the breakpoints are gone.
  const uint32_t word = c.fetch(stop & ~3u);

  auto hex = [](uint32_t v) { return QString::asprintf("0x%x", v); };
  const bool breakpoints = !c.breakpointKind.isEmpty();
  QStringList commands = c.startCommands;
  commands << "halt" << "echo @@halt" << "reg pc";
  if (breakpoints)
    commands << "bp " + hex(stop) + c.breakpointKind << "resume" << "wait_halt 5000";
  commands << "echo @@stop" << "reg pc" << "reg cpsr";
  if (breakpoints)
    commands << "rbp " + hex(stop);
  const int steps = c.thumbSteps ? 4 : 0;
  for (int k = 1; k <= steps; ++k)
    commands << "step" << QString("echo @@step%1").arg(k) << "reg pc" << "reg cpsr";
  // The core resumes in Thumb state and is found there again.
  commands << "resume" << "halt" << "echo @@again" << "reg pc" << "reg cpsr";
  if (breakpoints)
    commands << "bp " + hex(second) + c.breakpointKind << "resume" << "wait_halt 5000" << "echo @@second" << "reg pc"
             << "reg cpsr" << "rbp " + hex(second);
  commands << "echo @@end";
  QString out;
  {
    RemoteBitbangServer server(c.pins);
    out = runOpenOCDSession(server.port(), c.setup, commands);
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));

  EXPECT_EQ(openOCDComplaints(out).join("\n").toStdString(), "");
  EXPECT_TRUE(out.contains("@@end"));
  const uint32_t mode = c.cpsr & 0x1F;
  // Without a breakpoint the steps go on from wherever the halt found the
  // loop.
  uint32_t expected = breakpoints ? stop : openOCDRegisterValue(section(out, "halt"), "pc");
  EXPECT_TRUE(listing.instructions.contains(expected)) << std::hex << expected;
  if (breakpoints)
    EXPECT_TRUE(out.contains("halted in Thumb state due to breakpoint"));
  EXPECT_EQ(openOCDRegisterValue(section(out, "stop"), "pc"), expected);
  EXPECT_EQ(openOCDRegisterValue(section(out, "stop"), "cpsr") & 0x3Fu, 0x20u | mode);
  const QString again = section(out, "again");
  EXPECT_TRUE(listing.instructions.contains(openOCDRegisterValue(again, "pc")))
      << std::hex << openOCDRegisterValue(again, "pc");
  EXPECT_EQ(openOCDRegisterValue(again, "cpsr") & 0x3Fu, 0x20u | mode);
  // OpenOCD's last pc is where the model's core stopped last.
  ASSERT_TRUE(c.halted());
  EXPECT_EQ(openOCDRegisterValue(section(out, breakpoints ? "second" : "again"), "pc"), c.haltedAt())
      << "where the core is";
  bool branched = steps == 0;
  for (int k = 1; k <= steps; ++k) {
    SCOPED_TRACE(k);
    branched = branched || listing.branchTargets.contains(expected);
    expected = listing.after(expected);
    const QString at = section(out, QString("step%1").arg(k));
    EXPECT_EQ(openOCDRegisterValue(at, "pc"), expected);
    EXPECT_EQ(openOCDRegisterValue(at, "cpsr") & 0x3Fu, 0x20u | mode);
  }
  EXPECT_TRUE(branched) << "four steps of the loop take the branch back";
  if (!breakpoints)
    return;
  EXPECT_EQ(openOCDRegisterValue(section(out, "second"), "pc"), second);
  EXPECT_EQ(openOCDRegisterValue(section(out, "second"), "cpsr") & 0x3Fu, 0x20u | mode);
  EXPECT_EQ(c.fetch(stop & ~3u), word) << "the program's instruction is back";
}
#endif

std::string modelName(const ::testing::TestParamInfo<int> &info)
{
  static const char *const names[] = {"ARM7TDMI", "ARM926EJS", "ARM1136", "CortexA9", "XScale"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Models, OpenOCDUserSession, ::testing::Values(0, 1, 2, 3), modelName);
#ifdef THUMB_LOOP_PROGRAM
INSTANTIATE_TEST_SUITE_P(Models, OpenOCDThumbSession, ::testing::Values(0, 1, 2, 3, 4), modelName);
#endif

// gdb-multiarch's script for both targets: the loop written at 0x100, the
// PC set to its start, then single instructions, the PC printed after each,
// and the registers the loop computes.
QStringList stepScript(const QString &remote)
{
  QStringList args = {"-batch", "-nx", "-ex", "set pagination off", "-ex", "set architecture arm", "-ex", remote};
  for (uint32_t i = 0; i < 6; ++i)
    args << "-ex" << QString("set {unsigned int}0x%1 = 0x%2").arg(0x100 + 4 * i, 0, 16).arg(loopCode[i], 8, 16, QChar('0'));
  args << "-ex" << "set $pc = 0x100";
  for (int k = 0; k < 11; ++k)
    args << "-ex" << "stepi" << "-ex" << "printf \"@@pc %x\\n\", $pc";
  args << "-ex" << "printf \"@@regs %x %x %x\\n\", $r0, $r1, $r3" << "-ex" << "kill";
  return args;
}

QString runGdb(const QStringList &args)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStandardPaths::findExecutable("gdb-multiarch"), args);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromLocal8Bit(p.readAll());
}

class OpenOCDGdbStep : public OpenOCDUserSession
{
};

// gdb's stepi through OpenOCD runs one instruction each time, the branch
// back included: the PCs and the loop's registers are qemu's (the same core,
// an ARM926EJ-S for the ARM7TDMI, running the same words).
TEST_P(OpenOCDGdbStep, StepiRunsOneInstructionAsOnQemu)
{
  const QString qemu = QStandardPaths::findExecutable("qemu-system-arm");
  if (qemu.isEmpty() || QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  Chip c = chip(GetParam());
  SCOPED_TRACE(c.name);
  const QString onQemu = runGdb(stepScript("target remote | QEMU_AUDIO_DRV=none " + qemu + " -M versatilepb -cpu " +
                                           c.qemuCpu + " -S -gdb stdio -nographic -monitor none -serial null"));
  const QStringList reference = markedLines(onQemu);
  ASSERT_EQ(reference.size(), 12) << onQemu.toStdString();

  c.store(0, resetBranch);
  c.run(777);
  QString remote = "target extended-remote | " MORVALEN_OPENOCD " -c 'gdb_port pipe' -c 'log_output /dev/null'"
                   " -c 'adapter driver remote_bitbang' -c 'remote_bitbang host 127.0.0.1'"
                   " -c 'remote_bitbang port %1' -c 'transport select jtag'";
  for (const QString &line : c.setup)
    remote += " -c '" + line + "'";
  remote += " -c 'tcl_port disabled' -c 'telnet_port disabled'";
  QString onModel;
  {
    RemoteBitbangServer server(c.pins);
    onModel = runGdb(stepScript(remote.arg(server.port())));
  }
  SCOPED_TRACE(("qemu:\n" + onQemu + "\nmodel:\n" + onModel).toStdString());
  EXPECT_EQ(markedLines(onModel), reference);
  EXPECT_EQ(c.fetch(0x114), loopCode[5]) << "the loop written by gdb";
}

INSTANTIATE_TEST_SUITE_P(Models, OpenOCDGdbStep, ::testing::Values(0, 1, 2), modelName);

#ifdef THUMB_LOOP_PROGRAM
// gdb-multiarch's script for the Thumb loop: the ELF loaded, Supervisor
// mode with interrupts masked, then single instructions from _start (the
// bx into Thumb code, the loop and its branch back), the PC and the
// CPSR's state and mode bits printed after each, and the loop's registers.
QStringList thumbStepScript(const QString &remote)
{
  QStringList args = {"-batch", "-nx", "-ex", "set pagination off", "-ex", remote, "-ex", "load", "-ex",
                      "set $cpsr = 0xd3", "-ex", "set $pc = _start"};
  for (int k = 0; k < 16; ++k)
    args << "-ex" << "stepi" << "-ex" << "printf \"@@pc %x %x\\n\", $pc, $cpsr & 0x3f";
  args << "-ex" << "printf \"@@regs %x %x %x %x\\n\", $r0, $r1, $r3, $sp" << "-ex" << "kill"
       << THUMB_LOOP_PROGRAM ".elf";
  return args;
}

class OpenOCDGdbThumbStep : public OpenOCDUserSession
{
};

// The same through OpenOCD in Thumb state: each stepi runs one Thumb
// instruction (the switch from ARM state, the halfwords that are not word
// aligned, the branch back), with qemu's PCs, state and registers.
TEST_P(OpenOCDGdbThumbStep, StepiRunsOneThumbInstructionAsOnQemu)
{
  const QString qemu = QStandardPaths::findExecutable("qemu-system-arm");
  if (qemu.isEmpty() || QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  const QString onQemu = runGdb(thumbStepScript("target remote | QEMU_AUDIO_DRV=none " + qemu +
                                                " -M versatilepb -cpu arm926 -S -gdb stdio -nographic -monitor none "
                                                "-serial null"));
  const QStringList reference = markedLines(onQemu);
  ASSERT_EQ(reference.size(), 17) << onQemu.toStdString();
  ASSERT_TRUE(reference.join('\n').contains("@@pc 10010 33")) << "the loop runs in Thumb state on qemu";

  Chip c = chip(GetParam());
  SCOPED_TRACE(c.name);
  c.store(0, resetBranch);
  c.run(777);
  QString remote = "target extended-remote | " MORVALEN_OPENOCD " -c 'gdb_port pipe' -c 'log_output /dev/null'"
                   " -c 'adapter driver remote_bitbang' -c 'remote_bitbang host 127.0.0.1'"
                   " -c 'remote_bitbang port %1'";
  for (const QString &line : c.setup)
    remote += " -c '" + line + "'";
  remote += " -c 'tcl_port disabled' -c 'telnet_port disabled'";
  QString onModel;
  {
    RemoteBitbangServer server(c.pins);
    onModel = runGdb(thumbStepScript(remote.arg(server.port())));
  }
  SCOPED_TRACE(("qemu:\n" + onQemu + "\nmodel:\n" + onModel).toStdString());
  EXPECT_EQ(markedLines(onModel), reference);
}

INSTANTIATE_TEST_SUITE_P(Models, OpenOCDGdbThumbStep, ::testing::Values(0, 1), modelName);
#endif

} // namespace
#endif
