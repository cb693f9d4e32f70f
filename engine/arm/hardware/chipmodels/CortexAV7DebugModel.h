// CortexAV7DebugModel: a Cortex-A9 as its APB-AP shows it, for the tests:
// a ROM table at 0x80000000 naming the core's ARMv7 debug block at
// 0x80010000, with the registers of the ARMv7 Debug architecture by word
// index (DBGDIDR 0, DBGVCR 7, DBGDTRRX 32, DBGITR 33, DBGDSCR 34,
// DBGDTRTX 35, DBGDRCR 36, DBGPCSR 40, DBGBVR/DBGBCR 64+n/80+n,
// DBGWVR/DBGWCR 96+n/112+n, DBGPRCR 196, DBGPRSR 197, DBGLAR 1004,
// DBGLSR 1005) and the identification registers of the core.  The
// simulated ARM machine runs the program; in Debug state every instruction
// written to DBGITR executes on it (in Fast mode each DBGDTRTX read and
// DBGDTRRX write issues the latched one again), the comms channel is its
// CP14 transfer register, and LDC/STC p14 c5 move memory through it.
//
// The core reaches memory through a write-back, write-allocate data cache
// of 32-byte lines while SCTLR.C is set (instruction fetches go through it
// too); the AHB-AP beside the APB-AP (`systemBus`) reaches the memory
// itself, so what the core holds in dirty lines is not seen there until a
// clean, and what the bus writes is not seen by the core while a stale
// line stays.  The CP15 c7 operations by address clean (c10, c11),
// invalidate (c6) and clean and invalidate (c14) lines.
//
// Time passes while the core runs only when the debugger reads DBGDSCR:
// each read lets the machine execute `quantum` instructions (or up to the
// next debug event).
#ifndef MORVALEN_CORTEXAV7DEBUGMODEL_H
#define MORVALEN_CORTEXAV7DEBUGMODEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MemoryAccessPort.h"

class ARMSimulatorMemoryRegions;
class ARMBaseSimulator;

class CortexAV7DebugModel : public MemoryAccessPort
{
public:
  enum : uint32_t { ROM_TABLE = 0x80000000u, DEBUG_BASE = 0x80010000u };
  // 4 watchpoint and 6 breakpoint register pairs, 2 context comparators,
  // v7 Debug with the extended CP14 interface, nSUHD, PCSR and Security
  // Extensions implemented, variant 2 revision 0.
  enum : uint32_t { didrValue = 0x35137020u };
  enum { numBreakpoints = 6, numWatchpoints = 4 };
  // The access ports of the Cortex-A9's DAP: AP 0 the AHB-AP to system
  // memory, AP 1 the APB-AP to the debug components (BASE the ROM table).
  enum : uint32_t { ahbIDR = 0x24770011u, apbIDR = 0x24770002u, lineSize = 32 };
  struct Options
  {
    std::string memory = "RAM;0x0;0x100000;RAM;0x60000000;0x100000";
    uint32_t quantum = 500;
    bool neverHalts = false;
  };
  CortexAV7DebugModel();
  explicit CortexAV7DebugModel(const Options &options);
  ~CortexAV7DebugModel() override;

  // ---- The APB-AP --------------------------------------------------------------
  bool readWord(uint32_t address, uint32_t &value) override;
  bool writeWord(uint32_t address, uint32_t value) override;
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override;
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override;
  uint32_t baseRegister() override { return ROM_TABLE | 3u; }
  void setSystemReset(bool asserted) override;

  // ---- The AHB-AP: system memory as the bus sees it -------------------------------
  MemoryAccessPort &systemBus();

  // ---- The data cache ----------------------------------------------------------------
  bool lineCached(uint32_t address) const;
  bool lineDirty(uint32_t address) const;
  // The word the core reads at address (through the cache).
  uint32_t coreView(uint32_t address);

  // ---- Beside the debugger -----------------------------------------------------
  void load(uint32_t address, const std::vector<uint8_t> &bytes);
  void store(uint32_t address, uint32_t value);
  uint32_t fetch(uint32_t address);
  void advance(uint32_t steps);
  bool halted() const { return isHalted; }
  uint32_t methodOfEntry() const { return moe; }
  // The address the core restarts at (its PC while halted).
  uint32_t restartAddress() const { return restartPC; }
  ARMBaseSimulator &machine();
  // r0-r15 (logical, current mode) and the CPSR at the last halt.
  const uint32_t *registersAtHalt() const { return haltRegisters; }
  // Every CP15 c7 operation with its value, in order, as (CRm << 4 | op2,
  // value).
  std::vector<std::pair<uint32_t, uint32_t>> cacheOperations;
  uint64_t instructionsExecuted() const;
  uint64_t itrExecuted = 0;

  class Machine;
  class DataCache;
  class SystemBus;
  void dataAccess(uint32_t address, uint32_t size, bool isRead);
  void cp15Write(uint32_t crn, uint32_t crm, uint32_t op2, uint32_t value);

private:
  bool readDebug(uint32_t index, uint32_t &value);
  void writeDebug(uint32_t index, uint32_t value);
  void halt(uint32_t method, uint32_t next);
  void restart();
  void executeInstruction(uint32_t word);
  uint32_t dscr() const;
  bool breakpointAt(uint32_t pc, bool thumb) const;
  // A BKPT instruction at pc in the given state.
  bool bkptAt(uint32_t pc, bool thumb);

  Options opts;
  std::unique_ptr<ARMSimulatorMemoryRegions> memory;
  std::unique_ptr<DataCache> cache;
  std::unique_ptr<SystemBus> bus;
  std::unique_ptr<Machine> sim;
  bool isHalted = false, restarted = true, locked = true, inReset = false;
  uint32_t moe = 0, restartPC = 0;
  uint32_t dscrControl = 0; // 13 ITRen, 14 HDBGen, 15 MDBGen, 21:20 ExtDCCmode
  uint32_t latchedITR = 0;
  bool itrLatched = false, stickyAbort = false, haltRequest = false, watchHit = false;
  uint32_t vcr = 0, prcr = 0;
  uint32_t bvr[numBreakpoints] = {}, bcr[numBreakpoints] = {}, wvr[numWatchpoints] = {}, wcr[numWatchpoints] = {};
  uint32_t haltRegisters[17] = {};
  uint32_t lastPC = 0;
};

#endif
