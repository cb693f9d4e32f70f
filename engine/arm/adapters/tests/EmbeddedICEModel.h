// EmbeddedICEModel: an ARM7TDMI as a JTAG adapter sees it, for the tests:
// the TAP with its 4-bit instruction register (EXTEST, SCAN_N, RESTART,
// INTEST, IDCODE, BYPASS), scan chain 1 (BREAKPT and the data bus, the bus
// bits most significant first) and scan chain 2 (the EmbeddedICE
// registers: debug control and status, vector catch, the comms channel and
// the two watchpoint units), in front of the simulated ARM machine.
//
// In debug state the core takes one debug clock of its three-stage
// pipeline each time the TAP enters Run-Test/Idle with INTEST on chain 1,
// with what the last Update-DR of the chain put on its inputs (a scan that
// goes on from Update-DR to an instruction register scan clocks nothing):
// the word on the bus is fetched, the instruction two fetches older
// executes on the machine's registers; its loads take the words the
// following clocks bring and its stores show their words to the following
// captures, one per clock, while nothing is fetched.  A load of the PC
// takes its data and an internal cycle, then, as a branch or a
// data-processing write of the PC does, refills the pipeline with two
// ordinary fetches from the new PC.  A scan with
// BREAKPT set makes the instruction fetched after it run at system speed
// (on the machine's memory) when RESTART passes through Run-Test/Idle; a
// branch then leaves debug state, anything else enters it again.
//
// The PC the debugger reads follows the core's: at a stop on a watchpoint
// unit the fetch address stands three instructions past the instruction
// not executed, after a debug request two; a stored r15 is the store's
// address plus 12 in ARM state.
//
// As an ARM926EJ-S (Options::arm926) the scan chain select register has
// five bits, EmbeddedICE is version 6, and the core has the ARM9 buses:
// scan chain 1 is 67 bits: the data bus in bits 0-31, WPTANDBKPT in bit 33
// (captured set after a watchpoint entry), SYSSPEED in bit 34, the
// instruction bus in bits 35-66, most significant bit first.  The
// instruction of each debug clock comes from the instruction bus, the data
// of loads and stores moves on the data bus.  With its own instruction
// bus the ARM9 fetches on every debug clock, those that move data too,
// except while execute is busy with the further words of a multiple
// transfer: a load or store of n words takes its words on the n clocks
// after it executes and holds the pipeline for n - 1 of them.  A load of
// the PC discards the fetches of the clock of its last word and the one
// after, and fetches from the new PC on the next; a branch or a
// data-processing write of the PC fetches from the new PC on the next
// clock.  SYSSPEED, once scanned, holds until RESTART, which runs the
// instruction then in decode at system speed (unlike the ARM7's BREAKPT,
// which marks the next fetch);
// a debug request stops the core three instructions
// past the one not executed, as a breakpoint does.  Scan chain 15 (48
// bits: data 0-31, the access bit 32, the CP15 register address op1<<11 |
// op2<<8 | CRn<<4 | CRm in bits 33-46, bit 47 set for a write) reaches the
// coprocessor 15 registers.  Its BKPT instruction stops it as a breakpoint
// does.
//
// Unit 0's RANGE input is unit 1's comparator output (enabled or not), so
// that the pair stops on any fetch but one (a step).  The ARM926EJ-S's debug status register holds
// the method of entry of the stop in bits 9:6.
//
// Time passes while the core runs from the release of nSRST and when the
// debugger looks: each
// read of an EmbeddedICE register lets the machine execute `quantum`
// instructions (or up to the next debug event).
// (The time passes at the Update-DR of the read request, so the value
// shifted out by the next scan is current.)
#ifndef MORVALEN_EMBEDDEDICEMODEL_H
#define MORVALEN_EMBEDDEDICEMODEL_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ARMDState.h"
#include "TapModel.h"

class ARMSimulatorMemoryRegions;
class ARMBaseSimulator;

class EmbeddedICEModel : public ARMDPinPort, private TapStates
{
public:
  enum : uint32_t { arm7tdmiIdcode = 0x3F0F0F0Fu, arm926Idcode = 0x0792603Fu, arm926MainID = 0x41069265u };
  enum Instruction : uint32_t { EXTEST = 0x0, SCAN_N = 0x2, RESTART = 0x4, INTEST = 0xC, IDCODE = 0xE, BYPASS = 0xF };
  enum Reason { None, Breakpoint, Watchpoint, DebugRequest, VectorCatch, SystemSpeed };
  struct Options
  {
    std::string memory = "RAM;0x0;0x100000";
    uint32_t quantum = 500;
    // A core that never enters debug state.
    bool neverHalts = false;
    // An ARM926EJ-S rather than an ARM7TDMI.
    bool arm926 = false;
  };

  EmbeddedICEModel();
  explicit EmbeddedICEModel(const Options &options);
  ~EmbeddedICEModel() override;

  // ---- The pins ------------------------------------------------------------
  int clock(bool tms, bool tdi, bool released) override;
  int level() const override { return tdoLevel; }
  // nSRST low holds the core in reset; released, it runs from 0.
  void setNSRST(bool level) override;
  void setNTRST(bool level) override;

  // ---- Beside the debugger ---------------------------------------------------
  void load(uint32_t address, const std::vector<uint8_t> &bytes);
  void writeWord(uint32_t address, uint32_t value);
  uint32_t readWord(uint32_t address);
  // Runs the core for at most `steps` instructions unless it is stopped.
  void advance(uint32_t steps);
  bool inDebugState() const { return debugState; }
  Reason stopReason() const { return reason; }
  // The address of the instruction the core executes next (its PC when
  // it is stopped).
  uint32_t nextInstruction() const { return resumeAddress; }
  // r0-r15 and the CPSR as they were when the core last stopped (not on
  // the return from a system-speed access).
  const uint32_t *registersAtStop() const { return stopRegisters; }
  ARMBaseSimulator &machine();
  uint32_t iceRegister(int n) const;
  // The CP15 register at a chain-15 address (op1<<11 | op2<<8 | CRn<<4 |
  // CRm), and the cache operations (c7) written, in order.
  uint32_t cp15Register(uint32_t address) const;
  std::vector<std::pair<uint32_t, uint32_t>> cacheOperations;
  bool isARM926() const { return opts.arm926; }
  uint32_t instruction() const { return ir; }
  int selectedChain() const { return chain; }
  uint64_t debugClocks = 0;
  // The stops so far, by their reason (not the returns from system-speed
  // accesses).
  int stops[6] = {};
  // Of them, the stops on a BKPT instruction (ARM9E).
  int bkptStops = 0;
  uint64_t instructionsExecuted() const;

  // ---- Used by the machine -------------------------------------------------
  void dataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead);
  bool busLoad(uint32_t &value);
  void busStore(uint32_t value);
  bool onBus() const { return busMode; }
  class Machine;
  class Bus;

private:
  void tapClock(bool tms, bool tdi);
  void captureDR();
  void updateDR();
  int drLength() const;

  // ---- The core ----------------------------------------------------------------
  void enterDebug(Reason why, uint32_t next);
  void restart();
  // One debug clock: `word` on the instruction bus, `data` on the data bus
  // (the same word on the ARM7's one bus).
  void debugClock(uint32_t word, uint32_t data, bool breakpt);
  // The ARM9's five stages on its two buses.
  void debugClock9(uint32_t word, uint32_t data, bool breakpt);
  void cp15Access(uint32_t address, bool write, uint32_t data);
  // Executes `word` fetched at `address` on the machine; loads take `data`.
  void execute(uint32_t word, uint32_t address, bool onSystemBus, const std::vector<uint32_t> &data);
  // How many words the instruction loads and stores on the bus.
  void busWords(uint32_t word, bool thumb, int &loads, int &stores, bool &writesPC, bool &storesPC) const;
  // The unit (0 or 1) matching an instruction fetch, -1 for none.
  int fetchMatches(uint32_t address, uint32_t instruction) const;
  // The unit's comparators (address, data, control) without its ENABLE.
  bool comparatorsMatch(int unit, uint32_t address, uint32_t data, bool write, bool opcode) const;
  bool unitMatches(int unit, uint32_t address, uint32_t data, bool write, bool opcode) const;
  bool thumb() const;

  Options opts;
  std::unique_ptr<ARMSimulatorMemoryRegions> memory;
  std::unique_ptr<Bus> bus;
  std::unique_ptr<Machine> sim;

  // TAP
  TapState tap = TestLogicReset;
  uint32_t ir = IDCODE, irShift = 0;
  int chain = 0;
  std::vector<uint8_t> shiftBits; // bit i of the scan, first shifted first
  int shiftAt = 0;
  int tdoLevel = 1;
  bool resetHeld = false;
  // What the last Update-DR of scan chain 1 put on the core's inputs.
  bool chain1Latched = false, latchedBreakpt = false;
  uint32_t latchedWord = 0, latchedData = 0;

  // EmbeddedICE
  uint32_t ice[32] = {};
  uint32_t iceReadLatch = 0;
  bool dbgrqLine = false;

  // Debug state and pipeline
  bool debugState = false;
  Reason reason = None;
  uint32_t resumeAddress = 0;
  bool entryByWatchpoint = false;
  uint32_t stopRegisters[17] = {};
  struct Slot
  {
    bool valid = false;
    uint32_t word = 0, address = 0;
    bool breakpt = false, systemSpeed = false;
  };
  Slot fetchSlot, decodeSlot;
  // The ARM9's system-speed instruction, waiting in execute for RESTART.
  Slot systemSlot;
  uint32_t fetchAddress = 0;
  // The instruction in execute that still uses the bus.
  Slot busySlot;
  int stall = 0;
  // Fetches still to discard after a load of the PC (ARM9).
  int discard = 0;
  // A scan of chain 1 with SYSSPEED since the last RESTART (ARM9).
  bool systemSpeedLatched = false;
  bool refillAfterLoad = false;
  int loadsWanted = 0;
  std::vector<uint32_t> loadData;
  std::deque<uint32_t> storeOut;
  uint32_t busValue = 0;
  bool busMode = false;
  std::deque<uint32_t> busIn;
  std::vector<uint32_t> busOut;
  bool dataHit = false;
  int dataHitUnit = 0;
  // The ARM9E debug status register's method of entry of the last stop.
  uint32_t methodOfEntry = 0;
  std::map<uint32_t, uint32_t> cp15;
  uint32_t cp15Latch = 0;
};

#endif
