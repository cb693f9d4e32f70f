// The part of an ARM core debug interface that the register cache, the
// software breakpoints and the hardware target drive: register transfer,
// the word and halfword memory accesses of breakpoint insertion, and the
// run control, breakpoints and memory of one core.  Concrete debug
// interfaces of the hardware connections derive from it; what a core does
// not have keeps the defaults here (run control refuses with "Not supported
// by this debug interface").
#ifndef MORVALEN_ARMDEBUGINTERFACE_H
#define MORVALEN_ARMDEBUGINTERFACE_H

#include <QString>
#include <cstdint>

class ARMRegisters;
class ARMBreakpoint;

class ARMDebugInterface
{
public:
  virtual ~ARMDebugInterface();

  // Brings register `number` of the core into `cache` (numbering of
  // ARMRegisters).
  virtual void readRegister(int number, ARMRegisters &cache) = 0;
  // Writes register `number` of the core.
  virtual void writeRegister(int number, uint32_t value) = 0;

  virtual void writeWord(uint32_t address, uint32_t value) = 0;
  virtual void writeHalfword(uint32_t address, uint32_t value) = 0;
  virtual uint32_t readHalfword(uint32_t address) = 0;
  virtual uint32_t peekWord(uint32_t address) = 0;
  // writeWord when isWord, else writeHalfword of the low 16 bits.
  virtual void writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord);
  // Whether [address, address + length) lies in a read-only (flash)
  // segment of the owning target's memory map; false by default.
  virtual bool isReadOnlyMemory(uint32_t address, uint32_t length);

  // ---- Identification ---------------------------------------------------------
  virtual QString coreName() const { return QString(); }
  // Names the core and enables halting debug where the core needs it.
  virtual void identify(bool) {}

  // ---- Run control ---------------------------------------------------------------
  virtual bool isHalted();
  // Polls until the core is in debug state or the time-out (ms) passes.
  virtual bool waitForDebugState(int timeoutMs);
  virtual void stop();
  virtual void go();
  // One instruction in hardware; cores without hardware stepping answer
  // false to stepsInHardware and the target steps them to the next
  // address with runToAddress.
  virtual bool stepsInHardware() const { return false; }
  virtual void step();
  // Runs with one temporary breakpoint at address (bit 0: Thumb); true
  // when stopped there within the time-out.
  virtual bool runToAddress(uint32_t address, int timeoutMs);
  virtual void attach() {}
  virtual void pollStopped(bool &stopped);
  virtual void prepareReset() {}
  virtual void completeReset() {}
  // Resets the core and holds it in debug state at its reset vector.
  virtual void resetAndHalt(int delayMs);
  virtual void disableHaltingDebug() {}
  // Drives the system reset line: level 0 asserts it, 1 releases it.
  virtual void setNSRST(int) {}
  // The JTAG side of the connection: the nTRST line, a reset of the debug
  // interface (not the core), the IDCODE (0 when the interface has none)
  // and the move into Run-Test/Idle.
  virtual void setNTRST(int) {}
  virtual void resetDebugInterface() {}
  virtual uint32_t idcode() { return 0; }
  virtual void runTestIdle() {}
  // A debug-interface property set by name from a script; false for a
  // name the interface does not have.
  virtual bool setDebugInterfaceProperty(const QString &, uint32_t) { return false; }
  // A coprocessor register as MRC/MCR name it (cp, op1, CRn, CRm, op2);
  // false where the interface cannot reach it.
  virtual bool readCoprocessor(int, int, int, int, int, uint32_t &) { return false; }
  virtual bool writeCoprocessor(int, int, int, int, int, uint32_t) { return false; }
  // Forgets the registers read since the last halt.
  virtual void invalidateRegisters() {}
  // 0, or 1 stopped by a data breakpoint, 2 by a vector catch (cause in
  // vectorCatchCause()).
  virtual int stopReason() { return 0; }
  virtual uint32_t vectorCatchCause() const { return 0; }
  virtual void setVectorCatch(uint32_t) {}
  // Whether a stop at an exception vector after a step is a vector catch.
  virtual bool checkVectorCatch() const { return false; }

  // ---- Breakpoints -------------------------------------------------------------------
  virtual bool canSetBreakpointAt(uint32_t, uint32_t) { return true; }
  // Failures are DebuggerBreakpointFailure with the reason.
  virtual ARMBreakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                               int count, int flags);
  virtual void clearHardwareBreakpointState() {}

  // ---- Memory at any alignment -----------------------------------------------------
  // Failures throw "Cannot read memory at 0x%08x" / "Cannot write memory
  // at 0x%08x".
  virtual void readMemory(uint32_t address, uint32_t length, uint8_t *buffer);
  virtual void writeMemory(uint32_t address, uint32_t length, const uint8_t *data);

  // ---- Samples and the debug handler ------------------------------------------------
  // True when sampling failed; the value in lastSample.
  virtual bool takeSample() { return true; }
  virtual uint32_t lastSample() const { return 0; }
  virtual bool hasCycleCounter() const { return false; }
  virtual bool hasDebugHandler() const { return false; }
  virtual bool executeFunctionInHandler(uint32_t, const uint32_t[4], uint32_t, uint32_t[2]) { return false; }
  // The debug comms channel: false when no word came (or there is none).
  virtual bool commReadWord(uint32_t &, int) { return false; }
  virtual bool commWriteWord(uint32_t, int) { return false; }
  virtual bool commWordReady() { return false; }
};

#endif
