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


// ---- ARM7/ARM9 and XScale commands ------------------------------------------------------------
void aSelectScanChain(ARMDState *s, int chain) { send(s, Packet(6).at(3, uint8_t(chain))); }
void aWriteICE(ARMDState *s, int reg, uint32_t value) { send(s, Packet(9).at(3, uint8_t(reg)).value(value)); }
uint32_t aReadICE(ARMDState *s, int reg)
{
  Packet p(10);
  p.at(3, uint8_t(reg));
  ask(s, p);
  return be32(p.b);
}
void aScanChain1(ARMDState *s, uint32_t instruction, int breakpoint)
{
  send(s, Packet(11).at(3, uint8_t(breakpoint ? 1 : 0)).value(instruction));
}
void aRestartCore(ARMDState *s, uint32_t instruction, int thumb)
{
  send(s, Packet(12).at(3, uint8_t(thumb ? 1 : 0)).value(instruction));
}
uint32_t aReadDataBus(ARMDState *s)
{
  Packet p(13);
  ask(s, p);
  return be32(p.b);
}
void aWriteDataBus(ARMDState *s, uint32_t data) { send(s, Packet(14).value(data)); }
void aWriteCoreRegister(ARMDState *s, int reg, uint32_t value) { send(s, Packet(15).at(3, uint8_t(reg)).value(value)); }
uint32_t aReadCoreRegister(ARMDState *s, int reg)
{
  Packet p(16);
  p.at(3, uint8_t(reg));
  ask(s, p);
  return be32(p.b);
}
void aWriteCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, const uint32_t *values);
void aReadCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, uint32_t *values);

// Bulk: a header of the piece's count and address, then the data phase
// padded to 64 bytes; pieces of at most `limit` units, the address
// advanced by each piece's bytes.
template <typename T, typename Piece>
void pieces(int count, int limit, uint32_t address, Piece piece)
{
  for (int done = 0; done < count;) {
    const int n = count - done > limit ? limit : count - done;
    piece(done, n, address + uint32_t(done) * uint32_t(sizeof(T)));
    done += n;
  }
}
template <typename T> void putBE(uint8_t *b, T v)
{
  for (size_t k = 0; k < sizeof(T); ++k)
    b[k] = uint8_t(uint32_t(v) >> (8 * (sizeof(T) - 1 - k)));
}
template <typename T> T getBE(const uint8_t *b)
{
  uint32_t v = 0;
  for (size_t k = 0; k < sizeof(T); ++k)
    v = v << 8 | b[k];
  return T(v);
}
template <typename T> int bulkWrite(ARMDState *s, uint8_t command, uint32_t address, int count, const T *data, int limit)
{
  pieces<T>(count, limit, address, [&](int done, int n, uint32_t at) {
    send(s, Packet(command).count(uint32_t(n)).value(at));
    std::vector<uint8_t> phase(size_t(padded(int(sizeof(T)) * n)), 0);
    for (int i = 0; i < n; ++i)
      putBE<T>(&phase[size_t(i) * sizeof(T)], data[done + i]);
    transfer(s, phase.data(), int(phase.size()));
  });
  return 1;
}
template <typename T> int bulkRead(ARMDState *s, uint8_t command, uint32_t address, int count, T *data, int limit)
{
  pieces<T>(count, limit, address, [&](int done, int n, uint32_t at) {
    send(s, Packet(command).count(uint32_t(n)).value(at));
    std::vector<uint8_t> phase(size_t(padded(int(sizeof(T)) * n)));
    receive(s, phase.data(), int(phase.size()));
    for (int i = 0; i < n; ++i)
      data[done + i] = getBE<T>(&phase[size_t(i) * sizeof(T)]);
  });
  return 1;
}
int aWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return bulkWrite(s, 25, a, n, d, 16384); }
int aReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return bulkRead(s, 23, a, n, d, 16384); }
int aWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return bulkWrite(s, 27, a, n, d, 8192); }
int aReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return bulkRead(s, 24, a, n, d, 8192); }

uint32_t swap32(uint32_t v) { return (v >> 24) | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | (v << 24); }
// Block data: the bytes as they are, every word swapped on the host first
// for a big-endian target.
std::vector<uint8_t> blockData(const uint8_t *data, int bytes, int bigEndian)
{
  std::vector<uint8_t> b(data, data + bytes);
  if (bigEndian)
    for (int i = 0; i + 4 <= bytes; i += 4) {
      uint32_t w;
      std::memcpy(&w, &b[size_t(i)], 4);
      w = swap32(w);
      std::memcpy(&b[size_t(i)], &w, 4);
    }
  return b;
}
int aWriteBlock(ARMDState *s, uint32_t address, int bytes, const uint8_t *data, int bigEndian)
{
  if (bytes < 4)
    return 1;
  const std::vector<uint8_t> b = blockData(data, bytes, bigEndian);
  pieces<uint8_t>(bytes, 16384, address, [&](int done, int n, uint32_t at) {
    send(s, Packet(19).count(uint32_t(n)).value(at));
    std::vector<uint8_t> phase(size_t(padded(n)), 0);
    std::memcpy(phase.data(), b.data() + done, size_t(n));
    transfer(s, phase.data(), int(phase.size()));
  });
  return 1;
}
int aReadBlock(ARMDState *s, uint32_t address, int bytes, uint8_t *data, int bigEndian)
{
  if (bytes < 4)
    return 1;
  pieces<uint8_t>(bytes, 16384, address, [&](int done, int n, uint32_t at) {
    send(s, Packet(20).count(uint32_t(n)).value(at));
    std::vector<uint8_t> phase(size_t(padded(n)));
    receive(s, phase.data(), int(phase.size()));
    std::memcpy(data + done, phase.data(), size_t(n));
  });
  if (bigEndian) {
    const std::vector<uint8_t> b = blockData(data, bytes, 1);
    std::memcpy(data, b.data(), size_t(bytes));
  }
  return 1;
}
int aVerifyBlock(ARMDState *s, uint32_t address, int bytes, const uint8_t *data, int bigEndian)
{
  if (bytes < 4)
    return 1;
  const std::vector<uint8_t> b = blockData(data, bytes, bigEndian);
  int same = 1;
  pieces<uint8_t>(bytes, 16384, address, [&](int done, int n, uint32_t at) {
    send(s, Packet(21).count(uint32_t(n)).value(at));
    std::vector<uint8_t> phase(size_t(padded(n)), 0);
    std::memcpy(phase.data(), b.data() + done, size_t(n));
    transfer(s, phase.data(), int(phase.size()));
    Packet result(0);
    receive(s, result.b, 64);
    if (!be32(result.b))
      same = 0;
  });
  return same;
}
int aReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d) { return zephConnectAncientReadWords(s, a, n, d) == n ? 1 : 0; }
int aWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return zephConnectAncientWriteWords(s, a, n, d) == n ? 1 : 0; }

// Reads up to count words of a command that answers with the words, then a
// status packet counting the words it could not deliver; 4096 words a
// request.  An adapter that claims more missing words than were asked for
// delivered none.
int wordsDelivered(ARMDState *s, uint8_t command, int count, uint32_t *words)
{
  int done = 0;
  while (done < count) {
    const int n = count - done > 4096 ? 4096 : count - done;
    send(s, Packet(command).count(uint32_t(n)));
    std::vector<uint8_t> data(size_t(padded(4 * n)));
    receive(s, data.data(), int(data.size()));
    Packet status(0);
    receive(s, status.b, 64);
    const int missing = status.b[0] << 8 | status.b[1];
    const int got = missing > n ? 0 : n - missing;
    for (int i = 0; i < got; ++i)
      words[done + i] = be32(data.data() + 4 * i);
    done += got;
    if (got < n)
      break;
  }
  return done;
}

// Words to the core with the handshake: per piece the header, the data
// phase and a packet that tells how many were taken.
int wordsTaken(ARMDState *s, uint8_t command, int count, const uint32_t *words)
{
  int done = 0;
  while (done < count) {
    const int n = count - done > 4096 ? 4096 : count - done;
    send(s, Packet(command).count(uint32_t(n)));
    std::vector<uint8_t> phase(size_t(padded(4 * n)), 0);
    for (int i = 0; i < n; ++i)
      putBE<uint32_t>(&phase[size_t(4 * i)], words[done + i]);
    transfer(s, phase.data(), int(phase.size()));
    Packet taken(0);
    receive(s, taken.b, 64);
    const uint32_t got = be32(taken.b);
    // More taken than sent is nonsense: none counted.
    const int k = got > uint32_t(n) ? 0 : int(got);
    done += k;
    if (k < n)
      break;
  }
  return done;
}
void wordsFast(ARMDState *s, uint8_t command, int count, const uint32_t *words, bool markLast)
{
  int done = 0;
  while (done < count) {
    const int n = count - done > 4096 ? 4096 : count - done;
    Packet p(command);
    p.count(uint32_t(n));
    if (markLast && done + n == count)
      p.at(3, 1);
    send(s, p);
    std::vector<uint8_t> phase(size_t(padded(4 * n)), 0);
    for (int i = 0; i < n; ++i)
      putBE<uint32_t>(&phase[size_t(4 * i)], words[done + i]);
    transfer(s, phase.data(), int(phase.size()));
    done += n;
  }
}
int aDCCWrite(ARMDState *s, int n, const uint32_t *w) { return wordsTaken(s, 28, n, w); }
void aDCCWriteFast(ARMDState *s, int n, const uint32_t *w) { wordsFast(s, 29, n, w, false); }
int aDCCRead(ARMDState *s, int n, uint32_t *w) { return zephConnectAncientDCCReadWords(s, n, w); }
int aDCCStatus(ARMDState *s) { return int(OPS.ARMD_readICERegister(s, 4) & 2); }

void aScanIRLong(ARMDState *s, uint32_t instruction) { send(s, Packet(31).at(3, uint8_t(instruction))); }
void aXScaleDCSR(ARMDState *s, int first, int second, uint32_t value)
{
  send(s, Packet(32).at(3, uint8_t(first ? 1 : 0)).at(4, uint8_t(second ? 1 : 0)).value(value, 8));
}
void aXScaleLoadICache(ARMDState *s, uint32_t address, const uint32_t *lines, int count)
{
  for (int done = 0; done < count;) {
    const int n = count - done > 64 ? 64 : count - done;
    send(s, Packet(33).at(2, uint8_t(n)).value(address + 32u * uint32_t(done)));
    std::vector<uint8_t> phase(size_t(32 * n));
    for (int i = 0; i < 8 * n; ++i)
      putBE<uint32_t>(&phase[size_t(4 * i)], lines[8 * done + i]);
    transfer(s, phase.data(), int(phase.size()));
    done += n;
  }
}
int aXScaleReadTX(ARMDState *s, int count, uint32_t *words) { return wordsDelivered(s, 34, count, words); }
int aXScaleWriteRX(ARMDState *s, int n, const uint32_t *w) { return wordsTaken(s, 35, n, w); }
void aXScaleWriteRXFast(ARMDState *s, int n, const uint32_t *w) { wordsFast(s, 36, n, w, true); }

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
  ARMD_initAncientCoreOperations(s);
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
  return wordsDelivered(s, 30, count, words);
}

namespace {
void aWriteCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, const uint32_t *values)
{
  zephConnectAncientWriteCoreRegisters(s, base, n, uint16_t(mask), values);
}
void aReadCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, uint32_t *values)
{
  zephConnectAncientReadCoreRegisters(s, base, n, uint16_t(mask), values);
}
} // namespace

void ARMD_initAncientCoreOperations(ARMDState *s)
{
  ARMDOperations &o = s->operations;
  o.ARMD_selectScanChain = aSelectScanChain;
  o.ARMD_writeICERegister = aWriteICE;
  o.ARMD_readICERegister = aReadICE;
  o.ARMD_scanChain1 = aScanChain1;
  o.ARMD_restartCore = aRestartCore;
  o.ARMD_readDataBus = aReadDataBus;
  o.ARMD_writeDataBus = aWriteDataBus;
  o.ARMD_writeCoreRegister = aWriteCoreRegister;
  o.ARMD_readCoreRegister = aReadCoreRegister;
  o.ARMD_writeCoreRegisters = aWriteCoreRegisters;
  o.ARMD_readCoreRegisters = aReadCoreRegisters;
  o.ARMD_writeBlock = aWriteBlock;
  o.ARMD_readBlock = aReadBlock;
  o.ARMD_verifyBlock = aVerifyBlock;
  o.ARMD_readWords = aReadWords;
  o.ARMD_writeWords = aWriteWords;
  o.ARMD_readBytes = aReadBytes;
  o.ARMD_writeBytes = aWriteBytes;
  o.ARMD_readHalfwords = aReadHalfwords;
  o.ARMD_writeHalfwords = aWriteHalfwords;
  o.ARMD_dccWriteWords = aDCCWrite;
  o.ARMD_dccWriteWordsFast = aDCCWriteFast;
  o.ARMD_dccReadWords = aDCCRead;
  o.ARMD_dccStatus = aDCCStatus;
  o.ARMD_scanIRLong = aScanIRLong;
  o.ARMD_xscaleWriteDCSR = aXScaleDCSR;
  o.ARMD_xscaleLoadICache = aXScaleLoadICache;
  o.ARMD_xscaleReadTX = aXScaleReadTX;
  o.ARMD_xscaleWriteRX = aXScaleWriteRX;
  o.ARMD_xscaleWriteRXFast = aXScaleWriteRXFast;
}
