#include "CMSISDAPOperations.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "HDataLink.h"
#include "HException.h"
#include "HIDDataLink.h"

uint8_t CMSISDAP_transferFaulted = 0;
uint32_t CMSISDAP_registerCache[20] = {};

namespace {

#define OPS (s->operations)

enum : uint8_t {
  DAP_Info = 0x00, DAP_HostStatus = 0x01, DAP_Connect = 0x02, DAP_Disconnect = 0x03, DAP_TransferConfigure = 0x04,
  DAP_Transfer = 0x05, DAP_TransferBlock = 0x06, DAP_WriteABORT = 0x08, DAP_SWJ_Pins = 0x10, DAP_SWJ_Clock = 0x11,
  DAP_SWJ_Sequence = 0x12, DAP_SWD_Configure = 0x13, DAP_JTAG_Sequence = 0x14, DAP_JTAG_Configure = 0x15,
  DAP_JTAG_IDCODE = 0x16
};
enum : uint32_t { RegisterCacheValid = 0x10 };
enum : uint8_t { PinTDI = 0x1, PinTDO = 0x2, PinNRESET = 0x4, PinNTRST = 0x8, PinTMS = 0x40 };
enum : uint8_t { RequestAP = 0x1, RequestRead = 0x2, WriteTAR = 0x05, WriteDRW = 0x0D, ReadDRW = 0x0F };
enum : int { AckOK = 1, AckFault = 4 };
enum : uint32_t { DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u };

// The adapter-private part of the engine record.
struct Driver
{
  uint8_t pinState = 12;
  uint8_t packetCount = 0;
  uint16_t packetSize = 0;
  std::vector<uint8_t> packetBuffer;
  int wordsPerPacket = 0;
  uint32_t idcode = 0;
  uint8_t dapIndex = 0;
  bool opened = false;
};

std::map<const ARMDState *, std::unique_ptr<Driver>> &drivers()
{
  static std::map<const ARMDState *, std::unique_ptr<Driver>> all;
  return all;
}

Driver &driver(ARMDState *s)
{
  std::unique_ptr<Driver> &d = drivers()[s];
  if (!d)
    d = std::make_unique<Driver>();
  return *d;
}

uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put32(uint8_t *p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The size of one answer: the probe's packet once known, else the HID report.
int answerSize(ARMDState *s)
{
  const Driver &d = driver(s);
  return d.packetSize ? d.packetSize : 64;
}

// One request packet and its answer; false when the link failed.  The
// answer buffer holds at least answerSize bytes.
bool exchange(ARMDState *s, const uint8_t *request, int n, uint8_t *answer, int answerLength)
{
  if (!s->link)
    return false;
  if (s->link->write(request, n) != n)
    return false;
  return s->link->read(answer, answerLength) == answerLength;
}

bool simple(ARMDState *s, std::initializer_list<uint8_t> request, uint8_t *answer, int answerLength)
{
  std::vector<uint8_t> r(request);
  return exchange(s, r.data(), int(r.size()), answer, answerLength);
}

// DAP_Info: the data of an id, false when the answer is not one.
bool info(ARMDState *s, uint8_t id, std::string &data)
{
  std::vector<uint8_t> a(size_t(answerSize(s)), 0);
  if (!simple(s, {DAP_Info, id}, a.data(), int(a.size())) || a[0] != DAP_Info)
    return false;
  const int length = a[1];
  if (length >= int(a.size()) - 1)
    return false;
  data.assign(reinterpret_cast<const char *>(a.data() + 2), size_t(length));
  return true;
}

void hostStatus(ARMDState *s, uint8_t type, uint8_t status)
{
  uint8_t a[2];
  simple(s, {DAP_HostStatus, type, status}, a, 2);
}

bool sequence(ARMDState *s, const std::vector<uint8_t> &bytes)
{
  uint8_t a[2] = {};
  if (!exchange(s, bytes.data(), int(bytes.size()), a, 2))
    return false;
  return a[0] == DAP_SWJ_Sequence && a[1] == 0;
}

// ---- Transfers -----------------------------------------------------------
void afterBadAck(ARMDState *s, int ack)
{
  if (s->swdMode()) {
    uint8_t a[2];
    simple(s, {DAP_WriteABORT, driver(s).dapIndex, 0x0C, 0, 0, 0}, a, 2);
  }
  CMSISDAP_transferFaulted = (ack & 7) == AckFault;
}

// One DAP_Transfer of `count` requests (each a request byte and, for a
// write, its word); the read words in order.  False on a bad answer.
bool transfer(ARMDState *s, const uint8_t *requests, int count, const uint32_t *writes, uint32_t *reads)
{
  Driver &d = driver(s);
  std::vector<uint8_t> r{DAP_Transfer, d.dapIndex, uint8_t(count)};
  int expectedReads = 0, w = 0;
  for (int i = 0; i < count; ++i) {
    r.push_back(requests[i]);
    if (requests[i] & RequestRead) {
      ++expectedReads;
    } else {
      uint8_t b[4];
      put32(b, writes[w++]);
      r.insert(r.end(), b, b + 4);
    }
  }
  std::vector<uint8_t> a(size_t(answerSize(s)), 0);
  if (int(r.size()) > int(a.size()) || !exchange(s, r.data(), int(r.size()), a.data(), int(a.size())))
    return false;
  const int ack = a[2] & 0x1F;
  if (a[0] != DAP_Transfer || a[1] != count || ack != AckOK) {
    afterBadAck(s, ack);
    return false;
  }
  if (3 + 4 * expectedReads > int(a.size()))
    return false;
  for (int i = 0; i < expectedReads; ++i)
    reads[i] = get32(a.data() + 3 + 4 * i);
  return true;
}

uint8_t portRequest(ARMDState *s, int address, bool read)
{
  return uint8_t(((s->runFlags & ARMD_RunAPSelected) ? RequestAP : 0) | (read ? RequestRead : 0) | (address & 0x0C));
}

int cWritePortRegister(ARMDState *s, int address, uint32_t value)
{
  const uint8_t request = portRequest(s, address, false);
  return transfer(s, &request, 1, &value, nullptr) ? 1 : 0;
}

int cReadPortRegister(ARMDState *s, int address, int, uint32_t *out)
{
  const uint8_t request = portRequest(s, address, true);
  uint32_t value = 0;
  if (!transfer(s, &request, 1, nullptr, &value))
    return 0;
  if (out)
    *out = value;
  return 1;
}

// DAP_TransferBlock runs of one request: `n` words written from `writes`
// or read into `reads`, packed into up to packetCount packets per link
// write.  The words moved.
int blockTransfer(ARMDState *s, uint8_t dapIndex, uint8_t request, int n, const uint32_t *writes, uint32_t *reads)
{
  Driver &d = driver(s);
  const bool read = request & RequestRead;
  const int size = d.packetSize;
  int done = 0;
  while (done < n) {
    int packets = 0;
    std::vector<int> counts;
    std::fill(d.packetBuffer.begin(), d.packetBuffer.end(), 0);
    int queued = done;
    while (packets < d.packetCount && queued < n) {
      const int k = std::min(d.wordsPerPacket, n - queued);
      uint8_t *p = d.packetBuffer.data() + size_t(packets) * size_t(size);
      p[0] = DAP_TransferBlock;
      p[1] = dapIndex;
      p[2] = uint8_t(k);
      p[3] = uint8_t(k >> 8);
      p[4] = request;
      if (!read)
        for (int i = 0; i < k; ++i)
          put32(p + 5 + 4 * i, writes[queued + i]);
      counts.push_back(k);
      queued += k;
      ++packets;
    }
    const int bytes = packets * size;
    if (!s->link || s->link->write(d.packetBuffer.data(), bytes) != bytes)
      return done;
    if (s->link->read(d.packetBuffer.data(), bytes) != bytes)
      return done;
    for (int i = 0; i < packets; ++i) {
      const uint8_t *p = d.packetBuffer.data() + size_t(i) * size_t(size);
      const int count = p[1] | p[2] << 8;
      const int ack = p[3] & 0x1F;
      const int good = std::min(count, counts[size_t(i)]);
      if (read)
        for (int w = 0; w < good; ++w)
          reads[done + w] = get32(p + 4 + 4 * w);
      if (p[0] != DAP_TransferBlock || ack != AckOK || count != counts[size_t(i)]) {
        done += p[0] == DAP_TransferBlock ? good : 0;
        afterBadAck(s, ack);
        return done;
      }
      done += counts[size_t(i)];
    }
  }
  return done;
}

// ---- Open, close and the line ------------------------------------------------
int cClose(ARMDState *s);

bool connectPort(ARMDState *s, uint8_t port, uint8_t &answered)
{
  uint8_t a[2] = {};
  if (!simple(s, {DAP_Connect, port}, a, 2) || a[0] != DAP_Connect) {
    answered = 0xFF;
    return false;
  }
  answered = a[1];
  return true;
}

int cOpen(ARMDState *s, const char *, const ARMDConfig *config, char *information)
{
  if (config)
    s->setConfig(*config);
  s->runFlags = 0;
  Driver &d = driver(s);
  d.pinState = PinNRESET | PinNTRST;
  d.dapIndex = 0;
  d.packetSize = 0;
  CMSISDAP_transferFaulted = 0;
  if (information)
    information[0] = 0;
  std::string data;
  if (!info(s, 0xFE, data) || data.size() < 1) {
    s->errorMessage = "Cannot get CMSIS-DAP maximum packet count";
    return 0;
  }
  const uint8_t count = uint8_t(data[0]);
  if (!info(s, 0xFF, data) || data.size() < 2) {
    s->errorMessage = "Cannot get CMSIS-DAP maximum packet size";
    return 0;
  }
  const uint16_t size = uint16_t(uint8_t(data[0]) | uint8_t(data[1]) << 8);
  // A packet must hold a block header and one word; a count of 0 is one.
  if (size < 9 || count == 0) {
    s->errorMessage = "Cannot get CMSIS-DAP maximum packet size";
    return 0;
  }
  d.packetCount = count;
  d.packetSize = size;
  d.wordsPerPacket = (size - 5) / 4;
  d.packetBuffer.assign(size_t(size) * count, 0);
  uint8_t port = s->swdMode() ? 1 : 2;
  uint8_t answer = 0;
  bool decided = false;
  for (int attempt = 0; attempt < 2 && !decided; ++attempt) {
    connectPort(s, port, answer);
    if (answer == 1 || answer == 2) {
      decided = true;
    } else if (answer == 0) {
      port = port == 1 ? 2 : 1;
    }
  }
  if (!decided) {
    s->errorMessage = "Cannot connect to CMSIS-DAP interface";
    return 0;
  }
  if (answer == 1)
    s->configFlags |= ARMD_SWDMode;
  else
    s->configFlags &= ~ARMD_SWDMode;
  uint8_t a[2];
  simple(s, {DAP_TransferConfigure, 0, 100, 0, 0, 0}, a, 2);
  // A probe in JTAG knows the chain before its first transfer.
  if (!s->swdMode() && !CMSISDAP_configureChain(s)) {
    s->errorMessage = "Cannot connect to CMSIS-DAP interface";
    return 0;
  }
  hostStatus(s, 0, 1);
  d.opened = true;
  return 1;
}

int cClose(ARMDState *s)
{
  auto it = drivers().find(s);
  if (it != drivers().end()) {
    it->second->packetBuffer.clear();
    it->second->packetBuffer.shrink_to_fit();
  }
  if (!s->link) {
    if (it != drivers().end())
      drivers().erase(it);
    return 0;
  }
  hostStatus(s, 0, 0);
  uint8_t a[2];
  simple(s, {DAP_Disconnect}, a, 2);
  delete s->link;
  s->link = nullptr;
  if (it != drivers().end())
    drivers().erase(it);
  return 1;
}

int cConfigure(ARMDState *s, const ARMDConfig *config)
{
  const uint32_t swd = s->configFlags & ARMD_SWDMode;
  s->setConfig(*config);
  s->configFlags = (s->configFlags & ~ARMD_SWDMode) | swd;
  if (!s->swdMode())
    CMSISDAP_configureChain(s);
  return 0;
}

int cSetSpeed(ARMDState *s, uint32_t hz)
{
  uint8_t r[5] = {DAP_SWJ_Clock};
  put32(r + 1, hz == 0 ? 0xFFFFFFFFu : hz);
  uint8_t a[2];
  exchange(s, r, 5, a, 2);
  return 1;
}

void cSetTDI(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinState = uint8_t(level ? d.pinState | PinTDI : d.pinState & ~PinTDI);
}

void cSetTMS(ARMDState *s, int level)
{
  Driver &d = driver(s);
  d.pinState = uint8_t(level ? d.pinState | PinTMS : d.pinState & ~PinTMS);
}

void cClockTCK(ARMDState *s)
{
  Driver &d = driver(s);
  ++s->clocks;
  const uint8_t infoByte = uint8_t(0x81 | (d.pinState & PinTMS));
  uint8_t a[3] = {};
  if (!simple(s, {DAP_JTAG_Sequence, 1, infoByte, uint8_t(d.pinState & PinTDI)}, a, 3))
    return;
  if (a[0] == DAP_JTAG_Sequence && a[1] == 0)
    d.pinState = uint8_t((a[2] & 1) ? d.pinState | PinTDO : d.pinState & ~PinTDO);
}

int cGetTDO(ARMDState *s) { return (driver(s).pinState & PinTDO) ? 1 : 0; }

void setPin(ARMDState *s, uint8_t statePin, uint8_t wirePin, int level)
{
  Driver &d = driver(s);
  const bool now = d.pinState & statePin;
  if (now == (level != 0))
    return;
  uint8_t a[2];
  simple(s, {DAP_SWJ_Pins, uint8_t(level ? wirePin : 0), wirePin, 0, 0, 0, 0}, a, 2);
  d.pinState = uint8_t(level ? d.pinState | statePin : d.pinState & ~statePin);
}
void cSetNSRST(ARMDState *s, int level) { setPin(s, PinNRESET, 0x80, level); }
void cSetNTRST(ARMDState *s, int level) { setPin(s, PinNTRST, 0x20, level); }
// ---- Scans through DAP_JTAG_Sequence ------------------------------------
// A scan as the TAP sees it, clock by clock: the walk from Run-Test/Idle or
// Update to Shift, the bypass padding, the data bits, Exit1 and on to
// Update or Pause.  Clocks of one TMS level become one sequence (up to 64
// clocks), as many sequences as a packet's request and answer hold go in
// one DAP_JTAG_Sequence command.
struct ScanClock
{
  bool tms, tdi;
  int capture; // the bit of `tdo` this clock's TDO goes to, or -1
};

void sendScanClocks(ARMDState *s, const std::vector<ScanClock> &clocks, uint8_t *tdo)
{
  const int size = answerSize(s);
  size_t at = 0;
  while (at < clocks.size()) {
    std::vector<uint8_t> request{DAP_JTAG_Sequence, 0};
    // Each sequence's first clock and length, in the order sent.
    std::vector<std::pair<size_t, int>> sent;
    int answerBytes = 2;
    while (at < clocks.size() && sent.size() < 255) {
      const bool tms = clocks[at].tms;
      int n = 0;
      bool capture = false;
      while (at + size_t(n) < clocks.size() && n < 64 && clocks[at + size_t(n)].tms == tms) {
        capture = capture || clocks[at + size_t(n)].capture >= 0;
        ++n;
      }
      const int bytes = (n + 7) / 8;
      if (int(request.size()) + 1 + bytes > size || (capture && answerBytes + bytes > size))
        break;
      request.push_back(uint8_t((n == 64 ? 0 : n) | (tms ? 0x40 : 0) | (capture ? 0x80 : 0)));
      const size_t data = request.size();
      request.resize(data + size_t(bytes), 0);
      for (int i = 0; i < n; ++i)
        if (clocks[at + size_t(i)].tdi)
          request[data + size_t(i / 8)] |= uint8_t(1 << (i % 8));
      if (capture)
        answerBytes += bytes;
      sent.emplace_back(at, capture ? n : -n);
      s->clocks += uint64_t(n);
      at += size_t(n);
    }
    if (sent.empty())
      return; // a packet too small for one sequence
    request[1] = uint8_t(sent.size());
    std::vector<uint8_t> a(size_t(size), 0);
    if (!exchange(s, request.data(), int(request.size()), a.data(), size) || a[0] != DAP_JTAG_Sequence || a[1] != 0)
      return;
    int from = 2;
    for (const auto &[first, length] : sent) {
      if (length < 0)
        continue;
      for (int i = 0; i < length; ++i) {
        const int bit = (a[size_t(from + i / 8)] >> (i % 8)) & 1;
        const ScanClock &c = clocks[first + size_t(i)];
        if (c.capture >= 0 && tdo)
          setScanBit(tdo, c.capture, bit);
        if (first + size_t(i) + 1 == clocks.size())
          driver(s).pinState = uint8_t(bit ? driver(s).pinState | PinTDO : driver(s).pinState & ~PinTDO);
      }
      from += (length + 7) / 8;
    }
  }
}

void cShiftInOut2(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
{
  const bool ir = flags & 1;
  const int before = ir ? s->postIRBits : (tdo ? s->postDRDevices : 0);
  const int after = ir ? s->preIRBits : (tdi ? s->preDRDevices : 0);
  if (tdo && bits * count > 0)
    std::memset(tdo, 0, size_t((bits * count + 7) / 8));
  std::vector<ScanClock> clocks;
  auto add = [&clocks](bool tms, bool tdiLevel, int n = 1, int capture = -1) {
    for (int i = 0; i < n; ++i)
      clocks.push_back({tms, tdiLevel, capture});
  };
  for (int k = 0; k < count; ++k) {
    add(true, true, ir ? 2 : 1);
    add(false, true, 2);
    add(false, ir, before);
    for (int i = 0; i < bits; ++i) {
      const int at = k * bits + i;
      add(i == bits - 1 && after == 0, tdi ? scanBit(tdi, at) != 0 : ir, 1, tdo ? at : -1);
    }
    if (after > 0) {
      add(false, true, after - 1);
      add(true, true);
    }
    add(!(flags & 2), true);
    if (flags & 4)
      add(false, true);
  }
  sendScanClocks(s, clocks, tdo);
}

// The instruction scan: in SWD there is no instruction register (the
// probe's transfers choose DPACC and APACC themselves); on a JTAG chain the
// ARM7/ARM9 cores' scan-chain selection and INTEST need it done.
void cScanIR(ARMDState *s, uint32_t instruction)
{
  if (s->swdMode())
    return;
  const uint8_t v = uint8_t(((instruction & 1) << 7) | ((instruction & 2) << 5) | ((instruction & 4) << 3) |
                            ((instruction & 8) << 1));
  cShiftInOut2(s, 4, 1, &v, nullptr, 1);
}

uint32_t jtagIdcode(ARMDState *s, bool &ok)
{
  uint8_t a[6] = {};
  ok = simple(s, {DAP_JTAG_IDCODE, driver(s).dapIndex}, a, 6) && a[0] == DAP_JTAG_IDCODE && a[1] == 0;
  return ok ? get32(a + 2) : 0;
}

uint32_t cReadDR32(ARMDState *s)
{
  bool ok = false;
  const uint32_t id = jtagIdcode(s, ok);
  driver(s).idcode = id;
  return id;
}

int cSelectProtocol(ARMDState *s, int swd)
{
  if (swd)
    return sequence(s, {DAP_SWJ_Sequence, 116, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7B, 0x9E, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0x0F});
  return sequence(s, {DAP_SWJ_Sequence, 71, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF3, 0x9C, 0x7F});
}

int cResetDebugPort(ARMDState *s)
{
  Driver &d = driver(s);
  int ok = 1;
  if (s->swdMode()) {
    if (!sequence(s, {DAP_SWJ_Sequence, 72, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}))
      return 0;
    uint8_t a[2];
    simple(s, {DAP_SWD_Configure, 0}, a, 2);
    OPS.ARMD_selectPort(s, 0);
    ok = cReadPortRegister(s, 0, 0, &d.idcode);
    if (!ok)
      d.idcode = 0;
  } else {
    sequence(s, {DAP_SWJ_Sequence, 7, 0x3F});
    CMSISDAP_configureChain(s);
    bool got = false;
    d.idcode = jtagIdcode(s, got);
  }
  OPS.ARMD_selectPort(s, 0);
  cWritePortRegister(s, 8, 0);
  OPS.ARMD_selectPort(s, 1);
  s->cachedCSW = ARMD_CSWUnknown;
  s->runFlags &= ~RegisterCacheValid;
  return ok;
}

int cSetCSW(ARMDState *s, uint32_t bits)
{
  if (s->cachedCSW == ARMD_CSWUnknown) {
    uint32_t old = 0;
    const uint8_t request = RequestAP | RequestRead;
    if (!transfer(s, &request, 1, nullptr, &old))
      return 0;
    s->cachedCSW = old;
  }
  const uint32_t value = bits | (s->cachedCSW & ~0x37u);
  if (value == s->cachedCSW)
    return 1;
  const uint8_t request = RequestAP;
  if (!transfer(s, &request, 1, &value, nullptr)) {
    s->cachedCSW = ARMD_CSWUnknown;
    return 0;
  }
  s->cachedCSW = value;
  return 1;
}

int cClearStickyErrors(ARMDState *s)
{
  int set = 0;
  if (!s->swdMode()) {
    const uint8_t read = RequestRead | 0x4, write = 0x4;
    uint32_t stat = 0;
    if (transfer(s, &read, 1, nullptr, &stat) && (stat & 0x20)) {
      transfer(s, &write, 1, &stat, nullptr);
      set = 1;
    }
  }
  if (CMSISDAP_transferFaulted) {
    CMSISDAP_transferFaulted = 0;
    set = 1;
  }
  return set;
}

// ---- Memory ----------------------------------------------------------------
uint32_t laneShift(ARMDState *s, uint32_t address, int size)
{
  const bool big = s->configFlags & ARMD_BigEndian;
  if (size == 1)
    return 8 * (big ? 3 - (address & 3) : (address & 3));
  if (size == 2)
    return ((address & 2) != 0) != big ? 16 : 0;
  return 0;
}

uint32_t unitOf(const void *data, int i, int size)
{
  if (size == 1)
    return static_cast<const uint8_t *>(data)[i];
  if (size == 2)
    return static_cast<const uint16_t *>(data)[i];
  return static_cast<const uint32_t *>(data)[i];
}

void storeUnit(void *data, int i, int size, uint32_t v)
{
  if (size == 1)
    static_cast<uint8_t *>(data)[i] = uint8_t(v);
  else if (size == 2)
    static_cast<uint16_t *>(data)[i] = uint16_t(v);
  else
    static_cast<uint32_t *>(data)[i] = v;
}

int memAccess(ARMDState *s, uint32_t address, int n, int size, const void *in, void *out)
{
  const uint32_t csw = size == 1 ? 0x10 : size == 2 ? 0x11 : 0x12;
  if (!OPS.ARMD_setCSW(s, csw))
    return 0;
  s->runFlags &= ~RegisterCacheValid;
  const bool read = out != nullptr;
  const uint32_t mask = size == 1 ? ~0u : size == 2 ? ~1u : ~3u;
  int done = 0;
  std::vector<uint32_t> words;
  while (done < n) {
    const uint32_t a = address + uint32_t(done * size);
    const int room = int((0x400 - (a & 0x3FF)) / uint32_t(size));
    const int k = std::max(1, std::min(room, n - done));
    if (k == 1) {
      const uint8_t requests[2] = {WriteTAR, read ? ReadDRW : WriteDRW};
      uint32_t writes[2] = {a & mask, read ? 0u : unitOf(in, done, size) << laneShift(s, a, size)};
      uint32_t value = 0;
      if (!transfer(s, requests, 2, writes, &value))
        break;
      if (read)
        storeUnit(out, done, size, value >> laneShift(s, a, size));
      ++done;
      continue;
    }
    uint32_t tar = a & mask;
    const uint8_t request = WriteTAR;
    if (!transfer(s, &request, 1, &tar, nullptr))
      break;
    words.assign(size_t(k), 0);
    if (!read)
      for (int i = 0; i < k; ++i)
        words[size_t(i)] = unitOf(in, done + i, size) << laneShift(s, a + uint32_t(i * size), size);
    const int moved = blockTransfer(s, driver(s).dapIndex, read ? ReadDRW : WriteDRW, k, words.data(), words.data());
    if (read)
      for (int i = 0; i < moved; ++i)
        storeUnit(out, done + i, size, words[size_t(i)] >> laneShift(s, a + uint32_t(i * size), size));
    done += moved;
    if (moved < k)
      break;
  }
  if (OPS.ARMD_clearStickyErrors(s))
    return -1;
  return done;
}

int cMemWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return memAccess(s, a, n, 1, d, nullptr); }
int cMemReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return memAccess(s, a, n, 1, nullptr, d); }
int cMemWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return memAccess(s, a, n, 2, d, nullptr); }
int cMemReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return memAccess(s, a, n, 2, nullptr, d); }
int cMemWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return memAccess(s, a, n, 4, d, nullptr); }
int cMemReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d) { return memAccess(s, a, n, 4, nullptr, d); }

int cMemVerifyWords(ARMDState *s, uint32_t address, int n, const uint32_t *expected)
{
  if (!OPS.ARMD_setCSW(s, 0x12))
    return OPS.ARMD_clearStickyErrors(s) ? -1 : 0;
  const uint8_t readStat = RequestRead | 0x4, writeStat = 0x4;
  uint32_t stat = 0;
  if (!transfer(s, &readStat, 1, nullptr, &stat))
    return -1;
  address &= ~3u;
  int done = 0;
  bool complete = true;
  while (done < n) {
    const int room = int((0x400 - (address & 0x3FF)) / 4);
    const int k = std::min(room, n - done);
    const uint8_t requests[2] = {WriteTAR, writeStat};
    // Pushed-verify transfer mode, all byte lanes; the sticky bits are
    // left alone (writing them back would clear them on JTAG).
    const uint32_t writes[2] = {address, (stat & ~0xF0Cu & ~0x32u) | 0xF04u};
    if (!transfer(s, requests, 2, writes, nullptr)) {
      complete = false;
      break;
    }
    const int moved = blockTransfer(s, driver(s).dapIndex, WriteDRW, k, expected + done, nullptr);
    const uint32_t normal = stat & 0xFC000000u;
    transfer(s, &writeStat, 1, &normal, nullptr);
    done += moved;
    address += uint32_t(moved) * 4;
    if (moved < k) {
      complete = false;
      break;
    }
  }
  uint32_t after = 0;
  const bool read = transfer(s, &readStat, 1, nullptr, &after);
  const bool different = !read || (after & 0x10);
  if (s->swdMode()) {
    const uint8_t abortRequest = 0x0;
    const uint32_t clear = 0x12;
    if (after & 0x10)
      transfer(s, &abortRequest, 1, &clear, nullptr);
  }
  const uint32_t restore = (after & 0xFC000000u) | 0x10u;
  transfer(s, &writeStat, 1, &restore, nullptr);
  if (OPS.ARMD_clearStickyErrors(s))
    return -1;
  return different || !complete ? 0 : 1;
}

// ---- Cortex-M core registers -------------------------------------------
int selectorOf(int i) { return i < 19 ? i : 20; }

bool waitReady(ARMDState *s)
{
  for (int i = 0; i < 11; ++i) {
    uint32_t dhcsr = 0;
    if (cMemReadWords(s, DHCSR, 1, &dhcsr) != 1)
      return false;
    if (dhcsr & 0x10000)
      return true;
  }
  return false;
}

int cReadCoreRegisters(ARMDState *s, uint32_t *registers)
{
  s->runFlags &= ~RegisterCacheValid;
  for (int i = 0; i < 20; ++i) {
    const uint32_t selector = uint32_t(selectorOf(i));
    if (cMemWriteWords(s, DCRSR, 1, &selector) != 1 || !waitReady(s) || cMemReadWords(s, DCRDR, 1, &registers[i]) != 1)
      return 0;
  }
  hostStatus(s, 1, 0);
  std::memcpy(CMSISDAP_registerCache, registers, sizeof CMSISDAP_registerCache);
  s->runFlags |= RegisterCacheValid;
  return 1;
}

int cWriteCoreRegisters(ARMDState *s, const uint32_t *registers, int step)
{
  const bool cached = s->runFlags & RegisterCacheValid;
  for (int i = 0; i < 20; ++i) {
    if (cached && CMSISDAP_registerCache[i] == registers[i])
      continue;
    const uint32_t selector = uint32_t(selectorOf(i)) | 0x10000u;
    if (cMemWriteWords(s, DCRDR, 1, &registers[i]) != 1 || cMemWriteWords(s, DCRSR, 1, &selector) != 1 || !waitReady(s))
      return 0;
  }
  // The memory writes above cleared the mark; the core runs from here.
  s->runFlags &= ~RegisterCacheValid;
  const uint32_t dhcsr = step ? 0xA05F0005u : 0xA05F0001u;
  if (cMemWriteWords(s, DHCSR, 1, &dhcsr) != 1)
    return 0;
  hostStatus(s, 1, 1);
  return 1;
}

int portBlock(ARMDState *s, int address, int n, const uint32_t *writes, uint32_t *reads)
{
  const uint8_t request = portRequest(s, address, reads != nullptr);
  const int moved = blockTransfer(s, 0, request, n, writes, reads);
  if (OPS.ARMD_clearStickyErrors(s))
    return -1;
  return moved;
}
int cReadPortRegisterBlock(ARMDState *s, int address, int n, uint32_t *out) { return portBlock(s, address, n, nullptr, out); }
int cWritePortRegisterBlock(ARMDState *s, int address, int n, const uint32_t *values)
{
  return portBlock(s, address, n, values, nullptr);
}

} // namespace

bool CMSISDAP_configureChain(ARMDState *s)
{
  const int m = s->postDRDevices, n = s->preDRDevices;
  if (m < 0 || n < 0 || m + n + 1 > 32)
    throw HException("Too many devices on JTAG scan chain");
  Driver &d = driver(s);
  d.dapIndex = uint8_t(m);
  std::vector<uint8_t> r{DAP_JTAG_Configure, uint8_t(m + n + 1)};
  for (int i = 0; i < m; ++i)
    r.push_back(uint8_t(i == m - 1 ? s->postIRBits - (m - 1) : 1));
  r.push_back(4);
  for (int i = 0; i < n; ++i)
    r.push_back(uint8_t(i == n - 1 ? s->preIRBits - (n - 1) : 1));
  uint8_t a[2] = {};
  return exchange(s, r.data(), int(r.size()), a, 2) && a[0] == DAP_JTAG_Configure && a[1] == 0;
}

CMSISDAPProbeInfo CMSISDAP_probeInfo(ARMDState *s)
{
  CMSISDAPProbeInfo out;
  auto it = drivers().find(s);
  if (it == drivers().end())
    return out;
  out.packetCount = it->second->packetCount;
  out.packetSize = it->second->packetSize;
  out.idcode = it->second->idcode;
  out.dapIndex = it->second->dapIndex;
  out.open = it->second->opened;
  return out;
}

std::string CMSISDAP_firmwareVersion(ARMDState *s)
{
  std::string text;
  if (!info(s, 4, text))
    return std::string();
  // The text may carry its terminating zero.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  return text;
}

void ARMD_initCMSISDAPOperations(ARMDState *s, const UsbDeviceInfo &device)
{
  ARMD_resetOperations(s);
  ARMDOperations &o = s->operations;
  o.ARMD_open = cOpen;
  o.ARMD_close = cClose;
  o.ARMD_configure = cConfigure;
  o.ARMD_setSpeed = cSetSpeed;
  o.ARMD_setTDI = cSetTDI;
  o.ARMD_setTMS = cSetTMS;
  o.ARMD_clockTCK = cClockTCK;
  o.ARMD_getTDO = cGetTDO;
  o.ARMD_setNSRST = cSetNSRST;
  o.ARMD_setNTRST = cSetNTRST;
  o.ARMD_scanIR = cScanIR;
  o.ARMD_shiftInOut2 = cShiftInOut2;
  o.ARMD_readDR32 = cReadDR32;
  o.ARMD_selectProtocol = cSelectProtocol;
  o.ARMD_resetDebugPort = cResetDebugPort;
  o.ARMD_writePortRegister = cWritePortRegister;
  o.ARMD_readPortRegister = cReadPortRegister;
  o.ARMD_setCSW = cSetCSW;
  o.ARMD_clearStickyErrors = cClearStickyErrors;
  o.ARMD_memWriteBytes = cMemWriteBytes;
  o.ARMD_memReadBytes = cMemReadBytes;
  o.ARMD_memWriteHalfwords = cMemWriteHalfwords;
  o.ARMD_memReadHalfwords = cMemReadHalfwords;
  o.ARMD_memWriteWords = cMemWriteWords;
  o.ARMD_memReadWords = cMemReadWords;
  o.ARMD_memVerifyWords = cMemVerifyWords;
  o.ARMD_cmReadCoreRegisters = cReadCoreRegisters;
  o.ARMD_cmWriteCoreRegisters = cWriteCoreRegisters;
  o.ARMD_readPortRegisterBlock = cReadPortRegisterBlock;
  o.ARMD_writePortRegisterBlock = cWritePortRegisterBlock;
  driver(s) = Driver();
  delete s->link;
  s->link = nullptr;
  auto *link = new HIDDataLink(device);
  link->setTimeouts(5000, 5000);
  s->link = link;
}
