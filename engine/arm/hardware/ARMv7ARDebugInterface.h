// ARMv7ARDebugInterface: debugs Cortex-A and Cortex-R cores through the
// memory-mapped registers of their ARMv7 debug block, found by the
// CoreSight layer.  It identifies the core, halts it through DBGDRCR,
// reads and writes its registers by executing instructions through
// DBGITR with the data moving through DBGDTRRX/DBGDTRTX, reaches memory
// through the core with LDC/STC p14 in Fast mode, resumes it, and keeps
// the breakpoint and watchpoint register pairs and the vector catch.
//
// Debug registers by word index: 0 DBGDIDR, 7 DBGVCR, 32 DBGDTRRX,
// 33 DBGITR, 34 DBGDSCR, 35 DBGDTRTX, 36 DBGDRCR, 40 DBGPCSR, 64+n
// DBGBVRn, 80+n DBGBCRn, 96+n DBGWVRn, 112+n DBGWCRn, 196 DBGPRCR,
// 197 DBGPRSR, 1004 DBGLAR, 1005 DBGLSR.
#ifndef MORVALEN_ARMV7ARDEBUGINTERFACE_H
#define MORVALEN_ARMV7ARDEBUGINTERFACE_H

#include <QString>
#include <functional>

#include "ARMPairBreakpoint.h"
#include "ARMRangedBreakpoint.h"
#include "ARMRegisters.h"
#include "CoreSightDebugInterface.h"

class ARMv7ARDebugInterface;

// A breakpoint on one breakpoint or watchpoint register pair; destroying
// it frees the pair.
using ARMv7ARBreakpoint = ARMPairBreakpoint<ARMv7ARDebugInterface>;

class ARMv7ARDebugInterface : public CoreSightDebugInterface
{
public:
  enum {
    DBGDIDR = 0, DBGVCR = 7, DBGDTRRX = 32, DBGITR = 33, DBGDSCR = 34, DBGDTRTX = 35, DBGDRCR = 36, DBGPCSR = 40,
    DBGBVR = 64, DBGBCR = 80, DBGWVR = 96, DBGWCR = 112, DBGPRCR = 196, DBGPRSR = 197, DBGLAR = 1004, DBGLSR = 1005
  };
  struct Host
  {
    std::function<void(const QString &)> output;
    std::function<void()> idle;
    int stopTimeoutMs = 500;
    // Target core type (19 Cortex-R4 ... 25 Cortex-A9).
    int coreType = 25;
    std::function<void(int)> setNSRST;
  };

  ARMv7ARDebugInterface(MemoryAccessPort *port, Host host);
  ~ARMv7ARDebugInterface() override;

  // ---- Identification -----------------------------------------------------------------
  // "Detected core type doesn't agree with debug interface type project
  // property", "Failed to set halt mode debug - is DBGEN enabled?".
  void identify(bool enable) override;
  QString coreName() const override { return name; }
  int numBreakpointPairs = 0, numWatchpointPairs = 0;
  uint32_t usedBreakpointPairs = 0, usedWatchpointPairs = 0;

  uint32_t readCoreDebugRegister(int index) { return readWord(coreDebugBase + 4u * uint32_t(index)); }
  void writeCoreDebugRegister(int index, uint32_t value) { writeWordChecked(coreDebugBase + 4u * uint32_t(index), value); }

  // ---- Run control ------------------------------------------------------------------------
  // The halted check: reads the registers at a halt ("Cannot stop
  // processor" when stop gives up).  A leaf whose adapter reads the
  // register set itself replaces it.
  virtual bool readCoreState();
  bool waitForDebugState(int timeoutMs) override;
  void stop() override;
  void go() override;
  bool runToAddress(uint32_t address, int timeoutMs) override;
  void pollStopped(bool &stopped) override;
  bool isHalted() override { return halted || readCoreState(); }
  // 1 data breakpoint, 2 vector catch, else 0.
  int stopReason() override;
  uint32_t vectorCatchCause() const override { return catchCause; }
  int methodOfEntry() const { return entry; }
  // DSCR method of entry 2 (asynchronous) or 10 (synchronous): a watchpoint.
  static bool isWatchpointEntry(int entry) { return entry == 2 || entry == 10; }
  // "Cannot stop processor after reset".
  virtual void resetAndStop(int delayMs);
  void resetAndHalt(int delayMs) override { resetAndStop(delayMs); }
  void setVectorCatch(uint32_t mask) override;
  void disableHaltingDebug() override;
  void setNSRST(int level) override
  {
    if (host.setNSRST)
      host.setNSRST(level);
  }

  // ---- Breakpoints --------------------------------------------------------------------------
  // Failures are DebuggerBreakpointFailure.
  ARMv7ARBreakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                           int count, int flags) override;
  void setBreakpointPair(int n, uint32_t address, uint32_t control);
  void clearBreakpointPair(int n);
  void setWatchpointPair(int n, uint32_t address, uint32_t control);
  void clearWatchpointPair(int n);
  void releasePair(bool instruction, int n);
  void clearHardwareBreakpointState() override { usedBreakpointPairs = usedWatchpointPairs = 0; }

  // ---- Registers --------------------------------------------------------------------------------
  ARMRegisters &coreRegisters() { return registers; }
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;
  // Switches mode and reads the other banks (FIQ r8-r14, the r13, r14 and
  // SPSR of every mode).
  void loadBankedRegisters();
  // The core transport: instructions through DBGITR, data through the
  // DTRs.  A leaf whose adapter runs these sequences itself replaces them.
  // "Failed to executeARMInstruction".
  virtual void executeARMInstruction(uint32_t opcode);
  virtual uint32_t readARMRegister(int n);
  virtual void writeARMRegister(int n, uint32_t value);
  // r0-r14 of the current mode as mask asks (bit n for rn) into out[n].
  virtual void readARMRegisters(uint32_t mask, uint32_t *out);
  virtual bool readCP15(int crn, int crm, int op1, int op2, uint32_t &value);
  virtual void writeCP15(int crn, int crm, int op1, int op2, uint32_t value);

  // ---- Memory beside the core -------------------------------------------------------------------
  // A leaf with a path to system memory apart from the core (an AHB-AP):
  // whether an access of unitSize (1, 2 or 4) bytes at address takes it,
  // and its transfers (false when the bus refuses).  "use_adiv5_AHB"
  // regions: false when the leaf has none.
  virtual bool usesSystemBus(uint32_t, uint32_t) const { return false; }
  virtual bool readSystemBus(uint32_t, uint32_t, uint8_t *, uint32_t) { return false; }
  virtual bool writeSystemBus(uint32_t, uint32_t, const uint8_t *, uint32_t) { return false; }
  virtual bool useAHBRegion(uint32_t, bool, uint32_t, uint32_t) { return false; }
  // In Debug state with the registers read (no debug register access).
  bool haltedInDebugState() const { return halted; }

  // ---- Memory through the core ------------------------------------------------------------------
  // False when the access aborted (the read's buffer then holds 0xFE).
  virtual bool readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer);
  virtual bool writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data);
  virtual bool readMemoryBytes(uint32_t address, uint32_t count, uint8_t *buffer);
  virtual bool writeMemoryBytes(uint32_t address, uint32_t count, const uint8_t *data);
  void writeWord(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override;
  // The word or halfword, then the data-cache clean and instruction-cache
  // invalidate of its line as SCTLR asks.
  void writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord) override;
  // The target's memory through the core (not the debug bus of the
  // access port): words where aligned, bytes at the ends; or through the
  // system bus when the leaf chooses it for the widest unit the address
  // and length allow.
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;

protected:
  void output(const QString &line) const
  {
    if (host.output)
      host.output(line);
  }

  // What a leaf that reads and writes the register set itself keeps up:
  // the registers of the last halt (banksRead once every bank is in),
  // whether the core is in Debug state with them read, and the DBGDSCR
  // method of entry of that halt.
  Host host;
  ARMRegisters registers{true};
  bool halted = false;
  bool banksRead = false;
  int entry = 0;

private:
  void waitInstructionComplete();
  uint32_t readDTRTX();
  void checkSticky();
  void recoverFromAbort();
  void restoreCoreRegisters();

  QString name;
  uint32_t catchCause = 0;
  bool identificationEnabled = false;
};

#endif
