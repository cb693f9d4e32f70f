// ARM breakpoints: software breakpoints in RAM and in flash with their
// instruction words, hit counting, the data match of the simulator's
// breakpoints, and the breakpoint list of a device context.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ARMArch5SoftwareBreakpoint.h"
#include "ARMBreakpointList.h"
#include "ARMDISoftwareBreakpoint.h"
#include "ARMDebugInterface.h"
#include "ARMRegisters.h"
#include "ARMSimulatorBreakpoint.h"
#include "HException.h"

bool operator==(const ARMPendingFlashWrite &a, const ARMPendingFlashWrite &b)
{
  return a.address == b.address && a.size == b.size && a.value == b.value;
}

std::ostream &operator<<(std::ostream &out, const ARMPendingFlashWrite &w)
{
  return out << std::hex << "{0x" << w.address << ", " << w.size << ", 0x" << w.value << "}";
}

namespace {

// Target memory behind a debug interface: little-endian bytes, flash from
// 0 to 0xFFFF (read-only in the memory map), RAM elsewhere.
class FakeTarget : public ARMDebugInterface
{
public:
  void readRegister(int, ARMRegisters &) override {}
  void writeRegister(int, uint32_t) override {}
  void writeWord(uint32_t address, uint32_t value) override
  {
    writes.push_back({address, 4, value});
    for (int i = 0; i < 4; ++i)
      bytes[address + i] = uint8_t(value >> (8 * i));
  }
  void writeHalfword(uint32_t address, uint32_t value) override
  {
    writes.push_back({address, 2, value});
    bytes[address] = uint8_t(value);
    bytes[address + 1] = uint8_t(value >> 8);
  }
  uint32_t readHalfword(uint32_t address) override
  {
    ++reads;
    return uint32_t(byteAt(address)) | (uint32_t(byteAt(address + 1)) << 8);
  }
  uint32_t peekWord(uint32_t address) override
  {
    ++reads;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= uint32_t(byteAt(address + i)) << (8 * i);
    return v;
  }
  bool isReadOnlyMemory(uint32_t address, uint32_t length) override
  {
    return uint64_t(address) + length <= 0x10000;
  }

  uint8_t byteAt(uint32_t address) const
  {
    auto it = bytes.find(address);
    return it == bytes.end() ? 0 : it->second;
  }
  void store(uint32_t address, uint32_t value, int size)
  {
    for (int i = 0; i < size; ++i)
      bytes[address + i] = uint8_t(value >> (8 * i));
  }

  std::map<uint32_t, uint8_t> bytes;
  std::vector<ARMPendingFlashWrite> writes;
  int reads = 0;
};

const int execute = ARMBreakpoint::execution;
const int armState = ARMBreakpoint::armState;

TEST(ARMSoftwareBreakpoint, InstructionWordsInRAM)
{
  struct Case {
    const char *kind;
    bool arm;
    uint32_t word;
  } cases[] = {{"arch5", true, 0xE1200070u}, {"arch5", false, 0xBE00u}, {"DI", true, 0xDFFFDFFFu}, {"DI", false, 0xDFFFu}};
  for (const Case &c : cases) {
    FakeTarget target;
    const uint32_t address = 0x20000100;
    const uint32_t original = c.arm ? 0xE3A00001u : 0x2001u;
    target.store(address, 0xCAFE0000u | original, 4);
    ARMPendingFlashWriteList pending;
    const int flags = execute | (c.arm ? armState : 0);
    std::unique_ptr<ARMSoftwareBreakpoint> bp;
    if (c.kind[0] == 'a')
      bp.reset(new ARMArch5SoftwareBreakpoint(&pending, &target, address, c.arm ? 4 : 2, 0, 0, 0, flags));
    else
      bp.reset(new ARMDISoftwareBreakpoint(&pending, &target, address, c.arm ? 4 : 2, 0, 0, 0, flags));
    SCOPED_TRACE(testing::Message() << c.kind << (c.arm ? " ARM" : " Thumb"));
    EXPECT_FALSE(bp->isInFlash());
    EXPECT_FALSE(bp->isSetAt(address));
    bp->insert();
    bp->insert(); // a second insert changes nothing
    ASSERT_EQ(target.writes.size(), 1u);
    EXPECT_EQ(target.writes[0], (ARMPendingFlashWrite{address, c.arm ? 4u : 2u, c.word}));
    EXPECT_EQ(bp->saved(), c.arm ? (0xCAFE0000u | original) : original);
    EXPECT_TRUE(bp->isSetAt(address));
    EXPECT_FALSE(bp->isSetAt(address + 2));
    // The upper halfword beside a Thumb breakpoint is untouched.
    EXPECT_EQ(target.peekWord(address), c.arm ? c.word : (0xCAFE0000u | c.word));
    uint32_t a, size, saved;
    bp->info(a, size, saved);
    EXPECT_EQ(a, address);
    EXPECT_EQ(size, c.arm ? 4u : 2u);
    EXPECT_EQ(saved, bp->saved());
    bp->lift();
    bp->remove();
    EXPECT_EQ(target.writes.size(), 2u);
    EXPECT_EQ(target.peekWord(address), 0xCAFE0000u | original);
    EXPECT_FALSE(bp->isSetAt(address));
    EXPECT_TRUE(pending.empty());
  }
}

TEST(ARMSoftwareBreakpoint, FlashBreakpointsQueuePendingWrites)
{
  FakeTarget target;
  target.store(0x100, 0xE92D4010u, 4);
  target.store(0x200, 0xB510u, 2);
  ARMPendingFlashWriteList pending;
  ARMArch5SoftwareBreakpoint arm(&pending, &target, 0x100, 4, 0, 0, 0, execute | armState);
  ARMArch5SoftwareBreakpoint thumb(&pending, &target, 0x200, 2, 0, 0, 0, execute);
  EXPECT_TRUE(arm.isInFlash());
  arm.insert();
  thumb.insert();
  EXPECT_TRUE(target.writes.empty()); // flash is never written directly
  EXPECT_EQ(pending, (std::vector<ARMPendingFlashWrite>{{0x100, 4, 0xE1200070u}, {0x200, 2, 0xBE00u}}));
  thumb.remove();
  EXPECT_EQ(pending.back(), (ARMPendingFlashWrite{0x200, 2, 0xB510u}));
  // recheck does nothing in flash.
  arm.recheck();
  EXPECT_TRUE(target.writes.empty());

  // A breakpoint made again at an address with a pending write takes that
  // write over instead of reading flash.
  pending.clear();
  pending.push_back({0x300, 4, 0x12345678u});
  pending.push_back({0x400, 2, 0x4770u});
  const int readsBefore = target.reads;
  ARMArch5SoftwareBreakpoint again(&pending, &target, 0x300, 4, 0, 0, 0, execute | armState);
  EXPECT_TRUE(again.isInserted());
  EXPECT_EQ(again.saved(), 0x12345678u);
  EXPECT_EQ(target.reads, readsBefore);
  EXPECT_EQ(pending, (std::vector<ARMPendingFlashWrite>{{0x400, 2, 0x4770u}}));
  again.remove();
  EXPECT_EQ(pending.back(), (ARMPendingFlashWrite{0x300, 4, 0x12345678u}));
  // The flash question covers all four bytes of an ARM-state breakpoint.
  ARMArch5SoftwareBreakpoint edge(&pending, &target, 0xFFFE, 4, 0, 0, 0, execute | armState);
  EXPECT_FALSE(edge.isInFlash());
}

TEST(ARMSoftwareBreakpoint, RecheckRewritesAnOverwrittenBreakpoint)
{
  FakeTarget target;
  target.store(0x20000000, 0xE1A00000u, 4);
  ARMPendingFlashWriteList pending;
  ARMArch5SoftwareBreakpoint bp(&pending, &target, 0x20000000, 4, 0, 0, 0, execute | armState);
  bp.insert();
  bp.recheck();
  EXPECT_EQ(target.writes.size(), 1u); // still in place: nothing written
  target.store(0x20000000, 0xE2800001u, 4); // a download replaced it
  bp.recheck();
  EXPECT_EQ(target.writes.size(), 2u);
  EXPECT_EQ(target.peekWord(0x20000000), 0xE1200070u);
  EXPECT_EQ(bp.saved(), 0xE2800001u);
  bp.remove();
  EXPECT_EQ(target.peekWord(0x20000000), 0xE2800001u);
  bp.recheck(); // not inserted: nothing
  EXPECT_EQ(target.writes.size(), 3u);
}

// The empty form of a ranged breakpoint.
class EmptyForm : public ARMRangedBreakpoint
{
public:
  void lift() override {}
  bool isSetAt(uint32_t) const override { return false; }
};

TEST(ARMRangedBreakpoint, TextAndRange)
{
  struct Case { uint32_t address, length; const char *description; bool containsLast, containsNext; } cases[] = {
      {0x100, 1, "0x00000100", true, false},
      {0x100, 0, "0x00000100", false, false},
      {0x100, 4, "0x00000100-0x00000103", true, false},
      {0xFFFFFFF0, 16, "0xfffffff0-0xffffffff", true, false},
  };
  for (const Case &c : cases) {
    ARMSimulatorBreakpoint bp(c.address, c.length, 0, 0, 0, execute);
    EXPECT_EQ(bp.description(), c.description);
    EXPECT_EQ(bp.contains(c.address + (c.length ? c.length - 1 : 0)), c.containsLast) << c.description;
    EXPECT_EQ(bp.contains(c.address + c.length), c.containsNext && c.length) << c.description;
    EXPECT_FALSE(bp.contains(c.address - 1));
  }
  ARMSimulatorBreakpoint bp(0x1A2B, 2, 0, 0, 0, 0);
  EXPECT_EQ(bp.addressText(), "0x1a2b");
  // The debug line: object, description, first and last address.
  testing::internal::CaptureStdout();
  bp.debugPrint();
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(line.substr(0, 3), "[0x") << line;
  const std::string tail = "] - 0x00001a2b-0x00001a2c 0x1a2b-0x1a2c\n";
  ASSERT_GE(line.size(), tail.size()) << line;
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  EmptyForm empty;
  EXPECT_EQ(empty.address(), 0xFFFFFFFFu);
  EXPECT_EQ(empty.length(), 0u);
  EXPECT_EQ(empty.dataMask(), 0xFFFFFFFFu);
  EXPECT_EQ(empty.flags(), 0);
  EXPECT_EQ(empty.enabled, 1);
  EXPECT_FALSE(empty.isPermanent());
  EXPECT_TRUE(ARMSimulatorBreakpoint(0, 1, 0, 0, 0, ARMBreakpoint::permanent).isPermanent());
}

TEST(ARMRangedBreakpoint, ExecutionHitCounting)
{
  // count 2: ignored at the first two hits, stops at the third, then again.
  ARMSimulatorBreakpoint bp(0x1000, 2, 0, 0, 2, execute);
  std::vector<bool> stops, ignored;
  for (int hit = 0; hit < 6; ++hit) {
    bool ignoredOut = false;
    stops.push_back(bp.shouldStop(0x1000, ignoredOut));
    ignored.push_back(ignoredOut);
  }
  EXPECT_EQ(stops, (std::vector<bool>{false, false, true, false, false, true}));
  EXPECT_EQ(ignored, (std::vector<bool>{true, true, false, true, true, false}));
  EXPECT_EQ(bp.remainingCount(), 2);

  struct Case { int flags; uint32_t address; bool stops; } cases[] = {
      {execute, 0x1000, true}, {execute, 0x1001, true}, {execute, 0x1002, false},
      {execute | ARMBreakpoint::invertedRange, 0x1000, false}, {execute | ARMBreakpoint::invertedRange, 0x2000, true},
      {ARMBreakpoint::dataRead, 0x1000, false}, {0, 0x1000, false}};
  for (const Case &c : cases) {
    ARMSimulatorBreakpoint plain(0x1000, 2, 0, 0, 0, c.flags);
    bool ignoredOut = false;
    EXPECT_EQ(plain.shouldStop(c.address, ignoredOut), c.stops) << std::hex << c.flags << " " << c.address;
    EXPECT_FALSE(ignoredOut);
  }
}

TEST(ARMSimulatorBreakpoint, DataMatch)
{
  const int read = ARMBreakpoint::dataRead, write = ARMBreakpoint::dataWrite;
  struct Case {
    const char *what;
    uint32_t address, length, data, mask;
    int flags;
    uint32_t accessAddress, value, size;
    bool isRead, matches;
  } cases[] = {
      {"read watch, read", 0x2000, 4, 0, 0xFFFFFFFF, read, 0x2000, 7, 4, true, true},
      {"read watch, write", 0x2000, 4, 0, 0xFFFFFFFF, read, 0x2000, 7, 4, false, false},
      {"write watch, write", 0x2000, 4, 0, 0xFFFFFFFF, write, 0x2003, 7, 1, false, true},
      {"both, read", 0x2000, 4, 0, 0xFFFFFFFF, read | write, 0x2002, 7, 2, true, true},
      {"outside", 0x2000, 4, 0, 0xFFFFFFFF, read | write, 0x2004, 7, 4, true, false},
      {"inverted, outside", 0x2000, 4, 0, 0xFFFFFFFF, read | ARMBreakpoint::invertedRange, 0x3000, 7, 4, true, true},
      {"inverted, inside", 0x2000, 4, 0, 0xFFFFFFFF, read | ARMBreakpoint::invertedRange, 0x2000, 7, 4, true, false},
      {"masked value equal", 0x2000, 4, 0x12340000, 0x0000FFFF, write, 0x2000, 0x1234ABCD, 4, false, true},
      {"masked value differs", 0x2000, 4, 0x12340000, 0x0000FFFF, write, 0x2000, 0x1235ABCD, 4, false, false},
      {"zero mask byte", 0x2000, 4, 0x55, 0, write, 0x2000, 0xFF55, 1, false, true},
      {"zero mask byte differs", 0x2000, 4, 0x55, 0, write, 0x2000, 0x56, 1, false, false},
      {"zero mask halfword", 0x2000, 4, 0xBEEF, 0, write, 0x2000, 0xDEADBEEF, 2, false, true},
      {"zero mask word", 0x2000, 4, 0xBEEF, 0, write, 0x2000, 0xDEADBEEF, 4, false, false},
      {"execution only", 0x2000, 4, 0, 0xFFFFFFFF, execute, 0x2000, 0, 4, true, false},
  };
  for (const auto &c : cases) {
    ARMSimulatorBreakpoint bp(c.address, c.length, c.data, c.mask, 0, c.flags);
    const SimulatorDataBreakpoint &asked = bp;
    EXPECT_EQ(asked.matchesAccess(c.accessAddress, c.value, c.size, c.isRead), c.matches) << c.what;
  }
  // With a count, the count-th match stops, and counting starts again.
  ARMSimulatorBreakpoint counted(0x2000, 4, 0, 0xFFFFFFFF, 3, read);
  std::vector<bool> matches;
  for (int i = 0; i < 6; ++i)
    matches.push_back(counted.matchesAccess(0x2000, 0, 4, true));
  EXPECT_EQ(matches, (std::vector<bool>{false, false, true, false, false, true}));
  // Never written into memory.
  EXPECT_FALSE(counted.isSetAt(0x2000));
  counted.lift();
  counted.apply();
}

// A breakpoint whose lift can fail, counting its applies and lifts.
class CountingBreakpoint : public ARMRangedBreakpoint
{
public:
  CountingBreakpoint(uint32_t address, int flags, int *destroyed, bool failLift = false)
      : ARMRangedBreakpoint(address, 2, 0, 0, 0, flags), destroyed(destroyed), failLift(failLift)
  {
  }
  ~CountingBreakpoint() override { ++*destroyed; }
  void apply() override { ++applies; }
  void lift() override
  {
    ++lifts;
    if (failLift)
      throw HException("lift failed");
  }
  bool isSetAt(uint32_t a) const override { return a == rangeAddress; }

  int applies = 0, lifts = 0;
  int *destroyed;
  bool failLift;
};

TEST(ARMBreakpointList, TemporaryBreakpointSharingAnAddress)
{
  int destroyed = 0;
  ARMBreakpointList list;
  auto *user = new CountingBreakpoint(0x100, execute, &destroyed);
  auto *temporary = new CountingBreakpoint(0x100, execute | ARMBreakpoint::temporary, &destroyed);
  auto *alone = new CountingBreakpoint(0x200, execute | ARMBreakpoint::temporary, &destroyed);
  list.add(user);
  list.add(temporary);
  list.add(alone);
  list.add(user); // no duplicates
  ASSERT_EQ(list.breakpoints().size(), 3u);
  list.applyAll();
  EXPECT_EQ(user->applies, 1);
  EXPECT_EQ(temporary->applies, 0);
  EXPECT_EQ(alone->applies, 1);
  list.liftAll(true);
  EXPECT_EQ(destroyed, 2); // both temporary ones dropped
  ASSERT_EQ(list.breakpoints().size(), 1u);
  EXPECT_EQ(list.breakpoints()[0], user);
  EXPECT_EQ(user->lifts, 0);
  list.liftAll(false);
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(list.isEmpty());
}

TEST(ARMBreakpointList, LiftAllDropsEvenWhenALiftFails)
{
  int destroyed = 0;
  ARMBreakpointList list;
  list.add(new CountingBreakpoint(0x100, execute, &destroyed, true));
  list.add(new CountingBreakpoint(0x200, execute, &destroyed));
  EXPECT_THROW(list.liftAll(false), HException);
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(list.isEmpty());
}

TEST(ARMBreakpointList, CheckStopRecordsHits)
{
  int destroyed = 0;
  ARMBreakpointList list;
  auto *a = new CountingBreakpoint(0x100, execute, &destroyed);
  auto *b = new CountingBreakpoint(0x100, execute, &destroyed);
  auto *temporary = new CountingBreakpoint(0x100, execute | ARMBreakpoint::temporary, &destroyed);
  auto *elsewhere = new CountingBreakpoint(0x300, execute, &destroyed);
  list.add(a);
  list.add(b);
  list.add(temporary);
  list.add(elsewhere);
  bool ignored = false;
  EXPECT_TRUE(list.checkStop(0x100, ignored));
  EXPECT_EQ(list.hits(), (std::vector<ARMBreakpoint *>{a, b}));
  EXPECT_FALSE(list.checkStop(0x500, ignored));
  EXPECT_TRUE(list.hits().empty());
  EXPECT_TRUE(list.checkStop(0x300, ignored));
  EXPECT_EQ(list.hits(), (std::vector<ARMBreakpoint *>{elsewhere}));
  EXPECT_TRUE(list.remove(elsewhere));
  EXPECT_TRUE(list.hits().empty());
  EXPECT_FALSE(list.remove(elsewhere));
  delete elsewhere;
  EXPECT_EQ(list.findAt(0x100), a);
  EXPECT_EQ(list.findAt(0x300), nullptr);
  list.checkStop(0x100, ignored);
  list.clearHits();
  EXPECT_TRUE(list.hits().empty());
  // Only the temporary breakpoint at a stop goes when asked.
  list.dropAll(true);
  EXPECT_EQ(list.breakpoints().size(), 2u);
  EXPECT_EQ(destroyed, 2);
}

TEST(ARMBreakpointList, ForgetHandsTheBreakpointsOver)
{
  int destroyed = 0;
  auto *bp = new CountingBreakpoint(0x100, execute, &destroyed);
  {
    ARMBreakpointList list;
    list.add(bp);
    list.forget();
    EXPECT_TRUE(list.isEmpty());
  }
  EXPECT_EQ(destroyed, 0);
  delete bp;
  {
    ARMBreakpointList list;
    list.add(new CountingBreakpoint(0x100, execute, &destroyed));
  }
  EXPECT_EQ(destroyed, 2); // the list deletes what it still holds
}

} // namespace
