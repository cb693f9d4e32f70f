#include "ARMChannelMemoryInterface.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>

#include "ARMTargetInterface.h"
#include "AddressRange.h"
#include "HException.h"

ARMChannelMemoryInterface::ARMChannelMemoryInterface(ARMTargetInterface *target, int operationTimeout,
                                                     int longTimeout)
    : TargetMemoryInterface(target->isBigEndian(), 4, true), target(target), operationTimeout(operationTimeout),
      longTimeout(longTimeout)
{
}

ARMChannelMemoryInterface::~ARMChannelMemoryInterface()
{
  delete[] windowBuffer;
}

void ARMChannelMemoryInterface::startLoader(uint32_t, bool, uint32_t, bool)
{
  lastStatus = statusOK;
}

// ---------------------------------------------------------------------------
// Status texts

const char *ARMChannelMemoryInterface::statusText(int code)
{
  switch (code) {
  case statusTimedOut:
    return ": operation timed out";
  case statusLocked:
    return ": memory is locked";
  case statusNotImplemented:
    return ": operation has not been implemented";
  case statusNoGeometryMemory:
    return ": not enough memory to store geometry region information";
  case statusNoDriver:
    return ": no driver installed for memory range";
  case statusCFIError:
    return ": error reading CFI information";
  case statusInvalidRange:
    return ": invalid address range";
  case statusInvalidParameter:
    return ": invalid parameter";
  case statusInvalidWidth:
    return ": invalid device width";
  case statusInvalidDevice:
    return ": invalid or unsupported device";
  default:
    return "";
  }
}

QString ARMChannelMemoryInterface::failureText(const char *operation, int code)
{
  return QString::fromLatin1(operation) + QString::fromLatin1(statusText(code));
}

void ARMChannelMemoryInterface::fail(const char *operation, int code)
{
  lastStatus = code;
  throw HException(failureText(operation, code));
}

int ARMChannelMemoryInterface::speedOf(uint64_t bytes, int64_t elapsedMs, int old)
{
  if (elapsedMs <= 0)
    return old;
  const uint64_t speed = bytes * 1000 / (uint64_t)elapsedMs;
  return (int)(std::min<uint64_t>(speed, 0x7FFFFFFC) & ~3ull);
}

bool ARMChannelMemoryInterface::inReadWriteMemory(uint32_t address, uint32_t length)
{
  const uint32_t last = length ? address + (length - 1) : address;
  const AddressRange *first = target->accessibleRanges().find(address);
  const AddressRange *end = target->accessibleRanges().find(last);
  return first && end && first->access() == AddressRange::ReadWrite && end->access() == AddressRange::ReadWrite;
}

// ---------------------------------------------------------------------------
// The saved window

void ARMChannelMemoryInterface::saveWindow(uint32_t start, uint32_t end)
{
  if (windowBuffer) {
    if (windowDirty)
      restoreWindow();
    discardWindow();
  }
  if (end < start)
    std::swap(start, end);
  const uint64_t size = (uint64_t)end - start + 1;
  if (size > 0x10000000u)
    throw HException("The loader's RAM range is too large to save");
  std::vector<unsigned char> copy((size_t)size);
  if (!target->readBytes(start, (uint32_t)size, copy.data()))
    throw HException(readFailedText(start));
  windowBuffer = new unsigned char[size];
  std::memcpy(windowBuffer, copy.data(), (size_t)size);
  windowStart = start;
  windowEnd = end;
  windowSize = (uint32_t)size;
  windowDirty = false;
}

void ARMChannelMemoryInterface::restoreWindow()
{
  if (!windowBuffer)
    return;
  target->writeBytes(windowStart, windowSize, windowBuffer);
  windowDirty = false;
}

void ARMChannelMemoryInterface::discardWindow()
{
  delete[] windowBuffer;
  windowBuffer = nullptr;
  windowStart = windowEnd = windowSize = 0;
  windowDirty = false;
}

template <typename Outside, typename Inside>
void ARMChannelMemoryInterface::split(uint32_t address, uint32_t length, Outside outside, Inside inside)
{
  const uint64_t first = address, end = (uint64_t)address + length;
  if (!windowBuffer) {
    if (length)
      outside(0u, length);
    return;
  }
  const uint64_t windowFirst = windowStart, windowPast = (uint64_t)windowEnd + 1;
  const uint64_t beforeEnd = std::min(end, windowFirst);
  if (beforeEnd > first)
    outside(0u, (uint32_t)(beforeEnd - first));
  const uint64_t inFirst = std::max(first, windowFirst), inEnd = std::min(end, windowPast);
  if (inEnd > inFirst)
    inside((uint32_t)(inFirst - first), (uint32_t)(inEnd - inFirst));
  const uint64_t afterFirst = std::max(first, windowPast);
  if (end > afterFirst)
    outside((uint32_t)(afterFirst - first), (uint32_t)(end - afterFirst));
}

// ---------------------------------------------------------------------------
// Capabilities: the target's

bool ARMChannelMemoryInterface::supportsDifferentialDownload() { return false; }
bool ARMChannelMemoryInterface::canEraseAll() { return target->canEraseAll(); }
bool ARMChannelMemoryInterface::canErase() { return target->canEraseRange(); }
bool ARMChannelMemoryInterface::needsEraseBeforeProgramming() { return target->canOnlyDownloadAfterErase(); }
bool ARMChannelMemoryInterface::canLockAll() { return target->canLockAll(); }
bool ARMChannelMemoryInterface::canLock() { return target->canLockRange(); }
bool ARMChannelMemoryInterface::canUnlockAll() { return target->canUnlockAll(); }
bool ARMChannelMemoryInterface::canUnlock() { return target->canUnlockRange(); }
bool ARMChannelMemoryInterface::canVerify() { return target->canVerifyWithoutDownload(); }

AddressRangeList &ARMChannelMemoryInterface::accessibleRanges() { return target->accessibleRanges(); }

bool ARMChannelMemoryInterface::isAccessible(unsigned address, unsigned length)
{
  return target->isAccessible(address, length);
}

// ---------------------------------------------------------------------------
// Memory operations

void ARMChannelMemoryInterface::writeBytes(unsigned address, unsigned length, const unsigned char *data)
{
  QElapsedTimer clock;
  clock.start();
  split(
      address, length, [&](uint32_t offset, uint32_t n) { loaderWrite(address + offset, n, data + offset); },
      [&](uint32_t offset, uint32_t n) {
        std::memcpy(windowBuffer + (address + offset - windowStart), data + offset, n);
        windowDirty = true;
      });
  writeSpeed = speedOf(length, clock.elapsed(), writeSpeed);
}

bool ARMChannelMemoryInterface::readBytes(unsigned address, unsigned length, unsigned char *data)
{
  split(
      address, length, [&](uint32_t offset, uint32_t n) { loaderRead(address + offset, n, data + offset); },
      [&](uint32_t offset, uint32_t n) {
        std::memcpy(data + offset, windowBuffer + (address + offset - windowStart), n);
      });
  return true;
}

void ARMChannelMemoryInterface::fillBytes(unsigned address, unsigned length, unsigned char value)
{
  split(
      address, length, [&](uint32_t offset, uint32_t n) { loaderFill(address + offset, n, value); },
      [&](uint32_t offset, uint32_t n) {
        std::memset(windowBuffer + (address + offset - windowStart), value, n);
        windowDirty = true;
      });
}

bool ARMChannelMemoryInterface::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
  QElapsedTimer clock;
  clock.start();
  bool same = true;
  split(
      address, length,
      [&](uint32_t offset, uint32_t n) {
        if (same)
          same = loaderVerify(address + offset, n, data + offset);
      },
      [&](uint32_t offset, uint32_t n) {
        if (same)
          same = std::memcmp(windowBuffer + (address + offset - windowStart), data + offset, n) == 0;
      });
  verifySpeed = speedOf(length, clock.elapsed(), verifySpeed);
  return same;
}

void ARMChannelMemoryInterface::erase(unsigned address, unsigned length, unsigned *erasedAddress,
                                      unsigned *erasedLength)
{
  QElapsedTimer clock;
  clock.start();
  uint32_t start = address, size = 0;
  loaderErase(address, length, start, size);
  eraseSpeed = speedOf(size ? size : length, clock.elapsed(), eraseSpeed);
  if (erasedAddress)
    *erasedAddress = start;
  if (erasedLength)
    *erasedLength = size;
}

void ARMChannelMemoryInterface::lock(unsigned, unsigned)
{
  throw HException("lock not supported with current loader type");
}

void ARMChannelMemoryInterface::lockAll()
{
  throw HException("lock not supported with current loader type");
}

void ARMChannelMemoryInterface::unlock(unsigned, unsigned)
{
  throw HException("unlock not supported with current loader type");
}

void ARMChannelMemoryInterface::unlockAll()
{
  throw HException("unlock not supported with current loader type");
}
