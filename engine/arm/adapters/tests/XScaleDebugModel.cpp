#include "XScaleDebugModel.h"

#include "ARMBaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"
#include "HException.h"

namespace {

constexpr uint32_t DCSR_GE = 1u << 31, DCSR_H = 1u << 30, DCSR_TR = 1u << 16;
// The bits only the JTAG side writes: halt mode and the vector traps.
constexpr uint32_t jtagOnlyBits = DCSR_H | 0x00FF0000u;
constexpr uint32_t moeMask = 0x1Cu;

int parity32(uint32_t v)
{
  v ^= v >> 16;
  v ^= v >> 8;
  v ^= v >> 4;
  v &= 0xF;
  return (0x6996 >> v) & 1;
}

// A data-processing instruction with the S bit that writes the PC (not a
// comparison): the return from an exception mode.
bool returnsWithSPSR(uint32_t word)
{
  if ((word >> 28) == 0xF || (word & 0x0C000000u) != 0)
    return false;
  if (!(word & (1u << 20)) || ((word >> 12) & 0xF) != 15)
    return false;
  const uint32_t opcode = (word >> 21) & 0xF;
  if (opcode >= 8 && opcode <= 11)
    return false;
  // Not a multiply or an extra load/store (bits 7 and 4 set, register form).
  if (!(word & (1u << 25)) && (word & 0x90u) == 0x90u)
    return false;
  return true;
}

} // namespace

class XScaleDebugModel::Machine final : public ARMBaseSimulator
{
public:
  Machine(XScaleDebugModel &m, ARMSimulatorMemoryInterface *memory) : ARMBaseSimulator(memory, v5TE, 28), model(m) {}
  bool fetchWord(uint32_t address, uint32_t &word) override
  {
    if (model.fetch(address, word))
      return true;
    return ARMBaseSimulator::fetchWord(address, word);
  }
  bool fetchHalfword(uint32_t address, uint32_t &halfword) override
  {
    uint32_t w = 0;
    if (model.fetch(address & ~3u, w)) {
      halfword = (address & 2) ? w >> 16 : w & 0xFFFFu;
      return true;
    }
    return ARMBaseSimulator::fetchHalfword(address, halfword);
  }
  int moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                        uint32_t crm) override
  {
    if (model.coprocessorWrite(coproc, crn, crm, value))
      return 1;
    return ARMBaseSimulator::moveToCoprocessor(opc1, crn, value, coproc, opc2, crm);
  }
  int moveFromCoprocessor(uint32_t opc1, uint32_t crn, uint32_t &value, uint32_t coproc, uint32_t opc2,
                          uint32_t crm) override
  {
    if (model.coprocessorRead(coproc, crn, crm, value))
      return 1;
    return ARMBaseSimulator::moveFromCoprocessor(opc1, crn, value, coproc, opc2, crm);
  }
  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override
  {
    ARMBaseSimulator::notifyDataAccess(address, value, size, isRead);
    model.dataAccess(address, size, isRead);
  }
  // In debug state a failed access does not abort: it sets the sticky
  // abort bit and loads 0.
  uint32_t readWord(uint32_t address) override
  {
    if (!model.debugState)
      return ARMBaseSimulator::readWord(address);
    uint32_t v = 0;
    model.stickyAbort(model.memory->readWord(address, &v));
    return v;
  }
  uint32_t readHalfword(uint32_t address) override
  {
    if (!model.debugState)
      return ARMBaseSimulator::readHalfword(address);
    uint16_t v = 0;
    model.stickyAbort(model.memory->readHalfword(address, &v));
    return v;
  }
  uint32_t readByte(uint32_t address) override
  {
    if (!model.debugState)
      return ARMBaseSimulator::readByte(address);
    uint8_t v = 0;
    model.stickyAbort(model.memory->readByte(address, &v));
    return v;
  }
  void writeWord(uint32_t address, uint32_t value) override
  {
    if (!model.debugState)
      return ARMBaseSimulator::writeWord(address, value);
    model.stickyAbort(model.memory->writeWord(address, value));
  }
  void writeHalfword(uint32_t address, uint32_t value) override
  {
    if (!model.debugState)
      return ARMBaseSimulator::writeHalfword(address, value);
    model.stickyAbort(model.memory->writeHalfword(address, value));
  }
  void writeByte(uint32_t address, uint32_t value) override
  {
    if (!model.debugState)
      return ARMBaseSimulator::writeByte(address, value);
    model.stickyAbort(model.memory->writeByte(address, value));
  }
  XScaleDebugModel &model;
};

void XScaleDebugModel::stickyAbort(int accessOK)
{
  if (!accessOK)
    dcsrValue |= 1u << 5;
}

XScaleDebugModel::XScaleDebugModel() : XScaleDebugModel(Options()) {}

XScaleDebugModel::XScaleDebugModel(const Options &options) : FiveBitTap(IDCODE), opts(options)
{
  memory = std::make_unique<ARMSimulatorMemoryRegions>();
  std::vector<std::string> items;
  std::string rest = opts.memory;
  size_t at;
  while ((at = rest.find(';')) != std::string::npos) {
    items.push_back(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  items.push_back(rest);
  std::vector<const char *> argv;
  for (const std::string &item : items)
    argv.push_back(item.c_str());
  if (!memory->initialise(1, int(argv.size()), argv.data()))
    throw HException("XScale model: memory parameter refused");
  sim = std::make_unique<Machine>(*this, memory.get());
  sim->stopOnMemoryError = 0;
  sim->reset();
  sim->running = 1;
}

XScaleDebugModel::~XScaleDebugModel() = default;

ARMBaseSimulator &XScaleDebugModel::machine() { return *sim; }

void XScaleDebugModel::load(uint32_t address, const std::vector<uint8_t> &bytes)
{
  memory->writeBytes(address, uint32_t(bytes.size()), bytes.data());
  sim->emptyPrefetch();
}

void XScaleDebugModel::writeWord(uint32_t address, uint32_t value)
{
  memory->writeWord(address, value);
  sim->emptyPrefetch();
}

uint32_t XScaleDebugModel::readWord(uint32_t address)
{
  uint32_t v = 0;
  memory->readWord(address, &v);
  return v;
}

bool XScaleDebugModel::cacheLine(uint32_t address, uint32_t words[8]) const
{
  const auto it = miniCache.find(address & ~31u);
  if (it == miniCache.end())
    return false;
  for (int i = 0; i < 8; ++i)
    words[i] = it->second[size_t(i)];
  return true;
}

bool XScaleDebugModel::fetch(uint32_t address, uint32_t &word) const
{
  const auto it = miniCache.find(address & ~31u);
  if (it == miniCache.end())
    return false;
  word = it->second[(address >> 2) & 7];
  return true;
}

bool XScaleDebugModel::coprocessorRead(uint32_t coproc, uint32_t crn, uint32_t crm, uint32_t &value)
{
  if (coproc == 14) {
    switch (crn) {
    case 9:
      value = rx;
      rxFull = false;
      return true;
    case 10:
      value = dcsrValue;
      return true;
    case 14:
      value = (rxFull ? 1u << 31 : 0) | (txFull ? 1u << 28 : 0);
      return true;
    default:
      value = 0;
      return true;
    }
  }
  if (coproc == 15 && crn == 14) {
    switch (crm) {
    case 8: value = bp[0]; return true;
    case 9: value = bp[1]; return true;
    case 0: value = bp[2]; return true;
    case 3: value = bp[3]; return true;
    case 4: value = bp[4]; return true;
    default: value = 0; return true;
    }
  }
  return false;
}

bool XScaleDebugModel::coprocessorWrite(uint32_t coproc, uint32_t crn, uint32_t crm, uint32_t value)
{
  if (coproc == 14) {
    if (crn == 8) {
      tx = value;
      txFull = true;
    } else if (crn == 10) {
      dcsrValue = (dcsrValue & (jtagOnlyBits | moeMask)) | (value & ~(jtagOnlyBits | moeMask));
    }
    return true;
  }
  if (coproc == 15 && crn == 14) {
    switch (crm) {
    case 8: bp[0] = value; break;
    case 9: bp[1] = value; break;
    case 0: bp[2] = value; break;
    case 3: bp[3] = value; break;
    case 4: bp[4] = value; break;
    default: break;
    }
    return true;
  }
  // Cache and write-buffer upkeep (c7), TLB upkeep (c8) and the cache
  // lock-down registers (c9) have nothing to do in the model.
  if (coproc == 15 && (crn == 7 || crn == 8 || crn == 9))
    return true;
  return false;
}

void XScaleDebugModel::dataAccess(uint32_t address, uint32_t size, bool isRead)
{
  if (debugState)
    return;
  for (int unit = 0; unit < 2; ++unit) {
    const uint32_t mode = (bp[4] >> (2 * unit)) & 3;
    if (mode == 0)
      continue;
    const bool hitsMode = mode == 2 || (mode == 1 && !isRead) || (mode == 3 && isRead);
    const uint32_t a = bp[2 + unit];
    if (hitsMode && address <= a && a < address + size)
      dataHit = true;
  }
}

void XScaleDebugModel::setNSRST(bool levelHigh)
{
  if (!levelHigh) {
    resetLine = true;
    debugState = false;
    miniCache.clear();
    txFull = rxFull = false;
    sim->reset();
    return;
  }
  const bool wasHeld = inReset();
  resetLine = false;
  if (wasHeld && !inReset())
    leaveReset();
}

void XScaleDebugModel::setNTRST(bool levelHigh)
{
  if (levelHigh)
    return;
  tap = TestLogicReset;
  ir = IDCODE;
  const bool wasHeld = inReset();
  holdReset = externalBreak = breakPending = false;
  if (wasHeld && !inReset())
    leaveReset();
}

void XScaleDebugModel::leaveReset()
{
  sim->reset();
  sim->running = 1;
  debugState = false;
  if ((dcsrValue & DCSR_H) && (dcsrValue & DCSR_TR) && !opts.neverHalts)
    enterDebug(Reset, 0);
}

void XScaleDebugModel::enterDebug(Entry why, uint32_t next)
{
  ARMRegisters &file = sim->registerFile;
  uint32_t *r = file.values;
  for (int i = 0; i < 40; ++i)
    stopFile[i] = r[i];
  for (int i = 0; i < 16; ++i)
    stopRegisters[i] = file.registerValue(i);
  stopRegisters[15] = next;
  stopRegisters[16] = r[16];
  r[29] = next + 4;
  r[30] = r[16];
  r[16] = 0xD7;
  r[15] = sim->vectorBase();
  sim->emptyPrefetch();
  dcsrValue = (dcsrValue & ~moeMask) | (uint32_t(why) << 2);
  debugState = true;
  entry = why;
  breakPending = false;
}

void XScaleDebugModel::advance(uint32_t steps)
{
  uint32_t *r = sim->registerFile.values;
  for (uint32_t i = 0; i < steps && !inReset() && !opts.neverHalts; ++i) {
    const bool thumb = (r[16] & 0x20) != 0;
    const uint32_t pc = r[15] & (thumb ? ~1u : ~3u);
    const bool events = !debugState && !opts.neverHalts && (dcsrValue & DCSR_H);
    if (events && breakPending) {
      enterDebug(ExternalBreak, pc);
      continue;
    }
    uint32_t word = 0;
    if (thumb) {
      uint32_t h = 0;
      if (!fetch(pc & ~3u, h)) {
        uint16_t half = 0;
        memory->readHalfword(pc, &half);
        word = half;
      } else {
        word = (pc & 2) ? h >> 16 : h & 0xFFFFu;
      }
    } else if (!fetch(pc, word)) {
      memory->readWord(pc, &word);
    }
    if (events && (dcsrValue & DCSR_GE)) {
      if (((bp[0] & 1) && (bp[0] & ~1u) == pc) || ((bp[1] & 1) && (bp[1] & ~1u) == pc)) {
        enterDebug(InstructionBreakpoint, pc);
        continue;
      }
      if (thumb ? (word & 0xFF00u) == 0xBE00u : (word & 0xFFF000F0u) == 0xE1200070u) {
        enterDebug(BKPTInstruction, pc);
        continue;
      }
    }
    const bool leaving = debugState && !thumb && returnsWithSPSR(word);
    const uint32_t modeBefore = r[16] & 0x1F;
    dataHit = false;
    sim->running = 1;
    sim->step();
    if (leaving)
      debugState = false;
    // The vector traps: an exception taken while DCSR traps its vector
    // stops before the vector's instruction.
    if (events && !debugState) {
      const uint32_t at = r[15] - sim->vectorBase();
      const uint32_t mode = r[16] & 0x1F;
      static const uint32_t modes[8] = {0x13, 0x1B, 0x13, 0x17, 0x17, 0, 0x12, 0x11};
      if (at < 0x20 && !(at & 3) && at != 0 && at != 0x14 && mode == modes[at / 4] &&
          (mode != modeBefore || at == 8) && (dcsrValue >> (16 + at / 4)) & 1) {
        enterDebug(VectorTrap, r[15]);
        continue;
      }
    }
    if (dataHit && !debugState && events && (dcsrValue & DCSR_GE)) {
      dataHit = false;
      enterDebug(DataBreakpoint, r[15] & ~1u);
    }
  }
}

// ---- The TAP -------------------------------------------------------------------

int XScaleDebugModel::clock(bool tms, bool tdi, bool)
{
  const int sampled = tdoLevel;
  tapClock(tms, tdi);
  return sampled;
}

int XScaleDebugModel::drLength() const
{
  switch (ir) {
  case IDCODE: return 32;
  case SELDCSR: case DBGTX: case DBGRX: return 36;
  case LDIC: return 33;
  default: return 1;
  }
}

void XScaleDebugModel::stateChanged(TapState was)
{
  // DBGTX hands its word over when Capture-DR goes straight on to Shift-DR.
  if (was == CaptureDR && tap == ShiftDR && ir == DBGTX && !bits.empty() && bits[0])
    txFull = false;
}

void XScaleDebugModel::enteredRunTestIdle() { advance(opts.quantum); }

void XScaleDebugModel::captureDR()
{
  bits.assign(size_t(drLength()), 0);
  auto put = [this](uint32_t v, int lsb, int count) {
    for (int i = 0; i < count && lsb + i < int(bits.size()); ++i)
      bits[size_t(lsb + i)] = uint8_t((v >> i) & 1);
  };
  switch (ir) {
  case IDCODE:
    put(pxa255Idcode, 0, 32);
    break;
  case SELDCSR:
    put(0x2, 0, 3);
    put(dcsrValue, 3, 32);
    break;
  case DBGTX:
    put(0x2 | (txFull ? 1u : 0u), 0, 3);
    put(tx, 3, 32);
    break;
  case DBGRX:
    put(0x2 | (rxFull ? 1u : 0u), 0, 3);
    break;
  default:
    break;
  }
}

void XScaleDebugModel::updateDR()
{
  auto get = [this](int lsb, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count && lsb + i < int(bits.size()); ++i)
      v |= uint32_t(bits[size_t(lsb + i)]) << i;
    return v;
  };
  switch (ir) {
  case SELDCSR: {
    const bool wasHeld = inReset();
    holdReset = get(1, 1) != 0;
    const bool brk = get(2, 1) != 0;
    if (brk && !externalBreak && !debugState)
      breakPending = true;
    externalBreak = brk;
    // Global enable is the core's: a scan sets it but does not clear it.
    dcsrValue = (get(3, 32) & ~moeMask) | (dcsrValue & (moeMask | DCSR_GE));
    if (wasHeld && !inReset())
      leaveReset();
    break;
  }
  case DBGRX:
    if (get(35, 1)) {
      rx = get(3, 32);
      rxFull = true;
    }
    break;
  case LDIC:
    if (ldicWordsWanted > 0) {
      const uint32_t word = get(0, 32);
      if (parity32(word) != int(get(32, 1)))
        ldicParityGood = false;
      ldicWords.push_back(word);
      if (--ldicWordsWanted == 0) {
        if (ldicParityGood) {
          miniCache[ldicLine] = ldicWords;
          ++linesLoaded;
        } else {
          ++linesRefused;
        }
        sim->emptyPrefetch();
      }
    } else {
      const uint32_t command = get(0, 6);
      ldicLine = get(6, 27) << 5;
      if (command == 0x3) {
        ldicWordsWanted = 8;
        ldicWords.clear();
        ldicParityGood = true;
      } else if (command == 0x0) {
        miniCache.erase(ldicLine);
        sim->emptyPrefetch();
      }
    }
    break;
  default:
    break;
  }
  if (!inReset())
    advance(opts.quantum);
}
