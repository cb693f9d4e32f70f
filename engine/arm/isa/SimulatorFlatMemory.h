// SimulatorFlatMemory: plain memory for a simulated machine (the default
// memory plug-in keeps its regions in one).  It holds a few flat regions, each a block of
// host memory with a base address, a size and a read-only flag.  An access
// that is not wholly inside one region fails (the operations answer
// false); it never reaches host memory outside the regions.  Values are
// stored little-endian or big-endian as the machine's byte order says.
#ifndef MORVALEN_SIMULATORFLATMEMORY_H
#define MORVALEN_SIMULATORFLATMEMORY_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// The deleter of what calloc gave (the simulator's memory and tables, which
// start as the host's zero pages).
struct HostFree
{
  void operator()(void *p) const { std::free(p); }
};

class SimulatorFlatMemory
{
public:
  explicit SimulatorFlatMemory(bool bigEndian = false);

  // Adds a region filled with zero.  Regions must not overlap; a region
  // wrapping past 0xFFFFFFFF, of size 0, or larger than 1 GB is refused
  // with an HException.
  void addRegion(uint32_t base, uint32_t size, bool readOnly = false);
  // Copies an image into memory, regardless of the read-only flag (a
  // download); throws an HException naming the range when it does not fit.
  void load(uint32_t address, const void *data, uint32_t length);

  bool readByte(uint32_t address, uint32_t &value);
  bool readHalfword(uint32_t address, uint32_t &value);
  bool readWord(uint32_t address, uint32_t &value);
  bool writeByte(uint32_t address, uint32_t value);
  bool writeHalfword(uint32_t address, uint32_t value);
  bool writeWord(uint32_t address, uint32_t value);
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer);
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *buffer);

  bool isBigEndian() const { return bigEndian; }

  // The host bytes of the region holding `address`, with its base, size and
  // read-only flag; null outside every region.  For the fast paths of a
  // machine: the bytes stay where they are as long as this memory lives.
  uint8_t *regionAt(uint32_t address, uint32_t &base, uint32_t &size, bool &readOnly);
  // The same for a machine's fast paths, which count their own writes
  // through writeCounter(); not counted as a write.
  uint8_t *windowAt(uint32_t address, uint32_t &base, uint32_t &size, bool &readOnly);

  // Counts the writes to this memory: every write operation, load and
  // regionAt call (which hands out writable bytes), and what the holders of
  // windowAt bytes add.  Unchanged, nothing was written.
  uint32_t writeCount() const { return writes; }
  uint32_t *writeCounter() { return &writes; }

private:
  struct Region
  {
    uint32_t base;
    uint32_t size;
    bool readOnly;
    // (calloc'd: the host gives fresh zero pages, so a region costs only
    // the pages the program touches.)
    std::unique_ptr<uint8_t[], HostFree> data;
  };

  // The bytes of [address, address + length) when one region holds them.
  uint8_t *find(uint32_t address, uint32_t length, bool forWrite);

  std::vector<Region> regions;
  // The region of the last hit, tried first.
  Region *last;
  bool bigEndian;
  uint32_t writes = 0;
};

#endif
