/*
 * Drives a Cortex-A/R core over an ADIv5 port on which one access port selection serves three
 * uses: the debug block in bank 0, its transfer registers in bank 1, and system memory through the
 * default access port. apbBank0Mode and bank1Mode record the current use, and the enter methods
 * switch only when it changes. Cache maintenance around a bus access runs on the halted core, so
 * it has to finish before enterAHB selects the bus. Core operations go to the adapter's table or
 * to the base class, as adapterRunsCoreSequences decides.
 */
#include "TarvikARMv7ARDebugInterface.h"

#include <algorithm>
#include <cstring>

#include "HException.h"

// The ADIv5 base is declared first and so is already constructed when the second base receives
// this as its way to the debug registers.
TarvikARMv7ARDebugInterface::TarvikARMv7ARDebugInterface(ARMDState *state, TarvikADIv5DebugInterface::Host adiHost,
                                                         ARMv7ARDebugInterface::Host host)
    : TarvikADIv5DebugInterface(state, std::move(adiHost)), ARMv7ARDebugInterface(this, std::move(host))
{
}

void TarvikARMv7ARDebugInterface::connect(bool open, bool assertReset)
{
  TarvikADIv5DebugInterface::connect(open, assertReset);
  // The discovery left the default access port selected.
  apbBank0Mode = bank1Mode = false;
  // Identification comes after the flags are cleared, because it must not rely on a selection
  // remembered from an earlier connection.
  if (open)
    ARMv7ARDebugInterface::identify(true);
}

void TarvikARMv7ARDebugInterface::resetDebugInterface()
{
  armdState->operations.ARMD_resetDebugPort(armdState);
  // A selection remembered from before the reset must not be relied on; with both flags clear the
  // next debug access selects its access port again.
  apbBank0Mode = bank1Mode = false;
}

// ---- The debug block ---------------------------------------------------------------------

void TarvikARMv7ARDebugInterface::enterAPBBank0()
{
  if (apbBank0Mode)
    return;
  // With no separate APB-AP, apbBank0Mode stays false: the default selection already serves the
  // debug block, and only a leftover bank 1 selection has to be undone.
  if (apbAPNumber == -1) {
    // The debug block sits behind the default access port.
    if (bank1Mode)
      selectDefaultAP();
    bank1Mode = false;
    return;
  }
  armdState->operations.ARMD_selectAP(armdState, apbAPNumber, 0);
  apbBank0Mode = true;
  bank1Mode = false;
}

void TarvikARMv7ARDebugInterface::enterAHB()
{
  // Both flags clear means that the default access port is selected, so there is nothing to send.
  if (!apbBank0Mode && !bank1Mode)
    return;
  selectDefaultAP();
  apbBank0Mode = bank1Mode = false;
}

void TarvikARMv7ARDebugInterface::enterBank1()
{
  if (bank1Mode)
    return;
  // The APB-AP wins, then the AHB-AP, then access port 0: with APB -1 and AHB 2 this gives 2, with
  // both at -1 it gives 0.
  const int ap = apbAPNumber >= 0 ? apbAPNumber : ahbAPNumber < 0 ? 0 : ahbAPNumber;
  ARMDOperations &o = armdState->operations;
  // TAR is a bank 0 register, so bank 0 is selected to aim it and bank 1 only afterwards.
  // bank1Mode is set last, so a throw on the way makes the next call repeat the whole setup.
  o.ARMD_selectAP(armdState, ap, 0);
  apbBank0Mode = false;
  if (o.ARMD_writePortRegister(armdState, 0x4, coreDebugBase + 0x80) != 1) // TAR
    throw HException("Failed to writeBank1DebugRegister");
  o.ARMD_selectAP(armdState, ap, 1);
  bank1Mode = true;
}

uint32_t TarvikARMv7ARDebugInterface::readBank1DebugRegister(int index)
{
  enterBank1();
  uint32_t value = 0;
  // The index must be one of the four registers starting at DBGDTRRX, as the window is 16 bytes
  // wide. DBGDSCR, two places on, gives (2) * 4 = 0x8.
  if (armdState->operations.ARMD_readPortRegister(armdState, (index - DBGDTRRX) * 4, 1, &value) != 1)
    throw HException("Failed to readBank1DebugRegister");
  return value;
}

void TarvikARMv7ARDebugInterface::writeBank1DebugRegister(int index, uint32_t value)
{
  enterBank1();
  if (armdState->operations.ARMD_writePortRegister(armdState, (index - DBGDTRRX) * 4, value) != 1)
    throw HException("Failed to writeBank1DebugRegister");
}

bool TarvikARMv7ARDebugInterface::readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  enterAPBBank0();
  return armdState->operations.ARMD_memReadWords(armdState, address, int(count), buffer) == int(count);
}

bool TarvikARMv7ARDebugInterface::writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  enterAPBBank0();
  return armdState->operations.ARMD_memWriteWords(armdState, address, int(count), data) == int(count);
}

bool TarvikARMv7ARDebugInterface::readDebugFIFO(uint32_t address, uint32_t count, uint32_t *buffer)
{
  enterAPBBank0();
  // The address stays fixed, so each of the count words is another read of the same register. A
  // short count is reported as failure.
  return armdState->operations.ARMD_memReadWordsNoIncrement(armdState, address, int(count), buffer) == int(count);
}

uint32_t TarvikARMv7ARDebugInterface::baseRegister()
{
  if (apbAPNumber == -1)
    return TarvikADIv5DebugInterface::baseRegister();
  uint32_t base = 0;
  // The access port number goes in the top byte: access port 1 gives 0x010000F8. The flags are
  // cleared before ok is tested, so they also match the selection when this throws.
  const bool ok = readAPRegister(uint32_t(apbAPNumber) << 24 | 0xF8, base);
  apbBank0Mode = bank1Mode = false; // the read put the default selection back
  if (!ok)
    throw HException("Cannot get debug register");
  return base;
}

// ---- Path choice -----------------------------------------------------------------------------

bool TarvikARMv7ARDebugInterface::useAHBRegion(uint32_t mask, bool ranged, uint32_t start, uint32_t length)
{
  // Both bounds are inclusive, which lets a region end at 0xFFFFFFFF. A start of 0x20000000 with
  // length 0x1000 gives a last address of 0x20000FFF.
  AHBRegion r{mask, ranged ? start : 0, ranged ? start + length - 1 : 0xFFFFFFFFu};
  if (ranged && length == 0)
    return true; // an empty region holds no address
  // A region with known bounds keeps its place in the list and new ones go to the end. As
  // usesSystemBus takes the first match, a whole-space region entered first hides every region
  // added after it.
  for (AHBRegion &old : regions)
    if (old.first == r.first && old.last == r.last) {
      old.mask = mask;
      return true;
    }
  regions.push_back(r);
  return true;
}

bool TarvikARMv7ARDebugInterface::setDebugInterfaceProperty(const QString &name, uint32_t value)
{
  if (name == QLatin1String("use_adiv5_AHB"))
    return useAHBRegion(value, false, 0, 0);
  if (name == QLatin1String("set_adiv5_AHB_ap_num")) {
    // 0xFFFFFFFF becomes -1, the value that stands for no such access port.
    ahbAPNumber = int(value);
    apbBank0Mode = bank1Mode = false;
    return true;
  }
  if (name == QLatin1String("set_adiv5_APB_ap_num")) {
    apbAPNumber = int(value);
    // With apbBank0Mode cleared, the next debug block access selects the new number instead of
    // trusting the old selection.
    apbBank0Mode = bank1Mode = false;
    return true;
  }
  if (name == QLatin1String("set_adiv5_CSYSPWRUP")) {
    systemPowerUp = value != 0;
    return true;
  }
  if (name == QLatin1String("max_ap_num")) {
    maxAPNumber = int(value);
    return true;
  }
  return ARMv7ARDebugInterface::setDebugInterfaceProperty(name, value);
}

bool TarvikARMv7ARDebugInterface::usesSystemBus(uint32_t address, uint32_t unitSize) const
{
  // An AHB-AP that is also the debug block's access port reaches the
  // debug bus, not the system's memory.
  if (ahbAPNumber == -1 || apbAPNumber == -1 || ahbAPNumber == apbAPNumber)
    return false;
  // The unit size doubles as its own mask bit: a mask of 5 admits bytes (1) and words (4), and
  // sends halfwords (2) through the core. An address in no region uses the bus at any size.
  for (const AHBRegion &r : regions)
    if (address >= r.first && address <= r.last)
      return (r.mask & unitSize) != 0;
  return true;
}

// ---- The AHB-AP path and its cache upkeep --------------------------------------------------------

namespace {
enum : uint32_t { lineBytes = 32, SCTLR_C = 1u << 2, SCTLR_I = 1u << 12 };
}

void TarvikARMv7ARDebugInterface::eachLine(uint32_t address, uint32_t length, int crm, int op2)
{
  const uint32_t first = address & ~(lineBytes - 1);
  const uint32_t last = (address + length - 1) & ~(lineBytes - 1);
  // The end test is for equality and comes before the increment, so a range that ends in the
  // topmost line stops there instead of wrapping to 0.
  for (uint32_t line = first;; line += lineBytes) {
    writeCP15(7, crm, 0, op2, line);
    if (line == last)
      break;
  }
}

void TarvikARMv7ARDebugInterface::beforeAHBRead(uint32_t address, uint32_t length)
{
  // CP15 access and injected instructions need a core in Debug state.
  if (!haltedInDebugState())
    return;
  uint32_t sctlr = 0;
  readCP15(1, 0, 0, 0, sctlr);
  if (!(sctlr & SCTLR_C))
    return;
  // Dirty lines reach memory before the bus reads it.
  eachLine(address, length, 10, 1);
  executeARMInstruction(0xF57FF04Fu); // dsb
}

// Returns the SCTLR value for afterAHBWrite, so that it need not be read again. The 0 returned for
// a running core has the instruction cache bit clear and makes that later step do nothing.
uint32_t TarvikARMv7ARDebugInterface::beforeAHBWrite(uint32_t address, uint32_t length)
{
  if (!haltedInDebugState())
    return 0;
  uint32_t sctlr = 0;
  readCP15(1, 0, 0, 0, sctlr);
  if (sctlr & SCTLR_C) {
    // Cleaned (the line's other bytes are kept) and dropped, so that the
    // core reads what the bus writes.
    eachLine(address, length, 14, 1);
    executeARMInstruction(0xF57FF04Fu);
  }
  return sctlr;
}

void TarvikARMv7ARDebugInterface::afterAHBWrite(uint32_t address, uint32_t length, uint32_t sctlr)
{
  if (!haltedInDebugState() || !(sctlr & SCTLR_I))
    return;
  // The instruction cache lines go only after the new bytes are in memory. The dsb then waits for
  // the invalidation to complete, and the isb discards instructions the core had already fetched.
  eachLine(address, length, 5, 1);
  writeCP15(7, 5, 0, 6, 0);           // branch predictor
  executeARMInstruction(0xF57FF04Fu); // dsb
  executeARMInstruction(0xF57FF06Fu); // isb
}

bool TarvikARMv7ARDebugInterface::readSystemBus(uint32_t address, uint32_t length, uint8_t *buffer, uint32_t unitSize)
{
  if (length == 0)
    return true;
  // Must precede enterAHB: the maintenance goes through the debug block and would leave that
  // selected for the transfer.
  beforeAHBRead(address, length);
  enterAHB();
  // Halfword transfers need an even address and an even length; other unitSize 2 requests fall
  // through to the general path. Each halfword is split low byte first, so 0x1234 is stored as
  // 0x34, 0x12.
  if (unitSize == 2 && !(address & 1) && !(length & 1)) {
    std::vector<uint16_t> h(length / 2);
    const bool ok = readHalfwordsAP(address, length / 2, h.data(), false);
    for (uint32_t i = 0; i < length / 2; ++i) {
      buffer[2 * i] = uint8_t(h[i]);
      buffer[2 * i + 1] = uint8_t(h[i] >> 8);
    }
    return ok;
  }
  // The test is made once, with the start address, and settles the access size for the whole
  // range.
  if (unitSize == 1 && !usesSystemBus(address, 4)) {
    // Where the bus takes no words, byte by byte.
    return readBytesAP(address, length, buffer);
  }
  return readMemoryAP(address, length, buffer, bigEndian());
}

bool TarvikARMv7ARDebugInterface::writeSystemBus(uint32_t address, uint32_t length, const uint8_t *data,
                                                  uint32_t unitSize)
{
  if (length == 0)
    return true;
  const uint32_t sctlr = beforeAHBWrite(address, length);
  enterAHB();
  bool ok;
  if (unitSize == 2 && !(address & 1) && !(length & 1)) {
    std::vector<uint16_t> h(length / 2);
    for (uint32_t i = 0; i < length / 2; ++i)
      h[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
    ok = writeHalfwordsAP(address, length / 2, h.data(), false);
  } else if (unitSize == 1 && !usesSystemBus(address, 4)) {
    ok = writeBytesAP(address, length, data);
  } else {
    ok = writeMemoryAP(address, length, data, bigEndian());
  }
  // Runs even when the transfer failed, because part of the data may already have reached memory.
  // The result is kept in ok across it.
  afterAHBWrite(address, length, sctlr);
  return ok;
}

// ---- The core through the adapter's Cortex-A/R operations ----------------------------------------

bool TarvikARMv7ARDebugInterface::adapterRunsCoreSequences() const
{
  // The default function is learned once by filling a scratch state with the engine's defaults.
  // Only the ARMD_arReadRegister entry is compared, and it stands for the whole group, so an
  // adapter that replaces it has to supply the other ar operations as well.
  static const auto engineDefault = [] {
    ARMDState d;
    ARMD_initDefaultOperations(&d);
    return d.operations.ARMD_arReadRegister;
  }();
  const auto row = armdState->operations.ARMD_arReadRegister;
  return row && row != engineDefault;
}

void TarvikARMv7ARDebugInterface::executeARMInstruction(uint32_t opcode)
{
  if (!adapterRunsCoreSequences()) {
    ARMv7ARDebugInterface::executeARMInstruction(opcode);
    return;
  }
  writeBank1DebugRegister(DBGITR, opcode);
  // Completion is polled at most 100 times, so a core that never finishes the instruction ends in
  // an exception rather than a hang.
  for (int tries = 0; tries < 100; ++tries)
    if (readBank1DebugRegister(DBGDSCR) & (1u << 24)) // InstrCompl_l
      return;
  throw HException("Failed to executeARMInstruction");
}

uint32_t TarvikARMv7ARDebugInterface::readARMRegister(int n)
{
  if (!adapterRunsCoreSequences())
    return ARMv7ARDebugInterface::readARMRegister(n);
  enterBank1();
  uint32_t value = 0;
  if (armdState->operations.ARMD_arReadRegister(armdState, n, &value) != 1)
    throw HException("Failed to readARMRegister");
  return value;
}

void TarvikARMv7ARDebugInterface::writeARMRegister(int n, uint32_t value)
{
  if (!adapterRunsCoreSequences()) {
    ARMv7ARDebugInterface::writeARMRegister(n, value);
    return;
  }
  enterBank1();
  if (armdState->operations.ARMD_arWriteRegister(armdState, n, value) != 1)
    throw HException("Failed to writeARMRegister");
}

void TarvikARMv7ARDebugInterface::readARMRegisters(uint32_t mask, uint32_t *out)
{
  if (!adapterRunsCoreSequences()) {
    ARMv7ARDebugInterface::readARMRegisters(mask, out);
    return;
  }
  enterBank1();
  // Room for the 18 slots an adapter may answer.
  uint32_t regs[18] = {};
  // Only r0 to r14 can be asked for here; bit 15 and above are masked off. Results land at their
  // register number and other entries of out stay untouched: mask 0x4001 fills out[0] and out[14].
  if (armdState->operations.ARMD_arReadRegisters(armdState, mask & 0x7FFFu, regs) == -1)
    throw HException("Failed to save registers");
  for (int i = 0; i < 15; ++i)
    if (mask >> i & 1)
      out[i] = regs[i];
}

bool TarvikARMv7ARDebugInterface::clearStickyAborts()
{
  // Bits 6 and 7 are the sticky synchronous and asynchronous abort flags. Left set, they would
  // make the next memory operation look failed too.
  if (!(readBank1DebugRegister(DBGDSCR) & 0xC0u))
    return true;
  writeCoreDebugRegister(DBGDRCR, 4);
  return false;
}

template <typename Op> bool TarvikARMv7ARDebugInterface::coreMemory(Op op)
{
  try {
    enterBank1();
    const bool moved = op();
    // clearStickyAborts stands on the left so that it runs even when op moved too little; with the
    // operands swapped, a short transfer would leave the aborts set.
    return clearStickyAborts() && moved;
  } catch (const HException &) {
    return false;
  }
}

bool TarvikARMv7ARDebugInterface::readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  if (!adapterRunsCoreSequences())
    return ARMv7ARDebugInterface::readMemoryWords(address, count, buffer);
  if (count == 0)
    return true;
  const bool ok = coreMemory([&] {
    return armdState->operations.ARMD_arReadWords(armdState, address, int(count), buffer) == int(count);
  });
  // The whole buffer is overwritten, including words that did arrive, so partial data cannot pass
  // for a good read.
  if (!ok)
    std::fill(buffer, buffer + count, 0xFEFEFEFEu);
  return ok;
}

bool TarvikARMv7ARDebugInterface::writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data)
{
  if (!adapterRunsCoreSequences())
    return ARMv7ARDebugInterface::writeMemoryWords(address, count, data);
  if (count == 0)
    return true;
  return coreMemory([&] {
    return armdState->operations.ARMD_arWriteWords(armdState, address, int(count), data) == int(count);
  });
}

bool TarvikARMv7ARDebugInterface::readMemoryBytes(uint32_t address, uint32_t count, uint8_t *buffer)
{
  if (!adapterRunsCoreSequences())
    return ARMv7ARDebugInterface::readMemoryBytes(address, count, buffer);
  if (count == 0)
    return true;
  const bool ok = coreMemory([&] {
    return armdState->operations.ARMD_arReadBytes(armdState, address, int(count), buffer) == int(count);
  });
  if (!ok)
    std::fill(buffer, buffer + count, uint8_t(0xFE));
  return ok;
}

bool TarvikARMv7ARDebugInterface::writeMemoryBytes(uint32_t address, uint32_t count, const uint8_t *data)
{
  if (!adapterRunsCoreSequences())
    return ARMv7ARDebugInterface::writeMemoryBytes(address, count, data);
  if (count == 0)
    return true;
  return coreMemory([&] {
    return armdState->operations.ARMD_arWriteBytes(armdState, address, int(count), data) == int(count);
  });
}
