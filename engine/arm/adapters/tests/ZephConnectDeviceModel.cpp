#include "ZephConnectDeviceModel.h"

#include <algorithm>
#include <cstring>

#include "ZephConnectCommandProtocol.h"

namespace {
uint32_t le16(const uint8_t *b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8; }
uint32_t le32(const uint8_t *b) { return le16(b) | le16(b + 2) << 16; }
int scanBytes(uint32_t bits, uint32_t count) { return int((uint64_t(bits) * count + 7) / 8); }
} // namespace

ZephConnectDeviceModel::ZephConnectDeviceModel(int ma, int mi, uint32_t caps) : major(ma), minor(mi), capabilities(caps)
{
  loadDefaultProgram();
  ARMD_initPinOperations(&engine, &wire);
}

void ZephConnectDeviceModel::loadDefaultProgram()
{
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  const uint16_t code[] = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};
  model.writeBytes(0x100, sizeof code, reinterpret_cast<const uint8_t *>(code));
  const uint16_t loop = 0xE7FE;
  model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.setSystemReset(true);
  model.setSystemReset(false);
}

void ZephConnectDeviceModel::attach(ARMDPinPort *pins)
{
  const ARMDConfig c = engine.config();
  attached = pins;
  ARMD_initPinOperations(&engine, pins ? pins : &wire);
  engine.setConfig(c);
}

void ZephConnectDeviceModel::put32(uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    put8(v >> (8 * i));
}
void ZephConnectDeviceModel::putBytes(const void *p, size_t n)
{
  const uint8_t *b = static_cast<const uint8_t *>(p);
  output.insert(output.end(), b, b + n);
}

size_t ZephConnectDeviceModel::take(uint8_t *data, size_t n)
{
  size_t k = 0;
  while (k < n && !output.empty()) {
    data[k++] = output.front();
    output.pop_front();
  }
  return k;
}

long ZephConnectDeviceModel::requestLength() const
{
  const std::vector<uint8_t> &b = input;
  if (b.empty())
    return 0;
  auto need = [&](size_t header) { return b.size() >= header; };
  auto counted = [&](size_t header, size_t at, uint64_t unit) -> long {
    if (!need(header))
      return 0;
    const uint64_t n = le32(&b[at]);
    const uint64_t total = header + n * unit;
    return total > maximumRequest ? -1 : long(total);
  };
  switch (b[0]) {
  case 0x00: case 0xF8: case 0xF9: case 0xFA: // fill and sync bytes
  case ZC_Close: case ZC_ClockTCK: case ZC_GetTDO: case ZC_GetRTCK: case ZC_Status: case ZC_CMReadRegisters:
  case ZC_RunTestIdle: case ZC_SessionBegin: case ZC_SessionEnd: case ZC_Voltage: case ZC_ResetDP:
  case ZC_Capabilities: case ZC_GetNSRST: case ZC_GetNTRST:
  case ZC_ReadDataBus: case ZC_ReadDataBusThumb: case ZC_SWOStop: case ZC_SWOCommandE: case ZC_SWOCommandF:
  case ZC_SWOAvailable: case ZC_SWORead:
    return 1;
  case ZC_SelectScanChain: case ZC_ReadICE: case ZC_ReadCoreRegister: case ZC_ScanIRLong:
    return 2;
  case ZC_SaveContext:
    return 1;
  case ZC_RestoreContext:
    return 1 + 4 * ARMD_ContextWords;
  case ZC_ReadCoreRegisters: case ZC_DCCRead: case ZC_XScaleReadTX: case ZC_WriteDataBus:
  case ZC_WriteDataBusThumb: case ZC_ARReadRegister: case ZC_ARReadRegisters: case ZC_ARM11Execute:
  case ZC_ARM11ReadRegister: case ZC_ARM11ReadRegisters:
    return 5;
  case ZC_ScanChain1: case ZC_RestartCore: case ZC_WriteICE: case ZC_WriteCoreRegister: case ZC_XScaleDCSR:
    return 6;
  case ZC_ReadBytes: case ZC_ReadHalfwords: case ZC_ReadWords: case ZC_ReadBlock: case ZC_XScaleInvalidateICache:
  case ZC_ARWriteRegister: case ZC_ARReadBytes: case ZC_ARReadHalfwords: case ZC_ARReadWords:
  case ZC_ARM11WriteRegister: case ZC_ARM11ReadBytes: case ZC_ARM11ReadHalfwords: case ZC_ARM11ReadWords:
  case ZC_SWOStart:
    return 9;
  case ZC_ReadScanChainWords:
    return 11;
  case ZC_WriteCoreRegisters:
    return need(5) ? long(5 + 4 * size_t(b[2])) : 0;
  case ZC_WriteScanChainWords:
    return counted(11, 7, 4);
  case ZC_WriteBytes: case ZC_WriteBlock: case ZC_VerifyBlock: case ZC_ARWriteBytes: case ZC_ARM11WriteBytes:
    return counted(9, 5, 1);
  case ZC_WriteHalfwords: case ZC_ARWriteHalfwords: case ZC_ARM11WriteHalfwords:
    return counted(9, 5, 2);
  case ZC_WriteWords: case ZC_ARWriteWords: case ZC_ARM11WriteWords:
    return counted(9, 5, 4);
  case ZC_DCCWrite: case ZC_DCCWriteFast: case ZC_XScaleWriteRX: case ZC_XScaleWriteRXFast:
    return counted(5, 1, 4);
  case ZC_XScaleLoadICache:
    return counted(9, 5, 32);
  case 0x08: // the loader protocol's get-info request
    return 5;
  case ZC_SetTDI: case ZC_SetTMS: case ZC_SetTCK: case ZC_SetNSRST: case ZC_ScanIR: case ZC_SetNTRST:
    return 2;
  case ZC_CycleTCK: case ZC_SetSpeed: case ZC_ModeSupported: case ZC_SelectProtocol: case ZC_SelectPort:
  case ZC_CMReadRegister:
    return 5;
  case ZC_WritePort: case ZC_ReadPort: case ZC_MemReadBytes: case ZC_MemReadHalfwords: case ZC_MemReadWords:
  case ZC_MemReadWordsNoIncrement: case ZC_CMWriteRegister: case ZC_ReadPortBlock: case ZC_SelectAP:
    return 9;
  case ZC_Open: case ZC_Configure:
    return 21;
  case ZC_CMWriteRegisters:
    return 82;
  case ZC_MemWriteBytes:
    return counted(9, 5, 1);
  case ZC_MemWriteHalfwords:
    return counted(9, 5, 2);
  case ZC_MemWriteWords: case ZC_MemVerifyWords: case ZC_WritePortBlock:
    return counted(9, 5, 4);
  case ZC_OldScan:
    return need(7) ? long(7 + b[5]) : 0;
  case ZC_ShiftQ:
    return need(8) ? long(8 + b[6]) : 0;
  case ZC_ShiftX:
    return need(10) ? long(10 + le16(&b[6])) : 0;
  default:
    return -1;
  }
}

bool ZephConnectDeviceModel::receive(const uint8_t *data, size_t n)
{
  if (refused)
    return false;
  input.insert(input.end(), data, data + n);
  for (;;) {
    const long length = requestLength();
    if (length < 0) {
      refused = true;
      refusal = "refused request " + std::to_string(input[0]);
      input.clear();
      return false;
    }
    if (length == 0 || input.size() < size_t(length))
      return true;
    const std::vector<uint8_t> request(input.begin(), input.begin() + length);
    input.erase(input.begin(), input.begin() + length);
    opcodes.push_back(request[0]);
    execute(request.data(), request.size());
  }
}

void ZephConnectDeviceModel::execute(const uint8_t *r, size_t n)
{
  ARMDOperations &o = engine.operations;
  ARMDState *s = &engine;
  switch (r[0]) {
  case 0x08: {
    uint8_t reply[77] = {0xF7};
    reply[33] = uint8_t(major);
    reply[34] = uint8_t(major >> 8);
    reply[37] = uint8_t(minor);
    reply[38] = uint8_t(minor >> 8);
    putBytes(reply, sizeof reply);
    break;
  }
  case ZC_Open: case ZC_Configure: {
    ARMDConfig c;
    c.configFlags = le32(r + 1);
    c.postIRBits = int32_t(le32(r + 5));
    c.preIRBits = int32_t(le32(r + 9));
    c.postDRDevices = int32_t(le32(r + 13));
    c.preDRDevices = int32_t(le32(r + 17));
    if (r[0] == ZC_Configure) {
      o.ARMD_configure(s, &c);
      break;
    }
    o.ARMD_open(s, "model", &c, nullptr);
    uint8_t reply[64] = {0xEF};
    std::snprintf(reinterpret_cast<char *>(reply + 1), 63, "Firmware %d.%d", major, minor);
    putBytes(reply, sizeof reply);
    break;
  }
  case ZC_Close: put8(1); break;
  case ZC_SetTDI: o.ARMD_setTDI(s, r[1]); break;
  case ZC_SetTMS: o.ARMD_setTMS(s, r[1]); break;
  case ZC_SetTCK: o.ARMD_setTCK(s, r[1]); break;
  case ZC_ClockTCK: o.ARMD_clockTCK(s); break;
  case ZC_CycleTCK: o.ARMD_cycleTCK(s, int(le32(r + 1))); break;
  case ZC_GetTDO: put8(uint32_t(o.ARMD_getTDO(s))); break;
  case ZC_GetRTCK: put8(rtckFollows ? uint32_t(s->tckLevel) : 0u); break;
  case ZC_SetNSRST: o.ARMD_setNSRST(s, r[1]); break;
  case ZC_SetNTRST: o.ARMD_setNTRST(s, r[1]); break;
  case ZC_GetNSRST: put8(uint32_t(o.ARMD_getNSRST(s))); break;
  case ZC_GetNTRST: put8(uint32_t(o.ARMD_getNTRST(s))); break;
  case ZC_ScanIR: o.ARMD_scanIR(s, r[1]); break;
  case ZC_RunTestIdle: o.ARMD_runTestIdle(s); break;
  case ZC_SessionBegin: case ZC_SessionEnd: case ZC_SetSpeed: case 0x00: case 0xF8: case 0xF9: case 0xFA: break;
  case ZC_Status: put32(uint32_t(status)); break;
  case ZC_Capabilities: put32(capabilities); break;
  case ZC_ModeSupported: put32(le32(r + 1) >= 1 && le32(r + 1) <= 7 ? 1 : 0); break;
  case ZC_Voltage:
    if (shortVoltage) {
      put8(uint32_t(millivolts));
      put8(uint32_t(millivolts) >> 8);
    } else {
      put32(uint32_t(millivolts));
    }
    break;
  case ZC_OldScan: case ZC_ShiftQ: case ZC_ShiftX: {
    const bool x = r[0] == ZC_ShiftX, q = r[0] == ZC_ShiftQ;
    const int at = x || q ? 2 : 1;
    const uint32_t flags = x || q ? r[1] : 0;
    const uint32_t bits = le16(r + at), count = le16(r + at + 2);
    const int tdiBytes = x ? int(le16(r + 6)) : r[at + 4];
    const int tdoBytes = x ? int(le16(r + 8)) : r[at + 5];
    const uint8_t *tdi = tdiBytes ? r + (x ? 10 : at + 6) : nullptr;
    std::vector<uint8_t> tdo(size_t(std::max(tdoBytes, scanBytes(bits, count))) + 1);
    if (tdi && tdiBytes < scanBytes(bits, count)) {
      refused = true;
      refusal = "short scan data";
      break;
    }
    o.ARMD_shiftInOut2(s, int(bits), int(count), tdi, tdoBytes ? tdo.data() : nullptr, x ? flags : (flags & 1));
    putBytes(tdo.data(), size_t(tdoBytes));
    break;
  }
  case ZC_SelectProtocol: put32(uint32_t(o.ARMD_selectProtocol(s, int(le32(r + 1))))); break;
  case ZC_ResetDP: o.ARMD_resetDebugPort(s); break;
  case ZC_SelectPort: o.ARMD_selectPort(s, int(le32(r + 1))); break;
  case ZC_SelectAP: o.ARMD_selectAP(s, int(le32(r + 1)), int(le32(r + 5))); break;
  case ZC_WritePort: put32(uint32_t(o.ARMD_writePortRegister(s, int(le32(r + 1)), le32(r + 5)))); break;
  case ZC_ReadPort: {
    const int mode = int(le32(r + 5));
    uint32_t value = 0;
    const int result = o.ARMD_readPortRegister(s, int(le32(r + 1)), mode, &value);
    put32(uint32_t(result));
    if (!(above(13) && (mode & 2)))
      put32(value);
    break;
  }
  case ZC_MemWriteBytes: case ZC_MemWriteHalfwords: case ZC_MemWriteWords: case ZC_MemVerifyWords: {
    const uint32_t address = le32(r + 1);
    const int count = int(le32(r + 5));
    const int size = r[0] == ZC_MemWriteBytes ? 1 : r[0] == ZC_MemWriteHalfwords ? 2 : 4;
    std::vector<uint8_t> data(r + 9, r + 9 + size_t(count) * size_t(size));
    int result;
    if (size == 1)
      result = o.ARMD_memWriteBytes(s, address, count, data.data());
    else if (size == 2)
      result = o.ARMD_memWriteHalfwords(s, address, count, reinterpret_cast<const uint16_t *>(data.data()));
    else if (r[0] == ZC_MemVerifyWords)
      result = o.ARMD_memVerifyWords(s, address, count, reinterpret_cast<const uint32_t *>(data.data()));
    else
      result = o.ARMD_memWriteWords(s, address, count, reinterpret_cast<const uint32_t *>(data.data()));
    put32(uint32_t(result));
    break;
  }
  case ZC_MemReadBytes: case ZC_MemReadHalfwords: case ZC_MemReadWords: case ZC_MemReadWordsNoIncrement: {
    const uint32_t address = le32(r + 1);
    const uint32_t count = le32(r + 5);
    if (count > 65536) {
      refused = true;
      refusal = "read too long";
      break;
    }
    const int size = r[0] == ZC_MemReadBytes ? 1 : r[0] == ZC_MemReadHalfwords ? 2 : 4;
    std::vector<uint8_t> data(size_t(count) * size_t(size) + 4);
    int got;
    if (size == 1)
      got = o.ARMD_memReadBytes(s, address, int(count), data.data());
    else if (size == 2)
      got = o.ARMD_memReadHalfwords(s, address, int(count), reinterpret_cast<uint16_t *>(data.data()));
    else if (r[0] == ZC_MemReadWords)
      got = o.ARMD_memReadWords(s, address, int(count), reinterpret_cast<uint32_t *>(data.data()));
    else
      got = o.ARMD_memReadWordsNoIncrement(s, address, int(count), reinterpret_cast<uint32_t *>(data.data())) ? int(count) : 0;
    if (got < 0)
      got = 0;
    put32(uint32_t(got));
    putBytes(data.data(), size_t(got) * size_t(size));
    break;
  }
  case ZC_CMReadRegisters: {
    uint32_t regs[20] = {};
    put32(uint32_t(o.ARMD_cmReadCoreRegisters(s, regs)));
    putBytes(regs, sizeof regs);
    break;
  }
  case ZC_CMWriteRegisters: {
    uint32_t regs[20];
    std::memcpy(regs, r + 2, sizeof regs);
    put32(uint32_t(o.ARMD_cmWriteCoreRegisters(s, regs, r[1])));
    break;
  }
  case ZC_CMReadRegister: {
    uint32_t value = 0;
    const int result = o.ARMD_cmReadCoreRegister(s, int(le32(r + 1)), &value);
    put32(value);
    put32(uint32_t(result));
    break;
  }
  case ZC_CMWriteRegister: put32(uint32_t(o.ARMD_cmWriteCoreRegister(s, int(le32(r + 1)), le32(r + 5)))); break;
  case ZC_ReadPortBlock: {
    const uint32_t count = le32(r + 5);
    if (count > 65536) {
      refused = true;
      break;
    }
    std::vector<uint32_t> values(count + 1);
    const int result = o.ARMD_readPortRegisterBlock(s, int(le32(r + 1)), int(count), values.data());
    putBytes(values.data(), size_t(count) * 4);
    put32(uint32_t(result));
    break;
  }
  case ZC_WritePortBlock: {
    const uint32_t count = le32(r + 5);
    std::vector<uint32_t> values(count + 1);
    std::memcpy(values.data(), r + 9, size_t(count) * 4);
    put32(uint32_t(o.ARMD_writePortRegisterBlock(s, int(le32(r + 1)), int(count), values.data())));
    break;
  }
  // ---- ARM7/ARM9 ----
  case ZC_SelectScanChain: o.ARMD_selectScanChain(s, r[1]); break;
  case ZC_ScanChain1: o.ARMD_scanChain1(s, le32(r + 2), r[1]); break;
  case ZC_WriteDataBus: o.ARMD_writeDataBus(s, le32(r + 1)); break;
  case ZC_WriteDataBusThumb:
    if (!above(7)) {
      refused = true;
      break;
    }
    o.ARMD_writeDataBusThumb(s, le32(r + 1));
    break;
  case ZC_ReadDataBus: put32(o.ARMD_readDataBus(s)); break;
  case ZC_ReadDataBusThumb:
    if (!above(7)) {
      refused = true;
      break;
    }
    put32(o.ARMD_readDataBusThumb(s));
    break;
  case ZC_RestartCore: o.ARMD_restartCore(s, le32(r + 2), r[1]); break;
  case ZC_WriteICE: o.ARMD_writeICERegister(s, r[1], le32(r + 2)); break;
  case ZC_ReadICE: put32(o.ARMD_readICERegister(s, r[1])); break;
  case ZC_WriteCoreRegister: o.ARMD_writeCoreRegister(s, r[1], le32(r + 2)); break;
  case ZC_ReadCoreRegister: put32(o.ARMD_readCoreRegister(s, r[1])); break;
  case ZC_WriteCoreRegisters: {
    std::vector<uint32_t> values(size_t(r[2]) + 1);
    std::memcpy(values.data(), r + 5, size_t(r[2]) * 4);
    o.ARMD_writeCoreRegisters(s, r[1], le16(r + 3), r[2], values.data());
    break;
  }
  case ZC_ReadCoreRegisters: {
    std::vector<uint32_t> values(size_t(r[2]) + 1);
    o.ARMD_readCoreRegisters(s, r[1], le16(r + 3), r[2], values.data());
    putBytes(values.data(), size_t(r[2]) * 4);
    break;
  }
  case ZC_SaveContext: {
    uint32_t block[ARMD_ContextWords] = {};
    o.ARMD_saveContext(s, block, 0);
    putBytes(block, sizeof block);
    break;
  }
  case ZC_RestoreContext: {
    uint32_t block[ARMD_ContextWords];
    std::memcpy(block, r + 1, sizeof block);
    o.ARMD_restoreContext(s, block, 0);
    break;
  }
  case ZC_WriteScanChainWords: case ZC_ReadScanChainWords: {
    if (!above(1)) {
      refused = true;
      break;
    }
    const uint32_t count = le32(r + 7);
    if (count > 65536) {
      refused = true;
      break;
    }
    std::vector<uint32_t> values(count + 1);
    if (r[0] == ZC_WriteScanChainWords) {
      std::memcpy(values.data(), r + 11, size_t(count) * 4);
      o.ARMD_writeScanChainWords(s, le32(r + 1), r[5], r[6], values.data(), int(count));
    } else {
      o.ARMD_readScanChainWords(s, le32(r + 1), r[5], r[6], values.data(), int(count));
      putBytes(values.data(), size_t(count) * 4);
    }
    break;
  }
  case ZC_WriteBytes: case ZC_WriteHalfwords: case ZC_WriteWords: {
    const uint32_t address = le32(r + 1);
    const int count = int(le32(r + 5));
    const int size = r[0] == ZC_WriteBytes ? 1 : r[0] == ZC_WriteHalfwords ? 2 : 4;
    std::vector<uint8_t> data(r + 9, r + 9 + size_t(count) * size_t(size));
    data.resize(data.size() + 4);
    if (size == 1)
      o.ARMD_writeBytes(s, address, count, data.data());
    else if (size == 2)
      o.ARMD_writeHalfwords(s, address, count, reinterpret_cast<const uint16_t *>(data.data()));
    else
      o.ARMD_writeWords(s, address, count, reinterpret_cast<const uint32_t *>(data.data()));
    break;
  }
  case ZC_ReadBytes: case ZC_ReadHalfwords: case ZC_ReadWords: {
    const uint32_t address = le32(r + 1);
    const uint32_t count = le32(r + 5);
    if (count > 65536 || (r[0] == ZC_ReadWords && count > 1 && !above(15))) {
      refused = true;
      break;
    }
    const int size = r[0] == ZC_ReadBytes ? 1 : r[0] == ZC_ReadHalfwords ? 2 : 4;
    std::vector<uint8_t> data(size_t(count) * size_t(size) + 4);
    if (size == 1)
      o.ARMD_readBytes(s, address, int(count), data.data());
    else if (size == 2)
      o.ARMD_readHalfwords(s, address, int(count), reinterpret_cast<uint16_t *>(data.data()));
    else
      o.ARMD_readWords(s, address, int(count), reinterpret_cast<uint32_t *>(data.data()));
    putBytes(data.data(), size_t(count) * size_t(size));
    break;
  }
  case ZC_WriteBlock: case ZC_VerifyBlock: {
    const int bytes = int(le32(r + 5));
    std::vector<uint8_t> data(r + 9, r + 9 + bytes);
    if (r[0] == ZC_WriteBlock)
      o.ARMD_writeBlock(s, le32(r + 1), bytes, data.data(), 0);
    else
      put32(uint32_t(o.ARMD_verifyBlock(s, le32(r + 1), bytes, data.data(), 0)));
    break;
  }
  case ZC_ReadBlock: {
    const uint32_t bytes = le32(r + 5);
    if (bytes > 0x40000) {
      refused = true;
      break;
    }
    std::vector<uint8_t> data(bytes + 4);
    o.ARMD_readBlock(s, le32(r + 1), int(bytes), data.data(), 0);
    putBytes(data.data(), bytes);
    break;
  }
  case ZC_DCCWrite: case ZC_DCCWriteFast: case ZC_XScaleWriteRX: case ZC_XScaleWriteRXFast: {
    const uint32_t count = le32(r + 1);
    std::vector<uint32_t> words(count + 1);
    std::memcpy(words.data(), r + 5, size_t(count) * 4);
    if (r[0] == ZC_DCCWrite)
      put32(uint32_t(o.ARMD_dccWriteWords(s, int(count), words.data())));
    else if (r[0] == ZC_DCCWriteFast)
      o.ARMD_dccWriteWordsFast(s, int(count), words.data());
    else if (r[0] == ZC_XScaleWriteRX)
      put32(uint32_t(o.ARMD_xscaleWriteRX(s, int(count), words.data())));
    else
      o.ARMD_xscaleWriteRXFast(s, int(count), words.data());
    break;
  }
  case ZC_DCCRead: case ZC_XScaleReadTX: {
    const uint32_t count = le32(r + 1);
    if (count > 65536) {
      refused = true;
      break;
    }
    std::vector<uint32_t> words(count + 1);
    const int got = r[0] == ZC_DCCRead ? o.ARMD_dccReadWords(s, int(count), words.data())
                                       : o.ARMD_xscaleReadTX(s, int(count), words.data());
    put32(uint32_t(got + overclaim));
    putBytes(words.data(), size_t(got) * 4);
    break;
  }
  // ---- XScale ----
  case ZC_ScanIRLong: o.ARMD_scanIRLong(s, r[1]); break;
  case ZC_XScaleDCSR: o.ARMD_xscaleWriteDCSR(s, r[1] & 1, (r[1] >> 1) & 1, le32(r + 2)); break;
  case ZC_XScaleLoadICache: {
    const uint32_t count = le32(r + 5);
    std::vector<uint32_t> lines(size_t(count) * 8 + 1);
    std::memcpy(lines.data(), r + 9, size_t(count) * 32);
    o.ARMD_xscaleLoadICache(s, le32(r + 1), lines.data(), int(count));
    break;
  }
  case ZC_XScaleInvalidateICache: o.ARMD_xscaleInvalidateICache(s, le32(r + 1), int(le32(r + 5))); break;
  // ---- Cortex-A/R and ARM11 ----
  case ZC_ARReadRegister: case ZC_ARWriteRegister: case ZC_ARReadRegisters: case ZC_ARWriteBytes:
  case ZC_ARReadBytes: case ZC_ARWriteHalfwords: case ZC_ARReadHalfwords: case ZC_ARWriteWords: case ZC_ARReadWords:
  case ZC_ARM11Execute: case ZC_ARM11ReadRegister: case ZC_ARM11WriteRegister: case ZC_ARM11ReadRegisters:
  case ZC_ARM11WriteBytes: case ZC_ARM11ReadBytes: case ZC_ARM11WriteHalfwords: case ZC_ARM11ReadHalfwords:
  case ZC_ARM11WriteWords: case ZC_ARM11ReadWords:
    coreGroup(r);
    break;
  // ---- SWO ----
  case ZC_SWOStart:
    if (!(capabilities & ZC_CapSWO)) {
      refused = true;
      break;
    }
    swoSpeed = le32(r + 1) > swoMaximumSpeed ? le32(r + 1) / 2 : le32(r + 1);
    swoBuffer = std::min(le32(r + 5), swoLimit);
    swoRunning = true;
    put32(swoSpeed);
    put32(swoBuffer);
    break;
  case ZC_SWOStop: swoRunning = false; break;
  case ZC_SWOCommandE: case ZC_SWOCommandF: break;
  case ZC_SWOAvailable:
    if (swoRunning && !attached) {
      // What the Cortex-M model's TPIU sent since the last look.
      uint8_t chunk[1024];
      for (size_t got; (got = model.readSerialWireOutput(chunk, sizeof chunk)) > 0;)
        swo.insert(swo.end(), chunk, chunk + got);
    }
    swoAnnounced = uint32_t(std::min<size_t>(swo.size(), swoBuffer));
    put32(swoAnnounced);
    break;
  case ZC_SWORead:
    for (uint32_t i = 0; i < swoAnnounced && !swo.empty(); ++i) {
      put8(swo.front());
      swo.pop_front();
    }
    swoAnnounced = 0;
    break;
  default:
    refused = true;
    break;
  }
  (void)n;
}

void ZephConnectDeviceModel::coreGroup(const uint8_t *r)
{
  ARMDOperations &o = engine.operations;
  ARMDState *s = &engine;
  const bool a = r[0] <= ZC_ARReadWords;
  if (!(capabilities & (a ? ZC_CapCortexAR : ZC_CapARM11))) {
    refused = true;
    return;
  }
  switch (r[0]) {
  case ZC_ARM11Execute: o.ARMD_arm11ExecuteInstruction(s, le32(r + 1)); return;
  case ZC_ARM11ReadRegister: {
    uint32_t v = 0;
    o.ARMD_arm11ReadRegister(s, int(le32(r + 1)), &v);
    put32(v);
    return;
  }
  case ZC_ARM11WriteRegister: o.ARMD_arm11WriteRegister(s, int(le32(r + 1)), le32(r + 5)); return;
  case ZC_ARReadRegister: {
    uint32_t v = 0;
    const int result = o.ARMD_arReadRegister(s, int(le32(r + 1)), &v);
    put32(v);
    put32(uint32_t(result));
    return;
  }
  case ZC_ARWriteRegister: put32(uint32_t(o.ARMD_arWriteRegister(s, int(le32(r + 1)), le32(r + 5)))); return;
  case ZC_ARReadRegisters: case ZC_ARM11ReadRegisters: {
    uint32_t regs[18] = {};
    const uint32_t mask = le32(r + 1) & 0x7FFF;
    const int result = r[0] == ZC_ARReadRegisters ? o.ARMD_arReadRegisters(s, mask, regs)
                                                  : o.ARMD_arm11ReadRegisters(s, mask, regs);
    put32(uint32_t(result));
    putBytes(regs, sizeof regs);
    return;
  }
  default:
    break;
  }
  // Memory: write and read of bytes, halfwords and words in turn.
  const int index = a ? r[0] - ZC_ARWriteBytes : r[0] - ZC_ARM11WriteBytes;
  const bool write = index % 2 == 0;
  const int size = 1 << (index / 2);
  const uint32_t address = le32(r + 1);
  const uint32_t count = le32(r + 5);
  if (count > 65536) {
    refused = true;
    return;
  }
  std::vector<uint8_t> data(size_t(count) * size_t(size) + 4);
  if (write)
    std::memcpy(data.data(), r + 9, size_t(count) * size_t(size));
  int result;
  uint8_t *b = data.data();
  auto *h = reinterpret_cast<uint16_t *>(b);
  auto *w = reinterpret_cast<uint32_t *>(b);
  const int n = int(count);
  if (a) {
    result = size == 1 ? (write ? o.ARMD_arWriteBytes(s, address, n, b) : o.ARMD_arReadBytes(s, address, n, b))
           : size == 2 ? (write ? o.ARMD_arWriteHalfwords(s, address, n, h) : o.ARMD_arReadHalfwords(s, address, n, h))
                       : (write ? o.ARMD_arWriteWords(s, address, n, w) : o.ARMD_arReadWords(s, address, n, w));
  } else {
    result = size == 1 ? (write ? o.ARMD_arm11WriteBytes(s, address, n, b) : o.ARMD_arm11ReadBytes(s, address, n, b))
           : size == 2 ? (write ? o.ARMD_arm11WriteHalfwords(s, address, n, h)
                                : o.ARMD_arm11ReadHalfwords(s, address, n, h))
                       : (write ? o.ARMD_arm11WriteWords(s, address, n, w) : o.ARMD_arm11ReadWords(s, address, n, w));
  }
  if (!write)
    putBytes(data.data(), size_t(count) * size_t(size));
  put32(uint32_t(result));
}
