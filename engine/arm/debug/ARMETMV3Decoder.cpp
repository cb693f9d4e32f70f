/*
 * Reads the trace stream byte by byte and turns its packets into records. decode picks the packet
 * by its header, and the helpers consume the bytes that follow it. Address and timestamp packets
 * may send just the low bits, so branch, dataAt and lastTimestamp carry over from packet to
 * packet. current is the next instruction to trace, moved on by the P-headers and replaced by
 * I-sync and branch packets.
 */
#include "ARMETMV3Decoder.h"

void ARMETMV3Decoder::decode(bool synchronised, bool alternativeEncoding, bool, bool)
{
  bool sync = synchronised;
  // Stays false even for an aligned stream: no instruction can be traced before an I-sync has
  // given an address.
  bool instructionSync = false;
  current = branch = dataAt = lastInstruction = 0;
  lastTimestamp = 0;
  openExceptions.clear();
  uint8_t h = 0;
  while (nextByte(h)) {
    if (!sync) {
      if (h != 0x00)
        continue;
    } else if (!instructionSync) {
      if (h != 0x08)
        continue;
    }
    if (h == 0x00) {
      // A-sync: at least four zero bytes, then 0x80.
      int zeros = 1;
      bool found = false;
      uint8_t b = 0;
      while (nextByte(b)) {
        if (b == 0x00) {
          ++zeros;
        } else if (b == 0x80 && zeros >= 4) {
          found = true;
          break;
        }
      }
      // instructionSync is left alone, so after an A-sync in mid-stream decoding goes on from the
      // current address.
      sync = found;
      if (!found)
        break;
      continue;
    }
    if (h == 0x08) {
      uint8_t info = 0, a[4];
      // The information byte is read only to reach the address, which comes lowest byte first with
      // the Thumb bit in bit 0.
      if (!nextByte(info) || !nextByte(a[0]) || !nextByte(a[1]) || !nextByte(a[2]) || !nextByte(a[3]))
        break;
      current = uint32_t(a[0]) | (uint32_t(a[1]) << 8) | (uint32_t(a[2]) << 16) | (uint32_t(a[3]) << 24);
      uint32_t instruction = 0;
      // The fetch only tests that the program can be read there; if not, decoding waits for
      // another I-sync.
      instructionSync = readInstruction(current & ~1u, false, instruction);
      // Later branch packets replace only the low bits of this address.
      branch = current;
      continue;
    }
    if (h & 1) {
      uint32_t exception = 0;
      bool hasException = false;
      // On false, current stays and no exception is recorded.
      if (!branchAddress(h, alternativeEncoding, exception, hasException))
        continue;
      current = branch;
      if (hasException) {
        exceptionRecord(exception, true);
        openExceptions.push_back(exception);
      }
      continue;
    }
    // Bits 5:2 count executed instructions, and bit 6 adds one not executed after them: 0xC8 means
    // two executed, then one not.
    if ((h & 0x83) == 0x80) {
      const int e = (h >> 2) & 0xF;
      for (int i = 0; i < e; ++i) {
        // Saved before current moves on, because a data packet after this header belongs to this
        // instruction.
        lastInstruction = current;
        instructionRecord(current, true);
        nextInstructionAddress(current, true, current);
      }
      if (h & 0x40) {
        lastInstruction = current;
        instructionRecord(current, false);
        nextInstructionAddress(current, false, current);
      }
      continue;
    }
    // Two instructions, bit 3 first, where a set bit means not executed: 0x8A is one not executed,
    // then one executed.
    if ((h & 0xF3) == 0x82) {
      for (int bit = 3; bit >= 2; --bit) {
        const bool executed = !((h >> bit) & 1);
        lastInstruction = current;
        instructionRecord(current, executed);
        nextInstructionAddress(current, executed, current);
      }
      continue;
    }
    switch (h) {
    case 0x22:
    case 0x26:
    case 0x2A:
    case 0x2E: {
      uint32_t value = 0;
      // Header bits 3:2 select 0, 1, 2 or 4 value bytes; dataAt is updated in place for the next
      // packet to build on.
      if (!dataAddress(dataAt) || !dataValue((h >> 2) & 3, value))
        break;
      // The access is the traced instruction's: the one of the atom
      // before the packet (the current address has moved past it).
      bool load = false;
      int size = 0;
      // The size reported is the instruction's, not the packet's: a word load sent with the single
      // byte 0x05 is recorded as value 5, size 4.
      memoryAccess(lastInstruction, load, size);
      dataRecord(load, dataAt, size, value);
      break;
    }
    case 0x02:
    case 0x06:
    case 0x0A:
    case 0x0E: {
      uint32_t value;
      // The value is dropped, but its bytes must be consumed or they would be taken for headers.
      dataValue(h >> 2, value);
      break;
    }
    case 0x20: case 0x24: case 0x28: case 0x2C: case 0x40: case 0x44:
    case 0x48: case 0x4C: case 0x60: case 0x64: case 0x68: case 0x6C: {
      uint32_t value;
      dataValue((h >> 2) & 3, value);
      break;
    }
    case 0x74:
    case 0x78:
    case 0x7C:
      // No record here: the address is kept for later packets that send only its low bits.
      dataAddress(dataAt);
      break;
    case 0x42:
    case 0x46: {
      // Starts from the last timestamp, as each byte replaces seven bits: after 0x1234, the single
      // byte 0x35 gives 0x1235.
      uint64_t value = lastTimestamp;
      uint8_t b = 0;
      int shift = 0;
      do {
        if (!nextByte(b))
          break;
        // Shifting a 64-bit value by 64 or more is undefined, so bytes beyond that are consumed
        // but not used.
        if (shift < 64) {
          const uint64_t mask = uint64_t(0x7F) << shift;
          value = (value & ~mask) | ((uint64_t(b & 0x7F) << shift) & mask);
        }
        shift += 7;
      } while (b & 0x80);
      lastTimestamp = value;
      timestamp(value);
      break;
    }
    case 0x76:
      // An exception return ends the exception entered last: exceptions
      // nest, so the innermost open one returns first.
      if (!openExceptions.empty()) {
        exceptionRecord(openExceptions.back(), false);
        openExceptions.pop_back();
      }
      break;
    case 0x04: case 0x0C: case 0x3C: case 0x50: case 0x54: case 0x58: case 0x5C:
    case 0x62: case 0x66: case 0x6A: case 0x6E: case 0x70: case 0x7A: case 0x7E:
      break;
    default:
      message(QString::asprintf("unknown packet 0x%02x pc is 0x%08x\n", unsigned(h), unsigned(current)));
      break;
    }
  }
  openExceptions.clear();
}

bool ARMETMV3Decoder::dataValue(int sizeCode, uint32_t &value)
{
  // Indexed by the size code; code 3 means four bytes, and code 0 reads nothing and gives 0.
  static const int bytes[4] = {0, 1, 2, 4};
  value = 0;
  for (int i = 0; i < bytes[sizeCode & 3]; ++i) {
    uint8_t b = 0;
    if (!nextByte(b))
      return false;
    value |= uint32_t(b) << (8 * i);
  }
  return true;
}

// Replaces only the bits received and keeps the rest: with 0x20001000 in address, the single byte
// 0x04 gives 0x20001004.
bool ARMETMV3Decoder::dataAddress(uint32_t &address)
{
  for (int i = 0; i < 5; ++i) {
    uint8_t b = 0;
    if (!nextByte(b))
      return false;
    if (i < 4) {
      const uint32_t mask = 0x7Fu << (7 * i);
      address = (address & ~mask) | ((uint32_t(b & 0x7F) << (7 * i)) & mask);
      if (!(b & 0x80))
        return true;
    } else {
      address = (address & 0x0FFFFFFF) | (uint32_t(b & 0xF) << 28);
    }
  }
  return true;
}

// The first byte gives number bits 3:0, an optional second one bits 8:4: 0x9E 0x01 gives 15 + 16 =
// 31.
bool ARMETMV3Decoder::exceptionInformation(uint32_t &number)
{
  uint8_t b = 0;
  if (!nextByte(b))
    return false;
  number = (b >> 1) & 0xF;
  if (!(b & 0x80))
    return true;
  if (!nextByte(b))
    return false;
  number |= uint32_t(b & 0x1F) << 4;
  if (!(b & 0x80))
    return true;
  // Further information (bits 3:0): not needed for the records.
  return nextByte(b);
}

bool ARMETMV3Decoder::branchAddress(uint8_t h, bool alternative, uint32_t &exception, bool &hasException)
{
  const bool thumb = current & 1;
  // Worked on as a copy, so a stream that ends inside the address leaves branch unchanged.
  uint32_t address = branch;
  hasException = false;
  if (!thumb && alternative)
    return false; // not decoded: the header alone, B unchanged
  uint8_t b = h;
  // For example, with branch at 0x8001 the lone header 0x15 gives 0x8015, Thumb code at 0x8014.
  if (thumb) {
    // Bits 6:1 of the header are address bits 6:1.
    address = (address & ~0x7Eu) | (b & 0x7E);
    int index = 1;
    bool more = b & 0x80;
    while (more) {
      if (!nextByte(b))
        return false;
      ++index;
      if (index < 5) {
        const int shift = 7 + 7 * (index - 2);
        if (alternative && !(b & 0x80)) {
          // The last byte: 6 bits and the exception flag.
          const uint32_t mask = 0x3Fu << shift;
          address = (address & ~mask) | ((uint32_t(b & 0x3F) << shift) & mask);
          hasException = b & 0x40;
          more = false;
          break;
        }
        const uint32_t mask = 0x7Fu << shift;
        address = (address & ~mask) | ((uint32_t(b & 0x7F) << shift) & mask);
        more = b & 0x80;
      } else {
        // The fifth byte.
        hasException = b & 0x40;
        if (alternative || (b & 0x10)) {
          address = (address & 0x0FFFFFFF) | (uint32_t(b & 0xF) << 28);
          address |= 1;
        } else {
          // To ARM code: the collected address counts halfwords of a
          // word-aligned target.
          address = ((address & 0x0FFFFFFF) << 1) & ~1u;
          address = (address & 0x1FFFFFFF) | (uint32_t(b & 7) << 29);
          address &= ~1u;
        }
        more = false;
      }
    }
    // A shorter packet cannot change state, so it stays Thumb. The fifth byte has already settled
    // bit 0 and may have chosen ARM.
    if (index < 5)
      address |= 1;
  } else {
    // ARM state: header bits 6:1 are address bits 7:2.
    address = (address & ~0xFCu) | (uint32_t(b & 0x7E) << 1);
    int index = 1;
    bool more = b & 0x80;
    while (more) {
      if (!nextByte(b))
        return false;
      ++index;
      if (index < 5) {
        // ARM addresses are word aligned, so the fields sit one bit higher than in Thumb state:
        // bytes two to four start at bits 8, 15 and 22, the fifth at 29.
        const int shift = 8 + 7 * (index - 2);
        const uint32_t mask = 0x7Fu << shift;
        address = (address & ~mask) | ((uint32_t(b & 0x7F) << shift) & mask);
        more = b & 0x80;
      } else {
        // The collected bits were placed for words; a Thumb target counts halfwords, so they move
        // down by one.
        if (b & 0x10) {
          // To Thumb code.
          address = (address >> 1) & 0x0FFFFFFF;
          address |= uint32_t(b & 0xF) << 28;
          address |= 1;
        } else {
          address = (address & 0x1FFFFFFF) | (uint32_t(b & 7) << 29);
        }
        // The exception number is in this byte itself, so the return skips exceptionInformation,
        // which would consume bytes of the next packet.
        if (b & 0x80) {
          exception = (b >> 3) & 7;
          hasException = true;
          branch = address;
          return true;
        }
        hasException = b & 0x40;
        more = false;
      }
    }
    // With bit 0 clear the target is ARM code, which is word aligned.
    if (!(address & 1))
      address &= ~3u;
  }
  // Stored before the exception bytes are read, so later packets build on this address even if
  // those bytes are cut off.
  branch = address;
  if (hasException && !exceptionInformation(exception))
    return false;
  return true;
}
