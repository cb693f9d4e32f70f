#include "ARMCommsChannelMemoryInterface.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "Checksums.h"
#include "HException.h"

ARMCommsChannelMemoryInterface::ARMCommsChannelMemoryInterface(ARMTargetInterface *target, int operationTimeout,
                                                               int longTimeout, int fastTransfers)
    : ARMChannelMemoryInterface(target, operationTimeout, longTimeout), fastTransfers(fastTransfers)
{
}

bool ARMCommsChannelMemoryInterface::supportsDifferentialDownload() { return true; }

template <typename Piece> void ARMCommsChannelMemoryInterface::pieces(uint32_t address, uint32_t length, Piece piece)
{
  uint32_t offset = 0;
  while (offset < length) {
    const uint32_t n = std::min<uint32_t>(length - offset, maximumRequestLength);
    piece(address + offset, n, offset);
    offset += n;
  }
}

void ARMCommsChannelMemoryInterface::request(Opcode opcode, uint32_t length, std::initializer_list<uint32_t> arguments,
                                             int timeoutMs)
{
  std::vector<uint32_t> words;
  words.reserve(arguments.size() + 1);
  words.push_back((uint32_t)opcode | (length << 4));
  words.insert(words.end(), arguments.begin(), arguments.end());
  target->commWrite((unsigned)words.size(), words.data(), timeoutMs, false);
}

bool ARMCommsChannelMemoryInterface::reply(uint32_t &word, int timeoutMs)
{
  word = 0;
  return target->commRead(1, &word, timeoutMs);
}

void ARMCommsChannelMemoryInterface::expectStatus(const char *operation, bool withCode, int timeoutMs)
{
  uint32_t word;
  const int code = reply(word, timeoutMs) ? (int)word : statusTimedOut;
  if (code == statusOK)
    return;
  if (withCode)
    fail(operation, code);
  lastStatus = code;
  throw HException(operation);
}

// ---------------------------------------------------------------------------
// Start and stop

void ARMCommsChannelMemoryInterface::startLoader(uint32_t entry, bool hasParameter, uint32_t parameter, bool thumb)
{
  ARMChannelMemoryInterface::startLoader(entry, hasParameter, parameter, thumb);
  // The loader runs on as the server of the channel: started, not waited for.
  ARMTargetInterfaceRegisters *registers = target->registers();
  const uint32_t thumbBit = registers->hasARMState() ? 0x20u : 0x01000000u;
  const uint32_t psr = registers->readRegister(16);
  registers->writeRegister(16, (thumb || (entry & 1)) ? psr | thumbBit : psr & ~thumbBit);
  registers->writeRegister(15, entry & ~1u);
  target->go();
  if (hasParameter)
    setParameter(0, parameter);
}

void ARMCommsChannelMemoryInterface::stopLoader()
{
  request(terminateOpcode, 0, {});
  expectStatus("Server terminate operation failed", false, operationTimeout);
}

void ARMCommsChannelMemoryInterface::setParameter(uint32_t number, uint32_t value)
{
  request(setParameterOpcode, 0, {number, value});
  expectStatus("Set parameter operation failed", false, operationTimeout);
}

// ---------------------------------------------------------------------------
// Memory operations

void ARMCommsChannelMemoryInterface::loaderWrite(uint32_t address, uint32_t length, const unsigned char *data)
{
  pieces(address, length, [&](uint32_t at, uint32_t n, uint32_t offset) {
    request(writeOpcode, n, {at});
    target->commWriteBytes(n, data + offset, operationTimeout, fastTransfers != 0);
    expectStatus("Memory write operation failed", true, operationTimeout);
  });
}

void ARMCommsChannelMemoryInterface::loaderRead(uint32_t address, uint32_t length, unsigned char *buffer)
{
  pieces(address, length, [&](uint32_t at, uint32_t n, uint32_t offset) {
    request(readOpcode, n, {at});
    if (!target->commReadBytes(n, buffer + offset, operationTimeout)) {
      lastStatus = statusTimedOut;
      throw HException("Memory read operation failed");
    }
    expectStatus("Memory read operation failed", false, operationTimeout);
  });
}

void ARMCommsChannelMemoryInterface::loaderFill(uint32_t address, uint32_t length, unsigned char value)
{
  pieces(address, length, [&](uint32_t at, uint32_t n, uint32_t) {
    request(setOpcode, n, {at, value});
    expectStatus("Memory set operation failed", true, operationTimeout);
  });
}

void ARMCommsChannelMemoryInterface::loaderErase(uint32_t address, uint32_t length, uint32_t &erasedStart,
                                                 uint32_t &erasedLength)
{
  static const char failed[] = "Memory erase operation failed";
  erasedStart = address;
  erasedLength = 0;
  bool first = true;
  pieces(address, length, [&](uint32_t at, uint32_t n, uint32_t) {
    request(eraseOpcode, n, {at}, eraseRequestTimeout);
    const uint64_t requestedEnd = (uint64_t)at + n;
    // One reply per erased block until the loader says it is done or the
    // erased blocks reach the end of the request.
    for (;;) {
      uint32_t word;
      if (!reply(word, operationTimeout))
        fail(failed, statusTimedOut);
      if (word == 0) {
        lastStatus = 0;
        throw HException(failed);
      }
      if (word == 1)
        break;
      uint32_t status, start, size;
      if (!reply(status, operationTimeout) || !reply(start, operationTimeout) || !reply(size, operationTimeout))
        fail(failed, statusTimedOut);
      if ((int)status != statusOK)
        fail(failed, (int)status);
      if (first) {
        erasedStart = start;
        first = false;
      }
      erasedLength += size;
      if ((uint64_t)start + size >= requestedEnd)
        break;
    }
  });
}

void ARMCommsChannelMemoryInterface::eraseAll()
{
  request(eraseAllOpcode, 0, {});
  expectStatus("Memory erase all operation failed", true, longTimeout);
}

bool ARMCommsChannelMemoryInterface::loaderVerify(uint32_t address, uint32_t length, const unsigned char *data)
{
  bool same = true;
  pieces(address, length, [&](uint32_t at, uint32_t n, uint32_t offset) {
    if (!same)
      return;
    request(crcOpcode, n, {at});
    uint32_t crc;
    if (!reply(crc, operationTimeout))
      fail("Memory verify operation failed", statusTimedOut);
    same = crc == crc32(data + offset, n);
  });
  return same;
}

uint32_t ARMCommsChannelMemoryInterface::executeFunction(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2,
                                                         uint32_t r3, uint32_t *secondResult)
{
  if (secondResult)
    throw HException("executeFunction r1 result not implemented");
  request(executeFunctionOpcode, 0, {address, r0, r1, r2, r3});
  uint32_t result;
  if (!reply(result, operationTimeout))
    throw HException("execute function timed out");
  return result;
}
