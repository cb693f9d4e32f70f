#include "ZephConnectCommandProtocol.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Ftd2xxDataLink.h"
#include "HDataLink.h"
#include "HException.h"
#include "HSocketLink.h"
#include "LoaderProtocol.h"
#include "UsbZephConnectDataLink.h"

namespace {

#define OPS (s->operations)

// ---- Process-wide caches (one adapter in use at a time) --------------------------
struct VersionCache
{
  bool valid = false;
  int major = 0, minor = 0;
  LoaderInfo info;
} version;
struct CapabilityCache
{
  bool valid = false;
  uint32_t mask = 0;
} capabilities;

// ---- Requests ------------------------------------------------------------------------
struct Request
{
  std::vector<uint8_t> bytes;
  explicit Request(uint8_t op) { bytes.push_back(op); }
  Request &u8(uint32_t v)
  {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  Request &u16(uint32_t v)
  {
    u8(v & 0xFF);
    return u8((v >> 8) & 0xFF);
  }
  Request &u32(uint32_t v)
  {
    u16(v & 0xFFFF);
    return u16(v >> 16);
  }
  Request &data(const void *p, size_t n)
  {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  void send(ARMDState *s) const { ARMD_linkWrite(s, bytes.data(), int(bytes.size())); }
};

uint32_t le32(const uint8_t *b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }
uint32_t readR32(ARMDState *s)
{
  uint8_t b[4];
  ARMD_linkRead(s, b, 4);
  return le32(b);
}
uint8_t readByte(ARMDState *s)
{
  uint8_t b = 0;
  ARMD_linkRead(s, &b, 1);
  return b;
}

// A count the adapter reports for data that follows must not exceed what
// the caller asked for: the reply is refused, never copied past the
// caller's buffer.
int boundedCount(uint32_t got, int requested)
{
  if (int32_t(got) < 0 || got > uint32_t(requested < 0 ? 0 : requested))
    throw HException(QString::asprintf("hardware error: adapter replied with %u items where %d were asked for",
                                       got, requested));
  return int(got);
}

void firmware(ARMDState *s, int &major, int &minor)
{
  OPS.ARMD_getVersion(s, &major, &minor);
}
bool above(ARMDState *s, int n)
{
  int major = 0, minor = 0;
  firmware(s, major, minor);
  return zephConnectFirmwareAbove(major, minor, n);
}
bool hasCapability(ARMDState *s, uint32_t bit) { return (OPS.ARMD_getCapabilities(s) & bit) != 0; }

ARMDOperations defaults()
{
  ARMDState d;
  ARMD_initDefaultOperations(&d);
  return d.operations;
}

// ---- Session -----------------------------------------------------------------------------
int cOpen(ARMDState *s, const char *, const ARMDConfig *config, char *info)
{
  if (config)
    s->setConfig(*config);
  s->runFlags = 0;
  try {
    Request(ZC_Open).u32(s->configFlags).u32(uint32_t(s->postIRBits)).u32(uint32_t(s->preIRBits))
        .u32(uint32_t(s->postDRDevices)).u32(uint32_t(s->preDRDevices)).send(s);
    uint8_t reply[64];
    ARMD_linkRead(s, reply, 64);
    if (reply[0] != 0xEF)
      throw HException("unexpected response from open command");
    if (info) {
      reply[63] = 0;
      std::strcpy(info, reinterpret_cast<const char *>(reply + 1));
    }
  } catch (const HException &) {
    delete s->link;
    s->link = nullptr;
    throw;
  }
  return 1;
}
int cProOpen(ARMDState *s, const char *device, const ARMDConfig *config, char *info)
{
  try {
    const uint8_t sync[4] = {0xF8, 0xF8, 0xF9, 0xFA};
    for (uint8_t b : sync)
      ARMD_linkWrite(s, &b, 1);
  } catch (const HException &) {
    delete s->link;
    s->link = nullptr;
    throw;
  }
  return cOpen(s, device, config, info);
}
int cClose(ARMDState *s)
{
  if (!s->link)
    return 0;
  int result = 1;
  try {
    Request(ZC_Close).send(s);
    readByte(s);
  } catch (...) {
    result = 0;
  }
  delete s->link;
  s->link = nullptr;
  return result;
}
int cConfigure(ARMDState *s, const ARMDConfig *config)
{
  s->setConfig(*config);
  if (!above(s, 1))
    return 0;
  Request(ZC_Configure).u32(config->configFlags).u32(uint32_t(config->postIRBits)).u32(uint32_t(config->preIRBits))
      .u32(uint32_t(config->postDRDevices)).u32(uint32_t(config->preDRDevices)).send(s);
  return 1;
}
int32_t cStatus(ARMDState *s)
{
  try {
    Request(ZC_Status).send(s);
    return int32_t(readR32(s));
  } catch (const HException &) {
    return -2;
  }
}
const char *cVersion(ARMDState *s, int *major, int *minor)
{
  if (!version.valid) {
    if (!s->link)
      throw HException("hardware error: target JTAG adapter data link write timed out");
    loaderGetInfo(*s->link, version.info);
    version.major = version.info.majorVersion;
    version.minor = version.info.minorVersion;
    version.valid = true;
  }
  if (major)
    *major = version.major;
  if (minor)
    *minor = version.minor;
  // The version is all the record tells a user; no further text.
  return "";
}
uint32_t cCapabilities(ARMDState *s)
{
  if (!capabilities.valid) {
    if (above(s, 15)) {
      Request(ZC_Capabilities).send(s);
      capabilities.mask = readR32(s);
    } else {
      capabilities.mask = 0xF;
    }
    capabilities.valid = true;
  }
  return capabilities.mask;
}
bool cModeSupported(ARMDState *s, int mode)
{
  int major = 0, minor = 0;
  firmware(s, major, minor);
  if (major < 2)
    return mode >= 1 && mode <= 5;
  Request(ZC_ModeSupported).u32(uint32_t(mode)).send(s);
  return readR32(s) != 0;
}
void cSessionBegin(ARMDState *s) { Request(ZC_SessionBegin).send(s); }
void cSessionEnd(ARMDState *s) { Request(ZC_SessionEnd).send(s); }

// ---- Pins -------------------------------------------------------------------------------------
void cSetTDI(ARMDState *s, int l) { Request(ZC_SetTDI).u8(l ? 1 : 0).send(s); }
void cSetTMS(ARMDState *s, int l) { Request(ZC_SetTMS).u8(l ? 1 : 0).send(s); }
void cSetTCK(ARMDState *s, int l) { Request(ZC_SetTCK).u8(l ? 1 : 0).send(s); }
void cClockTCK(ARMDState *s) { Request(ZC_ClockTCK).send(s); }
void cCycleTCK(ARMDState *s, int n) { Request(ZC_CycleTCK).u32(uint32_t(n)).send(s); }
int cGetTDO(ARMDState *s)
{
  Request(ZC_GetTDO).send(s);
  return readByte(s);
}
int cGetRTCK(ARMDState *s)
{
  Request(ZC_GetRTCK).send(s);
  return readByte(s);
}
void cSetNSRST(ARMDState *s, int l) { Request(ZC_SetNSRST).u8(l ? 1 : 0).send(s); }
void cSetNTRST(ARMDState *s, int l)
{
  if (above(s, 12))
    Request(ZC_SetNTRST).u8(l ? 1 : 0).send(s);
}
int cGetNSRST(ARMDState *s)
{
  if (!hasCapability(s, 0x20000000u))
    return -1;
  Request(ZC_GetNSRST).send(s);
  return readByte(s);
}
int cGetNTRST(ARMDState *s)
{
  if (!hasCapability(s, 0x20000000u))
    return -1;
  Request(ZC_GetNTRST).send(s);
  return readByte(s);
}
int cVoltage(ARMDState *s)
{
  if (!hasCapability(s, 0x40000000u))
    return -1;
  Request(ZC_Voltage).send(s);
  return int(int32_t(readR32(s)));
}
int cProVoltage(ARMDState *s)
{
  Request(ZC_Voltage).send(s);
  uint8_t b[2];
  ARMD_linkRead(s, b, 2);
  return b[0] | b[1] << 8;
}

// ---- Scans ---------------------------------------------------------------------------------------
void cScanIR(ARMDState *s, uint32_t instruction) { Request(ZC_ScanIR).u8(instruction).send(s); }
void cRunTestIdle(ARMDState *s)
{
  if (above(s, 4))
    Request(ZC_RunTestIdle).send(s);
  else
    defaults().ARMD_runTestIdle(s);
}
int cMaxScanBits(ARMDState *s) { return above(s, 9) ? 8192 : 512; }
int scanBytes(int bits, int count) { return int((int64_t(bits) * count + 7) / 8); }

void checkScan(int bits, int count, int limit)
{
  if (bits < 0 || count < 0 || int64_t(bits) * count > limit)
    throw HException("ARMD_shiftInOut scan too long");
}

void shiftX(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
{
  checkScan(bits, count, 8192);
  const int n = scanBytes(bits, count);
  Request r(ZC_ShiftX);
  r.u8(flags).u16(uint32_t(bits)).u16(uint32_t(count)).u16(tdi ? n : 0).u16(tdo ? n : 0);
  if (tdi)
    r.data(tdi, size_t(n));
  r.send(s);
  if (tdo)
    ARMD_linkRead(s, tdo, n);
}
void shiftQ(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, int ir)
{
  checkScan(bits, count, 512);
  const int n = scanBytes(bits, count);
  Request r(ZC_ShiftQ);
  r.u8(ir ? 1 : 0).u16(uint32_t(bits)).u16(uint32_t(count)).u8(tdi ? n : 0).u8(tdo ? n : 0);
  if (tdi)
    r.data(tdi, size_t(n));
  r.send(s);
  if (tdo)
    ARMD_linkRead(s, tdo, n);
}
void cShiftInOut2(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, uint32_t flags)
{
  if (above(s, 9))
    return shiftX(s, bits, count, tdi, tdo, flags);
  if (flags & 2)
    throw HException("ARMD_shiftInOut2 function not supported");
  OPS.ARMD_shiftInOut(s, bits, count, tdi, tdo, int(flags & 1));
}
void cShiftInOut(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo, int ir)
{
  if (above(s, 9))
    return OPS.ARMD_shiftInOut2(s, bits, count, tdi, tdo, ir ? 1u : 0u);
  if (!above(s, 1))
    throw HException("ARMD_shiftInOut function not supported");
  shiftQ(s, bits, count, tdi, tdo, ir);
}
void cShiftDataInOut(ARMDState *s, int bits, int count, const uint8_t *tdi, uint8_t *tdo)
{
  if (above(s, 1))
    return OPS.ARMD_shiftInOut(s, bits, count, tdi, tdo, 0);
  // The oldest firmware's scan: at most 63 bytes of TDI data in a request.
  if (bits < 0 || count < 0 || scanBytes(bits, count) > 63)
    throw HException("ARMD_shiftInOut scan too long");
  const int n = scanBytes(bits, count);
  Request r(ZC_OldScan);
  r.u16(uint32_t(bits)).u16(uint32_t(count)).u8(tdi ? n : 0).u8(tdo ? n : 0);
  if (tdi)
    r.data(tdi, size_t(n));
  r.send(s);
  if (tdo)
    ARMD_linkRead(s, tdo, n);
}
uint32_t cReadDR32(ARMDState *s)
{
  uint8_t tdo[4] = {};
  OPS.ARMD_shiftDataInOut(s, 32, 1, nullptr, tdo);
  return unpackScanChain(tdo, 0, 31);
}

// ---- ADIv5 ---------------------------------------------------------------------------------------
int cSelectProtocol(ARMDState *s, int swd)
{
  if (!above(s, 12)) {
    if (swd)
      throw HException("SWD not supported");
    return 1;
  }
  Request(ZC_SelectProtocol).u32(uint32_t(swd)).send(s);
  return int(readR32(s));
}
int cResetDebugPort(ARMDState *s)
{
  if (!above(s, 12))
    return defaults().ARMD_resetDebugPort(s);
  Request(ZC_ResetDP).send(s);
  return 1;
}
void cSelectPort(ARMDState *s, int ap)
{
  if (!above(s, 12))
    return defaults().ARMD_selectPort(s, ap);
  Request(ZC_SelectPort).u32(uint32_t(ap)).send(s);
  if (ap)
    s->runFlags |= ARMD_RunAPSelected;
  else
    s->runFlags &= ~ARMD_RunAPSelected;
}
void cSelectAP(ARMDState *s, int apsel, int bank)
{
  if (!above(s, 15))
    return defaults().ARMD_selectAP(s, apsel, bank);
  Request(ZC_SelectAP).u32(uint32_t(apsel)).u32(uint32_t(bank)).send(s);
  s->cachedCSW = ARMD_CSWUnknown;
}
int cWritePort(ARMDState *s, int address, uint32_t value)
{
  Request(ZC_WritePort).u32(uint32_t(address)).u32(value).send(s);
  return int(readR32(s));
}
int cReadPort(ARMDState *s, int address, int mode, uint32_t *out)
{
  const bool newer = above(s, 13);
  Request(ZC_ReadPort).u32(uint32_t(address)).u32(uint32_t(newer ? mode : (mode & 1))).send(s);
  const int result = int(readR32(s));
  if (newer && (mode & 2))
    return result;
  const uint32_t value = readR32(s);
  if (out)
    *out = value;
  return result;
}
template <typename T>
int memWrite(ARMDState *s, uint8_t op, uint32_t address, int n, const T *data)
{
  if (n < 0)
    return 0;
  Request(op).u32(address).u32(uint32_t(n)).data(data, size_t(n) * sizeof(T)).send(s);
  return int(readR32(s));
}
template <typename T>
int memRead(ARMDState *s, uint8_t op, uint32_t address, int n, T *data)
{
  if (n < 0)
    return 0;
  Request(op).u32(address).u32(uint32_t(n)).send(s);
  const int got = boundedCount(readR32(s), n);
  ARMD_linkRead(s, data, got * int(sizeof(T)));
  return got;
}
int cMemWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return memWrite(s, ZC_MemWriteBytes, a, n, d); }
int cMemReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return memRead(s, ZC_MemReadBytes, a, n, d); }
int cMemWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return memWrite(s, ZC_MemWriteHalfwords, a, n, d); }
int cMemReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return memRead(s, ZC_MemReadHalfwords, a, n, d); }
int cMemWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return memWrite(s, ZC_MemWriteWords, a, n, d); }
int cMemReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d) { return memRead(s, ZC_MemReadWords, a, n, d); }
int cMemReadWordsNoIncrement(ARMDState *s, uint32_t a, int n, uint32_t *d)
{
  if (!above(s, 15))
    return defaults().ARMD_memReadWordsNoIncrement(s, a, n, d);
  return memRead(s, ZC_MemReadWordsNoIncrement, a, n, d);
}
int cMemVerifyWords(ARMDState *s, uint32_t a, int n, const uint32_t *d)
{
  if (!above(s, 12))
    return defaults().ARMD_memVerifyWords(s, a, n, d);
  return memWrite(s, ZC_MemVerifyWords, a, n, d);
}

// ---- Cortex-M core registers ---------------------------------------------------------------
int cCMReadRegisters(ARMDState *s, uint32_t *registers)
{
  Request(ZC_CMReadRegisters).send(s);
  const int result = int(readR32(s));
  uint8_t b[80];
  ARMD_linkRead(s, b, 80);
  if (result == 1)
    for (int i = 0; i < 20; ++i)
      registers[i] = le32(b + 4 * i);
  return result;
}
int cCMWriteRegisters(ARMDState *s, const uint32_t *registers, int step)
{
  Request r(ZC_CMWriteRegisters);
  r.u8(uint32_t(step));
  for (int i = 0; i < 20; ++i)
    r.u32(registers[i]);
  r.send(s);
  return int(readR32(s));
}
int cCMReadRegister(ARMDState *s, int reg, uint32_t *out)
{
  if (!above(s, 13))
    return defaults().ARMD_cmReadCoreRegister(s, reg, out);
  Request(ZC_CMReadRegister).u32(uint32_t(reg)).send(s);
  const uint32_t value = readR32(s);
  const int result = int(readR32(s));
  if (out)
    *out = value;
  return result;
}
int cCMWriteRegister(ARMDState *s, int reg, uint32_t value)
{
  if (!above(s, 13))
    return defaults().ARMD_cmWriteCoreRegister(s, reg, value);
  Request(ZC_CMWriteRegister).u32(uint32_t(reg)).u32(value).send(s);
  return int(readR32(s));
}
int cReadPortBlock(ARMDState *s, int address, int n, uint32_t *out)
{
  if (!above(s, 13))
    return defaults().ARMD_readPortRegisterBlock(s, address, n, out);
  if (n < 0)
    return 0;
  Request(ZC_ReadPortBlock).u32(uint32_t(address)).u32(uint32_t(n)).send(s);
  std::vector<uint8_t> b(size_t(n) * 4);
  ARMD_linkRead(s, b.data(), n * 4);
  for (int i = 0; i < n; ++i)
    out[i] = le32(b.data() + 4 * i);
  return int(readR32(s));
}
int cWritePortBlock(ARMDState *s, int address, int n, const uint32_t *values)
{
  if (!above(s, 13))
    return defaults().ARMD_writePortRegisterBlock(s, address, n, values);
  if (n < 0)
    return 0;
  Request r(ZC_WritePortBlock);
  r.u32(uint32_t(address)).u32(uint32_t(n));
  for (int i = 0; i < n; ++i)
    r.u32(values[i]);
  r.send(s);
  return int(readR32(s));
}

// ---- Speed rules --------------------------------------------------------------------------------
int applyDivider(ARMDState *s, int d)
{
  s->configFlags = (s->configFlags & ~0xFF00u) | (uint32_t(d) << 8);
  const ARMDConfig c = s->config();
  OPS.ARMD_configure(s, &c);
  return 1;
}
int cClassicSpeed(ARMDState *s, uint32_t f)
{
  if (above(s, 5)) {
    Request(ZC_SetSpeed).u32(f).send(s);
    return 1;
  }
  if (s->configFlags & ARMD_AdaptiveClock)
    return 1;
  return applyDivider(s, zephConnectClassicDivider(f));
}
int cCurrentSpeed(ARMDState *s, uint32_t f)
{
  if (s->configFlags & ARMD_AdaptiveClock)
    return 1;
  return applyDivider(s, zephConnectCurrentDivider(f));
}
int cProSpeed(ARMDState *s, uint32_t f)
{
  if (s->configFlags & ARMD_AdaptiveClock)
    return 1;
  if (above(s, 2)) {
    Request(ZC_SetSpeed).u32(f).send(s);
    return 1;
  }
  return applyDivider(s, zephConnectProDivider(f));
}

int dividerOf(double f, double offset, double slope)
{
  const double d = std::ceil((1000000.0 / f + offset) / slope);
  return d > 255 ? 255 : d < 1 ? 1 : int(d);
}

} // namespace

void ARMD_linkWrite(ARMDState *s, const void *bytes, int n)
{
  if (n < 1)
    return;
  if (!s->link || s->link->write(bytes, n) < n)
    throw HException("hardware error: target JTAG adapter data link write timed out");
}

void ARMD_linkRead(ARMDState *s, void *bytes, int n)
{
  if (n < 1)
    return;
  if (!s->link || s->link->read(bytes, n) < n)
    throw HException("hardware error: target JTAG adapter data link read timed out");
}

bool zephConnectFirmwareAbove(int major, int minor, int n) { return major > 2 || (major == 2 && minor > n); }

int zephConnectClassicDivider(uint32_t f)
{
  if (f > 6578949)
    return 1;
  if (f > 4545454)
    return 2;
  if (f > 1275509)
    return 3;
  return dividerOf(f ? f : 1, 0.415058857460529, 0.399927802876629);
}
int zephConnectCurrentDivider(uint32_t f)
{
  if (f > 20833349)
    return 1;
  if (f > 19230749)
    return 2;
  if (f > 1543209)
    return 3;
  return dividerOf(f ? f : 1, 0.051567256599212, 0.233648806608683);
}
int zephConnectProDivider(uint32_t f)
{
  const uint32_t d = f ? 15000000u / f : 255u;
  return d > 255 ? 255 : d == 0 ? 1 : int(d);
}

void zephConnectCachedVersion(int *major, int *minor, bool *valid)
{
  *major = version.major;
  *minor = version.minor;
  *valid = version.valid;
}

void ARMD_initCommandProtocolOperations(ARMDState *s)
{
  ARMD_resetOperations(s);
  version = VersionCache();
  capabilities = CapabilityCache();
  ARMDOperations &o = s->operations;
  o.ARMD_open = cOpen;
  o.ARMD_close = cClose;
  o.ARMD_configure = cConfigure;
  o.ARMD_getAdapterStatus = cStatus;
  o.ARMD_setSpeed = cCurrentSpeed;
  o.ARMD_getVersion = cVersion;
  o.ARMD_getCapabilities = cCapabilities;
  o.ARMD_isModeSupported = cModeSupported;
  o.ARMD_setTDI = cSetTDI;
  o.ARMD_setTMS = cSetTMS;
  o.ARMD_setTCK = cSetTCK;
  o.ARMD_clockTCK = cClockTCK;
  o.ARMD_cycleTCK = cCycleTCK;
  o.ARMD_getTDO = cGetTDO;
  o.ARMD_getRTCK = cGetRTCK;
  o.ARMD_setNSRST = cSetNSRST;
  o.ARMD_getNSRST = cGetNSRST;
  o.ARMD_setNTRST = cSetNTRST;
  o.ARMD_getNTRST = cGetNTRST;
  o.ARMD_getTargetVoltage = cVoltage;
  o.ARMD_runTestIdle = cRunTestIdle;
  o.ARMD_scanIR = cScanIR;
  o.ARMD_readDR32 = cReadDR32;
  o.ARMD_maxScanBits = cMaxScanBits;
  o.ARMD_shiftInOut = cShiftInOut;
  o.ARMD_shiftInOut2 = cShiftInOut2;
  o.ARMD_shiftDataInOut = cShiftDataInOut;
  o.ARMD_selectProtocol = cSelectProtocol;
  o.ARMD_resetDebugPort = cResetDebugPort;
  o.ARMD_selectPort = cSelectPort;
  o.ARMD_selectAP = cSelectAP;
  o.ARMD_writePortRegister = cWritePort;
  o.ARMD_readPortRegister = cReadPort;
  o.ARMD_memWriteBytes = cMemWriteBytes;
  o.ARMD_memReadBytes = cMemReadBytes;
  o.ARMD_memWriteHalfwords = cMemWriteHalfwords;
  o.ARMD_memReadHalfwords = cMemReadHalfwords;
  o.ARMD_memWriteWords = cMemWriteWords;
  o.ARMD_memReadWords = cMemReadWords;
  o.ARMD_memReadWordsNoIncrement = cMemReadWordsNoIncrement;
  o.ARMD_memVerifyWords = cMemVerifyWords;
  o.ARMD_cmReadCoreRegisters = cCMReadRegisters;
  o.ARMD_cmWriteCoreRegisters = cCMWriteRegisters;
  o.ARMD_cmReadCoreRegister = cCMReadRegister;
  o.ARMD_cmWriteCoreRegister = cCMWriteRegister;
  o.ARMD_readPortRegisterBlock = cReadPortBlock;
  o.ARMD_writePortRegisterBlock = cWritePortBlock;
}

void ARMD_initZephConnectOnLink(ARMDState *s, ZephConnectModel model, HDataLink *link)
{
  ARMD_initCommandProtocolOperations(s);
  delete s->link;
  s->link = link;
  ARMDOperations &o = s->operations;
  switch (model) {
  case ZephConnectModel::Classic:
    o.ARMD_setSpeed = cClassicSpeed;
    break;
  case ZephConnectModel::Pro:
    o.ARMD_open = cProOpen;
    o.ARMD_setSpeed = cProSpeed;
    o.ARMD_getTargetVoltage = cProVoltage;
    break;
  case ZephConnectModel::Network:
    o.ARMD_sessionBegin = cSessionBegin;
    o.ARMD_sessionEnd = cSessionEnd;
    break;
  default:
    break;
  }
}

namespace {
template <typename Make>
void initModel(ARMDState *s, ZephConnectModel model, Make make, int timeout)
{
  ARMD_initZephConnectOnLink(s, model, nullptr);
  HDataLink *l = make(); // throws with nothing made
  if (timeout > 0)
    l->setTimeout(timeout);
  s->link = l;
}
} // namespace

void ARMD_initZephConnectClassic(ARMDState *s, const UsbDeviceInfo &device)
{
  initModel(s, ZephConnectModel::Classic, [&] { return new LibusbFtd2xxDataLink(device, -1); }, 10000);
}
void ARMD_initZephConnectLite(ARMDState *s, const UsbDeviceInfo &device)
{
  initModel(s, ZephConnectModel::Lite, [&] { return new UsbZephConnectLibusbDataLink(device); }, 10000);
}
void ARMD_initZephConnectCurrent(ARMDState *s, const UsbDeviceInfo &device)
{
  initModel(s, ZephConnectModel::Current, [&] { return new UsbZephConnectLibusbDataLink(device); }, 10000);
}
void ARMD_initZephConnectPro(ARMDState *s, const UsbDeviceInfo &device)
{
  initModel(s, ZephConnectModel::Pro, [&] { return new UsbZephConnectLibusbDataLink(device); }, 10000);
}
void ARMD_initNetworkZephConnect(ARMDState *s, const QString &host, int port)
{
  initModel(s, ZephConnectModel::Network, [&] { return new HClientSocketLink(port, host); }, 0);
}
