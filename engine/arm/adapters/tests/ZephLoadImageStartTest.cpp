// A raw binary downloaded through the network probe into the Cortex-M
// model: an image without an entry point leaves the core halted where its
// vector table says (SP and the Thumb reset handler), never running from
// the load address (the vector table's data) or what the reset left.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "CM3BaseSimulator.h"
#include "ZY1000Server.h"

#ifdef MORVALEN_INSTALL_TREE
namespace {

QString runZephload(const QStringList &args, int &exitCode)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephload"), args);
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
  }
  exitCode = p.exitCode();
  return QString::fromLocal8Bit(p.readAll());
}

} // namespace

TEST(ZephLoadImageStart, ABinaryWithoutAnEntryPointStartsFromItsVectorTable)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The image at 0x20000000: initial SP, the reset handler at 0x20000010
  // (Thumb), two more vectors, then movs r0, #42; b .
  const uint32_t words[] = {0x20008000u, 0x20000011u, 0x20000011u, 0x20000011u, 0xE7FE202Au};
  const QString image = dir.filePath(QStringLiteral("image.bin"));
  {
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(words), sizeof words);
  }
  ZY1000Server server;
  server.start();
  int code = -1;
  const QString out = runZephload({QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                                   QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                                   QStringLiteral("Port=%1").arg(server.boundPort()), QStringLiteral("-setprop"),
                                   QStringLiteral("arm_core_type=Cortex-M3"), QStringLiteral("-filetype"),
                                   QStringLiteral("bin"), QStringLiteral("-loadaddress"), QStringLiteral("0x20000000"),
                                   image},
                                  code);
  server.finish();
  SCOPED_TRACE(out.toStdString());
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(out.contains("Core halted at 0x20000010 (reset vector of the image at 0x20000000)"));
  // The core started from the image's vector table (zephload's disconnect
  // releases it): the reset handler ran in Thumb state on the image's
  // stack and now loops at its branch, with no exception taken.
  server.model.advance(100);
  ARMRegisters &r = server.model.machine().registerFile;
  EXPECT_EQ(r.registerValue(0), 42u);
  EXPECT_EQ(r.values[15] & ~1u, 0x20000012u);
  EXPECT_EQ(r.registerValue(13), 0x20008000u);
  EXPECT_TRUE(r.values[16] & 0x01000000u) << "Thumb";
  EXPECT_EQ(r.values[16] & 0x1FFu, 0u) << "thread mode, no exception";
}

// A reset vector that is no Thumb address is no vector table: the core is
// not started, and the user is told why.
TEST(ZephLoadImageStart, AnImageWithoutAVectorTableIsNotStarted)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const uint32_t words[] = {0x12345678u, 0x20000010u, 0xE7FE202Au};
  const QString image = dir.filePath(QStringLiteral("image.bin"));
  {
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(words), sizeof words);
  }
  ZY1000Server server;
  server.start();
  int code = -1;
  const QString out = runZephload({QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                                   QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                                   QStringLiteral("Port=%1").arg(server.boundPort()), QStringLiteral("-setprop"),
                                   QStringLiteral("arm_core_type=Cortex-M3"), QStringLiteral("-filetype"),
                                   QStringLiteral("bin"), QStringLiteral("-loadaddress"), QStringLiteral("0x20000000"),
                                   image},
                                  code);
  server.finish();
  SCOPED_TRACE(out.toStdString());
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(out.contains("Core left halted: the image at 0x20000000 has no vector table (its reset vector "
                           "0x20000010 is not a Thumb address)"));
  // Released by the disconnect, the core runs on from where the reset
  // put it (the board's own vectors at 0), not from the image.
  server.model.advance(100);
  EXPECT_NE(server.model.machine().registerFile.registerValue(0), 42u);
  EXPECT_LT(server.model.machine().registerFile.values[15], 0x20000000u);
}
#endif
