// A program built with arm-none-eabi-gcc, downloaded through the engine
// and the wire model and run to an FPB breakpoint: its RAM there must be
// what the same program's RAM is under qemu-system-arm, stopped by
// gdb-multiarch at the same function.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "ARMBreakpoint.h"
#include "ARMRegisters.h"
#include "ARMv7MDebugInterface.h"
#include "WireRig.h"

#ifdef WIRE_PROGRAM

namespace {

std::map<QString, uint32_t> symbols()
{
  std::map<QString, uint32_t> out;
  QFile f(WIRE_PROGRAM ".sym");
  if (!f.open(QIODevice::ReadOnly))
    return out;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
    if (parts.size() == 3)
      out[parts[2]] = parts[0].toUInt(nullptr, 16);
  }
  return out;
}

int freePort()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The program's RAM under qemu at reached_end, read by gdb-multiarch.
QByteArray referenceRAM(uint32_t end)
{
  static QByteArray cached;
  if (!cached.isEmpty())
    return cached;
  const QString qemu = QStandardPaths::findExecutable("qemu-system-arm");
  const QString gdb = QStandardPaths::findExecutable("gdb-multiarch");
  if (qemu.isEmpty() || gdb.isEmpty())
    return {};
  QTemporaryDir dir;
  const QString dump = dir.path() + "/ram.bin";
  for (int attempt = 0; attempt < 3 && cached.isEmpty(); ++attempt) {
    const QString remote = "127.0.0.1:" + QString::number(freePort());
    QProcess board;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QEMU_AUDIO_DRV", "none");
    board.setProcessEnvironment(environment);
    board.start(qemu, {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", WIRE_PROGRAM ".elf",
                       "-nographic", "-monitor", "none", "-serial", "null"});
    if (!board.waitForStarted(10000))
      return {};
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(gdb, {"-batch", "-nx", "-ex", "target remote " + remote, "-ex", "break reached_end", "-ex",
                       "continue", "-ex",
                       QString("dump binary memory %1 0x20000000 0x%2").arg(dump).arg(end, 8, 16, QChar('0')),
                       "-ex", "kill", WIRE_PROGRAM ".elf"});
    client.waitForFinished(60000);
    board.kill();
    board.waitForFinished(5000);
    QFile f(dump);
    if (f.open(QIODevice::ReadOnly))
      cached = f.readAll();
  }
  return cached;
}

struct Case
{
  bool swd;
  Layer layer;
  const char *name;
};
class ElfOverWire : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(ElfOverWire, DownloadedProgramStopsAtTheBreakpointWithQemusRAM)
{
  const auto syms = symbols();
  ASSERT_TRUE(syms.count("reached_end") && syms.count("_bss_end")) << "symbols of " WIRE_PROGRAM;
  const uint32_t end = syms.at("_bss_end"), stop = syms.at("reached_end") & ~1u;
  const QByteArray reference = referenceRAM(end);
  ASSERT_EQ(uint32_t(reference.size()), end - 0x20000000u) << "no reference from qemu-system-arm and gdb-multiarch";

  QFile image(WIRE_PROGRAM ".bin");
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  const QByteArray code = image.readAll();
  // Whatever was in RAM before: not zero, so that the start-up must clear it.
  WireRig r(GetParam().swd, GetParam().layer, {0xE7FE});
  std::vector<uint8_t> junk(end - 0x20000000u, 0xA5);
  r.model.writeBytes(0x20000000u, uint32_t(junk.size()), junk.data());
  r.connect();
  ARMv7MDebugInterface::Host host;
  host.stopTimeoutMs = 5000;
  ARMv7MDebugInterface debug(r.adi.get(), host);
  debug.identify(true);
  debug.stop();
  ASSERT_TRUE(r.adi->writeBytes(0, uint32_t(code.size()), reinterpret_cast<const uint8_t *>(code.constData())));
  ASSERT_TRUE(r.adi->verifyMemoryAP(0, uint32_t(code.size()), reinterpret_cast<const uint8_t *>(code.constData()), false));
  uint32_t vectors[2] = {};
  std::memcpy(vectors, code.constData(), 8);
  debug.writeRegister(13, vectors[0]);
  debug.writeRegister(15, vectors[1] & ~1u);
  debug.writeRegister(16, 0x01000000u);
  std::unique_ptr<ARMBreakpoint> bp(debug.setHardwareBreakpoint(stop, 2, 0, 0xFFFFFFFFu, 0, 4));
  bp->apply();
  debug.go();
  ASSERT_TRUE(debug.waitForDebugState(5000));
  ARMRegisters cache(false);
  debug.invalidateRegisters();
  debug.readRegister(15, cache);
  EXPECT_EQ(cache.values[15], stop);
  std::vector<uint8_t> ram(end - 0x20000000u);
  ASSERT_TRUE(r.adi->readBytes(0x20000000u, uint32_t(ram.size()), ram.data()));
  EXPECT_EQ(std::memcmp(ram.data(), reference.constData(), ram.size()), 0);
  // Spot values a reader can check by hand: the Fibonacci table.
  const uint32_t fib = syms.at("fibonacci");
  uint32_t f47 = 0;
  ASSERT_TRUE(r.adi->readWord(fib + 47 * 4, f47));
  EXPECT_EQ(f47, 2971215073u);
}

INSTANTIATE_TEST_SUITE_P(Layers, ElfOverWire,
                         ::testing::Values(Case{false, Layer::Pins, "JTAGPins"}, Case{false, Layer::Pipelined, "JTAGPipelined"},
                                           Case{true, Layer::Pins, "SWDPins"}),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

#endif
