// OpenOCD drives the ARM1136 scan-chain model through its remote bit-bang
// driver: it finds the core on the chain, halts it through DSCR and reads
// its registers through the ITR, which must be what the simulated machine
// holds.
#include <gtest/gtest.h>

#include <vector>

#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

#if defined(MORVALEN_OPENOCD) && defined(ARM_STORE_LOOP_PROGRAM)
namespace {

// The labels of objdump's listing ("00000108 <loop>:").
QMap<QString, uint32_t> listingLabels(const QString &path)
{
  QMap<QString, uint32_t> labels;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return labels;
  static const QRegularExpression label(QStringLiteral("^([0-9a-f]{8}) <([A-Za-z_0-9]+)>:$"));
  for (const QString &line : QString::fromLatin1(f.readAll()).split('\n')) {
    const QRegularExpressionMatch m = label.match(line);
    if (m.hasMatch())
      labels.insert(m.captured(2), m.captured(1).toUInt(nullptr, 16));
  }
  return labels;
}

constexpr int storeLoopSteps = 6;

} // namespace

// OpenOCD's run control on the ARM1136 model in ARM state, beside qemu's
// ARM1136 running the same program under gdb: a hardware breakpoint on
// `twice`, single steps through the store and the branch back, then a
// write watchpoint on the stored word.  Each stop's pc is qemu's; OpenOCD
// names the store (objdump's address) as the access that hit, and it
// prints no warning or error on the way (every scan chain 7 write shifts
// the written value back out, as OpenOCD checks).
TEST(OpenOCDARM11, BreakpointStepsAndWatchpointStopWhereQemuStops)
{
  const QString qemu = QStandardPaths::findExecutable("qemu-system-arm");
  const QString gdb = QStandardPaths::findExecutable("gdb-multiarch");
  if (qemu.isEmpty() || gdb.isEmpty())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  const QMap<QString, uint32_t> labels = listingLabels(ARM_STORE_LOOP_PROGRAM ".lst");
  ASSERT_TRUE(labels.contains("twice") && labels.contains("store")) << "objdump's listing";
  const QString twice = QString::asprintf("0x%x", labels.value("twice"));

  // qemu: the same stops through gdb.
  QStringList args = {"-batch", "-nx", "-ex", "set pagination off", "-ex",
                      "target remote | QEMU_AUDIO_DRV=none " + qemu +
                          " -M versatilepb -cpu arm1136 -S -gdb stdio -nographic -monitor none -serial null",
                      "-ex", "load", "-ex", "set $cpsr = 0xd3", "-ex", "set $pc = _start", "-ex", "break *" + twice,
                      "-ex", "continue", "-ex", "printf \"@@pc %x\\n\", $pc", "-ex", "delete"};
  for (int k = 0; k < storeLoopSteps; ++k)
    args << "-ex" << "stepi" << "-ex" << "printf \"@@pc %x\\n\", $pc";
  args << "-ex" << "watch *(unsigned int *)0x2000" << "-ex" << "continue" << "-ex" << "printf \"@@pc %x\\n\", $pc"
       << "-ex" << "kill" << ARM_STORE_LOOP_PROGRAM ".elf";
  QProcess g;
  g.setProcessChannelMode(QProcess::MergedChannels);
  g.start(gdb, args);
  if (!g.waitForFinished(120000)) {
    g.kill();
    g.waitForFinished();
  }
  const QString onQemu = QString::fromLocal8Bit(g.readAll());
  const QStringList reference = markedLines(onQemu);
  ASSERT_EQ(reference.size(), storeLoopSteps + 2) << onQemu.toStdString();
  ASSERT_EQ(reference.first(), QString::asprintf("@@pc %x", labels.value("twice"))) << onQemu.toStdString();

  // The model, running the program when OpenOCD finds it.
  ARM11ScanChainModel model;
  QFile bin(ARM_STORE_LOOP_PROGRAM ".bin");
  ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
  QByteArray code = bin.readAll();
  while (code.size() % 4)
    code.append('\0');
  for (int i = 0; i < code.size(); i += 4)
    model.store(0x100u + uint32_t(i), uint32_t(uint8_t(code[i])) | uint32_t(uint8_t(code[i + 1])) << 8 |
                                          uint32_t(uint8_t(code[i + 2])) << 16 | uint32_t(uint8_t(code[i + 3])) << 24);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0xD3;
  r.setRegisterValue(15, 0x100);
  model.advance(77);
  QStringList commands = {"halt", "bp " + twice + " 4 hw", "resume", "wait_halt 5000", "echo @@stop", "reg pc",
                          "rbp " + twice};
  for (int k = 0; k < storeLoopSteps; ++k)
    commands << "step" << "echo @@stop" << "reg pc";
  commands << "wp 0x2000 4 w" << "resume" << "wait_halt 5000" << "echo @@stop" << "reg pc" << "rwp 0x2000"
           << "echo @@end";
  QString out;
  {
    RemoteBitbangServer server(&model);
    out = runOpenOCDSession(server.port(),
                            {"adapter speed 1000", "jtag newtap arm11 cpu -irlen 5 -expected-id 0x07b36f0f",
                             "target create arm11.cpu arm11 -chain-position arm11.cpu"},
                            commands);
  }
  SCOPED_TRACE(("qemu:\n" + onQemu + "\nOpenOCD:\n" + out).toStdString());
  ASSERT_TRUE(out.contains("@@end"));
  QStringList ours;
  for (const QString &stop : out.split("@@stop").mid(1))
    ours << QString::asprintf("@@pc %x", openOCDRegisterValue(stop, "pc"));
  EXPECT_EQ(ours, reference);
  EXPECT_TRUE(out.contains("due to breakpoint"));
  EXPECT_EQ(out.count("due to single-step"), storeLoopSteps);
  EXPECT_TRUE(out.contains(QString::asprintf("Watchpoint triggered at PC 0x%08x", labels.value("store"))));
  ASSERT_TRUE(model.halted());
  EXPECT_EQ(QString::asprintf("@@pc %x", model.registersAtHalt()[15]), reference.last()) << "where the core is";
  EXPECT_EQ(openOCDComplaints(out).join("\n").toStdString(), "");
}
#endif

#if defined(MORVALEN_OPENOCD) && defined(THUMB_LOOP_PROGRAM)
namespace {

// The Thumb instructions of objdump's listing from `first` on, each with
// the address of the one that runs after it (a b.n's target).
QList<QPair<uint32_t, uint32_t>> thumbSuccessors(const QString &path, uint32_t first)
{
  QList<uint32_t> addresses;
  QMap<uint32_t, uint32_t> targets;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  static const QRegularExpression insn(QStringLiteral("^\\s+([0-9a-f]+):\\s+([0-9a-f]{4})\\s+(\\S+)\\s*(.*)$"));
  static const QRegularExpression branch(QStringLiteral("^b\\.n\\s+([0-9a-f]+) <"));
  for (const QString &line : QString::fromLatin1(f.readAll()).split('\n')) {
    const QRegularExpressionMatch m = insn.match(line);
    if (!m.hasMatch())
      continue;
    const uint32_t address = m.captured(1).toUInt(nullptr, 16);
    if (address < first)
      continue;
    addresses << address;
    const QRegularExpressionMatch b = branch.match(m.captured(3) + ' ' + m.captured(4));
    if (b.hasMatch())
      targets.insert(address, b.captured(1).toUInt(nullptr, 16));
  }
  QList<QPair<uint32_t, uint32_t>> steps;
  for (qsizetype i = 0; i < addresses.size(); ++i) {
    if (targets.contains(addresses[i])) {
      steps << qMakePair(addresses[i], targets.value(addresses[i]));
      break; // the loop's end
    }
    if (i + 1 < addresses.size())
      steps << qMakePair(addresses[i], addresses[i + 1]);
  }
  return steps;
}

// The first scan chain 7 write of each register in OpenOCD's JTAG log
// (debug level 4): each
// 40-bit scan shifts out its write bit, 32 data bits and the 7-bit
// register address, which the log prints as "1b out", "32b out", "7b out".
QMap<uint32_t, uint32_t> chain7Writes(const QString &log)
{
  QMap<uint32_t, uint32_t> writes;
  static const QRegularExpression field(QStringLiteral("^\\s*(\\d+)b out: ([0-9a-f]+)$"));
  QList<QPair<int, uint32_t>> outs;
  for (const QString &line : log.split('\n')) {
    const qsizetype colon = line.indexOf(QLatin1String("execute_queue():"));
    if (colon < 0)
      continue;
    const QRegularExpressionMatch m = field.match(line.mid(colon + 16));
    if (!m.hasMatch())
      continue;
    outs << qMakePair(m.captured(1).toInt(), m.captured(2).toUInt(nullptr, 16));
    const qsizetype n = outs.size();
    if (n >= 3 && outs[n - 1].first == 7 && outs[n - 2].first == 32 && outs[n - 3].first == 1 &&
        outs[n - 3].second == 1 && !writes.contains(outs[n - 1].second))
      writes.insert(outs[n - 1].second, outs[n - 2].second);
  }
  return writes;
}

} // namespace

// OpenOCD's ARM11 target steps by a breakpoint on the next instruction:
// its own JTAG log shows it writing that instruction's address to BVR0
// (scan chain 7 register 0x40) and to BCR0 (0x50) a control with all four
// bytes of the word selected (bits 5-8).  A breakpoint matches on the word,
// so where the next Thumb instruction shares the word of the one being
// stepped, the fetch of the stepped instruction itself matches and the
// core stops again where it was; elsewhere the step runs one instruction.
// Each row is a Thumb instruction of objdump's listing and what follows it.
TEST(OpenOCDARM11, ThumbStepsBreakOnTheNextInstructionsWord)
{
  const QList<QPair<uint32_t, uint32_t>> steps = thumbSuccessors(THUMB_LOOP_PROGRAM ".lst", 0x10010);
  ASSERT_GE(steps.size(), 4) << "objdump's listing of the loop";
  ARM11ScanChainModel model;
  QFile bin(THUMB_LOOP_PROGRAM ".bin");
  ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
  QByteArray code = bin.readAll();
  while (code.size() % 4)
    code.append('\0');
  for (int i = 0; i < code.size(); i += 4)
    model.store(0x10000u + uint32_t(i), uint32_t(uint8_t(code[i])) | uint32_t(uint8_t(code[i + 1])) << 8 |
                                            uint32_t(uint8_t(code[i + 2])) << 16 | uint32_t(uint8_t(code[i + 3])) << 24);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0xF3;
  r.setRegisterValue(13, 0x8000);
  r.setRegisterValue(15, 0x10010);
  model.advance(77);
  QStringList commands = {"halt"};
  for (const auto &step : steps)
    commands << "echo @@step" << QString::asprintf("reg pc 0x%x", step.first) << "debug_level 4" << "step"
             << "debug_level 2" << "echo @@after" << "reg pc";
  commands << "echo @@end";
  QString out;
  {
    RemoteBitbangServer server(&model);
    out = runOpenOCDSession(server.port(),
                            {"adapter speed 1000", "jtag newtap arm11 cpu -irlen 5 -expected-id 0x07b36f0f",
                             "target create arm11.cpu arm11 -chain-position arm11.cpu"},
                            commands);
  }
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  ASSERT_TRUE(out.contains("@@end"));
  const QStringList parts = out.split("@@step").mid(1);
  ASSERT_EQ(parts.size(), steps.size());
  bool stayed = false, ran = false;
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const uint32_t from = steps[i].first, next = steps[i].second;
    SCOPED_TRACE(QString::asprintf("step from 0x%x, next 0x%x", from, next).toStdString());
    const QMap<uint32_t, uint32_t> writes = chain7Writes(parts[i]);
    ASSERT_TRUE(writes.contains(0x40) && writes.contains(0x50)) << "OpenOCD's breakpoint for the step";
    EXPECT_EQ(writes.value(0x40) & ~3u, next & ~3u) << std::hex << writes.value(0x40);
    EXPECT_EQ(writes.value(0x50) >> 5 & 0xFu, 0xFu) << std::hex << writes.value(0x50);
    EXPECT_EQ(writes.value(0x50) & 1u, 1u) << "enabled";
    const bool sharesWord = (from & ~3u) == (next & ~3u);
    (sharesWord ? stayed : ran) = true;
    EXPECT_TRUE(parts[i].contains("halted in Thumb state due to single-step"));
    EXPECT_EQ(openOCDRegisterValue(parts[i].mid(parts[i].indexOf("@@after")), "pc"), sharesWord ? from : next);
  }
  EXPECT_TRUE(stayed && ran) << "the loop has both kinds of step";
  // Nothing warned outside the debug lines.
  QStringList complaints;
  for (const QString &line : openOCDComplaints(out))
    if (!line.startsWith("Debug"))
      complaints << line;
  EXPECT_EQ(complaints.join("\n").toStdString(), "");
}
#endif
