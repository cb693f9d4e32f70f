/*
 * Turns a buffer of trace cycles into instruction and data records. decode walks the items by
 * pipeline status and keeps the current address, which advance moves on by reading the program.
 * packetByte hides the bus width, and packetAddress and the data loop build on it. Nothing is
 * recorded until a branch has delivered a complete address, and a branch whose address cannot be
 * read stops the records until a later one succeeds.
 */
#include "ARMETMV1Decoder.h"

bool ARMETMV1Decoder::packetByte(int portMode, const CycleItem *items, size_t count, size_t start, int n,
                                 uint8_t &byte) const
{
  switch (portMode) {
  case FourBit: {
    // A byte takes two items, low half first: bus values 0x5 and 0xA give 0xA5.
    const size_t first = start + size_t(n) * 2;
    if (first >= count)
      return false;
    const uint8_t low = items[first].packetBus & 0xF;
    if (first + 1 >= count) {
      // Only one item left: its bus byte alone.
      byte = uint8_t(items[first].packetBus & 0xFF);
      return true;
    }
    byte = uint8_t(low | ((items[first + 1].packetBus & 0xF) << 4));
    return true;
  }
  case SixteenBit: {
    // Each item holds two bytes, the even one in the low half: byte 3 from start 10 is the upper
    // half of item 11.
    const size_t item = start + size_t(n) / 2;
    if (item >= count)
      return false;
    byte = (n & 1) ? uint8_t(items[item].packetBus >> 8) : uint8_t(items[item].packetBus & 0xFF);
    return true;
  }
  default: {
    const size_t item = start + size_t(n);
    if (item >= count)
      return false;
    byte = uint8_t(items[item].packetBus & 0xFF);
    return true;
  }
  }
}

bool ARMETMV1Decoder::packetAddress(int portMode, const CycleItem *items, size_t count, size_t start, int &n,
                                    uint32_t &address) const
{
  address = 0;
  // Seven bits per byte, lowest first, with bit 7 set while more follow; a fifth byte gives bits
  // 31:28. 0x81 0x80 0x02 makes 0x8001. n ends just past the bytes read, so data can be read on
  // from there.
  for (int k = 0; k < 5; ++k) {
    uint8_t b = 0;
    if (!packetByte(portMode, items, count, start, n++, b))
      return false;
    if (k < 4) {
      address |= uint32_t(b & 0x7F) << (7 * k);
      if (!(b & 0x80))
        return true;
    } else {
      address = (address & 0x0FFFFFFF) | (uint32_t(b & 0xF) << 28);
    }
  }
  return true;
}

// decode calls this only for executed instructions, so a conditional branch is followed as taken.
// If the instruction cannot be read, address stays as it is.
void ARMETMV1Decoder::advance(bool, uint32_t &address, const CycleItem *items, size_t count, size_t &i)
{
  (void)items;
  (void)count;
  if (address & 1) {
    const uint32_t at = address & ~1u;
    uint32_t h = 0;
    if (!readInstruction(at, false, h))
      return;
    h &= 0xFFFF;
    if (h >= 0xD000 && h <= 0xDFFF) {
      address = uint32_t(int32_t(at + 4) + 2 * signExtend(h, 8)) | 1;
    } else if (h >= 0xE000 && h <= 0xE7FF) {
      address = uint32_t(int32_t(at + 4) + 2 * signExtend(h, 11)) | 1;
    } else if (h >= 0xF000 && h <= 0xF7FF) {
      uint32_t s = 0;
      if (!readInstruction(at + 2, false, s))
        return;
      s &= 0xFFFF;
      // The first half gives the signed upper part, the second the lower: 0xF7FF 0xFFFE gives
      // -4096 + 4092 = -4, a call to at itself.
      const uint32_t target = uint32_t(int32_t(at + 4) + (signExtend(h & 0x7FF, 11) << 12) + int32_t(2 * (s & 0x7FF)));
      if ((s & 0xF800) == 0xE800)
        address = target & ~3u; // exchange to ARM code
      else
        address = target | 1;
      // The second half is the next cycle's instruction.
      ++i;
    } else {
      address = (at + 2) | 1;
    }
    return;
  }
  uint32_t w = 0;
  if (!readInstruction(address, true, w))
    return;
  if (((w >> 25) & 7) == 5)
    address = uint32_t(int32_t(address + 8) + 4 * signExtend(w, 24));
  else
    address += 4;
}

void ARMETMV1Decoder::decode(int portMode, const CycleItem *items, size_t count)
{
  uint32_t address = 0;
  bool synchronised = false;
  const size_t none = size_t(-1);
  // The first item of the current run of waits, or none.
  size_t firstWait = none;
  for (size_t i = 0; i < count; ++i) {
    if (i % 1024 == 0)
      progress(i);
    int status = items[i].status & 7;
    // A trigger carries the real status in the bus bits 2:0.
    if (status == 6)
      status = items[i].packetBus & 7;
    switch (status) {
    case 0:
      if (synchronised) {
        // Recorded first, because advance overwrites address.
        instructionRecord(address, true);
        advance(false, address, items, count, i);
      }
      firstWait = none;
      break;
    case 1: {
      // The packet starts on the bus during the waits before this status: with waits at items 7
      // and 8 and this status at 9, it starts at 7.
      const size_t start = firstWait == none ? i : firstWait;
      if (synchronised) {
        instructionRecord(address, true);
        bool load = false;
        int size = 0;
        // For an instruction it does not recognise, size stays 0 and no data bytes are read.
        memoryAccess(address, load, size);
        int n = 0;
        uint32_t dataAddress = 0, value = 0;
        bool ok = packetAddress(portMode, items, count, start, n, dataAddress);
        for (int k = 0; ok && k < size; ++k) {
          uint8_t b = 0;
          ok = packetByte(portMode, items, count, start, n++, b);
          value |= uint32_t(b) << (8 * k);
        }
        // A packet cut off by the end of the buffer gives no data record; the instruction record
        // stands.
        if (ok)
          dataRecord(load, dataAddress, size, value);
        address += (address & 1) ? 2 : 4;
      }
      // The items that carried the packet, while they wait.
      while (i + 1 < count && (items[i + 1].status & 7) == 3)
        ++i;
      // The waits skipped above belong to this packet and must not become the start of the next
      // one.
      firstWait = none;
      break;
    }
    case 2:
      if (synchronised) {
        instructionRecord(address, false);
        address += (address & 1) ? 2 : 4;
      }
      firstWait = none;
      break;
    case 3:
      if (firstWait == none)
        firstWait = i;
      break;
    case 4: {
      // The two items after a branch are needed to find its address, so decoding ends without
      // them.
      if (count - i < 3)
        return;
      int next[2];
      bool restart = false;
      for (int k = 0; k < 2; ++k) {
        int s = items[i + 1 + k].status & 7;
        if (s == 4 || s == 5) {
          // Decoding goes on at that item.
          i = i + k; // the loop's ++i lands on it
          restart = true;
          break;
        }
        if (s == 6)
          s = items[i + 1 + k].packetBus & 7;
        next[k] = s;
      }
      if (restart)
        break;
      // The branch itself ran at the old address, so it is recorded before target replaces it.
      if (synchronised)
        instructionRecord(address, true);
      // The two statuses tell how many flagged items to pass over, counting from this one: 1 and 2
      // give 1 + 8 = 9, so the tenth flagged item starts the address. Zero takes the first.
      const int n = next[0] | (next[1] << 2);
      size_t start = none;
      int seen = 0;
      for (size_t j = i; j < count; ++j) {
        if (items[j].syncFlag && seen++ == n) {
          start = j;
          break;
        }
      }
      uint32_t target = 0;
      int used = 0;
      if (start != none && packetAddress(portMode, items, count, start, used, target)) {
        address = target;
        synchronised = true;
      } else {
        synchronised = false;
      }
      // The next two statuses served as the count and must not be decoded as instructions.
      i += 2;
      firstWait = none;
      break;
    }
    default:
      break;
    }
  }
}
