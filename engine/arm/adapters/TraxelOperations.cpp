#include "TraxelOperations.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "HException.h"
#include "UsbZephConnectDataLink.h"

namespace {

enum : size_t { BufferSize = 0x20000 };

struct Driver
{
  uint16_t pinState = 0; // bit 1 TDI, bit 3 TMS
  std::string version;
};

std::map<const ARMDState *, Driver> &drivers()
{
  static std::map<const ARMDState *, Driver> all;
  return all;
}
Driver &driver(ARMDState *s) { return drivers()[s]; }

void tFlush(ARMDState *s)
{
  ARMDBuffer *b = s->buffer.get();
  if (!b || b->empty() || !s->link)
    return;
  const int n = int(b->size());
  const int w = s->link->write(b->start, n);
  b->position = b->start;
  if (w != n)
    throw HException("write failed");
}

void sendCommand(ARMDState *s, const std::vector<uint8_t> &bytes)
{
  if (s->runFlags & ARMD_RunCollectPass)
    return;
  if (s->buffer) {
    // Commands gather until a reply is wanted or the buffer is full.
    if (!s->link)
      throw HException("write failed");
    ARMD_appendToBuffer(s, bytes.data(), bytes.size());
    return;
  }
  if (!s->link || s->link->write(bytes.data(), int(bytes.size())) != int(bytes.size()))
    throw HException("write failed");
}

void readReply(ARMDState *s, uint8_t *destination, int n)
{
  if (s->runFlags & ARMD_RunQueuePass)
    return;
  tFlush(s);
  if (n <= 0)
    return;
  if (!s->link || s->link->read(destination, n) != n)
    throw HException("read failed");
}

// The version reply: a 2-byte length and the text.  At most
// TraxelVersionLimit bytes are kept; the rest of a longer reply is read and
// dropped in bounded pieces, so the stream stays in step.
void readVersion(ARMDState *s)
{
  sendCommand(s, {0x01});
  uint8_t length[2] = {};
  readReply(s, length, 2);
  int remaining = length[0] | length[1] << 8;
  std::string text;
  uint8_t piece[256];
  while (remaining > 0) {
    const int n = std::min(remaining, int(sizeof piece));
    readReply(s, piece, n);
    const size_t room = TraxelVersionLimit - std::min<size_t>(text.size(), TraxelVersionLimit);
    text.append(reinterpret_cast<const char *>(piece), std::min<size_t>(room, size_t(n)));
    remaining -= n;
  }
  driver(s).version = text;
}

// One JTAG sequence of n clocks: TMS and TDI bits LSB first; the TDO bits
// into tdo (n bits) when given.
void sequence(ARMDState *s, const std::vector<uint8_t> &tms, const std::vector<uint8_t> &tdi, int n, uint8_t *tdo)
{
  const int bytes = (n + 7) / 8;
  std::vector<uint8_t> c{uint8_t(tdo ? 0xCF : 0xD5), 0x00, uint8_t(n), uint8_t(n >> 8)};
  c.insert(c.end(), tms.begin(), tms.begin() + bytes);
  c.insert(c.end(), tdi.begin(), tdi.begin() + bytes);
  sendCommand(s, c);
  if (tdo) {
    std::vector<uint8_t> reply(size_t(bytes) + 1);
    readReply(s, reply.data(), int(reply.size()));
    std::copy(reply.begin(), reply.begin() + bytes, tdo);
  }
}

int clocks(ARMDState *s, int n, bool tms, bool tdi)
{
  const std::vector<uint8_t> t{uint8_t(tms ? 0xFF : 0x00)}, d{uint8_t(tdi ? 0xFF : 0x00)};
  uint8_t tdo[1] = {};
  sequence(s, t, d, n, tdo);
  return (tdo[0] >> (n - 1)) & 1;
}

int tOpen(ARMDState *s, const char *, const ARMDConfig *config, char *)
{
  if (config)
    s->setConfig(*config);
  s->runFlags = 0;
  driver(s);
  try {
    s->buffer = std::make_unique<ARMDBuffer>(BufferSize);
    if (s->link)
      s->link->setTimeouts(10000, 10000);
    for (int i = 0; i < 3; ++i)
      readVersion(s);
    sendCommand(s, {0x05, 0xFF, 0xFF});
    uint8_t drop[6];
    sendCommand(s, {0xD4});
    readReply(s, drop, 4);
    sendCommand(s, {0xC0});
    readReply(s, drop, 6);
    sendCommand(s, {0x02});
    sendCommand(s, {0xDD});
    tFlush(s);
    sendCommand(s, {0xDF});
    tFlush(s);
    readVersion(s);
    tFlush(s);
  } catch (const HException &) {
    s->buffer.reset();
    delete s->link;
    s->link = nullptr;
    throw;
  }
  return 1;
}

int tClose(ARMDState *s)
{
  if (!s->link)
    return 0;
  // What is still queued goes out before the link closes.
  try {
    tFlush(s);
  } catch (const HException &) {
  }
  s->buffer.reset();
  drivers().erase(s);
  delete s->link;
  s->link = nullptr;
  return 1;
}

int tSetSpeed(ARMDState *, uint32_t) { return 1; }
const char *tVersion(ARMDState *, int *major, int *minor)
{
  if (major)
    *major = 1;
  if (minor)
    *minor = 0;
  return "";
}
void tSetTDI(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinState = level ? uint16_t(d.pinState | 2) : uint16_t(d.pinState & ~2);
}
void tSetTMS(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinState = level ? uint16_t(d.pinState | 8) : uint16_t(d.pinState & ~8);
}
void tClockTCK(ARMDState *s)
{
  ++s->clocks;
  const Driver &d = driver(s);
  s->lastTDOBit = clocks(s, 1, d.pinState & 8, d.pinState & 2);
}
void tCycleTCK(ARMDState *s, int n)
{
  const Driver &d = driver(s);
  while (n > 0) {
    const int k = std::min(7, n);
    s->lastTDOBit = clocks(s, k, d.pinState & 8, d.pinState & 2);
    n -= k;
  }
}
int tGetTDO(ARMDState *s) { return s->lastTDOBit; }
void tSetNSRST(ARMDState *s, int level)
{
  sendCommand(s, {uint8_t(level ? 0xDD : 0xDC)});
  tFlush(s);
}
void tSetNTRST(ARMDState *s, int level)
{
  sendCommand(s, {uint8_t(level ? 0xDF : 0xDE)});
  tFlush(s);
}
void tResetTAP(ARMDState *s)
{
  uint8_t tdo[1];
  sequence(s, {0x3F}, {0x00}, 6, tdo);
}
void tRunTestIdle(ARMDState *s)
{
  uint8_t tdo[1];
  sequence(s, {0x00}, {0x00}, 1, tdo);
}
void tIdle(ARMDState *s, int n)
{
  uint8_t tdo[1];
  for (; n >= 8; n -= 8)
    sequence(s, {0x00}, {0x00}, 8, tdo);
  if (n > 0)
    sequence(s, {0x00}, {0x00}, n, tdo);
}

int bitAt(const uint8_t *b, int i) { return (b[i / 8] >> (7 - i % 8)) & 1; }
void putBit(uint8_t *b, int i, int v)
{
  if (v)
    b[i / 8] |= uint8_t(0x80 >> (i % 8));
  else
    b[i / 8] &= uint8_t(~(0x80 >> (i % 8)));
}

void tShiftInOut(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, int ir)
{
  if (bits <= 0 || count <= 0)
    return;
  const int b = ir ? 4 : 3;
  const int post = ir ? s->postIRBits : (tdo ? s->postDRDevices : 0);
  const int pre = ir ? s->preIRBits : (tdi ? s->preDRDevices : 0);
  const int L = b + post + bits + pre + 1;
  const int N = count * L;
  if (N > 0xFFFF)
    throw HException("scan too long");
  const int n = (N + 7) / 8;
  std::vector<uint8_t> tms(size_t(n), 0), in(size_t(n), 0);
  int at = 0;
  auto clock = [&](bool t, bool d) {
    if (t)
      tms[size_t(at / 8)] |= uint8_t(1 << (at % 8));
    if (d)
      in[size_t(at / 8)] |= uint8_t(1 << (at % 8));
    ++at;
  };
  for (int r = 0; r < count; ++r) {
    if (ir) {
      clock(true, false);
      clock(true, false);
      clock(false, false);
      clock(false, false);
    } else {
      clock(true, false);
      clock(false, false);
      clock(false, false);
    }
    for (int i = 0; i < post; ++i)
      clock(false, true);
    for (int i = 0; i < bits; ++i)
      clock(pre == 0 && i == bits - 1, tdi ? bitAt(tdi, r * bits + i) : 0);
    for (int i = 0; i < pre; ++i)
      clock(i == pre - 1, true);
    clock(true, false);
  }
  std::vector<uint8_t> out(size_t(n), 0);
  sequence(s, tms, in, N, tdo ? out.data() : nullptr);
  if (!tdo || (s->runFlags & ARMD_RunQueuePass))
    return;
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < bits; ++i) {
      const int k = r * L + b + post + i;
      putBit(tdo, r * bits + i, (out[size_t(k / 8)] >> (k % 8)) & 1);
    }
}

} // namespace

std::string Traxel_version(const ARMDState *s)
{
  auto it = drivers().find(s);
  return it == drivers().end() ? std::string() : it->second.version;
}

void installTraxelOperations(ARMDState *s, const ARMDConfig *config, const UsbDeviceInfo &device)
{
  ARMD_resetOperations(s);
  ARMD_initGenericAdapterOperations(s, config);
  ARMDOperations &o = s->operations;
  o.ARMD_open = tOpen;
  o.ARMD_close = tClose;
  o.ARMD_setSpeed = tSetSpeed;
  o.ARMD_getVersion = tVersion;
  o.ARMD_setTDI = tSetTDI;
  o.ARMD_setTMS = tSetTMS;
  o.ARMD_clockTCK = tClockTCK;
  o.ARMD_cycleTCK = tCycleTCK;
  o.ARMD_getTDO = tGetTDO;
  o.ARMD_setNSRST = tSetNSRST;
  o.ARMD_setNTRST = tSetNTRST;
  o.ARMD_flush = tFlush;
  o.ARMD_resetTAP = tResetTAP;
  o.ARMD_runTestIdle = tRunTestIdle;
  o.ARMD_idle = tIdle;
  o.ARMD_shiftInOut = tShiftInOut;
  delete s->link;
  s->link = nullptr;
  drivers()[s] = Driver();
  s->link = new UsbZephConnectLibusbDataLink(device);
}
