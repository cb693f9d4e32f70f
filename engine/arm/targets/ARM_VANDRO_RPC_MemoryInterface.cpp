#include "ARM_VANDRO_RPC_MemoryInterface.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "ARM_VANDRO_RPC_MemoryInterfaceV1.h"
#include "ARM_VANDRO_RPC_MemoryInterfaceV2.h"
#include "Checksums.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "VandroRPCLoader.h"

namespace {

// Register numbers of both register sets.
enum { r0 = 0, r1 = 1, r2 = 2, r3 = 3, sp = 13, lr = 14, pc = 15, psr = 16, priorityMask = 19 };

const char writeFailed[] = "Memory write operation failed";
const char eraseFailed[] = "Memory erase operation failed";

} // namespace

ARM_VANDRO_RPC_MemoryInterface *ARM_VANDRO_RPC_MemoryInterface::create(ARMTargetInterface *target,
                                                                       const ElfFile &loader, int operationTimeout,
                                                                       int longTimeout)
{
  const ElfSymbol *drivers = loader.findSymbol(QStringLiteral("vandro_drivers"));
  if (drivers && drivers->entry().st_shndx != 0)
    return new ARM_VANDRO_RPC_MemoryInterfaceV2(target, loader, operationTimeout, longTimeout);
  return new ARM_VANDRO_RPC_MemoryInterfaceV1(target, loader, operationTimeout, longTimeout);
}

ARM_VANDRO_RPC_MemoryInterface::ARM_VANDRO_RPC_MemoryInterface(ARMTargetInterface *target, const ElfFile &loader,
                                                               int operationTimeout, int longTimeout)
    : ARMChannelMemoryInterface(target, operationTimeout, longTimeout), loader(loader), memory(target->memory())
{
  crcFunction = symbol("vandro_crc32");
  sectorSizeFunction = symbol("vandro_get_driver_sector_size");
  if (!symbol("vandro_rpc_loader_start") && !symbol("vandro_rpc_loader_start_ex"))
    throw HException("Loader does not have a vandro_rpc_loader_start or vandro_dcc_rpc_loader_start function");
  exitFunction = symbol("vandro_rpc_loader_exit");
}

ARM_VANDRO_RPC_MemoryInterface::~ARM_VANDRO_RPC_MemoryInterface() = default;

uint32_t ARM_VANDRO_RPC_MemoryInterface::symbol(const char *name) const
{
  const ElfSymbol *s = loader.findSymbol(QString::fromLatin1(name));
  // Any defined symbol of the name serves; undefined ones are absent.
  if (!s || s->entry().st_shndx == 0)
    return 0;
  return s->value();
}

uint32_t ARM_VANDRO_RPC_MemoryInterface::call(uint32_t function, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                                              int timeoutMs, uint32_t stack)
{
  return target->executeFunction(function, a0, a1, a2, a3, stack ? stack : loaderStack,
                                 timeoutMs < 0 ? operationTimeout : timeoutMs, nullptr);
}

void ARM_VANDRO_RPC_MemoryInterface::readWords(uint32_t address, uint32_t count, uint32_t *words)
{
  if (!memory->readUint32s(address, count, words))
    throw HException(readFailedText(address));
}

uint32_t ARM_VANDRO_RPC_MemoryInterface::rpcCRC(uint32_t address, uint32_t size, uint32_t initial)
{
  if (!crcFunction)
    throw HException("The function \"vandro_crc32\" has not been linked into the loader executable");
  return call(crcFunction, address, size, initial);
}

bool ARM_VANDRO_RPC_MemoryInterface::supportsDifferentialDownload() { return rpcHasCRC(); }

void ARM_VANDRO_RPC_MemoryInterface::sectorContaining(uint32_t address, uint32_t, uint32_t &start, uint32_t &size)
{
  size = rpcSectorSize(address);
  start = size ? address & (0u - size) : 0;
}

bool ARM_VANDRO_RPC_MemoryInterface::sectorAt(uint32_t address, uint32_t &start, uint32_t &size)
{
  size = rpcSectorSize(address);
  if (!size)
    return false;
  start = address & (0u - size);
  return true;
}

bool ARM_VANDRO_RPC_MemoryInterface::allSectors(std::vector<std::pair<uint32_t, uint32_t>> &)
{
  return false;
}

// ---------------------------------------------------------------------------
// Start and stop

void ARM_VANDRO_RPC_MemoryInterface::setPC(uint32_t address)
{
  ARMTargetInterfaceRegisters *registers = target->registers();
  if (registers->hasARMState()) {
    const uint32_t cpsr = registers->readRegister(psr);
    registers->writeRegister(psr, (address & 1) ? cpsr | 0x20u : cpsr & ~0x20u);
  }
  registers->writeRegister(pc, address & ~1u);
}

bool ARM_VANDRO_RPC_MemoryInterface::runToBreakpoint(int timeoutMs, BreakpointRegisters &stop,
                                                     const std::function<void(ARMTargetInterfaceRegisters &)> &prepare)
{
  struct Access
  {
    ARMTargetInterface *target;
    ~Access() noexcept(false)
    {
      if (!std::uncaught_exceptions()) {
        target->endDebugAccess(0);
        return;
      }
      try {
        target->endDebugAccess(0);
      } catch (...) {
      }
    }
  };
  target->beginDebugAccess();
  const Access access{target};
  ARMTargetInterfaceRegisters &registers = *target->registers();
  prepare(registers);
  if (!target->runAndWait(timeoutMs))
    return false;
  stop.r0 = registers.readRegister(r0);
  stop.r1 = registers.readRegister(r1);
  stop.r2 = registers.readRegister(r2);
  stop.r3 = registers.readRegister(r3);
  stop.sp = registers.readRegister(sp);
  stop.lr = registers.readRegister(lr);
  return true;
}

void ARM_VANDRO_RPC_MemoryInterface::startLoader(uint32_t entry, bool hasParameter, uint32_t parameter, bool thumb)
{
  ARMChannelMemoryInterface::startLoader(entry, hasParameter, parameter, thumb);
  serverRunning = false;
  BreakpointRegisters stop;
  const bool stopped = runToBreakpoint(startTimeout, stop, [&](ARMTargetInterfaceRegisters &registers) {
    registers.writeRegister(r0, (hasParameter ? VANDRO_RPC_HAS_PARAMETER : 0u) | (thumb ? VANDRO_RPC_THUMB_ENTRY : 0u));
    registers.writeRegister(r1, hasParameter ? parameter : 0u);
    if (registers.hasARMState()) {
      // Supervisor mode with IRQ and FIQ masked, in the entry's state.
      registers.writeRegister(psr, (entry & 1) ? 0xF3u : 0xD3u);
    } else {
      registers.writeRegister(priorityMask, 1);
      registers.writeRegister(psr, 0x01000000u);
    }
    registers.writeRegister(pc, entry & ~1u);
  });
  const uint32_t start = stop.r0, end = stop.r1, flags = stop.r2;
  if (!stopped)
    throw HException("VANDRO RPC loader has not initialized correctly.");
  if (stop.r3 != VANDRO_RPC_LOADER_ID)
    throw HException("Loader is not a VANDRO RPC loader");
  switch (flags & VANDRO_RPC_TAG_MASK) {
  case VANDRO_RPC_TAG_SERVER:
    break;
  case VANDRO_RPC_TAG_EXIT:
    reportExit(start, end);
    throw HException("VANDRO RPC loader has exited without starting server");
  default:
    throw HException("Unknown VANDRO RPC loader tag");
  }
  if ((uint64_t)end < (uint64_t)start + 8)
    throw HException("Loader communication buffer too small");
  bufferStart = start;
  bufferSize = end - start + 1;
  loaderStack = stop.sp;
  loaderReturn = stop.lr;
  cache.clear();
  cacheValid = false;
  cachePage = 0xFFFFFFFFu;
  if (flags & VANDRO_RPC_FLAG_HOST_CACHE) {
    // Pages are aligned blocks, so their size is a power of two: the
    // largest that fits the buffer (and a host allocation of sense).
    uint32_t page = maximumCachePage;
    while (page > bufferSize)
      page >>= 1;
    cache.assign(page, 0xFF);
    cacheMask = 0u - page;
  }
  geometryKnown = (flags & VANDRO_RPC_FLAG_SECTOR_ERASE) != 0;
  serverStarted();
  serverRunning = true;
}

QString ARM_VANDRO_RPC_MemoryInterface::readMessage(uint32_t address)
{
  enum { maximum = 1024, block = 64 };
  QByteArray text;
  uint32_t at = address;
  while (text.size() < maximum) {
    unsigned char bytes[block];
    const uint32_t n = std::min<uint32_t>(block, maximum - (uint32_t)text.size());
    // Near the end of readable memory the block is read byte by byte.
    uint32_t got = 0;
    if (memory->readBytes(at, n, bytes))
      got = n;
    else
      while (got < n && memory->readBytes(at + got, 1, bytes + got))
        ++got;
    for (uint32_t i = 0; i < got; ++i) {
      if (bytes[i] == 0)
        return QString::fromUtf8(text);
      text.append((char)bytes[i]);
    }
    if (got < n)
      break;
    at += n;
  }
  return QString::fromUtf8(text);
}

void ARM_VANDRO_RPC_MemoryInterface::reportExit(uint32_t status, uint32_t messageAddress)
{
  const int code = (int)status;
  if (code == statusOK)
    return;
  if (code == 0 && messageAddress != 0)
    throw HException(QStringLiteral("Loader error: ") + readMessage(messageAddress));
  if (code != lastStatus)
    throw HException(failureText("Loader error", code));
}

void ARM_VANDRO_RPC_MemoryInterface::stopLoader()
{
  if (!serverRunning)
    return;
  serverRunning = false;
  flush();
  if (!exitFunction) {
    // Left running in the loader's idle state.
    target->go();
    return;
  }
  BreakpointRegisters stop;
  const bool stopped = runToBreakpoint(operationTimeout, stop, [&](ARMTargetInterfaceRegisters &registers) {
    setPC(loaderReturn);
    registers.writeRegister(r0, (uint32_t)lastStatus);
  });
  if (!stopped)
    throw HException("VANDRO RPC loader exit timed out");
  if (stop.r3 != VANDRO_RPC_LOADER_ID || (stop.r2 & VANDRO_RPC_TAG_MASK) != VANDRO_RPC_TAG_EXIT)
    throw HException("VANDRO RPC loader exit failed");
  reportExit(stop.r0, stop.r1);
}

// ---------------------------------------------------------------------------
// Writing

void ARM_VANDRO_RPC_MemoryInterface::writeThroughBuffer(uint32_t address, uint32_t length, const unsigned char *data)
{
  uint32_t offset = 0;
  while (offset < length) {
    const uint32_t n = std::min(length - offset, bufferSize);
    memory->writeBytes(bufferStart, n, data + offset);
    const int status = rpcWrite(address + offset, bufferStart, n);
    if (status == statusNoDriver && inReadWriteMemory(address, length)) {
      // Plain RAM: written directly.
      memory->writeBytes(address, length, data);
      return;
    }
    if (status != statusOK)
      fail(writeFailed, status);
    offset += n;
  }
}

void ARM_VANDRO_RPC_MemoryInterface::flushCache()
{
  if (cache.empty() || !cacheValid)
    return;
  // The page is given up whatever the loader answers.
  cacheValid = false;
  memory->writeBytes(bufferStart, (uint32_t)cache.size(), cache.data());
  const int status = rpcWrite(cachePage, bufferStart, (uint32_t)cache.size());
  if (status == statusNoDriver && inReadWriteMemory(cachePage, (uint32_t)cache.size())) {
    memory->writeBytes(cachePage, (uint32_t)cache.size(), cache.data());
    return;
  }
  if (status != statusOK)
    fail(writeFailed, status);
}

void ARM_VANDRO_RPC_MemoryInterface::loaderWrite(uint32_t address, uint32_t length, const unsigned char *data)
{
  if (cache.empty()) {
    writeThroughBuffer(address, length, data);
    return;
  }
  const uint32_t page = (uint32_t)cache.size();
  uint32_t offset = 0;
  while (offset < length) {
    const uint32_t at = address + offset;
    const uint32_t base = at & cacheMask;
    if (!cacheValid || base != cachePage) {
      flushCache();
      // The page starts as the target holds it, so that the parts not
      // written keep their contents.
      if (!memory->readBytes(base, page, cache.data()))
        std::fill(cache.begin(), cache.end(), 0xFF);
      cachePage = base;
      cacheValid = true;
    }
    const uint32_t n = std::min(length - offset, page - (at - base));
    std::memcpy(cache.data() + (at - base), data + offset, n);
    offset += n;
  }
}

void ARM_VANDRO_RPC_MemoryInterface::flush()
{
  if (!cache.empty()) {
    flushCache();
    return;
  }
  if (!bufferSize)
    return;
  if (rpcCanFlush()) {
    const int status = rpcFlush();
    if (status != statusOK)
      fail("Memory flush operation failed", status);
  }
}

// ---------------------------------------------------------------------------
// Reading, filling, verifying

void ARM_VANDRO_RPC_MemoryInterface::loaderRead(uint32_t address, uint32_t length, unsigned char *buffer)
{
  // Written data still in the page cache reach the flash first.
  flushCache();
  if (!rpcCanRead(address)) {
    if (!memory->readBytes(address, length, buffer))
      throw HException(readFailedText(address));
    return;
  }
  uint32_t offset = 0;
  while (offset < length) {
    const uint32_t n = std::min(length - offset, bufferSize);
    const int status = rpcRead(bufferStart, address + offset, n);
    if (status != statusOK)
      fail("Memory read operation failed", status);
    if (!memory->readBytes(bufferStart, n, buffer + offset))
      throw HException(readFailedText(bufferStart));
    offset += n;
  }
}

void ARM_VANDRO_RPC_MemoryInterface::loaderFill(uint32_t address, uint32_t length, unsigned char value)
{
  if (!length)
    return;
  flushCache();
  const int status = rpcFill(address, value, length);
  if (status != statusOK)
    fail("Memory set operation failed", status);
}

bool ARM_VANDRO_RPC_MemoryInterface::loaderVerify(uint32_t address, uint32_t length, const unsigned char *data)
{
  flushCache();
  if (rpcHasCRC())
    return ~rpcCRC(address, length, 0xFFFFFFFFu) == crc32(data, length);
  if (!rpcCanRead(address))
    return memory->verifyBytes(address, length, data);
  std::vector<unsigned char> piece(std::min(length, (uint32_t)verifyPiece));
  for (uint32_t offset = 0; offset < length;) {
    const uint32_t n = std::min(length - offset, (uint32_t)verifyPiece);
    loaderRead(address + offset, n, piece.data());
    if (std::memcmp(piece.data(), data + offset, n) != 0)
      return false;
    offset += n;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Erasing

int ARM_VANDRO_RPC_MemoryInterface::eraseWithRetry(uint32_t address, uint32_t size, uint32_t &erasedStart,
                                                   uint32_t &erasedSize)
{
  erasedStart = address;
  erasedSize = 0;
  int status = rpcErase(address, size, erasedStart, erasedSize);
  if (status == statusLocked && rpcCanUnlock(address)) {
    const int unlocked = rpcUnlock(address, size);
    if (unlocked != statusOK)
      fail("Memory unlock operation failed", unlocked);
    status = rpcErase(address, size, erasedStart, erasedSize);
  }
  return status;
}

void ARM_VANDRO_RPC_MemoryInterface::loaderErase(uint32_t address, uint32_t length, uint32_t &erasedStart,
                                                 uint32_t &erasedLength)
{
  flushCache();
  if (geometryKnown) {
    eraseSectorWise(address, length, erasedStart, erasedLength);
    return;
  }
  const int status = eraseWithRetry(address, length, erasedStart, erasedLength);
  if (status == statusNoDriver && inReadWriteMemory(address, length)) {
    erasedStart = address;
    erasedLength = 0;
    return;
  }
  if (status != statusOK)
    fail(eraseFailed, status);
}

void ARM_VANDRO_RPC_MemoryInterface::eraseSectorWise(uint32_t address, uint32_t length, uint32_t &erasedStart,
                                                     uint32_t &erasedLength)
{
  erasedStart = address;
  erasedLength = 0;
  const uint64_t end = (uint64_t)address + length;
  uint64_t at = address;
  bool first = true;
  while (at < end) {
    uint32_t start, size;
    if (!sectorAt((uint32_t)at, start, size) || size == 0) {
      if (inReadWriteMemory((uint32_t)at, (uint32_t)(end - at)))
        return;
      fail(eraseFailed, statusNoDriver);
    }
    uint32_t doneStart, doneSize;
    const int status = eraseWithRetry(start, size, doneStart, doneSize);
    if (status != statusOK)
      fail(eraseFailed, status);
    if (first) {
      erasedStart = start;
      first = false;
    }
    erasedLength += size;
    at = (uint64_t)start + size;
  }
}

void ARM_VANDRO_RPC_MemoryInterface::eraseAll()
{
  static const char failed[] = "Memory erase all operation failed";
  flushCache();
  std::vector<std::pair<uint32_t, uint32_t>> sectors;
  if (geometryKnown && allSectors(sectors)) {
    for (const auto &sector : sectors) {
      uint32_t start, size;
      const int status = eraseWithRetry(sector.first, sector.second, start, size);
      if (status != statusOK)
        fail(failed, status);
    }
    return;
  }
  int status = rpcEraseAll();
  if (status == statusLocked && rpcCanUnlockAll()) {
    const int unlocked = rpcUnlockAll();
    if (unlocked != statusOK)
      fail("Memory unlock all operation failed", unlocked);
    status = rpcEraseAll();
  }
  if (status != statusOK)
    fail(failed, status);
}

// ---------------------------------------------------------------------------
// Locking

void ARM_VANDRO_RPC_MemoryInterface::lock(unsigned address, unsigned length)
{
  flushCache();
  const int status = rpcLock(address, length);
  if (status != statusOK)
    fail("Memory lock operation failed", status);
}

void ARM_VANDRO_RPC_MemoryInterface::lockAll()
{
  flushCache();
  const int status = rpcLockAll();
  if (status != statusOK)
    fail("Memory lock all operation failed", status);
}

void ARM_VANDRO_RPC_MemoryInterface::unlock(unsigned address, unsigned length)
{
  const int status = rpcUnlock(address, length);
  if (status != statusOK)
    fail("Memory unlock operation failed", status);
}

void ARM_VANDRO_RPC_MemoryInterface::unlockAll()
{
  const int status = rpcUnlockAll();
  if (status != statusOK)
    fail("Memory unlock all operation failed", status);
}
