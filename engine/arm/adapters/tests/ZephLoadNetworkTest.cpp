// zephload as a user runs it, with the network ZephConnect kind against
// the loopback server in front of the device model: it identifies the
// core, downloads the arm-none-eabi-gcc program, runs it to a breakpoint
// and prints its variables.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ZephConnectCommandProtocol.h"
#include "ZephConnectNetworkServer.h"

namespace {
QString zephload() { return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephload"); }
bool sentBy(const ZephConnectDeviceModel &d, uint8_t op)
{
  return std::find(d.opcodes.begin(), d.opcodes.end(), op) != d.opcodes.end();
}
} // namespace

TEST(ZephLoadNetworkZephConnect, ListsTheKinds)
{
  QProcess p;
  p.start(zephload(), {QStringLiteral("-listtargets")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QLatin1String("network"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("usb"))) << out.toStdString();
}

#ifdef WIRE_PROGRAM
TEST(ZephLoadNetworkZephConnect, DownloadsRunsToABreakpointAndReadsVariables)
{
  ZephConnectDeviceModel device(2, 16);
  ZephConnectNetworkServer server(&device);
  server.start();
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("t.js"));
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Debug.wait(60000);\nDebug.print('seed');\nDebug.print('fibonacci[20]');\nDebug.print('message');\n");
  }
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(zephload(), {QStringLiteral("-target"), QStringLiteral("network"), QStringLiteral("-setprop"),
                       QStringLiteral("Host=127.0.0.1"), QStringLiteral("-setprop"),
                       QStringLiteral("Port Number=%1").arg(server.boundPort()), QStringLiteral("-debug"),
                       QStringLiteral("-break"), QStringLiteral("reached_end"), QStringLiteral("-script"), script,
                       QStringLiteral(WIRE_PROGRAM ".elf")});
  p.closeWriteChannel();
  const bool finished = p.waitForFinished(60000);
  if (!finished)
    p.kill();
  p.waitForFinished(30000);
  const QString out = QString::fromLocal8Bit(p.readAll());
  ASSERT_TRUE(finished) << out.toStdString();
  server.finish();
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  // The values C gives the program's computations.
  uint32_t seed = 0x12345678u;
  for (int i = 0; i < 300; ++i)
    seed = seed * 1103515245u + 12345u;
  uint32_t a = 0, b = 1;
  for (int i = 0; i < 20; ++i) {
    const uint32_t c = a + b;
    a = b;
    b = c;
  }
  EXPECT_TRUE(out.contains(QStringLiteral("seed=0x%1").arg(seed, 8, 16, QLatin1Char('0')))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("fibonacci[20]=0x%1").arg(a, 8, 16, QLatin1Char('0')))) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("message=[0x74, 0x68, 0x65, 0x20, 0x71"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("__asm__ volatile(\"nop\");"))) << "stopped in reached_end: " << out.toStdString();
  EXPECT_TRUE(sentBy(device, ZC_MemWriteWords) || sentBy(device, ZC_MemWriteBytes)) << "downloaded through the adapter";
  EXPECT_FALSE(device.refused) << device.refusal;
}
#endif
