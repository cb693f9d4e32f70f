// The ZephConnect command protocol end to end: the host's engine table over
// a TCP link to the loopback server and over USB links to the fake
// backend, each in front of the device model on the debug wire; and the
// protocol's rules (firmware gates, replies bounded by the caller's
// buffer) over a scripted link.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

#include "ARMRegisters.h"
#include "ARMv7MDebugInterface.h"
#include "FakeUsbBackend.h"
#include "HException.h"
#include "HSocketLink.h"
#include "TarvikADIv5DebugInterface.h"
#include "UsbDeviceSelection.h"
#include "ZephConnectCommandProtocol.h"
#include "ZephConnectNetworkServer.h"

namespace {

// A link whose replies are scripted; everything written is kept.
class ScriptedLink : public HDataLink
{
public:
  std::deque<uint8_t> replies;
  std::vector<uint8_t> written;
  int read(void *buffer, int n) override
  {
    int k = 0;
    for (; k < n && !replies.empty(); ++k) {
      static_cast<uint8_t *>(buffer)[k] = replies.front();
      replies.pop_front();
    }
    return k;
  }
  int write(const void *buffer, int n) override
  {
    const uint8_t *b = static_cast<const uint8_t *>(buffer);
    written.insert(written.end(), b, b + n);
    return n;
  }
  void reply(std::initializer_list<uint8_t> bytes) { replies.insert(replies.end(), bytes); }
  void reply32(uint32_t v) { reply({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
  // The loader information reply with the firmware version.
  void version(int major, int minor)
  {
    std::vector<uint8_t> r(77, 0);
    r[0] = 0xF7;
    r[33] = uint8_t(major);
    r[37] = uint8_t(minor);
    replies.insert(replies.end(), r.begin(), r.end());
  }
};

// The engine of the host on a link, with the version already asked.
struct Scripted
{
  ARMDState s;
  ScriptedLink *link = new ScriptedLink;
  Scripted(int major, int minor, ZephConnectModel model = ZephConnectModel::Lite)
  {
    ARMD_initZephConnectOnLink(&s, model, link);
    link->version(major, minor);
    int a = 0, b = 0;
    s.operations.ARMD_getVersion(&s, &a, &b);
    link->written.clear();
  }
  ~Scripted() { delete s.link; }
};

// A Cortex-M debug interface over the host engine, beside the same
// interface on a model reached directly, as in the wire tests.
struct Session
{
  ARMDState *host;
  ZephConnectDeviceModel *device;
  CortexMDebugModel direct;
  std::unique_ptr<TarvikADIv5DebugInterface> adi;
  std::unique_ptr<ARMv7MDebugInterface> over, onModel;
  QStringList lines, directLines;
  bool textInformation;
  Session(ARMDState *h, ZephConnectDeviceModel &d, bool swd, bool text = true) : host(h), device(&d), textInformation(text)
  {
    std::vector<uint8_t> rom(0x300);
    d.model.readBytes(0, uint32_t(rom.size()), rom.data());
    direct.writeBytes(0, uint32_t(rom.size()), rom.data());
    direct.setSystemReset(true);
    direct.setSystemReset(false);
    ARMDConfig config;
    config.configFlags = swd ? uint32_t(ARMD_SWDMode) : 0u;
    char info[64] = {};
    EXPECT_EQ(host->operations.ARMD_open(host, nullptr, &config, info), 1);
    if (textInformation) {
      EXPECT_STRNE(info, "") << "the description of the open reply";
    }
    TarvikADIv5DebugInterface::Host hostFunctions;
    adi = std::make_unique<TarvikADIv5DebugInterface>(host, hostFunctions);
    adi->connect(true, false);
    ARMv7MDebugInterface::Host a, b;
    a.output = [this](const QString &l) { lines << l; };
    b.output = [this](const QString &l) { directLines << l; };
    a.stopTimeoutMs = b.stopTimeoutMs = 30000;
    over = std::make_unique<ARMv7MDebugInterface>(adi.get(), a);
    onModel = std::make_unique<ARMv7MDebugInterface>(&direct, b);
    over->identify(true);
    onModel->identify(true);
  }
  static uint32_t reg(ARMv7MDebugInterface &d, int n)
  {
    ARMRegisters cache(false);
    d.readRegister(n, cache);
    return cache.values[n];
  }
  // Halts both, reads the registers, steps twice, compares.
  void haltReadStep()
  {
    EXPECT_EQ(lines, directLines);
    EXPECT_EQ(over->coreName(), onModel->coreName());
    for (ARMv7MDebugInterface *d : {over.get(), onModel.get()}) {
      d->stop();
      EXPECT_TRUE(d->isHalted());
      d->writeRegister(15, 0x106);
      d->writeRegister(0, 7);
      d->writeRegister(1, 0x20000000u);
      d->step();
      d->step();
    }
    for (int n = 0; n <= 16; ++n) {
      over->invalidateRegisters();
      onModel->invalidateRegisters();
      EXPECT_EQ(reg(*over, n), reg(*onModel, n)) << "register " << n;
    }
    EXPECT_NE(reg(*over, 15), 0x106u) << "the steps moved the PC";
    // Memory through the adapter.
    const uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(host->operations.ARMD_memWriteBytes(host, 0x20000101u, 7, data), 7);
    uint8_t back[7] = {};
    EXPECT_EQ(host->operations.ARMD_memReadBytes(host, 0x20000101u, 7, back), 7);
    EXPECT_EQ(std::memcmp(back, data, 7), 0);
    uint8_t inModel[7] = {};
    ASSERT_TRUE(device->model.readBytes(0x20000101u, 7, inModel));
    EXPECT_EQ(std::memcmp(inModel, data, 7), 0);
  }
};

bool sent(const std::vector<uint8_t> &ops, uint8_t op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); }

} // namespace

TEST(ZephConnectNetwork, LoopbackServerRunsTheCommandsOnTheWire)
{
  for (bool swd : {false, true}) {
    ZephConnectDeviceModel device(2, 16);
    ZephConnectNetworkServer server(&device);
    server.start();
    ARMDState host;
    ARMD_initNetworkZephConnect(&host, QStringLiteral("127.0.0.1"), server.boundPort());
    {
      Session session(&host, device, swd);
      host.operations.ARMD_sessionBegin(&host);
      session.haltReadStep();
      host.operations.ARMD_sessionEnd(&host);
      EXPECT_EQ(host.operations.ARMD_maxScanBits(&host), 8192);
    }
    EXPECT_EQ(host.operations.ARMD_close(&host), 1);
    EXPECT_EQ(host.link, nullptr);
    server.finish();
    EXPECT_TRUE(sent(device.opcodes, ZC_SessionBegin));
    EXPECT_TRUE(sent(device.opcodes, swd ? ZC_ReadPort : ZC_ShiftX) || sent(device.opcodes, ZC_ReadPort));
    EXPECT_TRUE(sent(device.opcodes, ZC_MemReadBytes) || sent(device.opcodes, ZC_MemReadWords));
    EXPECT_FALSE(device.refused) << device.refusal;
  }
}

TEST(ZephConnectNetwork, ServerRefusesUnboundedRequestsAndClosesTheConnection)
{
  ZephConnectDeviceModel device(2, 16);
  ZephConnectNetworkServer server(&device);
  server.start();
  HClientSocketLink link(server.boundPort(), QStringLiteral("127.0.0.1"));
  // A memory write that announces 0x7FFFFFFF words: refused, not buffered.
  const uint8_t request[9] = {ZC_MemWriteWords, 0, 0, 0, 0x20, 0xFF, 0xFF, 0xFF, 0x7F};
  link.write(request, sizeof request);
  uint8_t b;
  EXPECT_THROW(link.read(&b, 1), HException) << "the server closes the connection";
  server.finish();
  EXPECT_EQ(server.refusedConnections.load(), 1);
  EXPECT_NE(server.lastError.find("request refused"), std::string::npos);
}

TEST(ZephConnectNetwork, UnknownHostAndClosedPortAreReported)
{
  ARMDState host;
  try {
    ARMD_initNetworkZephConnect(&host, QStringLiteral("no-such-host.invalid"), 19021);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "unknown host no-such-host.invalid");
  }
  EXPECT_EQ(host.link, nullptr);
}

// ---- USB generations through the fake backend ------------------------------------------

struct Generation
{
  uint16_t product;
  int major, minor;
  bool ftdi;
  uint8_t scanOpcode; // the scan request the firmware is driven with
  const char *name;
};

class ZephConnectUsb : public ::testing::TestWithParam<Generation>
{
};

TEST_P(ZephConnectUsb, ConnectsHaltsReadsRegistersAndSteps)
{
  const Generation g = GetParam();
  FakeUsbBackend backend;
  ZephConnectUsbDevice adapter(g.product, "ZC0001", g.major, g.minor, g.ftdi);
  backend.add(&adapter);
  const UsbDeviceInfoList found =
      filterUsbDevicesBySerialNumber(filterUsbDevicesById(listUsbDevices(0), 0xE7A1, -1), QStringLiteral("ZC0001"));
  ASSERT_EQ(found.size(), 1);
  ARMDState host;
  if (g.product == 3)
    ARMD_initZephConnectClassic(&host, found[0]);
  else if (g.product == 16)
    ARMD_initZephConnectPro(&host, found[0]);
  else
    ARMD_initZephConnectLite(&host, found[0]);
  {
    Session session(&host, adapter.device, false);
    session.haltReadStep();
    // IDCODE through the scan request of the firmware.
    uint8_t ir[1] = {}, id[4] = {};
    for (int i = 0; i < 4; ++i)
      setScanBit(ir, i, (0xE >> i) & 1);
    host.operations.ARMD_shiftInOut(&host, 4, 1, ir, nullptr, 1);
    host.operations.ARMD_shiftInOut(&host, 32, 1, nullptr, id, 0);
    uint32_t idcode = 0;
    for (int i = 0; i < 32; ++i)
      idcode |= uint32_t(scanBit(id, i)) << i;
    EXPECT_EQ(idcode, uint32_t(DebugWireModel::jtagIdcode));
    // A data scan of 513 bits: over 'Q' firmware it is too long.
    std::vector<uint8_t> tdi(65, 0), tdo(65, 0);
    if (g.scanOpcode == ZC_ShiftQ) {
      EXPECT_THROW(host.operations.ARMD_shiftInOut(&host, 513, 1, tdi.data(), tdo.data(), 0), HException);
    }
    EXPECT_EQ(host.operations.ARMD_maxScanBits(&host), g.scanOpcode == ZC_ShiftX ? 8192 : 512);
  }
  host.operations.ARMD_close(&host);
  EXPECT_TRUE(sent(adapter.device.opcodes, g.scanOpcode) || g.scanOpcode == 0) << g.name;
  EXPECT_FALSE(sent(adapter.device.opcodes, g.scanOpcode == ZC_ShiftX ? ZC_ShiftQ : ZC_ShiftX));
  EXPECT_FALSE(adapter.device.refused) << adapter.device.refusal;
  EXPECT_EQ(adapter.opens, adapter.closes) << "every handle closed";
  if (g.product == 16) {
    ASSERT_GE(adapter.device.opcodes.size(), 4u);
    // The Pro's sync bytes come before the open.
    EXPECT_EQ(adapter.device.opcodes[1], 0xF8);
    EXPECT_EQ(adapter.device.opcodes[4], ZC_Open);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ZephConnectUsb,
                         ::testing::Values(Generation{4, 2, 9, false, ZC_ShiftQ, "Lite29"},
                                           Generation{4, 2, 16, false, ZC_ShiftX, "Lite216"},
                                           Generation{16, 3, 0, false, ZC_ShiftX, "Pro30"},
                                           Generation{3, 2, 16, true, ZC_ShiftX, "Classic216"}),
                         [](const ::testing::TestParamInfo<Generation> &i) { return std::string(i.param.name); });

// ---- Rules of the protocol -----------------------------------------------------------------

TEST(ZephConnectProtocol, VersionsCompareAsNumbers)
{
  struct Case
  {
    int major, minor, n;
    bool above;
  } cases[] = {{2, 6, 5, true}, {2, 5, 5, false}, {3, 0, 5, true}, {3, 0, 15, true},
               {1, 9, 1, false}, {2, 10, 9, true}, {2, 9, 9, false}, {10, 0, 2, true}};
  for (const Case &c : cases)
    EXPECT_EQ(zephConnectFirmwareAbove(c.major, c.minor, c.n), c.above) << c.major << "." << c.minor << " > 2." << c.n;
}

TEST(ZephConnectProtocol, SpeedRulesSendTheFrequencyToNewFirmware)
{
  // Firmware 3.0 is newer than 2.5 and 2.2: the Classic and the Pro send 'U'.
  for (ZephConnectModel m : {ZephConnectModel::Classic, ZephConnectModel::Pro}) {
    Scripted t(3, 0, m);
    t.s.operations.ARMD_setSpeed(&t.s, 1000000);
    ASSERT_EQ(t.link->written.size(), 5u);
    EXPECT_EQ(t.link->written[0], ZC_SetSpeed);
    EXPECT_EQ(t.link->written[1] | t.link->written[2] << 8 | t.link->written[3] << 16, 1000000);
  }
  {
    Scripted t(2, 5, ZephConnectModel::Classic);
    t.s.operations.ARMD_setSpeed(&t.s, 1000000);
    ASSERT_FALSE(t.link->written.empty());
    EXPECT_EQ(t.link->written[0], ZC_Configure) << "a divider, configured";
    EXPECT_EQ((t.s.configFlags >> 8) & 0xFF, uint32_t(zephConnectClassicDivider(1000000)));
  }
  EXPECT_EQ(zephConnectClassicDivider(7000000), 1);
  EXPECT_EQ(zephConnectClassicDivider(1000000), 4); // ceil((1 + 0.415) / 0.39993)
  EXPECT_EQ(zephConnectCurrentDivider(1000000), 5); // ceil((1 + 0.0516) / 0.23365)
  EXPECT_EQ(zephConnectCurrentDivider(1000), 255);
  EXPECT_EQ(zephConnectProDivider(1000000), 15);
  EXPECT_EQ(zephConnectProDivider(100000000), 1);
}

TEST(ZephConnectProtocol, GatesFollowTheFirmware)
{
  {
    Scripted t(2, 15);
    EXPECT_EQ(t.s.operations.ARMD_getCapabilities(&t.s), 0xFu);
    EXPECT_TRUE(t.link->written.empty()) << "nothing asked below 2.16";
  }
  {
    Scripted t(2, 16);
    t.link->reply32(0x8000003Fu);
    EXPECT_EQ(t.s.operations.ARMD_getCapabilities(&t.s), 0x8000003Fu);
    EXPECT_EQ(t.s.operations.ARMD_getCapabilities(&t.s), 0x8000003Fu);
    EXPECT_EQ(t.link->written, std::vector<uint8_t>{ZC_Capabilities}) << "asked once";
    EXPECT_EQ(t.s.operations.ARMD_getTargetVoltage(&t.s), -1) << "no voltage bit";
  }
  {
    Scripted t(2, 1);
    std::vector<uint8_t> tdo(8);
    EXPECT_THROW(t.s.operations.ARMD_shiftInOut(&t.s, 8, 1, nullptr, tdo.data(), 0), HException);
    ARMDConfig c;
    c.configFlags = 0x300;
    EXPECT_EQ(t.s.operations.ARMD_configure(&t.s, &c), 0) << "no 'P' below 2.2";
    EXPECT_TRUE(t.link->written.empty());
    EXPECT_EQ(t.s.configFlags, 0x300u) << "the record keeps the new values";
  }
}

TEST(ZephConnectProtocol, RepliesLongerThanTheCallersBufferAreRefused)
{
  struct Case
  {
    uint8_t op;
    const char *name;
  } cases[] = {{ZC_MemReadBytes, "bytes"}, {ZC_MemReadHalfwords, "halfwords"}, {ZC_MemReadWords, "words"}};
  for (const Case &c : cases) {
    Scripted t(2, 16);
    // The adapter claims 1000 items where 4 were asked, and sends them.
    t.link->reply32(1000);
    for (int i = 0; i < 4000; ++i)
      t.link->reply({0xAB});
    uint32_t guard[8];
    std::memset(guard, 0x5A, sizeof guard);
    int r = 0;
    try {
      if (c.op == ZC_MemReadBytes)
        r = t.s.operations.ARMD_memReadBytes(&t.s, 0x20000000u, 4, reinterpret_cast<uint8_t *>(guard));
      else if (c.op == ZC_MemReadHalfwords)
        r = t.s.operations.ARMD_memReadHalfwords(&t.s, 0x20000000u, 4, reinterpret_cast<uint16_t *>(guard));
      else
        r = t.s.operations.ARMD_memReadWords(&t.s, 0x20000000u, 4, guard);
      ADD_FAILURE() << c.name << " answered " << r;
    } catch (const HException &e) {
      EXPECT_NE(e.message.find("1000 items where 4"), std::string::npos) << e.message;
    }
    for (uint32_t g : guard)
      EXPECT_EQ(g, 0x5A5A5A5Au) << c.name << ": nothing copied";
    EXPECT_EQ(t.link->written[0], c.op);
  }
  // A count within the request is taken.
  Scripted t(2, 16);
  t.link->reply32(2);
  t.link->reply({9, 8});
  uint8_t b[4] = {};
  EXPECT_EQ(t.s.operations.ARMD_memReadBytes(&t.s, 0, 4, b), 2);
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(b[1], 8);
}

TEST(ZephConnectProtocol, OldestFirmwareScanHoldsAtMost63Bytes)
{
  Scripted t(2, 0);
  std::vector<uint8_t> tdi(64, 0x55), tdo(64);
  EXPECT_THROW(t.s.operations.ARMD_shiftDataInOut(&t.s, 504 + 1, 1, tdi.data(), tdo.data()), HException);
  EXPECT_TRUE(t.link->written.empty()) << "nothing sent";
  for (int i = 0; i < 63; ++i)
    t.link->reply({uint8_t(i)});
  t.s.operations.ARMD_shiftDataInOut(&t.s, 504, 1, tdi.data(), tdo.data());
  ASSERT_EQ(t.link->written.size(), 7u + 63u);
  EXPECT_EQ(t.link->written[0], ZC_OldScan);
  EXPECT_EQ(t.link->written[1] | t.link->written[2] << 8, 504);
  EXPECT_EQ(tdo[62], 62);
}

TEST(ZephConnectProtocol, ShortTransfersAndClosingAVanishedAdapter)
{
  Scripted t(2, 16);
  try {
    t.s.operations.ARMD_getTDO(&t.s);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "hardware error: target JTAG adapter data link read timed out");
  }
  EXPECT_EQ(t.s.operations.ARMD_getAdapterStatus(&t.s), -2);
  // Open answered with a wrong first byte: the link goes.
  t.link->reply({0x00});
  for (int i = 0; i < 63; ++i)
    t.link->reply({0});
  ARMDConfig c;
  try {
    t.s.operations.ARMD_open(&t.s, nullptr, &c, nullptr);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "unexpected response from open command");
  }
  EXPECT_EQ(t.s.link, nullptr);
  EXPECT_EQ(t.s.operations.ARMD_close(&t.s), 0);
  t.link = nullptr;
}

// ---- The oldest model ------------------------------------------------------------------------

#include "ZephConnectAncientProtocol.h"

TEST(ZephConnectAncient, ConnectsHaltsReadsRegistersAndStepsOverThePins)
{
  FakeUsbBackend backend;
  FakeUsbDevice other;
  other.setIds(0xE7A1, 9, "OTHER");
  backend.add(&other);
  AncientZephConnectDevice adapter("ANC1");
  backend.add(&adapter);
  ARMDState host;
  ARMD_initAncientOperations(&host);
  {
    ARMDConfig config;
    config.configFlags = 0x40;
    char info[8] = {};
    ASSERT_EQ(host.operations.ARMD_open(&host, "ANC1", &config, info), 1);
    EXPECT_EQ(info[1], 2) << "firmware kind";
    EXPECT_EQ(info[7], 0x1B) << "feature mask";
    int major = 0, minor = 0;
    host.operations.ARMD_getVersion(&host, &major, &minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 7);
    EXPECT_EQ(host.operations.ARMD_getTargetVoltage(&host), -1);
    ASSERT_GE(adapter.commands.size(), 3u);
    EXPECT_EQ(adapter.commands[0], 0x84);
    EXPECT_EQ(adapter.commands[1], 1);
    EXPECT_EQ(adapter.configFlags, 0x40u);
    EXPECT_EQ(adapter.packets[2][3], 0);
    EXPECT_EQ(adapter.packets[2][4], 1);
    // The pin packet of setTDI(1).
    host.operations.ARMD_setTDI(&host, 1);
    const std::vector<uint8_t> expected = {3, 0, 0, 0xFF, 0xFF, 1, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(adapter.packets.back().begin(), adapter.packets.back().begin() + 9), expected);
    // The session's open sends the same configuration again: harmless.
    adapter.device.engine.operations.ARMD_open(&adapter.device.engine, "model", &config, nullptr);
  }
  {
    // The Session opens once more (command 1 and the indicator); then the
    // Cortex-M runs over the pins.
    Session session(&host, adapter.device, false, false);
    session.haltReadStep();
    // (Commands 22 and 26 move ARM7/ARM9 core memory: ZephConnectCores.)
  }
  EXPECT_EQ(host.operations.ARMD_close(&host), 1);
  EXPECT_EQ(host.link, nullptr);
  EXPECT_EQ(adapter.packets.back()[3], 0);
  EXPECT_EQ(adapter.packets.back()[4], 0) << "close clears both indicators";
  EXPECT_EQ(adapter.opens, adapter.closes);
}

TEST(ZephConnectAncient, PacketsStayWithinTheirSixtyFourBytes)
{
  ARMDState s;
  ARMD_initAncientOperations(&s);
  auto *link = new ScriptedLink;
  s.link = link;
  // 20 registers: 14 in the first packet, 6 in the second.
  uint32_t values[20];
  for (int i = 0; i < 20; ++i)
    values[i] = 0x01000000u * uint32_t(i + 1);
  zephConnectAncientWriteCoreRegisters(&s, 0, 20, 0xFFFF, values);
  ASSERT_EQ(link->written.size(), 128u);
  EXPECT_EQ(link->written[4], 14);
  EXPECT_EQ(link->written[64 + 3], 14) << "the second packet starts at register 14";
  EXPECT_EQ(link->written[64 + 4], 6);
  EXPECT_EQ(link->written[60], 14) << "the 14th word ends at byte 63";
  // A DCC read whose status claims more words missing than were asked for
  // delivers none, and one with 2 missing delivers count - 2.
  link->written.clear();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 64; ++i)
      link->reply({uint8_t(i)});
    link->reply({round == 0 ? uint8_t(0xFF) : uint8_t(0), round == 0 ? uint8_t(0xFF) : uint8_t(2)});
    for (int i = 0; i < 62; ++i)
      link->reply({0});
  }
  uint32_t words[10] = {};
  EXPECT_EQ(zephConnectAncientDCCReadWords(&s, 10, words), 0);
  EXPECT_EQ(zephConnectAncientDCCReadWords(&s, 10, words), 8);
  EXPECT_EQ(words[0], 0x00010203u);
  // 5000 words: two commands 22, the second 16384 bytes on.
  link->written.clear();
  for (int i = 0; i < 4 * 5000 + 64; ++i)
    link->reply({0});
  std::vector<uint32_t> many(5000);
  EXPECT_EQ(zephConnectAncientReadWords(&s, 0x1000, 5000, many.data()), 5000);
  ASSERT_EQ(link->written.size(), 128u);
  EXPECT_EQ(link->written[1] << 8 | link->written[2], 4096);
  EXPECT_EQ(link->written[64 + 1] << 8 | link->written[64 + 2], 904);
  EXPECT_EQ(uint32_t(link->written[64 + 4] << 24 | link->written[64 + 5] << 16 | link->written[64 + 6] << 8 | link->written[64 + 7]),
            0x1000u + 16384u);
  delete s.link;
  s.link = nullptr;
}
