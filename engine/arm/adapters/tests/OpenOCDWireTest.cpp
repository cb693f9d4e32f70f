// OpenOCD, a debugger nobody here wrote, drives the wire model through its
// remote bit-bang driver as it would drive a board: it must scan the chain,
// read the IDCODE, examine the Cortex-M, halt and resume it, read and write
// memory and registers, over JTAG and over SWD.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <map>

#include "ARMv7MDebugInterface.h"
#include "ARMRegisters.h"
#include "OpenOCDSession.h"
#include "RemoteBitbangServer.h"
#include "WireRig.h"

#ifdef MORVALEN_OPENOCD

namespace {

// A word of an OpenOCD (Tcl) command: every character but letters, digits
// and "/._-" behind a backslash, so blanks, brackets and braces stay in it.
QString tclWord(const QString &text)
{
  QString word;
  for (const QChar c : text) {
    if (!c.isLetterOrNumber() && c != '/' && c != '.' && c != '_' && c != '-')
      word += '\\';
    word += c;
  }
  return word;
}

// A word of a command line the shell reads, in single quotes.
QString shellWord(const QString &text)
{
  return "'" + QString(text).replace("'", "'\\''") + "'";
}

// Runs OpenOCD with the commands given after the adapter and target set-up;
// answers what it printed.
QString runOpenOCD(int port, bool swd, const QStringList &commands, int &exitCode)
{
  QStringList args;
  args << "-c" << "adapter driver remote_bitbang" << "-c" << "adapter speed 1000"
       << "-c" << QString("remote_bitbang host 127.0.0.1")
       << "-c" << QString("remote_bitbang port %1").arg(port);
  // JTAG, the driver's one transport, is taken without a line (which would
  // warn that it was).
  if (swd) {
    args << "-c" << "transport select swd" << "-c" << "swd newdap cm3 cpu -expected-id 0x2ba01477";
  } else {
    args << "-c" << "jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477";
  }
  args << "-c" << "dap create cm3.dap -chain-position cm3.cpu"
       // Its working area, for verify_image's checksum run on the core,
       // between the program's data and its stack.
       << "-c" << "target create cm3.cpu cortex_m -dap cm3.dap -work-area-phys 0x20008000 -work-area-size 0x2000"
       << "-c" << "gdb_port disabled" << "-c" << "tcl_port disabled" << "-c" << "telnet_port disabled"
       << "-c" << "init";
  for (const QString &c : commands)
    args << "-c" << c;
  args << "-c" << "shutdown";
  QProcess openocd;
  openocd.setProcessChannelMode(QProcess::MergedChannels);
  openocd.start(MORVALEN_OPENOCD, args);
  if (!openocd.waitForFinished(60000)) {
    openocd.kill();
    openocd.waitForFinished();
  }
  exitCode = openocd.exitCode();
  return QString::fromLocal8Bit(openocd.readAll());
}

class OpenOCDWire : public ::testing::TestWithParam<bool>
{
};

} // namespace

TEST_P(OpenOCDWire, ScansExaminesHaltsReadsAndWrites)
{
  const bool swd = GetParam();
  WireRig r(swd);
  r.model.writeWord(0x20000100u, 0xDEADBEEFu);
  for (uint32_t i = 0; i < 4; ++i)
    r.model.writeWord(0x200003F8u + 4 * i, 0xA0000000u + i);
  int exitCode = -1;
  QString out;
  {
    RemoteBitbangServer server(&r.wire);
    out = runOpenOCD(server.port(), swd,
                     {"halt", "reg pc", "reg r0", "mdw 0x20000100", "mww 0x20000104 0x12345678", "mdw 0x0 4",
                      "reg r1 0x11223344", "mdw 0x200003f8 4", "resume"},
                     exitCode);
  }
  SCOPED_TRACE(out.toStdString());
  if (getenv("MORVALEN_SHOW_OPENOCD"))
    fprintf(stderr, "%s\n", qPrintable(out));
  EXPECT_EQ(r.wire.swd(), swd);
  if (!swd)
    EXPECT_TRUE(out.contains("tap/device found: 0x4ba00477")) << "no IDCODE";
  EXPECT_TRUE(out.contains("Cortex-M3 r2p1 processor detected"));
  EXPECT_TRUE(out.contains("0x20000100: deadbeef"));
  // Across a 1 KB boundary of the access port's address increment.
  EXPECT_TRUE(out.contains("0x200003f8: a0000000 a0000001 a0000002 a0000003"));
  // The vector table as the model holds it.
  EXPECT_TRUE(out.contains("0x00000000: 20001000 00000101 00000201 00000201"));
  uint32_t written = 0;
  r.model.readWord(0x20000104u, written);
  EXPECT_EQ(written, 0x12345678u);
  // Resumed: the core runs again, with r1 as OpenOCD set it.
  EXPECT_FALSE(r.model.halted());
}

// Debian's OpenOCD 0.12 offers only JTAG on its remote bit-bang driver;
// SWD over the same wire model is checked against the engine's own tests.
INSTANTIATE_TEST_SUITE_P(Transports, OpenOCDWire, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "SWD" : "JTAG"); });

#endif

#ifdef MORVALEN_OPENOCD
namespace {
uint32_t valueAfter(const QString &out, const QString &name)
{
  const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral(" \\(/32\\): 0x([0-9a-fA-F]{8})"));
  // The last value printed.
  QRegularExpressionMatch last;
  for (auto it = re.globalMatch(out); it.hasNext();)
    last = it.next();
  return last.hasMatch() ? last.captured(1).toUInt(nullptr, 16) : 0xBAD0BAD0u;
}
} // namespace

TEST(OpenOCDWire, OurEngineReadsWhatOpenOCDReadsAtTheSameStop)
{
  WireRig r(false);
  // Let the program run a while so that the registers hold something.
  r.model.advance(777);
  int exitCode = -1;
  QString out;
  {
    RemoteBitbangServer server(&r.wire);
    out = runOpenOCD(server.port(), false,
                     {"halt", "reg pc", "reg r0", "reg r1", "reg msp", "reg xPSR", "mdw 0x20000000 8"}, exitCode);
  }
  SCOPED_TRACE(out.toStdString());
  ASSERT_TRUE(r.model.halted());
  // Our engine on the same wire, where OpenOCD left it.
  r.connect();
  ARMv7MDebugInterface::Host host;
  ARMv7MDebugInterface debug(r.adi.get(), host);
  debug.identify(true);
  ASSERT_TRUE(debug.isHalted());
  ARMRegisters cache(false);
  for (int n : {0, 1, 13, 15, 16})
    debug.readRegister(n, cache);
  EXPECT_EQ(cache.values[15], valueAfter(out, "pc"));
  EXPECT_EQ(cache.values[0], valueAfter(out, "r0"));
  EXPECT_EQ(cache.values[1], valueAfter(out, "r1"));
  EXPECT_EQ(cache.values[13], valueAfter(out, "msp"));
  EXPECT_EQ(cache.values[16], valueAfter(out, "xPSR"));
  uint32_t words[8] = {};
  ASSERT_TRUE(r.adi->readBytes(0x20000000u, 32, reinterpret_cast<uint8_t *>(words)));
  QString line = QStringLiteral("0x20000000:");
  for (uint32_t w : words)
    line += QString::asprintf(" %08x", w);
  EXPECT_TRUE(out.contains(line)) << line.toStdString();
}
#endif

#if defined(MORVALEN_OPENOCD) && defined(WIRE_PROGRAM)
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

TEST(OpenOCDWire, LoadsTheProgramAndRunsItToABreakpoint)
{
  std::map<QString, uint32_t> syms;
  {
    QFile f(WIRE_PROGRAM ".sym");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
      if (parts.size() == 3)
        syms[parts[2]] = parts[0].toUInt(nullptr, 16);
    }
  }
  const uint32_t stop = syms.at("reached_end") & ~1u, end = syms.at("_bss_end");
  // A hardware breakpoint (the FPB's comparator), and a software one: the
  // BKPT OpenOCD writes over the program's halfword in the model's memory.
  for (const char *kind : {" hw", ""}) {
    SCOPED_TRACE(*kind ? "hardware breakpoint" : "software breakpoint");
    QTemporaryDir dir;
    const QString dump = dir.path() + "/ram.bin";
    WireRig r(false, Layer::Pins, {0xE7FE});
    int exitCode = -1;
    QString out;
    {
      RemoteBitbangServer server(&r.wire);
      out = runOpenOCD(server.port(), false,
                       {"halt", "load_image " + tclWord(WIRE_PROGRAM ".elf"), "verify_image " + tclWord(WIRE_PROGRAM ".elf"),
                        "reg sp 0x20010000", QString("reg pc 0x%1").arg(syms.at("reset_handler") & ~1u, 0, 16),
                        "reg xPSR 0x01000000", QString("bp 0x%1 2%2").arg(stop, 0, 16).arg(kind), "resume",
                        "wait_halt 5000", "reg pc", QString("rbp 0x%1").arg(stop, 0, 16),
                        QString("dump_image %1 0x20000000 %2").arg(tclWord(dump), QString::number(end - 0x20000000u))},
                       exitCode);
    }
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(openOCDComplaints(out).join("\n").toStdString(), "");
    EXPECT_TRUE(out.contains("verified")) << "verify_image";
    EXPECT_TRUE(out.contains("halted due to breakpoint")) << "OpenOCD's halt reason";
    EXPECT_EQ(valueAfter(out, "pc"), stop);
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray ram = f.readAll();
    ASSERT_EQ(uint32_t(ram.size()), end - 0x20000000u);
    // What the model holds, read behind the wire's back, and the Fibonacci
    // entry a reader can check by hand.
    std::vector<uint8_t> direct(ram.size());
    r.model.readBytes(0x20000000u, uint32_t(direct.size()), direct.data());
    size_t firstDifference = 0;
    while (firstDifference < direct.size() && direct[firstDifference] == uint8_t(ram[int(firstDifference)]))
      ++firstDifference;
    EXPECT_EQ(firstDifference, direct.size()) << "RAM differs from offset " << firstDifference;
    uint32_t f47 = 0;
    std::memcpy(&f47, ram.constData() + (syms.at("fibonacci") + 47 * 4 - 0x20000000u), 4);
    EXPECT_EQ(f47, 2971215073u);
    // After rbp the program's own halfword (objcopy's image from 0) is back
    // where the BKPT was.
    QFile image(WIRE_PROGRAM ".bin");
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray program = image.readAll();
    ASSERT_GE(uint32_t(program.size()), stop + 2);
    uint8_t there[2] = {};
    r.model.readBytes(stop, 2, there);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(there), 2), program.mid(int(stop), 2));
  }
}
#endif

#if defined(MORVALEN_OPENOCD) && defined(WIRE_PROGRAM)
#include <QStandardPaths>

namespace {
// gdb-multiarch's view at reached_end: the registers and the Fibonacci
// table, with `remote` the target command.
QString gdbAtTheStop(const QString &remote, bool load)
{
  const QString gdb = QStandardPaths::findExecutable("gdb-multiarch");
  QStringList args = {"-batch", "-nx", "-ex", "set pagination off", "-ex", remote};
  if (load)
    args << "-ex" << "load" << "-ex" << "set $sp = 0x20010000" << "-ex" << "set $pc = reset_handler" << "-ex"
         << "set $xpsr = 0x01000000" << "-ex" << "hbreak reached_end";
  if (load) // the registers the program leaves alone, as qemu's reset has them
    for (int n = 0; n <= 12; ++n)
      args << "-ex" << QString("set $r%1 = 0").arg(n);
  else
    args << "-ex" << "break reached_end";
  args << "-ex" << "continue" << "-ex" << "info registers" << "-ex" << "x/48xw &fibonacci" << "-ex"
       << "x/16xb &message" << "-ex" << "kill" << WIRE_PROGRAM ".elf";
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(gdb, args);
  if (!p.waitForFinished(90000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromLocal8Bit(p.readAll());
}

QStringList registerLines(const QString &out)
{
  QStringList lines;
  const QRegularExpression re("^(r\\d+|sp|lr|pc)\\s+(0x[0-9a-f]+)", QRegularExpression::MultilineOption);
  for (auto it = re.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    lines << m.captured(1) + "=" + m.captured(2);
  }
  return lines;
}

QStringList memoryLines(const QString &out)
{
  QStringList lines;
  const QRegularExpression re("^0x[0-9a-f]+ <[^>]+>:.*$", QRegularExpression::MultilineOption);
  for (auto it = re.globalMatch(out); it.hasNext();)
    lines << it.next().captured(0).simplified();
  return lines;
}
} // namespace

TEST(OpenOCDWire, GdbThroughOpenOCDSeesWhatItSeesOnQemu)
{
  const QString qemu = QStandardPaths::findExecutable("qemu-system-arm");
  ASSERT_FALSE(qemu.isEmpty());
  // qemu, started by gdb itself through a pipe.
  const QString onQemu = gdbAtTheStop(
      "target remote | QEMU_AUDIO_DRV=none " + shellWord(qemu) + " -M mps2-an385 -S -gdb stdio -kernel " +
          shellWord(WIRE_PROGRAM ".elf") + " -nographic -monitor none -serial null",
      false);
  WireRig r(false, Layer::Pins, {0xE7FE});
  QString onWire;
  {
    RemoteBitbangServer server(&r.wire);
    onWire = gdbAtTheStop(QString("target extended-remote | " MORVALEN_OPENOCD " -c 'gdb_port pipe' -c 'log_output "
                                  "/dev/null' -c 'adapter driver remote_bitbang' -c 'remote_bitbang host 127.0.0.1' "
                                  "-c 'remote_bitbang port %1' -c 'transport select jtag' -c 'jtag newtap cm3 cpu "
                                  "-irlen 4 -expected-id 0x4ba00477' -c 'dap create cm3.dap -chain-position cm3.cpu' "
                                  "-c 'target create cm3.cpu cortex_m -dap cm3.dap' -c 'tcl_port disabled' -c "
                                  "'telnet_port disabled'")
                              .arg(server.port()),
                          true);
  }
  SCOPED_TRACE(("qemu:\n" + onQemu + "\nwire:\n" + onWire).toStdString());
  const QStringList a = registerLines(onQemu), b = registerLines(onWire);
  ASSERT_EQ(a.size(), 16) << "r0-r12, sp, lr, pc";
  EXPECT_EQ(a, b);
  const QStringList ma = memoryLines(onQemu), mb = memoryLines(onWire);
  ASSERT_GE(ma.size(), 14);
  EXPECT_EQ(ma, mb);
  EXPECT_TRUE(onWire.contains("0xb11924e1")) << "fibonacci[47]";
}
#endif

#ifdef MORVALEN_OPENOCD
TEST(OpenOCDWire, ASlowBusAnswersWaitAndOpenOCDRetries)
{
  WireRig r(false);
  for (uint32_t i = 0; i < 8; ++i)
    r.model.writeWord(0x20000200u + 4 * i, 0xC0DE0000u + i);
  // Every access port access keeps the bus busy for 30 clocks.
  r.wire.setAPLatency(30);
  int exitCode = -1;
  QString out;
  {
    RemoteBitbangServer server(&r.wire);
    out = runOpenOCD(server.port(), false, {"halt", "mdw 0x20000200 8", "mww 0x20000220 0x600df00d", "mdw 0x20000220"},
                     exitCode);
  }
  SCOPED_TRACE(out.toStdString());
  EXPECT_GT(r.wire.waitsGiven, 0u);
  EXPECT_TRUE(out.contains("0x20000200: c0de0000 c0de0001 c0de0002 c0de0003 c0de0004 c0de0005 c0de0006 c0de0007"));
  EXPECT_TRUE(out.contains("0x20000220: 600df00d"));
  uint32_t w = 0;
  r.model.readWord(0x20000220u, w);
  EXPECT_EQ(w, 0x600DF00Du);
}
#endif
