// Images downloaded through the network probe into the Cortex-M model: an
// image without a usable entry point (a raw binary; Intel hex and
// S-records from objcopy, whose start address is the vector table's, and
// from srec_cat, which give none) starts where its vector table says (SP
// and the Thumb reset handler), never from the load address (the vector
// table's data) or what the reset left; an image without a usable table is
// refused and the core left halted.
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
  EXPECT_TRUE(out.contains("Core running from 0x20000010 (reset vector of the image at 0x20000000)"));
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
// not started, the user is told why and in what state the core is, and
// zephload fails.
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
  EXPECT_NE(code, 0);
  // The board's own reset handler (0x100 in the probe's model) is where
  // the reset left the core.
  EXPECT_TRUE(out.contains("error: the image at 0x20000000 has no usable vector table (its reset vector "
                           "0x20000010 is not a Thumb address); the core is left halted at 0x100"));
  EXPECT_FALSE(out.contains("Core running")) << "nothing said the core was started";
  // As said: the core stays halted there, neither started from the image
  // nor released.
  server.model.advance(100);
  EXPECT_TRUE(server.model.halted());
  EXPECT_EQ(server.model.machine().registerFile.values[15], 0x100u);
  EXPECT_NE(server.model.machine().registerFile.registerValue(0), 42u);
}

#ifdef IMAGE_START_PROGRAM
// The same image as the tools write it.  objcopy's hex and S-record files
// of an ELF file without an entry symbol carry the vector table's address
// (the ELF's default entry, readelf's "Entry point address") as their
// start address; srec_cat's carry none.  Each starts from its vector table
// as the raw binary does, with the register values the ARMv7-M reset
// takes from the table (SP_main from word 0, the handler from word 1 in
// Thumb state, thread mode); an erased table (all ones, as srec_cat's
// -generate -constant 0xFF writes it) is refused.
TEST(ZephLoadImageStart, HexAndSRecordImagesStartFromTheirVectorTable)
{
  struct Case {
    const char *file;
    bool usable;
  };
  const Case cases[] = {
      {"_objcopy.hex", true},  {"_objcopy.srec", true}, {"_srec_cat.hex", true},
      {"_srec_cat.srec", true}, {"_erased.hex", false},  {"_erased.srec", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const QString image = QStringLiteral(IMAGE_START_PROGRAM) + QLatin1String(c.file);
    ASSERT_TRUE(QFile::exists(image));
    ZY1000Server server;
    server.start();
    int code = -1;
    const QString out =
        runZephload({QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                     QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                     QStringLiteral("Port=%1").arg(server.boundPort()), QStringLiteral("-setprop"),
                     QStringLiteral("arm_core_type=Cortex-M3"), image},
                    code);
    server.finish();
    SCOPED_TRACE(out.toStdString());
    server.model.advance(100);
    ARMRegisters &r = server.model.machine().registerFile;
    if (c.usable) {
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(out.contains("Core running from 0x20000010 (reset vector of the image at 0x20000000)"));
      EXPECT_FALSE(server.model.halted());
      EXPECT_EQ(r.registerValue(0), 42u);
      EXPECT_EQ(r.values[15] & ~1u, 0x20000012u);
      EXPECT_EQ(r.registerValue(13), 0x20008000u);
      EXPECT_TRUE(r.values[16] & 0x01000000u) << "Thumb";
      EXPECT_EQ(r.values[16] & 0x1FFu, 0u) << "thread mode, no exception";
    } else {
      EXPECT_NE(code, 0);
      EXPECT_TRUE(out.contains("error: the image at 0x20000000 has no usable vector table (its reset vector "
                               "0xffffffff is outside the image); the core is left halted at 0x100"));
      EXPECT_FALSE(out.contains("Core running"));
      EXPECT_TRUE(server.model.halted());
      EXPECT_EQ(r.values[15], 0x100u);
      EXPECT_NE(r.registerValue(0), 42u);
    }
  }
}
#endif
#endif
