#include "ZephConnectDeviceModel.h"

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
    return 1;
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
  case ZC_Status: put32(0); break;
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
  default:
    refused = true;
    break;
  }
  (void)n;
}
