// XScaleDebugModel: an XScale (PXA25x) core as a JTAG adapter sees it, for
// the tests: the TAP with its 5-bit instruction register (IDCODE, BYPASS,
// SELDCSR, DBGRX, DBGTX, LDIC) in front of the simulated ARM machine,
// with the mini instruction cache and the core's halt-mode debug.
//
// Every data register of the debug instructions is 36 bits: three status
// bits shifted first, 32 data bits, one more bit.  The first three bits
// capture as 0b010 with bit 0 telling DBGTX "a word waits in TX" and DBGRX
// "the last word is still unread"; SELDCSR shifts in the hold-reset (bit
// 1) and external-debug-break (bit 2) flags and the DCSR (bits 3-34),
// captured the same.  DBGTX consumes the word when Capture-DR goes on to
// Shift-DR; a DBGRX scan with its last bit set writes RX.  LDIC takes a
// 33-bit scan (a 6-bit command, 3 loads a mini instruction cache line and
// 0 invalidates one, then the line address bits 31:5), a load then eight
// 33-bit scans of a word and its odd parity; a wrong parity drops the
// line.
//
// Halt mode (DCSR bit 30): a debug event (reset with the reset trap bit 16
// set, an external debug break, IBCR0/IBCR1 with global enable, BKPT, a
// data breakpoint of DBR0/DBR1 as DBCON selects) puts the core into debug
// state: r14 of the debug mode := the next instruction's address + 4, its
// SPSR := CPSR, IRQ and FIQ masked, the method of entry into DCSR bits
// 4:2, and execution goes on at the reset vector (0, or 0xFFFF0000 with
// the high vectors of CP15 c1 bit 13), where the debugger's mini cache
// line branches to its handler.  The debug mode keeps r13, r14 and the
// SPSR of the abort mode here (mode 0x17).  A data-processing instruction
// writing the PC with the S bit (SUBS PC, LR) ends debug state.  A load or
// store in debug state that reaches no memory sets the sticky abort bit
// (DCSR bit 5) instead of aborting; it loads 0.  Fetches
// are served by the mini instruction cache lines first (the core runs the
// debugger's vector line when it runs); data accesses go to memory.
//
// The global enable bit (DCSR bit 31) belongs to the core: a SELDCSR scan
// sets it but never clears it.  A core made with neverHalts executes
// nothing at all.
//
// CP14: c8 TX (write), c9 RX (read), c14 TXRXCTRL (bit 31 RX ready, bit 28
// TX full), c10 DCSR (the core writes every bit but H and the traps).
// CP15 c14: IBCR0 c8, IBCR1 c9, DBR0 c0, DBR1 c3, DBCON c4.
//
// Time passes while the debugger talks: every Update-DR and every entry
// into Run-Test/Idle lets the machine execute `quantum` instructions.
#ifndef MORVALEN_XSCALEDEBUGMODEL_H
#define MORVALEN_XSCALEDEBUGMODEL_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ARMDState.h"
#include "TapModel.h"

class ARMSimulatorMemoryRegions;
class ARMBaseSimulator;

class XScaleDebugModel : public ARMDPinPort, private FiveBitTap
{
public:
  enum : uint32_t { pxa255Idcode = 0x69264013u };
  enum Instruction : uint32_t { DBGRX = 0x02, LDIC = 0x07, SELDCSR = 0x09, DBGTX = 0x10, IDCODE = 0x1E, BYPASS = 0x1F };
  // Methods of entry (DCSR bits 4:2).
  enum Entry { Reset = 0, InstructionBreakpoint = 1, DataBreakpoint = 2, BKPTInstruction = 3, ExternalBreak = 4,
               VectorTrap = 5 };
  struct Options
  {
    std::string memory = "RAM;0x0;0x100000";
    uint32_t quantum = 200;
    bool neverHalts = false;
  };

  XScaleDebugModel();
  explicit XScaleDebugModel(const Options &options);
  ~XScaleDebugModel() override;

  int clock(bool tms, bool tdi, bool released) override;
  int level() const override { return tdoLevel; }
  void setNSRST(bool level) override;
  void setNTRST(bool level) override;

  // ---- Beside the debugger ---------------------------------------------------
  void load(uint32_t address, const std::vector<uint8_t> &bytes);
  void writeWord(uint32_t address, uint32_t value);
  uint32_t readWord(uint32_t address);
  void advance(uint32_t steps);
  bool inDebugState() const { return debugState; }
  bool inReset() const { return resetLine || holdReset; }
  int lastEntry() const { return entry; }
  // r0-r15 (r15: the address of the next instruction) and the CPSR at the
  // last entry into debug state; the whole register file as it was then.
  const uint32_t *registersAtStop() const { return stopRegisters; }
  const uint32_t *fileAtStop() const { return stopFile; }
  ARMBaseSimulator &machine();
  uint32_t dcsr() const { return dcsrValue; }
  // The mini instruction cache line holding `address` (valid, words).
  bool cacheLine(uint32_t address, uint32_t words[8]) const;
  uint32_t instruction() const { return ir; }
  int linesLoaded = 0, linesRefused = 0;
  uint32_t breakpointRegister(int n) const { return bp[n]; }

  // ---- Used by the machine -------------------------------------------------
  bool fetch(uint32_t address, uint32_t &word) const;
  bool coprocessorRead(uint32_t coproc, uint32_t crn, uint32_t crm, uint32_t &value);
  bool coprocessorWrite(uint32_t coproc, uint32_t crn, uint32_t crm, uint32_t value);
  void dataAccess(uint32_t address, uint32_t size, bool isRead);
  void stickyAbort(int accessOK);
  class Machine;

private:
  uint32_t resetInstruction() const override { return IDCODE; }
  void captureDR() override;
  void updateDR() override;
  void enteredRunTestIdle() override;
  void stateChanged(TapState was) override;
  int drLength() const;
  void enterDebug(Entry why, uint32_t next);
  void leaveReset();

  Options opts;
  std::unique_ptr<ARMSimulatorMemoryRegions> memory;
  std::unique_ptr<Machine> sim;

  bool captureToShift = false;

  bool resetLine = false, holdReset = false, externalBreak = false, breakPending = false;
  uint32_t dcsrValue = 0;
  bool debugState = false;
  int entry = -1;
  uint32_t stopRegisters[17] = {};
  uint32_t stopFile[40] = {};

  uint32_t tx = 0, rx = 0;
  bool txFull = false, rxFull = false;

  // LDIC: the command of the last address scan and the words that follow.
  int ldicWordsWanted = 0;
  uint32_t ldicLine = 0;
  std::vector<uint32_t> ldicWords;
  bool ldicParityGood = true;
  std::map<uint32_t, std::vector<uint32_t>> miniCache; // line address -> 8 words

  uint32_t bp[5] = {}; // IBCR0, IBCR1, DBR0, DBR1, DBCON
  bool dataHit = false;
};

#endif
