/*
 * Plays the probe's end of a byte-command stream. Each bulk write to endpoint 0x02 joins one
 * pending buffer and runs the parser at once, which drives the debug pins and queues reply bytes.
 * Bulk reads from 0x81 drain that queue, so replies come back in command order.
 */
#include "TraxelDeviceModel.h"

#include <algorithm>

TraxelDeviceModel::TraxelDeviceModel(const std::string &serial)
{
  setIds(0xE7B2, 0x0101, serial, "Druvan", "Traxel");
  setEndpoints({0x81, 0x02});
  // A Cortex-M takes its stack pointer and start address from this table at reset, so it is
  // written before the reset pulse below. The odd entries carry the Thumb bit: 0x101 starts at
  // 0x100, which holds a branch to itself.
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  const uint16_t loop = 0xE7FE;
  model.writeBytes(0x100, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.setSystemReset(true);
  model.setSystemReset(false);
}

int TraxelDeviceModel::bulkWrite(int endpoint, const uint8_t *data, int n)
{
  if (endpoint != 0x02)
    return -32;
  pending.insert(pending.end(), data, data + n);
  execute();
  return n;
}

int TraxelDeviceModel::bulkRead(int endpoint, uint8_t *data, int n)
{
  if (endpoint != 0x81 || replies.empty())
    return -110;
  // A short read leaves the rest queued: a 600-character version makes 602 bytes, which may be
  // taken in pieces.
  const int k = std::min(n, int(replies.size()));
  std::copy(replies.begin(), replies.begin() + k, data);
  replies.erase(replies.begin(), replies.begin() + k);
  return k;
}

void TraxelDeviceModel::execute()
{
  size_t at = 0;
  while (at < pending.size()) {
    const uint8_t c = pending[at];
    size_t used = 1;
    switch (c) {
    case 0x01:
      replies.push_back(uint8_t(version.size()));
      replies.push_back(uint8_t(version.size() >> 8));
      replies.insert(replies.end(), version.begin(), version.end());
      break;
    case 0x05:
      if (pending.size() - at < 3)
        return;
      used = 3;
      break;
    case 0xD4: replies.insert(replies.end(), 4, 0); break;
    case 0xC0: replies.insert(replies.end(), 6, 0); break;
    case 0x02: break;
    case 0xDC: pins->setNSRST(false); break;
    case 0xDD: pins->setNSRST(true); break;
    case 0xDE: pins->setNTRST(false); break;
    case 0xDF: pins->setNTRST(true); break;
    case 0xCF:
    case 0xD5: {
      if (pending.size() - at < 4)
        return;
      // Little-endian bit count, then the TMS bytes, then as many TDI bytes: 9 bits take 2 bytes
      // of each, so 8 with the header.
      const int n = pending[at + 2] | pending[at + 3] << 8;
      const size_t bytes = size_t((n + 7) / 8);
      if (pending.size() - at < 4 + 2 * bytes)
        return;
      const uint8_t *tms = &pending[at + 4], *tdi = tms + bytes;
      std::vector<uint8_t> tdo(bytes, 0);
      for (int k = 0; k < n; ++k) {
        const int bit = pins->clock((tms[k / 8] >> (k % 8)) & 1, (tdi[k / 8] >> (k % 8)) & 1, false);
        if (bit)
          tdo[size_t(k / 8)] |= uint8_t(1 << (k % 8));
      }
      sequenceLengths.push_back(n);
      if (c == 0xCF) {
        replies.insert(replies.end(), tdo.begin(), tdo.end());
        replies.push_back(0);
      }
      used = 4 + 2 * bytes;
      break;
    }
    default: ++refusals; break;
    }
    commands.push_back(c);
    at += used;
  }
  pending.erase(pending.begin(), pending.begin() + long(at));
}
