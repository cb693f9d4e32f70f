#include "SarnelDebugger.h"

#include "MemoryDump.h"
#include "HException.h"
#include "TargetMemoryInterface.h"

#include <algorithm>
#include <exception>

#include <memory>

SarnelDebugger::SarnelDebugger(TargetInterface *target, void *context) : target(target), context(context)
{
}

namespace
{
bool readsByte(TargetMemoryInterface *memory, uint64_t address)
{
  unsigned char byte = 0;
  try {
    return address <= 0xFFFFFFFFu && memory->readBlock(unsigned(address), 1, &byte);
  } catch (const std::exception &) {
    return false;
  } catch (const HException &) {
    return false;
  }
}

// Without a memory map the target's own memory says what is readable: the
// bytes from the address on, up to the first one the target cannot read,
// looked for in steps of a kilobyte over at most 64K and then byte by byte
// within the last step.
uint64_t probedReadableLength(TargetMemoryInterface *memory, uint32_t address)
{
  constexpr uint64_t step = 0x400, most = 0x10000;
  if (!readsByte(memory, address))
    return 0;
  const uint64_t end = std::min<uint64_t>(uint64_t(address) + most, 0x100000000u);
  uint64_t good = address;
  uint64_t next = (uint64_t(address) | (step - 1)) + 1;
  for (; next < end; next += step) {
    if (!readsByte(memory, next))
      break;
    good = next;
  }
  if (next >= end) {
    if (readsByte(memory, end - 1))
      return end - address;
    next = end - 1;
  }
  // good reads and next does not: the first unreadable byte lies in (good, next].
  while (next - good > 1) {
    const uint64_t middle = good + (next - good) / 2;
    if (readsByte(memory, middle))
      good = middle;
    else
      next = middle;
  }
  return next - address;
}
}

uint32_t SarnelDebugger::readableLength(const QString &space, uint32_t address)
{
  TargetMemoryInterface *memory = memoryInterface(space);
  if (!memory)
    return 0;
  const uint64_t length = memory->accessibleRanges().count() == 0 ? probedReadableLength(memory, address)
                                                                  : memory->readableLength(address);
  return length > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(length);
}

void SarnelDebugger::readMemory(const QString &space, uint32_t address, uint32_t length, int width, bool sized,
                                MemoryDump *receiver)
{
  TargetMemoryInterface *memory = memoryInterface(space);
  if (!memory || !receiver || width <= 0)
    return;
  const uint32_t readable = readableLength(space, address);
  if (length > readable)
    length = readable;
  const uint32_t w = uint32_t(width);
  if (sized) {
    if (w == 2)
      address &= ~1u;
    else if (w == 4)
      address &= ~3u;
    uint32_t count = uint32_t((uint64_t(length) + w - 1) / w);
    receiver->beginDump(address, memory->hexDigitCount(), width, count);
    if (count == 0)
      return;
    if (w == 2) {
      std::unique_ptr<uint16_t[]> values(new uint16_t[count]);
      if (memory->readUint16s(address, count, values.get()))
        for (uint32_t i = 0; i < count; ++i)
          receiver->dumpValue(address + i * 2, values[i]);
    } else if (w == 4) {
      std::unique_ptr<uint32_t[]> values(new uint32_t[count]);
      if (memory->readUint32s(address, count, values.get()))
        for (uint32_t i = 0; i < count; ++i)
          receiver->dumpValue(address + i * 4, values[i]);
    } else if (w == 1) {
      std::unique_ptr<unsigned char[]> values(new unsigned char[count]);
      if (memory->readBytes(address, count, values.get()))
        for (uint32_t i = 0; i < count; ++i)
          receiver->dumpValue(address + i, values[i]);
    }
    return;
  }
  uint32_t count = uint32_t((uint64_t(length) + w - 1) / w);
  receiver->beginDump(address, memory->hexDigitCount(), width, count);
  // Elements wider than a 64-bit value cannot be delivered.
  if (count == 0 || w > 8 || uint64_t(count) * w > 0xFFFFFFFFu)
    return;
  const uint32_t bytes = count * w;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[bytes]);
  if (!memory->readBytes(address, bytes, buffer.get()))
    return;
  const bool big = memory->isBigEndian();
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char *p = buffer.get() + i * w;
    uint64_t value = 0;
    for (uint32_t b = 0; b < w; ++b)
      value |= uint64_t(p[big ? b : w - 1 - b]) << (8 * (w - 1 - b));
    receiver->dumpValue(address + i * w, value);
  }
}

void SarnelDebugger::writeValue(const QString &space, uint32_t address, uint64_t value, int width, bool sized)
{
  TargetMemoryInterface *memory = memoryInterface(space);
  if (!memory)
    return;
  if (!sized) {
    memory->pokeValue(address, width, value);
    return;
  }
  switch (width) {
  case 1:
    memory->pokeUint8(address, unsigned(value & 0xFF));
    break;
  case 2:
    memory->pokeUint16(address, unsigned(value & 0xFFFF));
    break;
  case 4:
    memory->pokeUint32(address, unsigned(value & 0xFFFFFFFFu));
    break;
  default:
    break;
  }
}

uint32_t SarnelDebugger::readBytes(const QString &space, uint32_t address, uint32_t length, unsigned char *buffer)
{
  TargetMemoryInterface *memory = memoryInterface(space);
  if (!memory)
    return 0;
  return memory->readBytes(address, length, buffer) ? length : 0;
}

uint32_t SarnelDebugger::writeBytes(const QString &space, uint32_t address, uint32_t length,
                                    const unsigned char *bytes)
{
  TargetMemoryInterface *memory = memoryInterface(space);
  if (!memory)
    return 0;
  memory->writeBytes(address, length, bytes);
  return length;
}
