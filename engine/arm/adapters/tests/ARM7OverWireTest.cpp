// The ARM7/ARM9 debug interface on the native engine, driving the
// ARM7TDMI model and the ARM926EJ-S model (ARM9TDI interface, its chain 1,
// SYSSPEED and debug-request stop) through their pins, each test on both: identification, stopping (the PC
// correction), registers and memory as the simulated machine holds them,
// breakpoints and watchpoints on the watchpoint units, vector catch,
// reset and stop, and the messages of a core that does not answer.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "ARMBaseSimulator.h"
#include "DebuggerBreakpointFailure.h"
#include "EmbeddedICEModel.h"
#include "HException.h"
#include "TarvikARMDIDebugInterface.h"

namespace {

// The core of the running test: the ARM926EJ-S model with an ARM9TDI
// interface, or the ARM7TDMI model.
bool arm926 = false;

EmbeddedICEModel::Options withCore(EmbeddedICEModel::Options options)
{
  options.arm926 = arm926;
  return options;
}

struct ARM7Rig
{
  explicit ARM7Rig(ARMDIDebugInterface::Host host = {}, EmbeddedICEModel::Options options = {})
      : model(withCore(options))
  {
    if (arm926) {
      host.debugInterfaceType = ARMDIDebugInterface::ARM9TDI;
      host.coreType = 8;
    }
    ARMD_initPinOperations(&state, &model);
    ARMDConfig config;
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    host.output = [this](const QString &line) { log << line; };
    debug = std::make_unique<TarvikARMDIDebugInterface>(&state, host);
  }
  void code(uint32_t address, std::initializer_list<uint32_t> words)
  {
    for (uint32_t w : words) {
      model.writeWord(address, w);
      address += 4;
    }
  }
  void thumbCode(uint32_t address, std::initializer_list<uint16_t> halves)
  {
    std::vector<uint8_t> bytes;
    for (uint16_t h : halves) {
      bytes.push_back(uint8_t(h));
      bytes.push_back(uint8_t(h >> 8));
    }
    model.load(address, bytes);
  }
  // Starts the machine at `pc` in Supervisor mode with recognisable
  // registers.
  void start(uint32_t pc, bool thumb = false)
  {
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = 0x000000D3u | (thumb ? 0x20u : 0u);
    for (int i = 0; i <= 12; ++i)
      r.setRegisterValue(i, 0x01010101u * uint32_t(i + 1));
    r.setRegisterValue(13, 0x8000);
    r.setRegisterValue(14, 0x1230);
    r.setRegisterValue(15, pc);
    r.values[ARMRegisters::bankedNumberInMode(13, 0x12)] = 0x7000; // sp_irq
    r.values[ARMRegisters::bankedNumberInMode(17, 0x13)] = 0x600000D0u; // spsr_svc
    r.values[ARMRegisters::bankedNumberInMode(8, 0x11)] = 0xF1F1F1F1u; // r8_fiq
  }
  EmbeddedICEModel model;
  ARMDState state;
  QStringList log;
  std::unique_ptr<TarvikARMDIDebugInterface> debug;
};

// r0 counts, r1 = 2 * r0, a store of r0 at 0x2000 each time round.
void countingLoop(ARM7Rig &rig)
{
  rig.code(0x100, {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu});
}

std::string failureOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const DebuggerBreakpointFailure &e) {
    return e.message;
  } catch (const HException &e) {
    return e.message;
  }
  return "no failure";
}

class ARMDIOverWire : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override { arm926 = GetParam(); }
  void TearDown() override { arm926 = false; }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Cores, ARMDIOverWire, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "ARM926EJS" : "ARM7TDMI");
                         });

TEST_P(ARMDIOverWire, ConnectsAndChecksTheEmbeddedICE)
{
  ARM7Rig rig;
  rig.debug->connect(true, false);
  EXPECT_EQ(rig.debug->lastIdcode, arm926 ? EmbeddedICEModel::arm926Idcode : EmbeddedICEModel::arm7tdmiIdcode);
  EXPECT_TRUE(rig.log.contains(arm926 ? "JTAG IDCODE 0x0792603F" : "JTAG IDCODE 0x3F0F0F0F")) << rig.log.join("\n").toStdString();
  EXPECT_EQ(rig.model.iceRegister(8), 0x11223344u);
  EXPECT_EQ(rig.model.iceRegister(16), 0x5A5AA5A5u);
  EXPECT_EQ(rig.model.iceRegister(0), 0u);
}

TEST_P(ARMDIOverWire, StopsARMAndThumbCoresWithTheirRegisters)
{
  for (bool thumb : {false, true}) {
    SCOPED_TRACE(thumb ? "Thumb" : "ARM");
    ARM7Rig rig;
    if (thumb) // movs r0,#0; adds r0,#1; lsls r1,r0,#1; b .-4
      rig.thumbCode(0x100, {0x2000, 0x3001, 0x0041, 0xE7FC});
    else
      countingLoop(rig);
    rig.start(0x100, thumb);
    rig.model.advance(333);
    rig.debug->connect(true, false);
    rig.debug->stop();
    ASSERT_TRUE(rig.model.inDebugState());
    EXPECT_TRUE(rig.debug->inDebugAccess());
    EXPECT_EQ(rig.model.stopReason(), EmbeddedICEModel::Breakpoint);
    const uint32_t *expected = rig.model.registersAtStop();
    ARMRegisters &got = rig.debug->coreRegisters();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(got.registerValue(i), expected[i]) << "r" << i;
    EXPECT_EQ(got.values[16], expected[16]);
    EXPECT_NE(expected[0], 0x01010101u) << "the program ran";
    EXPECT_EQ(got.values[ARMRegisters::bankedNumberInMode(13, 0x12)], 0x7000u);
    EXPECT_EQ(got.values[ARMRegisters::bankedNumberInMode(17, 0x13)], 0x600000D0u);
    EXPECT_EQ(got.values[ARMRegisters::bankedNumberInMode(8, 0x11)], 0xF1F1F1F1u);
    // The watchpoint unit used for the stop is free again.
    EXPECT_EQ(rig.model.iceRegister(12) & 0x100, 0u);

    // Resumed with a changed register, the program goes on from where it
    // stopped with that value.
    const uint32_t r0 = got.registerValue(0);
    got.setRegisterValue(0, r0 + 1000);
    rig.debug->go();
    EXPECT_FALSE(rig.model.inDebugState());
    const uint64_t before = rig.model.instructionsExecuted();
    rig.model.advance(40);
    rig.debug->stop();
    const uint32_t now = rig.debug->coreRegisters().registerValue(0);
    const uint32_t ran = uint32_t(rig.model.instructionsExecuted() - before);
    EXPECT_GT(now, r0 + 1000);
    EXPECT_LE(now, r0 + 1000 + ran);
    const uint32_t r1 = rig.debug->coreRegisters().registerValue(1);
    EXPECT_TRUE(r1 == 2 * now || r1 == 2 * (now - 1)) << r1;
    EXPECT_EQ(rig.model.registersAtStop()[13], 0x8000u);
    EXPECT_EQ((rig.model.registersAtStop()[16] & 0x20) != 0, thumb);
  }
}

TEST_P(ARMDIOverWire, StopByDebugRequestCorrectsThePC)
{
  for (bool thumb : {false, true}) {
    SCOPED_TRACE(thumb ? "Thumb" : "ARM");
    ARMDIDebugInterface::Host host;
    host.stopUsingDBGRQ = true;
    ARM7Rig rig(host);
    if (thumb)
      rig.thumbCode(0x100, {0x2000, 0x3001, 0x0041, 0xE7FC});
    else
      countingLoop(rig);
    rig.start(0x100, thumb);
    rig.model.advance(101);
    rig.debug->connect(true, false);
    rig.debug->stop();
    EXPECT_EQ(rig.model.stopReason(), EmbeddedICEModel::DebugRequest);
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), rig.model.nextInstruction());
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(0), rig.model.registersAtStop()[0]);
  }
}

TEST_P(ARMDIOverWire, MemoryAtSystemSpeed)
{
  ARM7Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  for (uint32_t i = 0; i < 40; ++i)
    rig.model.writeWord(0x3000 + 4 * i, 0xA5000000u + i * 0x01010101u);
  rig.debug->connect(true, false);
  rig.debug->stop();
  const uint32_t r5 = rig.debug->coreRegisters().registerValue(5);
  std::vector<uint32_t> words(19);
  ASSERT_TRUE(rig.debug->readWords(0x3008, 19, words.data()));
  for (uint32_t i = 0; i < 19; ++i)
    EXPECT_EQ(words[i], rig.model.readWord(0x3008 + 4 * i)) << i;
  const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(rig.debug->writeBytes(0x4001, 7, bytes));
  EXPECT_EQ(rig.model.readWord(0x4000), 0x03020100u);
  EXPECT_EQ(rig.model.readWord(0x4004), 0x07060504u);
  uint8_t back[5] = {};
  ASSERT_TRUE(rig.debug->readBytes(0x4003, 5, back));
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[4], 7);
  // The registers the transfers used are the program's again after go.
  rig.debug->go();
  rig.debug->stop();
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(5), r5);
}

TEST_P(ARMDIOverWire, BreakpointsAndWatchpointsOnTheUnits)
{
  ARM7Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  rig.debug->connect(true, false);
  rig.debug->stop();
  // An execute breakpoint on the store, in ARM state.
  std::unique_ptr<ARMDIHardwareBreakpoint> bp(rig.debug->setHardwareBreakpoint(0x110, 4, 0, 0xFFFFFFFFu, 0, 0x24));
  EXPECT_EQ(bp->unit(), 0);
  bp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x110u);
  EXPECT_EQ(rig.model.stopReason(), EmbeddedICEModel::Breakpoint);
  EXPECT_TRUE(bp->isSetAt(0x110));
  bp->lift();
  bp.reset();
  EXPECT_EQ(rig.debug->usedWatchpointUnits(), 0u);

  // A write watchpoint on the counter's word, for a value 3 ahead.
  const uint32_t at = rig.debug->coreRegisters().registerValue(0) + 3;
  std::unique_ptr<ARMDIHardwareBreakpoint> wp(rig.debug->setHardwareBreakpoint(0x2000, 4, at, 0, 0, 0x10));
  EXPECT_EQ(wp->unit(), 0);
  wp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.model.stopReason(), EmbeddedICEModel::Watchpoint);
  EXPECT_EQ(rig.model.readWord(0x2000), at);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(0), at);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x114u) << "after the store";
}

// A breakpoint on a Thumb instruction stops the core before it, with the
// PC at its address (not at the halfword before it in the same word):
// from a watchpoint unit on its address and from the breakpoint pattern
// in memory under the catch-all unit.
TEST_P(ARMDIOverWire, ThumbBreakpointsStopAtTheirInstruction)
{
  for (bool pattern : {false, true}) {
    SCOPED_TRACE(pattern ? "pattern" : "address");
    ARM7Rig rig;
    // movs r0,#0; adds r0,#1; lsls r1,r0,#1; b .-4
    rig.thumbCode(0x100, {0x2000, 0x3001, 0x0041, 0xE7FC});
    rig.start(0x100, true);
    rig.debug->connect(true, false);
    rig.debug->stop();
    std::unique_ptr<ARMDIHardwareBreakpoint> bp;
    if (pattern) {
      rig.debug->writeHalfword(0x106, 0xDFFF);
      bp.reset(rig.debug->setHardwareBreakpoint(0, 0, 0xDFFFDFFFu, 0x10001u, 0, 0x4));
    } else {
      bp.reset(rig.debug->setHardwareBreakpoint(0x106, 2, 0, 0xFFFFFFFFu, 0, 0x4));
    }
    bp->apply();
    rig.debug->go();
    ASSERT_TRUE(rig.debug->waitForDebugState(5000));
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x106u);
    EXPECT_EQ(rig.model.nextInstruction(), 0x106u);
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(1), 2 * rig.debug->coreRegisters().registerValue(0))
        << "the instruction before it ran";
    EXPECT_TRUE(rig.debug->coreRegisters().isThumbState());
  }
}

// The ARM926EJ-S's CP15 through scan chain 15: the main ID, the control
// register, and a breakpoint instruction written with the caches on cleans
// its data cache line and invalidates its instruction cache line.
TEST_P(ARMDIOverWire, CP15OnScanChain15)
{
  ARM7Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  rig.debug->connect(true, false);
  rig.debug->stop();
  uint32_t id = 0;
  if (!arm926) {
    EXPECT_FALSE(rig.debug->readCP15(0, 0, 0, 0, id)) << "no chain 15 on the ARM7TDMI";
    return;
  }
  ASSERT_TRUE(rig.debug->readCP15(0, 0, 0, 0, id));
  EXPECT_EQ(id, EmbeddedICEModel::arm926MainID);
  uint32_t type = 0;
  ASSERT_TRUE(rig.debug->readCP15(0, 0, 0, 1, type));
  EXPECT_EQ(type, rig.model.cp15Register(0x100));
  rig.debug->writeCP15(0, 1, 0, 0, 0x0005107Cu); // I and C on
  EXPECT_EQ(rig.model.cp15Register(0x010), 0x0005107Cu);
  rig.debug->writeBreakpointInstruction(0x10C, 0xE1200070u, true);
  EXPECT_EQ(rig.model.readWord(0x10C), 0xE1200070u);
  const std::vector<std::pair<uint32_t, uint32_t>> expected{{0x17A, 0x100}, {0x175, 0x100}};
  EXPECT_EQ(rig.model.cacheOperations, expected);
  // With the caches off nothing more is done.
  rig.debug->writeCP15(0, 1, 0, 0, 0x00050078u);
  rig.debug->writeBreakpointInstruction(0x110, 0xE5820000u, true);
  EXPECT_EQ(rig.model.cacheOperations, expected);
}

TEST_P(ARMDIOverWire, RunToAddressAndResetAndStop)
{
  ARM7Rig rig;
  countingLoop(rig);
  rig.code(0, {0xEA00003Eu}); // b 0x100
  rig.start(0x100);
  rig.debug->connect(true, false);
  rig.debug->stop();
  ASSERT_TRUE(rig.debug->runToAddress(0x10C, 5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x10Cu);
  // The core runs from its reset until the unit catches it.
  rig.debug->resetAndStop(1);
  ASSERT_TRUE(rig.model.inDebugState());
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), rig.model.registersAtStop()[15]);
  EXPECT_EQ(rig.debug->coreRegisters().values[16], 0xD3u);
  rig.debug->go();
  rig.debug->resetAndStopAtZero(1);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0u);
}

// Vector catch is the ARM9's: the ARM7 interface writes no vector catch
// register.
TEST_P(ARMDIOverWire, VectorCatchOnTheARM9)
{
  ARM7Rig rig;
  rig.code(0x100, {0xE3A00007u, 0xEF000011u, 0xEAFFFFFEu}); // mov r0,#7; svc 0x11; b .
  rig.code(0x8, {0xEAFFFFFEu});
  rig.start(0x100);
  rig.debug->connect(true, false);
  rig.debug->stop();
  if (!arm926) {
    EXPECT_FALSE(rig.debug->checkVectorCatch());
    rig.debug->setVectorCatch(0x4);
    EXPECT_EQ(rig.model.iceRegister(2), 0u);
    return;
  }
  EXPECT_TRUE(rig.debug->checkVectorCatch());
  rig.debug->setVectorCatch(0x4);
  EXPECT_EQ(rig.model.iceRegister(2), 0x4u);
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x8u);
  EXPECT_EQ(rig.debug->stopReason(), 2);
  EXPECT_EQ(rig.debug->vectorCatchCause(), 4u);
  EXPECT_EQ(rig.debug->coreRegisters().values[16] & 0x1F, 0x13u);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(14), 0x108u);
}

TEST_P(ARMDIOverWire, ACoreThatNeverStopsEndsWithAMessage)
{
  ARMDIDebugInterface::Host host;
  host.stopTimeoutMs = 200;
  EmbeddedICEModel::Options options;
  options.neverHalts = true;
  for (bool dbgrq : {false, true}) {
    host.stopUsingDBGRQ = dbgrq;
    ARM7Rig rig(host, options);
    rig.debug->connect(true, false);
    EXPECT_EQ(failureOf([&] { rig.debug->stop(); }), "Cannot stop target");
    EXPECT_EQ(failureOf([&] { rig.debug->resetAndStop(1); }), "Cannot halt target after reset");
  }
}

TEST_P(ARMDIOverWire, ABrokenChainIsReported)
{
  ARM7Rig rig;
  // Nothing answers: the data-out line stays high.
  struct Dead : ARMDPinPort
  {
    int clock(bool, bool, bool) override { return 1; }
    int level() const override { return 1; }
    void setNSRST(bool) override {}
    void setNTRST(bool) override {}
  } dead;
  ARMD_initPinOperations(&rig.state, &dead);
  EXPECT_EQ(failureOf([&] { rig.debug->connect(true, false); }), "Target not responding.");
}

#ifdef ARM_DEBUG_HANDLER
#include <QFile>

// Our debug handler, built from its source, loaded into the model's RAM
// and started by the interface, serves the handler commands over the
// comms channel; the program then goes on with its own registers.
TEST_P(ARMDIOverWire, OurDebugHandlerServesItsCommands)
{
  ARMDIDebugInterface::Host host;
  host.useDebugHandler = true;
  host.handlerFile = ARM_DEBUG_HANDLER;
  host.handlerLoadAddress = "0x8000";
  host.stopTimeoutMs = 2000;
  ARM7Rig rig(host);
  countingLoop(rig);
  // add r0, r0, r1; mov r1, r2, lsl #1; bx lr
  rig.code(0x9000, {0xE0800001u, 0xE1A01082u, 0xE12FFF1Eu});
  for (uint32_t i = 0; i < 16; ++i)
    rig.model.writeWord(0x4000 + 4 * i, 0x10203040u + i * 0x01010101u);
  rig.start(0x100);
  QFile file(ARM_DEBUG_HANDLER);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray image = file.readAll();
  rig.debug->connect(true, false);
  rig.debug->stop();
  const uint32_t r13 = rig.debug->coreRegisters().registerValue(13);
  rig.debug->debugBegin();
  ASSERT_EQ(rig.debug->handlerState(), 1);
  EXPECT_EQ(rig.model.readWord(0x8000), *reinterpret_cast<const uint32_t *>(image.constData()));
  EXPECT_FALSE(rig.model.inDebugState()) << "the handler runs";

  // 0, 1, 2: reads at any alignment.
  uint32_t words[5];
  ASSERT_TRUE(rig.debug->readWords(0x4004, 5, words));
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(words[i], rig.model.readWord(0x4004 + 4 * i));
  uint16_t halves[5];
  ASSERT_TRUE(rig.debug->readHalfwords(0x4002, 5, halves));
  EXPECT_EQ(halves[0], uint16_t(rig.model.readWord(0x4000) >> 16));
  EXPECT_EQ(halves[4], uint16_t(rig.model.readWord(0x4008) >> 16));
  uint8_t bytes[7];
  ASSERT_TRUE(rig.debug->readBytes(0x4001, 7, bytes));
  EXPECT_EQ(bytes[0], uint8_t(rig.model.readWord(0x4000) >> 8));
  EXPECT_EQ(bytes[6], uint8_t(rig.model.readWord(0x4004) >> 24));
  // 3, 4, 5: writes.
  const uint32_t out[3] = {0xAAAA0001u, 0xAAAA0002u, 0xAAAA0003u};
  ASSERT_TRUE(rig.debug->writeWords(0x5000, 3, out));
  rig.model.advance(100); // the handler stores the last word it was sent
  EXPECT_EQ(rig.model.readWord(0x5008), 0xAAAA0003u);
  const uint16_t h[3] = {0x1111, 0x2222, 0x3333};
  ASSERT_TRUE(rig.debug->writeHalfwords(0x5102, 3, h));
  rig.model.advance(100);
  EXPECT_EQ(rig.model.readWord(0x5100) >> 16, 0x1111u);
  EXPECT_EQ(rig.model.readWord(0x5104), 0x33332222u);
  const uint8_t b[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(rig.debug->writeBytes(0x5203, 5, b));
  rig.model.advance(100);
  EXPECT_EQ(rig.model.readWord(0x5200) >> 24, 1u);
  EXPECT_EQ(rig.model.readWord(0x5204), 0x05040302u);
  // 6: the handler's CRC against ours.
  std::vector<uint8_t> block(64);
  for (uint32_t i = 0; i < 64; ++i)
    block[i] = uint8_t(rig.model.readWord(0x4000 + (i & ~3u)) >> (8 * (i & 3)));
  EXPECT_TRUE(rig.debug->verifyMemory(0x4000, 64, block.data()));
  block[17] ^= 0x40;
  EXPECT_FALSE(rig.debug->verifyMemory(0x4000, 64, block.data()));
  // 7: an instruction with two inputs and one output.
  const uint32_t in[2] = {5, 7};
  uint32_t sum = 0;
  ASSERT_TRUE(rig.debug->executeInstruction(0xE0800001u, 2, in, 1, &sum));
  EXPECT_EQ(sum, 12u);
  // 9: a function of the program.
  const uint32_t args[4] = {3, 4, 10, 0};
  uint32_t results[2] = {};
  ASSERT_TRUE(rig.debug->executeFunctionInHandler(0x9000, args, 0, results));
  EXPECT_EQ(results[0], 7u);
  EXPECT_EQ(results[1], 20u);
  // 10: the handler's addresses lie inside it.
  rig.debug->queryHandler();
  EXPECT_GE(rig.debug->handlerRegisterBlockAddress(), 0x8000u);
  EXPECT_LT(rig.debug->handlerRegisterBlockAddress(), 0x8000u + uint32_t(image.size()));
  EXPECT_GE(rig.debug->handlerStopAddressValue(), 0x8000u);
  EXPECT_LT(rig.debug->handlerStopAddressValue(), 0x8000u + uint32_t(image.size()));

  // 8: resume; the program runs on with its own registers, and the next
  // stop starts the handler again.
  const uint32_t r0 = rig.debug->coreRegisters().registerValue(0);
  rig.debug->go();
  EXPECT_FALSE(rig.model.inDebugState());
  EXPECT_LT(rig.model.machine().registerFile.registerValue(15), 0x200u) << "back in the program";
  rig.debug->stop();
  EXPECT_GE(rig.debug->coreRegisters().registerValue(0), r0);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(13), r13);
  EXPECT_LT(rig.debug->coreRegisters().registerValue(15), 0x200u);
  EXPECT_FALSE(rig.model.inDebugState()) << "the handler runs again";
  ASSERT_TRUE(rig.debug->readWords(0x5000, 1, words));
  EXPECT_EQ(words[0], 0xAAAA0001u);
}
#endif

// A load-multiple fed through chain 1 by the combined scans: on the ARM9
// the instruction goes on the instruction bus beside the data of the same
// scan, on the ARM7 the one bus takes the data; the words land in the
// core's registers.
TEST_P(ARMDIOverWire, Chain1DataScansFeedALoadMultiple)
{
  ARM7Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  rig.debug->connect(true, false);
  rig.debug->stop();
  ARMDState *s = &rig.state;
  ARMDOperations &o = s->operations;
  const uint32_t nop = 0xE1A08008u, ldm = 0xE8900000u | 0x1Eu; // ldmia r0, {r1-r4}
  const uint32_t words[4] = {0x11112222u, 0x33334444u, 0x55556666u, 0x77778888u};
  o.ARMD_selectScanChain(s, 1);
  o.ARMD_scanIR(s, EmbeddedICEModel::INTEST);
  if (arm926)
    o.ARMD_writeChain1Data(s, 0, ldm);
  else
    o.ARMD_scanChain1(s, ldm, 0);
  o.ARMD_writeChain1Data(s, 0, nop);
  o.ARMD_writeChain1Data(s, 0, nop);
  o.ARMD_writeChain1Data(s, words[0], nop);
  o.ARMD_writeChain1DataEx(s, words[1], 0);
  o.ARMD_writeChain1Data(s, words[2], nop);
  o.ARMD_writeChain1DataEx(s, words[3], 0);
  o.ARMD_writeChain1Data(s, 0, nop);
  o.ARMD_writeChain1Data(s, 0, nop);
  const ARMRegisters &r = rig.model.machine().registerFile;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(r.registerValue(1 + i), words[i]) << "r" << (1 + i);
}

// The ARM7TDMI's return from debug state: after a stop on a breakpoint the
// branch back is -(4 + N) words, after a debug request -(3 + N), N the
// instructions clocked at debug speed, the branch included, the one
// before it scanned with BREAKPT (the ARM7TDMI manual's return address
// rules).  The core then goes on at the instruction it stopped before.
TEST(ARM7DebugReturn, TheBranchBackOfTheManualResumesAtTheStop)
{
  enum Entry { ByBreakpoint, ByRequest };
  struct Case
  {
    Entry entry;
    int n; // instructions at debug speed, the branch included
  };
  const Case cases[] = {{ByBreakpoint, 3}, {ByBreakpoint, 5}, {ByBreakpoint, 9},
                        {ByRequest, 3},    {ByRequest, 5},    {ByRequest, 9}};
  const uint32_t nop = 0xE1A08008u;
  for (const Case &c : cases) {
    SCOPED_TRACE((c.entry == ByBreakpoint ? "breakpoint, N " : "debug request, N ") + std::to_string(c.n));
    ARM7Rig rig;
    // r5, r6, r7 count the passes over their own instructions.
    rig.code(0x100, {0xE2855001u, 0xE2866001u, 0xE2877001u, 0xEAFFFFFBu});
    rig.start(0x100);
    ARMDState *s = &rig.state;
    ARMDOperations &o = s->operations;
    o.ARMD_resetTAP(s);
    o.ARMD_runTestIdle(s);
    if (c.entry == ByBreakpoint) {
      o.ARMD_writeICERegister(s, 8, 0x104);  // unit 0 address: add r6
      o.ARMD_writeICERegister(s, 9, 0);
      o.ARMD_writeICERegister(s, 11, 0xFFFFFFFFu);
      o.ARMD_writeICERegister(s, 12, 0x100); // enabled, instruction fetches
      o.ARMD_writeICERegister(s, 13, 0xF7);
      rig.model.advance(50);
    } else {
      rig.model.advance(6);
      o.ARMD_writeICERegister(s, 0, 2); // DBGRQ: stops before add r7
    }
    ASSERT_TRUE(rig.model.inDebugState());
    const uint32_t stop = rig.model.nextInstruction();
    const uint32_t *at = rig.model.registersAtStop();
    const uint32_t r5 = at[5], r6 = at[6], r7 = at[7];
    o.ARMD_writeICERegister(s, 12, 0);
    o.ARMD_writeICERegister(s, 0, 0);

    o.ARMD_selectScanChain(s, 1);
    o.ARMD_scanIR(s, 0xC); // INTEST
    for (int k = 0; k < c.n - 1; ++k)
      o.ARMD_scanChain1(s, nop, k == c.n - 2 ? 1 : 0);
    const int back = (c.entry == ByBreakpoint ? 4 : 3) + c.n;
    o.ARMD_scanChain1(s, 0xEA000000u | (uint32_t(-back) & 0xFFFFFFu), 0);
    o.ARMD_scanIR(s, 0x4); // RESTART
    o.ARMD_runTestIdle(s);
    ASSERT_FALSE(rig.model.inDebugState());

    // One instruction: the one at the stop.
    rig.model.advance(1);
    const ARMRegisters &r = rig.model.machine().registerFile;
    const uint32_t ran = (r.registerValue(5) - r5) | (r.registerValue(6) - r6) << 4 | (r.registerValue(7) - r7) << 8;
    EXPECT_EQ(stop, c.entry == ByBreakpoint ? 0x104u : 0x108u);
    EXPECT_EQ(ran, stop == 0x104u ? 0x010u : 0x100u) << "stopped before 0x" << std::hex << stop;
  }
}
