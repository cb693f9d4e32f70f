// ARMInstructionSetSimulatorWithRegisters: the simulator core bound to an
// ARM register set (ARMRegisters, which the machine owns).  It keeps the
// current instruction, the run flag, the stop reason and the last error
// text, executes one ARM word or Thumb halfword, counts instructions, and
// records an execution trace, per-address execution counts and the data
// breakpoints hit.  Memory, exceptions and coprocessors stay with the
// machines.
#ifndef MORVALEN_ARMINSTRUCTIONSETSIMULATORWITHREGISTERS_H
#define MORVALEN_ARMINSTRUCTIONSETSIMULATORWITHREGISTERS_H

#include <cstdint>
#include <map>
#include <vector>

#include "ARMInstructionSetSimulator.h"
#include "ARMRegisters.h"
#include "SimulatorDataBreakpoint.h"
#include "SimulatorExceptions.h"

// One trace record: word 0 the kind (0 executed, 1 condition failed,
// 4 ITM stimulus write, 5 exception entry, 6 exception return).
struct SimulatorTraceRecord
{
  uint32_t word[8];
};

class ARMInstructionSetSimulatorWithRegisters : public ARMInstructionSetSimulator
{
public:
  enum { breakpointTableSize = 1024, messageSize = 1024 };

  ARMInstructionSetSimulatorWithRegisters(ARMRegisters *registers, int architecture, int coreType);
  ~ARMInstructionSetSimulatorWithRegisters() override;

  // ---- Register interface --------------------------------------------------
  uint32_t readRegister(uint32_t index, uint32_t banked) override;
  void writeRegister(uint32_t index, uint32_t value, uint32_t banked) override;
  uint32_t readCPSR() override;
  void writeCPSR(uint32_t value) override;
  void restoreCPSR() override;
  void alignPC() override;
  int currentMode() override;
  uint32_t readSPSR(int mode) override;
  void writeSPSR(int mode, uint32_t value) override;
  uint32_t flagN() override;
  uint32_t flagZ() override;
  uint32_t flagC() override;
  uint32_t flagV() override;
  uint32_t isThumb() override;
  uint32_t flagQ() override;
  uint32_t flagsGE() override;
  uint32_t isBigEndianData() override;
  void setNZ(uint32_t result) override;
  void setN(uint32_t on) override;
  void setZ(uint32_t on) override;
  void setC(uint32_t on) override;
  void setV(uint32_t on) override;
  void setThumb(uint32_t on) override;
  void setQ(uint32_t on) override;
  void setGE(uint32_t bits) override;
  void setBigEndianData(uint32_t on) override;
  uint32_t nextInstructionAddress() override;
  uint32_t currentInstructionAddress() override;

  void notImplemented(const char *name, uint32_t instruction) override;

  // ---- Added operations ----------------------------------------------------
  virtual void reset() = 0;
  // One instruction; the machines implement it.
  virtual int step() = 0;
  // The stepping loop of a run: steps while `running`, at most maxSteps
  // times, and returns after the first step that cleared `running`, hit a
  // data breakpoint (hitBreakpoints not empty) or left the PC at an address
  // of executeBreakpoints; the caller decides what a hit means.  Returns
  // the number of steps taken.
  virtual uint32_t run(uint32_t maxSteps);
  // After a step of a run: the run stops there (see run()).
  bool stepEndsRun() const
  {
    return !running || !hitBreakpoints.empty() ||
           (executeBreakpointCount && isExecuteBreakpoint(registers->values[15] & ~1u));
  }
  virtual void setAuxiliaryValue(uint32_t value) { (void)value; }
  virtual uint32_t auxiliaryValue() { return 1; }
  virtual void setBreakpointPattern(uint32_t thumbPattern, uint32_t armPattern, uint32_t ignoredBits);
  virtual void pcWritten() {}
  virtual uint32_t writableCPSRMask() = 0;
  virtual int matchBreakpointPattern(uint32_t thumb, uint32_t instruction);
  virtual void addCycles(uint32_t count) { cycleCount += count; }

  // ---- Helpers of the machines' steps ---------------------------------------
  void executeARM(uint32_t word);
  // Inline, so that it is compiled into the machine's own step.
  void executeThumb(uint32_t halfword)
  {
    wideInstruction = pendingHalf;
    if (pendingHalf)
      currentAddress -= 2;
    decodeThumb(halfword);
    if (pendingHalf)
      return;
    addCycles(1);
    if (traceEnabled)
      traceInstruction(currentAddress + 1);
  }
  void traceInstruction(uint32_t address);
  void traceEvent(uint32_t kind, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w6);
  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead);
  void clearRunState();
  // The text of a memory failure into `message`.
  void reportMemoryError(const MemoryError &error);
  void setMessage(const char *format, ...) __attribute__((format(printf, 2, 3)));

  // Tables of the target interface.  Adding to a full table throws an
  // HException and leaves the table as it was.
  void addExecuteBreakpoint(uint32_t address);
  void addDataBreakpoint(SimulatorDataBreakpoint *breakpoint);
  bool isExecuteBreakpoint(uint32_t address) const;
  // Ring of `capacity` trace records; 0 turns tracing off.
  void setTraceCapacity(uint32_t capacity);

  ARMRegisters *registers;
  uint32_t currentAddress;
  uint32_t currentInstruction;
  uint8_t running;
  uint32_t vectorCatch;
  uint32_t stopReason;
  uint32_t stopOnMemoryError;
  char message[messageSize];
  std::vector<SimulatorDataBreakpoint *> hitBreakpoints;
  uint32_t executeBreakpoints[breakpointTableSize];
  uint32_t executeBreakpointCount;
  SimulatorDataBreakpoint *dataBreakpoints[breakpointTableSize];
  uint32_t dataBreakpointCount;
  // Instructions executed; 64 bits so that a long run never wraps.  The
  // plug-in's interrupt poll and the target's cycle counter see the low 32
  // bits (cycleCount32()).
  uint64_t cycleCount;
  uint32_t cycleCount32() const { return uint32_t(cycleCount); }
  uint8_t traceEnabled;
  uint32_t traceCapacity;
  uint32_t traceWriteIndex;
  uint8_t traceWrapped;
  SimulatorTraceRecord *traceBuffer;
  uint32_t traceReadIndex;
  std::map<uint32_t, uint32_t> executionCounts;

protected:
  // True while the instruction being executed is a 32-bit Thumb one.
  uint8_t wideInstruction;
  // Bit of the T flag in the status register (5 classic, 24 M profile).
  // From the architecture: the register set may not be built yet.
  uint32_t thumbBit;
};

#endif
