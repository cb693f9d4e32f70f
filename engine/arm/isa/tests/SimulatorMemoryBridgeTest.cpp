// The memory bridge of the simulated machines over the default memory
// simulation: debugger and core accesses, the unaligned-access policies,
// byte order, data-access notification, and accesses outside every region
// (which fail as faults of the simulated machine and never touch host
// memory).  The last tests load the built plug-in library the way the
// simulator target does.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ARMSimulatorMemoryRegions.h"
#include "BaseSimulator.h"
#include "HException.h"
#include "HostPlatform.h"

namespace {

// One notified data access. The member order is the order of the initialiser lists in the expected
// vectors below, so reordering the fields would silently change those lists. The comparison covers
// all four fields.
struct Access
{
  uint32_t address, value, size;
  bool isRead;
  bool operator==(const Access &o) const
  {
    return address == o.address && value == o.value && size == o.size && isRead == o.isRead;
  }
};

// Lets gtest print readable entries when two access lists differ. It has to stay in the namespace
// of Access to be found by argument-dependent lookup. The stream is left in hex, which makes no
// difference for the sizes 1, 2 and 4.
std::ostream &operator<<(std::ostream &out, const Access &a)
{
  return out << std::hex << "{0x" << a.address << ", 0x" << a.value << ", " << a.size << (a.isRead ? ", read}" : ", write}");
}

// A machine with a chosen unaligned policy that records the notified
// data accesses.
class TestMachine : public BaseSimulator
{
public:
  // The byte order given here has to agree with the one the memory was initialised with; the tests
  // pass both from the same flag or as matching constants. The tests declare the memory before the
  // machine, so it outlives the machine that points to it. A null memory is allowed.
  TestMachine(ARMSimulatorMemoryInterface *memory, bool bigEndian, bool refuse, bool supports)
      : BaseSimulator(true, memory, bigEndian), refuse(refuse), supports(supports)
  {
  }
  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override
  {
    accesses.push_back({address, value, size, isRead});
  }
  // Answers alike for all addresses, so a test selects one policy for the whole machine: refuse,
  // else move the bytes from the address itself (supports), else round the address down.
  bool refuseUnalignedAccess(uint32_t) override { return refuse; }
  bool supportsUnalignedAccess() override { return supports; }

  // Public and changeable, so that a test can switch the policy of a machine in use, as
  // UnalignedHalfwords does.
  bool refuse, supports;
  std::vector<Access> accesses;
};

// Passes the items as an argument vector, in groups of three: kind, start, size. The C strings
// belong to the by-value items and are valid only until this function returns.
bool initialise(ARMSimulatorMemoryRegions &memory, std::vector<std::string> items, bool littleEndian = true)
{
  std::vector<const char *> argv;
  // Iterates by reference: c_str() of a copied loop variable would dangle after each round.
  for (const std::string &item : items)
    argv.push_back(item.c_str());
  return memory.initialise(littleEndian ? 1 : 0, int(argv.size()), argv.data()) != 0;
}

// 1 MiB of ROM at 0 and 1 MiB of RAM at 0x20000000, so the last bytes are at 0xFFFFF and
// 0x200FFFFF.
const std::vector<std::string> defaultItems = {"ROM", "0x0", "0x100000", "RAM", "0x20000000", "0x100000"};

// Reads through the debugger path, so looking at memory adds nothing to the recorded accesses. The
// check is an EXPECT because the fatal ASSERT macros need a function returning void.
std::vector<uint8_t> bytesAt(BaseSimulator &machine, uint32_t address, uint32_t length)
{
  std::vector<uint8_t> bytes(length);
  EXPECT_TRUE(machine.debugReadMemory(address, length, bytes.data()));
  return bytes;
}

TEST(SimulatorMemoryRegions, Parameter)
{
  // Numbers may be decimal (536870912 is 0x20000000) and the kind may be lower case. 0xFFFFF000
  // plus 0x1000 ends exactly at the top of the address space and is accepted; one byte more wraps.
  // In the last case each region of 0x30000000 is smaller than the refused 0x40000001, so it is
  // their sum, 0x60000000, that has to be checked.
  struct Case { std::vector<std::string> items; bool accepted; } cases[] = {
      {defaultItems, true},
      {{"ram", "536870912", "4096"}, true},
      {{"ROM", "0x0", "0x10000", "RAM", "0x20000000", "0x1000", "RAM", "0x40000000", "0x10"}, true},
      {{"RAM", "0xFFFFF000", "0x1000"}, true},
      {{}, false},
      {{"RAM", "0x20000000"}, false},
      {{"RAM", "0x20000000", "0x1000", "ROM"}, false},
      {{"FLASH", "0x0", "0x1000"}, false},
      {{"RAM", "0x2000zz00", "0x1000"}, false},
      {{"RAM", "0x20000000", "-4096"}, false},
      {{"RAM", "0x20000000", ""}, false},
      {{"RAM", "0x100000000", "0x10"}, false},
      {{"RAM", "0x20000000", "0"}, false},
      {{"RAM", "0xFFFFF000", "0x1001"}, false},                                   // wraps
      {{"RAM", "0x20000000", "0x1000", "ROM", "0x20000800", "0x1000"}, false},    // overlaps
      {{"RAM", "0x0", "0x40000001"}, false},                                      // too large
      {{"RAM", "0x0", "0x30000000", "RAM", "0x40000000", "0x30000000"}, false},   // too large together
  };
  for (const auto &c : cases) {
    // A fresh object for each case, so that regions of an accepted list cannot answer for a
    // rejected one.
    ARMSimulatorMemoryRegions memory;
    EXPECT_EQ(initialise(memory, c.items), c.accepted) << testing::PrintToString(c.items);
    if (!c.accepted) {
      // A rejected parameter leaves no memory: every access fails.
      uint32_t word;
      // Several rejected lists begin with a valid RAM entry at 0x20000000, so this read would
      // succeed if the regions parsed before the error were kept.
      EXPECT_EQ(memory.readWord(0x20000000, &word), 0);
      EXPECT_EQ(memory.writeWord(0, 1), 0);
    }
  }
  ARMSimulatorMemoryRegions memory;
  ASSERT_TRUE(initialise(memory, defaultItems));
  // Regions are reported in the order of the parameter, ROM first here.
  ASSERT_EQ(memory.regions().size(), 2u);
  EXPECT_EQ(memory.regions()[0].start, 0u);
  EXPECT_EQ(memory.regions()[0].size, 0x100000u);
  EXPECT_TRUE(memory.regions()[0].readOnly);
  EXPECT_EQ(memory.regions()[1].start, 0x20000000u);
  EXPECT_FALSE(memory.regions()[1].readOnly);
  EXPECT_EQ(memory.pollInterrupt(1000), 0);
  // A machine on plain memory sees what the interface wrote, in the
  // target's byte order.
  ASSERT_NE(memory.flatMemory(), nullptr);
  ASSERT_EQ(memory.writeWord(0x20000010, 0x11223344), 1);
  uint32_t word = 0;
  ASSERT_TRUE(memory.flatMemory()->readWord(0x20000010, word));
  EXPECT_EQ(word, 0x11223344u);
  EXPECT_FALSE(memory.flatMemory()->isBigEndian());
  uint8_t first = 0;
  // The low byte of 0x11223344 lies at the lowest address in little-endian order.
  ASSERT_EQ(memory.readByte(0x20000010, &first), 1);
  EXPECT_EQ(first, 0x44);
  ARMSimulatorMemoryRegions big;
  ASSERT_TRUE(initialise(big, defaultItems, false));
  EXPECT_TRUE(big.flatMemory()->isBigEndian());
  // Before a successful initialise there is no flat memory to hand out.
  ARMSimulatorMemoryRegions none;
  EXPECT_EQ(none.flatMemory(), nullptr);
}

TEST(SimulatorMemoryBridge, AccessOutsideEveryRegionIsAFault)
{
  ARMSimulatorMemoryRegions memory;
  ASSERT_TRUE(initialise(memory, {"ROM", "0x0", "0x1000", "RAM", "0x20000000", "0x1000"}));
  // Both policies that move bytes: unaligned accesses as bytes, and
  // rounded down.
  for (bool supports : {false, true}) {
    TestMachine machine(&memory, false, false, supports);
    // Includes the edges: 0x1000 is the first address after ROM, 0x1FFFFFFC the last word before
    // RAM and 0x20001000 the first address after it.
    const uint32_t outside[] = {0x1000, 0x10000000, 0x1FFFFFFC, 0x20001000, 0xFFFFFFFC, 0x80000000};
    for (uint32_t address : outside) {
      // A marker value: a failed core read or fetch has to leave the caller's variable as it was.
      uint32_t value = 0x5A5A5A5A;
      EXPECT_FALSE(machine.coreReadWord(address, value)) << std::hex << address;
      EXPECT_FALSE(machine.coreReadHalfword(address, value));
      EXPECT_FALSE(machine.coreReadByte(address, value));
      EXPECT_FALSE(machine.coreWriteWord(address, 1));
      EXPECT_FALSE(machine.coreWriteHalfword(address, 1));
      EXPECT_FALSE(machine.coreWriteByte(address, 1));
      EXPECT_FALSE(machine.coreFetchWord(address, value));
      EXPECT_FALSE(machine.coreFetchHalfword(address, value));
      EXPECT_EQ(value, 0x5A5A5A5Au);
    }
    // Straddling the end of a region and the top of the address space:
    // carried out byte by byte such accesses fail as a whole; rounded down
    // they land inside the region.
    const uint8_t marks[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    // Marks the last word of RAM through the debugger, so that a partly executed store shows up
    // and the access list stays empty.
    ASSERT_TRUE(machine.debugWriteMemory(0x20000FFC, 4, marks));
    uint32_t value = 0;
    // With supports set, the bytes 0x20000FFE to 0x20001001 are needed and the last two lie
    // outside RAM. Otherwise the address becomes 0x20000FFC, the last word of RAM, and the read
    // succeeds.
    EXPECT_EQ(machine.coreReadWord(0x20000FFE, value), !supports);
    EXPECT_EQ(machine.coreWriteWord(0x20000FFD, 0x11223344), !supports);
    EXPECT_EQ(machine.coreWriteHalfword(0x20000FFF, 0x5566), !supports);
    // These fail under both policies. Rounded down, the addresses are still outside every region;
    // byte by byte, the access would run over the top of the address space to address 0, which is
    // ROM, but its first byte is already outside.
    EXPECT_FALSE(machine.coreReadHalfword(0xFFFFFFFF, value));
    EXPECT_FALSE(machine.coreReadWord(0xFFFFFFFE, value));
    EXPECT_FALSE(machine.coreWriteWord(0xFFFFFFFE, 0));
    uint8_t buffer[8];
    // The first four bytes are in RAM and the last four are not; a partial range counts as failed.
    // Failed debugger reads return false, while failed debugger writes throw.
    EXPECT_FALSE(machine.debugReadMemory(0x20000FFC, 8, buffer));
    EXPECT_FALSE(machine.debugReadMemory(0xFFFFFFFC, 8, buffer));
    EXPECT_THROW(machine.debugWriteMemory(0x20000FFC, 8, buffer), HException);
    EXPECT_THROW(machine.debugWriteMemory(0xFFFFFFFC, 8, buffer), HException);
    if (supports) {
      // Nothing moved and no data breakpoint was told.
      EXPECT_TRUE(machine.accesses.empty());
      // The word store at 0x20000FFD has three bytes inside RAM. The marks survive only if the
      // whole range is checked before the first byte is stored.
      EXPECT_EQ(bytesAt(machine, 0x20000FFC, 4), std::vector<uint8_t>(marks, marks + 4));
    } else {
      // Notifications carry the rounded address, not the requested one: 0x20000FFD is told as
      // 0x20000FFC and 0x20000FFF as 0x20000FFE. The read came before the stores and so reports
      // the marks as a little-endian word.
      const std::vector<Access> expected = {{0x20000FFC, 0xA4A3A2A1, 4, true},
                                            {0x20000FFC, 0x11223344, 4, false},
                                            {0x20000FFE, 0x5566, 2, false}};
      EXPECT_EQ(machine.accesses, expected);
    }
  }
  // The end address of an erase is inclusive, so this range reaches one byte past the RAM. The
  // next one ends before it starts.
  EXPECT_EQ(memory.erase(0x20000F00, 0x20001000), 0);
  EXPECT_EQ(memory.erase(0x5000, 0x4000), 0);
}

TEST(SimulatorMemoryBridge, WithoutMemoryEveryAccessFails)
{
  TestMachine machine(nullptr, false, false, true);
  uint32_t value = 7;
  EXPECT_FALSE(machine.coreReadWord(0, value));
  EXPECT_FALSE(machine.coreWriteByte(0, 1));
  // Address 2 is unaligned and this machine supports unaligned accesses, so the store split into
  // bytes also has to cope with having no memory.
  EXPECT_FALSE(machine.coreWriteWord(2, 1));
  EXPECT_FALSE(machine.coreFetchHalfword(0, value));
  EXPECT_EQ(machine.pollMemoryInterrupt(5), 0);
  EXPECT_FALSE(machine.debugReadWord(0, value));
  // Unlike a core read, a failed debugger read overwrites the value, here 7, with the fill
  // pattern.
  EXPECT_EQ(value, 0xCDCDCDCDu);
  EXPECT_THROW(machine.debugWriteWord(0, 1), HException);
  EXPECT_TRUE(machine.accesses.empty());
}

TEST(SimulatorMemoryBridge, DebuggerReadOfRefusedRangeShowsFillPattern)
{
  ARMSimulatorMemoryRegions memory;
  ASSERT_TRUE(initialise(memory, defaultItems));
  TestMachine machine(&memory, false, false, false);
  // Starts from zero, so that the pattern can only come from the failed read.
  std::vector<uint8_t> buffer(16, 0);
  EXPECT_FALSE(machine.debugReadMemory(0x10000000, 16, buffer.data()));
  EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xCD));
  uint32_t value = 0;
  EXPECT_FALSE(machine.debugReadHalfword(0x10000000, value));
  // Only 16 bits of pattern appear; the upper half of the value is zero.
  EXPECT_EQ(value, 0xCDCDu);
  EXPECT_FALSE(machine.debugReadWord(0x10000000, value));
  EXPECT_EQ(value, 0xCDCDCDCDu);
  EXPECT_TRUE(machine.accesses.empty());
}

TEST(SimulatorMemoryBridge, FailedDebuggerWritesNameTheAddresses)
{
  ARMSimulatorMemoryRegions memory;
  ASSERT_TRUE(initialise(memory, {"RAM", "0x20000000", "0x1000", "ROM", "0x0", "0x100"}));
  TestMachine machine(&memory, false, false, false);
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The range in a block message is inclusive: eight bytes from 0x100 end at 0x107. The second
  // case starts inside the 0x100 bytes of ROM and runs four bytes past its end. Single stores name
  // just their address and width.
  struct Case { std::function<void()> write; const char *message; } cases[] = {
      {[&] { machine.debugWriteMemory(0x100, 8, bytes); }, "Simulator memory write 0x00000100-0x00000107 failed"},
      {[&] { machine.debugWriteMemory(0xFC, 8, bytes); }, "Simulator memory write 0x000000fc-0x00000103 failed"},
      {[&] { machine.debugWriteHalfword(0x30000002, 1); }, "Simulator memory write short 0x30000002 failed"},
      {[&] { machine.debugWriteWord(0x30000004, 1); }, "Simulator memory write word 0x30000004 failed"},
      // Word stores of the debugger go through the core's word operation,
      // which ROM refuses.
      {[&] { machine.debugWriteWord(0x10, 1); }, "Simulator memory write word 0x00000010 failed"},
  };
  for (const auto &c : cases) {
    try {
      c.write();
      // Reached only when the write did not throw.
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const HException &e) {
      EXPECT_STREQ(e.text(), c.message);
    }
  }
  // Debugger block writes reach ROM (downloads).
  EXPECT_TRUE(machine.debugWriteMemory(0xF8, 8, bytes));
  // 0xF8 plus 8 is 0x100, so these are the last eight bytes of ROM and the block fits exactly.
  EXPECT_EQ(bytesAt(machine, 0xF8, 8), std::vector<uint8_t>(bytes, bytes + 8));
  EXPECT_TRUE(machine.accesses.empty());
}

TEST(SimulatorMemoryBridge, UnalignedWordStorePolicies)
{
  // A word store two bytes past a word boundary.
  struct Case {
    const char *what;
    bool refuse, supports, bigEndian;
    bool succeeds;
    std::vector<uint8_t> bytes; // 0x20000000-0x20000007 afterwards
    // One store gives one notification of size 4, even when it is carried out as bytes. It names
    // the address really used: 0x20000002 when moved as bytes, 0x20000000 when rounded down. Left
    // empty for the refused case, where it is not compared.
    Access notified;
  } cases[] = {
      {"bytes from the address, little-endian", false, true, false, true,
       {0xEE, 0xEE, 0x44, 0x33, 0x22, 0x11, 0xEE, 0xEE}, {0x20000002, 0x11223344, 4, false}},
      {"bytes from the address, big-endian", false, true, true, true,
       {0xEE, 0xEE, 0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE}, {0x20000002, 0x11223344, 4, false}},
      {"rounded down", false, false, false, true,
       {0x44, 0x33, 0x22, 0x11, 0xEE, 0xEE, 0xEE, 0xEE}, {0x20000000, 0x11223344, 4, false}},
      {"rounded down, big-endian", false, false, true, true,
       {0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE, 0xEE, 0xEE}, {0x20000000, 0x11223344, 4, false}},
      {"refused", true, true, false, false, std::vector<uint8_t>(8, 0xEE), {}},
  };
  for (const auto &c : cases) {
    ARMSimulatorMemoryRegions memory;
    ASSERT_TRUE(initialise(memory, defaultItems, !c.bigEndian));
    TestMachine machine(&memory, c.bigEndian, c.refuse, c.supports);
    const std::vector<uint8_t> fill(8, 0xEE);
    // The 0xEE background shows which bytes the store touched, and that a refused store touched
    // none.
    ASSERT_TRUE(machine.debugWriteMemory(0x20000000, 8, fill.data()));
    EXPECT_EQ(machine.coreWriteWord(0x20000002, 0x11223344), c.succeeds) << c.what;
    EXPECT_EQ(bytesAt(machine, 0x20000000, 8), c.bytes) << c.what;
    if (c.succeeds) {
      ASSERT_EQ(machine.accesses.size(), 1u) << c.what;
      EXPECT_EQ(machine.accesses[0], c.notified) << c.what;
      // Read back with the same policy gives the value again.
      machine.accesses.clear();
      uint32_t value = 0;
      // Under the rounding policy this works because the store and the read both go to 0x20000000.
      EXPECT_TRUE(machine.coreReadWord(0x20000002, value));
      EXPECT_EQ(value, 0x11223344u) << c.what;
      ASSERT_EQ(machine.accesses.size(), 1u);
      EXPECT_TRUE(machine.accesses[0].isRead);
    } else {
      EXPECT_TRUE(machine.accesses.empty()) << c.what;
      uint32_t value = 0x77;
      // Address 1 is refused as well, and the marker 0x77 has to survive the failed read.
      EXPECT_FALSE(machine.coreReadWord(0x20000001, value));
      EXPECT_EQ(value, 0x77u);
    }
  }
}

TEST(SimulatorMemoryBridge, UnalignedHalfwords)
{
  for (bool big : {false, true}) {
    ARMSimulatorMemoryRegions memory;
    ASSERT_TRUE(initialise(memory, defaultItems, !big));
    TestMachine machine(&memory, big, false, true);
    ASSERT_TRUE(machine.coreWriteHalfword(0x20000011, 0xABCD1234)); // the low 16 bits move
    // The store covers 0x20000011 and 0x20000012; the zeros on either side are untouched initial
    // memory.
    const std::vector<uint8_t> expected = big ? std::vector<uint8_t>{0, 0x12, 0x34, 0} : std::vector<uint8_t>{0, 0x34, 0x12, 0};
    EXPECT_EQ(bytesAt(machine, 0x20000010, 4), expected);
    uint32_t value = 0;
    ASSERT_TRUE(machine.coreReadHalfword(0x20000011, value));
    EXPECT_EQ(value, 0x1234u);
    // From here the same address is rounded down to 0x20000010, while the bytes stored above
    // remain.
    machine.supports = false;
    ASSERT_TRUE(machine.coreReadHalfword(0x20000011, value));
    // The two bytes there are 0 and 0x12 in big-endian memory, giving 0x0012, and 0 and 0x34 in
    // little-endian memory, giving 0x3400.
    EXPECT_EQ(value, big ? 0x0012u : 0x3400u); // the halfword at 0x20000010
    // The store is notified with the 16 bits that moved, 0x1234, and not with the 0xABCD1234
    // passed in.
    EXPECT_EQ(machine.accesses,
              (std::vector<Access>{{0x20000011, 0x1234, 2, false}, {0x20000011, 0x1234, 2, true},
                                   {0x20000010, value, 2, true}}));
  }
}

TEST(SimulatorMemoryBridge, CoreAccessesNotifyDebuggerAccessesDoNot)
{
  ARMSimulatorMemoryRegions memory;
  ASSERT_TRUE(initialise(memory, defaultItems));
  TestMachine machine(&memory, false, false, false);
  ASSERT_TRUE(machine.debugWriteWord(0x20000100, 0xCAFEF00D));
  ASSERT_TRUE(machine.debugWriteHalfword(0x20000104, 0xBEEF));
  uint32_t value = 0;
  ASSERT_TRUE(machine.debugReadWord(0x20000100, value));
  EXPECT_EQ(value, 0xCAFEF00Du);
  ASSERT_TRUE(machine.debugReadHalfword(0x20000104, value));
  EXPECT_EQ(value, 0xBEEFu);
  // An instruction fetch is a core access but not a data access, so it is not notified either.
  ASSERT_TRUE(machine.coreFetchWord(0x20000100, value));
  EXPECT_TRUE(machine.accesses.empty());

  // Only the low byte of 0x1A5 is stored, and the notification below likewise says 0xA5.
  ASSERT_TRUE(machine.coreWriteByte(0x20000200, 0x1A5));
  ASSERT_TRUE(machine.coreReadByte(0x20000200, value));
  EXPECT_EQ(value, 0xA5u);
  ASSERT_TRUE(machine.coreReadWord(0x20000100, value));
  ASSERT_TRUE(machine.coreWriteHalfword(0x20000106, 0x1234));
  const std::vector<Access> expected = {{0x20000200, 0xA5, 1, false},
                                        {0x20000200, 0xA5, 1, true},
                                        {0x20000100, 0xCAFEF00D, 4, true},
                                        {0x20000106, 0x1234, 2, false}};
  EXPECT_EQ(machine.accesses, expected);
  // Little-endian layout in memory.
  EXPECT_EQ(bytesAt(machine, 0x20000100, 8), (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA, 0xEF, 0xBE, 0x34, 0x12}));
}

TEST(SimulatorMemoryBridge, RomRefusesCoreStoresAndErases)
{
  ARMSimulatorMemoryRegions memory;
  ASSERT_TRUE(initialise(memory, defaultItems));
  TestMachine machine(&memory, false, false, false);
  const uint8_t image[4] = {0x78, 0x56, 0x34, 0x12};
  // The debugger's block write is the way to fill ROM, since core stores to it are refused. The
  // bytes read back as the little-endian word 0x12345678.
  ASSERT_TRUE(machine.debugWriteMemory(0x400, 4, image));
  EXPECT_FALSE(machine.coreWriteWord(0x400, 0));
  EXPECT_FALSE(machine.coreWriteByte(0x401, 0));
  uint32_t value = 0;
  ASSERT_TRUE(machine.coreReadWord(0x400, value));
  EXPECT_EQ(value, 0x12345678u);

  // A marker in RAM that has to outlive both the full erase and the reset below.
  ASSERT_TRUE(machine.coreWriteWord(0x20000000, 0x55));
  // Both ends are included: 0x3FE to 0x401 are four bytes. In the dump from 0x3FC, two zeros stay
  // in front and the image bytes 0x34 and 0x12 stay behind.
  EXPECT_EQ(memory.erase(0x3FE, 0x401), 1);
  EXPECT_EQ(bytesAt(machine, 0x3FC, 8), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12}));
  EXPECT_EQ(memory.eraseAll(), 1);
  EXPECT_EQ(bytesAt(machine, 0x400, 4), std::vector<uint8_t>(4, 0xFF));
  // The last word of the 1 MiB ROM, to show that the full erase reaches the end of the region.
  EXPECT_EQ(bytesAt(machine, 0xFFFFC, 4), std::vector<uint8_t>(4, 0xFF));
  ASSERT_TRUE(machine.coreReadWord(0x20000000, value));
  EXPECT_EQ(value, 0x55u); // RAM is not erased by erasing all
  EXPECT_EQ(memory.reset(), 1);
  ASSERT_TRUE(machine.coreReadWord(0x20000000, value));
  EXPECT_EQ(value, 0x55u);
}

// The library's file name ends in the machine name reported by uname, for example
// ARMSimulatorMemory.so_x86_64, so the test loads the build for the host it runs on.
std::string pluginPath()
{
  struct utsname host;
  EXPECT_EQ(uname(&host), 0);
  return std::string(MORVALEN_INSTALL_TREE) + "/bin/ARMSimulatorMemory.so_" + host.machine;
}

TEST(SimulatorMemoryPlugin, LoadsAndSimulatesTheDefaultParameter)
{
  const std::string path = pluginPath();
  void *library = loadLibrary(path.c_str());
  ASSERT_NE(library, nullptr) << "cannot load the memory plug-in " << path << ": "
                              << (libraryError() ? libraryError() : "");
  // The entry points are found by their unmangled names. The cast checks nothing, so the function
  // types have to match what the library exports.
  auto allocate = reinterpret_cast<AllocateARMSimulatorMemoryInterfaceFunction>(
      resolveSymbol(library, "AllocateARMSimulatorMemoryInterface"));
  auto release = reinterpret_cast<ReleaseARMSimulatorMemoryInterfaceFunction>(
      resolveSymbol(library, "ReleaseARMSimulatorMemoryInterface"));
  ASSERT_NE(allocate, nullptr);
  ASSERT_NE(release, nullptr);
  ARMSimulatorMemoryInterface *memory = allocate();
  ASSERT_NE(memory, nullptr);
  const char *items[] = {"ROM", "0x0", "0x100000", "RAM", "0x20000000", "0x100000"};
  ASSERT_EQ(memory->initialise(0, 6, items), 1); // big-endian target
  {
    // The inner block ends the machine's life before the memory it points to is released.
    TestMachine machine(memory, true, false, true);
    // The last word of RAM; 0x20100000, read below, is the first address after it.
    ASSERT_TRUE(machine.coreWriteWord(0x200FFFFC, 0x01020304));
    EXPECT_EQ(bytesAt(machine, 0x200FFFFC, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    uint32_t value;
    EXPECT_FALSE(machine.coreReadWord(0x20100000, value));
    EXPECT_FALSE(machine.coreWriteWord(0x0, 1));
    const uint8_t code[2] = {0xBE, 0x00};
    ASSERT_TRUE(machine.debugWriteMemory(0x80, 2, code));
    // The fetch follows the target's byte order: 0xBE at the lower address becomes the high byte.
    ASSERT_TRUE(machine.coreFetchHalfword(0x80, value));
    EXPECT_EQ(value, 0xBE00u);
  }
  // A start address that is not a number is refused also by an object that was initialised before.
  const char *bad[] = {"RAM", "nowhere", "0x10"};
  EXPECT_EQ(memory->initialise(1, 3, bad), 0);
  // The object goes back to the library that allocated it, and before unloading, because the code
  // that destroys it lives in that library.
  release(memory);
  unloadLibrary(library);
}

} // namespace
