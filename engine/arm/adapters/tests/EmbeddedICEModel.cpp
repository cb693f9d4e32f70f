/*
 * Models the debug hardware in front of a simulated ARM core, driven one JTAG clock at a time.
 * Each clock shifts a bit and moves the TAP; captures fill the scan register from the model's
 * state, and updates write debug registers, let the running core advance, or latch inputs for a
 * debug clock. In debug state those inputs pass through fetch and decode slots to the execute
 * step, which runs the instruction on the simulator's own registers. A flag, `busMode`, decides
 * whether that instruction's memory accesses go to queues fed by the scan chain or to real memory.
 * Entering debug state empties the pipeline, and a restart either resumes the program or runs one
 * instruction at system speed and comes back.
 */
#include "EmbeddedICEModel.h"

#include "ARMBaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"
#include "HException.h"
#include "SimulatorExceptions.h"

namespace {

// Bit 0 lands in bit 31, so 0x00000001 becomes 0x80000000. The function is its own inverse, which
// is why captures and updates can share it.
uint32_t reverse32(uint32_t v)
{
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i)
    r |= ((v >> i) & 1u) << (31 - i);
  return r;
}

// Counts the low 16 bits and ignores the rest; a register list of 0x8003 gives 3.
int popcount16(uint32_t v)
{
  int n = 0;
  for (int i = 0; i < 16; ++i)
    n += (v >> i) & 1;
  return n;
}

constexpr uint32_t CTRL_DBGRQ = 2, CTRL_INTDIS = 4;
constexpr uint32_t STAT_DBGACK = 1, STAT_DBGRQ = 2, STAT_IFEN = 4, STAT_NMREQ = 8, STAT_TBIT = 16;
constexpr uint32_t W_nRW = 1, W_nOPC = 8, W_CHAIN = 0x40, W_RANGE = 0x80, W_ENABLE = 0x100;
// The ARM9E debug status register's method of entry (bits 9:6).
constexpr uint32_t MOE_UNIT0_BREAK = 1, MOE_UNIT1_BREAK = 2, MOE_BKPT = 3, MOE_VECTOR = 4, MOE_UNIT0_WATCH = 6,
                   MOE_UNIT1_WATCH = 7, MOE_DEBUG_REQUEST = 9, MOE_SYSTEM_SPEED = 11;

} // namespace

// The memory behind the machine: the regions, or the scan chain while an
// instruction executes at debug speed.
class EmbeddedICEModel::Bus final : public ARMSimulatorMemoryInterface
{
public:
  Bus(EmbeddedICEModel &m, ARMSimulatorMemoryRegions &r) : model(m), regions(r) {}
  int initialise(int l, int c, const char *const *a) override { return regions.initialise(l, c, a); }
  int reset() override { return regions.reset(); }
  int erase(uint32_t s, uint32_t e) override { return regions.erase(s, e); }
  int eraseAll() override { return regions.eraseAll(); }
  // On the scan chain the address plays no part: the value joins the queue of stored words, and
  // the access reports success.
  int writeByte(uint32_t a, uint32_t v) override { return model.onBus() ? store(v) : regions.writeByte(a, v); }
  int writeHalfword(uint32_t a, uint32_t v) override { return model.onBus() ? store(v) : regions.writeHalfword(a, v); }
  int writeWord(uint32_t a, uint32_t v) override { return model.onBus() ? store(v) : regions.writeWord(a, v); }
  int readByte(uint32_t a, uint8_t *v) override
  {
    if (!model.onBus())
      return regions.readByte(a, v);
    // A byte load uses up one whole word of the queue and keeps its low byte, whatever the
    // address. An empty queue gives 0, and the load still succeeds.
    uint32_t w = 0;
    model.busLoad(w);
    *v = uint8_t(w);
    return 1;
  }
  int readHalfword(uint32_t a, uint16_t *v) override
  {
    if (!model.onBus())
      return regions.readHalfword(a, v);
    uint32_t w = 0;
    model.busLoad(w);
    *v = uint16_t(w);
    return 1;
  }
  int readWord(uint32_t a, uint32_t *v) override
  {
    if (!model.onBus())
      return regions.readWord(a, v);
    model.busLoad(*v);
    return 1;
  }
  int writeBytes(uint32_t a, uint32_t n, const uint8_t *s) override
  {
    if (!model.onBus())
      return regions.writeBytes(a, n, s);
    uint32_t w = 0;
    // Packs up to four bytes, lowest first, into a single bus word: 11 22 33 44 in hex becomes
    // 0x44332211.
    for (uint32_t i = 0; i < n && i < 4; ++i)
      w |= uint32_t(s[i]) << (8 * i);
    return store(w);
  }
  int readBytes(uint32_t a, uint32_t n, uint8_t *d) override
  {
    if (!model.onBus())
      return regions.readBytes(a, n, d);
    uint32_t w = 0;
    model.busLoad(w);
    for (uint32_t i = 0; i < n; ++i)
      d[i] = i < 4 ? uint8_t(w >> (8 * i)) : 0;
    return 1;
  }
  int pollInterrupt(uint32_t c) override { return regions.pollInterrupt(c); }

private:
  int store(uint32_t v)
  {
    model.busStore(v);
    return 1;
  }
  EmbeddedICEModel &model;
  ARMSimulatorMemoryRegions &regions;
};

class EmbeddedICEModel::Machine final : public ARMBaseSimulator
{
public:
  Machine(EmbeddedICEModel &m, ARMSimulatorMemoryInterface *memory)
      : ARMBaseSimulator(memory, m.opts.arm926 ? v5TE : v4T, m.opts.arm926 ? 8 : 1), model(m)
  {
  }
  // Accesses answered by the scan chain are kept from the watchpoint units; those that reach
  // memory, system-speed ones included, are compared.
  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override
  {
    ARMBaseSimulator::notifyDataAccess(address, value, size, isRead);
    if (!model.onBus())
      model.dataAccess(address, value, size, isRead);
  }
  void pcWritten() override
  {
    ARMBaseSimulator::pcWritten();
    pcWasWritten = true;
  }
  // Stays set once the PC is written, so execute() clears it before each instruction whose outcome
  // it wants to know.
  bool pcWasWritten = false;
  EmbeddedICEModel &model;
};

EmbeddedICEModel::EmbeddedICEModel() : EmbeddedICEModel(Options()) {}

EmbeddedICEModel::EmbeddedICEModel(const Options &options) : opts(options)
{
  memory = std::make_unique<ARMSimulatorMemoryRegions>();
  std::vector<std::string> items;
  // Splits the memory option at its semicolons: "RAM;0x0;0x100000" gives three arguments. The
  // piece after the last semicolon is added too, so there is at least one argument.
  std::string rest = opts.memory;
  size_t at;
  while ((at = rest.find(';')) != std::string::npos) {
    items.push_back(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  items.push_back(rest);
  // The pointers lead into the strings of `items`, so they are taken only once that vector is
  // complete; a later push_back could move the strings and leave them dangling.
  std::vector<const char *> argv;
  for (const std::string &item : items)
    argv.push_back(item.c_str());
  if (!memory->initialise(1, int(argv.size()), argv.data()))
    throw HException("EmbeddedICE model: memory parameter refused");
  // The bus refers to the regions and the machine to the bus, so they are built in this order. The
  // header declares them in the same order, which makes destruction run from the machine back to
  // the regions.
  bus = std::make_unique<Bus>(*this, *memory);
  sim = std::make_unique<Machine>(*this, bus.get());
  sim->stopOnMemoryError = 0;
  sim->reset();
  sim->running = 1;
  // The EmbeddedICE version in the comms control register: 1 on the
  // ARM7TDMI, 6 on the ARM926EJ-S.
  ice[4] = opts.arm926 ? 0x60000000u : 0x10000000u;
}

// Defined here because the unique_ptr members need the complete Bus and Machine types to delete
// them, and the header only declares those.
EmbeddedICEModel::~EmbeddedICEModel() = default;

uint64_t EmbeddedICEModel::instructionsExecuted() const { return sim->cycleCount; }

// Writes to the regions directly, past the bus and the watchpoint units, then drops the
// simulator's prefetch so that the new bytes are what it fetches next.
void EmbeddedICEModel::load(uint32_t address, const std::vector<uint8_t> &bytes)
{
  memory->writeBytes(address, uint32_t(bytes.size()), bytes.data());
  sim->emptyPrefetch();
}

void EmbeddedICEModel::writeWord(uint32_t address, uint32_t value)
{
  memory->writeWord(address, value);
  sim->emptyPrefetch();
}

uint32_t EmbeddedICEModel::readWord(uint32_t address)
{
  // Starts at 0, so a read that stores nothing returns 0.
  uint32_t v = 0;
  memory->readWord(address, &v);
  return v;
}

// Entry 16 of the register file is the CPSR, and 0x20 is its T bit.
bool EmbeddedICEModel::thumb() const { return (sim->registerFile.values[16] & 0x20) != 0; }

// Stored registers are kept as written and cut to their width here. Control, status and comms
// control are put together from live state. An ARM7TDMI stopped in ARM state, with no request
// pending and interrupts enabled, gives a status of 1 + 8 + 4 = 13; an ARM926EJ-S stopped by unit
// 0's breakpoint adds 1 << 6, giving 77.
uint32_t EmbeddedICEModel::iceRegister(int n) const
{
  const uint32_t comms = (ice[4] & 0xF0000000u) | (sim->dccToHostFull ? 2u : 0u) | (sim->dccFromHostFull ? 1u : 0u);
  switch (n) {
  case 0:
    return ice[0] & 0x3F;
  case 1:
    return (debugState ? STAT_DBGACK | STAT_NMREQ : 0) | (dbgrqLine ? STAT_DBGRQ : 0) |
           ((ice[0] & CTRL_INTDIS) ? 0 : STAT_IFEN) | (thumb() ? STAT_TBIT : 0) |
           (opts.arm926 && debugState ? methodOfEntry << 6 : 0);
  case 2:
    return ice[2] & 0xFF;
  case 4:
    return comms;
  case 5: {
    // Looking here leaves the full flag alone; updateDR() clears it once the debugger's read has
    // latched the word.
    return sim->dccToHost;
  }
  case 8: case 9: case 10: case 11: case 16: case 17: case 18: case 19:
    return ice[n];
  case 12: case 20:
    return ice[n] & 0x1FF;
  case 13: case 21:
    return ice[n] & 0xFF;
  default:
    return 0;
  }
}

// ---- The pins ----------------------------------------------------------------------

int EmbeddedICEModel::clock(bool tms, bool tdi, bool)
{
  // The caller gets the level that stood before this clock; what the clock itself shifts out is
  // seen on the next call.
  const int sampled = tdoLevel;
  tapClock(tms, tdi);
  return sampled;
}

void EmbeddedICEModel::setNSRST(bool levelHigh)
{
  // Reset leaves the watchpoint units, vector catch and a pending debug request as they were, so
  // that a debugger can arm them while the core is held. While `resetHeld` is set, advance() does
  // nothing.
  if (!levelHigh) {
    resetHeld = true;
    debugState = false;
    reason = None;
    sim->reset();
    sim->running = 1;
    busMode = false;
  } else if (resetHeld) {
    // Only a release after a low level restarts the core; setting the pin high again does nothing.
    // The flag has to be cleared before advance(), which otherwise would not run.
    resetHeld = false;
    sim->reset();
    sim->running = 1;
    resumeAddress = 0;
    // The core runs from the release of reset, whether or not the
    // debugger looks: a unit or vector catch armed on the reset vector
    // stops it there.
    if (!opts.neverHalts)
      advance(opts.quantum);
  }
}

void EmbeddedICEModel::setNTRST(bool levelHigh)
{
  // Resets the TAP alone: the selected chain, the debug registers and the core keep their state.
  if (!levelHigh) {
    tap = TestLogicReset;
    ir = IDCODE;
  }
}

void EmbeddedICEModel::tapClock(bool tms, bool tdi)
{
  // Shifting goes by the state before the edge, so the last bit, clocked with TMS high on the way
  // out, is still taken. After four clocks the first bit in is bit 0: INTEST (0xC) is sent as 0,
  // 0, 1, 1.
  if (tap == ShiftIR) {
    irShift = (irShift >> 1) | (uint32_t(tdi) << 3);
  } else if (tap == ShiftDR) {
    // The length has to equal the size captureDR() gave `shiftBits`. It does through a whole scan,
    // because the instruction and the chain change only in update states or on a TAP reset.
    const int n = drLength();
    for (int i = 0; i + 1 < n; ++i)
      shiftBits[i] = shiftBits[i + 1];
    shiftBits[n - 1] = tdi ? 1 : 0;
  }
  // Kept so that Run-Test/Idle acts on entry alone: ten idle clocks in a row still make one debug
  // clock or one restart.
  const TapState was = tap;
  tap = nextTapState(tap, tms);
  switch (tap) {
  case TestLogicReset:
    ir = IDCODE;
    break;
  case RunTestIdle:
    // The core takes a debug clock in Run-Test/Idle, with what the last
    // Update-DR of scan chain 1 put on its inputs.
    if (was != RunTestIdle && ir == INTEST && chain == 1 && debugState && chain1Latched)
      debugClock(latchedWord, latchedData, latchedBreakpt);
    if (was != RunTestIdle && ir == RESTART)
      restart();
    break;
  case CaptureIR:
    // The JTAG standard has the two lowest bits capture 01, so a debugger sees a 1 and then a 0
    // come out and can check the wiring.
    irShift = 0x1;
    break;
  case UpdateIR:
    ir = irShift & 0xF;
    break;
  case CaptureDR:
    captureDR();
    break;
  case UpdateDR:
    updateDR();
    break;
  default:
    break;
  }
  // The level follows the register's lowest bit, so bit 0 is already out on entry to a shift
  // state, before anything has moved. Outside the shift states the last level stays.
  if (tap == ShiftIR)
    tdoLevel = int(irShift & 1);
  else if (tap == ShiftDR)
    tdoLevel = shiftBits.empty() ? 0 : shiftBits[0];
}

// Chain 2 holds 32 data bits, 5 address bits and a write bit, 38 in all. Instructions and chains
// that are not modelled get a single bit, as a bypass does.
int EmbeddedICEModel::drLength() const
{
  switch (ir) {
  case IDCODE:
    return 32;
  case SCAN_N:
    return opts.arm926 ? 5 : 4; // the ARM9's select register reaches chain 15
  case INTEST:
  case EXTEST:
    if (opts.arm926)
      return chain == 1 ? 67 : chain == 2 ? 38 : chain == 15 ? 48 : 1;
    return chain == 1 ? 33 : chain == 2 ? 38 : 1;
  default:
    return 1;
  }
}

void EmbeddedICEModel::captureDR()
{
  const int n = drLength();
  // Sizes the register for the scan to come and clears it, so a bypass or an unmodelled chain
  // shifts out 0 first.
  shiftBits.assign(size_t(n), 0);
  auto put = [this](uint64_t v, int lsb, int count) {
    for (int i = 0; i < count; ++i)
      shiftBits[size_t(lsb + i)] = uint8_t((v >> i) & 1);
  };
  switch (ir) {
  case IDCODE:
    put(opts.arm926 ? arm926Idcode : arm7tdmiIdcode, 0, 32);
    break;
  case SCAN_N:
    put(0x8, 0, opts.arm926 ? 5 : 4);
    break;
  case INTEST:
  case EXTEST:
    if (chain == 1 && opts.arm926) {
      put(busValue, 0, 32);
      shiftBits[33] = entryByWatchpoint ? 1 : 0;
    } else if (chain == 1) {
      shiftBits[0] = entryByWatchpoint ? 1 : 0;
      // Bit 31 of the bus comes out first of the data, just after the entry flag: a bus value of
      // 0x80000000 sets scan bit 1.
      put(reverse32(busValue), 1, 32);
    } else if (chain == 2) {
      // Holds what an earlier update latched, so reading a register takes two scans: one to ask
      // and one to collect.
      put(iceReadLatch, 0, 32);
    } else if (chain == 15 && opts.arm926) {
      // The access has completed by the next capture.
      put(cp15Latch, 0, 32);
      shiftBits[32] = 1;
    }
    break;
  default:
    break;
  }
}

void EmbeddedICEModel::updateDR()
{
  auto get = [this](int lsb, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
      v |= uint64_t(shiftBits[size_t(lsb + i)]) << i;
    return v;
  };
  if (ir == SCAN_N) {
    chain = int(get(0, opts.arm926 ? 5 : 4));
    return;
  }
  if (ir != INTEST && ir != EXTEST)
    return;
  if (chain == 1 && opts.arm926) {
    // Under EXTEST the chain captures and shifts, but the core's inputs keep their earlier values.
    if (ir == INTEST) {
      latchedWord = reverse32(uint32_t(get(35, 32)));
      latchedData = uint32_t(get(0, 32));
      latchedBreakpt = shiftBits[34] != 0;
      chain1Latched = true;
    }
    return;
  }
  if (chain == 1) {
    if (ir == INTEST) {
      // With one bus, the scanned word is both the instruction fetched and the data for a waiting
      // load.
      latchedWord = latchedData = reverse32(uint32_t(get(1, 32)));
      latchedBreakpt = shiftBits[0] != 0;
      chain1Latched = true;
    }
    return;
  }
  if (chain == 15 && opts.arm926) {
    // A scan with the access bit clear starts nothing, so it can collect the result of the read
    // before it. The result waits in `cp15Latch` for the next capture.
    if (ir == INTEST && shiftBits[32])
      cp15Access(uint32_t(get(33, 14)), shiftBits[47] != 0, uint32_t(get(0, 32)));
    return;
  }
  if (chain != 2)
    return;
  const uint32_t data = uint32_t(get(0, 32));
  // Five bits reach 0 to 31, which keeps the index inside `ice`. Writing unit 0's control value,
  // for example, puts 12 here and sets bit 37.
  const int address = int(get(32, 5));
  const bool write = shiftBits[37] != 0;
  if (!write) {
    // While the core runs, the debugger's look lets time pass; the value
    // latched is the register as it stands after that.
    if (!debugState && !resetHeld && !opts.neverHalts)
      advance(opts.quantum);
    iceReadLatch = iceRegister(address);
    // The word is latched first and its flag cleared after, so each read of the comms data
    // register takes the word and frees the channel for the core's next one.
    if (address == 5 && sim->dccToHostFull)
      sim->dccToHostFull = 0;
    return;
  }
  switch (address) {
  case 0: {
    ice[0] = data & 0x3F;
    // The request is a level: it stays up until the debugger writes the control register with the
    // bit clear.
    dbgrqLine = (data & CTRL_DBGRQ) != 0;
    break;
  }
  case 2:
    ice[2] = data & 0xFF;
    break;
  case 5:
    sim->dccFromHost = data;
    sim->dccFromHostFull = 1;
    break;
  case 8: case 9: case 10: case 11: case 12: case 13: case 16: case 17: case 18: case 19: case 20: case 21:
    ice[address] = data;
    break;
  default:
    break;
  }
  // A running core stops at once: advance() looks at the request before it executes anything, so
  // this single step runs no instruction.
  if (dbgrqLine && !debugState && !resetHeld && !opts.neverHalts)
    advance(1);
}

// ---- The core while it runs ---------------------------------------------------------

bool EmbeddedICEModel::unitMatches(int unit, uint32_t address, uint32_t data, bool write, bool opcode) const
{
  return (ice[unit == 0 ? 12 : 20] & W_ENABLE) && comparatorsMatch(unit, address, data, write, opcode);
}

bool EmbeddedICEModel::comparatorsMatch(int unit, uint32_t address, uint32_t data, bool write, bool opcode) const
{
  // Unit 0's RANGE input is unit 1's comparator output, whether or not
  // unit 1 is enabled; unit 1 has none.
  const bool range = unit == 0 && comparatorsMatch(1, address, data, write, opcode);
  // Each unit has six registers in a row from here: address value and mask, data value and mask,
  // control value and mask. A set mask bit means that the bit is not compared.
  const int b = unit == 0 ? 8 : 16;
  const uint32_t av = ice[b], am = ice[b + 1], dv = ice[b + 2], dm = ice[b + 3], cv = ice[b + 4] & 0x1FF,
                 cm = ice[b + 5] & 0xFF;
  // With a value of 0x8000 and a mask of 3, address 0x8002 differs only in a masked bit and
  // matches, while 0x8004 does not.
  if (((address ^ av) & ~am) != 0)
    return false;
  if (((data ^ dv) & ~dm) != 0)
    return false;
  // Control: nRW (1 write), nOPC (1 data access), RANGE; the others
  // match any.
  const uint32_t actual = (write ? W_nRW : 0) | (opcode ? 0 : W_nOPC) | (range ? W_RANGE : 0);
  // To step from 0x8000, unit 1 matches that fetch and unit 0 matches any fetch whose RANGE is 0.
  // At 0x8000 RANGE is 1, so unit 0 does not match; at 0x8004 it is 0 and the core stops.
  const uint32_t compared = (W_nRW | W_nOPC | W_RANGE) & ~cm;
  if (((actual ^ cv) & compared) != 0)
    return false;
  if ((cv & W_CHAIN) && !(cm & W_CHAIN) && unit == 0)
    return false; // chained to a unit that did not match
  return true;
}

int EmbeddedICEModel::fetchMatches(uint32_t address, uint32_t instruction) const
{
  // Unit 0 is asked first, so a fetch that matches both is reported as unit 0's breakpoint.
  if (unitMatches(0, address, instruction, false, true))
    return 0;
  return unitMatches(1, address, instruction, false, true) ? 1 : -1;
}

void EmbeddedICEModel::dataAccess(uint32_t address, uint32_t value, uint32_t, bool isRead)
{
  // The first match of an instruction is kept. A load or store multiple can report several
  // accesses, and advance() looks at the result only after the whole instruction.
  if (dataHit)
    return;
  if (unitMatches(0, address, value, !isRead, false)) {
    dataHit = true;
    dataHitUnit = 0;
  } else if (unitMatches(1, address, value, !isRead, false)) {
    dataHit = true;
    dataHitUnit = 1;
  }
}

void EmbeddedICEModel::advance(uint32_t steps)
{
  uint32_t *r = sim->registerFile.values;
  // Each round checks the debug request, the units, BKPT and vector catch before it executes, so
  // these four stop with the instruction at the PC not yet run.
  for (uint32_t i = 0; i < steps && !debugState && !resetHeld && !opts.neverHalts; ++i) {
    // A request still up after a restart stops the core again here before it has run one
    // instruction.
    if (dbgrqLine) {
      methodOfEntry = MOE_DEBUG_REQUEST;
      enterDebug(DebugRequest, r[15] & ~1u);
      return;
    }
    const uint32_t pc = r[15] & ~1u;
    uint32_t instruction = 0;
    if (thumb()) {
      uint16_t h = 0;
      memory->readHalfword(pc, &h);
      // The halfword is shown on both halves of the bus, so a data comparator set for either half
      // can match it at any address.
      instruction = h | (uint32_t(h) << 16);
    } else {
      memory->readWord(pc, &instruction);
    }
    const int unit = fetchMatches(pc, instruction);
    if (unit >= 0) {
      methodOfEntry = unit == 0 ? MOE_UNIT0_BREAK : MOE_UNIT1_BREAK;
      enterDebug(Breakpoint, pc);
      return;
    }
    // The ARM9E's BKPT instruction enters debug state in halt mode.
    if (opts.arm926 && (thumb() ? (instruction & 0xFF00u) == 0xBE00u : (instruction & 0xFFF000F0u) == 0xE1200070u)) {
      methodOfEntry = MOE_BKPT;
      enterDebug(Breakpoint, pc);
      return;
    }
    // Bit n stands for the vector at 4n: a PC of 0x08 tests bit 2. The bound keeps the shift
    // within the eight vectors.
    if (pc < 0x20 && ((ice[2] >> (pc / 4)) & 1)) {
      methodOfEntry = MOE_VECTOR;
      enterDebug(VectorCatch, pc);
      return;
    }
    // A system-speed access may have left a match behind; without this the next program
    // instruction would stop for it.
    dataHit = false;
    sim->running = 1;
    sim->step();
    if (dataHit) {
      dataHit = false;
      methodOfEntry = dataHitUnit == 0 ? MOE_UNIT0_WATCH : MOE_UNIT1_WATCH;
      // The access has already been made, so the PC saved is that of the instruction after it.
      enterDebug(Watchpoint, r[15] & ~1u);
      return;
    }
  }
}

// `next` is the instruction that was not executed. A return from a system-speed access keeps the
// stop counts and the saved registers of the real stop, so a debugger's own memory accesses do not
// disturb them.
void EmbeddedICEModel::enterDebug(Reason why, uint32_t next)
{
  debugState = true;
  reason = why;
  if (why != SystemSpeed) {
    ++stops[why];
    if (opts.arm926 && methodOfEntry == MOE_BKPT)
      ++bkptStops;
    for (int i = 0; i < 17; ++i)
      stopRegisters[i] = sim->registerFile.registerValue(i);
    stopRegisters[15] = next;
  }
  resumeAddress = next;
  entryByWatchpoint = why == Watchpoint;
  const uint32_t size = thumb() ? 2 : 4;
  // For a stop at 0x8000 in ARM state this gives 0x800C, or 0x8008 after a debug request on the
  // ARM7TDMI; in Thumb state a breakpoint gives 0x8006.
  fetchAddress = next + (why == DebugRequest && !opts.arm926 ? 2 : 3) * size;
  // With the slots empty, the first word scanned in executes on the third debug clock.
  fetchSlot = decodeSlot = busySlot = systemSlot = Slot();
  stall = 0;
  discard = 0;
  systemSpeedLatched = false;
  storeOut.clear();
  loadData.clear();
  loadsWanted = 0;
  busValue = 0;
}

// ---- Debug state: the pipeline ------------------------------------------------------

bool EmbeddedICEModel::busLoad(uint32_t &value)
{
  if (busIn.empty()) {
    value = 0;
    return false;
  }
  value = busIn.front();
  busIn.pop_front();
  return true;
}

void EmbeddedICEModel::busStore(uint32_t value) { busOut.push_back(value); }

// Decodes without executing, since the pipeline has to know how many words a load waits for before
// it can run.
void EmbeddedICEModel::busWords(uint32_t word, bool inThumb, int &loads, int &stores, bool &writesPC,
                                bool &storesPC) const
{
  loads = stores = 0;
  writesPC = storesPC = false;
  if (inThumb) {
    // Only the low half is decoded, while execute() picks the half by address bit 1; the two agree
    // when the scanned word carries the instruction in both halves.
    const uint32_t h = word & 0xFFFF;
    if ((h & 0xF000) == 0x6000 || (h & 0xF000) == 0x8000 || (h & 0xF000) == 0x9000 || (h & 0xF000) == 0x7000 ||
        (h & 0xF000) == 0x5000) {
      if (h & 0x0800)
        loads = 1;
      else
        stores = 1;
      if ((h & 0xF000) == 0x5000 && !(h & 0x0800) && (h & 0x0200) == 0x0200 && (h & 0x0400) == 0) {
        // STR/STRH/STRB register offset: a store.
      }
    } else if ((h & 0xF800) == 0x4800) {
      loads = 1; // LDR pc-relative
    } else if ((h & 0xF000) == 0xC000) {
      const int n = popcount16(h & 0xFF);
      (h & 0x0800 ? loads : stores) = n;
    } else if ((h & 0xF600) == 0xB400) {
      // Bit 8 adds one more register, the PC on a pop: 0xBD01 loads two words, r0 and the PC.
      const int n = popcount16(h & 0xFF) + ((h >> 8) & 1);
      (h & 0x0800 ? loads : stores) = n;
      if ((h & 0x0800) && (h & 0x100))
        writesPC = true;
    } else if ((h & 0xFF00) == 0x4700 || ((h & 0xFF00) == 0x4600 && (h & 0x87) == 0x87)) {
      writesPC = true;
    }
    return;
  }
  const uint32_t cond = word >> 28;
  if (cond == 0xF)
    return;
  if ((word & 0x0E000000u) == 0x08000000u) { // LDM/STM
    // 0xE8BD8003 lists r0, r1 and r15, so it loads three words and writes the PC.
    const int n = popcount16(word & 0xFFFF);
    if (word & (1u << 20)) {
      loads = n;
      writesPC = (word >> 15) & 1;
    } else {
      stores = n;
      storesPC = (word >> 15) & 1;
    }
  } else if ((word & 0x0C000000u) == 0x04000000u) { // LDR/STR
    const uint32_t rd = (word >> 12) & 0xF;
    if (word & (1u << 20)) {
      loads = 1;
      writesPC = rd == 15;
    } else {
      stores = 1;
      storesPC = rd == 15;
    }
  } else if ((word & 0x0E000090u) == 0x00000090u && (word & 0x60) != 0) { // LDRH/STRH/LDRSB/LDRSH
    (word & (1u << 20) ? loads : stores) = 1;
  } else if ((word & 0x0FFFFFF0u) == 0x012FFF10u) { // BX
    writesPC = true;
  } else if ((word & 0x0E000000u) == 0x0A000000u) { // B, BL
    writesPC = true;
  } else if ((word & 0x0C000000u) == 0 && ((word >> 12) & 0xF) == 15 && (word & 0x01900000u) != 0x01000000u) {
    writesPC = true; // data processing into r15 (not MRS, MSR or a compare)
  }
}

void EmbeddedICEModel::execute(uint32_t word, uint32_t address, bool onSystemBus, const std::vector<uint32_t> &data)
{
  uint32_t *r = sim->registerFile.values;
  const bool inThumb = thumb();
  int loads, stores;
  bool writesPC, storesPC;
  busWords(word, inThumb, loads, stores, writesPC, storesPC);
  // From here the instruction's accesses use the queues, unless it runs at system speed. The flag
  // has to be dropped again afterwards, or the running program would read its data from them.
  busMode = !onSystemBus;
  busIn.assign(data.begin(), data.end());
  busOut.clear();
  sim->pcWasWritten = false;
  sim->currentAddress = address;
  // A stored r15 reads as the store's address plus 12 in ARM state.
  r[15] = address + (inThumb ? 2 : (storesPC ? 8 : 4));
  // An exception or memory error ends the instruction here, so that the code below still leaves
  // bus mode and collects the stored words.
  try {
    if (inThumb)
      sim->executeThumb((address & 2) ? (word >> 16) & 0xFFFF : word & 0xFFFF);
    else
      sim->executeARM(word);
  } catch (const ExceptionRaised &) {
  } catch (const MemoryError &) {
  }
  busMode = false;
  // The state is asked again because a BX may just have changed it, and the new state sets the
  // alignment of the next fetch.
  if (sim->pcWasWritten || writesPC) {
    fetchAddress = r[15] & ~1u;
    if (thumb())
      fetchAddress &= ~1u;
    else
      fetchAddress &= ~3u;
  }
  for (uint32_t v : busOut)
    storeOut.push_back(v);
}

void EmbeddedICEModel::debugClock(uint32_t word, uint32_t data, bool breakpt)
{
  if (opts.arm926) {
    debugClock9(word, data, breakpt);
    return;
  }
  ++debugClocks;
  // The execute stage still uses the bus: nothing is fetched.
  if (stall > 0) {
    --stall;
    if (loadsWanted > 0) {
      loadData.push_back(data);
      // A load runs only when its last word has arrived, so its registers change all at once and
      // not word by word.
      if (int(loadData.size()) == loadsWanted) {
        execute(busySlot.word, busySlot.address, false, loadData);
        loadsWanted = 0;
        loadData.clear();
        if (refillAfterLoad)
          fetchSlot = decodeSlot = Slot();
        refillAfterLoad = false;
      }
    }
    if (!storeOut.empty()) {
      busValue = storeOut.front();
      storeOut.pop_front();
    } else {
      busValue = data;
    }
    return;
  }
  const Slot executing = decodeSlot;
  decodeSlot = fetchSlot;
  const bool inThumb = thumb();
  fetchSlot.valid = true;
  fetchSlot.word = word;
  fetchSlot.address = fetchAddress;
  fetchSlot.breakpt = breakpt;
  if (opts.arm926) {
    // SYSSPEED marks the instruction fetched before the one scanned with it.
    fetchSlot.systemSpeed = false;
    if (breakpt && decodeSlot.valid)
      decodeSlot.systemSpeed = true;
  } else {
    // `decodeSlot` already holds the previous fetch at this point, so the mark falls on the word
    // after the one scanned with BREAKPT.
    fetchSlot.systemSpeed = decodeSlot.valid && decodeSlot.breakpt;
  }
  fetchAddress += inThumb ? 2 : 4;
  busValue = data;
  if (executing.valid && executing.systemSpeed && opts.arm926) {
    // Held in execute until RESTART runs it on the system bus.
    systemSlot = executing;
    return;
  }
  // A word marked for system speed is dropped if debug clocks carry it this far; restart() has to
  // take it while it is still in the fetch or decode slot.
  if (!executing.valid || executing.systemSpeed)
    return;
  int loads, stores;
  bool writesPC, storesPC;
  busWords(executing.word, inThumb, loads, stores, writesPC, storesPC);
  if (loads > 0) {
    // A load of three words sets the stall to 4: three clocks bring the data, the third of them
    // runs the instruction, and the fourth is the internal cycle.
    busySlot = executing;
    loadsWanted = loads;
    loadData.clear();
    // A load of the PC: its data, its internal cycle, then the two fetches
    // that refill the pipeline from the new PC are fetches like any other.
    stall = loads + 1;
    if (writesPC)
      refillAfterLoad = true;
    return;
  }
  execute(executing.word, executing.address, false, {});
  if (stores > 0) {
    // The first word shows after this very clock. For three words the next two clocks show the
    // others, and the third stalled clock passes the scanned data through.
    stall = stores;
    if (!storeOut.empty()) {
      busValue = storeOut.front();
      storeOut.pop_front();
    }
  } else if (writesPC) {
    // The two words already scanned in are thrown away; execute() has moved the fetch address, so
    // the next scan fetches from the new PC.
    fetchSlot = decodeSlot = Slot();
  } else if ((executing.word & 0x0FB00000u) == 0x03200000u || (executing.word & 0x0FB000F0u) == 0x01200000u) {
    stall = inThumb ? 0 : 1; // MSR
  }
}

void EmbeddedICEModel::debugClock9(uint32_t word, uint32_t data, bool breakpt)
{
  ++debugClocks;

  // Memory stage: a load in flight takes the data bus.
  if (loadsWanted > 0) {
    // This comes before the pipeline moves, so a load that gets its last word on this clock has
    // set its registers before the next instruction executes.
    loadData.push_back(data);
    if (int(loadData.size()) == loadsWanted) {
      int loads, stores;
      bool writesPC, storesPC;
      busWords(busySlot.word, thumb(), loads, stores, writesPC, storesPC);
      execute(busySlot.word, busySlot.address, false, loadData);
      loadsWanted = 0;
      loadData.clear();
      if (sim->pcWasWritten || writesPC) {
        // The fetches of this clock and the next are discarded; the one
        // after is the first from the new PC.
        fetchSlot = decodeSlot = Slot();
        discard = 2;
      }
    }
  }
  // A store's words show on the data bus one a clock.
  if (!storeOut.empty()) {
    busValue = storeOut.front();
    storeOut.pop_front();
  } else {
    busValue = data;
  }
  // Execute is busy with the further words of a multiple transfer:
  // nothing moves on and nothing is fetched.
  if (stall > 0) {
    --stall;
    return;
  }
  const bool inThumb = thumb();
  if (discard > 0) {
    --discard;
    return;
  }
  // The Harvard buses: an instruction is fetched on every other clock,
  // whatever the data bus does.
  const Slot executing = decodeSlot;
  decodeSlot = fetchSlot;
  fetchSlot.valid = true;
  fetchSlot.word = word;
  fetchSlot.address = fetchAddress;
  fetchSlot.breakpt = breakpt;
  // SYSSPEED holds from the scan that sets it until RESTART, which runs
  // the instruction then in decode on the system bus.
  fetchSlot.systemSpeed = false;
  if (breakpt)
    systemSpeedLatched = true;
  fetchAddress += inThumb ? 2 : 4;
  if (!executing.valid)
    return;
  int loads, stores;
  bool writesPC, storesPC;
  busWords(executing.word, inThumb, loads, stores, writesPC, storesPC);
  if (loads > 0) {
    // The data come in the memory stage, one word a clock from the next.
    busySlot = executing;
    loadsWanted = loads;
    loadData.clear();
    // Three words hold the pipeline for two clocks; the third arrives while the following
    // instruction executes.
    stall = loads - 1;
    return;
  }
  execute(executing.word, executing.address, false, {});
  if (stores > 0) {
    stall = stores - 1;
    if (!storeOut.empty()) {
      busValue = storeOut.front();
      storeOut.pop_front();
    }
  } else if (writesPC || sim->pcWasWritten) {
    fetchSlot = decodeSlot = Slot();
  } else if (!inThumb && ((executing.word & 0x0FB00000u) == 0x03200000u || (executing.word & 0x0FB000F0u) == 0x01200000u)) {
    stall = 1; // MSR
  }
}

void EmbeddedICEModel::restart()
{
  if (!debugState)
    return;
  uint32_t *r = sim->registerFile.values;
  // The instruction fetched after the one scanned with BREAKPT runs at
  // system speed.
  const Slot *sys = opts.arm926 ? (systemSpeedLatched && decodeSlot.valid ? &decodeSlot : nullptr)
                    : systemSlot.valid                           ? &systemSlot
                    : fetchSlot.valid && fetchSlot.systemSpeed   ? &fetchSlot
                    : decodeSlot.valid && decodeSlot.systemSpeed ? &decodeSlot
                                                                 : nullptr;
  systemSpeedLatched = false;
  debugState = false;
  entryByWatchpoint = false;
  sim->emptyPrefetch();
  if (!sys) {
    // Nothing runs yet: the program goes on from here when advance() is next called.
    r[15] = fetchAddress;
    reason = None;
    return;
  }
  // Copied because the pointer leads into a slot that the next line or enterDebug() may clear.
  const Slot s = *sys;
  systemSlot = Slot();


  int loads, stores;
  bool writesPC, storesPC;
  busWords(s.word, thumb(), loads, stores, writesPC, storesPC);
  // No data are handed over, since the loads read the machine's memory.
  execute(s.word, s.address, true, {});
  storeOut.clear();
  if (sim->pcWasWritten || writesPC) {
    // Back to the program.
    reason = None;
    sim->running = 1;
    return;
  }
  // A memory access: debug state again.
  const uint32_t after = fetchAddress;
  methodOfEntry = MOE_SYSTEM_SPEED;
  // Passing the old resume address keeps nextInstruction() at the place where the program stopped.
  enterDebug(SystemSpeed, resumeAddress);
  // enterDebug() has just set the address as for a fresh stop. Putting the old one back keeps the
  // fetch count going across the access, which the debugger's reads of the PC depend on.
  fetchAddress = after;
}

ARMBaseSimulator &EmbeddedICEModel::machine() { return *sim; }

// ---- Coprocessor 15 of the ARM926EJ-S ---------------------------------------------

uint32_t EmbeddedICEModel::cp15Register(uint32_t address) const
{
  // The two ID registers are fixed. Any other address gives the value last written, or 0 if there
  // was none, except for the control register's starting value.
  switch (address) {
  case 0x000: return arm926MainID;       // c0: main ID
  case 0x100: return 0x1D152152u;        // c0, op2 1: cache type
  default: {
    const auto it = cp15.find(address);
    if (it != cp15.end())
      return it->second;
    return address == 0x010 ? 0x00050078u : 0; // c1: control at reset
  }
  }
}

void EmbeddedICEModel::cp15Access(uint32_t address, bool write, uint32_t data)
{
  if (!write) {
    cp15Latch = cp15Register(address);
    return;
  }
  // Cache operations are logged in order and not stored, so reading a c7 address gives 0. Address
  // 0x07A has 7 in bits 4 to 7 and goes to the log. Writes to the ID registers are dropped.
  if (((address >> 4) & 0xF) == 7)
    cacheOperations.emplace_back(address, data);
  else if (address != 0x000 && address != 0x100)
    cp15[address] = data;
}
