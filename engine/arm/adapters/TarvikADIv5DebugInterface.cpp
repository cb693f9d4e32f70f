#include "TarvikADIv5DebugInterface.h"

#include <QElapsedTimer>
#include <cstring>
#include <vector>

#include "HException.h"

TarvikADIv5DebugInterface::TarvikADIv5DebugInterface(ARMDState *state, Host h) : armdState(state), host(std::move(h)) {}

uint32_t TarvikADIv5DebugInterface::idcode()
{
  ops().ARMD_scanIR(armdState, 14);
  return ops().ARMD_readDR32(armdState);
}

void TarvikADIv5DebugInterface::connect(bool open, bool assertReset)
{
  ARMDState *s = armdState;
  minimalDP = false;
  ops().ARMD_setNSRST(s, assertReset ? 0 : 1);
  ops().ARMD_setNTRST(s, 1);
  if (s->swdMode()) {
    if (!ops().ARMD_selectProtocol(s, 1))
      throw HException("SWD adapter not detected");
    ops().ARMD_resetDebugPort(s);
    if (open) {
      ops().ARMD_selectPort(s, 0);
      uint32_t id = 0;
      if (!ops().ARMD_readPortRegister(s, 0, 1, &id))
        id = 0;
      minimalDP = (id >> 16) & 1;
      lastIdcode = id;
      logIdcode(id);
    }
    powerUpDebugPort();
    discoverAPs();
    return;
  }
  if (!open) {
    ops().ARMD_selectProtocol(s, 0);
    ops().ARMD_resetDebugPort(s);
    return;
  }
  uint32_t id = 0;
  for (int i = 0; i < 9; ++i) {
    if (host.resetForConnect)
      host.resetForConnect();
    ops().ARMD_resetTAP(s);
    ops().ARMD_runTestIdle(s);
    id = idcode();
    if (id != 0 && id != 0xFFFFFFFFu)
      break;
  }
  lastIdcode = id;
  if (host.beginStatus)
    host.beginStatus(QStringLiteral("Connecting target interface"));
  logIdcode(id);
  powerUpDebugPort();
  discoverAPs();
  if (host.endStatus)
    host.endStatus();
}

void TarvikADIv5DebugInterface::powerUpDebugPort()
{
  ARMDState *s = armdState;
  ops().ARMD_selectPort(s, 0);
  writeDPRegister(4, systemPowerUp ? 0x50000032u : 0x10000032u);
  if (s->swdMode())
    writeDPRegister(0, 0x1F);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const uint32_t stat = readDPRegister(4, 1);
    if ((stat & (1u << 29)) && (!systemPowerUp || (stat & (1u << 31)))) {
      ops().ARMD_selectAP(s, 0, 0);
      return;
    }
    if (clock.elapsed() > 1000)
      throw HException("Cannot power up debug port");
  }
}

void TarvikADIv5DebugInterface::logIdcode(uint32_t id)
{
  QString line = QString::asprintf("IDCODE 0x%08x ", id);
  // ARM's debug ports carry ARM's JEP106 code (0x23B) in bits 11:1; an
  // IDCODE without it is some other TAP (an ARM7 or ARM9 core, a CPLD).
  if (((id >> 12) & 0xFFFF) == 0xBA00)
    line += QStringLiteral("JTAG-DP ");
  else if ((id & 0xFFFu) == 0x477u)
    line += QString::asprintf("SW-DP VERSION %d", int((id >> 12) & 0xF));
  else
    line += QStringLiteral("is not an ARM debug port");
  if (host.logText)
    host.logText(line);
}

void TarvikADIv5DebugInterface::discoverAPs()
{
  for (int ap = 0; ap < maxAPNumber; ++ap) {
    uint32_t idr = 0;
    if (!readAPRegister(uint32_t(ap) << 24 | 0xFC, idr) || idr == 0)
      break;
    QString line = QString::asprintf("AP %d 0x%08x ", ap, idr);
    bool memAP = true, ahb = false;
    switch (idr & 0xFFFFFFF) {
    case 0x4770011: line += QStringLiteral("AHB-AP "); ahb = true; break;
    case 0x4770021: line += QStringLiteral("AHB-AP for CM0 "); ahb = true; break;
    case 0x4770031: line += QStringLiteral("AHB-AP for CM0+ "); ahb = true; break;
    case 0x4770041: line += QStringLiteral("AHB-AP for CM7 "); ahb = true; break;
    case 0x4770001: line += QStringLiteral("AHB-AP "); ahb = true; break;
    case 0x4770002:
      line += QStringLiteral("APB-AP ");
      if (apbAPNumber == -1)
        apbAPNumber = ap;
      break;
    case 0x4760010: line += QStringLiteral("JTAG-AP "); memAP = false; break;
    default:
      memAP = false;
      line += QString::asprintf("JEP 106 code = 0x%x 0x%x Class %s ID 0x%x ", (idr >> 24) & 0xF, (idr >> 17) & 0x7F,
                                (idr & 0x10000) ? "MEM-AP" : "not a MEM-AP", idr & 0xFF);
      break;
    }
    if (ahb && ahbAPNumber == -1)
      ahbAPNumber = ap;
    line += QString::asprintf("Rev %d", int(idr >> 28));
    const bool known = ahb || (idr & 0xFFFFFFF) == 0x4770002;
    if (memAP && known) {
      uint32_t cfg = 0;
      if (readAPRegister(uint32_t(ap) << 24 | 0xF4, cfg))
        line += (cfg & 1) ? QStringLiteral(" Big Endian") : QStringLiteral(" Little Endian");
    }
    if (host.logText)
      host.logText(line);
  }
}

uint32_t TarvikADIv5DebugInterface::readDPRegister(int reg, int flag)
{
  uint32_t value = 0;
  if (!ops().ARMD_readPortRegister(armdState, reg, flag, &value))
    throw HException("Cannot get debug register");
  return value;
}

void TarvikADIv5DebugInterface::writeDPRegister(int reg, uint32_t value)
{
  if (!ops().ARMD_writePortRegister(armdState, reg, value))
    throw HException("Cannot set debug register");
}

bool TarvikADIv5DebugInterface::readAPRegister(uint32_t address, uint32_t &out)
{
  ops().ARMD_selectAP(armdState, int(address >> 24), int((address >> 4) & 0xF));
  const int ok = ops().ARMD_readPortRegister(armdState, int(address & 0xC), 1, &out);
  if (ahbAPNumber != -1)
    selectDefaultAP();
  else
    ops().ARMD_selectAP(armdState, apbAPNumber == -1 ? 0 : apbAPNumber, 0);
  return ok != 0;
}

bool TarvikADIv5DebugInterface::writeAPRegister(uint32_t address, uint32_t value)
{
  ops().ARMD_selectAP(armdState, int(address >> 24), int((address >> 4) & 0xF));
  const int ok = ops().ARMD_writePortRegister(armdState, int(address & 0xC), value);
  if (ahbAPNumber != -1)
    selectDefaultAP();
  else
    ops().ARMD_selectAP(armdState, apbAPNumber == -1 ? 0 : apbAPNumber, 0);
  return ok != 0;
}

void TarvikADIv5DebugInterface::selectDefaultAP() { ops().ARMD_selectAP(armdState, ahbAPNumber < 0 ? 0 : ahbAPNumber, 0); }

void TarvikADIv5DebugInterface::reselectAPAccess()
{
  if (!armdState->swdMode())
    ops().ARMD_scanIR(armdState, 11);
}

template <typename T, typename Op>
bool TarvikADIv5DebugInterface::transferLoop(uint32_t address, uint32_t n, T *buffer, Op op, bool write)
{
  QElapsedTimer clock;
  clock.start();
  while (n > 0) {
    const int done = op(address, int(n), buffer);
    if (done < 0) {
      // The engine saw an error: the caller learns of it, and the bytes
      // not read read as 0xFE.
      if (!write)
        std::memset(const_cast<std::remove_const_t<T> *>(buffer), 0xFE, n * sizeof(T));
      return false;
    }
    if (uint32_t(done) >= n)
      return true;
    address += uint32_t(done) * sizeof(T);
    buffer += done;
    n -= uint32_t(done);
    if (clock.elapsed() > host.memoryAccessTimeout)
      throw HException(write ? "Memory write operation timed out" : "Memory read operation timed out");
  }
  return true;
}

namespace {
template <typename T> T swapped(T v)
{
  T r = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    r = T(r << 8 | ((v >> (8 * i)) & 0xFF));
  return r;
}
} // namespace

bool TarvikADIv5DebugInterface::writeBytesAP(uint32_t address, uint32_t n, const uint8_t *data)
{
  return transferLoop(address, n, data,
                      [this](uint32_t a, int c, const uint8_t *b) { return ops().ARMD_memWriteBytes(armdState, a, c, b); }, true);
}

bool TarvikADIv5DebugInterface::readBytesAP(uint32_t address, uint32_t n, uint8_t *buffer)
{
  return transferLoop(address, n, buffer,
                      [this](uint32_t a, int c, uint8_t *b) { return ops().ARMD_memReadBytes(armdState, a, c, b); }, false);
}

bool TarvikADIv5DebugInterface::writeHalfwordsAP(uint32_t address, uint32_t n, const uint16_t *data, bool swap)
{
  std::vector<uint16_t> tmp(data, data + n);
  if (swap)
    for (auto &v : tmp)
      v = swapped(v);
  return transferLoop(address, n, static_cast<const uint16_t *>(tmp.data()),
                      [this](uint32_t a, int c, const uint16_t *b) { return ops().ARMD_memWriteHalfwords(armdState, a, c, b); }, true);
}

bool TarvikADIv5DebugInterface::readHalfwordsAP(uint32_t address, uint32_t n, uint16_t *buffer, bool swap)
{
  const bool ok = transferLoop(address, n, buffer,
                               [this](uint32_t a, int c, uint16_t *b) { return ops().ARMD_memReadHalfwords(armdState, a, c, b); }, false);
  if (swap)
    for (uint32_t i = 0; i < n; ++i)
      buffer[i] = swapped(buffer[i]);
  return ok;
}

bool TarvikADIv5DebugInterface::writeWordsAP(uint32_t address, uint32_t n, const uint32_t *data, bool swap)
{
  std::vector<uint32_t> tmp(data, data + n);
  if (swap)
    for (auto &v : tmp)
      v = swapped(v);
  return transferLoop(address, n, static_cast<const uint32_t *>(tmp.data()),
                      [this](uint32_t a, int c, const uint32_t *b) { return ops().ARMD_memWriteWords(armdState, a, c, b); }, true);
}

bool TarvikADIv5DebugInterface::readWordsAP(uint32_t address, uint32_t n, uint32_t *buffer, bool swap)
{
  const bool ok = transferLoop(address, n, buffer,
                               [this](uint32_t a, int c, uint32_t *b) { return ops().ARMD_memReadWords(armdState, a, c, b); }, false);
  if (swap)
    for (uint32_t i = 0; i < n; ++i)
      buffer[i] = swapped(buffer[i]);
  return ok;
}

bool TarvikADIv5DebugInterface::readPartialWord(uint32_t address, uint32_t n, uint8_t *buffer, bool bigEndian)
{
  uint32_t word = 0;
  if (ops().ARMD_memReadWords(armdState, address & ~3u, 1, &word) != 1) {
    std::memset(buffer, 0xFE, n);
    return false;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t lane = (address & 3) + k;
    buffer[k] = uint8_t(bigEndian ? word >> (24 - 8 * lane) : word >> (8 * lane));
  }
  return true;
}

bool TarvikADIv5DebugInterface::writePartialWord(uint32_t address, uint32_t n, const uint8_t *data, bool bigEndian)
{
  uint32_t word = 0;
  if (ops().ARMD_memReadWords(armdState, address & ~3u, 1, &word) != 1)
    return false;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t lane = (address & 3) + k;
    const int shift = int(bigEndian ? 24 - 8 * lane : 8 * lane);
    word = (word & ~(0xFFu << shift)) | uint32_t(data[k]) << shift;
  }
  return ops().ARMD_memWriteWords(armdState, address & ~3u, 1, &word) == 1;
}

bool TarvikADIv5DebugInterface::writeMemoryAP(uint32_t address, uint32_t n, const uint8_t *data, bool swap)
{
  bool ok = true;
  if (address & 3) {
    const uint32_t head = std::min<uint32_t>(n, 4 - (address & 3));
    ok = writePartialWord(address, head, data, swap) && ok;
    address += head;
    data += head;
    n -= head;
  }
  if (n >= 4) {
    const uint32_t words = n / 4;
    std::vector<uint32_t> tmp(words);
    std::memcpy(tmp.data(), data, words * 4);
    ok = writeWordsAP(address, words, tmp.data(), swap) && ok;
    address += words * 4;
    data += words * 4;
    n -= words * 4;
  }
  if (n > 0)
    ok = writePartialWord(address, n, data, swap) && ok;
  return ok;
}

bool TarvikADIv5DebugInterface::readMemoryAP(uint32_t address, uint32_t n, uint8_t *buffer, bool swap)
{
  bool ok = true;
  if (address & 3) {
    const uint32_t head = std::min<uint32_t>(n, 4 - (address & 3));
    ok = readPartialWord(address, head, buffer, swap) && ok;
    address += head;
    buffer += head;
    n -= head;
  }
  if (n >= 4) {
    const uint32_t words = n / 4;
    std::vector<uint32_t> tmp(words);
    ok = readWordsAP(address, words, tmp.data(), swap) && ok;
    std::memcpy(buffer, tmp.data(), words * 4);
    address += words * 4;
    buffer += words * 4;
    n -= words * 4;
  }
  if (n > 0)
    ok = readPartialWord(address, n, buffer, swap) && ok;
  return ok;
}

bool TarvikADIv5DebugInterface::verifyMemoryAP(uint32_t address, uint32_t n, const uint8_t *data, bool swap)
{
  uint8_t part[4];
  if (address & 3) {
    const uint32_t head = std::min<uint32_t>(n, 4 - (address & 3));
    if (!readPartialWord(address, head, part, swap) || std::memcmp(part, data, head) != 0)
      return false;
    address += head;
    data += head;
    n -= head;
  }
  if (n >= 4) {
    const uint32_t words = n / 4;
    std::vector<uint32_t> tmp(words);
    std::memcpy(tmp.data(), data, words * 4);
    if (swap)
      for (auto &v : tmp)
        v = swapped(v);
    if (ops().ARMD_memVerifyWords(armdState, address, int(words), tmp.data()) != 1)
      return false;
    address += words * 4;
    data += words * 4;
    n -= words * 4;
  }
  if (n > 0 && (!readPartialWord(address, n, part, swap) || std::memcmp(part, data, n) != 0))
    return false;
  return true;
}

bool TarvikADIv5DebugInterface::readWord(uint32_t address, uint32_t &value)
{
  return ops().ARMD_memReadWords(armdState, address, 1, &value) == 1;
}

bool TarvikADIv5DebugInterface::writeWord(uint32_t address, uint32_t value)
{
  return ops().ARMD_memWriteWords(armdState, address, 1, &value) == 1;
}

bool TarvikADIv5DebugInterface::readBytes(uint32_t address, uint32_t length, uint8_t *buffer)
{
  return readMemoryAP(address, length, buffer, false);
}

bool TarvikADIv5DebugInterface::writeBytes(uint32_t address, uint32_t length, const uint8_t *data)
{
  return writeMemoryAP(address, length, data, false);
}

uint32_t TarvikADIv5DebugInterface::baseRegister()
{
  uint32_t base = 0;
  if (!readAPRegister(uint32_t(ahbAPNumber < 0 ? 0 : ahbAPNumber) << 24 | 0xF8, base))
    throw HException("Cannot get debug register");
  return base;
}

void TarvikADIv5DebugInterface::setSystemReset(bool asserted) { ops().ARMD_setNSRST(armdState, asserted ? 0 : 1); }
