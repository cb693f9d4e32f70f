#include "FT2232Operations.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Ftd2xxDataLink.h"
#include "HException.h"
#include "UsbDeviceSelection.h"

namespace {

#define OPS (s->operations)

enum : size_t { BufferSize = 0x20000 };

struct Driver
{
  FT2232Pins pins;
  uint16_t pinValue = 0, pinDirection = 0;
  LibusbFtd2xxDataLink *ftdi = nullptr; // the record's link, viewed as FTDI
};

std::map<const ARMDState *, Driver> &drivers()
{
  static std::map<const ARMDState *, Driver> all;
  return all;
}
Driver &driver(ARMDState *s) { return drivers()[s]; }

bool highSpeed(const Driver &d) { return d.ftdi && d.ftdi->chipType >= 6 && d.ftdi->chipType <= 8; }

void fFlush(ARMDState *s)
{
  ARMDBuffer *b = s->buffer.get();
  if (!b || b->empty() || !s->link)
    return;
  const int n = int(b->size());
  const int written = s->link->write(b->start, n);
  b->position = b->start;
  if (written != n)
    throw HException("write failed");
}

void appendCommand(ARMDState *s, const uint8_t *bytes, size_t n)
{
  if (s->runFlags & ARMD_RunCollectPass)
    return;
  ARMD_appendToBuffer(s, bytes, n);
}

void send(ARMDState *s, std::initializer_list<uint8_t> bytes)
{
  std::vector<uint8_t> b(bytes);
  appendCommand(s, b.data(), b.size());
}

void readReply(ARMDState *s, uint8_t *destination, int n)
{
  if (s->runFlags & ARMD_RunQueuePass)
    return;
  fFlush(s);
  if (n == 0)
    return;
  if (!s->link || s->link->read(destination, n) != n)
    throw HException("read failed");
}

void sendLow(ARMDState *s, uint16_t value, uint16_t direction) { send(s, {0x80, uint8_t(value), uint8_t(direction)}); }
void sendHigh(ARMDState *s, uint16_t value, uint16_t direction)
{
  send(s, {0x82, uint8_t(value >> 8), uint8_t(direction >> 8)});
}

void setPins(ARMDState *s, uint16_t mask, uint16_t xorMask, int level)
{
  Driver &d = driver(s);
  const uint16_t v = uint16_t((level ? (d.pinValue | mask) : (d.pinValue & ~mask)) ^ xorMask);
  if ((v & 0xFF) != (d.pinValue & 0xFF))
    sendLow(s, v, d.pinDirection);
  if ((v & 0xFF00) != (d.pinValue & 0xFF00))
    sendHigh(s, v, d.pinDirection);
  d.pinValue = v;
}

void setSWDDirection(ARMDState *s, bool output)
{
  Driver &d = driver(s);
  const uint16_t direction = output ? uint16_t(d.pinDirection | 2) : uint16_t(d.pinDirection & ~2);
  const uint16_t v = output ? uint16_t((d.pinValue | d.pins.swdDirectionMask) ^ d.pins.swdDirectionXORMask)
                            : uint16_t((d.pinValue & ~d.pins.swdDirectionMask) ^ d.pins.swdDirectionXORMask);
  if ((v & 0xFF) != (d.pinValue & 0xFF) || (direction & 0xFF) != (d.pinDirection & 0xFF))
    sendLow(s, v, direction);
  if ((v & 0xFF00) != (d.pinValue & 0xFF00) || (direction & 0xFF00) != (d.pinDirection & 0xFF00))
    sendHigh(s, v, direction);
  d.pinValue = v;
  d.pinDirection = direction;
}

uint8_t tdiBit(const Driver &d) { return (d.pinValue & 2) ? 0x80 : 0x00; }
bool tmsLevel(const Driver &d) { return d.pinValue & 8; }

// TMS sequences of up to 7 clocks a command, TDI held.
void tmsSequence(ARMDState *s, uint64_t bits, int n)
{
  Driver &d = driver(s);
  int done = 0;
  while (done < n) {
    const int k = std::min(7, n - done);
    send(s, {0x4B, uint8_t(k - 1), uint8_t(((bits >> done) & 0x7F) | tdiBit(d))});
    done += k;
  }
}
void tmsOnes(ARMDState *s, int n)
{
  while (n > 0) {
    const int k = std::min(n, 56);
    tmsSequence(s, (uint64_t(1) << k) - 1, k);
    n -= k;
  }
}

// ---- Operations ------------------------------------------------------------------
int fSetSpeed(ARMDState *s, uint32_t frequency)
{
  const Driver &d = driver(s);
  const uint64_t base = highSpeed(d) ? 30000000u : 6000000u;
  const uint64_t divisor = std::min<uint64_t>(base / (uint64_t(frequency) + 1), 0xFFFF);
  send(s, {0x86, uint8_t(divisor), uint8_t(divisor >> 8)});
  return 1;
}

const char *fVersion(ARMDState *, int *major, int *minor)
{
  if (major)
    *major = 1;
  if (minor)
    *minor = 0;
  return "";
}

void fSetTDI(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinValue = level ? uint16_t(d.pinValue | 2) : uint16_t(d.pinValue & ~2);
}
void fSetTMS(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinValue = level ? uint16_t(d.pinValue | 8) : uint16_t(d.pinValue & ~8);
}
void fSetTCK(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinValue = level ? uint16_t(d.pinValue | 1) : uint16_t(d.pinValue & ~1);
  sendLow(s, d.pinValue, d.pinDirection);
  fFlush(s);
}
void fClockTCK(ARMDState *s)
{
  Driver &d = driver(s);
  ++s->clocks;
  send(s, {0x6B, 0, uint8_t(tdiBit(d) | (tmsLevel(d) ? 1 : 0))});
  // The sample is the connection's own: two adapters never see each other's.
  uint8_t sample = 0;
  readReply(s, &sample, 1);
  s->lastTDOBit = (sample & 0x80) ? 1 : 0;
}
void fCycleTCK(ARMDState *s, int n)
{
  Driver &d = driver(s);
  s->clocks += uint64_t(n > 0 ? n : 0);
  while (n > 0) {
    const int k = std::min(7, n);
    send(s, {0x4B, uint8_t(k - 1), uint8_t(tdiBit(d) | (tmsLevel(d) ? 0x7F : 0))});
    n -= k;
  }
}
int fGetTDO(ARMDState *s) { return s->lastTDOBit; }
int fGetRTCK(ARMDState *s)
{
  send(s, {0x81});
  uint8_t b = 0;
  readReply(s, &b, 1);
  return (b & 0x80) ? 1 : 0;
}
void fSetRunIndicator(ARMDState *s, int state)
{
  Driver &d = driver(s);
  if ((state != 0 && state != 1) || !d.pins.runningLedMask)
    return;
  setPins(s, d.pins.runningLedMask, d.pins.runningLedXORMask, state == 0 ? 1 : 0);
  fFlush(s);
}
void fSetNSRST(ARMDState *s, int level)
{
  Driver &d = driver(s);
  setPins(s, d.pins.srstMask, d.pins.srstXORMask, level);
  fFlush(s);
}
void fSetNTRST(ARMDState *s, int level)
{
  Driver &d = driver(s);
  setPins(s, d.pins.trstMask, d.pins.trstXORMask, level);
  fFlush(s);
}
void fResetTAP(ARMDState *s) { send(s, {0x4B, 0x05, 0xFF}); }
void fRunTestIdle(ARMDState *s) { send(s, {0x4B, 0x00, 0x00}); }
void fIdle(ARMDState *s, int n)
{
  for (; n >= 8; n -= 8)
    send(s, {0x4B, 0x07, 0x00});
  if (n > 0)
    send(s, {0x4B, uint8_t(n - 1), 0x00});
}
int fMaxScanBits(ARMDState *s) { return highSpeed(driver(s)) ? 8192 : 1024; }

int bitAt(const uint8_t *b, int i) { return (b[i / 8] >> (7 - i % 8)) & 1; }
void putBit(uint8_t *b, int i, int v)
{
  if (v)
    b[i / 8] |= uint8_t(0x80 >> (i % 8));
  else
    b[i / 8] &= uint8_t(~(0x80 >> (i % 8)));
}

void padding(ARMDState *s, int n, bool ones)
{
  while (n > 0) {
    const int k = std::min(8, n);
    send(s, {0x1B, uint8_t(k - 1), uint8_t(ones ? 0xFF : 0x00)});
    n -= k;
  }
}

// Where the bits of each reply byte go: `count` bits from `at` in tdo,
// taken from bit `first` of the byte upwards.
struct ReplyBits
{
  int at, count, first;
};

// The data bits [from, from + n) of a repetition starting at `base`, shifted
// with TMS 0: whole bytes, then the remaining bits.
void dataBits(ARMDState *s, const uint8_t *tdi, bool read, int base, int from, int n, std::vector<ReplyBits> &replies)
{
  const int bytes = n / 8, rest = n % 8;
  if (bytes) {
    std::vector<uint8_t> command;
    command.reserve(3 + size_t(bytes));
    command.push_back(tdi ? (read ? 0x39 : 0x19) : 0x28);
    command.push_back(uint8_t(bytes - 1));
    command.push_back(uint8_t((bytes - 1) >> 8));
    if (tdi)
      for (int i = 0; i < bytes; ++i) {
        uint8_t v = 0;
        for (int k = 0; k < 8; ++k)
          v |= uint8_t(bitAt(tdi, base + from + 8 * i + k) << k);
        command.push_back(v);
      }
    if (tdi || read)
      appendCommand(s, command.data(), command.size());
    if (read)
      for (int i = 0; i < bytes; ++i)
        replies.push_back({base + from + 8 * i, 8, 0});
  }
  if (rest) {
    uint8_t v = 0;
    if (tdi)
      for (int k = 0; k < rest; ++k)
        v |= uint8_t(bitAt(tdi, base + from + 8 * bytes + k) << k);
    if (tdi)
      send(s, {uint8_t(read ? 0x3B : 0x1B), uint8_t(rest - 1), v});
    else if (read)
      send(s, {0x2A, uint8_t(rest - 1)});
    if (read)
      replies.push_back({base + from + 8 * bytes, rest, 8 - rest});
  }
}

void fShiftInOut2(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
{
  if (bits <= 0 || count <= 0)
    return;
  const bool ir = flags & 1;
  const int post = ir ? s->postIRBits : (tdo ? s->postDRDevices : 0);
  const int pre = ir ? s->preIRBits : (tdi ? s->preDRDevices : 0);
  std::vector<ReplyBits> replies;
  for (int rep = 0; rep < count; ++rep) {
    const int base = rep * bits;
    const uint8_t x = (rep == count - 1 && (flags & 2)) ? 1 : 3;
    if (ir)
      send(s, {0x4B, 3, 0x03});
    else
      send(s, {0x4B, 2, 0x01});
    padding(s, post, ir);
    if (pre != 0) {
      dataBits(s, tdi, tdo != nullptr, base, 0, bits, replies);
      padding(s, pre - 1, ir);
      send(s, {0x4B, 1, uint8_t(x | (ir ? 0x80 : 0))});
    } else {
      dataBits(s, tdi, tdo != nullptr, base, 0, bits - 1, replies);
      const bool last = tdi && bitAt(tdi, base + bits - 1);
      send(s, {uint8_t(tdo ? 0x6B : 0x4B), 1, uint8_t(x | (last ? 0x80 : 0))});
      if (tdo)
        replies.push_back({base + bits - 1, 1, 6});
    }
    if (flags & 4)
      send(s, {0x4B, 0x00, 0x00});
  }
  if (!tdo)
    return;
  std::vector<uint8_t> reply(replies.size());
  readReply(s, reply.data(), int(reply.size()));
  if (s->runFlags & ARMD_RunQueuePass)
    return;
  for (int i = 0; i < count * bits; ++i)
    putBit(tdo, i, 0);
  for (size_t r = 0; r < replies.size(); ++r)
    for (int k = 0; k < replies[r].count; ++k)
      putBit(tdo, replies[r].at + k, (reply[r] >> (replies[r].first + k)) & 1);
}

int fSelectProtocol(ARMDState *s, int swd)
{
  Driver &d = driver(s);
  if (swd) {
    tmsOnes(s, 50);
    // 0xE79E, least significant bit first.
    tmsSequence(s, 0xE79E, 16);
    tmsOnes(s, 53);
    setPins(s, d.pins.swdEnableMask, d.pins.swdEnableXORMask, 1);
    setSWDDirection(s, true);
    for (int round = 0; round < 4; ++round) {
      for (int level : {0, 1}) {
        const uint16_t v = level ? uint16_t(d.pinValue | 2) : uint16_t(d.pinValue & ~2);
        sendLow(s, v, d.pinDirection);
        send(s, {0x81});
        uint8_t b = 0;
        readReply(s, &b, 1);
        if (bool(b & 4) != bool(level))
          return 0;
      }
    }
    sendLow(s, d.pinValue, d.pinDirection);
    return 1;
  }
  setPins(s, d.pins.swdEnableMask, d.pins.swdEnableXORMask, 0);
  setSWDDirection(s, true);
  tmsOnes(s, 50);
  tmsSequence(s, 0xE73C, 16);
  tmsOnes(s, 5);
  return 1;
}

int parity(uint32_t v)
{
  v ^= v >> 16;
  v ^= v >> 8;
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return int(v & 1);
}

uint8_t swdRequest(ARMDState *s, int address, bool read)
{
  const int ap = (s->runFlags & ARMD_RunAPSelected) ? 1 : 0;
  const int a2 = (address >> 2) & 1, a3 = (address >> 3) & 1;
  const int p = (ap + int(read) + a2 + a3) & 1;
  return uint8_t(0x80 | ap << 6 | int(read) << 5 | a2 << 4 | a3 << 3 | p << 2 | 0x01);
}

void idleClocks(ARMDState *s)
{
  const int d = s->pipelineIdleClocks;
  int bytes = d / 8;
  while (bytes > 0) {
    const int k = std::min(4, bytes);
    std::vector<uint8_t> c{0x19, uint8_t(k - 1), 0x00};
    c.insert(c.end(), size_t(k), 0);
    appendCommand(s, c.data(), c.size());
    bytes -= k;
  }
  if (d % 8)
    send(s, {0x13, uint8_t(d % 8 - 1), 0x00});
}

int fResetDebugPort(ARMDState *s)
{
  setSWDDirection(s, true);
  send(s, {0x11, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x13, 0x07, 0xA5});
  setSWDDirection(s, false);
  send(s, {0x26, 0x02, 0x2C, 0x03, 0x00, 0x26, 0x02});
  uint8_t reply[6];
  readReply(s, reply, 6);
  s->cachedCSW = ARMD_CSWUnknown;
  setSWDDirection(s, true);
  return 1;
}

int fWritePortRegister(ARMDState *s, int address, uint32_t value);

void abortAfterWaits(ARMDState *s)
{
  if (!(s->runFlags & ARMD_RunAPSelected))
    return;
  s->runFlags &= ~ARMD_RunAPSelected;
  fWritePortRegister(s, 0, 1);
  s->runFlags |= ARMD_RunAPSelected;
}

int fWritePortRegister(ARMDState *s, int address, uint32_t value)
{
  setSWDDirection(s, true);
  const uint8_t request = swdRequest(s, address, false);
  if (s->runFlags & ARMD_RunPipelined) {
    send(s, {0x13, 7, request, 0x13, 4, 0x00, 0x19, 0x03, 0x00, uint8_t(value), uint8_t(value >> 8),
             uint8_t(value >> 16), uint8_t(value >> 24), 0x13, 0x00, uint8_t(parity(value) ? 0x80 : 0)});
    idleClocks(s);
    return 1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    send(s, {0x13, 7, request});
    setSWDDirection(s, false);
    send(s, {0x26, 0x04});
    setSWDDirection(s, true);
    uint8_t b = 0;
    readReply(s, &b, 1);
    const int ack = (b >> 2) & 7;
    if (ack == 4) {
      send(s, {0x19, 0x03, 0x00, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), 0x13,
               0x00, uint8_t(parity(value) ? 0x80 : 0)});
      idleClocks(s);
      return 1;
    }
    if (ack != 2)
      return 0;
  }
  abortAfterWaits(s);
  return 0;
}

int fReadPortRegister(ARMDState *s, int address, int mode, uint32_t *out)
{
  const uint8_t request = swdRequest(s, address, true);
  const int passes = (mode & 1) ? 2 : 1;
  uint32_t value = 0;
  if (s->runFlags & ARMD_RunPipelined) {
    for (int pass = 0; pass < passes; ++pass) {
      send(s, {0x13, 7, request});
      setSWDDirection(s, false);
      send(s, {0x13, 0x02, 0x00, 0x2C, 0x03, 0x00, 0x13, 0x02, 0x00});
      setSWDDirection(s, true);
      uint8_t b[4] = {};
      readReply(s, b, 4);
      value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      idleClocks(s);
    }
    if (out && !(mode & 2))
      *out = value;
    return 1;
  }
  for (int pass = 0; pass < passes; ++pass) {
    bool done = false;
    for (int attempt = 0; attempt < 100 && !done; ++attempt) {
      send(s, {0x13, 7, request});
      setSWDDirection(s, false);
      send(s, {0x26, 0x02});
      uint8_t b = 0;
      readReply(s, &b, 1);
      const int ack = b & 7;
      if (ack == 4) {
        send(s, {0x2C, 0x03, 0x00, 0x26, 0x02});
        setSWDDirection(s, true);
        uint8_t v[5] = {};
        readReply(s, v, 5);
        value = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
        idleClocks(s);
        done = true;
        break;
      }
      send(s, {0x13, 0x01, 0x00});
      setSWDDirection(s, true);
      if (ack != 2)
        return 0;
    }
    if (!done) {
      abortAfterWaits(s);
      return 0;
    }
  }
  if (out && !(mode & 2))
    *out = value;
  return 1;
}

void dropLink(ARMDState *s)
{
  Driver &d = driver(s);
  s->buffer.reset();
  d.ftdi = nullptr;
  delete s->link;
  s->link = nullptr;
}

int fOpen(ARMDState *s, const char *, const ARMDConfig *config, char *info)
{
  if (config)
    s->setConfig(*config);
  if (info)
    info[0] = 0;
  s->runFlags = 0;
  Driver &d = driver(s);
  s->buffer.reset();
  try {
    if (!d.ftdi)
      throw HException("no FTDI link");
    s->buffer = std::make_unique<ARMDBuffer>(BufferSize);
    d.ftdi->setTimeouts(10000, 10000);
    d.ftdi->flush();
    d.ftdi->setBitMode(0x0B, 2);
    d.pinValue = d.pins.outputValue;
    d.pinDirection = d.pins.outputDirection;
    sendLow(s, d.pinValue, d.pinDirection);
    sendHigh(s, d.pinValue, d.pinDirection);
    fFlush(s);
    if (d.pins.outputValue2) {
      sendLow(s, d.pins.outputValue2, d.pinDirection);
      sendHigh(s, d.pins.outputValue2, d.pinDirection);
      fFlush(s);
      d.pinValue = d.pins.outputValue2;
    }
    if (d.pins.connectedLedMask)
      setPins(s, d.pins.connectedLedMask, d.pins.connectedLedXORMask, 1);
    fFlush(s);
    const int divider = int((s->configFlags >> 8) & 0xFF);
    if (highSpeed(d))
      send(s, {0x8A});
    if (highSpeed(d) && (s->configFlags & ARMD_AdaptiveClock)) {
      send(s, {0x96, 0x86, 0x00, 0x00});
    } else {
      const int v = divider ? divider - 1 : 0;
      send(s, {0x86, uint8_t(v), 0x00});
    }
    fFlush(s);
    if (s->swdMode())
      s->runFlags &= ~ARMD_RunAPSelected;
  } catch (const HException &) {
    dropLink(s);
    throw;
  }
  return 1;
}

int fClose(ARMDState *s)
{
  if (!s->link)
    return 0;
  Driver &d = driver(s);
  int result = 1;
  try {
    if (d.pins.connectedLedMask)
      setPins(s, d.pins.connectedLedMask, d.pins.connectedLedXORMask, 0);
    if (d.pins.runningLedMask)
      setPins(s, d.pins.runningLedMask, d.pins.runningLedXORMask, 0);
    fFlush(s);
    fResetTAP(s);
    sendLow(s, d.pins.disconnectedOutputValue, d.pins.disconnectedOutputDirection);
    sendHigh(s, d.pins.disconnectedOutputValue, d.pins.disconnectedOutputDirection);
    fFlush(s);
  } catch (const HException &) {
    result = 0;
  }
  dropLink(s);
  drivers().erase(s);
  return result;
}

} // namespace

QString ft2232SerialNumber(ARMDState *s)
{
  auto it = drivers().find(s);
  return it != drivers().end() && it->second.ftdi ? it->second.ftdi->serialNumber() : QString();
}

FT2232Pins ft2232Pins(const ARMDState *s)
{
  auto it = drivers().find(s);
  return it != drivers().end() ? it->second.pins : FT2232Pins();
}

int ft2232ChipType(const ARMDState *s)
{
  auto it = drivers().find(s);
  return it != drivers().end() && it->second.ftdi ? it->second.ftdi->chipType : 0;
}

void installFT2232Operations(ARMDState *s, const ARMDConfig *config, uint16_t vendorId, uint16_t productId,
                             const QString &serialNumber, const FT2232Pins &pins, int channel)
{
  ARMD_resetOperations(s);
  ARMD_initGenericAdapterOperations(s, config);
  Driver &d = driver(s);
  d = Driver();
  d.pins = pins;
  if (!d.pins.swdEnableMask && !d.pins.swdDirectionMask) {
    d.pins.swdDirectionMask = 0x0008;
    d.pins.swdDirectionXORMask = 0;
    d.pins.swdEnableMask = d.pins.trstMask;
    d.pins.swdEnableXORMask = d.pins.trstXORMask == 0 ? d.pins.trstMask : 0;
  }
  d.pins.swdEnableMask |= 2;
  ARMDOperations &o = s->operations;
  o.ARMD_open = fOpen;
  o.ARMD_close = fClose;
  o.ARMD_setSpeed = fSetSpeed;
  o.ARMD_getVersion = fVersion;
  o.ARMD_setTDI = fSetTDI;
  o.ARMD_setTMS = fSetTMS;
  o.ARMD_setTCK = fSetTCK;
  o.ARMD_clockTCK = fClockTCK;
  o.ARMD_cycleTCK = fCycleTCK;
  o.ARMD_getTDO = fGetTDO;
  o.ARMD_getRTCK = fGetRTCK;
  o.ARMD_setRunIndicator = fSetRunIndicator;
  o.ARMD_setNSRST = fSetNSRST;
  o.ARMD_setNTRST = fSetNTRST;
  o.ARMD_flush = fFlush;
  o.ARMD_resetTAP = fResetTAP;
  o.ARMD_runTestIdle = fRunTestIdle;
  o.ARMD_idle = fIdle;
  o.ARMD_maxScanBits = fMaxScanBits;
  o.ARMD_shiftInOut2 = fShiftInOut2;
  o.ARMD_selectProtocol = fSelectProtocol;
  if (config && (config->configFlags & ARMD_SWDMode)) {
    o.ARMD_resetDebugPort = fResetDebugPort;
    o.ARMD_writePortRegister = fWritePortRegister;
    o.ARMD_readPortRegister = fReadPortRegister;
  }
  delete s->link;
  s->link = nullptr;
  UsbDeviceInfo device;
  device.vendorId = vendorId;
  device.productId = productId;
  device.serialNumber = serialNumber;
  auto *link = new LibusbFtd2xxDataLink(device, channel);
  s->link = link;
  d.ftdi = link;
  ARMD_setPipelineIdleClocks(s, highSpeed(d) ? 48 : 16);
}
