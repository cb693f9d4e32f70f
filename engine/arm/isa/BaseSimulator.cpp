/*
 * Passes the debugger's and the simulated core's memory accesses on to the memory plug-in and
 * turns its refusals into the result each side expects. Debugger accesses round halfword and word
 * addresses down and end in a fill pattern or an exception. Core accesses put an odd address
 * through two questions to the derived machine, first whether to refuse it and then whether to
 * carry it out unaligned; if neither applies, the address is rounded down. They report to
 * notifyDataAccess as their last step, so a failed access is never reported.
 */
#include "BaseSimulator.h"

#include <cstdio>
#include <cstring>

#include "Encodings.h"
#include "HException.h"

namespace {

[[noreturn]] void writeFailed(const char *format, uint32_t first, uint32_t last = 0)
{
  // Formats with a single address leave last unused, which snprintf permits.
  char text[128];
  std::snprintf(text, sizeof text, format, first, last);
  throw HException(text);
}

// An unaligned write of the program: byte by byte through the memory's
// program writes, which refuse what the program may not write (ROM, no
// memory) as they refuse an aligned write there (writeBytes is the
// debugger's, which reaches ROM).  All of it or nothing: the bytes written
// before one is refused get their values back.
bool writeUnaligned(ARMSimulatorMemoryInterface &memory, uint32_t address, const uint8_t *bytes, uint32_t length)
{
  uint8_t before[4];
  // Every old byte is fetched before the first write, so an unreadable byte refuses the access
  // while memory is still unchanged.
  for (uint32_t i = 0; i < length; ++i)
    if (!memory.readByte(address + i, &before[i]))
      return false;
  for (uint32_t i = 0; i < length; ++i)
    if (!memory.writeByte(address + i, bytes[i])) {
      // Undoes only the bytes already written: if the byte at i = 2 is refused, bytes 1 and 0 are
      // restored, in that order.
      while (i--)
        memory.writeByte(address + i, before[i]);
      return false;
    }
  return true;
}

} // namespace

BaseSimulator::BaseSimulator(bool armState, ARMSimulatorMemoryInterface *memory_, bool bigEndian_)
    : registers(armState), memory(memory_), bigEndian(bigEndian_ ? 1 : 0)
{
}

BaseSimulator::~BaseSimulator() = default;

bool BaseSimulator::debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  if (length == 0)
    return true;
  // A range that would wrap past the top of the address space is refused
  // as a whole.
  const bool inRange = uint64_t(address) + length <= 0x100000000ull;
  if (memory && inRange && memory->readBytes(address, length, buffer))
    return true;
  // Fills the whole buffer, so bytes a failed read may have delivered are not left among the
  // pattern.
  std::memset(buffer, 0xCD, length);
  return false;
}

bool BaseSimulator::debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer)
{
  // Returning here also keeps address + length - 1 in the message from naming the byte before the
  // range.
  if (length == 0)
    return true;
  const bool inRange = uint64_t(address) + length <= 0x100000000ull;
  if (!memory || !inRange || !memory->writeBytes(address, length, buffer))
    writeFailed("Simulator memory write 0x%08x-0x%08x failed", address, uint32_t(address + length - 1));
  return true;
}

bool BaseSimulator::debugReadHalfword(uint32_t address, uint32_t &value)
{
  uint16_t v;
  if (memory && memory->readHalfword(address & ~1u, &v)) {
    value = v;
    return true;
  }
  value = 0xCDCD;
  return false;
}

bool BaseSimulator::debugWriteHalfword(uint32_t address, uint32_t value)
{
  if (!memory || !memory->writeHalfword(address & ~1u, value & 0xFFFF))
    writeFailed("Simulator memory write short 0x%08x failed", address);
  return true;
}

bool BaseSimulator::debugReadWord(uint32_t address, uint32_t &value)
{
  uint32_t v;
  if (memory && memory->readWord(address & ~3u, &v)) {
    value = v;
    return true;
  }
  value = 0xCDCDCDCD;
  return false;
}

bool BaseSimulator::debugWriteWord(uint32_t address, uint32_t value)
{
  if (!memory || !memory->writeWord(address & ~3u, value))
    writeFailed("Simulator memory write word 0x%08x failed", address);
  return true;
}

bool BaseSimulator::coreWriteByte(uint32_t address, uint32_t value)
{
  // Cut to a byte first, so that the notification carries the value stored.
  value &= 0xFF;
  if (!memory || !memory->writeByte(address, value))
    return false;
  notifyDataAccess(address, value, 1, false);
  return true;
}

bool BaseSimulator::coreWriteHalfword(uint32_t address, uint32_t value)
{
  if (!memory)
    return false;
  value &= 0xFFFF;
  if (address & 1) {
    // Asked before supportsUnalignedAccess because refusing may have effects of its own: the
    // Cortex-M machine raises its UsageFault in this call.
    if (refuseUnalignedAccess(address))
      return false;
    if (supportsUnalignedAccess()) {
      // The second byte would wrap round to address 0.
      if (address == 0xFFFFFFFFu)
        return false;
      uint8_t bytes[2];
      // Laid out in the machine's byte order, as the bytes go out singly: 0x1234 is stored as 34
      // 12, or as 12 34 when big-endian.
      writeUint16(bytes, 0, uint16_t(value), bigEndian != 0);
      if (!writeUnaligned(*memory, address, bytes, 2))
        return false;
      notifyDataAccess(address, value, 2, false);
      return true;
    }
    // From here on the rounded address counts, in the notification too: a write to 0x20000003 is
    // made and reported at 0x20000002.
    address &= ~1u;
  }
  if (!memory->writeHalfword(address, value))
    return false;
  notifyDataAccess(address, value, 2, false);
  return true;
}

bool BaseSimulator::coreWriteWord(uint32_t address, uint32_t value)
{
  if (!memory)
    return false;
  if (address & 3) {
    if (refuseUnalignedAccess(address))
      return false;
    if (supportsUnalignedAccess()) {
      // 0xFFFFFFFC is the last address with four bytes left; it is aligned and never gets here,
      // while 0xFFFFFFFD to 0xFFFFFFFF would wrap.
      if (address > 0xFFFFFFFCu)
        return false;
      uint8_t bytes[4];
      writeUint32(bytes, 0, value, bigEndian != 0);
      if (!writeUnaligned(*memory, address, bytes, 4))
        return false;
      notifyDataAccess(address, value, 4, false);
      return true;
    }
    address &= ~3u;
  }
  if (!memory->writeWord(address, value))
    return false;
  notifyDataAccess(address, value, 4, false);
  return true;
}

bool BaseSimulator::coreReadByte(uint32_t address, uint32_t &value)
{
  // Read into a local, so the caller's value stays as it was when the read fails.
  uint8_t v;
  if (!memory || !memory->readByte(address, &v))
    return false;
  value = v;
  notifyDataAccess(address, value, 1, true);
  return true;
}

bool BaseSimulator::coreReadHalfword(uint32_t address, uint32_t &value)
{
  if (!memory)
    return false;
  if (address & 1) {
    if (refuseUnalignedAccess(address))
      return false;
    if (supportsUnalignedAccess()) {
      uint8_t bytes[2];
      if (address == 0xFFFFFFFFu || !memory->readBytes(address, 2, bytes))
        return false;
      value = readUint16(bytes, 0, bigEndian != 0);
      notifyDataAccess(address, value, 2, true);
      return true;
    }
    address &= ~1u;
  }
  uint16_t v;
  if (!memory->readHalfword(address, &v))
    return false;
  value = v;
  notifyDataAccess(address, value, 2, true);
  return true;
}

bool BaseSimulator::coreReadWord(uint32_t address, uint32_t &value)
{
  if (!memory)
    return false;
  if (address & 3) {
    if (refuseUnalignedAccess(address))
      return false;
    if (supportsUnalignedAccess()) {
      uint8_t bytes[4];
      if (address > 0xFFFFFFFCu || !memory->readBytes(address, 4, bytes))
        return false;
      value = readUint32(bytes, 0, bigEndian != 0);
      notifyDataAccess(address, value, 4, true);
      return true;
    }
    address &= ~3u;
  }
  uint32_t v;
  if (!memory->readWord(address, &v))
    return false;
  value = v;
  notifyDataAccess(address, value, 4, true);
  return true;
}

bool BaseSimulator::coreFetchHalfword(uint32_t address, uint32_t &value)
{
  uint16_t v;
  if (!memory || !memory->readHalfword(address & ~1u, &v))
    return false;
  value = v;
  return true;
}

bool BaseSimulator::coreFetchWord(uint32_t address, uint32_t &value)
{
  // Unlike in coreFetchHalfword, the plug-in gets the caller's variable itself, so after a failure
  // its content depends on the plug-in.
  return memory && memory->readWord(address & ~3u, &value);
}

int BaseSimulator::pollMemoryInterrupt(uint32_t cycleCount)
{
  return memory ? memory->pollInterrupt(cycleCount) : 0;
}
