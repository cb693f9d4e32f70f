/*
 * Answers a debugger's memory accesses as the access port of a Cortex-M core would, while an
 * instruction simulator runs the program. Word accesses from 0xE0000000 to 0xE00FFFFF go to the
 * debug register code, others to memory. The core runs inside runSteps, reached from DHCSR reads,
 * advance and single steps; it checks breakpoints before an instruction and handles watchpoints
 * and trace after it. A halt there flushes the trace and records its reason in DFSR. Changes to
 * comparator functions, vector catch or the ITM enable need syncVectorCatch, which hands them to
 * the simulator.
 */
#include "CortexMDebugModel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "CortexMDataCache.h"
#include "SimulatorDataBreakpoint.h"

namespace {

// DHCSR bits.
const uint32_t C_DEBUGEN = 1u << 0, C_HALT = 1u << 1, C_STEP = 1u << 2, C_MASKINTS = 1u << 3;
const uint32_t S_REGRDY = 1u << 16, S_HALT = 1u << 17, S_LOCKUP = 1u << 19, S_RETIRE_ST = 1u << 24,
               S_RESET_ST = 1u << 25;
// DFSR bits.
const uint32_t DFSR_HALTED = 1u, DFSR_BKPT = 2u, DFSR_DWTTRAP = 4u, DFSR_VCATCH = 8u;
// DEMCR: the vector-catch bits, the monitor bits and TRCENA.
const uint32_t DEMCR_WRITABLE = 0x010F07F1u, VC_CORERESET = 1u, TRCENA = 1u << 24;

// One identification block: PID4, PID0-PID3, CID0-CID3.
struct Identification
{
  uint32_t base;
  uint8_t pid4, pid0, pid1, pid2, pid3;
  uint8_t cid1; // CID0 0x0D, CID2 0x05, CID3 0xB1 for every CoreSight component
};

// The Cortex-M3 r2p1 components (its technical reference manual's
// identification tables); the Cortex-M4 differs in the SCS part number.
const Identification kComponents[] = {
    {0xE00FF000u, 0x04, 0xC3, 0xB4, 0x0B, 0x00, 0x10}, // ROM table
    {0xE000E000u, 0x04, 0x00, 0xB0, 0x0B, 0x00, 0xE0}, // SCS
    {0xE0001000u, 0x04, 0x02, 0xB0, 0x3B, 0x00, 0xE0}, // DWT
    {0xE0002000u, 0x04, 0x03, 0xB0, 0x2B, 0x00, 0xE0}, // FPB
    {0xE0000000u, 0x04, 0x01, 0xB0, 0x3B, 0x00, 0xE0}, // ITM
    {0xE0040000u, 0x04, 0x23, 0xB9, 0x0B, 0x00, 0x90}, // TPIU
    {0xE0041000u, 0x04, 0x24, 0xB9, 0x3B, 0x00, 0x90}, // ETM
};
// The Cortex-M3 ROM table entries, then the end marker.
const uint32_t kROMEntries[] = {0xFFF0F003u, 0xFFF02003u, 0xFFF03003u, 0xFFF01003u, 0xFFF41003u, 0xFFF42003u, 0};
// The ETB's entry after the core's, and its identification: a CoreSight
// ETB (part 0x907) of ARM's.
const uint32_t kETBEntry = 0xFFF43003u;
const Identification kETB = {0xE0042000u, 0x04, 0x07, 0xB9, 0x0B, 0x00, 0x90};
// The MTB's entry after those, and its identification: a CoreSight MTB
// (part 0x932) of ARM's.
const uint32_t kMTBEntry = 0xFFF44003u;
const Identification kMTB = {0xE0043000u, 0x04, 0x32, 0xB9, 0x0B, 0x00, 0x90};

bool inDebugSpace(uint32_t address)
{
  return address >= 0xE0000000u && address < 0xE0100000u;
}

// The debugger's accesses reach the memory on the bus, beside the core's
// data cache.
struct BusView
{
  // Null when the model has no data cache; the guard then does nothing.
  CortexMDataCache *cache;
  bool was;
  // The earlier value is kept and put back, rather than false, so that guards can nest without an
  // inner one ending the outer one's bus view.
  explicit BusView(CortexMDataCache *c) : cache(c), was(c && c->busView)
  {
    if (cache)
      cache->busView = true;
  }
  ~BusView()
  {
    if (cache)
      cache->busView = was;
  }
};

} // namespace

// A DWT data comparator as the simulator checks it on every access.
class CortexMDebugModel::Watch : public SimulatorDataBreakpoint
{
public:
  Watch(CortexMDebugModel &model_, int n_) : model(model_), n(n_) {}
  // Returning true is what leads to a halt, through hitBreakpoints in runSteps. The trace and ETM
  // functions do their work as a side effect of being asked and return false, so the core runs on.
  bool matchesAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) const override
  {
    const Comparator &c = model.dwt[n];
    const uint32_t function = c.function & 0xF;
    // Data trace (2, 3, 12 to 15) sends packets and ETM events (9 to 11)
    // signal the ETM; neither halts the core.
    if (function == 2 || function == 3 || function >= 9) {
      const bool wantRead = function == 2 || function == 3 || function == 9 || function == 11 || function == 12 ||
                            function == 14;
      const bool wantWrite = function == 2 || function == 3 || function == 10 || function == 11 || function == 13 ||
                             function == 15;
      if (((isRead && wantRead) || (!isRead && wantWrite)) && model.dwtAddressMatches(n, address, size)) {
        if (function >= 9 && function <= 11)
          model.etmEvent(n);
        else
          model.dataTrace(n, value, size, isRead, function == 3 || function >= 14);
      }
      return false;
    }
    const bool wantRead = function == 5 || function == 7, wantWrite = function == 6 || function == 7;
    if ((isRead && !wantRead) || (!isRead && !wantWrite))
      return false;
    // Function 0x906 on comparator 1, for example, asks for a write (6) of a word (code 2 in bits
    // 10 and 11) at the address of comparator 0 (bits 12 to 15), with the value held in COMP.
    if (c.function & 0x100) {
      // Data value match on comparator 1: the value of an access of
      // DATAVSIZE to the address of the linked comparator.
      const uint32_t vsize = 1u << ((c.function >> 10) & 3);
      const int linked = (c.function >> 12) & 0xF;
      if (size != vsize || linked >= numDwtComparators || !model.dwtAddressMatches(linked, address, size))
        return false;
      // A word needs its own mask because shifting a 32-bit 1 by 32 is undefined in C++.
      const uint32_t mask = vsize == 4 ? 0xFFFFFFFFu : (1u << (8 * vsize)) - 1;
      return (value & mask) == (c.comp & mask);
    }
    return model.dwtAddressMatches(n, address, size);
  }
  CortexMDebugModel &model;
  int n;
};

// A one-shot action on a core store.
class CortexMDebugModel::Trigger : public SimulatorDataBreakpoint
{
public:
  Trigger(uint32_t address_, std::function<void()> action_) : address(address_), action(std::move(action_)) {}
  bool matchesAccess(uint32_t a, uint32_t, uint32_t size, bool isRead) const override
  {
    // Any overlap counts: a word store at 0x20000000 fires a trigger on 0x20000002. done is set
    // before the action runs, so a store caused by the action cannot fire it again.
    if (!isRead && !done && a <= address && address < a + size) {
      done = true;
      action();
    }
    // Never a match, so a trigger does not halt the core.
    return false;
  }
  uint32_t address;
  std::function<void()> action;
  // mutable because matchesAccess is const. syncVectorCatch leaves out the triggers that are done.
  mutable bool done = false;
};

void CortexMDebugModel::stimulusWrite(int port, uint32_t value, uint32_t size)
{
  // Both the ITM enable and the port's own enable bit are needed, or the write leaves no record at
  // all. The port must be below 32 for the shift.
  if (!(itmTcr & 1u) || !(itmTer >> port & 1u))
    return;
  for (uint32_t i = 0; i < size; ++i)
    itm.push_back({port, uint8_t(value >> (8 * i))});
  // An instrumentation packet: the port in bits 3 to 7, the payload size
  // (1, 2 or 4 bytes as 1, 2 or 3) in bits 0 and 1.
  const int code = size == 1 ? 1 : size == 2 ? 2 : 3;
  // One byte on port 1 gets the header 1 << 3 | 1 = 0x09, a word on port 0 gets 0x03. The bytes
  // logged in itm above do not depend on the serial wire being active; the packet does.
  sendPacket(uint8_t(port << 3 | code), value, size == 1 ? 1 : size == 2 ? 2 : 4);
}

bool CortexMDebugModel::serialWireActive() const
{
  return (demcr & TRCENA) && (itmTcr & 1u) && (tpiuSPPR == 1 || tpiuSPPR == 2);
}

void CortexMDebugModel::sendPacket(uint8_t header, uint32_t payload, int bytes)
{
  if (!serialWireActive())
    return;
  // A capture nobody reads is bounded as a probe's buffer is.
  if (swo.size() > (1u << 20))
    return;
  // The limit is tested before a packet and not within it, so packets are dropped whole and the
  // buffer passes 1 MB by no more than one packet.
  swo.push_back(header);
  for (int i = 0; i < bytes; ++i)
    swo.push_back(uint8_t(payload >> (8 * i)));
}

size_t CortexMDebugModel::readSerialWireOutput(uint8_t *buffer, size_t size)
{
  // What is handed over is also removed, so the next call continues where this one ended. An empty
  // buffer gives 0.
  const size_t n = std::min(size, swo.size());
  std::copy(swo.begin(), swo.begin() + long(n), buffer);
  swo.erase(swo.begin(), swo.begin() + long(n));
  return n;
}

// Periodic PC sampling: with CYCCNTENA and PCSAMPLENA the DWT sends the PC
// every (POSTPRESET + 1) taps of the cycle counter, a tap being bit 6 of
// the counter, or bit 10 with CYCTAP.
void CortexMDebugModel::samplePC(uint32_t pc, uint64_t cycles)
{
  if (!(dwtCtrl & 1u) || !(dwtCtrl & 0x1000u) || !(itmTcr & 8u) || !(demcr & TRCENA)) {
    // A missing enable also forgets the partial period, so sampling starts with a full one when it
    // is switched on again.
    sampleCycles = 0;
    return;
  }
  // POSTPRESET 3 without CYCTAP gives (3 + 1) * 64 = 256 cycles; with CYCTAP it gives 4096.
  const uint64_t period = uint64_t(((dwtCtrl >> 1) & 0xFu) + 1) * ((dwtCtrl & 0x200u) ? 1024 : 64);
  sampleCycles += cycles;
  // A loop, since the cycles passed in may cover more than one period; the same PC is then sampled
  // several times. The remainder is carried to the next instruction.
  while (sampleCycles >= period) {
    sampleCycles -= period;
    swoSamples.push_back(pc);
    // A hardware source packet of discriminator 2, four bytes.
    sendPacket(0x17, pc, 4);
  }
}

bool CortexMDebugModel::readMTB(uint32_t index, uint32_t &value)
{
  switch (index) {
  case 0: value = mtbPosition; return true;
  case 1: value = mtbMaster; return true;
  case 2: value = mtbFlow; return true;
  case 3: value = opts.mtbRAM; return true;
  default: value = 0; return true;
  }
}

void CortexMDebugModel::writeMTB(uint32_t index, uint32_t value)
{
  switch (index) {
  case 0: mtbPosition = value & ~3u; break;
  case 1:
    // Only the change from stopped to running arms the start bit. Writing the enable again during
    // a trace leaves it as it is.
    if ((value & 0x80000000u) && !(mtbMaster & 0x80000000u))
      mtbStarted = true; // the next record has its start bit
    mtbMaster = value & 0x8000027Fu;
    break;
  case 2: mtbFlow = value & ~2u; break;
  default: break;
  }
}

// An MTB record: the source with bit 0 set for an exception, the
// destination with bit 0 set on the first record after the trace started;
// the write pointer wraps within 2 to the power (MASK + 4) bytes and sets
// POSITION.WRAP.
void CortexMDebugModel::recordBranch(uint32_t source, uint32_t destination)
{
  if (!(mtbMaster & 0x80000000u))
    return;
  // MASK 4 gives 256 bytes. Values above 11 count as 11, which is 32 KB.
  const uint32_t size = 1u << (std::min<uint32_t>(mtbMaster & 0x1Fu, 11) + 4);
  const uint32_t pointer = mtbPosition & ~7u;
  // The buffer is aligned to its own size. With MASK 4 and the pointer at 0x200000F8, base is
  // 0x20000000; the record takes the last 8 bytes, next reaches base + 256 and goes back to base
  // with the wrap flag set.
  const uint32_t base = pointer & ~(size - 1);
  const uint32_t words[2] = {source & ~1u, (destination & ~1u) | (mtbStarted ? 1u : 0)};
  sim->debugWriteMemory(pointer, 8, reinterpret_cast<const uint8_t *>(words));
  mtbRecorded.push_back({source & ~1u, destination & ~1u});
  mtbStarted = false;
  uint32_t next = pointer + 8;
  // Once set, the wrap flag is carried from record to record until a write of POSITION clears it.
  bool wrapped = (mtbPosition & 4u) != 0;
  if (next - base >= size) {
    next = base;
    wrapped = true;
  }
  mtbPosition = next | (wrapped ? 4u : 0);
}

CortexMDebugModel::CortexMDebugModel() : CortexMDebugModel(Options()) {}

void CortexMDebugModel::whenStored(uint32_t address, std::function<void()> action)
{
  triggers.push_back(std::make_unique<Trigger>(address, std::move(action)));
  // The simulator checks only the breakpoints that syncVectorCatch has given it, so this is what
  // arms the new trigger.
  syncVectorCatch();
}

CortexMDebugModel::CortexMDebugModel(const Options &options) : opts(options)
{
  memory = std::make_unique<ARMSimulatorMemoryRegions>();
  std::vector<std::string> items;
  std::string rest = opts.memory;
  size_t at;
  // "RAM;0x0;0x100000" becomes three items. The text after the last semicolon is not seen by the
  // loop and is pushed after it.
  while ((at = rest.find(';')) != std::string::npos) {
    items.push_back(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  items.push_back(rest);
  std::vector<const char *> argv;
  // The pointers refer to the strings in items, so items must not change before initialise has
  // returned.
  for (const std::string &item : items)
    argv.push_back(item.c_str());
  if (!memory->initialise(1, (int)argv.size(), argv.data()))
    throw HException("Cortex-M model: memory parameter refused");
  const bool m4 = opts.coreType == 17;
  ARMSimulatorMemoryInterface *coreMemory = memory.get();
  if (opts.dataCache) {
    dcEnabled = opts.dataCacheEnabled;
    // The lambda reads dcEnabled at each access, so a write of CCR turns the cache on or off at
    // once.
    dcache = std::make_unique<CortexMDataCache>(memory.get(), [this] { return dcEnabled; });
    coreMemory = dcache.get();
  }
  sim = std::make_unique<CM3BaseSimulator>(coreMemory, m4 || opts.dataCache ? v7EM : v7M, opts.coreType, m4);
  sim->stopOnMemoryError = 0;
  // The watches must exist before coreReset, whose syncVectorCatch takes them by index.
  for (int n = 0; n < numDwtComparators; ++n)
    watches.push_back(std::make_unique<Watch>(*this, n));
  // Power-on: the debug logic is reset with the core.
  coreReset();
  resetSticky = true;
}

CortexMDebugModel::~CortexMDebugModel() = default;

uint64_t CortexMDebugModel::instructionsExecuted() const
{
  return sim->cycleCount;
}

// Resets the core but not the debug setup: C_DEBUGEN, DEMCR and the comparators keep their values,
// so breakpoints set earlier apply from the first instruction. It serves power-on, the release of
// the system reset and the reset request in AIRCR.
void CortexMDebugModel::coreReset()
{
  sim->reset();
  // The identification of the modelled part.
  sim->setSCS(CM3Simulator::CPUID, opts.dataCache ? 0x411FC270u : opts.coreType == 17 ? 0x410FC241u : 0x412FC231u);
  lastCycles = 0;
  resetSticky = true;
  isLockedUp = false;
  dhcsrControl &= ~(C_HALT | C_STEP);
  isHalted = false;
  dwtCtrl &= ~1u; // CYCCNTENA is reset with the core
  syncVectorCatch();
  // With VC_CORERESET the core halts before its first instruction. C_HALT stays clear here, but a
  // later DHCSR write without it still resumes, because writeDHCSR compares against isHalted.
  if ((dhcsrControl & C_DEBUGEN) && (demcr & VC_CORERESET) && !opts.neverHalts) {
    dfsr |= DFSR_VCATCH;
    isHalted = true;
  }
}

// Hands the debug settings to the simulator. It has to run after each change of C_DEBUGEN, DEMCR,
// the ITM enable, a comparator's FUNCTION or the list of triggers; until then the simulator works
// with the old settings.
void CortexMDebugModel::syncVectorCatch()
{
  sim->vectorCatch = (dhcsrControl & C_DEBUGEN) && !opts.neverHalts ? demcr & 0x7F0u : 0;
  // The list is built anew each time, so a comparator that was switched off disappears and none is
  // entered twice.
  sim->dataBreakpointCount = 0;
  // The program's stimulus writes come from the machine's trace events.
  if (((itmTcr & 1u) != 0) != (sim->traceCapacity != 0))
    sim->setTraceCapacity((itmTcr & 1u) ? 64 : 0);
  for (const auto &t : triggers)
    if (!t->done)
      sim->addDataBreakpoint(t.get());
  // Data trace and ETM functions do not halt the core and so do not need C_DEBUGEN. They are added
  // before the return below, the halting functions 5 to 7 after it.
  for (int n = 0; n < numDwtComparators; ++n) {
    const uint32_t f = dwt[n].function & 0xF;
    if (f == 2 || f == 3 || f >= 9)
      sim->addDataBreakpoint(watches[n].get());
  }
  if (!(dhcsrControl & C_DEBUGEN) || opts.neverHalts)
    return;
  for (int n = 0; n < numDwtComparators; ++n) {
    const uint32_t f = dwt[n].function & 0xF;
    if (f >= 5 && f <= 7)
      sim->addDataBreakpoint(watches[n].get());
  }
}

// Called from inside the step that makes the access. runSteps sets lastPC before that step, so the
// PC packet names the accessing instruction.
void CortexMDebugModel::dataTrace(int n, uint32_t value, uint32_t size, bool isRead, bool withPC)
{
  if (!(itmTcr & 8u)) // DWTENA
    return;
  // A PC value packet (discriminator 8 + 2n), then the data value packet
  // (16 + 2n, plus 1 for a write) of the access's size.
  if (withPC)
    sendPacket(uint8_t((8 + 2 * n) << 3 | 4 | 3), lastPC, 4);
  const int code = size == 1 ? 1 : size == 2 ? 2 : 3;
  const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  // A word write seen by comparator 1 has the header (16 + 2 + 1) << 3 | 4 | 3 = 0x9F; a byte read
  // on comparator 0 has 0x85.
  sendPacket(uint8_t((16 + 2 * n + (isRead ? 0 : 1)) << 3 | 4 | code), value & mask, size >= 4 ? 4 : int(size));
}

// A DWT comparator's event: with TraceEnable start/stop on (ETMTECR1 bit
// 25), the comparators named in ETMTESSEICR start (bits 0 to 15) and stop
// (bits 16 to 31) the trace.
void CortexMDebugModel::etmEvent(int n)
{
  auto reg = [this](uint32_t index) {
    auto it = etm.find(index);
    return it == etm.end() ? 0u : it->second;
  };
  // A comparator named in both halves starts the trace and then stops it, so the stop wins.
  const uint32_t events = reg(124);
  const bool was = tracing();
  if (events & (1u << n))
    etmActive = true;
  if (events & (1u << (n + 16)))
    etmActive = false;
  // A stop needs no flush here: runSteps still traces the instruction that caused it and flushes
  // afterwards.
  if (!was && tracing())
    etmSynced = false; // trace starts again with a synchronisation
}

// The reset takes place when the line is released, and only if it was asserted before. In between,
// inReset keeps advance and DHCSR reads from running the core.
void CortexMDebugModel::setSystemReset(bool asserted)
{
  if (asserted) {
    inReset = true;
    return;
  }
  if (inReset) {
    inReset = false;
    coreReset();
  }
}

// ---------------------------------------------------------------------------
// The access port

bool CortexMDebugModel::readWord(uint32_t address, uint32_t &value)
{
  value = 0;
  if (address & 3)
    return false;
  if (failing.count(address))
    return false;
  // The overlay is asked before the debug registers, so an entry can replace a register as well as
  // a memory word. Only reads look at it; writes go to what lies beneath.
  auto o = overlay.find(address);
  if (o != overlay.end()) {
    value = o->second;
    return true;
  }
  if (inDebugSpace(address))
    return readDebugWord(address, value);
  uint8_t bytes[4];
  BusView view(dcache.get());
  if (!sim->debugReadMemory(address, 4, bytes))
    return false;
  value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  return true;
}

// A word for memory goes through writeBytes and so also calls the write hook; a word for a debug
// register does not. An address listed in failing is refused before either.
bool CortexMDebugModel::writeWord(uint32_t address, uint32_t value)
{
  if (address & 3)
    return false;
  if (failing.count(address))
    return false;
  if (inDebugSpace(address))
    return writeDebugWord(address, value);
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  return writeBytes(address, 4, bytes);
}

bool CortexMDebugModel::readBytes(uint32_t address, uint32_t length, uint8_t *buffer)
{
  BusView view(dcache.get());
  for (uint32_t i = 0; i < length;) {
    const uint32_t a = address + i;
    if (inDebugSpace(a) || failing.count(a & ~3u) || overlay.count(a & ~3u)) {
      // The word is read once and all the wanted bytes are taken from it, because reading a debug
      // register can have effects: a DHCSR read runs the core and clears its sticky bits. Two
      // bytes from offset 1 of a register are bits 8 to 23 of that one word.
      uint32_t word;
      if (!readWord(a & ~3u, word))
        return false;
      for (; i < length && ((address + i) & ~3u) == (a & ~3u); ++i)
        buffer[i] = uint8_t(word >> (8 * ((address + i) & 3)));
      continue;
    }
    if (!sim->debugReadMemory(a, 1, buffer + i))
      return false;
    ++i;
  }
  return true;
}

bool CortexMDebugModel::writeBytes(uint32_t address, uint32_t length, const uint8_t *data)
{
  if (writeHook) {
    auto hook = std::move(writeHook); // not again for the hook's own writes
    hook(address, length);
    // The hook is put back for the next write, unless it installed another one while it ran.
    if (!writeHook)
      writeHook = std::move(hook);
  }
  BusView view(dcache.get());
  // Bytes go out one at a time, so when one is refused those before it stay written.
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    if (inDebugSpace(a) || failing.count(a & ~3u))
      return false; // the debug registers take word accesses only
    try {
      sim->debugWriteMemory(a, 1, data + i);
    } catch (const HException &) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Debug registers

bool CortexMDebugModel::identificationWord(uint32_t address, uint32_t &value) const
{
  // The 4 KB page picks the component and the offset the identification word. Other offsets return
  // false, which lets readDebugWord go on to the registers of the same page.
  const uint32_t base = address & ~0xFFFu, offset = address & 0xFFFu;
  std::vector<Identification> components(std::begin(kComponents), std::end(kComponents));
  if (opts.withETB)
    components.push_back(kETB);
  if (opts.withMTB)
    components.push_back(kMTB);
  for (const Identification &id : components) {
    if (id.base != base)
      continue;
    uint8_t pid0 = id.pid0;
    if (base == 0xE000E000u && opts.coreType == 17)
      pid0 = 0x0C; // the Cortex-M4 SCS
    if (base == 0xE0002000u && opts.fpbVersion == 1)
      pid0 = 0x0E; // FPB version 2
    switch (offset) {
    case 0xFD0: value = id.pid4; return true;
    case 0xFD4: case 0xFD8: case 0xFDC: value = 0; return true;
    case 0xFE0: value = pid0; return true;
    case 0xFE4: value = id.pid1; return true;
    case 0xFE8: value = id.pid2; return true;
    case 0xFEC: value = id.pid3; return true;
    case 0xFF0: value = 0x0D; return true;
    case 0xFF4: value = id.cid1; return true;
    case 0xFF8: value = 0x05; return true;
    case 0xFFC: value = 0xB1; return true;
    default: return false;
    }
  }
  return false;
}

bool CortexMDebugModel::readCacheRegister(uint32_t address, uint32_t &value)
{
  // Called only when the model has a data cache. False means the address is none of these, and
  // readDebugWord goes on with its other registers.
  switch (address) {
  case 0xE000ED78u: value = 0x09000002u; return true; // CLIDR: a level-1 data cache
  case 0xE000ED80u: value = csselr == 0 ? CortexMDataCache::ccsidr : 0; return true; // CCSIDR
  case 0xE000ED84u: value = csselr; return true;
  case 0xE000ED14u: { // CCR with DC
    uint8_t bytes[4];
    sim->debugReadMemory(address, 4, bytes);
    // The DC bit is kept in dcEnabled, so bit 16 of the machine's own word is masked out and the
    // model's put in its place.
    value = (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24) &
            ~0x10000u;
    if (dcEnabled)
      value |= 0x10000u;
    return true;
  }
  default: return false;
  }
}

bool CortexMDebugModel::writeCacheRegister(uint32_t address, uint32_t value)
{
  switch (address) {
  case 0xE000ED84u: csselr = value & 0xFu; return true;
  case 0xE000ED14u: {
    // dcEnabled decides from the next core access on whether lines are used. Turning it off
    // neither cleans nor drops the lines held. The word also goes to the machine, from which the
    // other bits are read back.
    dcEnabled = (value & 0x10000u) != 0;
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    sim->debugWriteMemory(address, 4, bytes);
    return true;
  }
  case 0xE000EF50u: return true; // ICIALLU: no instruction cache
  case 0xE000EF5Cu: dcache->invalidate(value); return true;       // DCIMVAC
  case 0xE000EF60u: dcache->invalidateSetWay(value); return true; // DCISW
  case 0xE000EF68u: dcache->clean(value); return true;            // DCCMVAC
  case 0xE000EF6Cu: dcache->cleanSetWay(value); return true;      // DCCSW
  case 0xE000EF70u: dcache->cleanInvalidate(value); return true;  // DCCIMVAC
  case 0xE000EF74u: dcache->cleanInvalidateSetWay(value); return true; // DCCISW
  default: return false;
  }
}

bool CortexMDebugModel::readDebugWord(uint32_t address, uint32_t &value)
{
  value = 0;
  // The order matters: the cache registers lie in the system control space and the identification
  // words in the pages of the components, so the more general cases below would answer for them if
  // they came first.
  if (dcache && readCacheRegister(address, value))
    return true;
  if (identificationWord(address, value))
    return true;
  if (address >= ROM_TABLE && address < ROM_TABLE + sizeof kROMEntries + 8) {
    // The end marker is left off so that the optional entries can follow the fixed ones; an index
    // past the last entry reads 0, which is the marker again. The range of 7 + 2 words covers six
    // fixed entries, ETB, MTB and the marker.
    std::vector<uint32_t> entries(std::begin(kROMEntries), std::end(kROMEntries) - 1);
    if (opts.withETB)
      entries.push_back(kETBEntry);
    if (opts.withMTB)
      entries.push_back(kMTBEntry);
    const uint32_t index = (address - ROM_TABLE) / 4;
    value = index < entries.size() ? entries[index] : 0;
    return true;
  }
  if (opts.withMTB && address >= MTB_BASE && address < MTB_BASE + 0x1000)
    return readMTB((address - MTB_BASE) / 4, value);
  if (address >= ETM_BASE && address < ETM_BASE + 0x1000)
    return readETM((address - ETM_BASE) / 4, value);
  if (opts.withETB && address >= ETB_BASE && address < ETB_BASE + 0x1000)
    return readETB((address - ETB_BASE) / 4, value);
  switch (address) {
  case DHCSR: {
    ++dhcsrReads;
    // This is how time passes for a debugger that polls. The value is built after the run, so a
    // halt within this quantum already shows in the same read.
    if (!isHalted && !inReset)
      runSteps(opts.quantum, false);
    value = dhcsrControl | (regReady ? S_REGRDY : 0) | (isHalted ? S_HALT : 0) | (isLockedUp ? S_LOCKUP : 0) |
            (retireSticky ? S_RETIRE_ST : 0) | (resetSticky ? S_RESET_ST : 0);
    // Both bits are sticky and cleared by being read, so a second read shows only what happened
    // since the first.
    retireSticky = resetSticky = false;
    return true;
  }
  case DCRSR: value = 0; return true; // write-only
  case DCRDR: value = dcrdr; return true;
  case DEMCR: value = demcr; return true;
  case DFSR: value = dfsr; return true;
  case FP_CTRL:
    value = (uint32_t(opts.fpbVersion) << 28) | (numLiteralComparators << 8) | (numCodeComparators << 4) |
            fpCtrlEnable;
    return true;
  case FP_REMAP: value = opts.fpbVersion ? fpRemap : 0x20000000u | fpRemap; return true;
  case DWT_CTRL: value = (uint32_t(numDwtComparators) << 28) | dwtCtrl; return true;
  case DWT_CYCCNT: value = cyccnt; return true;
  case DWT_PCSR: value = isHalted ? 0xFFFFFFFFu : lastPC; return true;
  case ITM_TER: value = itmTer; return true;
  case ITM_TPR: value = itmTpr; return true;
  case ITM_TCR: value = itmTcr; return true;
  case TPIU_BASE: value = opts.tracePortSizes; return true; // SSPSR
  case TPIU_CSPSR: value = tpiuCSPSR; return true;
  case TPIU_ACPR: value = tpiuACPR; return true;
  case TPIU_SPPR: value = tpiuSPPR; return true;
  case TPIU_FFCR: value = tpiuFFCR; return true;
  default: break;
  }
  if (address >= FP_COMP0 && address < FP_COMP0 + 4 * (numCodeComparators + numLiteralComparators)) {
    value = fpComp[(address - FP_COMP0) / 4];
    return true;
  }
  if (address >= DWT_COMP0 && address < DWT_COMP0 + 16 * numDwtComparators) {
    Comparator &c = dwt[(address - DWT_COMP0) / 16];
    switch ((address - DWT_COMP0) % 16) {
    case 0: value = c.comp; break;
    case 4: value = c.mask; break;
    case 8:
      value = c.function | (c.matched ? 1u << 24 : 0);
      c.matched = false; // MATCHED clears on read
      break;
    default: value = 0; break;
    }
    return true;
  }
  // No lower bound is tested: only addresses from 0xE0000000 up reach this function, and the
  // stimulus ports begin there.
  if (address < ITM_STIM0 + 4 * 32) {
    value = 1; // FIFOREADY
    return true;
  }
  if (address >= 0xE000E000u && address < 0xE000F000u) {
    // The rest of the system control space is the machine's.
    uint8_t bytes[4];
    sim->debugReadMemory(address, 4, bytes);
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
  }
  // Reserved and unimplemented debug registers read as zero.
  value = 0;
  return true;
}

bool CortexMDebugModel::writeDebugWord(uint32_t address, uint32_t value)
{
  if (dcache && writeCacheRegister(address, value))
    return true;
  switch (address) {
  case DHCSR: writeDHCSR(value); return true;
  case DCRSR: transferRegister(value); return true;
  case DCRDR: dcrdr = value; return true;
  case DEMCR:
    demcr = value & DEMCR_WRITABLE;
    syncVectorCatch();
    return true;
  case DFSR: dfsr &= ~(value & 0x1Fu); return true; // write one to clear
  case AIRCR:
    // The key in the upper half and bit 0 or bit 2 are both needed: 0x05FA0004 resets the core,
    // 0x00000004 is accepted and does nothing.
    if ((value >> 16) == 0x05FAu && (value & 5u))
      coreReset();
    return true;
  case FP_CTRL:
    // Writing 3 enables the unit and 2 disables it; 1 lacks the key and changes nothing.
    if (value & 2u) // KEY
      fpCtrlEnable = value & 1u;
    return true;
  case FP_REMAP:
    fpRemap = value & 0x1FFFFFE0u;
    return true;
  case DWT_CTRL:
    dwtCtrl = value & 0x017F1FFFu;
    return true;
  case DWT_CYCCNT: cyccnt = value; return true;
  case DWT_PCSR: return true;
  case ITM_TER: itmTer = value; sim->setSCS(CM3Simulator::ITMTraceEnable, value); return true;
  case ITM_TPR: itmTpr = value & 0xFu; return true;
  case ITM_TCR:
    itmTcr = value & 0x00FF0F3Fu;
    // The ITM enable decides whether the simulator records the program's stimulus writes, and
    // syncVectorCatch switches that.
    syncVectorCatch();
    return true;
  case TPIU_CSPSR:
    // One port size of those SSPSR offers; anything else is unpredictable
    // and keeps the size.
    if (value && !(value & (value - 1)) && (value & opts.tracePortSizes))
      tpiuCSPSR = value;
    return true;
  case TPIU_ACPR: tpiuACPR = value & 0x1FFFu; return true;
  case TPIU_SPPR: tpiuSPPR = value & 3u; return true;
  case TPIU_FFCR: tpiuFFCR = (value & 0x102u) | 0x100u; return true;
  default: break;
  }
  if (opts.withMTB && address >= MTB_BASE && address < MTB_BASE + 0x1000) {
    writeMTB((address - MTB_BASE) / 4, value);
    return true;
  }
  if (address >= FP_COMP0 && address < FP_COMP0 + 4 * (numCodeComparators + numLiteralComparators)) {
    // Without fpbVersion, bits 1 and 29 cannot be set; with it, the whole word is kept because all
    // of it is the address and the enable.
    fpComp[(address - FP_COMP0) / 4] = opts.fpbVersion ? value : value & 0xDFFFFFFDu;
    return true;
  }
  if (address >= ETM_BASE && address < ETM_BASE + 0x1000) {
    writeETM((address - ETM_BASE) / 4, value);
    return true;
  }
  if (opts.withETB && address >= ETB_BASE && address < ETB_BASE + 0x1000) {
    writeETB((address - ETB_BASE) / 4, value);
    return true;
  }
  if (address >= DWT_COMP0 && address < DWT_COMP0 + 16 * numDwtComparators) {
    const int n = int(address - DWT_COMP0) / 16;
    Comparator &c = dwt[n];
    switch ((address - DWT_COMP0) % 16) {
    case 0: c.comp = value; break;
    case 4: c.mask = value & 0x1Fu; break;
    case 8: {
      // FUNCTION, EMITRANGE, CYCMATCH (comparator 0), DATAVMATCH and the
      // data-value fields (comparator 1).
      uint32_t writable = 0x2Fu;
      if (n == 0)
        writable |= 0x80u;
      // Only comparator 1 can hold bit 8, DATAVMATCH, so the value comparison in Watch is reached
      // for that one alone.
      if (n == 1)
        writable |= 0x000FFF00u;
      c.function = value & writable;
      // FUNCTION decides whether the comparator is in the simulator's list at all. COMP and MASK
      // are read afresh at each access and need no such call.
      syncVectorCatch();
      break;
    }
    default: break;
    }
    return true;
  }
  if (address < ITM_STIM0 + 4 * 32) {
    stimulusWrite(int(address - ITM_STIM0) / 4, value, 4);
    return true;
  }
  if (address >= 0xE000E000u && address < 0xE000F000u) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    sim->debugWriteMemory(address, 4, bytes);
    return true;
  }
  return true; // reserved: writes ignored
}

void CortexMDebugModel::writeDHCSR(uint32_t value)
{
  if ((value >> 16) != 0xA05Fu)
    return; // without DBGKEY the write is ignored
  // With the key, 0xA05F0003 halts a running core; on a halted one 0xA05F0001 resumes and
  // 0xA05F0005 executes one instruction.
  const uint32_t old = dhcsrControl;
  dhcsrControl = value & (C_DEBUGEN | C_HALT | C_STEP | C_MASKINTS | 0x20u);
  // Without C_DEBUGEN the other control bits are cleared too, so turning debugging off lets a
  // halted core run on.
  if (!(dhcsrControl & C_DEBUGEN))
    dhcsrControl &= C_DEBUGEN;
  // This comes before the resume below, so that a step already runs with the comparators and
  // vector catches of the new state.
  if ((old ^ dhcsrControl) & C_DEBUGEN)
    syncVectorCatch();
  if (opts.neverHalts)
    return;
  if (!isHalted && (dhcsrControl & C_HALT)) {
    halt(DFSR_HALTED);
  } else if (isHalted && !(dhcsrControl & C_HALT)) {
    resume();
  }
}

void CortexMDebugModel::halt(uint32_t reason)
{
  // Flushed first, so that pending atoms and a partial word are in the ETB's memory by the time
  // the debugger can see S_HALT.
  flushTrace();
  isHalted = true;
  dhcsrControl |= C_HALT;
  // Reasons gather here until the debugger clears them by writing ones to DFSR.
  dfsr |= reason;
  regReady = true;
}

void CortexMDebugModel::resume()
{
  isHalted = false;
  // Without C_STEP nothing executes here; the core moves on at the next DHCSR read or advance.
  // With it, a breakpoint or watchpoint may already have halted the core inside runSteps, and then
  // DFSR keeps that reason without DFSR_HALTED being added.
  if (dhcsrControl & C_STEP) {
    runSteps(1, true);
    if (!isHalted)
      halt(DFSR_HALTED);
  }
}

bool CortexMDebugModel::fpbMatches(uint32_t pc) const
{
  if (!fpCtrlEnable)
    return false;
  for (int n = 0; n < numCodeComparators; ++n) {
    const uint32_t c = fpComp[n];
    if (!(c & 1u))
      continue;
    // These comparators hold the full address with the enable in bit 0: 0x20000101 matches a PC of
    // 0x20000100, in RAM as well as in code memory.
    if (opts.fpbVersion) {
      if ((c & ~1u) == pc)
        return true;
      continue;
    }
    // The upper two bits choose the halfword of the word: 0x40000101 matches a PC of 0x100,
    // 0x80000101 matches 0x102 and 0xC0000101 matches both. A value of 0 there never matches, nor
    // does a PC from 0x20000000 up.
    const uint32_t replace = c >> 30;
    if (pc >= 0x20000000u || replace == 0 || (c & 0x1FFFFFFCu) != (pc & 0x1FFFFFFCu))
      continue;
    if (replace == 3 || (replace == 1 && !(pc & 2u)) || (replace == 2 && (pc & 2u)))
      return true;
  }
  return false;
}

bool CortexMDebugModel::dwtAddressMatches(int n, uint32_t address, uint32_t size) const
{
  const Comparator &c = dwt[n];
  // MASK counts the low address bits left out: MASK 2 with COMP 0x20000100 covers 0x20000100 to
  // 0x20000103. Writes limit it to 31, and the test for 32 keeps the shift defined.
  const uint32_t ignore = c.mask >= 32 ? 0xFFFFFFFFu : (1u << c.mask) - 1;
  // Each byte of the access is compared, so a word access at 0x20000100 also matches a comparator
  // on 0x20000102 with MASK 0.
  for (uint32_t i = 0; i < size; ++i)
    if (((address + i) & ~ignore) == (c.comp & ~ignore))
      return true;
  return false;
}

int CortexMDebugModel::dwtPCMatch(uint32_t pc) const
{
  // The PC is compared as a two-byte access, whatever the length of the instruction. Where several
  // comparators match, the lowest is returned and the only one marked as matched.
  for (int n = 0; n < numDwtComparators; ++n)
    if ((dwt[n].function & 0xF) == 4 && dwtAddressMatches(n, pc, 2))
      return n;
  return -1;
}

void CortexMDebugModel::advance(uint32_t steps)
{
  if (!isHalted && !inReset)
    runSteps(steps, false);
}

// Executes up to steps instructions and ends early on a halt or a lockup. For each one it checks
// breakpoints, steps the simulator, and then passes on stimulus writes, instruction trace, cycle
// counts and branch records before it looks at why the simulator stopped. That order puts the last
// instruction before a halt into the records too.
void CortexMDebugModel::runSteps(uint32_t steps, bool single)
{
  uint32_t *r = sim->registerFile.values;
  const bool debug = (dhcsrControl & C_DEBUGEN) && !opts.neverHalts;
  for (uint32_t i = 0; i < steps && !isHalted && !isLockedUp; ++i) {
    const uint32_t pc = r[15] & ~1u;
    lastPC = pc;
    // Breakpoints match before the instruction executes, also on the one
    // a resume or a step starts on.
    if (debug) {
      if (fpbMatches(pc)) {
        halt(DFSR_BKPT);
        break;
      }
      const int n = dwtPCMatch(pc);
      if (n >= 0) {
        dwt[n].matched = true;
        halt(DFSR_DWTTRAP);
        break;
      }
    }
    // Read before the ETM events and the step, since either can stop the trace and the instruction
    // that does so is still traced.
    const bool tracedBefore = tracing();
    for (int n = 0; n < numDwtComparators; ++n)
      if ((dwt[n].function & 0xF) == 8 && dwtAddressMatches(n, pc, 2))
        etmEvent(n);
    // The state left by the previous step is cleared, so what is found after step() belongs to
    // this instruction alone.
    sim->running = 1;
    sim->stopReason = 0;
    sim->hitBreakpoints.clear();
    sim->message[0] = 0;
    sim->lastConditionPassed = 1;
    sim->traceWriteIndex = 0;
    sim->step();
    if (sim->traceCapacity)
      for (uint32_t k = 0; k < sim->traceWriteIndex && k < sim->traceCapacity; ++k) {
        // The write index can run past the capacity, so the loop is bounded by both and takes the
        // records that are in the buffer.
        const SimulatorTraceRecord &e = sim->traceBuffer[k];
        if (e.word[0] == 4) // a stimulus port write: port, size, value
          stimulusWrite(int(e.word[1]), e.word[3], e.word[2]);
      }
    retireSticky = true;
    // A BKPT that halts the core is not executed.
    const bool haltedOnBreakpoint = !sim->running && !sim->stopReason && debug;
    // An instruction that stopped the trace is the last one traced.
    if ((tracing() || tracedBefore) && !haltedOnBreakpoint) {
      // After the step r[15] is the address of the next instruction, which traceInstruction
      // compares with the one it infers. Bit 0 marks Thumb state in both addresses.
      traceInstruction(pc | 1u, sim->lastConditionPassed != 0, r[15] | 1u);
      if (!tracing())
        flushTrace();
    }
    const uint64_t cycles = sim->cycleCount;
    if ((dwtCtrl & 1u) && (demcr & TRCENA))
      cyccnt += uint32_t(cycles - lastCycles);
    samplePC(pc, cycles - lastCycles);
    // Moved on even while CYCCNT is off; otherwise enabling the counter would add all the cycles
    // that passed before.
    lastCycles = cycles;
    // A branch: the next instruction is not the one after this one.
    if (opts.withMTB && !haltedOnBreakpoint) {
      const uint32_t next = r[15] & ~1u;
      // Both distances count as sequential because the length of the instruction is not looked up
      // here.
      if (next != pc + 2 && next != pc + 4)
        recordBranch(pc, next);
    }
    // Looked at before the stop reason, so a watchpoint comes first when both apply. Unlike a
    // breakpoint, it halts after the instruction has been executed.
    if (!sim->hitBreakpoints.empty()) {
      for (SimulatorDataBreakpoint *hit : sim->hitBreakpoints)
        for (int n = 0; n < numDwtComparators; ++n)
          if (hit == watches[n].get())
            dwt[n].matched = true;
      halt(DFSR_DWTTRAP);
      break;
    }
    if (!sim->running) {
      // A lockup ends the run without a halt: isHalted stays false, DHCSR reports S_LOCKUP, and
      // further runs do nothing until coreReset.
      if (sim->stopReason == 0x200u && (r[15] & ~1u) == 0xFFFFFFFEu) {
        isLockedUp = true;
        break;
      }
      if (sim->stopReason) {
        halt(DFSR_VCATCH);
        break;
      }
      // BKPT: the PC is left on the instruction.
      if (debug) {
        halt(DFSR_BKPT);
      } else {
        // With no debugger to halt for, a BKPT becomes a HardFault (exception 3) with DEBUGEVT,
        // bit 31, set in HFSR, and the loop goes on in the handler.
        sim->setSCS(CM3Simulator::HFSR, sim->scsWord(CM3Simulator::HFSR) | 0x80000000u);
        sim->takeException(3);
        continue;
      }
      break;
    }
    (void)single;
  }
}

void CortexMDebugModel::transferRegister(uint32_t selector)
{
  if (!isHalted)
    return; // transfers are made in Debug state only
  // The transfer is complete when this call returns, so a debugger that polls S_REGRDY finds it
  // set at its first read.
  regReady = false;
  const bool write = (selector & 0x10000u) != 0;
  const uint32_t regsel = selector & 0x7Fu;
  uint32_t *r = sim->registerFile.values;
  const bool fpu = opts.coreType == 17;
  // r[19] packs CONTROL into its top byte, so bit 25 is SPSEL: whether r[13] stands for the
  // process stack pointer r[18] or the main one r[17].
  const bool psp = (r[19] & 0x02000000u) != 0;
  if (!write) {
    uint32_t v = 0;
    if (regsel <= 16)
      v = r[regsel];
    else if (regsel == 17 || regsel == 18)
      v = r[regsel];
    else if (regsel == 20)
      v = r[19];
    else if (regsel == 33 && fpu)
      v = sim->fpscr;
    else if (regsel >= 64 && regsel <= 95 && fpu)
      v = sim->s[regsel - 64];
    // Selectors not listed above, and the floating-point ones on a core without the unit, read as
    // 0.
    dcrdr = v;
  } else {
    // The debugger has to write DCRDR before DCRSR, as the value is taken from there now. Unlisted
    // selectors change nothing.
    const uint32_t v = dcrdr;
    if (regsel <= 12 || regsel == 14)
      r[regsel] = v;
    else if (regsel == 13)
      sim->writeRegister(13, v, 1);
    else if (regsel == 15)
      r[15] = v & ~1u;
    else if (regsel == 16)
      r[16] = v;
    else if (regsel == 17) {
      // Stack pointers are word aligned, so the low two bits are dropped. When this one is in use
      // its copy in r[13] has to follow, or the program would go on with the old pointer.
      r[17] = v & ~3u;
      if (!psp)
        r[13] = r[17];
    } else if (regsel == 18) {
      r[18] = v & ~3u;
      if (psp)
        r[13] = r[18];
    } else if (regsel == 20) {
      // CONTROL (FPCA with the FPU), FAULTMASK, BASEPRI, PRIMASK.
      r[19] = v & (fpu ? 0x0701FF01u : 0x0301FF01u);
    } else if (regsel == 33 && fpu)
      sim->fpscr = v;
    else if (regsel >= 64 && regsel <= 95 && fpu)
      sim->s[regsel - 64] = v;
  }
  regReady = true;
}

// ---------------------------------------------------------------------------
// ETM (architecture 3.4 register numbering) and ETB

bool CortexMDebugModel::readETM(uint32_t index, uint32_t &value)
{
  // A register never written reads as 0, except ETMCR, whose default of 0x411 has the power-down
  // and programming bits set, so the trace is off until a debugger configures it.
  switch (index) {
  case 0: value = etm.count(0) ? etm[0] : 0x00000411u; return true;  // ETMCR: power down, programming
  case 1: value = 0x80000000u; return true; // ETMCCR: ETMIDR present, no address comparators
  case 4: {                                 // ETMSR: ProgBit follows ETMCR.Programming
    const uint32_t cr = etm.count(0) ? etm[0] : 0x411u;
    value = (cr & 0x400u) ? 2u : 0u;
    return true;
  }
  case 121: value = 0x4114F240u; return true;                         // ETMIDR: ETMv3.4
  case 122: value = 0; return true;                                   // ETMCCER
  default: break;
  }
  auto it = etm.find(index);
  value = it == etm.end() ? 0 : it->second;
  return true;
}

void CortexMDebugModel::writeETM(uint32_t index, uint32_t value)
{
  // The control, status and identification values made up in readETM are read-only.
  if (index == 1 || index == 4 || index == 121 || index == 122)
    return;
  const bool was = tracing();
  etm[index] = value;
  // Each start begins with a fresh synchronisation, since a decoder cannot carry on from the
  // earlier stretch; a stop writes out what is still pending.
  if (!was && tracing())
    etmSynced = false;
  if (was && !tracing())
    flushTrace();
}

// The trace runs only with an enabled ETB, TRCENA set and both ETMCR bits, power down and
// programming, clear. Callers compare its result before and after a change to find a start or a
// stop.
bool CortexMDebugModel::tracing() const
{
  if (!opts.withETB || !(etbCTL & 1u) || !(demcr & TRCENA))
    return false;
  auto it = etm.find(0);
  const uint32_t cr = it == etm.end() ? 0x411u : it->second;
  if ((cr & 1u) || (cr & 0x400u))
    return false;
  // Without start/stop control everything is traced. With bit 25 of ETMTECR1 set, etmActive
  // decides, which the comparator events switch in etmEvent.
  auto tecr1 = etm.find(9);
  return tecr1 == etm.end() || !(tecr1->second & 0x02000000u) || etmActive;
}

bool CortexMDebugModel::readETB(uint32_t index, uint32_t &value)
{
  switch (index) {
  case 1: value = opts.etbDepth; return true;                      // RDP
  case 3: value = (etbFull ? 1u : 0u) | ((etbCTL & 1u) ? 0 : 0xCu); return true; // STS: Full, AcqComp, FtEmpty
  case 4:                                                          // RRD
    // Each read of RRD moves the read pointer on and wraps at the depth, so a debugger sets RRP
    // once and then reads the whole buffer from this one register.
    value = etbRAM.empty() ? 0 : etbRAM[etbRRP % opts.etbDepth];
    etbRRP = (etbRRP + 1) % opts.etbDepth;
    return true;
  case 5: value = etbRRP; return true;
  case 6: value = etbRWP; return true;
  case 7: value = etbTRG; return true;
  case 8: value = etbCTL; return true;
  case 193: value = etbFFCR; return true;
  default: value = 0; return true;
  }
}

void CortexMDebugModel::writeETB(uint32_t index, uint32_t value)
{
  switch (index) {
  case 5: etbRRP = value % opts.etbDepth; break;
  // Placing the write pointer starts a new capture, so the full flag is cleared with it.
  case 6: etbRWP = value % opts.etbDepth; etbFull = false; break;
  case 7: etbTRG = value; break;
  case 8: {
    const bool was = tracing();
    etbCTL = value & 1u;
    // The memory is allocated at the first enable. Later enables keep what was captured.
    if (etbRAM.size() != opts.etbDepth)
      etbRAM.assign(opts.etbDepth, 0);
    if (!was && tracing())
      etmSynced = false;
    // The flush comes after the enable is cleared and still works, because emitByte does not ask
    // whether the ETB is enabled.
    if (was && !tracing())
      flushTrace();
    break;
  }
  case 193: etbFFCR = value; break;
  default: break;
  }
}

void CortexMDebugModel::emitByte(uint8_t byte)
{
  ++bytesSinceSync;
  // Bytes fill a word from the low end: 0x80, 0x08, 0x01, 0x00 are stored as 0x00010880. Until the
  // fourth arrives, nothing is in the ETB's memory.
  partialWord |= uint32_t(byte) << (8 * partialBytes);
  if (++partialBytes < 4)
    return;
  if (etbRAM.size() != opts.etbDepth)
    etbRAM.assign(opts.etbDepth, 0);
  etbRAM[etbRWP] = partialWord;
  etbRWP = (etbRWP + 1) % opts.etbDepth;
  // Back at 0 the buffer has been filled to its end, and from here on the oldest words are
  // overwritten.
  if (etbRWP == 0)
    etbFull = true;
  partialWord = 0;
  partialBytes = 0;
}

void CortexMDebugModel::emitAtoms()
{
  // Format 1 P-headers: up to 15 executed atoms each.
  while (etmAtoms > 0) {
    // Twenty pending atoms give 0xBC for fifteen and 0x94 for the other five.
    const int n = etmAtoms > 15 ? 15 : etmAtoms;
    emitByte(uint8_t(0x80 | (n << 2)));
    etmAtoms -= n;
  }
}

void CortexMDebugModel::emitBranch(uint32_t address)
{
  // The full five-byte Thumb branch address.
  emitByte(uint8_t(0x80 | (address & 0x7Eu) | 1u));
  // The address goes out in groups of seven bits with the top bit as a continuation mark, which
  // the last byte lacks. 0x08000101 becomes 0x81, 0x82, 0x80, 0xC0, 0x10.
  emitByte(uint8_t(0x80 | ((address >> 7) & 0x7Fu)));
  emitByte(uint8_t(0x80 | ((address >> 14) & 0x7Fu)));
  emitByte(uint8_t(0x80 | ((address >> 21) & 0x7Fu)));
  emitByte(uint8_t(0x10 | ((address >> 28) & 0xFu)));
}

void CortexMDebugModel::flushTrace()
{
  // Without synchronisation since the trace started, nothing has been written for this stretch and
  // there is nothing to flush.
  if (!etmSynced)
    return;
  emitAtoms();
  // The last word is padded with zero bytes.
  while (partialBytes)
    emitByte(0);
}

// Works out where a decoder that has the program image expects the next instruction. Direct
// branches are followed when executed; everything else, including returns and branches through a
// register, is taken as sequential, and the difference makes traceInstruction send the address.
uint32_t CortexMDebugModel::inferredNext(uint32_t address, bool executed)
{
  const uint32_t at = address & ~1u;
  uint8_t b[4] = {0, 0, 0, 0};
  sim->debugReadMemory(at, 4, b);
  const uint32_t h = uint32_t(b[0]) | uint32_t(b[1]) << 8, m = uint32_t(b[2]) | uint32_t(b[3]) << 8;
  // Moves the field's sign bit up to bit 31 and shifts back arithmetically: 0x7FE in 11 bits
  // becomes -2, so the branch 0xE7FE at 0x100 gives 0x104 - 4 = 0x100, itself.
  auto sext = [](uint32_t v, int bits) { return int32_t(v << (32 - bits)) >> (32 - bits); };
  // A first halfword from 0xE800 up begins a 32-bit instruction; 0xE000 to 0xE7FF is the 16-bit B.
  const bool wide = (h & 0xF800u) >= 0xE800u;
  uint32_t next = at + (wide ? 4 : 2);
  if (executed) {
    if ((h & 0xF000u) == 0xD000u && (h & 0x0F00u) < 0x0E00u)
      next = uint32_t(int32_t(at + 4) + 2 * sext(h & 0xFF, 8)); // B<cond>
    else if ((h & 0xF800u) == 0xE000u)
      next = uint32_t(int32_t(at + 4) + 2 * sext(h & 0x7FF, 11)); // B
    else if ((h & 0xF500u) == 0xB100u)
      next = at + 4 + ((((h >> 9) & 1) << 6) | (((h >> 3) & 0x1F) << 1)); // CBZ, CBNZ
    else if ((h & 0xF800u) == 0xF000u && (m & 0x8000u)) {
      const uint32_t s = (h >> 10) & 1, j1 = (m >> 13) & 1, j2 = (m >> 11) & 1;
      // Condition values 14 and 15 are not branches in this encoding. J1 and J2 are used here as
      // they stand, unlike in the long form below.
      if ((m & 0x5000u) == 0 && ((h >> 7) & 7) != 7) { // B<cond>.W
        const uint32_t off = (s << 20) | (j2 << 19) | (j1 << 18) | ((h & 0x3F) << 12) | ((m & 0x7FF) << 1);
        next = uint32_t(int32_t(at + 4) + sext(off, 21));
      } else if (m & 0x1000u) { // B.W, BL
        // J1 and J2 are stored combined with the sign. For the BL 0xF7FF 0xFFFE, s, j1 and j2 are
        // 1, so i1 and i2 are 1, the offset is 0x1FFFFFC, or -4 in 25 bits, and the target is the
        // BL itself.
        const uint32_t i1 = ~(j1 ^ s) & 1, i2 = ~(j2 ^ s) & 1;
        const uint32_t off = (s << 24) | (i1 << 23) | (i2 << 22) | ((h & 0x3FF) << 12) | ((m & 0x7FF) << 1);
        next = uint32_t(int32_t(at + 4) + sext(off, 25));
      }
    }
  }
  return next | 1u;
}

// Adds one instruction to the compressed trace. Executed instructions are only counted; an address
// is sent just where the decoder could not infer it. etmPredicted holds the address the decoder
// expects, and must stay in step with what has been emitted.
void CortexMDebugModel::traceInstruction(uint32_t address, bool executed, uint32_t next)
{
  // Synchronisation again after ETMSYNCFR bytes (1024 unless set), so that
  // a wrapped buffer can be decoded from its next synchronisation on.
  const uint32_t period = etm.count(120) && etm[120] ? etm[120] : 1024u;
  if (etmSynced && bytesSinceSync >= period) {
    // Pending atoms belong to instructions before the synchronisation point and have to be written
    // ahead of it.
    emitAtoms();
    etmSynced = false;
  }
  if (!etmSynced) {
    // Reset before the header is emitted, so the header's own bytes count towards the next period.
    bytesSinceSync = 0;
    // A-sync, then I-sync at the instruction.
    for (int i = 0; i < 5; ++i)
      emitByte(0);
    emitByte(0x80);
    emitByte(0x08);
    emitByte(0x01);
    for (int i = 0; i < 4; ++i)
      emitByte(uint8_t(address >> (8 * i)));
    etmSynced = true;
    // The synchronisation has just given this address, so the comparison below does not send it a
    // second time.
    etmPredicted = address;
  }
  if (address != etmPredicted) {
    // Reached other than the protocol infers (an exception taken between
    // instructions).
    emitAtoms();
    emitBranch(address);
  }
  if (executed) {
    ++etmAtoms;
  } else {
    // The condition-failed atom ends a format 1 P-header.
    const int n = etmAtoms > 15 ? 15 : etmAtoms;
    // The header can hold fifteen executed atoms before the failed one; any beyond that go out
    // first. With seventeen pending, emitAtoms sends two as 0x88 and this header is 0xFC.
    etmAtoms -= n;
    emitAtoms();
    emitByte(uint8_t(0x80 | (n << 2) | 0x40));
  }
  traced.push_back(address);
  const uint32_t inferred = inferredNext(address, executed);
  if (next != inferred) {
    // The atom of the branch itself goes before the address, since the address tells where that
    // last instruction led.
    emitAtoms();
    emitBranch(next);
  }
  // The decoder now expects next, either by its own inference or from the address just sent. If
  // the core then runs something else, an exception handler for instance, the check at the top of
  // the next call sends its address.
  etmPredicted = next;
}
