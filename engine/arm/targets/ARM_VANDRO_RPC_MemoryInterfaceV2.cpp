#include "ARM_VANDRO_RPC_MemoryInterfaceV2.h"

#include "HException.h"

ARM_VANDRO_RPC_MemoryInterfaceV2::ARM_VANDRO_RPC_MemoryInterfaceV2(ARMTargetInterface *target, const ElfFile &loader,
                                                                   int operationTimeout, int longTimeout)
    : ARM_VANDRO_RPC_MemoryInterface(target, loader, operationTimeout, longTimeout),
      driversSymbol(symbol("vandro_drivers"))
{
}

void ARM_VANDRO_RPC_MemoryInterfaceV2::serverStarted()
{
  readDrivers();
}

void ARM_VANDRO_RPC_MemoryInterfaceV2::readDrivers()
{
  driverList.clear();
  uint32_t handle;
  readWords(driversSymbol, 1, &handle);
  std::vector<Driver> found;
  while (handle) {
    if (found.size() == VANDRO_MAX_DRIVERS)
      throw HException("invalid vandro driver data");
    Driver d;
    d.handleAddress = handle;
    readWords(handle, VANDRO_HANDLE_WORDS, d.handle);
    if (d.handle[VANDRO_HANDLE_FUNCTIONS])
      readWords(d.handle[VANDRO_HANDLE_FUNCTIONS], VANDRO_FUNCTION_WORDS, d.functions);
    if (d.handle[VANDRO_HANDLE_EXTENSIONS])
      readWords(d.handle[VANDRO_HANDLE_EXTENSIONS], VANDRO_EXTENSION_WORDS, d.extensions);
    if (uint32_t at = d.handle[VANDRO_HANDLE_GEOMETRY]) {
      for (int i = 0;; ++i, at += 8) {
        uint32_t pair[2];
        readWords(at, 2, pair);
        if (pair[1] == 0)
          break;
        if (i == VANDRO_GEOMETRY_PAIRS - 1)
          throw HException("invalid vandro driver geometry data");
        d.geometry.emplace_back(pair[0], pair[1]);
      }
    }
    handle = d.handle[VANDRO_HANDLE_NEXT];
    found.push_back(std::move(d));
  }
  driverList = std::move(found);
}

const ARM_VANDRO_RPC_MemoryInterfaceV2::Driver *ARM_VANDRO_RPC_MemoryInterfaceV2::driverFor(uint32_t address)
{
  for (const Driver &d : driverList) {
    if (d.start() == 0 && d.size() == 0)
      break;
    if (uint32_t test = d.extensions[VANDRO_EXTENSION_RANGE_TEST]) {
      if (call(test, d.handleAddress, address))
        return &d;
    } else if (d.size() && address >= d.start() && (uint64_t)address <= (uint64_t)d.start() + d.size() - 1) {
      return &d;
    }
  }
  return nullptr;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::functionFor(uint32_t address, int slot, const Driver *&driver,
                                                  uint32_t &function)
{
  driver = driverFor(address);
  if (!driver)
    return statusNoDriver;
  function = slot < VANDRO_FUNCTION_WORDS ? driver->functions[slot]
                                          : driver->extensions[slot - VANDRO_FUNCTION_WORDS];
  return function ? statusOK : statusNotImplemented;
}

namespace {
// The read function's slot after the six of the function table.
const int readSlot = VANDRO_FUNCTION_WORDS + VANDRO_EXTENSION_READ;
// More sectors than any flash has: the geometry is nonsense.
const size_t maximumSectors = 1u << 20;
} // namespace

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcWrite(uint32_t address, uint32_t buffer, uint32_t count)
{
  const Driver *d;
  uint32_t f;
  const int found = functionFor(address, VANDRO_FUNCTION_WRITE, d, f);
  return found == statusOK ? (int)call(f, d->handleAddress, address, buffer, count) : found;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcFill(uint32_t address, uint32_t value, uint32_t count)
{
  const Driver *d;
  uint32_t f;
  const int found = functionFor(address, VANDRO_FUNCTION_FILL, d, f);
  return found == statusOK ? (int)call(f, d->handleAddress, address, value, count) : found;
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::rpcCanRead(uint32_t address)
{
  const Driver *d;
  uint32_t f;
  return functionFor(address, readSlot, d, f) == statusOK;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcRead(uint32_t buffer, uint32_t address, uint32_t count)
{
  const Driver *d;
  uint32_t f;
  const int found = functionFor(address, readSlot, d, f);
  return found == statusOK ? (int)call(f, d->handleAddress, buffer, address, count) : found;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::eraseCall(uint32_t function, const Driver &driver, uint32_t address,
                                                uint32_t size, int timeoutMs, uint32_t &erasedStart,
                                                uint32_t &erasedSize)
{
  // The output area is the two words below the loader's stack pointer; the
  // call runs on the stack below them, so its own frame cannot overlap them.
  const uint32_t area = loaderStack - 8;
  const int status = (int)call(function, driver.handleAddress, address, size, area, timeoutMs, area);
  uint32_t words[2];
  readWords(area, 2, words);
  erasedStart = words[0];
  erasedSize = words[1];
  return status;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcErase(uint32_t address, uint32_t size, uint32_t &erasedStart,
                                               uint32_t &erasedSize)
{
  const Driver *d;
  uint32_t f;
  const int found = functionFor(address, VANDRO_FUNCTION_ERASE, d, f);
  if (found != statusOK)
    return found;
  return eraseCall(f, *d, address, size, operationTimeout, erasedStart, erasedSize);
}

template <typename Call> int ARM_VANDRO_RPC_MemoryInterfaceV2::eachDriver(int slot, Call callOne)
{
  bool any = false;
  for (const Driver &d : driverList) {
    if (d.start() == 0 && d.size() == 0)
      break;
    if (!d.functions[slot])
      continue;
    any = true;
    const int status = callOne(d, d.functions[slot]);
    if (status != statusOK)
      return status;
  }
  return any ? statusOK : statusNotImplemented;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcEraseAll()
{
  return eachDriver(VANDRO_FUNCTION_ERASE, [&](const Driver &d, uint32_t f) {
    uint32_t start, size;
    return eraseCall(f, d, d.start(), d.size(), longTimeout, start, size);
  });
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcLock(uint32_t address, uint32_t size)
{
  const Driver *d;
  uint32_t f;
  const int found = functionFor(address, VANDRO_FUNCTION_LOCK, d, f);
  return found == statusOK ? (int)call(f, d->handleAddress, address, size) : found;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::overWholeRanges(int slot)
{
  return eachDriver(slot, [&](const Driver &d, uint32_t f) {
    return (int)call(f, d.handleAddress, d.start(), d.size(), 0, longTimeout);
  });
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::anyDriverHas(int slot) const
{
  for (const Driver &d : driverList)
    if (d.functions[slot])
      return true;
  return false;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcLockAll()
{
  return overWholeRanges(VANDRO_FUNCTION_LOCK);
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::rpcCanUnlock(uint32_t address)
{
  const Driver *d;
  uint32_t f;
  return functionFor(address, VANDRO_FUNCTION_UNLOCK, d, f) == statusOK;
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcUnlock(uint32_t address, uint32_t size)
{
  const Driver *d;
  uint32_t f;
  const int found = functionFor(address, VANDRO_FUNCTION_UNLOCK, d, f);
  return found == statusOK ? (int)call(f, d->handleAddress, address, size) : found;
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::rpcCanUnlockAll()
{
  return anyDriverHas(VANDRO_FUNCTION_UNLOCK);
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcUnlockAll()
{
  return overWholeRanges(VANDRO_FUNCTION_UNLOCK);
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::rpcCanFlush()
{
  return anyDriverHas(VANDRO_FUNCTION_FLUSH);
}

int ARM_VANDRO_RPC_MemoryInterfaceV2::rpcFlush()
{
  return eachDriver(VANDRO_FUNCTION_FLUSH,
                    [&](const Driver &d, uint32_t f) { return (int)call(f, d.handleAddress); });
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::sectorAt(uint32_t address, uint32_t &start, uint32_t &size)
{
  const Driver *d = driverFor(address);
  if (!d)
    return false;
  uint64_t at = d->start();
  for (const auto &pair : d->geometry) {
    const uint64_t span = (uint64_t)pair.first * pair.second;
    if (address < at + span) {
      if (address < at)
        return false;
      start = (uint32_t)(at + (address - at) / pair.second * pair.second);
      size = pair.second;
      return true;
    }
    at += span;
  }
  return false;
}

uint32_t ARM_VANDRO_RPC_MemoryInterfaceV2::rpcSectorSize(uint32_t address)
{
  uint32_t start, size;
  return sectorAt(address, start, size) ? size : 0;
}

bool ARM_VANDRO_RPC_MemoryInterfaceV2::allSectors(std::vector<std::pair<uint32_t, uint32_t>> &sectors)
{
  for (const Driver &d : driverList) {
    if (d.start() == 0 && d.size() == 0)
      break;
    const uint64_t end = (uint64_t)d.start() + d.size();
    uint64_t at = d.start();
    for (const auto &pair : d.geometry)
      for (uint32_t i = 0; i < pair.first && at < end; ++i, at += pair.second) {
        if (sectors.size() == maximumSectors)
          throw HException("invalid vandro driver geometry data");
        sectors.emplace_back((uint32_t)at, pair.second);
      }
  }
  return !sectors.empty();
}
