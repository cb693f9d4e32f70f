#include "ZY1000Operations.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "HException.h"
#include "HSocketLink.h"

namespace {

#define OPS (s->operations)

enum : uint32_t { BufferSize = 0x4000, IdleState = 0x0C };
enum : int { Shift = 0x08, TDIBits = 0x0C, ResetLow = 0x10, ResetRelease = 0x14, Divider = 0x1C, ScanKind = 0x20, Clock = 0x28 };

// A scan sent without waiting for its answer: the register reads it asked
// for (bits each, from bit `at` of its captured data), taken from the
// link in order when the driver collects.
struct Piece
{
  int bits;
  int at;
};
struct Queued
{
  int bits;
  std::vector<Piece> pieces;
  void (*answer)(ARMDState *, const uint8_t *, void *);
  void *context;
};

struct Driver
{
  uint32_t controlWord = 0;
  std::vector<Queued> queued;
  size_t queuedReads = 0;
};

// Answers the link may hold back before they are taken: a few kilobytes,
// well inside the socket's buffers on both sides.
enum : size_t { MaxQueuedReads = 1024 };

std::map<const ARMDState *, Driver> &drivers()
{
  static std::map<const ARMDState *, Driver> all;
  return all;
}
Driver &driver(ARMDState *s) { return drivers()[s]; }

void zFlush(ARMDState *s)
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

void append(ARMDState *s, std::initializer_list<uint32_t> words)
{
  if (s->runFlags & ARMD_RunCollectPass)
    return;
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i)
      bytes.push_back(uint8_t(w >> (8 * i)));
  ARMD_appendToBuffer(s, bytes.data(), bytes.size());
}

void writeRegister(ARMDState *s, int reg, uint32_t value) { append(s, {uint32_t(reg), value}); }

uint32_t takeAnswer(ARMDState *s)
{
  uint8_t b[4] = {};
  if (!s->link || s->link->read(b, 4) != 4)
    throw HException("read failed");
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int bitAt(const uint8_t *b, int i) { return (b[i / 8] >> (7 - i % 8)) & 1; }
void putBit(uint8_t *b, int i, int v)
{
  if (v)
    b[i / 8] |= uint8_t(0x80 >> (i % 8));
  else
    b[i / 8] &= uint8_t(~(0x80 >> (i % 8)));
}

// A piece of n bits is the top n bits of its word.
void placePiece(uint8_t *tdo, const Piece &p, uint32_t word)
{
  for (int i = 0; i < p.bits; ++i)
    putBit(tdo, p.at + i, (word >> (32 - p.bits + i)) & 1);
}

// Takes the answers of every queued scan, in order, and hands each scan's
// captured bits to its owner.
void zCollect(ARMDState *s)
{
  Driver &d = driver(s);
  if (d.queued.empty())
    return;
  std::vector<Queued> queued;
  queued.swap(d.queued);
  d.queuedReads = 0;
  zFlush(s);
  std::vector<uint8_t> tdo;
  for (const Queued &q : queued) {
    tdo.assign(size_t(q.bits + 7) / 8, 0);
    for (const Piece &p : q.pieces)
      placePiece(tdo.data(), p, takeAnswer(s));
    q.answer(s, tdo.data(), q.context);
  }
}

uint32_t readRegister0C(ARMDState *s)
{
  if (s->runFlags & ARMD_RunQueuePass)
    return 0;
  // The answers of queued scans come first on the link.
  zCollect(s);
  zFlush(s);
  return takeAnswer(s);
}

void zSetTDI(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.controlWord = level ? d.controlWord | 2u : d.controlWord & ~2u;
}
void zSetTMS(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.controlWord = level ? d.controlWord | 1u : d.controlWord & ~1u;
}
void zClockTCK(ARMDState *s)
{
  ++s->clocks;
  writeRegister(s, Clock, driver(s).controlWord);
}
void zCycleTCK(ARMDState *s, int n)
{
  for (int i = 0; i < n; ++i)
    zClockTCK(s);
}
int zGetTDO(ARMDState *) { return 0; }
void zSetNSRST(ARMDState *s, int level)
{
  writeRegister(s, level ? ResetRelease : ResetLow, 1);
  zFlush(s);
}
void zSetNTRST(ARMDState *s, int level)
{
  writeRegister(s, level ? ResetRelease : ResetLow, 2);
  zFlush(s);
}
void zResetTAP(ARMDState *s)
{
  zSetTMS(s, 1);
  zCycleTCK(s, 6);
}
void zRunTestIdle(ARMDState *s)
{
  zSetTMS(s, 0);
  zClockTCK(s);
}
// Clocks in Run-Test/Idle go to the adapter's shift engine, up to 32 a
// command, rather than one clock command each.
void zIdle(ARMDState *s, int n)
{
  zSetTMS(s, 0);
  if (n <= 0)
    return;
  writeRegister(s, ScanKind, IdleState);
  while (n > 0) {
    const int k = std::min(32, n);
    s->clocks += uint64_t(k);
    writeRegister(s, Shift, (IdleState + IdleState * 16) + 256u * uint32_t(k));
    n -= k;
  }
}
const char *zVersion(ARMDState *, int *major, int *minor)
{
  if (major)
    *major = 1;
  if (minor)
    *minor = 0;
  return "";
}

// Sends the commands of count scans and answers the reads they asked for
// (none when tdo is null).
std::vector<Piece> sendScans(ARMDState *s, int bits, int count, const uint8_t *tdi, bool tdo, uint32_t flags)
{
  const bool ir = flags & 1;
  const int post = ir ? s->postIRBits : (tdo ? s->postDRDevices : 0);
  const int pre = ir ? s->preIRBits : (tdi ? s->preDRDevices : 0);
  const uint32_t kind = ir ? 0x0B : 0x03;
  // The replies: for each read, the number of bits it carries and where
  // they go.
  using Read = Piece;
  std::vector<Read> reads;
  int at = 0;
  for (int rep = 0; rep < count; ++rep) {
    zSetTMS(s, 1);
    zCycleTCK(s, ir ? 2 : 1);
    zSetTMS(s, 0);
    zCycleTCK(s, 2);
    if (ir)
      zSetTDI(s, 1);
    zCycleTCK(s, post);
    writeRegister(s, ScanKind, kind);
    int done = 0;
    while (done < bits - 1) {
      const int n = std::min(32, bits - 1 - done);
      if (tdi) {
        uint32_t word = 0;
        for (int i = 0; i < n; ++i)
          word |= uint32_t(bitAt(tdi, at + done + i)) << i;
        writeRegister(s, TDIBits, word);
      }
      writeRegister(s, Shift, (kind + kind * 16) + 256u * uint32_t(n));
      if (tdo) {
        append(s, {ZY1000_Sync, ZY1000_Read + TDIBits});
        reads.push_back({n, at + done});
      }
      done += n;
    }
    if (tdi)
      zSetTDI(s, bitAt(tdi, at + bits - 1));
    if (pre == 0) {
      zSetTMS(s, 1);
      if (!tdo)
        append(s, {ZY1000_Sync});
      zClockTCK(s);
      if (tdo) {
        append(s, {ZY1000_Sync, ZY1000_Read + TDIBits});
        reads.push_back({1, at + bits - 1});
      }
    } else {
      if (!tdo)
        append(s, {ZY1000_Sync});
      zClockTCK(s);
      if (tdo) {
        append(s, {ZY1000_Sync, ZY1000_Read + TDIBits});
        reads.push_back({1, at + bits - 1});
      }
      if (ir)
        zSetTDI(s, 1);
      zCycleTCK(s, pre - 1);
      zSetTMS(s, 1);
      zClockTCK(s);
    }
    if (rep == count - 1 && (flags & 2))
      zSetTMS(s, 0);
    zClockTCK(s);
    at += bits;
  }
  return reads;
}

void zShiftInOut2(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
{
  if (bits <= 0 || count <= 0)
    return;
  const std::vector<Piece> reads = sendScans(s, bits, count, tdi, tdo != nullptr, flags);
  if (!tdo)
    return;
  for (const Piece &r : reads)
    placePiece(tdo, r, readRegister0C(s));
}

void zShiftDeferred(ARMDState *s, int bits, const uint8_t *tdi, void (*answer)(ARMDState *, const uint8_t *, void *),
                    void *context)
{
  if (bits <= 0)
    return;
  Driver &d = driver(s);
  Queued q{bits, sendScans(s, bits, 1, tdi, true, 0), answer, context};
  d.queuedReads += q.pieces.size();
  d.queued.push_back(std::move(q));
  if (d.queuedReads >= MaxQueuedReads)
    zCollect(s);
}


int zOpen(ARMDState *s, const char *, const ARMDConfig *config, char *)
{
  if (config)
    s->setConfig(*config);
  int divider = int((s->configFlags >> 8) & 0xFF);
  if (divider == 0)
    divider = 1;
  s->runFlags = 0;
  Driver &d = driver(s);
  s->buffer.reset();
  try {
    s->buffer = std::make_unique<ARMDBuffer>(BufferSize);
    if (s->link)
      s->link->setTimeouts(10000, 10000);
    d.controlWord = 0;
    d.queued.clear();
    d.queuedReads = 0;
    writeRegister(s, Divider, 2u * uint32_t(divider));
  } catch (const HException &) {
    s->buffer.reset();
    delete s->link;
    s->link = nullptr;
    throw;
  }
  return 1;
}

int zClose(ARMDState *s)
{
  if (!s->link)
    return 0;
  try {
    zFlush(s);
  } catch (const HException &) {
  }
  s->buffer.reset();
  drivers().erase(s);
  // Answers of queued scans not taken are dropped with the link.
  delete s->link;
  s->link = nullptr;
  return 1;
}

} // namespace

void ARMD_initZY1000Operations(ARMDState *s, const ARMDConfig *config, const QString &host, int port)
{
  ARMD_resetOperations(s);
  ARMD_initGenericAdapterOperations(s, config);
  ARMDOperations &o = s->operations;
  o.ARMD_open = zOpen;
  o.ARMD_close = zClose;
  o.ARMD_getVersion = zVersion;
  o.ARMD_setTDI = zSetTDI;
  o.ARMD_setTMS = zSetTMS;
  o.ARMD_clockTCK = zClockTCK;
  o.ARMD_cycleTCK = zCycleTCK;
  o.ARMD_getTDO = zGetTDO;
  o.ARMD_setNSRST = zSetNSRST;
  o.ARMD_setNTRST = zSetNTRST;
  o.ARMD_flush = zFlush;
  o.ARMD_resetTAP = zResetTAP;
  o.ARMD_runTestIdle = zRunTestIdle;
  o.ARMD_idle = zIdle;
  o.ARMD_shiftInOut2 = zShiftInOut2;
  o.ARMD_shiftDeferred = zShiftDeferred;
  o.ARMD_collect = zCollect;
  delete s->link;
  s->link = nullptr;
  drivers()[s] = Driver();
  s->link = new HClientSocketLink(port, host);
  ARMD_setPipelineChunk(s, 4096);
  ARMD_setPipelineIdleClocks(s, 480);
}
