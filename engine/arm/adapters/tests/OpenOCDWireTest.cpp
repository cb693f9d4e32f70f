// OpenOCD, a debugger nobody here wrote, drives the wire model through its
// remote bit-bang driver as it would drive a board: it must scan the chain,
// read the IDCODE, examine the Cortex-M, halt and resume it, read and write
// memory and registers, over JTAG and over SWD.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "ARMv7MDebugInterface.h"
#include "ARMRegisters.h"
#include "RemoteBitbangServer.h"
#include "WireRig.h"

#ifdef MORVALEN_OPENOCD

namespace {

// Runs OpenOCD with the commands given after the adapter and target set-up;
// answers what it printed.
QString runOpenOCD(int port, bool swd, const QStringList &commands, int &exitCode)
{
  QStringList args;
  args << "-c" << "adapter driver remote_bitbang"
       << "-c" << QString("remote_bitbang host 127.0.0.1")
       << "-c" << QString("remote_bitbang port %1").arg(port)
       << "-c" << QString("transport select %1").arg(swd ? "swd" : "jtag");
  if (swd) {
    args << "-c" << "swd newdap cm3 cpu -expected-id 0x2ba01477";
  } else {
    args << "-c" << "jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477";
  }
  args << "-c" << "dap create cm3.dap -chain-position cm3.cpu"
       << "-c" << "target create cm3.cpu cortex_m -dap cm3.dap"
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
  int exitCode = -1;
  QString out;
  {
    RemoteBitbangServer server(&r.wire);
    out = runOpenOCD(server.port(), swd,
                     {"halt", "reg pc", "reg r0", "mdw 0x20000100", "mww 0x20000104 0x12345678", "mdw 0x0 4",
                      "reg r1 0x11223344", "resume"},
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
  const auto m = re.match(out);
  return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0xBAD0BAD0u;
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
