// The generic adapter layer's two-pass ARM7/ARM9 reads on a queueing
// adapter in front of the ARM7TDMI model: in the queue pass the adapter
// performs the scans and keeps their answers without sending them back,
// in the collect pass it sends nothing to the target and hands the kept
// answers out in order.  A read is right only when both passes ask for
// the same scans; each round costs one exchange instead of one per word.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <QElapsedTimer>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ARMBaseSimulator.h"
#include "EmbeddedICEModel.h"
#include "TarvikARMDIDebugInterface.h"

namespace {

struct QueueingAdapter
{
  EmbeddedICEModel model;
  ARMDState s;
  void (*pinShift)(ARMDState *, int, int, const uint8_t *, uint8_t *, uint32_t) = nullptr;
  std::deque<std::vector<uint8_t>> kept; // answers of the queue pass
  int exchanges = 0;                      // times the host waited for answers
  int throwAfterCollected = -1;           // a link that fails in the collect pass
  bool collecting = false;
  static QueueingAdapter *current;

  static void shift(ARMDState *st, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
  {
    QueueingAdapter &a = *current;
    const size_t n = size_t((int64_t(bits) * count + 7) / 8);
    if (st->runFlags & ARMD_RunCollectPass) {
      if (!tdo)
        return; // already sent in the queue pass
      if (!a.collecting) {
        a.collecting = true;
        ++a.exchanges;
      }
      if (a.throwAfterCollected == 0)
        throw std::runtime_error("link failed");
      if (a.throwAfterCollected > 0)
        --a.throwAfterCollected;
      if (a.kept.empty() || a.kept.front().size() != n)
        throw std::runtime_error("the collect pass asked for a scan the queue pass did not make");
      std::copy(a.kept.front().begin(), a.kept.front().end(), tdo);
      a.kept.pop_front();
      return;
    }
    a.collecting = false;
    std::vector<uint8_t> captured(n + 1, 0);
    a.pinShift(st, bits, count, tdi, tdo ? captured.data() : nullptr, flags);
    if (!tdo)
      return;
    if (st->runFlags & ARMD_RunQueuePass) {
      captured.resize(n);
      a.kept.push_back(captured);
      std::fill(tdo, tdo + n, 0); // nothing has come back yet
    } else {
      std::copy(captured.begin(), captured.begin() + long(n), tdo);
      ++a.exchanges;
    }
  }

  // thumb: the core runs a Thumb loop and is left running.
  explicit QueueingAdapter(bool fastMemory, bool thumb = false)
  {
    current = this;
    const uint32_t loop[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
    for (uint32_t i = 0; i < 6; ++i)
      model.writeWord(0x100 + 4 * i, loop[i]);
    for (uint32_t i = 0; i < 128; ++i)
      model.writeWord(0x3000 + 4 * i, 0x5A000000u ^ (i * 0x01030507u));
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = 0xD3;
    r.setRegisterValue(15, 0x100);
    if (thumb) {
      // movs r0, #0; adds r0, #1; lsls r1, r0, #1; b .-4
      model.load(0x200, {0x00, 0x20, 0x01, 0x30, 0x41, 0x00, 0xFC, 0xE7});
      r.values[16] = 0xF3;
      r.setRegisterValue(15, 0x200);
    }
    for (int i = 2; i < 8; ++i)
      r.setRegisterValue(i, 0x01010101u * uint32_t(i));
    ARMD_initPinOperations(&s, &model);
    pinShift = s.operations.ARMD_shiftInOut2;
    s.operations.ARMD_shiftInOut2 = &QueueingAdapter::shift;
    ARMDConfig config;
    config.configFlags = fastMemory ? uint32_t(ARMD_FastMemory) : 0u;
    ARMD_initGenericAdapterOperations(&s, &config);
    s.operations.ARMD_open(&s, "queue", &config, nullptr);
    ARMDIDebugInterface::Host host;
    host.stopTimeoutMs = 30000;
    debug = std::make_unique<TarvikARMDIDebugInterface>(&s, host);
    debug->connect(true, false);
    if (!thumb)
      debug->stop();
  }
  ~QueueingAdapter() { current = nullptr; }
  uint32_t memory(uint32_t address) { return model.readWord(address); }
  std::unique_ptr<TarvikARMDIDebugInterface> debug;
};
QueueingAdapter *QueueingAdapter::current = nullptr;

} // namespace

// Each read kind against the model's memory, with the exchanges it took.
TEST(ARM7TwoPassRead, RoundsOfThePipelineChunkInOneExchangeEach)
{
  struct Case
  {
    const char *what;
    int chunk;
    uint32_t address;
    int units, unitBytes; // unitBytes 0: a block of units bytes
    int exchanges;        // rounds: ceil(bytes / chunk)
  };
  const Case cases[] = {
      {"64 words", 128, 0x3000, 64, 4, 2},
      {"64 words in 64-byte rounds", 64, 0x3000, 64, 4, 4},
      {"a 256-byte block", 128, 0x3000, 256, 0, 2},
      {"a 200-byte block in 64-byte rounds", 64, 0x3010, 200, 0, 4},
      {"10 halfwords", 128, 0x3002, 10, 2, 1},
      {"70 halfwords", 128, 0x3002, 70, 2, 2},
      {"7 bytes at an odd address", 128, 0x3001, 7, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QueueingAdapter a(true);
    ARMD_setPipelineChunk(&a.s, c.chunk);
    ARMDOperations &o = a.s.operations;
    const int before = a.exchanges;
    const int bytes = c.unitBytes ? c.units * c.unitBytes : c.units;
    std::vector<uint8_t> got(size_t(bytes) + 4, 0xEE);
    int ok = 0;
    if (c.unitBytes == 4)
      ok = o.ARMD_readWords(&a.s, c.address, c.units, reinterpret_cast<uint32_t *>(got.data()));
    else if (c.unitBytes == 2)
      ok = o.ARMD_readHalfwords(&a.s, c.address, c.units, reinterpret_cast<uint16_t *>(got.data()));
    else if (c.unitBytes == 1)
      ok = o.ARMD_readBytes(&a.s, c.address, c.units, got.data());
    else
      ok = o.ARMD_readBlock(&a.s, c.address, c.units, got.data(), 0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(a.exchanges - before, c.exchanges);
    EXPECT_TRUE(a.kept.empty()) << "every queued answer collected";
    EXPECT_EQ(a.s.runFlags & (ARMD_RunQueuePass | ARMD_RunCollectPass), 0u);
    for (int i = 0; i < bytes; ++i) {
      const uint32_t at = c.address + uint32_t(i);
      ASSERT_EQ(got[size_t(i)], uint8_t(a.memory(at & ~3u) >> (8 * (at & 3)))) << "byte " << i;
    }
  }
}

// Without fast memory access every captured word is an exchange of its
// own; a single word goes straight to the default read.
TEST(ARM7TwoPassRead, OnlyWithFastMemoryAccessAndTwoOrMoreUnits)
{
  {
    QueueingAdapter a(false);
    const int before = a.exchanges;
    std::vector<uint32_t> words(64);
    ASSERT_EQ(a.s.operations.ARMD_readWords(&a.s, 0x3000, 64, words.data()), 1);
    EXPECT_GE(a.exchanges - before, 64);
    for (uint32_t i = 0; i < 64; ++i)
      EXPECT_EQ(words[i], a.memory(0x3000 + 4 * i));
  }
  {
    QueueingAdapter a(true);
    uint32_t one = 0;
    ASSERT_EQ(a.s.operations.ARMD_readWords(&a.s, 0x3004, 1, &one), 1);
    EXPECT_EQ(one, a.memory(0x3004));
    EXPECT_TRUE(a.kept.empty()) << "nothing queued for one word";
  }
}

// The interface's memory reads take the two-pass block path, and a link
// that fails in the middle of a collect pass leaves the pass bits clear.
TEST(ARM7TwoPassRead, TheInterfacesReadsAndAFailingLink)
{
  QueueingAdapter a(true);
  std::vector<uint32_t> words(40);
  const int before = a.exchanges;
  ASSERT_TRUE(a.debug->readWords(0x3000, 40, words.data()));
  EXPECT_LE(a.exchanges - before, 3);
  for (uint32_t i = 0; i < 40; ++i)
    EXPECT_EQ(words[i], a.memory(0x3000 + 4 * i));
  a.throwAfterCollected = 3;
  std::vector<uint32_t> more(64);
  EXPECT_THROW(a.s.operations.ARMD_readWords(&a.s, 0x3000, 64, more.data()), std::runtime_error);
  EXPECT_EQ(a.s.runFlags & (ARMD_RunQueuePass | ARMD_RunCollectPass), 0u);
}

// The save of the current state's registers (ARM, how 1) is one queue
// pass and one collect pass with or without fast memory access, and gives
// the core's registers; the full save (how 0) is not split, and a link
// failing in the collect pass leaves the pass bits clear.
TEST(ARM7TwoPassRead, TheSingleStateSaveInOneExchange)
{
  for (bool fastMemory : {false, true}) {
    SCOPED_TRACE(fastMemory ? "fast memory access" : "plain");
    QueueingAdapter a(fastMemory);
    ARMDOperations &o = a.s.operations;
    const uint32_t *atStop = a.model.registersAtStop();
    // r0 is the debugger's scratch register: what the core holds now.
    const uint32_t r0 = a.model.machine().registerFile.registerValue(0);
    uint32_t block[ARMD_ContextWords];
    std::fill(block, block + ARMD_ContextWords, 0xCCCCCCCCu);
    const int before = a.exchanges;
    ASSERT_EQ(o.ARMD_saveContext(&a.s, block, 1), 1);
    EXPECT_EQ(a.exchanges - before, 1);
    EXPECT_TRUE(a.kept.empty()) << "every queued answer collected";
    EXPECT_EQ(a.s.runFlags & (ARMD_RunQueuePass | ARMD_RunCollectPass), 0u);
    EXPECT_EQ(block[0], r0);
    for (int i = 1; i < 8; ++i)
      EXPECT_EQ(block[i], atStop[i]) << "r" << i;
    EXPECT_EQ(block[ARMD_CtxCPSR], atStop[16]);

    uint32_t full[ARMD_ContextWords] = {};
    const int fullBefore = a.exchanges;
    ASSERT_EQ(o.ARMD_saveContext(&a.s, full, 0), 1);
    EXPECT_GT(a.exchanges - fullBefore, 1) << "the full save is not queued";
    EXPECT_EQ(full[ARMD_CtxCPSR], atStop[16]);
    for (int i = 1; i < 8; ++i)
      EXPECT_EQ(full[i], atStop[i]) << "r" << i;

    a.throwAfterCollected = 2;
    EXPECT_THROW(o.ARMD_saveContext(&a.s, block, 1), std::runtime_error);
    EXPECT_EQ(a.s.runFlags & (ARMD_RunQueuePass | ARMD_RunCollectPass), 0u);
  }
}

// The same in Thumb state (how 2): the core stopped by a debug request and
// saved at once, the save leaving it in ARM state.
TEST(ARM7TwoPassRead, TheThumbStateSaveInOneExchange)
{
  QueueingAdapter a(true, true);
  ARMDOperations &o = a.s.operations;
  o.ARMD_writeICERegister(&a.s, 0, 2); // DBGRQ
  QElapsedTimer timer;
  timer.start();
  while (!(o.ARMD_readICERegister(&a.s, 1) & 1)) // DBGACK
    ASSERT_LT(timer.elapsed(), 30000) << "the core did not enter debug state";
  o.ARMD_writeICERegister(&a.s, 0, 0);
  ASSERT_TRUE(a.model.inDebugState());
  const uint32_t *atStop = a.model.registersAtStop();
  ASSERT_TRUE(atStop[16] & 0x20) << "stopped in Thumb state";
  uint32_t block[ARMD_ContextWords];
  std::fill(block, block + ARMD_ContextWords, 0xCCCCCCCCu);
  const int before = a.exchanges;
  ASSERT_EQ(o.ARMD_saveContext(&a.s, block, 2), 1);
  EXPECT_EQ(a.exchanges - before, 1);
  EXPECT_TRUE(a.kept.empty());
  EXPECT_EQ(a.s.runFlags & (ARMD_RunQueuePass | ARMD_RunCollectPass), 0u);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(block[i], atStop[i]) << "r" << i;
  EXPECT_EQ(block[ARMD_CtxCPSR], atStop[16]);
  EXPECT_FALSE(a.model.machine().registerFile.values[16] & 0x20) << "left in ARM state";
}
