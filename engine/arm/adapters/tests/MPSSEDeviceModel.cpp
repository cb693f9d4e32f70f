#include "MPSSEDeviceModel.h"

#include <algorithm>

MPSSEDeviceModel::MPSSEDeviceModel(uint16_t vendor, uint16_t product, const std::string &serial, uint16_t bcd)
    : packetSize(bcd >= 0x0700 ? 512 : 64)
{
  setIds(vendor, product, serial, "FTDI", "Dual RS232");
  description.bcdDevice = bcd;
  setEndpoints({0x81, 0x02}, uint16_t(packetSize));
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  const uint16_t loop = 0xE7FE;
  model.writeBytes(0x100, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.setSystemReset(true);
  model.setSystemReset(false);
}

int MPSSEDeviceModel::control(int type, int request, int value, int, uint8_t *, int)
{
  if (type != 0x40)
    return -1;
  switch (request) {
  case 0: // reset and purge
    if (value == 0)
      bitMode = -1;
    if (value == 0 || value == 1)
      replies.clear();
    return 0;
  case 11: bitMode = (value >> 8) & 0xFF; return 0;
  default: return 0;
  }
}

int MPSSEDeviceModel::bulkWrite(int endpoint, const uint8_t *data, int n)
{
  if (endpoint != 0x02)
    return -32;
  // Outside MPSSE mode the bytes are not commands.
  if (bitMode != 2)
    return n;
  pending.insert(pending.end(), data, data + n);
  execute();
  return n;
}

int MPSSEDeviceModel::bulkRead(int endpoint, uint8_t *data, int n)
{
  if (endpoint != 0x81)
    return -32;
  int at = 0;
  do {
    if (n - at < 2)
      break;
    data[at] = 0x32;
    data[at + 1] = 0x60;
    const int room = std::min(packetSize - 2, n - at - 2);
    int k = 0;
    while (k < room && !replies.empty()) {
      data[at + 2 + k++] = replies.front();
      replies.pop_front();
    }
    at += 2 + k;
    if (k < room)
      break;
  } while (at < n && !replies.empty());
  return at;
}

void MPSSEDeviceModel::updateResets()
{
  const uint16_t levels = uint16_t(low | high << 8);
  if (srstPins)
    pins->setNSRST(((levels ^ srstActiveHigh) & srstPins) != srstPins ? false : true);
  if (trstPins)
    pins->setNTRST(((levels ^ trstActiveHigh) & trstPins) != trstPins ? false : true);
}

bool MPSSEDeviceModel::swdEnabled() const
{
  const uint16_t levels = uint16_t(low | high << 8);
  const uint16_t mask = uint16_t(swdEnablePins & ~2);
  return swdWiring && mask && ((levels ^ swdEnableXOR) & mask) == mask;
}

bool MPSSEDeviceModel::drivingSWDIO() const
{
  const uint16_t levels = uint16_t(low | high << 8);
  return (lowDirection & 0x02) && ((levels ^ swdDirectionXOR) & swdDirectionPins) == swdDirectionPins;
}

int MPSSEDeviceModel::clock(bool tms, bool tdi, bool fallingEdgeRead)
{
  ++clocks;
  if (swdEnabled()) {
    // TDI drives SWDIO through the cable, or the target does; TDO is the
    // line either way.
    low = uint8_t((low & ~0x02) | (tdi ? 0x02 : 0));
    const bool driving = drivingSWDIO();
    int line = pins->clock(driving ? tdi : true, tdi, !driving);
    if (fallingEdgeRead)
      line = pins->level();
    const int tdo = driving ? int(tdi) : line;
    low = uint8_t((low & ~0x04) | (tdo ? 0x04 : 0));
    return tdo & 1;
  }
  // TMS and TDI are what the adapter drives; the model samples TDO at the
  // rising edge.
  low = uint8_t((low & ~0x0A) | (tms ? 0x08 : 0) | (tdi ? 0x02 : 0));
  int tdo = pins->clock(tms, tdi, false);
  if (fallingEdgeRead)
    tdo = pins->level();
  low = uint8_t((low & ~0x04) | (tdo ? 0x04 : 0));
  return tdo & 1;
}

void MPSSEDeviceModel::execute()
{
  size_t at = 0;
  auto have = [&](size_t n) { return pending.size() - at >= n; };
  while (at < pending.size()) {
    const uint8_t c = pending[at];
    size_t used = 0;
    if (c == 0x80 || c == 0x82) {
      if (!have(3))
        break;
      pinWrites.push_back({c, pending[at + 1], pending[at + 2]});
      if (c == 0x80) {
        low = pending[at + 1];
        lowDirection = pending[at + 2];
      } else {
        high = pending[at + 1];
        highDirection = pending[at + 2];
      }
      updateResets();
      used = 3;
    } else if (c == 0x81 || c == 0x83) {
      // Through the SWD wiring a driven SWDIO shows on TDO at once.
      if (c == 0x81 && swdEnabled() && drivingSWDIO())
        low = uint8_t((low & ~0x04) | ((low & 0x02) ? 0x04 : 0));
      replies.push_back(c == 0x81 ? low : high);
      used = 1;
    } else if (c == 0x86) {
      if (!have(3))
        break;
      divisor = uint32_t(pending[at + 1] | pending[at + 2] << 8);
      used = 3;
    } else if (c == 0x8A || c == 0x8B) {
      divideBy5 = c == 0x8B;
      used = 1;
    } else if (c == 0x96 || c == 0x97) {
      adaptive = c == 0x96;
      used = 1;
    } else if (c == 0x87 || c == 0x8C || c == 0x8D || c == 0x84 || c == 0x85) {
      used = 1;
    } else if ((c & 0x80) == 0 && (c & 0x30 || c & 0x40)) {
      // A clocked shift.  Bit 1: bit mode; 3: LSB first; 4: write TDI;
      // 5: read TDO; 6: write TMS.
      const bool falling = c & 0x04;
      const bool bitsMode = c & 0x02, lsb = c & 0x08, writeTDI = c & 0x10, readTDO = c & 0x20, writeTMS = c & 0x40;
      if (writeTMS) {
        if (!have(3))
          break;
        const int n = pending[at + 1] + 1;
        const uint8_t b = pending[at + 2];
        const bool tdi = b & 0x80;
        uint8_t in = 0;
        for (int i = 0; i < n; ++i) {
          const int tdo = clock((b >> i) & 1, tdi, falling);
          in = uint8_t((in >> 1) | (tdo ? 0x80 : 0));
        }
        if (readTDO)
          replies.push_back(in);
        used = 3;
      } else if (bitsMode) {
        const size_t need = writeTDI ? 3 : 2;
        if (!have(need))
          break;
        const int n = pending[at + 1] + 1;
        const uint8_t b = writeTDI ? pending[at + 2] : 0;
        const bool tms = low & 0x08;
        uint8_t in = 0;
        for (int i = 0; i < n; ++i) {
          const bool tdi = lsb ? (b >> i) & 1 : (b >> (7 - i)) & 1;
          const int tdo = clock(tms, writeTDI ? tdi : bool(low & 0x02), falling);
          in = lsb ? uint8_t((in >> 1) | (tdo ? 0x80 : 0)) : uint8_t((in << 1) | (tdo ? 1 : 0));
        }
        if (readTDO)
          replies.push_back(in);
        used = need;
      } else {
        if (!have(3))
          break;
        const size_t n = size_t(pending[at + 1] | pending[at + 2] << 8) + 1;
        if (writeTDI && !have(3 + n))
          break;
        const bool tms = low & 0x08;
        for (size_t k = 0; k < n; ++k) {
          const uint8_t b = writeTDI ? pending[at + 3 + k] : 0;
          uint8_t in = 0;
          for (int i = 0; i < 8; ++i) {
            const bool tdi = lsb ? (b >> i) & 1 : (b >> (7 - i)) & 1;
            const int tdo = clock(tms, writeTDI ? tdi : bool(low & 0x02), falling);
            in = lsb ? uint8_t((in >> 1) | (tdo ? 0x80 : 0)) : uint8_t((in << 1) | (tdo ? 1 : 0));
          }
          if (readTDO)
            replies.push_back(in);
        }
        used = 3 + (writeTDI ? n : 0);
      }
    } else {
      ++badCommands;
      replies.push_back(0xFA);
      replies.push_back(c);
      used = 1;
    }
    commands.push_back(c);
    at += used;
  }
  pending.erase(pending.begin(), pending.begin() + long(at));
}
