/*
 * Turns a byte stream of trace packets into records and timestamps through the virtual methods of
 * the derived class. Each header's low bits tell its payload size and whether it is a source
 * packet, and the loop consumes the payload before it looks for the next header. One running
 * timestamp is shared by all timestamp packets: local ones add to it, global ones replace parts of
 * it. Both decoding loops reset it at the start and stop when the bytes run out, dropping an
 * incomplete packet.
 */
#include "ARMITMDecoder.h"

#include "TraceRecord.h"

ARMITMDecoder::~ARMITMDecoder() = default;

// Assembles the value lowest byte first: 0x34 then 0x12 gives 0x1234.
bool ARMITMDecoder::payload(int bytes, uint32_t &value)
{
  value = 0;
  for (int i = 0; i < bytes; ++i) {
    uint8_t b = 0;
    if (!nextByte(b))
      return false;
    value |= uint32_t(b) << (8 * i);
  }
  return true;
}

// Bit 7 of a byte says that another follows: 0x85, 0x01 adds 5 + 128 = 133. The total changes only
// once the whole delta has been read.
bool ARMITMDecoder::addSevenBitGroups(int most)
{
  uint64_t delta = 0;
  for (int i = 0; i < most; ++i) {
    uint8_t b = 0;
    if (!nextByte(b))
      return false;
    delta |= uint64_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80))
      break;
  }
  timestampValue += delta;
  return true;
}

void ARMITMDecoder::decode()
{
  static const int sizes[4] = {0, 1, 2, 4};
  timestampValue = 0;
  uint8_t h = 0;
  while (nextByte(h)) {
    if (h & 3) {
      const int bytes = sizes[h & 3];
      if (!(h & 4)) {
        uint32_t value = 0;
        if (!payload(bytes, value))
          return;
        packetRecord(h >> 3, bytes, value, TraceRecord::Instrumentation);
        continue;
      }
      const int d = h >> 3;
      uint32_t value = 0;
      // Read before the switch, so that packets ignored below still leave the stream at the next
      // header.
      if (!payload(bytes, value))
        return;
      switch (d) {
      case 0: // event counter
        break;
      case 1: { // exception trace
        // The number has nine bits, and bits 12 and 13 tell the event: payload 0x0F, 0x10 is
        // 0x100F, so exception 15 was entered.
        const uint32_t number = (value & 0xFF) + (((value >> 8) & 1) ? 256 : 0);
        const int function = (value >> 12) & 3;
        static const int kinds[4] = {-1, TraceRecord::ExceptionEntered, TraceRecord::ExceptionExited,
                                     TraceRecord::ExceptionReturned};
        if (bytes == 2 && kinds[function] >= 0)
          packetRecord(0xFFFFFFFFu, 0, number, kinds[function]);
        break;
      }
      case 2: // PC sample
        if (h == 0x17)
          packetRecord(value + 1, 0, 0, TraceRecord::InstructionExecuted);
        else if (h == 0x15 && value == 0)
          packetRecord(0xFFFFFFFFu, 0, 0, TraceRecord::Sleeping);
        break;
      case 8:
      case 10:
      case 12:
      case 14:
        if (bytes == 4)
          packetRecord(value + 1, 0, 0, TraceRecord::InstructionExecuted);
        break;
      case 9:
      case 11:
      case 13:
      case 15:
        break;
      case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: {
        // Header 0x9D has comparator 1 in bits 4 and 5, the write bit 3 set and a one-byte
        // payload.
        const int comparator = (h >> 4) & 3;
        const int kind = (h & 8) ? TraceRecord::DataWrite : TraceRecord::DataRead;
        packetRecord(comparatorAddress(comparator), bytes, value, kind);
        break;
      }
      default:
        packetRecord(255, 0, h, TraceRecord::Instrumentation);
        break;
      }
      continue;
    }
    switch (h) {
    case 0x10: case 0x20: case 0x30: case 0x40: case 0x50: case 0x60:
      // The short form holds the delta in the header itself: 0x30 adds 3.
      timestampValue += h >> 4;
      timestamp(timestampValue);
      break;
    case 0xC0: case 0xD0: case 0xE0: case 0xF0:
      if (!addSevenBitGroups(4))
        return;
      timestamp(timestampValue);
      break;
    case 0x94: {
      bool report = true;
      for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!nextByte(b))
          return;
        const int shift = 7 * i;
        // Four groups cover bits 0 to 25. A group that is not sent keeps its old bits: 0x12345
        // followed by the single byte 0x10 becomes 0x12310.
        const uint64_t bits = i < 3 ? (b & 0x7F) : (b & 0x1F);
        const uint64_t mask = (i < 3 ? uint64_t(0x7F) : uint64_t(0x1F)) << shift;
        timestampValue = (timestampValue & ~mask) | (bits << shift);
        // Bit 6 of the fourth byte holds the report back, as the upper bits then come in a 0xB4
        // packet.
        if (i == 3 && (b & 0x40))
          report = false;
        if (!(b & 0x80))
          break;
      }
      if (report)
        timestamp(timestampValue);
      break;
    }
    case 0xB4: {
      for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!nextByte(b))
          return;
        // Continues above those 26 bits: three groups of seven and a single bit fill bits 26 to
        // 47.
        const int shift = 26 + 7 * i;
        const uint64_t bits = i < 3 ? (b & 0x7F) : (b & 1);
        const uint64_t mask = (i < 3 ? uint64_t(0x7F) : uint64_t(1)) << shift;
        timestampValue = (timestampValue & ~mask) | (bits << shift);
        if (!(b & 0x80))
          break;
      }
      timestamp(timestampValue);
      break;
    }
    case 0x70:
      packetRecord(0xFFFFFFFFu, 0, 0, TraceRecord::Overflow);
      break;
    default:
      break; // synchronisation and extension bytes
    }
  }
}

void ARMITMDecoder::decodeSoftwareOnly()
{
  static const int sizes[4] = {0, 1, 2, 4};
  timestampValue = 0;
  uint8_t h = 0;
  while (nextByte(h)) {
    if (h & 0xF) {
      if (h & 4)
        continue;
      if (!(h & 3))
        continue;
      uint32_t value = 0;
      if (!payload(sizes[h & 3], value))
        return;
      packetRecord(h >> 3, sizes[h & 3], value, TraceRecord::Instrumentation);
      continue;
    }
    if (h == 0x70) {
      packetRecord(0xFFFFFFFFu, 0, 0, TraceRecord::Overflow);
      continue;
    }
    if (h == 0x00 || h == 0x10 || h == 0x20 || h == 0x40 || h == 0x60 || h == 0x80)
      continue;
    // Any other header with a clear low nibble is taken as a timestamp: 0xC0, 0x05 adds 5.
    if (!addSevenBitGroups(4))
      return;
    timestamp(timestampValue);
  }
}
