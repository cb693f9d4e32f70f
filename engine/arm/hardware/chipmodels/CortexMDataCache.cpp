/*
 * Serves the simulated core's loads and stores from 32-byte lines and passes to the bus whatever
 * the cache does not cover. The read and write methods ask cached() first; a covered access goes
 * through load or store, which get their line from line(), where a miss evicts a victim and fills
 * from the bus. Stores only mark the line dirty, so the bus sees them after a clean or an
 * eviction. The maintenance calls act on lines already held and never fill one.
 */
#include "CortexMDataCache.h"

#include <cstring>

CortexMDataCache::CortexMDataCache(ARMSimulatorMemoryInterface *bus_, std::function<bool()> enabled_)
    : bus(bus_), enabled(std::move(enabled_))
{
}

bool CortexMDataCache::cacheable(uint32_t a)
{
  return (a >= 0x20000000u && a <= 0x3FFFFFFFu) || (a >= 0x60000000u && a <= 0xDFFFFFFFu);
}

namespace {
// Addresses 4 KB apart (128 sets of 32 bytes) share a set: 0x20000020 and 0x20001020 both give set
// 1.
uint32_t setOf(uint32_t address) { return (address / CortexMDataCache::lineBytes) % CortexMDataCache::sets; }
} // namespace

const CortexMDataCache::Line *CortexMDataCache::find(uint32_t address) const
{
  const uint32_t base = address & ~uint32_t(lineBytes - 1);
  for (const Line &l : lines[setOf(address)])
    if (l.valid && l.base == base)
      return &l;
  return nullptr;
}

CortexMDataCache::Line *CortexMDataCache::find(uint32_t address)
{
  return const_cast<Line *>(static_cast<const CortexMDataCache *>(this)->find(address));
}

bool CortexMDataCache::holds(uint32_t address, bool *dirty) const
{
  const Line *l = find(address);
  if (dirty)
    *dirty = l && l->dirty;
  return l != nullptr;
}

void CortexMDataCache::writeBack(Line &l)
{
  if (l.valid && l.dirty)
    bus->writeBytes(l.base, lineBytes, l.data);
  l.dirty = false;
}

CortexMDataCache::Line *CortexMDataCache::line(uint32_t address)
{
  if (Line *l = find(address))
    return l;
  const uint32_t set = setOf(address);
  // Round-robin replacement; a dirty victim goes back to the bus first.
  Line &victim = lines[set][next[set]];
  // The turn moves on before the fill, so after a refused fill the next miss in this set takes the
  // following way.
  next[set] = (next[set] + 1) % ways;
  writeBack(victim);
  // Invalid while the fill runs: if the bus refuses a byte halfway, find() must not return the
  // half-overwritten data.
  victim.valid = false;
  const uint32_t base = address & ~uint32_t(lineBytes - 1);
  for (uint32_t i = 0; i < lineBytes; ++i)
    if (!bus->readByte(base + i, &victim.data[i]))
      return nullptr;
  victim.valid = true;
  victim.dirty = false;
  victim.base = base;
  return &victim;
}

// Assembles the value little-endian. The access must not run past the end of the line, which an
// aligned one never does. On a refused fill *value is left alone.
int CortexMDataCache::load(uint32_t address, int size, uint32_t *value)
{
  Line *l = line(address);
  if (!l)
    return 0;
  const uint32_t at = address & (lineBytes - 1);
  uint32_t v = 0;
  for (int i = 0; i < size; ++i)
    v |= uint32_t(l->data[at + uint32_t(i)]) << (8 * i);
  *value = v;
  return 1;
}

int CortexMDataCache::store(uint32_t address, int size, uint32_t value)
{
  // Even a one-byte store fills the whole line first, because the later write-back sends all 32
  // bytes and must carry the right neighbours.
  Line *l = line(address);
  if (!l)
    return 0;
  const uint32_t at = address & (lineBytes - 1);
  for (int i = 0; i < size; ++i)
    l->data[at + uint32_t(i)] = uint8_t(value >> (8 * i));
  l->dirty = true;
  return 1;
}

int CortexMDataCache::writeByte(uint32_t a, uint32_t v) { return cached(a) ? store(a, 1, v) : bus->writeByte(a, v); }
int CortexMDataCache::writeHalfword(uint32_t a, uint32_t v)
{
  return cached(a) ? store(a, 2, v) : bus->writeHalfword(a, v);
}
int CortexMDataCache::writeWord(uint32_t a, uint32_t v) { return cached(a) ? store(a, 4, v) : bus->writeWord(a, v); }
int CortexMDataCache::readByte(uint32_t a, uint8_t *v)
{
  if (!cached(a))
    return bus->readByte(a, v);
  uint32_t w = 0;
  const int ok = load(a, 1, &w);
  *v = uint8_t(w);
  return ok;
}
int CortexMDataCache::readHalfword(uint32_t a, uint16_t *v)
{
  if (!cached(a))
    return bus->readHalfword(a, v);
  uint32_t w = 0;
  const int ok = load(a, 2, &w);
  *v = uint16_t(w);
  return ok;
}
int CortexMDataCache::readWord(uint32_t a, uint32_t *v) { return cached(a) ? load(a, 4, v) : bus->readWord(a, v); }

// The loader's and the debugger's byte transfers (which may write ROM) go
// to the bus as they are; the core's unaligned accesses to cached memory
// go through the lines byte by byte.
int CortexMDataCache::writeBytes(uint32_t address, uint32_t length, const uint8_t *source)
{
  // cached() is asked for each byte, since a transfer may cross between cached and uncached
  // addresses. After a failure the bytes before it stay written.
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    if (!(cached(a) ? store(a, 1, source[i]) : bus->writeBytes(a, 1, source + i)))
      return 0;
  }
  return 1;
}
int CortexMDataCache::readBytes(uint32_t address, uint32_t length, uint8_t *destination)
{
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    uint32_t v = 0;
    if (cached(a)) {
      if (!load(a, 1, &v))
        return 0;
      destination[i] = uint8_t(v);
    } else if (!bus->readBytes(a, 1, destination + i)) {
      return 0;
    }
  }
  return 1;
}

void CortexMDataCache::clean(uint32_t address)
{
  if (Line *l = find(address))
    writeBack(*l);
}
void CortexMDataCache::invalidate(uint32_t address)
{
  if (Line *l = find(address))
    l->valid = l->dirty = false;
}
void CortexMDataCache::cleanInvalidate(uint32_t address)
{
  // The clean has to come first: invalidate drops the dirty flag, and with it the only copy of the
  // stored bytes.
  clean(address);
  invalidate(address);
}

namespace {
struct SetWay
{
  uint32_t set, way;
  // 0x80000060 gives set 3 and way 2. The mask and the shift keep both inside the array for every
  // value.
  explicit SetWay(uint32_t v) : set((v >> 5) & (CortexMDataCache::sets - 1)), way(v >> 30) {}
};
} // namespace

void CortexMDataCache::cleanSetWay(uint32_t v)
{
  const SetWay sw(v);
  writeBack(lines[sw.set][sw.way]);
}
void CortexMDataCache::invalidateSetWay(uint32_t v)
{
  const SetWay sw(v);
  lines[sw.set][sw.way].valid = lines[sw.set][sw.way].dirty = false;
}
void CortexMDataCache::cleanInvalidateSetWay(uint32_t v)
{
  cleanSetWay(v);
  invalidateSetWay(v);
}
void CortexMDataCache::invalidateAll()
{
  for (auto &set : lines)
    for (Line &l : set)
      l.valid = l.dirty = false;
}

int CortexMDataCache::initialise(int littleEndian, int count, const char *const *argv)
{
  return bus->initialise(littleEndian, count, argv);
}
int CortexMDataCache::reset()
{
  // Dirty lines are dropped here, not written back, so stores still held in the cache do not reach
  // the bus.
  invalidateAll();
  return bus->reset();
}
int CortexMDataCache::erase(uint32_t start, uint32_t end) { return bus->erase(start, end); }
int CortexMDataCache::eraseAll() { return bus->eraseAll(); }
