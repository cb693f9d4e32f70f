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

// ---- ARM7/ARM9 ------------------------------------------------------------------------------------
void cSelectScanChain(ARMDState *s, int chain) { Request(ZC_SelectScanChain).u8(uint32_t(chain)).send(s); }
void cScanChain1(ARMDState *s, uint32_t instruction, int breakpoint)
{
  Request(ZC_ScanChain1).u8(breakpoint ? 1 : 0).u32(instruction).send(s);
}
void cWriteDataBus(ARMDState *s, uint32_t data) { Request(ZC_WriteDataBus).u32(data).send(s); }
uint32_t cReadDataBus(ARMDState *s)
{
  Request(ZC_ReadDataBus).send(s);
  return readR32(s);
}
// Firmware up to 2.7 has no Thumb bus requests; its ARM requests would put
// the ARM no-op before a core in Thumb state, which fetches it as two
// Thumb instructions: the defaults put the Thumb no-op pair there by scans.
void cWriteDataBusThumb(ARMDState *s, uint32_t data)
{
  if (!above(s, 7))
    return defaults().ARMD_writeDataBusThumb(s, data);
  Request(ZC_WriteDataBusThumb).u32(data).send(s);
}
uint32_t cReadDataBusThumb(ARMDState *s)
{
  if (!above(s, 7))
    return defaults().ARMD_readDataBusThumb(s);
  Request(ZC_ReadDataBusThumb).send(s);
  return readR32(s);
}
void cRestartCore(ARMDState *s, uint32_t instruction, int thumb)
{
  Request(ZC_RestartCore).u8(thumb ? 1 : 0).u32(instruction).send(s);
}
void cWriteICE(ARMDState *s, int reg, uint32_t value) { Request(ZC_WriteICE).u8(uint32_t(reg)).u32(value).send(s); }
uint32_t cReadICE(ARMDState *s, int reg)
{
  Request(ZC_ReadICE).u8(uint32_t(reg)).send(s);
  return readR32(s);
}
int cDCCStatus(ARMDState *s) { return int(OPS.ARMD_readICERegister(s, 4) & 2); }
void cWriteScanChainWords(ARMDState *s, uint32_t address, int addressBits, int chain, const uint32_t *values, int n)
{
  if (!above(s, 1))
    return defaults().ARMD_writeScanChainWords(s, address, addressBits, chain, values, n);
  if (n < 0)
    return;
  Request r(ZC_WriteScanChainWords);
  r.u32(address).u8(uint32_t(addressBits)).u8(uint32_t(chain)).u32(uint32_t(n));
  for (int i = 0; i < n; ++i)
    r.u32(values[i]);
  r.send(s);
}
void readWords(ARMDState *s, uint32_t *values, int n)
{
  if (n <= 0)
    return;
  std::vector<uint8_t> b(size_t(n) * 4);
  ARMD_linkRead(s, b.data(), n * 4);
  for (int i = 0; i < n; ++i)
    values[i] = le32(b.data() + 4 * i);
}
void cReadScanChainWords(ARMDState *s, uint32_t address, int addressBits, int chain, uint32_t *values, int n)
{
  if (!above(s, 1))
    return defaults().ARMD_readScanChainWords(s, address, addressBits, chain, values, n);
  if (n < 0)
    return;
  Request(ZC_ReadScanChainWords).u32(address).u8(uint32_t(addressBits)).u8(uint32_t(chain)).u32(uint32_t(n)).send(s);
  readWords(s, values, n);
}
void cWriteCoreRegister(ARMDState *s, int reg, uint32_t value)
{
  Request(ZC_WriteCoreRegister).u8(uint32_t(reg)).u32(value).send(s);
}
uint32_t cReadCoreRegister(ARMDState *s, int reg)
{
  Request(ZC_ReadCoreRegister).u8(uint32_t(reg)).send(s);
  return readR32(s);
}
void cWriteCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, const uint32_t *values)
{
  // One byte holds the count: larger lists go through the defaults.
  if (n < 0 || n > 16)
    return defaults().ARMD_writeCoreRegisters(s, base, mask, n, values);
  Request r(ZC_WriteCoreRegisters);
  r.u8(uint32_t(base)).u8(uint32_t(n)).u16(mask & 0xFFFF);
  for (int i = 0; i < n; ++i)
    r.u32(values[i]);
  r.send(s);
}
void cReadCoreRegisters(ARMDState *s, int base, uint32_t mask, int n, uint32_t *values)
{
  if (n < 0 || n > 16)
    return defaults().ARMD_readCoreRegisters(s, base, mask, n, values);
  Request(ZC_ReadCoreRegisters).u8(uint32_t(base)).u8(uint32_t(n)).u16(mask & 0xFFFF).send(s);
  readWords(s, values, n);
}
// The whole save area in one request; the adapter always saves every
// bank, so the single-mode forms run on the defaults.
int cSaveContext(ARMDState *s, uint32_t *block, int how)
{
  if (how != 0)
    return defaults().ARMD_saveContext(s, block, how);
  Request(ZC_SaveContext).send(s);
  readWords(s, block, ARMD_ContextWords);
  return 1;
}
int cRestoreContext(ARMDState *s, const uint32_t *block, int how)
{
  if (how != 0)
    return defaults().ARMD_restoreContext(s, block, how);
  Request r(ZC_RestoreContext);
  for (int i = 0; i < ARMD_ContextWords; ++i)
    r.u32(block[i]);
  r.send(s);
  return 1;
}
template <typename T>
int coreWrite(ARMDState *s, uint8_t op, uint32_t address, int n, const T *data)
{
  if (n <= 0)
    return 1;
  Request(op).u32(address).u32(uint32_t(n)).data(data, size_t(n) * sizeof(T)).send(s);
  return 1;
}
template <typename T>
int coreRead(ARMDState *s, uint8_t op, uint32_t address, int n, T *data)
{
  if (n <= 0)
    return 1;
  Request(op).u32(address).u32(uint32_t(n)).send(s);
  ARMD_linkRead(s, data, n * int(sizeof(T)));
  return 1;
}
int cWriteBytes(ARMDState *s, uint32_t a, int n, const uint8_t *d) { return coreWrite(s, ZC_WriteBytes, a, n, d); }
int cReadBytes(ARMDState *s, uint32_t a, int n, uint8_t *d) { return coreRead(s, ZC_ReadBytes, a, n, d); }
int cWriteHalfwords(ARMDState *s, uint32_t a, int n, const uint16_t *d) { return coreWrite(s, ZC_WriteHalfwords, a, n, d); }
int cReadHalfwords(ARMDState *s, uint32_t a, int n, uint16_t *d) { return coreRead(s, ZC_ReadHalfwords, a, n, d); }
int cWriteWords(ARMDState *s, uint32_t a, int n, const uint32_t *d) { return coreWrite(s, ZC_WriteWords, a, n, d); }
int cReadWords(ARMDState *s, uint32_t a, int n, uint32_t *d)
{
  if (above(s, 15))
    return coreRead(s, ZC_ReadWords, a, n, d);
  // Older firmware reads one word a request.
  for (int i = 0; i < n; ++i)
    coreRead(s, ZC_ReadWords, a + 4u * uint32_t(i), 1, d + i);
  return 1;
}
uint32_t swapped(uint32_t v) { return (v >> 24) | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | (v << 24); }
std::vector<uint8_t> blockBytes(const uint8_t *data, int bytes, int bigEndian)
{
  std::vector<uint8_t> b(data, data + bytes);
  if (bigEndian)
    for (int i = 0; i + 4 <= bytes; i += 4) {
      uint32_t w;
      std::memcpy(&w, &b[size_t(i)], 4);
      w = swapped(w);
      std::memcpy(&b[size_t(i)], &w, 4);
    }
  return b;
}
int cWriteBlock(ARMDState *s, uint32_t address, int bytes, const uint8_t *data, int bigEndian)
{
  if (bytes <= 0)
    return 1;
  const std::vector<uint8_t> b = blockBytes(data, bytes, bigEndian);
  Request(ZC_WriteBlock).u32(address).u32(uint32_t(bytes)).data(b.data(), b.size()).send(s);
  return 1;
}
int cReadBlock(ARMDState *s, uint32_t address, int bytes, uint8_t *data, int bigEndian)
{
  if (bytes <= 0)
    return 1;
  Request(ZC_ReadBlock).u32(address).u32(uint32_t(bytes)).send(s);
  ARMD_linkRead(s, data, bytes);
  if (bigEndian) {
    const std::vector<uint8_t> b = blockBytes(data, bytes, 1);
    std::memcpy(data, b.data(), size_t(bytes));
  }
  return 1;
}
int cVerifyBlock(ARMDState *s, uint32_t address, int bytes, const uint8_t *data, int bigEndian)
{
  if (bytes <= 0)
    return 1;
  const std::vector<uint8_t> b = blockBytes(data, bytes, bigEndian);
  Request(ZC_VerifyBlock).u32(address).u32(uint32_t(bytes)).data(b.data(), b.size()).send(s);
  return int(readR32(s));
}
int wordsOut(ARMDState *s, uint8_t op, int n, const uint32_t *words, bool reply)
{
  if (n <= 0)
    return 0;
  Request r(op);
  r.u32(uint32_t(n));
  for (int i = 0; i < n; ++i)
    r.u32(words[i]);
  r.send(s);
  return reply ? boundedCount(readR32(s), n) : n;
}
int wordsIn(ARMDState *s, uint8_t op, int n, uint32_t *words)
{
  if (n <= 0)
    return 0;
  Request(op).u32(uint32_t(n)).send(s);
  const int got = boundedCount(readR32(s), n);
  readWords(s, words, got);
  return got;
}
int cDCCWrite(ARMDState *s, int n, const uint32_t *w) { return wordsOut(s, ZC_DCCWrite, n, w, true); }
void cDCCWriteFast(ARMDState *s, int n, const uint32_t *w) { wordsOut(s, ZC_DCCWriteFast, n, w, false); }
int cDCCRead(ARMDState *s, int n, uint32_t *w) { return wordsIn(s, ZC_DCCRead, n, w); }

// ---- XScale -----------------------------------------------------------------------------------------
void cScanIRLong(ARMDState *s, uint32_t instruction) { Request(ZC_ScanIRLong).u8(instruction).send(s); }
void cXScaleDCSR(ARMDState *s, int holdReset, int externalBreak, uint32_t value)
{
  Request(ZC_XScaleDCSR).u8((holdReset ? 1u : 0u) | (externalBreak ? 2u : 0u)).u32(value).send(s);
}
void cXScaleLoadICache(ARMDState *s, uint32_t address, const uint32_t *lines, int count)
{
  if (count <= 0)
    return;
  Request r(ZC_XScaleLoadICache);
  r.u32(address).u32(uint32_t(count));
  for (int i = 0; i < 8 * count; ++i)
    r.u32(lines[i]);
  r.send(s);
}
void cXScaleInvalidateICache(ARMDState *s, uint32_t address, int count)
{
  Request(ZC_XScaleInvalidateICache).u32(address).u32(uint32_t(count)).send(s);
}
int cXScaleReadTX(ARMDState *s, int n, uint32_t *w) { return wordsIn(s, ZC_XScaleReadTX, n, w); }
int cXScaleWriteRX(ARMDState *s, int n, const uint32_t *w) { return wordsOut(s, ZC_XScaleWriteRX, n, w, true); }
void cXScaleWriteRXFast(ARMDState *s, int n, const uint32_t *w) { wordsOut(s, ZC_XScaleWriteRXFast, n, w, false); }

// ---- Cortex-A/R and ARM11 ------------------------------------------------------------------------
// Each group is used when the adapter's capabilities name it; otherwise the
// defaults run over the port-register and scan commands.
bool ar(ARMDState *s) { return hasCapability(s, ZC_CapCortexAR); }
bool arm11(ARMDState *s) { return hasCapability(s, ZC_CapARM11); }

int registersReply(ARMDState *s, uint32_t mask, uint32_t *out)
{
  uint8_t b[76];
  ARMD_linkRead(s, b, 76);
  const int result = int(le32(b));
  for (int i = 0; i < 18; ++i)
    if (mask >> i & 1)
      out[i] = le32(b + 4 + 4 * i);
  return result;
}
template <typename T>
int groupWrite(ARMDState *s, uint8_t op, uint32_t address, int n, const T *data)
{
  if (n < 0)
    return -1;
  Request(op).u32(address).u32(uint32_t(n)).data(data, size_t(n) * sizeof(T)).send(s);
  return int(readR32(s));
}
template <typename T>
int groupRead(ARMDState *s, uint8_t op, uint32_t address, int n, T *data)
{
  if (n < 0)
    return -1;
  Request(op).u32(address).u32(uint32_t(n)).send(s);
  ARMD_linkRead(s, data, n * int(sizeof(T)));
  return int(readR32(s));
}

int cARReadRegister(ARMDState *s, int reg, uint32_t *out)
{
  if (!ar(s))
    return defaults().ARMD_arReadRegister(s, reg, out);
  Request(ZC_ARReadRegister).u32(uint32_t(reg)).send(s);
  const uint32_t value = readR32(s);
  const int result = int(readR32(s));
  if (out)
    *out = value;
  return result;
}
int cARWriteRegister(ARMDState *s, int reg, uint32_t value)
{
  if (!ar(s))
    return defaults().ARMD_arWriteRegister(s, reg, value);
  Request(ZC_ARWriteRegister).u32(uint32_t(reg)).u32(value).send(s);
  return int(readR32(s));
}
int cARReadRegisters(ARMDState *s, uint32_t mask, uint32_t *out)
{
  if (!ar(s))
    return defaults().ARMD_arReadRegisters(s, mask, out);
  Request(ZC_ARReadRegisters).u32(mask).send(s);
  return registersReply(s, mask, out);
}
#define GROUP_MEMORY(name, T, op, gate, fallback, kind)                                                            \
  int name(ARMDState *s, uint32_t a, int n, T *d)                                                                  \
  {                                                                                                                \
    if (!gate(s))                                                                                                  \
      return defaults().fallback(s, a, n, d);                                                                      \
    return kind(s, op, a, n, d);                                                                                   \
  }
GROUP_MEMORY(cARWriteBytes, const uint8_t, ZC_ARWriteBytes, ar, ARMD_arWriteBytes, groupWrite)
GROUP_MEMORY(cARReadBytes, uint8_t, ZC_ARReadBytes, ar, ARMD_arReadBytes, groupRead)
GROUP_MEMORY(cARWriteHalfwords, const uint16_t, ZC_ARWriteHalfwords, ar, ARMD_arWriteHalfwords, groupWrite)
GROUP_MEMORY(cARReadHalfwords, uint16_t, ZC_ARReadHalfwords, ar, ARMD_arReadHalfwords, groupRead)
GROUP_MEMORY(cARWriteWords, const uint32_t, ZC_ARWriteWords, ar, ARMD_arWriteWords, groupWrite)
GROUP_MEMORY(cARReadWords, uint32_t, ZC_ARReadWords, ar, ARMD_arReadWords, groupRead)
GROUP_MEMORY(cARM11WriteBytes, const uint8_t, ZC_ARM11WriteBytes, arm11, ARMD_arm11WriteBytes, groupWrite)
GROUP_MEMORY(cARM11ReadBytes, uint8_t, ZC_ARM11ReadBytes, arm11, ARMD_arm11ReadBytes, groupRead)
GROUP_MEMORY(cARM11WriteHalfwords, const uint16_t, ZC_ARM11WriteHalfwords, arm11, ARMD_arm11WriteHalfwords, groupWrite)
GROUP_MEMORY(cARM11ReadHalfwords, uint16_t, ZC_ARM11ReadHalfwords, arm11, ARMD_arm11ReadHalfwords, groupRead)
GROUP_MEMORY(cARM11WriteWords, const uint32_t, ZC_ARM11WriteWords, arm11, ARMD_arm11WriteWords, groupWrite)
GROUP_MEMORY(cARM11ReadWords, uint32_t, ZC_ARM11ReadWords, arm11, ARMD_arm11ReadWords, groupRead)
#undef GROUP_MEMORY

int cARM11Execute(ARMDState *s, uint32_t instruction)
{
  if (!arm11(s))
    return defaults().ARMD_arm11ExecuteInstruction(s, instruction);
  Request(ZC_ARM11Execute).u32(instruction).send(s);
  return 1;
}
int cARM11ReadRegister(ARMDState *s, int reg, uint32_t *out)
{
  if (!arm11(s))
    return defaults().ARMD_arm11ReadRegister(s, reg, out);
  Request(ZC_ARM11ReadRegister).u32(uint32_t(reg)).send(s);
  const uint32_t v = readR32(s);
  if (out)
    *out = v;
  return 1;
}
int cARM11WriteRegister(ARMDState *s, int reg, uint32_t value)
{
  if (!arm11(s))
    return defaults().ARMD_arm11WriteRegister(s, reg, value);
  Request(ZC_ARM11WriteRegister).u32(uint32_t(reg)).u32(value).send(s);
  return 1;
}
int cARM11ReadRegisters(ARMDState *s, uint32_t mask, uint32_t *out)
{
  if (!arm11(s))
    return defaults().ARMD_arm11ReadRegisters(s, mask, out);
  Request(ZC_ARM11ReadRegisters).u32(mask).send(s);
  return registersReply(s, mask, out);
}

// ---- SWO capture ------------------------------------------------------------------------------------
bool swo(ARMDState *s) { return hasCapability(s, ZC_CapSWO); }
int cSWOStart(ARMDState *s, uint32_t *speed, uint32_t *bufferSize)
{
  if (!swo(s))
    return 0;
  Request(ZC_SWOStart).u32(speed ? *speed : 0).u32(bufferSize ? *bufferSize : 0).send(s);
  const uint32_t grantedSpeed = readR32(s), grantedSize = readR32(s);
  if (speed)
    *speed = grantedSpeed;
  if (bufferSize)
    *bufferSize = grantedSize;
  return 1;
}
int swoCommand(ARMDState *s, uint8_t op)
{
  if (!swo(s))
    return 0;
  Request(op).send(s);
  return 1;
}
int cSWOStop(ARMDState *s) { return swoCommand(s, ZC_SWOStop); }
int cSWOCommandE(ARMDState *s) { return swoCommand(s, ZC_SWOCommandE); }
int cSWOCommandF(ARMDState *s) { return swoCommand(s, ZC_SWOCommandF); }
int cSWOAvailable(ARMDState *s)
{
  if (!swo(s))
    return 0;
  Request(ZC_SWOAvailable).send(s);
  const uint32_t n = readR32(s);
  // A count no capture buffer holds is nonsense from the adapter.
  return n > 0x1000000u ? 0 : int(n);
}
// The adapter sends what its last 'g' answer counted; n is that count (or
// fewer, when the caller takes less and leaves the rest for later reads).
int cSWORead(ARMDState *s, int n, uint8_t *data)
{
  if (!swo(s) || n < 0)
    return 0;
  if (n == 0)
    return 1;
  Request(ZC_SWORead).send(s);
  ARMD_linkRead(s, data, n);
  return 1;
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
  o.ARMD_selectScanChain = cSelectScanChain;
  o.ARMD_scanChain1 = cScanChain1;
  o.ARMD_writeDataBus = cWriteDataBus;
  o.ARMD_readDataBus = cReadDataBus;
  o.ARMD_writeDataBusThumb = cWriteDataBusThumb;
  o.ARMD_readDataBusThumb = cReadDataBusThumb;
  o.ARMD_restartCore = cRestartCore;
  o.ARMD_writeICERegister = cWriteICE;
  o.ARMD_readICERegister = cReadICE;
  o.ARMD_writeScanChainWords = cWriteScanChainWords;
  o.ARMD_readScanChainWords = cReadScanChainWords;
  o.ARMD_writeCoreRegister = cWriteCoreRegister;
  o.ARMD_readCoreRegister = cReadCoreRegister;
  o.ARMD_writeCoreRegisters = cWriteCoreRegisters;
  o.ARMD_readCoreRegisters = cReadCoreRegisters;
  o.ARMD_writeBytes = cWriteBytes;
  o.ARMD_readBytes = cReadBytes;
  o.ARMD_writeHalfwords = cWriteHalfwords;
  o.ARMD_readHalfwords = cReadHalfwords;
  o.ARMD_writeWords = cWriteWords;
  o.ARMD_readWords = cReadWords;
  o.ARMD_writeBlock = cWriteBlock;
  o.ARMD_readBlock = cReadBlock;
  o.ARMD_verifyBlock = cVerifyBlock;
  o.ARMD_dccWriteWords = cDCCWrite;
  o.ARMD_dccWriteWordsFast = cDCCWriteFast;
  o.ARMD_dccReadWords = cDCCRead;
  o.ARMD_dccStatus = cDCCStatus;
  o.ARMD_saveContext = cSaveContext;
  o.ARMD_restoreContext = cRestoreContext;
  o.ARMD_scanIRLong = cScanIRLong;
  o.ARMD_xscaleWriteDCSR = cXScaleDCSR;
  o.ARMD_xscaleLoadICache = cXScaleLoadICache;
  o.ARMD_xscaleInvalidateICache = cXScaleInvalidateICache;
  o.ARMD_xscaleReadTX = cXScaleReadTX;
  o.ARMD_xscaleWriteRX = cXScaleWriteRX;
  o.ARMD_xscaleWriteRXFast = cXScaleWriteRXFast;
  o.ARMD_arReadRegister = cARReadRegister;
  o.ARMD_arWriteRegister = cARWriteRegister;
  o.ARMD_arReadRegisters = cARReadRegisters;
  o.ARMD_arWriteBytes = cARWriteBytes;
  o.ARMD_arReadBytes = cARReadBytes;
  o.ARMD_arWriteHalfwords = cARWriteHalfwords;
  o.ARMD_arReadHalfwords = cARReadHalfwords;
  o.ARMD_arWriteWords = cARWriteWords;
  o.ARMD_arReadWords = cARReadWords;
  o.ARMD_arm11ExecuteInstruction = cARM11Execute;
  o.ARMD_arm11ReadRegister = cARM11ReadRegister;
  o.ARMD_arm11WriteRegister = cARM11WriteRegister;
  o.ARMD_arm11ReadRegisters = cARM11ReadRegisters;
  o.ARMD_arm11WriteBytes = cARM11WriteBytes;
  o.ARMD_arm11ReadBytes = cARM11ReadBytes;
  o.ARMD_arm11WriteHalfwords = cARM11WriteHalfwords;
  o.ARMD_arm11ReadHalfwords = cARM11ReadHalfwords;
  o.ARMD_arm11WriteWords = cARM11WriteWords;
  o.ARMD_arm11ReadWords = cARM11ReadWords;
  o.ARMD_swoStart = cSWOStart;
  o.ARMD_swoStop = cSWOStop;
  o.ARMD_swoCommandE = cSWOCommandE;
  o.ARMD_swoCommandF = cSWOCommandF;
  o.ARMD_swoAvailable = cSWOAvailable;
  o.ARMD_swoRead = cSWORead;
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
