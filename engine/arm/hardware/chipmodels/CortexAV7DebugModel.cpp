/*
 * Models a Cortex-A core with its debug registers in process, for a debugger that reaches it
 * through readWord() and writeWord(). Programs run on Machine, whose memory accesses pass through
 * DataCache to the memory regions; SystemBus reaches the same regions past the cache. The core has
 * no thread of its own: it advances when the debugger reads the status register or requests a
 * halt. Once halted, it executes instructions the debugger writes to it until a restart.
 */
#include "CortexAV7DebugModel.h"

#include <cstring>
#include <map>

#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"
#include "HException.h"
#include "SimulatorExceptions.h"

namespace {

constexpr uint32_t DSCR_HALTED = 1u << 0, DSCR_RESTARTED = 1u << 1, DSCR_SDABORT = 1u << 6,
                   DSCR_INSTRCOMPL = 1u << 24, DSCR_TXFULL_L = 1u << 26, DSCR_RXFULL_L = 1u << 27,
                   DSCR_TXFULL = 1u << 29, DSCR_RXFULL = 1u << 30;
constexpr uint32_t DSCR_HDBGEN = 1u << 14;
// The bits a debugger write can change; dscr() computes the remaining status bits from the model's
// state.
constexpr uint32_t DSCR_WRITABLE = (1u << 13) | (1u << 14) | (1u << 15) | (3u << 20);

// Bits 21:20 select the transfer mode, so a control value of 0x00200000 gives 2, the fast mode.
bool fastMode(uint32_t control) { return ((control >> 20) & 3u) == 2u; }

} // namespace

// The core's data cache in front of the memory regions.
class CortexAV7DebugModel::DataCache final : public ARMSimulatorMemoryInterface
{
public:
  explicit DataCache(ARMSimulatorMemoryRegions &m) : memory(m) {}
  ~DataCache() = default;
  struct Line
  {
    uint8_t bytes[lineSize];
    bool dirty = false;
  };
  std::map<uint32_t, Line> lines;

  // control stays null until the machine exists, and the cache counts as off until then.
  // Afterwards bit 2 of the control register decides at each access.
  bool enabled() const { return control && (*control & 4u); }
  // The line holding address, filled from memory when absent; null when
  // the cache is off or memory refuses the fill.
  Line *line(uint32_t address)
  {
    if (!enabled())
      return nullptr;
    // The mask works only while lineSize is a power of two.
    const uint32_t base = address & ~(lineSize - 1);
    auto it = lines.find(base);
    if (it != lines.end())
      return &it->second;
    // Filled outside the map so that a refused read leaves no half-valid line behind.
    Line l;
    if (!memory.readBytes(base, lineSize, l.bytes))
      return nullptr;
    return &lines.emplace(base, l).first->second;
  }
  // Writes a dirty line back and keeps it cached; an absent or unmodified line costs no memory
  // write.
  void clean(uint32_t address)
  {
    auto it = lines.find(address & ~(lineSize - 1));
    if (it != lines.end() && it->second.dirty) {
      memory.writeBytes(it->first, lineSize, it->second.bytes);
      it->second.dirty = false;
    }
  }
  // Drops the line even when it is dirty, so its modified bytes are lost unless clean() ran first.
  void invalidate(uint32_t address) { lines.erase(address & ~(lineSize - 1)); }
  void cleanAll()
  {
    for (auto &l : lines)
      clean(l.first);
  }

  int initialise(int, int, const char *const *) override { return 1; }
  int reset() override
  {
    lines.clear();
    return 1;
  }
  int erase(uint32_t start, uint32_t end) override { return memory.erase(start, end); }
  int eraseAll() override { return memory.eraseAll(); }
  int writeByte(uint32_t a, uint32_t v) override
  {
    const uint8_t b = uint8_t(v);
    return writeBytes(a, 1, &b);
  }
  int writeHalfword(uint32_t a, uint32_t v) override
  {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return writeBytes(a, 2, b);
  }
  int writeWord(uint32_t a, uint32_t v) override
  {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return writeBytes(a, 4, b);
  }
  int readByte(uint32_t a, uint8_t *v) override { return readBytes(a, 1, v); }
  int readHalfword(uint32_t a, uint16_t *v) override
  {
    uint8_t b[2];
    if (!readBytes(a, 2, b))
      return 0;
    *v = uint16_t(b[0] | b[1] << 8);
    return 1;
  }
  int readWord(uint32_t a, uint32_t *v) override
  {
    uint8_t b[4];
    if (!readBytes(a, 4, b))
      return 0;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return 1;
  }
  // With the cache on, a write stays in the line and reaches memory only through clean(). The line
  // is looked up for every byte, so an access may cross lines; if a fill is refused midway, the
  // bytes before it remain written.
  int writeBytes(uint32_t a, uint32_t n, const uint8_t *src) override
  {
    if (!enabled())
      return memory.writeBytes(a, n, src);
    for (uint32_t i = 0; i < n; ++i) {
      Line *l = line(a + i);
      if (!l)
        return 0;
      l->bytes[(a + i) & (lineSize - 1)] = src[i];
      l->dirty = true;
    }
    return 1;
  }
  int readBytes(uint32_t a, uint32_t n, uint8_t *dst) override
  {
    if (!enabled())
      return memory.readBytes(a, n, dst);
    for (uint32_t i = 0; i < n; ++i) {
      Line *l = line(a + i);
      if (!l)
        return 0;
      dst[i] = l->bytes[(a + i) & (lineSize - 1)];
    }
    return 1;
  }
  int pollInterrupt(uint32_t c) override { return memory.pollInterrupt(c); }

  // SCTLR of the machine.
  const uint32_t *control = nullptr;

private:
  ARMSimulatorMemoryRegions &memory;
};

// The AHB-AP's side: the memory regions themselves, past the core's cache.
class CortexAV7DebugModel::SystemBus final : public MemoryAccessPort
{
public:
  explicit SystemBus(CortexAV7DebugModel &m) : model(m) {}
  bool readWord(uint32_t address, uint32_t &value) override { return model.memory->readWord(address & ~3u, &value) != 0; }
  bool writeWord(uint32_t address, uint32_t value) override
  {
    return model.memory->writeWord(address & ~3u, value) != 0;
  }
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override
  {
    return model.memory->readBytes(address, length, buffer) != 0;
  }
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override
  {
    return model.memory->writeBytes(address, length, data) != 0;
  }
  // No ROM table on the system bus.
  uint32_t baseRegister() override { return 0xFFFFFFFFu; }
  void setSystemReset(bool asserted) override { model.setSystemReset(asserted); }

private:
  CortexAV7DebugModel &model;
};

// The machine: CP14 transfers through the comms channel, CP15 c7 upkeep
// recorded, data accesses watched.
class CortexAV7DebugModel::Machine final : public ARMBaseSimulator
{
public:
  Machine(CortexAV7DebugModel &m, ARMSimulatorMemoryInterface *memory) : ARMBaseSimulator(memory, v7A, 25), model(m) {}
  int beginTransfer(uint32_t p, uint32_t u, uint32_t n, uint32_t w, uint32_t l, uint32_t crd, uint32_t coproc,
                    uint32_t imm8) override
  {
    // Coprocessor 14 with register 5 is the debug comms channel; other transfers go to the base
    // simulator.
    if (coproc == 14 && crd == 5) {
      loading = l != 0;
      p14 = true;
      return 1;
    }
    p14 = false;
    return ARMBaseSimulator::beginTransfer(p, u, n, w, l, crd, coproc, imm8);
  }
  int transferWord(uint32_t &word) override
  {
    if (!inP14())
      return ARMBaseSimulator::transferWord(word);
    // A load moves the program's memory word to the host side and marks it full; a store hands the
    // program the host's word and marks that side empty.
    if (loading) {
      dccToHost = word;
      dccToHostFull = 1;
    } else {
      word = dccFromHost;
      dccFromHostFull = 0;
    }
    // Ends the channel transfer after one word, so the next coprocessor transfer is not mistaken
    // for it.
    p14 = false;
    return 0;
  }
  int moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                        uint32_t crm) override
  {
    // The cache model acts on the operation first; the base simulator still sees the same write.
    if (coproc == 15 && crn == 7)
      model.cp15Write(crn, crm, opc2, value);
    return ARMBaseSimulator::moveToCoprocessor(opc1, crn, value, coproc, opc2, crm);
  }
  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override
  {
    ARMBaseSimulator::notifyDataAccess(address, value, size, isRead);
    model.dataAccess(address, size, isRead);
  }
  void pcWritten() override
  {
    ARMBaseSimulator::pcWritten();
    // executeInstruction() clears this flag beforehand and tests it afterwards to learn whether an
    // instruction branched.
    pcWasWritten = true;
  }
  // A p14 c5 transfer is under way (from beginTransfer to its word).
  bool inP14() const { return p14; }
  bool pcWasWritten = false;
  bool loading = false;
  bool p14 = false;
  CortexAV7DebugModel &model;
};

CortexAV7DebugModel::CortexAV7DebugModel() : CortexAV7DebugModel(Options()) {}

CortexAV7DebugModel::CortexAV7DebugModel(const Options &options) : opts(options)
{
  memory = std::make_unique<ARMSimulatorMemoryRegions>();
  std::vector<std::string> items;
  std::string rest = opts.memory;
  size_t at;
  // Splits the option at semicolons: "a;b" becomes the arguments "a" and "b".
  while ((at = rest.find(';')) != std::string::npos) {
    items.push_back(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  items.push_back(rest);
  // These pointers refer into items, which must stay unchanged until initialise() has returned.
  std::vector<const char *> argv;
  for (const std::string &item : items)
    argv.push_back(item.c_str());
  if (!memory->initialise(1, int(argv.size()), argv.data()))
    throw HException("Cortex-A model: memory parameter refused");
  cache = std::make_unique<DataCache>(*memory);
  sim = std::make_unique<Machine>(*this, cache.get());
  // Possible only now that the machine exists, while the machine itself needed the cache to be
  // constructed.
  cache->control = &sim->cp15[1024];
  bus = std::make_unique<SystemBus>(*this);
  sim->stopOnMemoryError = 0;
  sim->reset();
  sim->running = 1;
}

CortexAV7DebugModel::~CortexAV7DebugModel() = default;

ARMBaseSimulator &CortexAV7DebugModel::machine() { return *sim; }

uint64_t CortexAV7DebugModel::instructionsExecuted() const { return sim->cycleCount; }

void CortexAV7DebugModel::load(uint32_t address, const std::vector<uint8_t> &bytes)
{
  // Written beneath the cache, so a line already cached keeps its old bytes. Emptying the prefetch
  // makes the core fetch the new code.
  memory->writeBytes(address, uint32_t(bytes.size()), bytes.data());
  sim->emptyPrefetch();
}

void CortexAV7DebugModel::store(uint32_t address, uint32_t value)
{
  memory->writeWord(address, value);
  sim->emptyPrefetch();
}

uint32_t CortexAV7DebugModel::fetch(uint32_t address)
{
  uint32_t v = 0;
  memory->readWord(address, &v);
  return v;
}

void CortexAV7DebugModel::cp15Write(uint32_t, uint32_t crm, uint32_t op2, uint32_t value)
{
  // Every operation is recorded, but only those by address (op2 of 1) act on the cache. For
  // example crm 14 with op2 1 is recorded as 0xE1.
  cacheOperations.push_back({crm << 4 | op2, value});
  if (op2 != 1)
    return;
  // Cleaning has to precede invalidation: crm 14 does both, and the reverse order would discard
  // the dirty data.
  if (crm == 10 || crm == 11 || crm == 14)
    cache->clean(value);
  if (crm == 6 || crm == 14)
    cache->invalidate(value);
}

MemoryAccessPort &CortexAV7DebugModel::systemBus() { return *bus; }

bool CortexAV7DebugModel::lineCached(uint32_t address) const { return cache->lines.count(address & ~(lineSize - 1)) != 0; }

bool CortexAV7DebugModel::lineDirty(uint32_t address) const
{
  auto it = cache->lines.find(address & ~(lineSize - 1));
  return it != cache->lines.end() && it->second.dirty;
}

uint32_t CortexAV7DebugModel::coreView(uint32_t address)
{
  uint32_t v = 0;
  // Sees dirty data that memory does not have yet. With the cache on, the read also brings the
  // line in, so lineCached() may change its answer.
  cache->readWord(address, &v);
  return v;
}

void CortexAV7DebugModel::dataAccess(uint32_t address, uint32_t size, bool isRead)
{
  // Accesses made by instructions the debugger injects must not trigger watchpoints.
  if (isHalted)
    return;
  for (int n = 0; n < numWatchpoints; ++n) {
    const uint32_t c = wcr[n];
    if (!(c & 1))
      continue;
    const uint32_t lsc = (c >> 3) & 3;
    // Bit 0 of the field selects loads and bit 1 stores, so 3 watches both.
    if (!(lsc & (isRead ? 1u : 2u)))
      continue;
    const uint32_t maskBits = (c >> 24) & 0x1F;
    // A mask field of 4 gives 0xFFFFFFF0, a 16-byte block. A field of 0 compares whole words and
    // leaves the choice of bytes to the byte select bits.
    const uint32_t mask = maskBits ? ~((1u << maskBits) - 1) : ~3u;
    const uint32_t bas = (c >> 5) & 0xFF;
    for (uint32_t i = 0; i < size; ++i) {
      const uint32_t a = address + i;
      if ((a & mask) != (wvr[n] & mask))
        continue;
      // Checked for each byte: a halfword access at 0x1002 touches bytes 2 and 3, so byte select
      // 0x0C hits and 0x03 does not.
      if (maskBits || (bas >> (a & 3)) & 1)
        watchHit = true;
    }
  }
}

void CortexAV7DebugModel::setSystemReset(bool asserted)
{
  if (asserted) {
    // Dirty lines are dropped without being written back, and a halted core leaves Debug state.
    cache->lines.clear();
    inReset = true;
    isHalted = false;
    sim->reset();
    return;
  }
  // A release without a preceding assertion does nothing, so it cannot reset a running core.
  if (!inReset)
    return;
  inReset = false;
  sim->reset();
  sim->running = 1;
  // Reset vector catch: the core halts at the reset address before its first instruction.
  if ((vcr & 1u) && !opts.neverHalts)
    halt(5, sim->registerFile.values[15]);
}

bool CortexAV7DebugModel::breakpointAt(uint32_t pc, bool thumb) const
{
  for (int n = 0; n < numBreakpoints; ++n) {
    const uint32_t c = bcr[n];
    // Enabled, unlinked instruction address match (0b000) or mismatch
    // (0b100, a step: any instruction but the one at the address).
    const uint32_t type = (c >> 20) & 7;
    if (!(c & 1) || (type != 0 && type != 4))
      continue;
    const uint32_t bas = (c >> 5) & 0xF;
    // ARM code needs all four byte select bits. Thumb code tests the bit of its halfword: at
    // 0x1002 bit 2 is looked at, so 0xC matches and 0x3 does not.
    const bool matches =
        (pc & ~3u) == (bvr[n] & ~3u) && (!thumb ? bas == 0xF : ((bas >> (pc & 2)) & 1) != 0);
    // A match breakpoint stops when the address matches, a mismatch breakpoint when it does not.
    if (matches != (type == 4))
      return true;
  }
  return false;
}

bool CortexAV7DebugModel::bkptAt(uint32_t pc, bool thumb)
{
  // The core's view of memory, as the instruction fetch sees it.
  const uint32_t word = coreView(pc & ~3u);
  // For a Thumb address with bit 1 set the shift is 16, which selects the upper halfword of the
  // fetched word.
  if (thumb)
    return ((word >> (8 * (pc & 2))) & 0xFF00u) == 0xBE00u;
  return (word & 0xFFF000F0u) == 0xE1200070u;
}

void CortexAV7DebugModel::advance(uint32_t steps)
{
  uint32_t *r = sim->registerFile.values;
  // Runs up to steps instructions. Halt requests, breakpoints, BKPT and vector catch are tested
  // before each instruction, so the halted PC is that of an instruction not yet executed;
  // watchpoints are tested after it.
  for (uint32_t i = 0; i < steps && !isHalted && !inReset && !opts.neverHalts; ++i) {
    const bool thumb = (r[16] & 0x20) != 0;
    const uint32_t pc = r[15] & ~1u;
    if (haltRequest) {
      halt(0, pc);
      return;
    }
    if (breakpointAt(pc, thumb)) {
      halt(1, pc);
      return;
    }
    // With halting debug enabled a BKPT instruction is a debug event that
    // enters Debug state before it executes (method of entry 0b0011);
    // otherwise the machine takes it as the Prefetch Abort it is.
    if ((dscrControl & DSCR_HDBGEN) && bkptAt(pc, thumb)) {
      halt(3, pc);
      return;
    }
    // A vector counts as taken only if it was not reached by falling through from the previous
    // instruction. The comparison with lastPC itself lets a core restarted on a vector, where
    // restart() sets lastPC, go on without being caught again.
    if (pc < 0x20 && pc != lastPC + (thumb ? 2 : 4) && pc != lastPC) {
      const uint32_t v = pc / 4;
      // Address 0x0C is vector 3, which is caught when bit 3 or bit 27 of the register is set.
      if ((vcr >> v) & 1u || (vcr >> (24 + v)) & 1u) {
        halt(5, pc);
        return;
      }
    }
    lastPC = pc;
    watchHit = false;
    sim->running = 1;
    sim->step();
    if (watchHit) {
      watchHit = false;
      // The accessing instruction has already completed, so the halt address is that of the one to
      // execute next.
      halt(10, r[15] & ~1u);
      return;
    }
  }
}

// Enters Debug state: method is the reason shown in the status register, next the address where
// execution resumes. Any pending halt request is used up, and the registers are copied as they
// were at the halt, before injected instructions change them.
void CortexAV7DebugModel::halt(uint32_t method, uint32_t next)
{
  isHalted = true;
  haltRequest = false;
  moe = method;
  restartPC = next;
  sim->registerFile.values[15] = next;
  for (int i = 0; i < 16; ++i)
    haltRegisters[i] = sim->registerFile.registerValue(i);
  haltRegisters[15] = next;
  haltRegisters[16] = sim->registerFile.values[16];
}

void CortexAV7DebugModel::restart()
{
  if (!isHalted)
    return;
  // Cleared by the request, set again once the core has left Debug state.
  restarted = false;
  isHalted = false;
  restarted = true;
  // An instruction latched for fast mode must not survive into the next halt.
  itrLatched = false;
  sim->registerFile.values[15] = restartPC;
  sim->emptyPrefetch();
  // Keeps advance() from treating the resume address as a newly taken vector.
  lastPC = restartPC;
  sim->running = 1;
}

void CortexAV7DebugModel::executeInstruction(uint32_t word)
{
  // Instructions are ignored unless the core is halted and bit 13 of the control value permits
  // them.
  if (!isHalted || !(dscrControl & (1u << 13)))
    return;
  ++itrExecuted;
  uint32_t *r = sim->registerFile.values;
  const bool thumb = (r[16] & 0x20) != 0;
  // The PC reads as the restart address plus 8 (ARM state) or 4 (Thumb).
  r[15] = restartPC + (thumb ? 0 : 4);
  sim->currentAddress = restartPC;
  sim->pcWasWritten = false;
  const uint32_t saved = sim->stopOnMemoryError;
  // Holds for the injected instruction only; the program's own setting is put back below. Memory
  // errors and exceptions become the sticky abort flag, which stays until the debugger clears it
  // through register 36.
  sim->stopOnMemoryError = 0xFF;
  try {
    sim->executeARM(word);
  } catch (const MemoryError &) {
    stickyAbort = true;
  } catch (const ExceptionRaised &) {
    stickyAbort = true;
  }
  sim->stopOnMemoryError = saved;
  // In Debug state MRS reads the execution state bits (T, J, IT) too.
  if ((word & 0x0FFF0FFFu) == 0x010F0000u)
    r[(word >> 12) & 0xF] |= r[16] & 0x0700FC20u;
  // A branch moves the restart address rather than resuming the core. Writing 0x8001 gives restart
  // address 0x8000 and sets the Thumb bit; an even value leaves that bit as it is.
  if (sim->pcWasWritten) {
    restartPC = r[15] & ~1u;
    if (r[15] & 1u)
      r[16] |= 0x20;
  }
  r[15] = restartPC;
}

uint32_t CortexAV7DebugModel::dscr() const
{
  // The halt reason occupies the bits from 2 up: a breakpoint halt (1) contributes 0x4 and a
  // watchpoint halt (10) 0x28.
  return (isHalted ? DSCR_HALTED : 0) | (restarted ? DSCR_RESTARTED : 0) | (moe << 2) |
         (stickyAbort ? DSCR_SDABORT : 0) | dscrControl | DSCR_INSTRCOMPL | (1u << 25) |
         (sim->dccToHostFull ? DSCR_TXFULL_L | DSCR_TXFULL : 0) |
         (sim->dccFromHostFull ? DSCR_RXFULL_L | DSCR_RXFULL : 0);
}

bool CortexAV7DebugModel::readDebug(uint32_t index, uint32_t &value)
{
  value = 0;
  switch (index) {
  case 0:
    value = didrValue;
    return true;
  case 7:
    value = vcr;
    return true;
  case 34:
    // Polling the status is what makes a running core progress, by up to opts.quantum instructions
    // a read. The status is composed afterwards, so a halt reached in this slice is already
    // visible.
    if (!isHalted && !inReset && !opts.neverHalts)
      advance(opts.quantum);
    value = dscr();
    return true;
  case 35:
    // The word is taken and the channel marked empty before the latched instruction runs, as that
    // instruction may supply the next word. In fast mode each read thus returns the result of an
    // earlier execution.
    value = sim->dccToHost;
    sim->dccToHostFull = 0;
    if (fastMode(dscrControl) && itrLatched)
      executeInstruction(latchedITR);
    return true;
  case 40: {
    const uint32_t pc = sim->registerFile.values[15];
    // While running, the sample includes the pipeline offset: ARM code at 0x8000 reads as 0x8008,
    // Thumb code as 0x8004. A halted core gives all ones.
    value = isHalted ? 0xFFFFFFFFu : pc + ((sim->registerFile.values[16] & 0x20) ? 4 : 8);
    return true;
  }
  case 196:
    value = prcr;
    return true;
  case 197:
    value = 1; // powered up
    return true;
  case 1005:
    value = locked ? 3 : 1;
    return true;
  default:
    if (index >= 64 && index < 64 + numBreakpoints)
      value = bvr[index - 64];
    else if (index >= 80 && index < 80 + numBreakpoints)
      value = bcr[index - 80];
    else if (index >= 96 && index < 96 + numWatchpoints)
      value = wvr[index - 96];
    else if (index >= 112 && index < 112 + numWatchpoints)
      value = wcr[index - 112];
    // An index without a register reads as 0 and still succeeds.
    return true;
  }
}

void CortexAV7DebugModel::writeDebug(uint32_t index, uint32_t value)
{
  if (index == 1004) {
    locked = value != 0xC5ACCE55u;
    return;
  }
  // The software lock guards the registers against memory-mapped accesses
  // by programs on the core; this model is reached only through the
  // APB-AP, the debugger's port, which the lock does not govern.
  switch (index) {
  case 7:
    vcr = value;
    return;
  case 32:
    // The data must be in place before the latched instruction runs, since that instruction may
    // consume it.
    sim->dccFromHost = value;
    sim->dccFromHostFull = 1;
    if (fastMode(dscrControl) && itrLatched)
      executeInstruction(latchedITR);
    return;
  case 33:
    if (fastMode(dscrControl)) {
      // Only remembered in fast mode; each later access to a data register executes it once.
      latchedITR = value;
      itrLatched = true;
    } else {
      executeInstruction(value);
    }
    return;
  case 34:
    dscrControl = value & DSCR_WRITABLE;
    // Leaving fast mode forgets the latched instruction, so a new one must be written after
    // entering it again.
    if (!fastMode(dscrControl))
      itrLatched = false;
    return;
  case 36:
    if (value & 4u)
      stickyAbort = false;
    if ((value & 1u) && !isHalted && !opts.neverHalts) {
      haltRequest = true;
      // advance() sees the request before it executes anything, so the core halts at its current
      // PC. During reset the loop does not run and the request stays pending.
      advance(1);
    }
    if (value & 2u)
      restart();
    return;
  case 196:
    prcr = value;
    return;
  default:
    if (index >= 64 && index < 64 + numBreakpoints)
      bvr[index - 64] = value;
    else if (index >= 80 && index < 80 + numBreakpoints)
      bcr[index - 80] = value;
    else if (index >= 96 && index < 96 + numWatchpoints)
      wvr[index - 96] = value;
    else if (index >= 112 && index < 112 + numWatchpoints)
      wcr[index - 112] = value;
    return;
  }
}

bool CortexAV7DebugModel::readWord(uint32_t address, uint32_t &value)
{
  value = 0;
  if (address >= ROM_TABLE && address < ROM_TABLE + 0x1000) {
    const uint32_t offset = address - ROM_TABLE;
    // The first entry is the distance to the debug registers with both low bits set; the entries
    // after it read 0.
    if (offset == 0)
      value = (DEBUG_BASE - ROM_TABLE) | 3u;
    else if (offset >= 0xFF0)
      value = (0xB105100Du >> (8 * ((offset - 0xFF0) / 4))) & 0xFF;
    return true;
  }
  if (address >= DEBUG_BASE && address < DEBUG_BASE + 0x1000) {
    const uint32_t offset = address - DEBUG_BASE;
    if (offset >= 0xFF0) {
      value = (0xB105900Du >> (8 * ((offset - 0xFF0) / 4))) & 0xFF;
      return true;
    }
    if (offset >= 0xFD0 && offset < 0xFF0) {
      // PIDR4 (JEP106 continuation 4), PIDR0-3: part 0xC09, designer 0x3B.
      static const uint32_t pid[8] = {0x04, 0, 0, 0, 0x09, 0xBC, 0x2B, 0x00};
      value = pid[(offset - 0xFD0) / 4];
      return true;
    }
    if (offset == 0xFCC) {
      value = 0x15; // processor debug
      return true;
    }
    return readDebug(offset / 4, value);
  }
  // An address outside the two 4 KB blocks is refused, as is a write there.
  return false;
}

bool CortexAV7DebugModel::writeWord(uint32_t address, uint32_t value)
{
  if (address >= DEBUG_BASE && address < DEBUG_BASE + 0x1000) {
    writeDebug((address - DEBUG_BASE) / 4, value);
    return true;
  }
  // Writes to the ROM table are accepted but change nothing.
  return address >= ROM_TABLE && address < ROM_TABLE + 0x1000;
}

bool CortexAV7DebugModel::readBytes(uint32_t address, uint32_t length, uint8_t *buffer)
{
  for (uint32_t i = 0; i < length; i += 4) {
    uint32_t w = 0;
    // Each word is a real register read with its side effects: a range covering the status
    // register can advance the core, and one covering the data register empties it.
    if (!readWord((address + i) & ~3u, w))
      return false;
    for (uint32_t b = 0; b < 4 && i + b < length; ++b)
      buffer[i + b] = uint8_t(w >> (8 * b));
  }
  return true;
}

bool CortexAV7DebugModel::writeBytes(uint32_t address, uint32_t length, const uint8_t *data)
{
  // A register write acts on a whole word, so unaligned or partial ranges are refused before
  // anything is written.
  if (length % 4 || address % 4)
    return false;
  for (uint32_t i = 0; i < length; i += 4)
    if (!writeWord(address + i, uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                                    uint32_t(data[i + 3]) << 24))
      return false;
  return true;
}
