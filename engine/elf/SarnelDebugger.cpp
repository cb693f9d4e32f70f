#include "SarnelDebugger.h"

#include "MemoryDump.h"
#include "TargetMemoryInterface.h"

#include <memory>

SarnelDebugger::SarnelDebugger(TargetInterface *target, void *context) : target(target), context(context)
{
}

uint32_t SarnelDebugger::readableLength(const QString &space, uint32_t address)
{
  TargetMemoryInterface *memory = memoryInterface(space);
  if (!memory)
    return 0;
  const uint64_t length = memory->readableLength(address);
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
