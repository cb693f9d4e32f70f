// Unaligned loads and stores of one register carried out in the direct
// windows (by the block handlers, by compiled blocks and by cached steps)
// give what the processor's own steps give, fault as they fault with
// CCR.UNALIGN_TRP set, and leave the other transfers' faults as they were;
// unaligned stores into code take effect in what runs next.  (The newlib
// program "unaligned" checks the same against qemu.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "SimulatorMachineDifferences.h"
#include "SimulatorProgramRunner.h"

using namespace simtest;

namespace {

// ---------------------------------------------------------------------------
// The same machine three ways: [0] compiled blocks, [1] blocks by their
// handlers, [2] the processor's own steps; code at 0x400 of the region at 0,
// data in the region at 0x20000000 (8 KB).

constexpr uint32_t kCode = 0x400u, kHandler = 0x200u, kData = 0x20000000u, kDataSize = 0x2000u;

struct Three
{
  ARMSimulatorMemoryRegions memory[3];
  std::unique_ptr<CM3BaseSimulator> machine[3];

  Three()
  {
    const char *const layout[] = {"RAM", "0x0", "0x1000", "RAM", "0x20000000", "0x2000"};
    for (int i = 0; i < 3; ++i) {
      if (!memory[i].initialise(1, 6, layout))
        throw HException("memory layout refused");
      machine[i].reset(new CM3BaseSimulator(&memory[i], v7M, 16, false));
    }
    machine[1]->setBlockCompiler(false);
    machine[2]->setBlockCompiler(false);
    machine[2]->setDecodedInstructionCache(false);
    word(0, kData + 0x1000);
    for (uint32_t i = 1; i < 64; ++i)
      word(4 * i, kHandler | 1);
    code(kHandler, {0xE7FE}); // b . (every exception stops there)
    for (int i = 0; i < 3; ++i) {
      machine[i]->reset();
      machine[i]->running = 1;
    }
  }
  void bytes(uint32_t address, const std::vector<uint8_t> &b)
  {
    for (int i = 0; i < 3; ++i)
      memory[i].flatMemory()->load(address, b.data(), uint32_t(b.size()));
  }
  void word(uint32_t address, uint32_t v) { bytes(address, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
  void code(uint32_t address, const std::vector<uint16_t> &halfwords)
  {
    for (uint16_t h : halfwords) {
      bytes(address, {uint8_t(h), uint8_t(h >> 8)});
      address += 2;
    }
  }
  void each(const std::function<void(CM3BaseSimulator &)> &f)
  {
    for (auto &m : machine)
      f(*m);
  }
  // Runs each machine n steps (run() in pieces of at most 300, as the IDE
  // does); the differences between them, empty when they agree.
  std::string run(uint32_t n, uint32_t piece = 300)
  {
    for (auto &m : machine)
      for (uint32_t done = 0; done < n && m->running;)
        done += std::max<uint32_t>(1, m->run(std::min<uint32_t>(piece, n - done)));
    std::string d;
    for (int i = 1; i < 3; ++i) {
      const std::string one = simtest::machineDifferences(*machine[0], memory[0], *machine[i], memory[i], false);
      if (!one.empty())
        d += std::string(i == 1 ? "compiled / handlers:\n" : "compiled / processor's steps:\n") + one;
    }
    return d;
  }
  uint32_t *r(int i = 0) { return machine[i]->registerFile.values; }
};

// An access of each form at the edges of the data region's window (its
// first and last bytes: the last three take the slow path) and across them,
// after the loop holding it is compiled: the little-endian value of the
// bytes inside, or (not wholly inside the region: the memory refuses it)
// nothing changed and the memory error that stops the run, or the precise
// BusFault (escalated to HardFault) with the access's address stacked as PC
// when the run does not stop on memory errors.
TEST(SimulatorUnaligned, AccessesAtTheWindowEdgesAfterTheLoopIsCompiled)
{
  struct Case
  {
    const char *name;
    std::vector<uint16_t> access; // r0 := [r1], or [r1] := r2
    uint32_t size;
    bool store, isSigned;
    uint32_t address;
    bool faults;
  };
  const uint32_t end = kData + kDataSize;
  const Case cases[] = {
    {"ldr inside, unaligned", {0x6808}, 4, false, false, end - 5, false},
    {"ldr last word", {0x6808}, 4, false, false, end - 4, false},
    {"ldr across the end", {0x6808}, 4, false, false, end - 3, true},
    {"ldr.w across the end", {0xF8D1, 0x0000}, 4, false, false, end - 1, true},
    {"ldr across the start", {0x6808}, 4, false, false, kData - 1, true},
    {"ldr.w first bytes", {0xF8D1, 0x0000}, 4, false, false, kData + 1, false},
    {"ldrh in the last three", {0x8808}, 2, false, false, end - 3, false},
    {"ldrh across the end", {0x8808}, 2, false, false, end - 1, true},
    {"ldrsh.w in the last three", {0xF9B1, 0x0000}, 2, false, true, end - 3, false},
    {"ldr from code, unaligned", {0x6808}, 4, false, false, kCode + 1, false},
    {"ldr across the code region's end", {0x6808}, 4, false, false, 0x1000u - 2, true},
    {"str inside, unaligned", {0x600A}, 4, true, false, end - 7, false},
    {"str.w across the end", {0xF8C1, 0x2000}, 4, true, false, end - 2, true},
    {"strh in the last three", {0x800A}, 2, true, false, end - 3, false},
    {"strh across the end", {0x800A}, 2, true, false, end - 1, true},
    {"str across the start", {0x600A}, 4, true, false, kData - 3, true},
  };
  for (const bool busFault : {false, true})
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + (busFault ? " (a BusFault)" : " (the run stops)"));
    Three t;
    if (busFault)
      t.each([](CM3BaseSimulator &m) { m.stopOnMemoryError = 0; });
    // loop: access; adds r3, #1; subs r4, #1; bne loop; b .
    std::vector<uint16_t> loop = c.access;
    const bool wide = loop.size() == 2;
    loop.insert(loop.end(), {0x3301, 0x3C01, uint16_t(wide ? 0xD1FA : 0xD1FB), 0xE7FE});
    t.code(kCode, loop);
    std::vector<uint8_t> pattern(kDataSize);
    for (uint32_t i = 0; i < kDataSize; ++i)
      pattern[i] = uint8_t(0x35 + 7 * i + (i >> 8));
    t.bytes(kData, pattern);
    const uint32_t safe = kData + 0x800;
    t.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kCode;
      r[1] = safe;
      r[2] = 0xA1B2C3D4u;
      r[3] = 0;
      r[4] = 200;
    });
    ASSERT_EQ(t.run(800, 7), "");
    ASSERT_EQ(t.r()[15], kCode + 2 * (loop.size() - 1)) << "the hot loop did not end";
    ASSERT_GT(t.machine[0]->compiledBlocks(), 0u);
    t.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kCode;
      r[0] = 0x0BADF00Du;
      r[1] = c.address;
      r[4] = 1;
    });
    ASSERT_EQ(t.run(c.faults ? 2 : 4), "");
    // The bytes as the memory holds them (little-endian), or 0xCD outside.
    const auto byteAt = [&](uint32_t a) -> int {
      if (a - kData < kDataSize)
        return pattern[a - kData];
      if (a - kCode < 0x1000u - kCode)
        return int((a - kCode) & 1 ? loop[(a - kCode) / 2] >> 8 : loop[(a - kCode) / 2] & 0xFF);
      return -1;
    };
    if (c.faults) {
      if (busFault) {
        EXPECT_EQ(t.r()[15], kHandler) << "no fault taken";
        uint32_t stackedPC = 0, cfsr = 0, bfar = 0;
        t.machine[0]->debugReadWord(t.r()[13] + 24, stackedPC);
        t.machine[0]->debugReadWord(0xE000ED28u, cfsr);
        t.machine[0]->debugReadWord(0xE000ED38u, bfar);
        EXPECT_EQ(stackedPC, kCode);
        uint32_t stackedR0 = 0;
        t.machine[0]->debugReadWord(t.r()[13], stackedR0);
        EXPECT_EQ(stackedR0, 0x0BADF00Du);
        // BFSR: PRECISERR and BFARVALID, the access's address in BFAR.
        EXPECT_EQ(cfsr, 0x8200u);
        EXPECT_EQ(bfar, c.address);
      } else {
        EXPECT_FALSE(t.machine[0]->running);
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", c.address);
        EXPECT_NE(std::string(t.machine[0]->message).find(text), std::string::npos) << t.machine[0]->message;
        EXPECT_EQ(t.r()[0], 0x0BADF00Du);
      }
      if (c.store)
        for (uint32_t k = 0; k < c.size; ++k) {
          uint8_t b = 0;
          if (byteAt(c.address + k) >= 0 && t.machine[0]->debugReadMemory(c.address + k, 1, &b)) {
            EXPECT_EQ(b, byteAt(c.address + k)) << "a byte of a refused store changed";
          }
        }
      continue;
    }
    EXPECT_EQ(t.r()[15], kCode + 2 * (loop.size() - 1));
    if (c.store) {
      for (uint32_t k = 0; k < c.size; ++k) {
        uint8_t b = 0;
        ASSERT_TRUE(t.machine[0]->debugReadMemory(c.address + k, 1, &b));
        EXPECT_EQ(b, uint8_t(0xA1B2C3D4u >> (8 * k))) << "byte " << k;
      }
    } else {
      uint32_t expected = 0;
      for (uint32_t k = 0; k < c.size; ++k) {
        ASSERT_GE(byteAt(c.address + k), 0);
        expected |= uint32_t(byteAt(c.address + k)) << (8 * k);
      }
      if (c.isSigned)
        expected = uint32_t(int32_t(expected << 16) >> 16);
      EXPECT_EQ(t.r()[0], expected);
    }
  }
}

// A compiled loop whose unaligned STR, from the byte before the loop's
// first instruction, rewrites that instruction's immediate (movs r0, #k)
// each time round: the next round runs the new instruction (a store that
// straddles into a block's first bytes from outside them).
TEST(SimulatorUnaligned, AStoreStraddlingIntoTheRunningLoopTakesEffectNextRound)
{
  Three t;
  // 0x3fe: nop (its high byte is the store's first); 0x400: movs r0, #0;
  // adds r3, r3, r0; add.w r2, r2, #0x100; str r2, [r1]; subs r4, #1;
  // bne 0x400; b .  The word at 0x3ff: 0xBF, k, 0x20 and adds's low byte.
  t.code(0x3FE, {0xBF00, 0x2000, 0x181B, 0xF502, 0x7280, 0x600A, 0x3C01, 0xD1F8, 0xE7FE});
  t.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = 0x400;
    r[1] = kData + 0x100; // first a data word: the loop gets compiled
    r[2] = 0;
    r[3] = 0;
    r[4] = 100;
  });
  ASSERT_EQ(t.run(100 * 6, 7), "");
  ASSERT_EQ(t.r()[15], 0x40Eu);
  ASSERT_EQ(t.r()[3], 0u);
  ASSERT_GT(t.machine[0]->compiledBlocks(), 0u);
  t.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = 0x400;
    r[1] = 0x3FF;
    r[2] = 0x1B2000BFu; // + 0x100 each round: movs r0, #(round + 1) next
    r[4] = 50;
  });
  ASSERT_EQ(t.run(50 * 6), "");
  EXPECT_EQ(t.r()[15], 0x40Eu);
  // Round n (from 0) runs movs r0, #n: r3 = 0 + 1 + ... + 49.
  EXPECT_EQ(t.r()[3], 49u * 50u / 2u);
}

// Between runs the debugger rewrites an instruction of a compiled loop:
// the next run runs the new one (the machine's own stores through the
// plug-in not counting as writes must leave the debugger's counting).
TEST(SimulatorUnaligned, TheDebuggersWriteBetweenRunsChangesTheCompiledLoop)
{
  Three t;
  // 0x400: adds r3, #1; subs r4, #1; bne 0x400; b .
  t.code(kCode, {0x3301, 0x3C01, 0xD1FC, 0xE7FE});
  t.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kCode;
    r[3] = 0;
    r[4] = 600;
  });
  ASSERT_EQ(t.run(300 * 3, 7), "");
  ASSERT_EQ(t.r()[3], 300u);
  ASSERT_GT(t.machine[0]->compiledBlocks(), 0u);
  const uint8_t addsFive[2] = {0x05, 0x33}; // adds r3, #5
  t.each([&](CM3BaseSimulator &m) { m.debugWriteMemory(kCode, 2, addsFive); });
  ASSERT_EQ(t.run(300 * 3), "");
  EXPECT_EQ(t.r()[3], 300u + 5u * 300u);
  EXPECT_EQ(t.r()[15], kCode + 6);
}

// A bit-band store (a slow path of the machine's own through the plug-in)
// into a compiled loop's code in SRAM: the next round runs the changed
// instruction.
TEST(SimulatorUnaligned, ABitBandStoreIntoCompiledCodeTakesEffect)
{
  Three t;
  // In SRAM at 0x20000400: adds r3, #1; subs r4, #1; beq out; bit-band
  // store of r5 (1) to bit 1 of the adds's immediate when r4 is 100: str r5,
  // [r1] with r1 the alias only then (else a data word's alias); b loop.
  // loop: adds r3, #1 (0x3301); subs r4, #1 (0x3C01); beq end (0xD005);
  // cmp r4, #100 (0x2C64); ite eq; moveq r1, r6; movne r1, r7 (0xBF0C 0x4631 0x4639);
  // str r5, [r1] (0x600D); b loop (0xE7F6); end: b . (0xE7FE)
  const uint32_t at = kData + 0x400;
  t.code(at, {0x3301, 0x3C01, 0xD005, 0x2C64, 0xBF0C, 0x4631, 0x4639, 0x600D, 0xE7F6, 0xE7FE});
  t.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = at;
    r[3] = 0;
    r[4] = 300;
    r[5] = 1;
    r[6] = 0x22000000u + (0x400u << 5) + 4 * 1; // bit 1 of the byte at 0x20000400
    r[7] = 0x22000000u + (0x1000u << 5);        // a data word's bit, above all code
  });
  ASSERT_EQ(t.run(300 * 9, 7), "");
  EXPECT_EQ(t.r()[15], at + 18);
  EXPECT_GT(t.machine[0]->compiledBlocks(), 0u);
  // 200 rounds of adds r3, #1 (r4 300 down to 101), then adds r3, #3.
  EXPECT_EQ(t.r()[3], 200u + 3u * 99u + 3u);
}

// The long multiplies with LR as an operand or a destination (newlib's
// code has UMULL lr, ...) run in blocks and compiled code: each in a hot
// loop, the 64-bit result as the host's arithmetic gives it, on every path.
TEST(SimulatorUnaligned, LongMultipliesWithTheLinkRegisterInCompiledLoops)
{
  struct Case
  {
    const char *name;
    uint16_t first, second; // the multiply
    int lo, hi, n, m;       // its registers
    bool isSigned, accumulate;
  };
  const Case cases[] = {
    {"umull lr, r3, r6, r2", 0xFBA6, 0xE302, 14, 3, 6, 2, false, false},
    {"umull r0, lr, lr, r2", 0xFBAE, 0x0E02, 0, 14, 14, 2, false, false},
    {"smull r1, r2, r5, lr", 0xFB85, 0x120E, 1, 2, 5, 14, true, false},
    {"umlal lr, r5, r1, r2", 0xFBE1, 0xE502, 14, 5, 1, 2, false, true},
    {"smlal r0, lr, lr, lr", 0xFBCE, 0x0E0E, 0, 14, 14, 14, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Three t;
    // loop: multiply; subs r4, #1; bne loop; b .
    t.code(kCode, {c.first, c.second, 0x3C01, 0xD1FB, 0xE7FE});
    const uint32_t start[15] = {0x12345678u, 0x9ABCDEF1u, 0x0FEDCBA9u, 0x87654321u, 0, 0xFFFFFFF3u, 0x7FFFFFFFu,
                                0, 0, 0, 0, 0, 0, 0, 0x80000001u};
    t.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      for (int i = 0; i < 15; ++i)
        if (i != 13)
          r[i] = start[i];
      r[4] = 200;
      r[15] = kCode;
    });
    uint32_t expected[15];
    std::copy(start, start + 15, expected);
    for (int round = 0; round < 200; ++round) {
      const uint64_t n = expected[c.n], m = expected[c.m];
      uint64_t product = c.isSigned ? uint64_t(int64_t(int32_t(n)) * int64_t(int32_t(m))) : n * m;
      if (c.accumulate)
        product += (uint64_t(expected[c.hi]) << 32) | expected[c.lo];
      expected[c.lo] = uint32_t(product);
      expected[c.hi] = uint32_t(product >> 32);
    }
    ASSERT_EQ(t.run(200 * 3, 7), "");
    EXPECT_GT(t.machine[0]->compiledBlocks(), 0u);
    EXPECT_EQ(t.r()[15], kCode + 8);
    for (int i : {c.lo, c.hi})
      EXPECT_EQ(t.r()[i], expected[i]) << "r" << i;
  }
}

// BL to a call site's first 32-bit halfword pair (a forward or backward
// call within 4 MB).
std::vector<uint16_t> bl(uint32_t from, uint32_t to)
{
  const uint32_t offset = to - (from + 4);
  const uint32_t s = (offset >> 24) & 1, i1 = (offset >> 23) & 1, i2 = (offset >> 22) & 1;
  const uint32_t j1 = (~(i1 ^ s)) & 1, j2 = (~(i2 ^ s)) & 1;
  return {uint16_t(0xF000 | (s << 10) | ((offset >> 12) & 0x3FF)),
          uint16_t(0xD000 | (j1 << 13) | (j2 << 11) | ((offset >> 1) & 0x7FF))};
}

// Compiled blocks going on into blocks that neither remembered successor
// names: a function's BX LR returning to five call sites in turn, and a
// TBB to eight targets in turn; then (the second run) the loop's own
// store rewrites one of the targets, which must run as rewritten.
TEST(SimulatorUnaligned, ComputedBranchesToManyTargetsGoOnIntoTheRightBlocks)
{
  Three t;
  // 0x400: five calls of f (0x480: adds r0, #1; bx lr), each followed by
  // adds r3, #k; subs r4, #1; bne 0x400; b .
  std::vector<uint16_t> calls;
  for (uint32_t k = 1; k <= 5; ++k) {
    const std::vector<uint16_t> call = bl(kCode + 2 * uint32_t(calls.size()), 0x480);
    calls.insert(calls.end(), call.begin(), call.end());
    calls.push_back(uint16_t(0x3300 | k));
  }
  calls.insert(calls.end(), {0x3C01, 0xD1EE, 0xE7FE});
  t.code(kCode, calls);
  t.code(0x480, {0x3001, 0x4770});
  // 0x500: and.w r1, r4, #7; tbb [pc, r1]; the table; target k at 0x510 +
  // 4k: adds r3, #(k + 1); b 0x530.  0x530: str r5, [r6]; subs r4, #1;
  // bne 0x500; b .
  std::vector<uint16_t> dispatch = {0xF004, 0x0107, 0xE8DF, 0xF001};
  for (uint32_t k = 0; k < 8; k += 2)
    dispatch.push_back(uint16_t((4 + 2 * k) | ((4 + 2 * (k + 1)) << 8)));
  for (uint32_t k = 0; k < 8; ++k)
    dispatch.insert(dispatch.end(), {uint16_t(0x3300 | (k + 1)), uint16_t(0xE000 | (13 - 2 * k))});
  dispatch.insert(dispatch.end(), {0x6035, 0x3C01, 0xD1E4, 0xE7FE});
  t.code(0x500, dispatch);
  // Target 3 as the store rewrites it: adds r3, #100; b 0x530.
  const uint32_t target3 = 0x51C, rewritten = 0xE0073364u;

  t.each([&](CM3BaseSimulator &m) {
    uint32_t *r = m.registerFile.values;
    r[15] = kCode;
    r[0] = r[3] = 0;
    r[4] = 400;
  });
  ASSERT_EQ(t.run(400 * 22), "");
  EXPECT_EQ(t.r()[15], kCode + 2 * uint32_t(calls.size() - 1));
  EXPECT_EQ(t.r()[0], 5u * 400u);
  EXPECT_EQ(t.r()[3], 15u * 400u);
  EXPECT_GT(t.machine[0]->compiledBlocks(), 0u);

  for (const bool rewrite : {false, true}) {
    SCOPED_TRACE(rewrite ? "target 3 rewritten by the loop" : "plain");
    // (Plain, every target runs often enough to be compiled.)
    const uint32_t rounds = rewrite ? 400 : 1200;
    t.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = 0x500;
      r[3] = 0;
      r[4] = rounds;
      r[5] = rewritten;
      r[6] = rewrite ? target3 : kData + 0x100;
    });
    ASSERT_EQ(t.run(rounds * 7), "");
    EXPECT_EQ(t.r()[15], 0x500u + 2 * uint32_t(dispatch.size() - 1));
    // Round n (r4 = n before its subs) takes target n & 7, which adds
    // (n & 7) + 1, or 100 for target 3 once the first round's store ran.
    uint32_t expected = 0;
    bool stored = false;
    for (uint32_t n = rounds; n >= 1; --n) {
      const uint32_t k = n & 7;
      expected += k == 3 && stored ? 100 : k + 1;
      stored = stored || rewrite;
    }
    EXPECT_EQ(t.r()[3], expected);
  }
}

} // namespace

// The program may not write ROM: an unaligned STR or STRH there is refused
// as an aligned one is (the memory's bytes stay those loaded into it), on
// every path, and so is one straddling from RAM into ROM, which leaves the
// RAM bytes it would have written as they were.  RAM at 0 (code, vectors),
// ROM at 0x1000.
TEST(SimulatorUnaligned, StoresIntoROMAreRefusedAlignedOrNot)
{
  struct Case
  {
    const char *name;
    uint16_t store; // [r1] := r2
    uint32_t address;
  };
  const Case cases[] = {
    {"str aligned", 0x600A, 0x1800},          {"str unaligned", 0x600A, 0x1801},
    {"strh aligned", 0x800A, 0x1802},         {"strh unaligned", 0x800A, 0x1803},
    {"str from RAM into ROM", 0x600A, 0xFFE}, {"strh from RAM into ROM", 0x800A, 0xFFF},
  };
  const char *const layout[] = {"RAM", "0x0", "0x1000", "ROM", "0x1000", "0x1000"};
  std::vector<uint8_t> image(0x2000);
  for (uint32_t i = 0; i < image.size(); ++i)
    image[i] = uint8_t(0x5A ^ (3 * i + (i >> 8)));
  // Vectors: SP, then every exception to 0x200 (b .); code at 0x400: the
  // store; b .
  const auto put16 = [&](uint32_t at, uint16_t v) {
    image[at] = uint8_t(v);
    image[at + 1] = uint8_t(v >> 8);
  };
  const auto put32 = [&](uint32_t at, uint32_t v) {
    put16(at, uint16_t(v));
    put16(at + 2, uint16_t(v >> 16));
  };
  put32(0, 0x800);
  for (uint32_t i = 1; i < 64; ++i)
    put32(4 * i, 0x201);
  put16(0x200, 0xE7FE);
  for (const Case &c : cases)
    for (int path = 0; path < 3; ++path)
      for (const bool busFault : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (path == 0 ? ", compiled" : path == 1 ? ", handlers" : ", steps") +
                     (busFault ? ", a BusFault" : ", the run stops"));
        ARMSimulatorMemoryRegions memory;
        ASSERT_TRUE(memory.initialise(1, 6, layout));
        put16(0x400, c.store);
        put16(0x402, 0xE7FE);
        const std::vector<uint8_t> loaded = image;
        ASSERT_TRUE(memory.writeBytes(0, 0x1000, loaded.data()));
        ASSERT_TRUE(memory.writeBytes(0x1000, 0x1000, loaded.data() + 0x1000));
        CM3BaseSimulator m(&memory, v7M, 16, false);
        m.setBlockCompiler(path == 0);
        m.setDecodedInstructionCache(path < 2);
        m.reset();
        if (busFault)
          m.stopOnMemoryError = 0;
        uint32_t *r = m.registerFile.values;
        r[15] = 0x400;
        r[1] = c.address;
        r[2] = 0xA1B2C3D4u;
        m.running = 1;
        for (int i = 0; i < 4 && m.running; ++i)
          m.run(1);
        std::vector<uint8_t> now(loaded.size());
        ASSERT_TRUE(memory.readBytes(0, 0x1000, now.data()));
        ASSERT_TRUE(memory.readBytes(0x1000, 0x1000, now.data() + 0x1000));
        // (The exception frame, if any, is stacked below 0x800.)
        for (uint32_t a = 0x800; a < now.size(); ++a)
          ASSERT_EQ(now[a], loaded[a]) << "byte 0x" << std::hex << a << " changed";
        if (busFault) {
          EXPECT_EQ(r[15] & ~1u, 0x200u) << "no fault taken";
          uint32_t stackedPC = 0, cfsr = 0, bfar = 0;
          m.debugReadWord(r[13] + 24, stackedPC);
          m.debugReadWord(0xE000ED28u, cfsr);
          m.debugReadWord(0xE000ED38u, bfar);
          EXPECT_EQ(stackedPC, 0x400u);
          // BFSR: PRECISERR and BFARVALID, the store's address in BFAR.
          EXPECT_EQ(cfsr, 0x8200u);
          EXPECT_EQ(bfar, c.address);
        } else {
          EXPECT_FALSE(m.running) << "the store went on as if it had been done";
          char text[16];
          std::snprintf(text, sizeof text, "0x%08x", c.address);
          EXPECT_NE(std::string(m.message).find(text), std::string::npos) << m.message;
        }
      }
}

// TBH's table entry may be unaligned while CCR.UNALIGN_TRP is clear (the
// halfword at Rn + 2 * Rm, little-endian, taken as the branch's halfword
// count from PC); with the trap set it is the UsageFault UNALIGNED, with
// the instruction's address stacked.  On every path.
TEST(SimulatorUnaligned, TableBranchHalfwordsMayBeUnaligned)
{
  for (const bool trap : {false, true}) {
    SCOPED_TRACE(trap ? "UNALIGN_TRP set" : "UNALIGN_TRP clear");
    Three t;
    // 0x400: tbh [r1, r2]; 0x404: movs r0, #0x11; b .; 0x408: movs r0,
    // #0x22; 0x40a: movs r0, #0x33; 0x40c: b .
    t.code(kCode, {0xE8D1, 0xF012, 0x2011, 0xE7FE, 0x2022, 0x2033, 0xE7FE});
    // The entry at kData + 0x103: 3 (0x404 + 2 * 3 = 0x40a); its
    // neighbours would lead elsewhere.
    t.bytes(kData + 0x100, {0x01, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00});
    t.each([&](CM3BaseSimulator &m) {
      uint32_t *r = m.registerFile.values;
      r[15] = kCode;
      r[0] = 0;
      r[1] = kData + 0x101;
      r[2] = 1;
      if (trap)
        m.debugWriteWord(0xE000ED14u, 0x208u); // CCR: STKALIGN, UNALIGN_TRP
    });
    ASSERT_EQ(t.run(3), "");
    if (!trap) {
      EXPECT_EQ(t.r()[0], 0x33u);
      EXPECT_EQ(t.r()[15], 0x40Cu);
      continue;
    }
    EXPECT_EQ(t.r()[15], kHandler) << "no fault taken";
    uint32_t stackedPC = 0, cfsr = 0;
    t.machine[0]->debugReadWord(t.r()[13] + 24, stackedPC);
    t.machine[0]->debugReadWord(0xE000ED28u, cfsr);
    EXPECT_EQ(stackedPC, kCode);
    EXPECT_EQ(cfsr, 0x01000000u); // UFSR.UNALIGNED
  }
}
