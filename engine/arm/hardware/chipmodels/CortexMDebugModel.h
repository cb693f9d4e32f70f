// CortexMDebugModel: a Cortex-M core as a debug adapter sees it, for the
// tests of the hardware connection.  The simulated Cortex-M machine runs the
// program; in front of it sit the debug registers of the core (DHCSR,
// DCRSR, DCRDR, DEMCR, DFSR), the Flash Patch and Breakpoint unit (version 1
// or 2), the Data Watchpoint and Trace unit with its cycle counter, the ITM
// stimulus ports and the ROM table with the identification values of a
// Cortex-M3 r2p1 (or of a Cortex-M4 r0p1 with its floating-point unit).
// The model is reached as a memory access port, so that a model of the
// JTAG or SWD wire can later sit in front of it.
//
// Time passes in the model only when the debugger looks: while the core
// runs, every read of DHCSR lets it execute `quantum` instructions (or up
// to the next debug event), as a real core runs while it is polled.
#ifndef MORVALEN_CORTEXMDEBUGMODEL_H
#define MORVALEN_CORTEXMDEBUGMODEL_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MemoryAccessPort.h"

class ARMSimulatorMemoryRegions;
class CortexMDataCache;
class CM3BaseSimulator;
class SimulatorDataBreakpoint;

class CortexMDebugModel : public MemoryAccessPort
{
public:
  struct Options
  {
    // 16 Cortex-M3 r2p1, 17 Cortex-M4 r0p1 with FPU.
    int coreType = 16;
    // 0: FPB version 1 (FP_CTRL.REV 0), 1: version 2.
    int fpbVersion = 0;
    // Memory regions as the default memory simulation names them.
    std::string memory = "ROM;0x0;0x40000;RAM;0x20000000;0x10000";
    // Instructions executed per DHCSR read while running.
    uint32_t quantum = 2000;
    // A core that never enters Debug state (C_HALT has no effect).
    bool neverHalts = false;
    // A CoreSight ETB of etbDepth words at 0xE0042000, named by a seventh
    // entry of the ROM table; the ETM's trace goes there.
    bool withETB = false;
    uint32_t etbDepth = 1024;
    // A Micro Trace Buffer at 0xE0043000 (named by a ROM table entry after
    // the core's and the ETB's) recording the program's branches into the
    // RAM its POSITION register points at; BASE reads mtbRAM.
    bool withMTB = false;
    uint32_t mtbRAM = 0x20000000u;
    // The TPIU's supported parallel port sizes (SSPSR): bit n for n + 1
    // bits; a Cortex-M3's has 1 to 4.
    uint32_t tracePortSizes = 0xFu;
    // A Cortex-M7 r1p0 with its level-1 data cache (CortexMDataCache)
    // between the core and the memory; CCR.DC as dataCacheEnabled until
    // the debugger writes CCR.  The debugger's accesses go beside it.
    bool dataCache = false;
    bool dataCacheEnabled = true;
  };

  // Register addresses.
  enum : uint32_t {
    DHCSR = 0xE000EDF0u,
    DCRSR = 0xE000EDF4u,
    DCRDR = 0xE000EDF8u,
    DEMCR = 0xE000EDFCu,
    DFSR = 0xE000ED30u,
    CPUID = 0xE000ED00u,
    AIRCR = 0xE000ED0Cu,
    FP_CTRL = 0xE0002000u,
    FP_REMAP = 0xE0002004u,
    FP_COMP0 = 0xE0002008u,
    DWT_CTRL = 0xE0001000u,
    DWT_CYCCNT = 0xE0001004u,
    DWT_PCSR = 0xE000101Cu,
    DWT_COMP0 = 0xE0001020u,
    ITM_STIM0 = 0xE0000000u,
    ITM_TER = 0xE0000E00u,
    ITM_TPR = 0xE0000E40u,
    ITM_TCR = 0xE0000E80u,
    ROM_TABLE = 0xE00FF000u,
    ETM_BASE = 0xE0041000u,
    ETB_BASE = 0xE0042000u,
    MTB_BASE = 0xE0043000u,
    TPIU_BASE = 0xE0040000u,
    TPIU_CSPSR = 0xE0040004u,
    TPIU_ACPR = 0xE0040010u,
    TPIU_SPPR = 0xE00400F0u,
    TPIU_FFCR = 0xE0040304u
  };
  enum { numCodeComparators = 6, numLiteralComparators = 2, numDwtComparators = 4 };

  CortexMDebugModel();
  explicit CortexMDebugModel(const Options &options);
  ~CortexMDebugModel() override;

  // ---- The access port ---------------------------------------------------
  bool readWord(uint32_t address, uint32_t &value) override;
  bool writeWord(uint32_t address, uint32_t value) override;
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override;
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override;
  uint32_t baseRegister() override { return ROM_TABLE | 3u; }
  // What the serial wire output sent since the last call: ITM packets while
  // TRCENA, ITM_TCR.ITMENA and an asynchronous TPIU protocol (SPPR 1 or 2)
  // are on.
  size_t readSerialWireOutput(uint8_t *buffer, size_t size) override;
  // Asserting resets the whole system; the core leaves reset when released
  // (halting at the reset vector under VC_CORERESET with C_DEBUGEN).
  void setSystemReset(bool asserted) override;

  // ---- What the tests do beside the debugger ----------------------------
  // Runs the core for at most `steps` instructions unless it is halted.
  void advance(uint32_t steps);
  bool halted() const { return isHalted; }
  bool lockedUp() const { return isLockedUp; }
  // Bytes written to the ITM stimulus ports (by the program or the
  // debugger) while ITM_TCR.ITMENA and the port's ITM_TER bit are set, with
  // their port numbers.
  const std::vector<std::pair<int, uint8_t>> &itmOutput() const { return itm; }
  // A word the debug bus reads in place of whatever is there; with `fails`
  // the access faults instead.  For forged ROM tables and components.
  void overrideWord(uint32_t address, uint32_t value) { overlay[address] = value; }
  void failWord(uint32_t address) { failing.insert(address); }
  // Runs `action` once, when the core next stores to `address` (the store
  // itself takes place).
  void whenStored(uint32_t address, std::function<void()> action);
  // Called with the range of every debugger write of bytes.
  void onDebuggerWrite(std::function<void(uint32_t address, uint32_t length)> hook) { writeHook = std::move(hook); }
  // Reads of DHCSR so far.
  uint64_t statusReads() const { return dhcsrReads; }
  // Each branch the MTB recorded, as (source, destination) without the
  // record's flag bits, oldest first: what its read-out must give.
  const std::vector<std::pair<uint32_t, uint32_t>> &mtbBranches() const { return mtbRecorded; }
  // The periodic PC samples sent through the serial wire output.
  const std::vector<uint32_t> &sampledPCs() const { return swoSamples; }
  // The addresses (bit 0 set) of the instructions executed while the ETM
  // traced into the ETB, in order: what its trace must decode to.
  const std::vector<uint32_t> &tracedInstructions() const { return traced; }
  // Instructions executed since the last reset.
  uint64_t instructionsExecuted() const;
  CM3BaseSimulator &machine() { return *sim; }
  // The data cache (null without Options::dataCache).
  CortexMDataCache *dataCache() { return dcache.get(); }
  const Options &options() const { return opts; }

private:
  bool readDebugWord(uint32_t address, uint32_t &value);
  bool writeDebugWord(uint32_t address, uint32_t value);
  // The identification words of the component at base (0xFD0-0xFFC);
  // false when base holds none.
  bool identificationWord(uint32_t address, uint32_t &value) const;
  void writeDHCSR(uint32_t value);
  void halt(uint32_t reason);
  void resume();
  void coreReset();
  void transferRegister(uint32_t selector);
  bool fpbMatches(uint32_t pc) const;
  int dwtPCMatch(uint32_t pc) const;
  bool dwtAddressMatches(int n, uint32_t address, uint32_t size) const;
  void runSteps(uint32_t steps, bool single);
  void syncVectorCatch();
  // ---- ETM and ETB ----------------------------------------------------------
  bool readETM(uint32_t index, uint32_t &value);
  void writeETM(uint32_t index, uint32_t value);
  bool readETB(uint32_t index, uint32_t &value);
  void writeETB(uint32_t index, uint32_t value);
  bool tracing() const;
  // One executed (or condition-failed) instruction at `address` whose
  // successor is `next`, in the ETMv3 protocol.
  void traceInstruction(uint32_t address, bool executed, uint32_t next);
  // The address the protocol infers after the instruction (direct
  // branches taken when executed), without a branch packet.
  uint32_t inferredNext(uint32_t address, bool executed);
  void emitAtoms();
  void emitBranch(uint32_t address);
  void emitByte(uint8_t byte);
  void flushTrace();
  // ---- ITM packets on the serial wire, the TPIU, the MTB -------------------
  bool serialWireActive() const;
  void sendPacket(uint8_t header, uint32_t payload, int bytes);
  void samplePC(uint32_t pc, uint64_t cycles);
  bool readMTB(uint32_t index, uint32_t &value);
  void writeMTB(uint32_t index, uint32_t value);
  void recordBranch(uint32_t source, uint32_t destination);
  void dataTrace(int n, uint32_t value, uint32_t size, bool isRead, bool withPC);
  void etmEvent(int n);

  class Watch;
  friend class Watch;
  class Trigger;
  std::vector<std::unique_ptr<Trigger>> triggers;
  // A store of the program or the debugger to stimulus port `port`.
  void stimulusWrite(int port, uint32_t value, uint32_t size);

  Options opts;
  std::unique_ptr<CortexMDataCache> dcache;
  bool dcEnabled = false;
  uint32_t csselr = 0;
  // The cache registers of the Cortex-M7's system control space.
  bool readCacheRegister(uint32_t address, uint32_t &value);
  bool writeCacheRegister(uint32_t address, uint32_t value);
  std::unique_ptr<ARMSimulatorMemoryRegions> memory;
  std::unique_ptr<CM3BaseSimulator> sim;
  std::vector<std::unique_ptr<Watch>> watches;

  uint32_t dhcsrControl = 0; // C_DEBUGEN, C_HALT, C_STEP, C_MASKINTS, C_SNAPSTALL
  bool isHalted = false;
  bool isLockedUp = false;
  bool regReady = true;
  bool resetSticky = false;
  bool retireSticky = false;
  bool inReset = false;
  uint32_t dcrdr = 0;
  uint32_t demcr = 0;
  uint32_t dfsr = 0;
  uint32_t fpCtrlEnable = 0;
  uint32_t fpRemap = 0;
  uint32_t fpComp[numCodeComparators + numLiteralComparators] = {};
  uint32_t dwtCtrl = 0;
  uint32_t cyccnt = 0;
  uint64_t lastCycles = 0;
  uint32_t lastPC = 0xFFFFFFFFu;
  struct Comparator
  {
    uint32_t comp = 0, mask = 0, function = 0;
    bool matched = false;
  } dwt[numDwtComparators];
  bool dwtHit = false;
  uint32_t itmTer = 0, itmTpr = 0, itmTcr = 0;
  std::vector<std::pair<int, uint8_t>> itm;
  std::map<uint32_t, uint32_t> overlay;
  std::function<void(uint32_t, uint32_t)> writeHook;
  std::set<uint32_t> failing;
  uint64_t dhcsrReads = 0;
  std::map<uint32_t, uint32_t> etm; // by register index
  std::vector<uint32_t> etbRAM;
  uint32_t etbRRP = 0, etbRWP = 0, etbTRG = 0, etbCTL = 0, etbFFCR = 0;
  bool etbFull = false;
  uint32_t partialWord = 0;
  int partialBytes = 0;
  bool etmSynced = false;
  uint32_t etmPredicted = 0;
  int etmAtoms = 0;
  uint32_t bytesSinceSync = 0;
  std::vector<uint32_t> traced;
  uint64_t executedAtReset = 0;
  uint32_t tpiuCSPSR = 1, tpiuACPR = 0, tpiuSPPR = 1, tpiuFFCR = 0x102;
  std::vector<uint8_t> swo;
  std::vector<uint32_t> swoSamples;
  uint64_t sampleCycles = 0;
  uint32_t mtbPosition = 0, mtbMaster = 0, mtbFlow = 0;
  bool mtbStarted = false;
  bool etmActive = false;
  std::vector<std::pair<uint32_t, uint32_t>> mtbRecorded;
};

#endif
