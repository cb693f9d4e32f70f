#include "ZephConnectAncientProtocol.h"

#include <cstring>
#include <memory>
#include <vector>

#include "HException.h"
#include "UsbZephConnectDataLink.h"
#include "ZephConnectBootloader.h"

namespace {

#define OPS (s->operations)

uint16_t information[4];

struct Packet
{
  uint8_t b[64] = {};
  explicit Packet(uint8_t command) { b[0] = command; }
  Packet &count(uint32_t n)
  {
    b[1] = uint8_t(n >> 8);
    b[2] = uint8_t(n);
    return *this;
  }
  Packet &at(int i, uint8_t v)
  {
    b[i] = v;
    return *this;
  }
  Packet &value(uint32_t v, int i = 4)
  {
    for (int k = 0; k < 4; ++k)
      b[i + k] = uint8_t(v >> (24 - 8 * k));
    return *this;
  }
};

uint32_t be32(const uint8_t *b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

void transfer(ARMDState *s, const void *data, int n)
{
  if (!s->link)
    throw HException("hardware error: target JTAG adapter data link write timed out");
  if (s->link->write(data, n) < n)
    throw HException("hardware error: target JTAG adapter data link write timed out");
}
void receive(ARMDState *s, void *data, int n)
{
  if (!s->link)
    throw HException("hardware error: target JTAG adapter data link read timed out");
  if (s->link->read(data, n) < n)
    throw HException("hardware error: target JTAG adapter data link read timed out");
}
void send(ARMDState *s, const Packet &p) { transfer(s, p.b, 64); }
void ask(ARMDState *s, Packet &p)
{
  send(s, p);
  receive(s, p.b, 64);
}
int padded(int n) { return (n + 63) / 64 * 64; }

void indicator(ARMDState *s, int a, int b) { send(s, Packet(0).at(3, uint8_t(a)).at(4, uint8_t(b)).at(5, 0xFF).at(6, 0xFF)); }

int aOpen(ARMDState *s, const char *device, const ARMDConfig *config, char *info)
{
  if (config)
    s->setConfig(*config);
  s->runFlags = 0;
  try {
    UsbDeviceInfo request;
    request.vendorId = ZephConnectBootloader::vendorId;
    request.productId = ZephConnectBootloader::applicationProductId;
    request.serialNumber = QString::fromLatin1(device ? device : "");
    delete s->link;
    s->link = nullptr;
    s->link = new UsbZephConnectLibusbDataLink(request);
    ZephConnectBootloader bootloader;
    bootloader.query(s->link, information);
  } catch (const HException &) {
    delete s->link;
    s->link = nullptr;
    throw;
  }
  if (info)
    for (int i = 0; i < 4; ++i) {
      info[2 * i] = char(information[i] >> 8);
      info[2 * i + 1] = char(information[i]);
    }
  send(s, Packet(1).value(s->configFlags));
  indicator(s, 0, 1);
  return 1;
}
int aClose(ARMDState *s)
{
  if (!s->link)
    return 1;
  try {
    indicator(s, 0, 0);
  } catch (const HException &) {
    // The adapter went; the link goes all the same.
  }
  delete s->link;
  s->link = nullptr;
  return 1;
}
void aRunIndicator(ARMDState *s, int inDebug)
{
  if (inDebug == 1)
    indicator(s, 1, 0);
  else if (inDebug == 0)
    indicator(s, 0, 1);
}
const char *aVersion(ARMDState *, int *major, int *minor)
{
  if (major)
    *major = information[1];
  if (minor)
    *minor = information[2];
  return "";
}
int aVoltage(ARMDState *) { return -1; }

// Pins: one line set, the others left as they are (0xFF).
void pins(ARMDState *s, int index, int level)
{
  Packet p(3);
  for (int i = 3; i <= 8; ++i)
    p.b[i] = 0xFF;
  p.b[index] = uint8_t(level ? 1 : 0);
  send(s, p);
}
void aSetTMS(ARMDState *s, int l) { pins(s, 3, l); }
void aSetTCK(ARMDState *s, int l) { pins(s, 4, l); }
void aSetTDI(ARMDState *s, int l) { pins(s, 5, l); }
void aSetNSRST(ARMDState *s, int l) { pins(s, 7, l); }
int aGetTDO(ARMDState *s)
{
  Packet p(4);
  p.b[3] = 1;
  ask(s, p);
  return p.b[3];
}
int aGetRTCK(ARMDState *s)
{
  Packet p(4);
  p.b[4] = 1;
  ask(s, p);
  return p.b[4];
}
void aCycleTCK(ARMDState *s, int n)
{
  while (n > 0) {
    const int piece = n > 0xFFFF ? 0xFFFF : n;
    send(s, Packet(5).count(uint32_t(piece)));
    n -= piece;
  }
}
void aClockTCK(ARMDState *s) { aCycleTCK(s, 1); }
void aScanIR(ARMDState *s, uint32_t instruction) { send(s, Packet(7).at(3, uint8_t(instruction))); }
uint32_t aReadDR32(ARMDState *s)
{
  Packet p(8);
  ask(s, p);
  return be32(p.b);
}

} // namespace

const uint16_t *zephConnectAncientInformation() { return information; }

void ARMD_initAncientOperations(ARMDState *s)
{
  ARMD_resetOperations(s);
  ARMDOperations &o = s->operations;
  o.ARMD_open = aOpen;
  o.ARMD_close = aClose;
  o.ARMD_setRunIndicator = aRunIndicator;
  o.ARMD_getVersion = aVersion;
  o.ARMD_getTargetVoltage = aVoltage;
  o.ARMD_setTMS = aSetTMS;
  o.ARMD_setTCK = aSetTCK;
  o.ARMD_setTDI = aSetTDI;
  o.ARMD_setNSRST = aSetNSRST;
  o.ARMD_getTDO = aGetTDO;
  o.ARMD_getRTCK = aGetRTCK;
  o.ARMD_cycleTCK = aCycleTCK;
  o.ARMD_clockTCK = aClockTCK;
  o.ARMD_scanIR = aScanIR;
  o.ARMD_readDR32 = aReadDR32;
}

int zephConnectAncientWriteCoreRegisters(ARMDState *s, int base, int count, uint16_t mask, const uint32_t *values)
{
  // 14 words fit a packet from byte 8; more go in further packets.
  int done = 0;
  while (done < count) {
    const int n = count - done > 14 ? 14 : count - done;
    Packet p(17);
    p.at(3, uint8_t(base + done)).at(4, uint8_t(n)).at(6, uint8_t(mask >> 8)).at(7, uint8_t(mask));
    for (int i = 0; i < n; ++i)
      p.value(values[done + i], 8 + 4 * i);
    send(s, p);
    done += n;
  }
  return 1;
}

int zephConnectAncientReadCoreRegisters(ARMDState *s, int base, int count, uint16_t mask, uint32_t *values)
{
  // The reply packet holds 16 words.
  int done = 0;
  while (done < count) {
    const int n = count - done > 16 ? 16 : count - done;
    Packet p(18);
    p.at(3, uint8_t(base + done)).at(4, uint8_t(n)).at(6, uint8_t(mask >> 8)).at(7, uint8_t(mask));
    ask(s, p);
    for (int i = 0; i < n; ++i)
      values[done + i] = be32(p.b + 4 * i);
    done += n;
  }
  return 1;
}

int zephConnectAncientReadWords(ARMDState *s, uint32_t address, int count, uint32_t *words)
{
  int done = 0;
  while (done < count) {
    const int n = count - done > 4096 ? 4096 : count - done;
    send(s, Packet(22).count(uint32_t(n)).value(address));
    std::vector<uint8_t> data(size_t(padded(4 * n)));
    receive(s, data.data(), int(data.size()));
    for (int i = 0; i < n; ++i)
      words[done + i] = be32(data.data() + 4 * i);
    done += n;
    address += uint32_t(4 * n);
  }
  return done;
}

int zephConnectAncientWriteWords(ARMDState *s, uint32_t address, int count, const uint32_t *words)
{
  int done = 0;
  while (done < count) {
    const int n = count - done > 4096 ? 4096 : count - done;
    send(s, Packet(26).count(uint32_t(n)).value(address));
    std::vector<uint8_t> data(size_t(padded(4 * n)), 0);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 4; ++k)
        data[size_t(4 * i + k)] = uint8_t(words[done + i] >> (24 - 8 * k));
    transfer(s, data.data(), int(data.size()));
    done += n;
    address += uint32_t(4 * n);
  }
  return done;
}

int zephConnectAncientDCCReadWords(ARMDState *s, int count, uint32_t *words)
{
  int done = 0;
  while (done < count) {
    const int n = count - done > 4096 ? 4096 : count - done;
    send(s, Packet(30).count(uint32_t(n)));
    std::vector<uint8_t> data(size_t(padded(4 * n)));
    receive(s, data.data(), int(data.size()));
    Packet status(0);
    receive(s, status.b, 64);
    const int missing = status.b[0] << 8 | status.b[1];
    // An adapter that claims more missing words than were asked for
    // delivered none.
    const int got = missing > n ? 0 : n - missing;
    for (int i = 0; i < got; ++i)
      words[done + i] = be32(data.data() + 4 * i);
    done += got;
    if (got < n)
      break;
  }
  return done;
}
