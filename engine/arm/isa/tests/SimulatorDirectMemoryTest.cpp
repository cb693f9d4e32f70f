// The Cortex-M machine reaches the default memory plug-in's memory in
// place; these cases hold it to what the plug-in calls would give.
#include <gtest/gtest.h>

#include <cstring>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"

namespace {

// Vectors (SP 0x20000800, entry 0x100) and the given Thumb halfwords at 0x100.
void loadProgram(ARMSimulatorMemoryRegions &plugin, std::initializer_list<uint16_t> code)
{
  SimulatorFlatMemory &memory = *plugin.flatMemory();
  const uint8_t vectors[8] = {0x00, 0x08, 0x00, 0x20, 0x01, 0x01, 0, 0};
  memory.load(0, vectors, 8);
  uint32_t address = 0x100;
  for (uint16_t h : code) {
    const uint8_t bytes[2] = {uint8_t(h), uint8_t(h >> 8)};
    memory.load(address, bytes, 2);
    address += 2;
  }
}

void initialise(ARMSimulatorMemoryRegions &plugin, const char *codeKind)
{
  const char *const parameter[] = {codeKind, "0x0", "0x1000", "RAM", "0x20000000", "0x1000"};
  ASSERT_TRUE(plugin.initialise(1, 6, parameter));
}

// Forwards to the default plug-in and counts the fetches and loads.
class CountingMemory final : public ARMSimulatorMemoryInterface
{
public:
  explicit CountingMemory(ARMSimulatorMemoryRegions &inner_) : inner(inner_) {}
  int initialise(int littleEndian, int count, const char *const *argv) override
  {
    return inner.initialise(littleEndian, count, argv);
  }
  int reset() override { return inner.reset(); }
  int erase(uint32_t start, uint32_t end) override { return inner.erase(start, end); }
  int eraseAll() override { return inner.eraseAll(); }
  int writeByte(uint32_t a, uint32_t v) override { return inner.writeByte(a, v); }
  int writeHalfword(uint32_t a, uint32_t v) override { return inner.writeHalfword(a, v); }
  int writeWord(uint32_t a, uint32_t v) override { return inner.writeWord(a, v); }
  int readByte(uint32_t a, uint8_t *v) override { return inner.readByte(a, v); }
  int readHalfword(uint32_t a, uint16_t *v) override
  {
    ++halfwordReads;
    return inner.readHalfword(a, v);
  }
  int readWord(uint32_t a, uint32_t *v) override
  {
    ++wordReads;
    return inner.readWord(a, v);
  }
  int writeBytes(uint32_t a, uint32_t n, const uint8_t *s) override { return inner.writeBytes(a, n, s); }
  int readBytes(uint32_t a, uint32_t n, uint8_t *d) override { return inner.readBytes(a, n, d); }
  int pollInterrupt(uint32_t c) override { return inner.pollInterrupt(c); }

  int halfwordReads = 0;
  int wordReads = 0;

private:
  ARMSimulatorMemoryRegions &inner;
};

} // namespace

TEST(SimulatorDirectMemory, MemorySetUpAgainIsFetchedAndLoadedAnew)
{
  ARMSimulatorMemoryRegions plugin;
  initialise(plugin, "RAM");
  loadProgram(plugin, {0x2001, 0x680A, 0xE7FE}); // movs r0, #1; ldr r2, [r1]; b .
  plugin.flatMemory()->writeWord(0x20000010u, 0x11111111u);
  CM3BaseSimulator machine(&plugin, v7M, 16);
  machine.reset();
  machine.running = 1;
  machine.registerFile.values[1] = 0x20000010u;
  machine.step();
  machine.step();
  EXPECT_EQ(machine.registerFile.values[0], 1u);
  EXPECT_EQ(machine.registerFile.values[2], 0x11111111u);

  // The old memory is released; the machine must read the new one.
  initialise(plugin, "ROM");
  loadProgram(plugin, {0x2002, 0x680A, 0xE7FE}); // movs r0, #2; ldr r2, [r1]; b .
  plugin.flatMemory()->writeWord(0x20000010u, 0x22222222u);
  machine.reset();
  machine.running = 1;
  machine.registerFile.values[1] = 0x20000010u;
  machine.step();
  machine.step();
  EXPECT_EQ(machine.registerFile.values[0], 2u);
  EXPECT_EQ(machine.registerFile.values[2], 0x22222222u);
}

TEST(SimulatorDirectMemory, CoreStoresToROMFailWhileLoadsAndRAMStoresWork)
{
  ARMSimulatorMemoryRegions plugin;
  initialise(plugin, "ROM");
  // ldr r2, [r1]; str r0, [r1]; strh r0, [r3]; strb r0, [r3, #3]; b .
  loadProgram(plugin, {0x680A, 0x6008, 0x8018, 0x70D8, 0xE7FE});
  const uint8_t rom[4] = {0x0D, 0xF0, 0xFE, 0xCA};
  plugin.flatMemory()->load(0x200, rom, 4);
  CM3BaseSimulator machine(&plugin, v7M, 16);
  machine.reset();
  machine.running = 1;
  uint32_t *r = machine.registerFile.values;
  r[0] = 0x12345678u;
  r[1] = 0x200;
  r[3] = 0x20000020u;
  machine.step();
  EXPECT_EQ(r[2], 0xCAFEF00Du);
  machine.step();
  EXPECT_EQ(machine.running, 0);
  EXPECT_STREQ(machine.message, "Memory simulation error storing word to 0x00000200");
  uint32_t word = 0;
  ASSERT_TRUE(plugin.flatMemory()->readWord(0x200, word));
  EXPECT_EQ(word, 0xCAFEF00Du);

  machine.running = 1;
  r[15] = 0x104;
  machine.step();
  machine.step();
  EXPECT_EQ(machine.running, 1);
  ASSERT_TRUE(plugin.flatMemory()->readWord(0x20000020u, word));
  EXPECT_EQ(word, 0x78005678u);
}

TEST(SimulatorDirectMemory, AnotherPlugInGetsEveryFetchAndLoad)
{
  ARMSimulatorMemoryRegions inner;
  initialise(inner, "RAM");
  loadProgram(inner, {0x680A, 0x680A, 0x680A, 0xE7FE}); // ldr r2, [r1] three times
  CountingMemory counting(inner);
  CM3BaseSimulator machine(&counting, v7M, 16);
  machine.reset();
  machine.running = 1;
  machine.registerFile.values[1] = 0x20000000u;
  counting.halfwordReads = counting.wordReads = 0;
  for (int i = 0; i < 3; ++i)
    machine.step();
  EXPECT_EQ(counting.halfwordReads, 3);
  EXPECT_EQ(counting.wordReads, 3);
}

TEST(SimulatorDirectMemory, MemoryBehindABitBandAliasStaysTheAlias)
{
  // RAM also at the alias addresses: a core store there is a bit-band
  // store into the word at 0x20000000, never a store into that RAM.
  ARMSimulatorMemoryRegions plugin;
  const char *const parameter[] = {"RAM", "0x0", "0x1000", "RAM", "0x20000000", "0x1000",
                                   "RAM", "0x22000000", "0x1000"};
  ASSERT_TRUE(plugin.initialise(1, 9, parameter));
  loadProgram(plugin, {0x6008, 0x680A, 0xE7FE}); // str r0, [r1]; ldr r2, [r1]; b .
  CM3BaseSimulator machine(&plugin, v7M, 16);
  machine.reset();
  machine.running = 1;
  uint32_t *r = machine.registerFile.values;
  r[0] = 1;
  r[1] = 0x22000008u; // bit 2 of 0x20000000
  machine.step();
  machine.step();
  uint32_t word = 0;
  ASSERT_TRUE(plugin.flatMemory()->readWord(0x20000000u, word));
  EXPECT_EQ(word, 4u);
  ASSERT_TRUE(plugin.flatMemory()->readWord(0x22000008u, word));
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(r[2], 1u);
}
