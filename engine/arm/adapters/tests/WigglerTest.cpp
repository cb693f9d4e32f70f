// The Wiggler through the ppdev seam: the cable model in front of the debug
// wire model for both header variants, port sharing, the clock delay, and
// the message of a missing port with the system's own device calls.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QFile>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMWigglerTargetInterface.h"
#include "AddressRangeList.h"
#include "HException.h"
#include "TargetTestSupport.h"
#include "WigglerCableModel.h"
#include "WigglerOperations.h"

namespace {

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

class MapHelper : public ttest::RecordingHelper
{
public:
  // The one range covers 64 KB of RAM, which holds the address the variant test writes to.
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

// Returns the text of the HException from a connect, or a marker when the connect succeeds, so an
// unexpected success shows up as a plain string mismatch.
QString openError(ARMWigglerTargetInterface &t)
{
  try {
    t.connect(QString(), true);
  } catch (const HException &e) {
    return QString::fromStdString(e.message);
  }
  return QStringLiteral("(connected)");
}

// One header layout: variant picks both the cable model's reset bit and the interface class, high
// masks the data lines expected at 1 after connecting, and nsrst masks the reset line.
struct Variant
{
  int variant;
  const char *name;
  uint8_t high, nsrst;
};
class WigglerVariant : public ::testing::TestWithParam<Variant>
{
};

} // namespace

TEST(Wiggler, AMissingPortGivesTheSystemsMessage)
{
  // No cable model is installed here, so the open reaches the real system; a machine that has the
  // port would not give the expected error.
  if (QFile::exists(QStringLiteral("/dev/parport0")))
    GTEST_SKIP() << "this machine has /dev/parport0";
  MapHelper helper;
  CoreHelpers arm;
  ARM20PinWigglerTargetInterface t(&helper, &arm);
  EXPECT_EQ(t.portName(), "/dev/parport0");
  EXPECT_EQ(openError(t), "Cannot open target interface: cannot open /dev/parport0 (No such file or directory)");
  EXPECT_FALSE(t.isConnected());
}

TEST(Wiggler, ALongPortNameIsReportedWhole)
{
  WigglerCableModel cable(0);
  MapHelper helper;
  CoreHelpers arm;
  ARM20PinWigglerTargetInterface t(&helper, &arm);
  // The installed cable answers only at its own path, so this 605-character name fails with ENOENT
  // and the message must carry all of it.
  const QString name = QStringLiteral("/dev/") + QString(600, QLatin1Char('p'));
  t.setPortName(name);
  EXPECT_EQ(openError(t), "Cannot open target interface: cannot open " + name + " (No such file or directory)");
}

// A plain file named as the port takes no parallel-port requests: it is
// not a parallel port (not a port in use), and nothing is written to it.
TEST(Wiggler, APlainFileIsNotAParallelPort)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("not a port"));
  {
    // The block closes f before the connect, so its four bytes are on disk when the interface
    // opens the file.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  MapHelper helper;
  CoreHelpers arm;
  ARM20PinWigglerTargetInterface t(&helper, &arm);
  t.setPortName(file);
  EXPECT_EQ(openError(t), "Cannot open target interface: " + file + " is not a parallel port");
  EXPECT_FALSE(t.isConnected());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

TEST(Wiggler, SharingSkipsTheExclusiveClaimAndABusyPortIsInUse)
{
  WigglerCableModel cable(1);
  cable.heldByAnother = true;
  MapHelper helper;
  CoreHelpers arm;
  ARM14PinWigglerTargetInterface t(&helper, &arm);
  t.setPortName("/dev/parport-model");
  // Without sharing, the attempt stops at PPEXCL, which the model refuses with EBUSY.
  EXPECT_EQ(openError(t), "Cannot open target interface: parallel port /dev/parport-model already in use");
  EXPECT_EQ(cable.exclusiveRequests, 1);
  t.setPortSharing(true);
  // With sharing the count of exclusive requests stays at 1, so this refusal comes from PPCLAIM.
  // The two closes below show that each failed attempt gives its descriptor back.
  EXPECT_EQ(openError(t), "Cannot open target interface: parallel port /dev/parport-model already in use");
  EXPECT_EQ(cable.exclusiveRequests, 1) << "no PPEXCL with sharing";
  EXPECT_EQ(cable.closes, 2);
}

TEST(Wiggler, ClockDelayAndWritesOnlyOnChange)
{
  WigglerCableModel cable(0);
  ARMDState s;
  ARMD_initWigglerOperations(&s, 0);
  ARMDConfig config;
  // Bits 8 to 15 of the flags hold the delay, counted in writes per clock half: 1 gives 2 writes a
  // clock, and 255 gives the 510 expected below.
  config.configFlags = 1u << 8;
  ASSERT_EQ(s.operations.ARMD_open(&s, "/dev/parport-model", &config, nullptr), 1);
  int before = cable.dataWrites;
  s.operations.ARMD_clockTCK(&s);
  EXPECT_EQ(cable.dataWrites - before, 2) << "one write per clock half";
  // Speed 0 selects the longest delay, 255, while 600000 and the largest 32-bit value both end at
  // 1, so the delay never drops to 0 in these cases.
  s.operations.ARMD_setSpeed(&s, 0);
  EXPECT_EQ((s.configFlags >> 8) & 0xFF, 255u);
  before = cable.dataWrites;
  s.operations.ARMD_clockTCK(&s);
  EXPECT_EQ(cable.dataWrites - before, 510);
  s.operations.ARMD_setSpeed(&s, 600000);
  EXPECT_EQ((s.configFlags >> 8) & 0xFF, 1u);
  s.operations.ARMD_setSpeed(&s, 0xFFFFFFFFu);
  EXPECT_EQ((s.configFlags >> 8) & 0xFF, 1u);
  // This first call fixes the level whatever it was before, and the write count is taken only
  // afterwards, so the repeated call must add nothing.
  s.operations.ARMD_setTMS(&s, 1);
  before = cable.dataWrites;
  s.operations.ARMD_setTMS(&s, 1);
  EXPECT_EQ(cable.dataWrites, before) << "TMS at its level writes nothing";
  s.operations.ARMD_setTMS(&s, 0);
  EXPECT_EQ(cable.dataWrites, before + 1);
  EXPECT_EQ(s.operations.ARMD_close(&s), 1);
  EXPECT_EQ(cable.releases, 1);
}

TEST_P(WigglerVariant, ConnectsOverTheCableReadsWritesAndRuns)
{
  const Variant v = GetParam();
  // Declared before the interface, so the cable is destroyed after it and stays installed as the
  // port for the interface's whole life.
  WigglerCableModel cable(v.variant);
  MapHelper helper;
  CoreHelpers arm;
  std::unique_ptr<ARMWigglerTargetInterface> t;
  if (v.variant)
    t = std::make_unique<ARM14PinWigglerTargetInterface>(&helper, &arm);
  else
    t = std::make_unique<ARM20PinWigglerTargetInterface>(&helper, &arm);
  t->setPortName("/dev/parport-model");
  t->connect(QString(), true);
  ASSERT_TRUE(t->isConnected());
  EXPECT_EQ(cable.data & v.high, v.high) << "the unused lines high";
  // The model inverts this line by default, so a 0 in the register means nSRST is high at the
  // target.
  EXPECT_EQ(cable.data & v.nsrst, 0) << "nSRST released at the connector (inverted)";
  EXPECT_TRUE(cable.model.halted());
  // Seven bytes from 0x20000011 start off alignment: one byte reaches 0x12, two more reach 0x14,
  // and a whole word ends the range at 0x17.
  const unsigned char data[7] = {7, 6, 5, 4, 3, 2, 1};
  t->writeBytes(0x20000011u, 7, data);
  unsigned char back[7] = {};
  // Reads straight from the core model and not back over the cable, so a fault in the interface's
  // reads cannot hide one in its writes.
  ASSERT_TRUE(cable.model.readBytes(0x20000011u, 7, back));
  EXPECT_EQ(std::memcmp(back, data, 7), 0);
  t->go();
  EXPECT_FALSE(cable.model.halted());
  t->stop();
  EXPECT_TRUE(cable.model.halted());
  t->disconnect();
  EXPECT_EQ(cable.releases, 1);
}

// The masks must agree with the cable model's reset bits, 0x10 for variant 1 and 0x01 for variant
// 0. The lambda puts the name into the test's own name, where googletest accepts no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(Headers, WigglerVariant,
                         ::testing::Values(Variant{1, "FourteenPin", 0xE0, 0x10}, Variant{0, "TwentyPin", 0xF0, 0x01}),
                         [](const ::testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });
