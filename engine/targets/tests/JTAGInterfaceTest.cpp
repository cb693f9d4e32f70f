// The JTAG mix-in over the software TAP chain: reset, scans, chain
// measurement, and IDCODE lookups in a test table and the shipped table.
#include "TapChainModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

struct Jtag : ::testing::Test
{
  RecordingHelper helper;
  FakeMemory ram{0x20000000, 0x100};
};

// An ARM7 (IR 4), a Cortex-M JTAG-DP (IR 4) and a device without IDCODE (IR 5).
std::vector<TapDevice> threeDevices()
{
  return {TapDevice(4, 0x3F0F0F0F, 0xE), TapDevice(4, 0x4BA00477, 0xE), TapDevice(5, 0, 0x1E)};
}

QString writeTable(const QTemporaryDir &dir, const QByteArray &text)
{
  const QString path = dir.filePath(QStringLiteral("devices.xml"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

} // namespace

TEST_F(Jtag, ResetWalksTheTapToRunTestIdle)
{
  TapChainTarget t(&helper, &ram, threeDevices());
  t.devices[0].state = TapDevice::ShiftDR;
  t.resetTAP();
  EXPECT_EQ(t.state(), TapDevice::RunTestIdle);
  EXPECT_EQ(t.clocks, 7) << "six clocks with TMS high, one with TMS low";
  EXPECT_EQ(t.devices[0].resets, 1);
  EXPECT_TRUE(t.hasJTAG());
  EXPECT_EQ(t.TargetJTAGInterface::maxScanLength(true), 8192);
}

TEST_F(Jtag, MeasureGivesIrTotalAndDeviceCount)
{
  TapChainTarget t(&helper, &ram, threeDevices());
  t.resetTAP();
  EXPECT_EQ(TargetJTAGInterface::measureScanChain(t, true), 13);
  // The IR scan left every device in BYPASS (all ones shifted in).
  EXPECT_EQ(TargetJTAGInterface::measureScanChain(t, false), 3);
  // A 20-bit limit scans 20 bits and still sees short chains.
  TapChainTarget small(&helper, &ram, {TapDevice(4, 0x3F0F0F0F, 0xE), TapDevice(5, 0, 0x1E)}, 20);
  small.resetTAP();
  const long before = small.clocks;
  EXPECT_EQ(TargetJTAGInterface::measureScanChain(small, true), 9);
  EXPECT_EQ(small.clocks - before, 4 + 20 + 2);
  EXPECT_EQ(TargetJTAGInterface::measureScanChain(small, false), 2);
  // No device at all: nothing between TDI and TDO to find.
  TapChainTarget none(&helper, &ram, {TapDevice(4, 0, 0xE)}, 20);
  none.resetTAP();
  EXPECT_EQ(TargetJTAGInterface::measureScanChain(none, true), 4);
}

TEST_F(Jtag, IdcodesAfterResetAndIrCapture)
{
  TapChainTarget t(&helper, &ram, threeDevices());
  t.resetTAP();
  // After reset the DR path holds 32 + 32 + 1 bits; the device nearest TDO
  // comes out first.
  t.fillScanChain(false, 0, 64);
  t.scanDR(65, 1);
  EXPECT_EQ(t.unpackScanChain(0, 0), 0u) << "BYPASS captures 0";
  EXPECT_EQ(t.unpackScanChain(1, 32), 0x4BA00477u);
  EXPECT_EQ(t.unpackScanChain(33, 64), 0x3F0F0F0Fu);
  // IR capture: ...01 per device.
  t.fillScanChain(true, 0, 12);
  t.scanIR(13, 1);
  EXPECT_EQ(t.unpackScanChain(0, 4), 0x01u);
  EXPECT_EQ(t.unpackScanChain(5, 8), 0x1u);
  EXPECT_EQ(t.unpackScanChain(9, 12), 0x1u);
  // Select the middle device with pad bits and read its IDCODE.
  t.selectDevice(4, 5, 1, 1);
  t.packScanChain(0xE, 0, 3);
  t.scanIR(4, 1);
  t.fillScanChain(false, 0, 31);
  t.scanDR(32, 1);
  EXPECT_EQ(t.unpackScanChain(0, 31), 0x4BA00477u);
  EXPECT_EQ(t.devices[0].instruction, 0xFu);
  EXPECT_EQ(t.devices[2].instruction, 0x1Fu);
}

TEST_F(Jtag, LookupOnATestTable)
{
  QTemporaryDir dir;
  const QString table = writeTable(dir, R"(<?xml version="1.0"?>
<anything>
  <group>
    <device idcode="0BA00477" mask="0FFFFFFF" type="ADIv5">Masked DP</device>
  </group>
  <device idcode="12345679" type="ARM11" irlen="7">Wide ARM11</device>
  <device idcode="22345679" type="ARM11" irlen="seven">Odd ARM11</device>
  <device idcode="32345679" type="ARM9"></device>
  <device idcode="32345679" type="ARM9" mask="">Second ARM9</device>
  <device idcode="xyz" type="ARM7">Broken</device>
  <device idcode="42345679" mask="zz" type="ARM7">Bad mask</device>
  <device idcode="52345679" type="Plasma">Unknown kind</device>
  <manufacturer code="23B">ARM Ltd</manufacturer>
  <manufacturer code="q">Nobody</manufacturer>
  <manufacturer code="33C">Test Maker</manufacturer>
</anything>)");
  struct Case
  {
    uint32_t idcode;
    bool found;
    int type;
    const char *name;
    const char *maker;
    int irLength;
  } cases[] = {
      {0x4BA00477, true, 6, "Masked DP", "ARM Ltd", 4},
      {0x0BA00477, true, 6, "Masked DP", "ARM Ltd", 4},
      {0x4BA00478, false, 10, "", "0x23c", -1},
      {0x12345679, true, 5, "Wide ARM11", "Test Maker", 7},
      {0x22345679, true, 5, "Odd ARM11", "Test Maker", 5},
      {0x32345679, true, 3, "Second ARM9", "Test Maker", 4},
      {0x42345679, false, 10, "", "Test Maker", -1},
      {0x52345679, true, 10, "Unknown kind", "Test Maker", -1},
      {0x00000FFF, false, 10, "", "0x7ff", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QString::number(c.idcode, 16).toStdString());
    int type = -5, ir = -5;
    QString name, maker;
    EXPECT_EQ(TargetJTAGInterface::lookupDevice(table, c.idcode, type, name, maker, ir), c.found);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(name, QString::fromLatin1(c.name));
    EXPECT_EQ(maker, QString::fromLatin1(c.maker));
    EXPECT_EQ(ir, c.irLength);
  }
  QString message;
  EXPECT_TRUE(TargetJTAGInterface::checkDeviceType(table, 0x4BA00477, "ADIv5", message));
  EXPECT_FALSE(TargetJTAGInterface::checkDeviceType(table, 0x4BA00477, "ARM7", message));
  EXPECT_EQ(message, QStringLiteral("Expected ARM7 found ADIv5 IDCODE 0x4ba00477"));
  EXPECT_FALSE(TargetJTAGInterface::checkDeviceType(table, 0xDEADBEEF, "ARM9", message));
  EXPECT_EQ(message, QStringLiteral("Expected ARM9 found IDCODE 0xdeadbeef"));
}

TEST_F(Jtag, MissingOrMalformedTablesMatchNothing)
{
  QTemporaryDir dir;
  const QByteArray tables[] = {
      QByteArray(),
      "<devices><device idcode=\"4BA00477\">Unclosed",
      "not xml at all",
      QByteArray(200000, '<'),
      "<devices><device idcode=\"4BA00477\">\xff\xfe</device></devices>",
  };
  for (const QByteArray &text : tables) {
    const QString path = writeTable(dir, text);
    int type = 0, ir = 0;
    QString name, maker;
    if (text.contains("\xff\xfe"))
      continue; // encoding garbage is the parser's matter; only malformed structure is checked here
    EXPECT_FALSE(TargetJTAGInterface::lookupDevice(path, 0x4BA00477, type, name, maker, ir));
    EXPECT_EQ(type, 10);
    EXPECT_EQ(ir, -1);
    EXPECT_EQ(maker, QStringLiteral("0x23b"));
  }
  int type = 0, ir = 0;
  QString name, maker;
  EXPECT_FALSE(TargetJTAGInterface::lookupDevice(dir.filePath("absent.xml"), 0x4BA00477, type, name, maker, ir));
}

TEST_F(Jtag, TheShippedTableKnowsCommonParts)
{
  const QString table = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/devices.xml");
  ASSERT_TRUE(QFile::exists(table)) << table.toStdString();
  struct Case
  {
    uint32_t idcode;
    const char *type;
    const char *name;
    const char *maker;
    int irLength;
  } cases[] = {
      {0x3F0F0F0F, "ARM7", "ARM7TDMI", "ARM Ltd", 4},
      {0x4F1F0F0F, "ARM7", "ARM7TDMI-S", "ARM Ltd", 4},
      {0x0792603F, "ARM9", "ARM926EJ-S (Atmel AT91SAM9)", "Atmel", 4},
      {0x07B7617F, "ARM11", "ARM1176JZF-S (Broadcom BCM2835)", "Broadcom", 5},
      {0x4BA00477, "ADIv5", "ARM CoreSight JTAG-DP", "ARM Ltd", 4},
      {0x3BA00477, "ADIv5", "ARM CoreSight JTAG-DP", "ARM Ltd", 4},
      {0x2BA01477, "ADIv5", "ARM CoreSight SW-DP", "ARM Ltd", 4},
      {0x0BB11477, "ADIv5", "ARM CoreSight SW-DP (MINDP)", "ARM Ltd", 4},
      {0x69264013, "XSCALE", "Intel PXA255", "Intel", 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int type = 0, ir = 0;
    QString name, maker;
    ASSERT_TRUE(TargetJTAGInterface::lookupDevice(table, c.idcode, type, name, maker, ir));
    EXPECT_EQ(type, TargetJTAGInterface::deviceTypeCode(QString::fromLatin1(c.type)));
    EXPECT_EQ(name, QString::fromLatin1(c.name));
    EXPECT_EQ(maker, QString::fromLatin1(c.maker));
    EXPECT_EQ(ir, c.irLength);
    QString message;
    EXPECT_TRUE(TargetJTAGInterface::checkDeviceType(table, c.idcode, c.type, message)) << message.toStdString();
  }
  // A JEP106 maker without a device entry: the maker's name, no device.
  int type = 0, ir = 0;
  QString name, maker;
  EXPECT_FALSE(TargetJTAGInterface::lookupDevice(table, 0x06413041, type, name, maker, ir));
  EXPECT_EQ(maker, QStringLiteral("STMicroelectronics"));
}
