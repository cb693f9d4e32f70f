// The CMSIS-DAP target interface over the fake USB backend: the probe model
// answers the public command set on the debug wire model in front of the
// Cortex-M model.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>
#include <cstring>
#include <map>
#include <memory>

#include "ARMBreakpoint.h"
#include "ARMRegisters.h"
#include "ARMv7MDebugInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "CMSISDAPOperations.h"
#include "CMSISDAPProbeModel.h"
#include "CMSIS_DAP_ARMTargetInterface.h"
#include "HException.h"
#include "TargetTestSupport.h"

namespace {

// Constant answers about the core, independent of what the model behind the probe would report.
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

// Two 64 KB read/write ranges with inclusive ends. The fixed addresses the tests use lie inside
// them.
class MapHelper : public ttest::RecordingHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x00000000u, 0x0000FFFFu, AddressRange::ReadWrite, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

// One probe on a fake bus with a target interface ready to connect. The constructor does not
// connect, so a test can still change the probe or the search settings first. target is declared
// last and so destroyed first, while the helpers, probe and backend it works with still exist.
struct Rig
{
  FakeUsbBackend backend;
  CMSISDAPProbeModel probe;
  MapHelper helper;
  CoreHelpers arm;
  CMSIS_DAP_ARMTargetInterface target{&helper, &arm};
  explicit Rig(const std::string &serial = "DAP0001", const std::string &product = "Example CMSIS-DAP")
      : probe(serial, product)
  {
    backend.add(&probe);
  }
  // The host's engine record. The probe has a separate one of its own on the far side of the USB
  // link.
  ARMDState *engine() { return &target.engine; }
};

// Turns the outcome of f into text, so one comparison checks both whether an HException was thrown
// and what it says. Other exception types pass through to the test framework.
QString message(const std::function<void()> &f)
{
  try {
    f();
  } catch (const HException &e) {
    return QString::fromStdString(e.message);
  }
  return QStringLiteral("(no exception)");
}

} // namespace

TEST(CMSISDAP, ConnectsInSWDReportsTheProbeAndDisconnects)
{
  Rig r;
  r.target.setSpeed(0);
  r.target.connect(QString(), true);
  ASSERT_TRUE(r.target.isConnected());
  const QStringList log = r.helper.callsStartingWith({"begin", "message Connected", "message Max", "end"});
  int group = -1;
  // Other log groups may come first, so the checks below are placed relative to the group found
  // here.
  for (int i = 0; i < log.size() && group < 0; ++i)
    if (log[i].startsWith("begin") && log[i].endsWith(" CMSIS-DAP Log"))
      group = i;
  ASSERT_GE(group, 0) << log.join('\n').toStdString();
  ASSERT_GT(log.size(), group + 3);
  EXPECT_EQ(log.mid(group + 1, 3),
            (QStringList{"message Connected in SWD mode", "message Max packet count 4", "message Max packet size 64"}));
  // value() gives an empty string past the end of the list, so a missing entry fails the check
  // instead of reading out of range.
  EXPECT_TRUE(log.value(group + 4).startsWith("end"));
  EXPECT_EQ(r.probe.connectedPort, 1);
  // No idle cycles, then two little-endian 16-bit counts: 0x0064 = 100 WAIT retries and 0 match
  // retries.
  EXPECT_EQ(r.probe.transferConfigure, (std::vector<uint8_t>{0x00, 0x64, 0x00, 0x00, 0x00}));
  EXPECT_EQ(r.probe.hostStatusConnect, 1);
  EXPECT_EQ(r.probe.clock, 0xFFFFFFFFu) << "speed 0 is the best possible";
  EXPECT_EQ(r.target.firmwareVersion(), "1.10");
  EXPECT_EQ(r.target.connectedSerialNumber(), "DAP0001");
  EXPECT_EQ(CMSISDAP_probeInfo(r.engine()).idcode, DebugWireModel::swdIdcode);
  EXPECT_TRUE(r.probe.wire.swd());
  EXPECT_TRUE(r.probe.model.halted());
  r.target.disconnect();
  EXPECT_EQ(r.probe.hostStatusConnect, 0);
  EXPECT_EQ(r.probe.count(0x03), 1) << "DAP_Disconnect";
  EXPECT_EQ(r.probe.releases, r.probe.claims) << "the HID interface is released";
}

TEST(CMSISDAP, AProbeThatRefusesSWDIsConnectedInJTAG)
{
  Rig r;
  // Must be set before connecting, because the probe looks at it when it answers the connect
  // command.
  r.probe.refuseSWD = true;
  r.target.connect(QString(), true);
  ASSERT_TRUE(r.target.isConnected());
  EXPECT_TRUE(r.helper.calls.contains("message Connected in JTAG mode")) << r.helper.calls.join('\n').toStdString();
  EXPECT_EQ(r.probe.connectedPort, 2);
  EXPECT_FALSE(r.probe.wire.swd());
  EXPECT_EQ(CMSISDAP_probeInfo(r.engine()).idcode, DebugWireModel::jtagIdcode);
  EXPECT_EQ(r.probe.jtagConfiguration, std::vector<uint8_t>{4}) << "one device of IR length 4";
  // Five bytes from 0x20000101 start off a word boundary and end off one. They are read back from
  // the model directly, so a lane error in the write cannot be hidden by the same error in a read
  // through the probe.
  const unsigned char data[5] = {1, 2, 3, 4, 5};
  r.target.writeBytes(0x20000101u, 5, data);
  unsigned char back[5] = {};
  ASSERT_TRUE(r.probe.model.readBytes(0x20000101u, 5, back));
  EXPECT_EQ(std::memcmp(back, data, 5), 0);
  r.target.disconnect();
}

// Each block has its own rig, so search settings do not carry over. Within a block the failed
// connects also show that the same target can be tried again with new settings.
TEST(CMSISDAP, FindsTheProbeByProductTextIdsAndSerialNumber)
{
  {
    Rig r("X1", "Debug Probe");
    EXPECT_EQ(message([&] { r.target.connect(QString(), true); }), "No CMSIS-DAP devices are attached");
    r.target.setUsbVid("C251");
    EXPECT_EQ(message([&] { r.target.connect(QString(), true); }),
              "No CMSIS-DAP devices are attached matching VID C251, product text containing CMSIS-DAP")
        << "one id alone still needs the product text";
    // Once both ids are set the product text no longer counts, so it also leaves the message. The
    // ids are quoted as they were typed, with or without 0x.
    r.target.setUsbPid("0xF00F");
    EXPECT_EQ(message([&] { r.target.connect(QString(), true); }),
              "No CMSIS-DAP devices are attached matching VID C251, PID 0xF00F");
    r.target.setUsbPid("0xF002");
    r.target.connect(QString(), true);
    EXPECT_TRUE(r.target.isConnected()) << "both ids find a probe whose product text lacks CMSIS-DAP";
    r.target.disconnect();
  }
  {
    Rig r("A7");
    r.target.setConnectToSerialNumber("B9");
    EXPECT_EQ(message([&] { r.target.connect(QString(), true); }),
              "Cannot find CMSIS-DAP device matching serial number B9");
    EXPECT_FALSE(r.target.isConnected());
    r.target.setConnectToSerialNumber("A7");
    r.target.connect(QString(), true);
    EXPECT_EQ(r.target.connectedSerialNumber(), "A7");
    r.target.disconnect();
  }
  {
    Rig r;
    // A matching probe is attached, so this failure comes from the id text and not from an empty
    // bus.
    r.target.setUsbVid("zz");
    EXPECT_EQ(message([&] { r.target.connect(QString(), true); }),
              "The CMSIS-DAP VID \"zz\" is not a hexadecimal USB id");
  }
}

TEST(CMSISDAP, MemoryIsSplitAt1KBoundariesAndFillsEveryPacketBuffer)
{
  Rig r;
  r.target.connect(QString(), true);
  ARMDState *s = r.engine();
  // A 2-byte read one byte before a boundary: one DAP_Transfer for the
  // first byte, the second after the boundary.
  const uint8_t pair[2] = {0x5A, 0xC3};
  r.probe.model.writeBytes(0x200003FFu, 2, pair);
  uint8_t first = 0;
  // This first read gets the access size set up, so that the counts below cover only the 2-byte
  // read. It writes TAR too, which is why tarWrites is cleared after it.
  ASSERT_EQ(s->operations.ARMD_memReadBytes(s, 0x200003FFu, 1, &first), 1) << "CSW set for bytes";
  r.probe.tarWrites.clear();
  const int singles = r.probe.singleTransfers;
  uint8_t got[2] = {};
  EXPECT_EQ(s->operations.ARMD_memReadBytes(s, 0x200003FFu, 2, got), 2);
  EXPECT_EQ(got[0], 0x5A);
  EXPECT_EQ(got[1], 0xC3);
  // TAR auto-increment is only guaranteed within a 1 KB block. 0x200003FF is the last byte of one,
  // so the address has to be written again for 0x20000400.
  EXPECT_EQ(r.probe.tarWrites, (std::vector<uint32_t>{0x200003FFu, 0x20000400u}));
  EXPECT_EQ(r.probe.singleTransfers - singles, 2);

  // Words across three boundaries: TAR at each, block packets of 14 words,
  // four packets per USB write.
  std::vector<uint32_t> words(700);
  // The multiplier is odd, so each index gives a different word and a lost, repeated or swapped
  // word shows up in the comparison.
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = 0x9E3779B9u * uint32_t(i + 1);
  r.probe.packetsPerWrite.clear();
  r.probe.tarWrites.clear();
  const int blocksBefore = r.probe.blockTransfers;
  EXPECT_EQ(s->operations.ARMD_memWriteWords(s, 0x20000200u, int(words.size()), words.data()), int(words.size()));
  std::vector<uint32_t> model(words.size());
  ASSERT_TRUE(r.probe.model.readBytes(0x20000200u, uint32_t(4 * model.size()), reinterpret_cast<uint8_t *>(model.data())));
  EXPECT_EQ(model, words);
  // 700 words are 0xAF0 bytes and end at 0x20000CF0. The first piece has only 0x200 bytes up to
  // the boundary at 0x20000400, and each later piece starts on a 1 KB boundary.
  EXPECT_EQ(r.probe.tarWrites, (std::vector<uint32_t>{0x20000200u, 0x20000400u, 0x20000800u, 0x20000C00u}));
  // The largest group equals the model's packetCount: no write exceeds the probe's buffers and at
  // least one fills them.
  EXPECT_EQ(*std::max_element(r.probe.packetsPerWrite.begin(), r.probe.packetsPerWrite.end()), 4);
  // 128, 256, 256 and 60 words in packets of at most 14.
  EXPECT_EQ(r.probe.blockTransfers - blocksBefore, 10 + 19 + 19 + 5);
  std::vector<uint32_t> back(words.size());
  EXPECT_EQ(s->operations.ARMD_memReadWords(s, 0x20000200u, int(back.size()), back.data()), int(back.size()));
  EXPECT_EQ(back, words);

  // Halfwords and bytes on their lanes.
  const uint16_t halves[5] = {0x1122, 0x3344, 0x5566, 0x7788, 0x99AA};
  // Starting at 0x20001002 puts the first halfword in the upper half of its word, and the
  // following ones alternate between lower and upper.
  EXPECT_EQ(s->operations.ARMD_memWriteHalfwords(s, 0x20001002u, 5, halves), 5);
  uint16_t halvesBack[5] = {};
  ASSERT_TRUE(r.probe.model.readBytes(0x20001002u, 10, reinterpret_cast<uint8_t *>(halvesBack)));
  EXPECT_EQ(std::memcmp(halves, halvesBack, 10), 0);
  // Without clearing, the values from the direct read above would let a read that stores nothing
  // pass.
  std::memset(halvesBack, 0, sizeof halvesBack);
  EXPECT_EQ(s->operations.ARMD_memReadHalfwords(s, 0x20001002u, 5, halvesBack), 5);
  EXPECT_EQ(std::memcmp(halves, halvesBack, 10), 0);
  r.target.disconnect();
}

TEST(CMSISDAP, PushedVerifyAndWaitRetries)
{
  Rig r;
  r.target.connect(QString(), true);
  ARMDState *s = r.engine();
  std::vector<uint32_t> words(300);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = uint32_t(i * 7 + 3);
  // The words go into the model directly, so the verify is judged against data that did not pass
  // through the probe's write path.
  r.probe.model.writeBytes(0x20002300u, uint32_t(4 * words.size()), reinterpret_cast<const uint8_t *>(words.data()));
  EXPECT_EQ(s->operations.ARMD_memVerifyWords(s, 0x20002300u, int(words.size()), words.data()), 1);
  // Flips one bit in the host's copy only. Word 290 is at 0x20002788, past the 1 KB boundary at
  // 0x20002400, so the mismatch comes late in the run and still has to be reported.
  words[290] ^= 0x100;
  EXPECT_EQ(s->operations.ARMD_memVerifyWords(s, 0x20002300u, int(words.size()), words.data()), 0);
  EXPECT_EQ(r.probe.wire.ctrlStat() & 0x10, 0u) << "STICKYCMP cleared after a mismatch";
  // Flipping the same bit again restores the word. The verify that follows shows that the earlier
  // mismatch leaves nothing behind that would fail a matching comparison.
  words[290] ^= 0x100;
  EXPECT_EQ(s->operations.ARMD_memVerifyWords(s, 0x20002300u, int(words.size()), words.data()), 1);

  // WAIT answers are retried inside the probe; the transfer still succeeds.
  const uint64_t waits = r.probe.wire.waitsGiven;
  r.probe.wire.injectWaits(6);
  std::vector<uint32_t> back(words.size());
  EXPECT_EQ(s->operations.ARMD_memReadWords(s, 0x20002300u, int(back.size()), back.data()), int(back.size()));
  EXPECT_EQ(back, words);
  // The host saw only a successful read; the difference in the counter shows that all six WAITs
  // were really given.
  EXPECT_EQ(r.probe.wire.waitsGiven - waits, 6u);

  // A bus fault ends the transfer early: -1 (sticky error), DAP_WriteABORT.
  const int aborts = r.probe.count(0x08);
  r.probe.wire.injectBusFault();
  EXPECT_EQ(s->operations.ARMD_memReadWords(s, 0x20002300u, 4, back.data()), -1);
  EXPECT_GT(r.probe.count(0x08), aborts);
  EXPECT_EQ(CMSISDAP_transferFaulted, 0) << "cleared by the sticky check";
  EXPECT_EQ(s->operations.ARMD_memReadWords(s, 0x20002300u, 4, back.data()), 4) << "the port works after the abort";
  r.target.disconnect();
}

TEST(CMSISDAP, ChainConfigurationAndItsLimit)
{
  Rig r;
  r.probe.refuseSWD = true;
  r.target.connect(QString(), true);
  ARMDState *s = r.engine();
  ARMDConfig c = s->config();
  c.postDRDevices = 2;
  c.postIRBits = 9;
  c.preDRDevices = 1;
  c.preIRBits = 5;
  s->operations.ARMD_configure(s, &c);
  // The two devices on the post side share 9 IR bits, listed as 1 and 8, followed by the DAP's own
  // 4 and the pre side's 5. The DAP therefore has index 2.
  EXPECT_EQ(r.probe.jtagConfiguration, (std::vector<uint8_t>{1, 8, 4, 5}));
  EXPECT_EQ(CMSISDAP_probeInfo(s).dapIndex, 2);
  // 16 devices on each side plus the DAP itself make 33.
  c.postDRDevices = 16;
  c.preDRDevices = 16;
  EXPECT_EQ(message([&] { s->operations.ARMD_configure(s, &c); }), "Too many devices on JTAG scan chain");
  // Goes back to a chain of one device, so that disconnecting does not run with the rejected
  // configuration.
  c.postDRDevices = 0;
  c.preDRDevices = 0;
  c.postIRBits = 0;
  c.preIRBits = 0;
  s->operations.ARMD_configure(s, &c);
  r.target.disconnect();
}

#ifdef WIRE_PROGRAM
namespace {
// Reads lines of three fields, with the hexadecimal address first and the name last; other lines
// are skipped and a repeated name keeps its last address. A file that cannot be opened gives an
// empty map, which the caller's first assertion catches.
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
} // namespace

TEST(CMSISDAP, DownloadsAProgramAndRunsItToABreakpoint)
{
  const auto syms = symbols();
  ASSERT_TRUE(syms.count("reached_end") && syms.count("fibonacci")) << "symbols of " WIRE_PROGRAM;
  QFile image(WIRE_PROGRAM ".bin");
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  const QByteArray code = image.readAll();
  Rig r;
  r.target.connect(QString(), true);
  ASSERT_TRUE(r.target.isConnected());
  r.target.writeBytes(0, unsigned(code.size()), reinterpret_cast<const unsigned char *>(code.constData()));
  std::vector<uint8_t> inModel(size_t(code.size()));
  ASSERT_TRUE(r.probe.model.readBytes(0, uint32_t(inModel.size()), inModel.data()));
  ASSERT_EQ(std::memcmp(inModel.data(), code.constData(), inModel.size()), 0);
  ARMDState *s = r.engine();
  // The division rounds down, so up to 3 trailing bytes are left out of the word verify; the byte
  // comparison above has covered them.
  std::vector<uint32_t> expected(size_t(code.size() / 4));
  std::memcpy(expected.data(), code.constData(), 4 * expected.size());
  EXPECT_EQ(s->operations.ARMD_memVerifyWords(s, 0, int(expected.size()), expected.data()), 1);

  ARMv7MDebugInterface *debug = r.target.debugInterface();
  ASSERT_NE(debug, nullptr);
  uint32_t vectors[2] = {};
  std::memcpy(vectors, code.constData(), 8);
  // The program is entered without a reset, so the test does what a reset would: stack pointer
  // from the first vector, PC from the second. Bit 0 of the vector only marks Thumb code and is
  // removed from the PC; the Thumb state is set through bit 24 of xPSR in register 16.
  debug->writeRegister(13, vectors[0]);
  debug->writeRegister(15, vectors[1] & ~1u);
  debug->writeRegister(16, 0x01000000u);
  const uint32_t stop = syms.at("reached_end") & ~1u;
  std::unique_ptr<ARMBreakpoint> bp(debug->setHardwareBreakpoint(stop, 2, 0, 0xFFFFFFFFu, 0, 4));
  bp->apply();
  debug->go();
  ASSERT_TRUE(debug->waitForDebugState(30000));
  ARMRegisters cache(false);
  // Drops register values held from before the run, so that the PC compared below is read from the
  // stopped core.
  debug->invalidateRegisters();
  debug->readRegister(15, cache);
  EXPECT_EQ(cache.values[15], stop);
  uint32_t f47 = 0;
  unsigned char bytes[4] = {};
  // Element 47 of an array of 4-byte words, at offset 188. 2971215073 is the 47th Fibonacci
  // number, the largest that fits in 32 unsigned bits.
  ASSERT_TRUE(r.target.readBytes(syms.at("fibonacci") + 47 * 4, 4, bytes));
  std::memcpy(&f47, bytes, 4);
  EXPECT_EQ(f47, 2971215073u);
  // Destroys the breakpoint while the target is still connected.
  bp.reset();
  r.target.disconnect();
}
#endif

// The CMSIS-DAP target takes "adiv5_fast_delay_cycles" from a target
// script; other names go to the debug interface.
TEST(CMSISDAP, TheFastDelayCyclesPropertyIsTakenFromATargetScript)
{
  Rig r;
  r.helper.target = &r.target; // "TargetInterface" in the scripts
  r.target.prepareConnection();
  r.target.connect(QString(), true);
  ASSERT_TRUE(r.target.isConnected());
  r.helper.properties[QStringLiteral("target_reset_script")] =
      QStringLiteral("TargetInterface.setDebugInterfaceProperty(\"adiv5_fast_delay_cycles\", 33); 1");
  // prepareConnection is called again after each change of the script property, before the reset
  // that is to run the new script.
  r.target.prepareConnection();
  const QString failure = message([&] { r.target.reset(true, false); });
  EXPECT_EQ(failure, QStringLiteral("(no exception)"));
  // The script's value arrives in the host's engine record, which shows that the target handled
  // the name itself.
  EXPECT_EQ(r.engine()->pipelineIdleClocks, 33);
  r.helper.properties[QStringLiteral("target_reset_script")] =
      QStringLiteral("TargetInterface.setDebugInterfaceProperty(\"no_such\", 1); 1");
  r.target.prepareConnection();
  // Looks for the text anywhere in the message, so wording that the script layer puts around it
  // does not matter.
  EXPECT_NE(message([&] { r.target.reset(true, false); }).indexOf("cannot set debug interface property : no_such"), -1);
  r.target.disconnect();
}
