#include "ZY1000Server.h"

#include <sys/socket.h>

void ZY1000Server::handle(HServerSocketLink *link)
{
  if (quit)
    stop();
  uint8_t buffer[8192];
  const ssize_t r = ::recv(link->descriptor(), buffer, sizeof buffer, 0);
  if (r <= 0) {
    link->requestClose();
    return;
  }
  ++receives;
  pending.insert(pending.end(), buffer, buffer + r);
  size_t at = 0;
  while (pending.size() - at >= 4) {
    const uint8_t *p = pending.data() + at;
    word(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24, link);
    at += 4;
  }
  pending.erase(pending.begin(), pending.begin() + long(at));
}

void ZY1000Server::word(uint32_t w, HServerSocketLink *link)
{
  {
    std::lock_guard<std::mutex> guard(lock);
    words.push_back(w);
  }
  if (haveRegister) {
    haveRegister = false;
    switch (reg) {
    case 0x08: {
      ++shifts;
      const int n = int((w >> 8) & 0xFF);
      for (int i = 0; i < n && i < 32; ++i) {
        const int tdo = pins->clock(false, (tdiBits >> i) & 1, false);
        tdoBits = (tdoBits >> 1) | (uint32_t(tdo & 1) << 31);
      }
      break;
    }
    case 0x0C: tdiBits = w; break;
    case 0x10:
      if (w & 1)
        pins->setNSRST(false);
      if (w & 2)
        pins->setNTRST(false);
      break;
    case 0x14:
      if (w & 1)
        pins->setNSRST(true);
      if (w & 2)
        pins->setNTRST(true);
      break;
    case 0x1C: divider = w; break;
    case 0x28: {
      const int tdo = pins->clock(w & 1, (w >> 1) & 1, false);
      tdoBits = (tdoBits >> 1) | (uint32_t(tdo & 1) << 31);
      break;
    }
    default: break;
    }
    return;
  }
  if (w == 0x02000000u)
    return;
  if (w == 0x0800000Cu) {
    ++reads;
    uint8_t b[4] = {uint8_t(tdoBits), uint8_t(tdoBits >> 8), uint8_t(tdoBits >> 16), uint8_t(tdoBits >> 24)};
    link->write(b, 4);
    return;
  }
  reg = w;
  haveRegister = true;
}
