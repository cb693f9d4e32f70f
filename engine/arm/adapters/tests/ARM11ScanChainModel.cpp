#include "ARM11ScanChainModel.h"

#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"
#include "HException.h"
#include "SimulatorExceptions.h"

class ARM11ScanChainModel::Machine final : public ARMBaseSimulator
{
public:
  Machine(ARM11ScanChainModel &m, ARMSimulatorMemoryInterface *memory) : ARMBaseSimulator(memory, v6, 9), model(m) {}
  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override
  {
    ARMBaseSimulator::notifyDataAccess(address, value, size, isRead);
    model.dataAccess(address, size, isRead);
  }
  void pcWritten() override
  {
    ARMBaseSimulator::pcWritten();
    pcWasWritten = true;
  }
  // LDC p14, c5 loads a word of memory into wDTR, STC p14, c5 stores
  // rDTR to memory: the debugger's block transfers.
  int beginTransfer(uint32_t p, uint32_t u, uint32_t n, uint32_t w, uint32_t l, uint32_t crd, uint32_t coproc,
                    uint32_t imm8) override
  {
    p14 = coproc == 14 && crd == 5;
    if (p14) {
      loading = l != 0;
      return 1;
    }
    return ARMBaseSimulator::beginTransfer(p, u, n, w, l, crd, coproc, imm8);
  }
  int transferWord(uint32_t &word) override
  {
    if (!p14)
      return ARMBaseSimulator::transferWord(word);
    if (loading) {
      dccToHost = word;
      dccToHostFull = 1;
    } else {
      word = dccFromHost;
      dccFromHostFull = 0;
    }
    p14 = false;
    return 0;
  }
  bool pcWasWritten = false;
  bool p14 = false, loading = false;
  ARM11ScanChainModel &model;
};

ARM11ScanChainModel::ARM11ScanChainModel() : ARM11ScanChainModel(Options()) {}

ARM11ScanChainModel::ARM11ScanChainModel(const Options &options) : FiveBitTap(0x1E), opts(options)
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
    throw HException("ARM11 model: memory parameter refused");
  sim = std::make_unique<Machine>(*this, memory.get());
  sim->stopOnMemoryError = 0;
  sim->reset();
  sim->running = 1;
}

ARM11ScanChainModel::~ARM11ScanChainModel() = default;

ARMBaseSimulator &ARM11ScanChainModel::machine() { return *sim; }
uint64_t ARM11ScanChainModel::instructionsExecuted() const { return sim->cycleCount; }

void ARM11ScanChainModel::store(uint32_t address, uint32_t value)
{
  memory->writeWord(address, value);
  sim->emptyPrefetch();
}

uint32_t ARM11ScanChainModel::fetch(uint32_t address)
{
  uint32_t v = 0;
  memory->readWord(address, &v);
  return v;
}

uint32_t ARM11ScanChainModel::dscr() const
{
  return (isHalted ? 1u : 0u) | (restarted ? 2u : 0u) | (moe << 2) | dscrControl |
         (sim->dccToHostFull ? 1u << 29 : 0u) | (sim->dccFromHostFull ? 1u << 30 : 0u);
}

uint32_t ARM11ScanChainModel::debugRegister(int n) const
{
  if (n == 0)
    return didrValue;
  if (n == 1)
    return dscr();
  if (n == 7)
    return vcr;
  if (n >= 64 && n < 70)
    return bvr[n - 64];
  if (n >= 80 && n < 86)
    return bcr[n - 80];
  if (n >= 96 && n < 98)
    return wvr[n - 96];
  if (n >= 112 && n < 114)
    return wcr[n - 112];
  return 0;
}

// ---- Pins and TAP -------------------------------------------------------------------------

int ARM11ScanChainModel::clock(bool tms, bool tdi, bool)
{
  const int sampled = tdoLevel;
  tapClock(tms, tdi);
  return sampled;
}

void ARM11ScanChainModel::setNSRST(bool levelHigh)
{
  if (!levelHigh) {
    inReset = true;
    isHalted = false;
    sim->reset();
  } else if (inReset) {
    inReset = false;
    sim->reset();
    sim->running = 1;
    lastPC = 0xFFFFFFFFu;
    if (vcr & 1u)
      halt(5, 0);
  }
}

void ARM11ScanChainModel::setNTRST(bool levelHigh)
{
  if (!levelHigh) {
    tap = TestLogicReset;
    ir = 0x1E;
  }
}

int ARM11ScanChainModel::currentChain() const { return ir == 0x1D ? 4 : chain; }

int ARM11ScanChainModel::drLength() const
{
  if (ir == 0x1E)
    return 32;
  if (ir == 0x02)
    return 5;
  if (ir != 0x00 && ir != 0x0C && ir != 0x1D)
    return 1;
  switch (currentChain()) {
  case 0: return 40;
  case 1: return 32;
  case 4: return 33;
  case 5: return 34;
  case 7: return 40;
  default: return 1;
  }
}

void ARM11ScanChainModel::captureDR()
{
  bits.assign(size_t(drLength()), 0);
  auto put = [this](uint64_t v, int lsb, int count) {
    for (int i = 0; i < count && lsb + i < int(bits.size()); ++i)
      bits[size_t(lsb + i)] = uint8_t((v >> i) & 1);
  };
  if (ir == 0x1E) {
    put(idcodeValue, 0, 32);
    return;
  }
  if (ir == 0x02) {
    put(0x10, 0, 5);
    return;
  }
  if (ir != 0x00 && ir != 0x0C && ir != 0x1D)
    return;
  switch (currentChain()) {
  case 0:
    put(didrValue, 0, 32);
    break;
  case 1:
    if (!isHalted && !inReset && !opts.neverHalts)
      advance(opts.quantum);
    put(dscr(), 0, 32);
    break;
  case 4:
    put(itr, 0, 32);
    put(itrPending ? 0 : 1, 32, 1); // InstCompl
    break;
  case 5:
    // Bit 32: the instruction issued last has completed (always, here);
    // bit 33: the word moves (wDTR full for a read, rDTR empty for a
    // write).
    if (ir == 0x0C) { // reading the core's wDTR
      put(sim->dccToHost, 0, 32);
      put(1, 32, 1);
      put(sim->dccToHostFull ? 1 : 0, 33, 1);
    } else {
      put(1, 32, 1);
      put(sim->dccFromHostFull ? 0 : 1, 33, 1);
    }
    break;
  case 7:
    put(1, 0, 1);
    put(chain7Data, 1, 32);
    put(chain7Address, 33, 7);
    break;
  default:
    break;
  }
}

void ARM11ScanChainModel::updateDR()
{
  auto get = [this](int lsb, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
      v |= uint64_t(bits[size_t(lsb + i)]) << i;
    return v;
  };
  if (ir == 0x02) {
    chain = int(get(0, 5));
    return;
  }
  if (ir != 0x00 && ir != 0x0C && ir != 0x1D)
    return;
  switch (currentChain()) {
  case 1:
    if (ir == 0x00)
      dscrControl = uint32_t(get(0, 32)) & ((1u << 13) | (1u << 14) | (1u << 15));
    break;
  case 4:
    itr = uint32_t(get(0, 32));
    itrPending = true;
    break;
  case 5:
    if (ir == 0x0C) {
      if (sim->dccToHostFull)
        sim->dccToHostFull = 0; // taken by this scan
    } else if (!sim->dccFromHostFull) {
      sim->dccFromHost = uint32_t(get(0, 32));
      sim->dccFromHostFull = 1;
    }
    break;
  case 7: {
    const bool write = bits[0] != 0;
    const uint32_t value = uint32_t(get(1, 32));
    const uint32_t address = uint32_t(get(33, 7));
    chain7Address = address;
    // The next capture shifts out the register's value: the one read, or
    // for a write the one written.
    if (write) {
      chain7Data = value;
      if (address == 1)
        dscrControl = value & ((1u << 13) | (1u << 14) | (1u << 15));
      else if (address == 7)
        vcr = value;
      else if (address >= 64 && address < 70)
        bvr[address - 64] = value;
      else if (address >= 80 && address < 86)
        bcr[address - 80] = value;
      else if (address >= 96 && address < 98)
        wvr[address - 96] = value;
      else if (address >= 112 && address < 114)
        wcr[address - 112] = value;
    } else {
      chain7Data = debugRegister(int(address));
    }
    break;
  }
  default:
    break;
  }
}

void ARM11ScanChainModel::runTestIdle()
{
  if (ir == 0x08 && !isHalted && !opts.neverHalts) {
    haltRequest = true;
    advance(1);
  } else if (ir == 0x04 && isHalted) {
    // Cleared by the request, set once the core has left Debug state.
    restarted = false;
    if (opts.neverRestarts)
      return;
    isHalted = false;
    restarted = true;
    sim->registerFile.values[15] = restartPC;
    sim->emptyPrefetch();
    lastPC = restartPC;
  } else if ((ir == 0x1D || (ir == 0x0C && chain == 4)) && itrPending) {
    itrPending = false;
    executeInstruction(itr);
  } else if ((ir == 0x00 || ir == 0x0C) && chain == 5) {
    // A DTR access passing Run-Test/Idle issues the instruction in the ITR
    // again: block transfers through the DTR.
    itrPending = false;
    executeInstruction(itr);
  }
}

// ---- The core -------------------------------------------------------------------------------

void ARM11ScanChainModel::dataAccess(uint32_t address, uint32_t size, bool isRead)
{
  if (isHalted)
    return;
  for (int n = 0; n < 2; ++n) {
    const uint32_t c = wcr[n];
    if (!(c & 1) || !(((c >> 3) & 3) & (isRead ? 1u : 2u)))
      continue;
    const uint32_t bas = (c >> 5) & 0xF;
    for (uint32_t i = 0; i < size; ++i)
      if (((address + i) & ~3u) == (wvr[n] & ~3u) && ((bas >> ((address + i) & 3)) & 1))
        watchHit = true;
  }
}

void ARM11ScanChainModel::advance(uint32_t steps)
{
  uint32_t *r = sim->registerFile.values;
  for (uint32_t i = 0; i < steps && !isHalted && !inReset && !opts.neverHalts; ++i) {
    const bool thumb = (r[16] & 0x20) != 0;
    const uint32_t pc = r[15] & ~1u;
    if (haltRequest) {
      halt(0, pc);
      return;
    }
    for (int n = 0; n < 6; ++n) {
      const uint32_t c = bcr[n];
      if ((c & 1) && (pc & ~3u) == (bvr[n] & ~3u)) {
        const uint32_t bas = (c >> 5) & 0xF;
        if (thumb ? (bas >> (pc & 2)) & 1 : bas == 0xF) {
          halt(1, pc);
          return;
        }
      }
    }
    // A BKPT instruction halts the core (method of entry 3).
    uint32_t word = 0;
    memory->readWord(pc & ~3u, &word);
    if (thumb ? ((word >> (8 * (pc & 2))) & 0xFF00u) == 0xBE00u : (word & 0xFFF000F0u) == 0xE1200070u) {
      halt(3, pc);
      return;
    }
    if (pc < 0x20 && pc != lastPC + (thumb ? 2 : 4) && pc != lastPC && ((vcr >> (pc / 4)) & 1)) {
      halt(5, pc);
      return;
    }
    lastPC = pc;
    watchHit = false;
    sim->running = 1;
    sim->step();
    if (watchHit) {
      watchHit = false;
      // WFAR (CP15 c6, c0, 1 on the ARM1136): the address of the
      // instruction that made the access, plus 8 in ARM state, plus 4 in
      // Thumb state.
      sim->cp15[6 * 1024 + 1] = pc + (thumb ? 4 : 8);
      halt(2, r[15] & ~1u);
      return;
    }
  }
}

void ARM11ScanChainModel::halt(uint32_t method, uint32_t next)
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

void ARM11ScanChainModel::executeInstruction(uint32_t word)
{
  if (!isHalted || !(dscrControl & (1u << 13)))
    return;
  uint32_t *r = sim->registerFile.values;
  const bool thumb = (r[16] & 0x20) != 0;
  r[15] = restartPC + (thumb ? 0 : 4);
  sim->currentAddress = restartPC;
  sim->pcWasWritten = false;
  const uint32_t saved = sim->stopOnMemoryError;
  sim->stopOnMemoryError = 0xFF;
  try {
    sim->executeARM(word);
  } catch (const MemoryError &) {
  } catch (const ExceptionRaised &) {
  }
  sim->stopOnMemoryError = saved;
  if ((word & 0x0FFF0FFFu) == 0x010F0000u) // MRS reads the T bit in Debug state
    r[(word >> 12) & 0xF] |= r[16] & 0x20u;
  if (sim->pcWasWritten) {
    restartPC = r[15] & ~1u;
    if (r[15] & 1u)
      r[16] |= 0x20;
  }
  r[15] = restartPC;
}
