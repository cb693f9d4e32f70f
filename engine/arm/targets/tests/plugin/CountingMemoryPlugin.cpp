// A memory plug-in for the simulator target tests: the default memory
// regions, with every reset and release counted and the items of the last
// parameter kept, readable through three more exported functions.
#include <string>
#include <vector>

#include "ARMSimulatorMemoryRegions.h"

namespace {

int resets = 0, releases = 0;
std::vector<std::string> lastItems;

class CountingMemory : public ARMSimulatorMemoryInterface
{
public:
  int initialise(int littleEndian, int count, const char *const *argv) override
  {
    lastItems.assign(argv, argv + count);
    return regions.initialise(littleEndian, count, argv);
  }
  int reset() override
  {
    ++resets;
    return regions.reset();
  }
  int erase(uint32_t start, uint32_t end) override { return regions.erase(start, end); }
  int eraseAll() override { return regions.eraseAll(); }
  int writeByte(uint32_t a, uint32_t v) override { return regions.writeByte(a, v); }
  int writeHalfword(uint32_t a, uint32_t v) override { return regions.writeHalfword(a, v); }
  int writeWord(uint32_t a, uint32_t v) override { return regions.writeWord(a, v); }
  int readByte(uint32_t a, uint8_t *v) override { return regions.readByte(a, v); }
  int readHalfword(uint32_t a, uint16_t *v) override { return regions.readHalfword(a, v); }
  int readWord(uint32_t a, uint32_t *v) override { return regions.readWord(a, v); }
  int writeBytes(uint32_t a, uint32_t n, const uint8_t *s) override { return regions.writeBytes(a, n, s); }
  int readBytes(uint32_t a, uint32_t n, uint8_t *d) override { return regions.readBytes(a, n, d); }
  int pollInterrupt(uint32_t cycleCount) override { return regions.pollInterrupt(cycleCount); }

  ARMSimulatorMemoryRegions regions;
};

} // namespace

extern "C" __attribute__((visibility("default"))) ARMSimulatorMemoryInterface *AllocateARMSimulatorMemoryInterface()
{
  return new CountingMemory;
}

extern "C" __attribute__((visibility("default"))) void
ReleaseARMSimulatorMemoryInterface(ARMSimulatorMemoryInterface *memory)
{
  ++releases;
  delete static_cast<CountingMemory *>(memory);
}

extern "C" __attribute__((visibility("default"))) int CountingMemoryResets()
{
  return resets;
}

extern "C" __attribute__((visibility("default"))) int CountingMemoryReleases()
{
  return releases;
}

// The number of items of the last parameter; item `index` into `text`.
extern "C" __attribute__((visibility("default"))) int CountingMemoryItem(int index, const char **text)
{
  if (index >= 0 && index < int(lastItems.size()))
    *text = lastItems[size_t(index)].c_str();
  return int(lastItems.size());
}
