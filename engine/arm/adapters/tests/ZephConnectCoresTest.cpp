// The ZephConnect command protocol's core commands: the ARM7/ARM9
// EmbeddedICE, chain-1, memory and comms-channel commands, the XScale
// commands, the Cortex-A/R and ARM11 groups and the SWO capture.  The
// debug interfaces run over a ZephConnect on the fake USB backend whose
// device executes every request on its own engine in front of the wire
// model of the core; the requests' bytes are checked against the
// protocol's layouts on a scripted link.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <cstring>
#include <deque>
#include <memory>

#include "ARM11ScanChainModel.h"
#include "ARMBaseSimulator.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "EmbeddedICEModel.h"
#include "FakeUsbBackend.h"
#include "HDataLink.h"
#include "HException.h"
#include "TarvikARM11DebugInterface.h"
#include "TarvikARMDIDebugInterface.h"
#include "TarvikARMv7ARDebugInterface.h"
#include "TarvikARMv7MDebugInterface.h"
#include "TarvikARMXScaleDebugInterface.h"
#include "UsbDeviceSelection.h"
#include "XScaleDebugModel.h"
#include "ZephConnectAncientProtocol.h"
#include "ZephConnectCommandProtocol.h"

namespace {

// Tells whether an opcode occurs at least once in a request log. It says nothing of how often or
// in what order requests went out, so a test that cares about position, such as the scan count of
// the ARM7/ARM9 test, searches the list itself.
bool sent(const std::vector<uint8_t> &opcodes, uint8_t op)
{
  return std::find(opcodes.begin(), opcodes.end(), op) != opcodes.end();
}

// A ZephConnect Lite on the fake backend with the firmware and
// capabilities given, and the host's engine table on it.
struct Adapter
{
  // The three members depend on each other in this order: the device is registered with the
  // backend by address, and the host holds a link to the device. The destructor's body closes that
  // link before any member is destroyed, so the device is still there when the close reaches it.
  FakeUsbBackend backend;
  ZephConnectUsbDevice usb;
  ARMDState host;
  // The core may be null: the SWO polling test passes nullptr and works on the model the device
  // carries itself. Capabilities and core are both set before the open below, so the open already
  // meets the adapter the test describes.
  Adapter(int major, int minor, uint32_t capabilities, ARMDPinPort *core) : usb(4, "ZC0046", major, minor)
  {
    usb.device.capabilities = capabilities;
    usb.device.attach(core);
    backend.add(&usb);
    // The device is looked up through the ordinary USB listing, first by id and then by the serial
    // number given to the constructor of usb, so the two strings have to stay equal. Anything but
    // exactly one match throws, because found[0] is used right after.
    const UsbDeviceInfoList found = filterUsbDevicesBySerialNumber(
        filterUsbDevicesById(listUsbDevices(0), 0xE7A1, -1), QStringLiteral("ZC0046"));
    if (found.size() != 1)
      throw HException("the fake adapter is not listed");
    ARMD_initZephConnectLite(&host, found[0]);
    ARMDConfig config;
    char info[64] = {};
    host.operations.ARMD_open(&host, nullptr, &config, info);
  }
  // A set link is taken as the sign that the adapter is open, so a host without one is left alone.
  // Tests built on Adapter need no close of their own, even when an ASSERT leaves the test early.
  ~Adapter()
  {
    if (host.link)
      host.operations.ARMD_close(&host);
  }
  // Returns the device's own list by reference, not a copy, so a reference taken early also shows
  // the requests made later.
  const std::vector<uint8_t> &opcodes() const { return usb.device.opcodes; }
};

// ---- ARM7TDMI and ARM926EJ-S ---------------------------------------------------------------

struct LegacyCase
{
  // Picks the wire model: false gives an ARM7TDMI, true an ARM926EJ-S. The debug interface is set
  // up from the same flag, so that the two sides agree on the core.
  bool arm926;
  int major, minor;
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
  // no dots or blanks, and must differ from case to case. That is why firmware 2.16 is spelled
  // 2_16.
  const char *name;
};

// The fixture holds no state. Models, adapters and logs are built inside the tests, so one case
// can't leave anything behind for the next.
class ZephConnectARMDI : public ::testing::TestWithParam<LegacyCase>
{
};

// r0 counts, r1 = 2 * r0, a store of r0 at 0x2000 each time round; a Thumb
// loop at 0x200.
void program(EmbeddedICEModel &model, bool thumb)
{
  const uint32_t arm[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.writeWord(0x100 + 4 * i, arm[i]);
  model.load(0x200, {0x00, 0x20, 0x01, 0x30, 0x41, 0x00, 0xFC, 0xE7}); // movs r0,#0; adds r0,#1; lsls r1,r0,#1; b
  ARMRegisters &r = model.machine().registerFile;
  // Entry 16 is the status register: supervisor mode with both interrupts masked, and bit 5, the
  // Thumb bit, added for the Thumb loop, which makes 0xF3. The bit has to agree with the start
  // address chosen below, or the core would take the code at that address for the other
  // instruction set.
  r.values[16] = 0x000000D3u | (thumb ? 0x20u : 0u);
  // Gives every register from r0 to r12 its own value, 0x01010101 for r0 up to 0x0D0D0D0D for r12,
  // so a register read from the wrong slot shows up as a mismatch. The stop test also uses the
  // value of r0 to prove that the loop has run.
  for (int i = 0; i <= 12; ++i)
    r.setRegisterValue(i, 0x01010101u * uint32_t(i + 1));
  r.setRegisterValue(13, 0x8000);
  r.setRegisterValue(14, 0x1230);
  r.setRegisterValue(15, thumb ? 0x200 : 0x100);
  // These two belong to modes the program isn't in, so they are written straight to their banked
  // slots. A register save that took just the current mode's registers would miss them.
  r.values[ARMRegisters::bankedNumberInMode(13, 0x12)] = 0x7000;        // sp_irq
  r.values[ARMRegisters::bankedNumberInMode(8, 0x11)] = 0xF1F1F1F1u;    // r8_fiq
}

// Takes the host settings by value, so a caller can preset fields, as the debug handler test does,
// and the changes made here stay local. The log and the ARMDState are used through pointers and
// have to outlive the interface; the tests declare both ahead of it, so they are destroyed after
// it.
std::unique_ptr<TarvikARMDIDebugInterface> legacyInterface(ARMDState *host, bool arm926, QStringList *log,
                                                           ARMDIDebugInterface::Host h = {})
{
  if (arm926) {
    h.debugInterfaceType = ARMDIDebugInterface::ARM9TDI;
    h.coreType = 8;
  }
  h.stopTimeoutMs = 30000;
  h.output = [log](const QString &line) { *log << line; };
  return std::make_unique<TarvikARMDIDebugInterface>(host, h);
}

} // namespace

// The two firmware versions lie on either side of a limit: up to 2.7 the Thumb forms of the data
// bus commands go out as plain scans, above it they have requests of their own. The ARM7TDMI runs
// on both sides of it, the ARM926EJ-S on the newer side.
INSTANTIATE_TEST_SUITE_P(Cores, ZephConnectARMDI,
                         ::testing::Values(LegacyCase{false, 2, 16, "ARM7TDMI_2_16"},
                                           LegacyCase{true, 2, 16, "ARM926EJS_2_16"},
                                           LegacyCase{false, 2, 7, "ARM7TDMI_2_7"}),
                         [](const ::testing::TestParamInfo<LegacyCase> &i) { return std::string(i.param.name); });

// Stop, registers, memory at system speed and resume, in ARM and Thumb
// state, with the EmbeddedICE, chain-1 and block traffic as commands.
TEST_P(ZephConnectARMDI, StopsReadsRegistersAndMemoryThroughTheCommands)
{
  const LegacyCase c = GetParam();
  for (bool thumb : {false, true}) {
    SCOPED_TRACE(thumb ? "Thumb" : "ARM");
    EmbeddedICEModel::Options options;
    options.arm926 = c.arm926;
    EmbeddedICEModel model(options);
    program(model, thumb);
    // Fills 0x3000 to 0x309F with words that all differ: word i is 0xA5000000 plus i in each byte,
    // so the word at 0x3008 (i = 2) is 0xA7020202. A read that is off by a word or repeats a block
    // can't match.
    for (uint32_t i = 0; i < 40; ++i)
      model.writeWord(0x3000 + 4 * i, 0xA5000000u + i * 0x01010101u);
    // The core runs for a while before anything is connected, so that the stop finds a program in
    // progress and r0 has left its starting value.
    model.advance(333);
    Adapter adapter(c.major, c.minor, 0xC000000Fu, &model);
    QStringList log;
    auto debug = legacyInterface(&adapter.host, c.arm926, &log);
    debug->connect(true, false);
    EXPECT_EQ(debug->lastIdcode, c.arm926 ? EmbeddedICEModel::arm926Idcode : EmbeddedICEModel::arm7tdmiIdcode);
    // Index of the first EmbeddedICE write, taken as the end of the identification, which may scan
    // bit by bit. It has to be worked out between connect and stop: the scan count at the end
    // starts here. With no such write so far the index is the list's length at this moment, and
    // the count starts with the next request.
    const size_t firstICE =
        size_t(std::find(adapter.opcodes().begin(), adapter.opcodes().end(), uint8_t(ZC_WriteICE)) -
               adapter.opcodes().begin());
    debug->stop();
    ASSERT_TRUE(model.inDebugState());
    // Points at the model's own record of its registers at the stop, which is the reference for
    // what the interface reports. The record belongs to the latest stop, so the test asks for it
    // afresh after the second one.
    const uint32_t *expected = model.registersAtStop();
    // A reference to the interface's register block, not a copy: the change made to r0 further
    // down goes into this block, from which go() takes the values for the core.
    ARMRegisters &got = debug->coreRegisters();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(got.registerValue(i), expected[i]) << "r" << i;
    EXPECT_EQ(got.values[16], expected[16]);
    // 0x01010101 is the value program() gave r0. If it were still there, the comparison above
    // would prove little, since the core would have been caught before its first instruction.
    EXPECT_NE(expected[0], 0x01010101u) << "the program ran";
    EXPECT_EQ(got.values[ARMRegisters::bankedNumberInMode(13, 0x12)], 0x7000u);
    EXPECT_EQ(got.values[ARMRegisters::bankedNumberInMode(8, 0x11)], 0xF1F1F1F1u);

    // Memory: a read crossing the 14-word steps, bytes written and read
    // at odd addresses.
    std::vector<uint32_t> words(19);
    // With steps of 14 words, 19 words take one full step and one of 5, the second starting at
    // 0x3008 + 56 = 0x3040. An address that isn't moved on between the steps would show from word
    // 14 on.
    ASSERT_TRUE(debug->readWords(0x3008, 19, words.data()));
    for (uint32_t i = 0; i < 19; ++i)
      EXPECT_EQ(words[i], model.readWord(0x3008 + 4 * i)) << i;
    const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    // Seven bytes from an odd address touch two words. Byte 1 lands at 0x4001, so the first word
    // reads 0x03020100, with its lowest byte still the zero it held before, and bytes 4 to 7 fill
    // the next word as 0x07060504.
    ASSERT_TRUE(debug->writeBytes(0x4001, 7, bytes));
    EXPECT_EQ(model.readWord(0x4000), 0x03020100u);
    EXPECT_EQ(model.readWord(0x4004), 0x07060504u);
    uint8_t back[5] = {};
    ASSERT_TRUE(debug->readBytes(0x4003, 5, back));
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(back[4], 7);

    // Resumed with a changed r0, the program goes on with it.
    const uint32_t r0 = got.registerValue(0);
    // The jump of 1000 separates the two outcomes: a resume that lost the change would go on
    // counting from the old r0, one that wrote it back ends above r0 + 1000 after a single further
    // round.
    got.setRegisterValue(0, r0 + 1000);
    debug->go();
    EXPECT_FALSE(model.inDebugState());
    model.advance(40);
    debug->stop();
    EXPECT_GT(debug->coreRegisters().registerValue(0), r0 + 1000);
    // Bit 5 of the status register shows the instruction set at the second stop. The interface
    // works a halted core with ARM instructions even when it was stopped in Thumb state, so the
    // resume has to put the state back.
    EXPECT_EQ((model.registersAtStop()[16] & 0x20) != 0, thumb);

    const std::vector<uint8_t> &ops = adapter.opcodes();
    EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
    for (uint8_t op : {ZC_ScanChain1, ZC_WriteDataBus, ZC_ReadDataBus, ZC_RestartCore, ZC_WriteICE, ZC_ReadICE,
                       ZC_ReadBlock, ZC_WriteBlock, ZC_SaveContext, ZC_RestoreContext})
      EXPECT_TRUE(sent(ops, op)) << "opcode " << int(op);
    // The return to Thumb state reads the bus under the Thumb no-op: its
    // own request only above firmware 2.7 (the entry runs inside the save).
    if (thumb) {
      // Compares the minor version alone, which is enough because all the cases are firmware 2.x.
      // A case with another major version would need the full comparison.
      EXPECT_EQ(sent(ops, ZC_ReadDataBusThumb), c.minor > 7);
    }
    // After the identification no scan goes as bits: the chains are
    // driven by their commands (up to 2.7 the Thumb bus forms are scans).
    size_t scans = 0;
    // Counts the two opcodes that carry raw scans, from the first EmbeddedICE write to the end of
    // the list. The comparison yields 0 or 1, which is added to the count.
    for (size_t i = firstICE; i < ops.size(); ++i)
      scans += ops[i] == ZC_ShiftX || ops[i] == ZC_ShiftQ;
    // Holds in both directions: some scans are required for Thumb on 2.7, and a single one fails
    // the test for the other five combinations of case and state.
    EXPECT_EQ(scans > 0, thumb && c.minor <= 7) << scans << " scan requests";
  }
}

#ifdef ARM_DEBUG_HANDLER
// The debug handler answers over the comms channel: the DCC commands move
// its words.
TEST_P(ZephConnectARMDI, TheDebugHandlerTalksThroughTheCommsChannelCommands)
{
  const LegacyCase c = GetParam();
  EmbeddedICEModel::Options options;
  options.arm926 = c.arm926;
  EmbeddedICEModel model(options);
  program(model, false);
  // Sixteen words make the 64 bytes from 0x4000 to 0x403F, the same block that the CRC check
  // further down covers.
  for (uint32_t i = 0; i < 16; ++i)
    model.writeWord(0x4000 + 4 * i, 0x10203040u + i * 0x01010101u);
  Adapter adapter(c.major, c.minor, 0xC000000Fu, &model);
  QStringList log;
  ARMDIDebugInterface::Host h;
  h.useDebugHandler = true;
  h.handlerFile = ARM_DEBUG_HANDLER;
  h.handlerLoadAddress = "0x8000";
  auto debug = legacyInterface(&adapter.host, c.arm926, &log, h);
  // The order matters: the core has to be stopped before debugBegin() can hand over to the
  // handler. After it the core runs again, now inside the handler, which is why the model is
  // expected to be out of debug state while memory is still read through the interface.
  debug->connect(true, false);
  debug->stop();
  debug->debugBegin();
  ASSERT_EQ(debug->handlerState(), 1);
  EXPECT_FALSE(model.inDebugState()) << "the handler runs";
  uint32_t words[5];
  ASSERT_TRUE(debug->readWords(0x4004, 5, words));
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(words[i], model.readWord(0x4004 + 4 * i));
  const uint32_t out[3] = {0xAAAA0001u, 0xAAAA0002u, 0xAAAA0003u};
  ASSERT_TRUE(debug->writeWords(0x5000, 3, out));
  model.advance(100); // the handler stores the last word it was sent
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(model.readWord(0x5000 + 4 * i), out[i]);
  // The handler's CRC of a block against ours, then of a changed one.
  std::vector<uint8_t> block(64);
  // Builds the expected bytes from the model's words in little-endian order. Byte 17, for example,
  // comes from the word at 0x4010 (17 & ~3 = 16), shifted right by 8 * (17 & 3) = 8 bits.
  for (uint32_t i = 0; i < 64; ++i)
    block[i] = uint8_t(model.readWord(0x4000 + (i & ~3u)) >> (8 * (i & 3)));
  EXPECT_TRUE(debug->verifyMemory(0x4000, 64, block.data()));
  // One flipped bit in the local copy is enough; the target's memory stays as it is. Without this
  // second call, a check that accepts everything would pass.
  block[17] ^= 0x40;
  EXPECT_FALSE(debug->verifyMemory(0x4000, 64, block.data()));
  EXPECT_TRUE(sent(adapter.opcodes(), ZC_DCCWrite));
  EXPECT_TRUE(sent(adapter.opcodes(), ZC_DCCRead));
  EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
}
#endif

// ---- The oldest model ------------------------------------------------------------------------

// The oldest ZephConnect's 64-byte commands in front of the ARM7TDMI and
// ARM926EJ-S models: chain selection, EmbeddedICE, chain 1, core
// registers, blocks, words, halfwords and bytes as its commands.
TEST(ZephConnectAncientCores, StopsReadsRegistersAndMemoryThroughTheCommands)
{
  // Model, backend, device and host are all built anew in each round, so the command list examined
  // at the end belongs to one core.
  for (bool arm926 : {false, true}) {
    SCOPED_TRACE(arm926 ? "ARM926EJ-S" : "ARM7TDMI");
    EmbeddedICEModel::Options options;
    options.arm926 = arm926;
    EmbeddedICEModel model(options);
    program(model, false);
    for (uint32_t i = 0; i < 40; ++i)
      model.writeWord(0x3000 + 4 * i, 0xA5000000u + i * 0x01010101u);
    model.advance(333);
    FakeUsbBackend backend;
    AncientZephConnectDevice usb("ANC46");
    usb.device.attach(&model);
    backend.add(&usb);
    ARMDState host;
    // Fills the host's table with the oldest model's operations. It has to come before the open,
    // which is itself called through that table.
    ARMD_initAncientOperations(&host);
    // The oldest model learns the core's chain layout at open only, as the
    // target interface's configuration gives it.
    ARMDConfig config;
    config.configFlags = arm926 ? uint32_t(ARMD_ARM9Chain1) : 0u;
    char info[8] = {};
    // The serial number is the one given to the device above, and has to match it. This host isn't
    // wrapped in Adapter, so the test closes it itself at the end.
    ASSERT_EQ(host.operations.ARMD_open(&host, "ANC46", &config, info), 1);
    QStringList log;
    auto debug = legacyInterface(&host, arm926, &log);
    debug->connect(true, false);
    EXPECT_EQ(debug->lastIdcode, arm926 ? EmbeddedICEModel::arm926Idcode : EmbeddedICEModel::arm7tdmiIdcode);
    debug->stop();
    ASSERT_TRUE(model.inDebugState());
    const uint32_t *expected = model.registersAtStop();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(debug->coreRegisters().registerValue(i), expected[i]) << "r" << i;
    EXPECT_EQ(debug->coreRegisters().values[16], expected[16]);
    std::vector<uint32_t> words(19);
    ASSERT_TRUE(debug->readWords(0x3008, 19, words.data()));
    for (uint32_t i = 0; i < 19; ++i)
      EXPECT_EQ(words[i], model.readWord(0x3008 + 4 * i)) << i;
    const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(debug->writeBytes(0x4001, 7, bytes));
    EXPECT_EQ(model.readWord(0x4000), 0x03020100u);
    EXPECT_EQ(model.readWord(0x4004), 0x07060504u);

    // The engine's single-unit and word commands on the halted core.
    ARMDOperations &o = host.operations;
    const uint32_t out[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
    ASSERT_EQ(o.ARMD_writeWords(&host, 0x5000, 3, out), 1);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(model.readWord(0x5000 + 4 * i), out[i]);
    uint32_t back[3] = {};
    ASSERT_EQ(o.ARMD_readWords(&host, 0x5000, 3, back), 1);
    EXPECT_EQ(std::memcmp(back, out, sizeof out), 0);
    // Two halfwords from 0x5102 straddle a word boundary: 0xBEEF goes to the upper half of the
    // word at 0x5100, 0xCAFE to the lower half of the one at 0x5104. The checks look at just those
    // halves.
    const uint16_t halves[2] = {0xBEEF, 0xCAFE};
    ASSERT_EQ(o.ARMD_writeHalfwords(&host, 0x5102, 2, halves), 1);
    EXPECT_EQ(model.readWord(0x5100) >> 16, 0xBEEFu);
    EXPECT_EQ(model.readWord(0x5104) & 0xFFFF, 0xCAFEu);
    uint8_t b[3] = {};
    // Reads back part of the seven bytes written earlier through the interface. They start with 1
    // at 0x4001, so the three from 0x4002 are 2, 3 and 4.
    ASSERT_EQ(o.ARMD_readBytes(&host, 0x4002, 3, b), 1);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[2], 4);
    // Twenty-four bytes of the pattern at 0x3000, taken from the model's words lowest byte first.
    // The verify returns 1 for a match and 0 once a single bit of byte 9 is changed.
    std::vector<uint8_t> block(24);
    for (size_t i = 0; i < block.size(); ++i)
      block[i] = uint8_t(model.readWord(0x3000 + uint32_t(i & ~3u)) >> (8 * (i & 3)));
    EXPECT_EQ(o.ARMD_verifyBlock(&host, 0x3000, 24, block.data(), 0), 1);
    block[9] ^= 1;
    EXPECT_EQ(o.ARMD_verifyBlock(&host, 0x3000, 24, block.data(), 0), 0);
    EXPECT_EQ(o.ARMD_dccStatus(&host), 0) << "the stopped core has sent nothing";
    // Load- and store-multiple at debug speed (commands 17 and 18).
    const uint32_t three[3] = {0x0A0A0A0Au, 0x0B0B0B0Bu, 0x0C0C0C0Cu};
    // The multiple-register operations are called directly here, without the debug interface that
    // would otherwise prepare the scan chain. So chain 1 is selected and INTEST loaded first;
    // without that the data would not go to the core's data bus.
    o.ARMD_selectScanChain(&host, 1);
    o.ARMD_scanIR(&host, 0xC); // INTEST
    // The mask 0xE has bits 1, 2 and 3 set, so the three words go to r1, r2 and r3. The number of
    // bits set and the count have to agree.
    o.ARMD_writeCoreRegisters(&host, 0, 0xE, 3, three);
    uint32_t again[3] = {};
    o.ARMD_readCoreRegisters(&host, 0, 0xE, 3, again);
    EXPECT_EQ(std::memcmp(again, three, sizeof three), 0);
    // Resumed with a changed r0 (restart and data-bus commands), the
    // program goes on with it.
    const uint32_t r0 = debug->coreRegisters().registerValue(0);
    debug->coreRegisters().setRegisterValue(0, r0 + 1000);
    debug->go();
    EXPECT_FALSE(model.inDebugState());
    model.advance(40);
    debug->stop();
    EXPECT_GT(debug->coreRegisters().registerValue(0), r0 + 1000);
    // The command numbers that have to turn up somewhere in the whole round, from connect to the
    // second stop. This is why the direct calls above matter: a command that the interface itself
    // doesn't use would be missing without them.
    for (uint8_t command : {6, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 26, 27})
      EXPECT_TRUE(sent(usb.commands, command)) << "command " << int(command);
    EXPECT_EQ(o.ARMD_close(&host), 1);
  }
}

// ---- ARM11 --------------------------------------------------------------------------------------

// With the ARM11 capability the instruction transfers are requests of
// their own; without it the defaults drive the same core by scans.
TEST(ZephConnectARM11, HaltsReadsRegistersAndMemoryWithAndWithoutTheARM11Group)
{
  for (uint32_t capabilities : {0xC000003Fu, 0xC000000Fu}) {
    // The flag is derived from the capability mask itself, so the trace label and the opcode
    // checks at the end follow the mask when its values are changed.
    const bool group = (capabilities & ZC_CapARM11) != 0;
    SCOPED_TRACE(group ? "ARM11 requests" : "scans");
    ARM11ScanChainModel model;
    const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
    for (uint32_t i = 0; i < 6; ++i)
      model.store(0x100 + 4 * i, code[i]);
    // The branch offset counts words from the branch's own address plus 8: 0x3E * 4 + 8 = 0x100,
    // the start of the loop.
    model.store(0, 0xEA00003Eu); // b 0x100
    for (uint32_t i = 0; i < 8; ++i)
      model.store(0x3000 + 4 * i, 0xC0DE0000u + i);
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = 0xD3;
    for (int i = 0; i <= 12; ++i)
      r.setRegisterValue(i, 0x01010101u * uint32_t(i + 1));
    r.setRegisterValue(13, 0x8000);
    r.setRegisterValue(14, 0x1230);
    r.setRegisterValue(15, 0x100);
    model.advance(211);
    Adapter adapter(2, 16, capabilities, &model);
    ARMv6DebugInterface::Host h;
    h.stopTimeoutMs = 30000;
    TarvikARM11DebugInterface debug(&adapter.host, h);
    debug.connect(true, false);
    EXPECT_EQ(debug.lastIdcode, ARM11ScanChainModel::idcodeValue);
    debug.stop();
    ASSERT_TRUE(model.halted());
    const uint32_t *expected = model.registersAtHalt();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(debug.coreRegisters().registerValue(i), expected[i]) << "r" << i;
    EXPECT_EQ(debug.coreRegisters().values[16], expected[16]);
    uint32_t words[8] = {};
    ASSERT_TRUE(debug.readMemoryWords(0x3000, 8, words));
    for (uint32_t i = 0; i < 8; ++i)
      EXPECT_EQ(words[i], 0xC0DE0000u + i);
    const uint32_t out[3] = {0x600DF00Du, 0x12345678u, 0x9ABCDEF0u};
    ASSERT_TRUE(debug.writeMemoryWords(0x3100, 3, out));
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(model.fetch(0x3100 + 4 * i), out[i]);
    // Resumed with a changed r0, the program goes on with it.
    const uint32_t r0 = expected[0];
    debug.coreRegisters().setRegisterValue(0, r0 + 300);
    debug.go();
    EXPECT_FALSE(model.halted());
    // Nothing advances the model by hand between go and stop, unlike in the ARM7/ARM9 test. The
    // count has to move on in the time that the interface's own traffic gives the core.
    debug.stop();
    EXPECT_GT(debug.coreRegisters().registerValue(0), r0 + 300);
    const std::vector<uint8_t> &ops = adapter.opcodes();
    // Compared with group, not just with true: when the capability is missing, a single one of
    // these opcodes fails the test, even if the registers and memory came out right.
    for (uint8_t op : {ZC_ARM11Execute, ZC_ARM11ReadRegister, ZC_ARM11WriteRegister, ZC_ARM11ReadRegisters,
                       ZC_ARM11ReadWords, ZC_ARM11WriteWords})
      EXPECT_EQ(sent(ops, op), group) << "opcode " << int(op);
    EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
  }
}

// ---- Cortex-A/R ---------------------------------------------------------------------------------

// The Cortex-A/R group on the Cortex-A9 model's debug block: with the
// MEM-AP's banked registers on DBGDTRRX, DBGITR, DBGDSCR and DBGDTRTX,
// the core's registers and its memory through the core, as requests of
// their own with the capability and by port-register requests without.
TEST(ZephConnectCortexAR, RegistersAndMemoryThroughTheCoreWithAndWithoutTheGroup)
{
  for (uint32_t capabilities : {0xC000001Fu, 0xC000000Fu}) {
    const bool group = (capabilities & ZC_CapCortexAR) != 0;
    SCOPED_TRACE(group ? "Cortex-A/R requests" : "port-register requests");
    CortexAV7DebugModel model;
    const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
    for (uint32_t i = 0; i < 6; ++i)
      model.store(0x100 + 4 * i, code[i]);
    for (uint32_t i = 0; i < 16; ++i)
      model.store(0x60003000u + 4 * i, 0x0BADC0DEu + i);
    ARMRegisters &r = model.machine().registerFile;
    // The status register of the earlier programs with bit 8 added, so asynchronous aborts are
    // masked as well as both interrupts, still in supervisor mode.
    r.values[16] = 0x1D3;
    r.setRegisterValue(13, 0x60008000u);
    r.setRegisterValue(15, 0x100);
    model.advance(300);
    // The Cortex-A model is a debug block, not something with pins, so it sits behind the wire
    // model and the adapter is attached to that. Model, wire and adapter are declared in the order
    // in which they lean on each other, and are destroyed in reverse.
    DebugWireModel wire(&model);
    Adapter adapter(2, 16, capabilities, &wire);
    ARMv7ARDebugInterface::Host host;
    TarvikARMv7ARDebugInterface leaf(&adapter.host, {}, host);
    leaf.connect(true, false);
    leaf.core().stop();
    ASSERT_TRUE(model.halted());
    // The debug block sits behind the APB-AP, or the one MEM-AP of a DAP
    // without one.
    const int ap = leaf.apbAPNumber >= 0 ? leaf.apbAPNumber : 0;
    const uint32_t *expected = model.registersAtHalt();
    // A copy, because the commands below write to the halted core and the comparison should be
    // with the state at the halt.
    uint32_t halt[16];
    std::memcpy(halt, expected, sizeof halt);

    ARMDState *h = &adapter.host;
    ARMDOperations &o = h->operations;
    // The transfer address register is in bank 0 of the access port and the banked data registers
    // in bank 1, so the address is written first and the bank switched afterwards. With the
    // address at offset 0x80, the four data registers of bank 1 reach offsets 0x80, 0x84, 0x88 and
    // 0x8C. The commands that follow rely on both settings and don't get them from the interface.
    o.ARMD_selectAP(h, ap, 0);
    ASSERT_EQ(o.ARMD_writePortRegister(h, 4, CortexAV7DebugModel::DEBUG_BASE + 0x80), 1); // TAR
    o.ARMD_selectAP(h, ap, 1);
    uint32_t regs[18] = {};
    // The mask 0x7FFF asks for r0 to r14, one bit for each. The program counter isn't among them,
    // and the entries of regs beyond index 14 are not looked at.
    ASSERT_EQ(o.ARMD_arReadRegisters(h, 0x7FFF, regs), 1);
    // r0 is the interface's scratch register while the core is halted.
    for (int i = 1; i < 15; ++i)
      EXPECT_EQ(regs[i], halt[i]) << "r" << i;
    uint32_t r5 = 0;
    ASSERT_EQ(o.ARMD_arWriteRegister(h, 5, 0x5555AAAAu), 1);
    ASSERT_EQ(o.ARMD_arReadRegister(h, 5, &r5), 1);
    EXPECT_EQ(r5, 0x5555AAAAu);

    uint32_t words[16] = {};
    // The memory operations return the number of units moved, not a yes or no, so the expected
    // result is the count that was asked for.
    ASSERT_EQ(o.ARMD_arReadWords(h, 0x60003000u, 16, words), 16);
    for (uint32_t i = 0; i < 16; ++i)
      EXPECT_EQ(words[i], 0x0BADC0DEu + i) << i;
    uint32_t one = 0;
    ASSERT_EQ(o.ARMD_arReadWords(h, 0x60003004u, 1, &one), 1);
    EXPECT_EQ(one, 0x0BADC0DFu);
    const uint32_t out[3] = {0x600DF00Du, 0x12345678u, 0x9ABCDEF0u};
    ASSERT_EQ(o.ARMD_arWriteWords(h, 0x60004000u, 3, out), 3);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(model.fetch(0x60004000u + 4 * i), out[i]);
    const uint8_t bytes[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    // The first byte goes to the top of the word at 0x60005000, and the other four fill the next
    // word, which reads 0x55443322 as 0x22 lies lowest. One call covers both a partial and a full
    // word.
    ASSERT_EQ(o.ARMD_arWriteBytes(h, 0x60005003u, 5, bytes), 5);
    EXPECT_EQ(model.fetch(0x60005000u) >> 24, 0x11u);
    EXPECT_EQ(model.fetch(0x60005004u), 0x55443322u);
    uint8_t back[5] = {};
    ASSERT_EQ(o.ARMD_arReadBytes(h, 0x60005003u, 5, back), 5);
    EXPECT_EQ(std::memcmp(back, bytes, 5), 0);
    const uint16_t halves[2] = {0xBEEF, 0xCAFE};
    // Starts in the upper half of a word, so the pair crosses into the next one: 0xBEEF is found
    // in the top of 0x60006000 and 0xCAFE in the bottom of 0x60006004.
    ASSERT_EQ(o.ARMD_arWriteHalfwords(h, 0x60006002u, 2, halves), 2);
    EXPECT_EQ(model.fetch(0x60006000u) >> 16, 0xBEEFu);
    EXPECT_EQ(model.fetch(0x60006004u) & 0xFFFF, 0xCAFEu);
    uint16_t hback[2] = {};
    ASSERT_EQ(o.ARMD_arReadHalfwords(h, 0x60006002u, 2, hback), 2);
    EXPECT_EQ(hback[0], 0xBEEF);
    EXPECT_EQ(hback[1], 0xCAFE);

    const std::vector<uint8_t> &ops = adapter.opcodes();
    for (uint8_t op : {ZC_ARReadRegisters, ZC_ARReadRegister, ZC_ARWriteRegister, ZC_ARReadWords, ZC_ARWriteWords,
                       ZC_ARWriteBytes, ZC_ARReadBytes, ZC_ARWriteHalfwords, ZC_ARReadHalfwords})
      EXPECT_EQ(sent(ops, op), group) << "opcode " << int(op);
    EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
  }
}

// The Cortex-A/R debug interface on a ZephConnect: its halt, register
// save and restore and its memory through the core go to the adapter as
// the Cortex-A/R requests when the adapter names them, and as
// port-register requests in bank 1 otherwise; either way what it sees is
// the Cortex-A9 model's own state, and an aborted access is reported.
TEST(ZephConnectCortexAR, TheDebugInterfaceRunsTheCoreThroughTheAdapter)
{
  struct Case
  {
    uint32_t capabilities;
    const char *name;
  };
  const Case cases[] = {{0xC000001Fu, "Cortex-A/R requests"}, {0xC000000Fu, "port-register requests"}};
  for (const Case &c : cases) {
    const bool group = (c.capabilities & ZC_CapCortexAR) != 0;
    SCOPED_TRACE(c.name);
    CortexAV7DebugModel model;
    const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
    for (uint32_t i = 0; i < 6; ++i)
      model.store(0x100 + 4 * i, code[i]);
    // The words are built so that each byte holds its own offset: 0x03020100, then 0x07060504, up
    // to 0x3F3E3D3C. A byte from a wrong address therefore shows in its value where it came from.
    for (uint32_t i = 0; i < 16; ++i)
      model.store(0x60003000u + 4 * i, 0x03020100u + 0x04040404u * i);
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = 0x1D3;
    // Starts at r3 because the loop itself sets r0 to r2. The registers from r3 on keep these
    // values while the program runs, 0x33333333 for r3 to 0xCCCCCCCC for r12.
    for (int i = 3; i <= 12; ++i)
      r.setRegisterValue(i, 0x11111111u * uint32_t(i));
    r.setRegisterValue(13, 0x60008000u);
    r.setRegisterValue(14, 0x1234u);
    r.setRegisterValue(15, 0x100);
    const int spIRQ = ARMRegisters::bankedNumberInMode(13, 0x12), r8FIQ = ARMRegisters::bankedNumberInMode(8, 0x11);
    r.values[spIRQ] = 0x60007000u;
    r.values[r8FIQ] = 0xF1F1F1F1u;
    model.advance(300);
    DebugWireModel wire(&model);
    Adapter adapter(2, 16, c.capabilities, &wire);
    ARMv7ARDebugInterface::Host host;
    host.stopTimeoutMs = 30000;
    TarvikARMv7ARDebugInterface leaf(&adapter.host, {}, host);
    // Holds for both capability masks: the core sequences are the adapter's operations either way,
    // and the mask decides just what these send on the wire.
    ASSERT_TRUE(leaf.adapterRunsCoreSequences());
    leaf.connect(true, false);
    // Every access through the core, none through the AHB-AP.
    ASSERT_TRUE(leaf.setDebugInterfaceProperty(QStringLiteral("use_adiv5_AHB"), 0));
    ARMv7ARDebugInterface &a9 = leaf.core();
    a9.stop();
    ASSERT_TRUE(model.halted());
    const uint32_t *expected = model.registersAtHalt();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(a9.coreRegisters().registerValue(i), expected[i]) << "r" << i;
    EXPECT_EQ(a9.coreRegisters().values[16], expected[16]);
    // Read from the model itself while it is halted, and kept for two uses: the check of the
    // banked reads below, and a check after the second halt that the debugger's work left sp_irq
    // as it was.
    const uint32_t modelSpIRQ = model.machine().registerFile.values[spIRQ];
    const uint32_t modelR8FIQ = model.machine().registerFile.values[r8FIQ];
    // A separate register block, so the banked values checked below can't be ones already present
    // in the interface's own block from the halt.
    ARMRegisters banked(true);
    a9.readRegister(spIRQ, banked);
    a9.readRegister(r8FIQ, banked);
    EXPECT_EQ(banked.values[spIRQ], modelSpIRQ);
    EXPECT_EQ(banked.values[r8FIQ], modelR8FIQ);

    // Bytes at both ends and words between.
    struct Span
    {
      uint32_t address, length;
    };
    // The first span splits into 3 single bytes up to 0x60003004, 8 whole words and 2 bytes at the
    // end: 3 + 32 + 2 = 37. The second is four aligned words with no odd bytes, and the third is 2
    // bytes that end on a word boundary, with no whole word at all.
    for (const Span &span : {Span{0x60003001u, 37}, Span{0x60003008u, 16}, Span{0x60003002u, 2}}) {
      std::vector<uint8_t> got(span.length, 0);
      a9.readMemory(span.address, span.length, got.data());
      for (uint32_t i = 0; i < span.length; ++i) {
        const uint32_t a = span.address + i;
        EXPECT_EQ(got[i], uint8_t(model.fetch(a & ~3u) >> (8 * (a & 3)))) << std::hex << a;
      }
    }
    const uint8_t out[11] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA};
    // Eleven bytes from 0x60004002 are 2 bytes, 2 words and 1 byte. The check after the loop looks
    // at the 2 bytes in front of the start, which share a word with the first ones written and
    // have to stay zero.
    a9.writeMemory(0x60004002u, 11, out);
    for (uint32_t i = 0; i < 11; ++i) {
      const uint32_t a = 0x60004002u + i;
      EXPECT_EQ(uint8_t(model.fetch(a & ~3u) >> (8 * (a & 3))), out[i]) << std::hex << a;
    }
    EXPECT_EQ(model.fetch(0x60004000u) & 0xFFFF, 0u);
    // Outside the model's memory: reported, the buffer filled, the next
    // access unharmed.
    uint32_t lost[2] = {};
    // The buffer starts as zeros, so the fill pattern can only come from the failed read. The
    // failure is a false return, not an exception, and the read after it proves that the abort
    // doesn't stick to the next access.
    EXPECT_FALSE(a9.readMemoryWords(0x40000000u, 2, lost));
    EXPECT_EQ(lost[0], 0xFEFEFEFEu);
    EXPECT_EQ(lost[1], 0xFEFEFEFEu);
    uint32_t one = 0;
    EXPECT_TRUE(a9.readMemoryWords(0x60003004u, 1, &one));
    EXPECT_EQ(one, model.fetch(0x60003004u));

    // The registers go back before the core runs on.
    a9.writeRegister(3, 0x33330000u);
    a9.go();
    EXPECT_FALSE(model.halted());
    a9.stop();
    ASSERT_TRUE(model.halted());
    // Fetched again after the second halt. The loop ran on in between, so the registers are
    // compared with this new record and not with the first.
    const uint32_t *again = model.registersAtHalt();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(a9.coreRegisters().registerValue(i), again[i]) << "r" << i;
    EXPECT_EQ(again[3], 0x33330000u); // the loop leaves r3 alone
    EXPECT_EQ(model.machine().registerFile.values[spIRQ], modelSpIRQ);

    const std::vector<uint8_t> &ops = adapter.opcodes();
    // Memory is reached here by way of the interface, which chooses the requests itself. The
    // halfword requests that the test before calls directly are not in this list, so nothing is
    // claimed about them.
    for (uint8_t op : {ZC_ARReadRegisters, ZC_ARReadRegister, ZC_ARWriteRegister, ZC_ARReadWords, ZC_ARWriteWords,
                       ZC_ARReadBytes, ZC_ARWriteBytes})
      EXPECT_EQ(sent(ops, op), group) << "opcode " << int(op);
    EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
  }
}

// ---- XScale ------------------------------------------------------------------------------------

#ifdef XSCALE_DEBUG_HANDLER
TEST(ZephConnectXScale, HandlerDownloadRegistersAndMemoryThroughTheCommands)
{
  XScaleDebugModel model;
  const uint32_t loop[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.writeWord(0x100 + 4 * i, loop[i]);
  model.writeWord(0, 0xEA00003Eu); // b 0x100
  // The other seven exception vectors are branches to themselves: an offset of -2 words from the
  // address plus 8 is the instruction's own address. An unexpected exception would hold the core
  // there instead of letting it run through data.
  for (uint32_t i = 1; i < 8; ++i)
    model.writeWord(4 * i, 0xEAFFFFFEu);
  for (uint32_t i = 0; i < 8; ++i)
    model.writeWord(0x3000 + 4 * i, 0x5A000000u + i);
  Adapter adapter(2, 16, 0xC000000Fu, &model);
  TarvikARMXScaleDebugInterface::Host h;
  h.handlerFile = XSCALE_DEBUG_HANDLER;
  h.resetTimeoutMs = 30000;
  h.stopTimeoutMs = 30000;
  TarvikARMXScaleDebugInterface debug(&adapter.host, h);
  // Both delays are set to zero before connect, so the reset that follows doesn't spend real time
  // waiting.
  debug.setProperty("reset_delay", 0);
  debug.setProperty("post_reset_delay", 0);
  debug.connect(true, false);
  // On this core the debug state is reached by way of a reset: prepareReset() has to follow
  // connect(), and once it returns the core is expected to be stopped with the handler in place.
  // The register and memory checks below depend on that.
  debug.prepareReset();
  EXPECT_EQ(debug.lastIdcode, XScaleDebugModel::pxa255Idcode);
  ASSERT_TRUE(model.inDebugState());
  EXPECT_EQ(model.linesRefused, 0);
  const uint32_t *at = model.registersAtStop();
  // Seventeen entries: r0 to r15 and, at index 16, the status register.
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(debug.registerBlock().values[i], at[i]) << "register " << i;
  // The step of 7 is odd, so the values repeat only after 256 bytes and all 70 differ. From 0x3001
  // they make 3 single bytes, 16 words and 3 bytes: 3 + 64 + 3 = 70.
  std::vector<uint8_t> pattern(70);
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = uint8_t(i * 7 + 3);
  debug.writeMemory(0x3001, uint32_t(pattern.size()), pattern.data());
  // The model's memory is checked before anything is read back. A write and a read that shift the
  // data by the same amount in opposite directions would otherwise agree with each other and pass.
  for (size_t i = 0; i < pattern.size(); ++i) {
    const uint32_t a = 0x3001 + uint32_t(i);
    EXPECT_EQ(uint8_t(model.readWord(a & ~3u) >> (8 * (a & 3))), pattern[i]) << i;
  }
  std::vector<uint8_t> back(pattern.size(), 0);
  debug.readMemory(0x3001, uint32_t(back.size()), back.data());
  EXPECT_EQ(back, pattern);
  const std::vector<uint8_t> &ops = adapter.opcodes();
  for (uint8_t op : {ZC_ScanIRLong, ZC_XScaleDCSR, ZC_XScaleLoadICache, ZC_XScaleReadTX, ZC_XScaleWriteRX})
    EXPECT_TRUE(sent(ops, op)) << "opcode " << int(op);
  EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
}

// The same through the oldest model's XScale commands (31 to 36).
TEST(ZephConnectXScale, HandlerDownloadAndMemoryThroughTheOldestModelsCommands)
{
  XScaleDebugModel model;
  const uint32_t loop[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.writeWord(0x100 + 4 * i, loop[i]);
  model.writeWord(0, 0xEA00003Eu);
  for (uint32_t i = 1; i < 8; ++i)
    model.writeWord(4 * i, 0xEAFFFFFEu);
  FakeUsbBackend backend;
  AncientZephConnectDevice usb("ANCX");
  usb.device.attach(&model);
  backend.add(&usb);
  ARMDState host;
  // As with the other test of the oldest model, the operations have to be in the table before the
  // open, and the serial number has to be the device's.
  ARMD_initAncientOperations(&host);
  ARMDConfig config;
  char info[8] = {};
  ASSERT_EQ(host.operations.ARMD_open(&host, "ANCX", &config, info), 1);
  TarvikARMXScaleDebugInterface::Host h;
  h.handlerFile = XSCALE_DEBUG_HANDLER;
  h.resetTimeoutMs = 30000;
  h.stopTimeoutMs = 30000;
  TarvikARMXScaleDebugInterface debug(&host, h);
  debug.setProperty("reset_delay", 0);
  debug.setProperty("post_reset_delay", 0);
  debug.connect(true, false);
  debug.prepareReset();
  ASSERT_TRUE(model.inDebugState());
  EXPECT_EQ(model.linesRefused, 0);
  const uint32_t *at = model.registersAtStop();
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(debug.registerBlock().values[i], at[i]) << "register " << i;
  std::vector<uint8_t> pattern(70);
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = uint8_t(i * 11 + 5);
  debug.writeMemory(0x3001, uint32_t(pattern.size()), pattern.data());
  std::vector<uint8_t> back(pattern.size(), 0);
  debug.readMemory(0x3001, uint32_t(back.size()), back.data());
  EXPECT_EQ(back, pattern);
  // Samples the written bytes at i = 0, 13, 26, 39, 52 and 65. Because 13 is one more than a
  // multiple of 4, the position within the word moves on by one each time, so all four byte
  // positions are covered.
  for (int i = 0; i < 70; i += 13) {
    const uint32_t a = 0x3001 + uint32_t(i);
    EXPECT_EQ(uint8_t(model.readWord(a & ~3u) >> (8 * (a & 3))), pattern[size_t(i)]) << i;
  }
  // Command 36 belongs to the same group but isn't required here.
  for (uint8_t command : {31, 32, 33, 34, 35})
    EXPECT_TRUE(sent(usb.commands, command)) << "command " << int(command);
  EXPECT_EQ(host.operations.ARMD_close(&host), 1);
}
#endif

// ---- The requests on the wire ----------------------------------------------------------------

namespace {

// A link with no device behind it: it hands out bytes queued beforehand and records what is
// written. It doesn't react to a request, so the replies have to be queued before the call that
// reads them.
class ScriptedLink : public HDataLink
{
public:
  std::deque<uint8_t> replies;
  std::vector<uint8_t> written;
  // Gives fewer bytes than asked for when the queue runs short, and 0 when it is empty, instead of
  // waiting. An operation that expects more than the script holds therefore sees a short read at
  // once.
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
    // Appends, so an operation that sends several requests leaves them back to back in one
    // sequence. The full length is reported as written.
    written.insert(written.end(), b, b + n);
    return n;
  }
};

struct Scripted
{
  ARMDState s;
  // Created before the constructor's body runs and handed to the state there. The destructor
  // deletes it through s.link, so nothing else may delete it; this pointer just lets the tests
  // reach the queues.
  ScriptedLink *link = new ScriptedLink;
  // Firmware major.minor; capabilities answered to 'i' (above 2.15).
  Scripted(int major, int minor, uint32_t capabilities = 0xF)
  {
    ARMD_initZephConnectOnLink(&s, ZephConnectModel::Lite, link);
    // The version reply: 77 bytes, with the major number at byte 33, the minor at byte 37 and most
    // of the rest zero. It is queued ahead of the version call, which takes it from the link.
    std::vector<uint8_t> info(77, 0);
    info[0] = 0xF7;
    info[33] = uint8_t(major);
    info[37] = uint8_t(minor);
    link->replies.insert(link->replies.end(), info.begin(), info.end());
    int a = 0, b = 0;
    s.operations.ARMD_getVersion(&s, &a, &b);
    // The reply is queued only for firmware that is asked for its capabilities. For 2.15 and
    // below, these four bytes would stay in the queue and be taken for the answer to the first
    // request of the test.
    if (zephConnectFirmwareAbove(major, minor, 15))
      reply32(capabilities);
    s.operations.ARMD_getCapabilities(&s);
    // Drops the version and capability requests, so that written holds nothing but what the test
    // itself causes.
    link->written.clear();
  }
  ~Scripted() { delete s.link; }
  void reply(std::initializer_list<uint8_t> b) { link->replies.insert(link->replies.end(), b); }
  // Lowest byte first: a count of 5 goes into the queue as 05 00 00 00.
  void reply32(uint32_t v) { reply({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
};

struct WireCase
{
  const char *what;
  int major, minor;
  uint32_t capabilities;
  // What the device would answer, queued before the call. It has to be exactly as long as the
  // operation reads, since the test also checks that nothing is left over.
  std::vector<uint8_t> replies;
  // Makes the call under test, and checks its result inside the function where the operation
  // returns one.
  std::function<void(ARMDState *)> call;
  std::vector<uint8_t> request;
};

std::string hex(const std::vector<uint8_t> &b)
{
  std::string out;
  // Two digits, a blank and the terminating zero fill the four characters exactly.
  char t[4];
  for (uint8_t v : b) {
    std::snprintf(t, sizeof t, "%02X ", v);
    out += t;
  }
  return out;
}

} // namespace

// Each request as the protocol lays it out: opcode, fixed little-endian
// fields, data; the firmware and capability gates choose the request.
TEST(ZephConnectProtocol, CoreRequestsFollowTheirLayouts)
{
  const uint32_t two[2] = {1, 2};
  const uint8_t block[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  // In the 2.7 scans the bits go from the top of each byte down. After the leading 0 for BREAKPT,
  // 0x11223344 is shifted right by one, which gives 08 91 19 A2, and its lowest bit, 0, lands at
  // the top of the fifth byte. The read undoes this: the reply 02 01 81 00 80, moved left by one
  // bit, starts with 04 03 02 01, the value 0x04030201.
  const std::vector<WireCase> cases = {
      {"select chain 2", 2, 16, 0xF, {}, [](ARMDState *s) { s->operations.ARMD_selectScanChain(s, 2); }, {0x1D, 0x02}},
      {"chain 1 with BREAKPT", 2, 16, 0xF, {},
       [](ARMDState *s) { s->operations.ARMD_scanChain1(s, 0xE1A00000u, 1); }, {0x1F, 0x01, 0x00, 0x00, 0xA0, 0xE1}},
      {"data bus word", 2, 16, 0xF, {}, [](ARMDState *s) { s->operations.ARMD_writeDataBus(s, 0x11223344u); },
       {0x20, 0x44, 0x33, 0x22, 0x11}},
      {"Thumb data bus on 2.8", 2, 8, 0xF, {},
       [](ARMDState *s) { s->operations.ARMD_writeDataBusThumb(s, 0x11223344u); }, {'V', 0x44, 0x33, 0x22, 0x11}},
      // Up to 2.7 the Thumb forms go as scans of chain 1: BREAKPT 0, then the
      // bus from bit 31 down, 33 bits in a 'Q' request.
      {"Thumb data bus on 2.7", 2, 7, 0xF, {},
       [](ARMDState *s) { s->operations.ARMD_writeDataBusThumb(s, 0x11223344u); },
       {'Q', 0, 33, 0, 1, 0, 5, 0, 0x08, 0x91, 0x19, 0xA2, 0x00}},
      {"Thumb bus read on 2.7", 2, 7, 0xF, {0x02, 0x01, 0x81, 0x00, 0x80},
       [](ARMDState *s) { EXPECT_EQ(s->operations.ARMD_readDataBusThumb(s), 0x04030201u); },
       {'Q', 0, 33, 0, 1, 0, 5, 5, 0x23, 0x60, 0x23, 0x60, 0x00}},
      {"restart in Thumb", 2, 16, 0xF, {},
       [](ARMDState *s) { s->operations.ARMD_restartCore(s, 0xEAFFFFFDu, 1); }, {'"', 0x01, 0xFD, 0xFF, 0xFF, 0xEA}},
      {"ICE register write", 2, 16, 0xF, {},
       [](ARMDState *s) { s->operations.ARMD_writeICERegister(s, 8, 0x12345678u); }, {'#', 8, 0x78, 0x56, 0x34, 0x12}},
      {"comms status", 2, 16, 0xF, {0x07, 0, 0, 0},
       [](ARMDState *s) { EXPECT_EQ(s->operations.ARMD_dccStatus(s), 2); }, {'$', 4}},
      {"load-multiple of two", 2, 16, 0xF, {},
       [two](ARMDState *s) { s->operations.ARMD_writeCoreRegisters(s, 0, 0x6, 2, two); },
       {'\'', 0, 2, 0x06, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}},
      {"three words on 2.16", 2, 16, 0xF, std::vector<uint8_t>(12, 0),
       [](ARMDState *s) {
         // One request carries the count, 3, and the answer is the 12 bytes of all three words.
         uint32_t w[3];
         s->operations.ARMD_readWords(s, 0x100, 3, w);
       },
       {'0', 0x00, 0x01, 0, 0, 3, 0, 0, 0}},
      {"three words on 2.15 go one by one", 2, 15, 0xF, std::vector<uint8_t>(12, 0),
       [](ARMDState *s) {
         // The same call and the same 12 reply bytes, but three requests with a count of 1 at
         // 0x100, 0x104 and 0x108, each taking 4 bytes of the reply.
         uint32_t w[3];
         s->operations.ARMD_readWords(s, 0x100, 3, w);
       },
       {'0', 0x00, 0x01, 0, 0, 1, 0, 0, 0, '0', 0x04, 0x01, 0, 0, 1, 0, 0, 0, '0', 0x08, 0x01, 0, 0, 1, 0, 0, 0}},
      {"big-endian block", 2, 16, 0xF, {},
       [block](ARMDState *s) { s->operations.ARMD_writeBlock(s, 0x2000, 8, block, 1); },
       {'1', 0x00, 0x20, 0, 0, 8, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
      {"scan-chain words on 2.2", 2, 2, 0xF, {},
       [two](ARMDState *s) { s->operations.ARMD_writeScanChainWords(s, 5, 5, 2, two, 2); },
       {'N', 5, 0, 0, 0, 5, 2, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
      {"save area", 2, 16, 0xF, std::vector<uint8_t>(148, 0x5A),
       [](ARMDState *s) {
         // The reply of 148 bytes is 37 words, so entry 36 is the last one it fills. Checking that
         // entry shows that the answer was taken to its end.
         uint32_t block[ARMD_ContextWords] = {};
         EXPECT_EQ(s->operations.ARMD_saveContext(s, block, 0), 1);
         EXPECT_EQ(block[36], 0x5A5A5A5Au);
       },
       {')'}},
      {"DCSR", 2, 16, 0xF, {},
       [](ARMDState *s) { s->operations.ARMD_xscaleWriteDCSR(s, 0, 1, 0xC0000000u); }, {'9', 2, 0, 0, 0, 0xC0}},
      {"Cortex-A/R register with the capability", 2, 16, 0x1F, {0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0},
       [](ARMDState *s) {
         // The reply to this request has the value first and the status word, 1, after it.
         uint32_t v = 0;
         EXPECT_EQ(s->operations.ARMD_arReadRegister(s, 3, &v), 1);
         EXPECT_EQ(v, 0x12345678u);
       },
       {'n', 3, 0, 0, 0}},
      {"Cortex-A/R register without it: the ITR, then DTRTX", 2, 16, 0xF,
       {1, 0, 0, 0, 1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12},
       [](ARMDState *s) {
         // Here the value comes last: a status for the write of the instruction, a status for the
         // read, then the data. The instruction sent is 0xEE003E15, which moves a core register to
         // the debug transmit register; the 3 in bits 12 to 15 is the register asked for.
         uint32_t v = 0;
         EXPECT_EQ(s->operations.ARMD_arReadRegister(s, 3, &v), 1);
         EXPECT_EQ(v, 0x12345678u);
       },
       {'B', 4, 0, 0, 0, 0x15, 0x3E, 0x00, 0xEE, 'C', 0x0C, 0, 0, 0, 1, 0, 0, 0}},
      {"ARM11 instruction", 2, 16, 0x3F, {},
       [](ARMDState *s) { EXPECT_EQ(s->operations.ARMD_arm11ExecuteInstruction(s, 0xE1A00000u), 1); },
       {'w', 0x00, 0x00, 0xA0, 0xE1}},
      {"SWO without the capability sends nothing", 2, 16, 0xF, {},
       [](ARMDState *s) {
         // Both calls answer 0 without touching the link. The empty request below checks that no
         // byte was written, and the empty reply list means that a read would find nothing.
         uint32_t speed = 1000000, size = 1024;
         EXPECT_EQ(s->operations.ARMD_swoStart(s, &speed, &size), 0);
         EXPECT_EQ(s->operations.ARMD_swoAvailable(s), 0);
       },
       {}},
  };
  // Each case has its own link and state, so its firmware version applies to it alone and
  // leftovers can't reach the next case. The bytes are compared as hex text, which makes a failure
  // readable byte by byte.
  for (const WireCase &c : cases) {
    SCOPED_TRACE(c.what);
    Scripted t(c.major, c.minor, c.capabilities);
    t.link->replies.insert(t.link->replies.end(), c.replies.begin(), c.replies.end());
    c.call(&t.s);
    EXPECT_EQ(hex(t.link->written), hex(c.request));
    EXPECT_TRUE(t.link->replies.empty()) << "every reply byte taken";
  }
}

// A comms-channel or TX read answer that counts more words than were asked
// for is refused before anything is copied.
TEST(ZephConnectProtocol, CommsRepliesBeyondTheRequestAreRefused)
{
  for (uint8_t op : {ZC_DCCRead, ZC_XScaleReadTX}) {
    Scripted t(2, 16);
    // Only the count is queued, with no words behind it. The refusal therefore has to come from
    // the count itself: 5 words reported for room of 2.
    t.reply32(5);
    // Both words start with a marker, so a copy made before the count is checked would be seen
    // even though the call ends in an exception.
    uint32_t words[2] = {0xDEADBEEFu, 0xDEADBEEFu};
    try {
      if (op == ZC_DCCRead)
        t.s.operations.ARMD_dccReadWords(&t.s, 2, words);
      else
        t.s.operations.ARMD_xscaleReadTX(&t.s, 2, words);
      ADD_FAILURE() << "accepted a count of 5 for 2 words";
    } catch (const HException &) {
    }
    EXPECT_EQ(words[0], 0xDEADBEEFu);
    EXPECT_EQ(words[1], 0xDEADBEEFu);
  }
}

// ---- SWO ---------------------------------------------------------------------------------------

TEST(ZephConnectSWO, CaptureStartsGrantsAndDeliversTheTargetsBytesInOrder)
{
  EmbeddedICEModel unused;
  Adapter adapter(2, 16, 0xC000000Fu | ZC_CapSWO, &unused);
  ARMDState *h = &adapter.host;
  // Both values go in as a wish and come back as what the adapter grants: 8000000 becomes 4000000,
  // and 65536 becomes 4096. A caller has to go on with the returned values.
  uint32_t speed = 8000000, size = 65536;
  ASSERT_EQ(h->operations.ARMD_swoStart(h, &speed, &size), 1);
  EXPECT_EQ(speed, 4000000u) << "the adapter's grant comes back";
  EXPECT_EQ(size, 4096u);
  EXPECT_TRUE(adapter.usb.device.swoRunning);
  EXPECT_EQ(h->operations.ARMD_swoAvailable(h), 0);
  std::vector<uint8_t> expected;
  // Neighbouring bytes differ by 7, so a lost, repeated or swapped piece breaks the comparison.
  // The 300 bytes are more than one byte's range, so the values start again after 256.
  for (int i = 0; i < 300; ++i)
    expected.push_back(uint8_t(i * 7 + 1));
  adapter.usb.device.swo.assign(expected.begin(), expected.end());
  std::vector<uint8_t> got;
  // The data may come in several pieces, each as long as the adapter says is available. The limit
  // of 4 rounds ends the loop if bytes stop coming, and the comparison below then reports what is
  // missing.
  for (int round = 0; round < 4 && got.size() < expected.size(); ++round) {
    const int n = h->operations.ARMD_swoAvailable(h);
    ASSERT_GE(n, 0);
    std::vector<uint8_t> piece(static_cast<size_t>(n), 0);
    ASSERT_EQ(h->operations.ARMD_swoRead(h, n, piece.data()), 1);
    got.insert(got.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(h->operations.ARMD_swoStop(h), 1);
  EXPECT_FALSE(adapter.usb.device.swoRunning);
  EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
}

// While the Cortex-M runs, polling takes what the adapter captured: with
// SWO tracing its PC samples go to the PC-sample list and the ITM text to
// the target log; with another trace interface the bytes stay with the
// adapter.  The stream is built as the ARMv7-M architecture encodes it: a
// PC sample is the hardware source packet of discriminator 2 with a
// 4-byte payload (header 0x17), stimulus port 0 a one-byte packet (0x01).
TEST(ZephConnectSWO, PollingTakesTheCapturedPCSamplesAndText)
{
  struct Case
  {
    int traceInterface;
    bool taken;
    const char *name;
  };
  // The two cases differ just in the trace interface that is configured. The capture is started
  // and the same bytes are queued in both, so the difference in outcome comes from the polling.
  for (const Case &c : {Case{0, true, "SWO"}, Case{2, false, "ETB"}}) {
    SCOPED_TRACE(c.name);
    // No core is attached from outside; the target is the device's own model, which needs a
    // program loaded before the interface connects.
    Adapter adapter(2, 16, 0xC000000Fu | ZC_CapSWO, nullptr);
    adapter.usb.device.loadDefaultProgram();
    ARMv7MDebugInterface::Host host;
    host.stopTimeoutMs = 30000;
    TarvikARMv7MDebugInterface m(&adapter.host, host, {});
    m.connect(true, false);
    // The trace interface and the capture flag are set before configureSWO(), which is the call
    // that starts the adapter's capture; the two asserts after it check both ends of that.
    m.setTraceConfiguration(c.traceInterface, 0, 1);
    m.adapterCapturesSWO = true;
    QStringList log;
    m.targetLog = [&log](const QString &line) { log << line; };
    m.configureSWO(72000000, 2000000);
    ASSERT_TRUE(m.swoActive);
    ASSERT_TRUE(adapter.usb.device.swoRunning);

    const uint32_t pcs[] = {0x00000104u, 0x00000108u, 0x0000010Au};
    std::vector<uint8_t> stream;
    // Each sample takes 5 bytes, the header and then the address lowest byte first: 0x00000104
    // becomes 17 04 01 00 00. With the two text packets of 2 bytes the stream is 3 * 5 + 2 * 2 =
    // 19 bytes long.
    for (uint32_t pc : pcs) {
      stream.push_back(0x17);
      for (int k = 0; k < 4; ++k)
        stream.push_back(uint8_t(pc >> (8 * k)));
    }
    for (char ch : {'o', 'k'}) {
      stream.push_back(0x01);
      stream.push_back(uint8_t(ch));
    }
    adapter.usb.device.swo.assign(stream.begin(), stream.end());
    // Starts as true, so that the check for false shows that the poll has set it.
    bool stopped = true;
    m.pollStopped(stopped);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(adapter.usb.device.model.halted());
    // With the other trace interface all 19 bytes have to be still in the adapter after the poll.
    // The checks below are for data that was taken, so the round ends here.
    if (!c.taken) {
      EXPECT_EQ(adapter.usb.device.swo.size(), stream.size());
      EXPECT_TRUE(m.pcSampleList().empty());
      continue;
    }
    EXPECT_TRUE(adapter.usb.device.swo.empty());
    std::vector<uint32_t> sampled;
    // The list can hold records of other kinds, so the samples are picked out by the kind in word
    // 0; the address is in word 1.
    for (const SimulatorTraceRecord &r : m.pcSampleList())
      if (r.word[0] == uint32_t(TraceRecord::InstructionExecuted))
        sampled.push_back(r.word[1]);
    // A sample names the Thumb instruction at the PC.
    ASSERT_EQ(sampled.size(), 3u);
    // Bit 0 is set in the recorded address: the sample 0x104 is listed as 0x105.
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(sampled[i], pcs[i] | 1u) << i;
    EXPECT_TRUE(log.join(QString()).contains(QStringLiteral("ok"))) << log.join("|").toStdString();
    // Nothing new, nothing added.
    const size_t before = m.pcSampleList().size();
    // The adapter's buffer is empty by now. A poll that kept the old bytes and decoded them again
    // would make the list longer.
    m.pollStopped(stopped);
    EXPECT_EQ(m.pcSampleList().size(), before);
    EXPECT_TRUE(sent(adapter.opcodes(), ZC_SWOAvailable));
    EXPECT_TRUE(sent(adapter.opcodes(), ZC_SWORead));
    EXPECT_FALSE(adapter.usb.device.refused) << adapter.usb.device.refusal;
  }
}
