// ARMv6DebugInterface: debugs ARM11 cores (ARM1136, ARM1176) through their
// debug registers, which the leaves reach over the JTAG scan chains: DSCR
// (1; bit 0 halted, bit 14 halting mode), the vector catch register (7)
// and the breakpoint and watchpoint register pairs (64+n BVR, 80+n BCR,
// 96+n WVR, 112+n WCR).  Stopping, running to an address, reset and the
// breakpoints are here; the core registers and the restart are the
// leaves'.
#ifndef MORVALEN_ARMV6DEBUGINTERFACE_H
#define MORVALEN_ARMV6DEBUGINTERFACE_H

#include <QString>
#include <cstdint>
#include <functional>

#include "ARMDebugInterface.h"
#include "ARMPairBreakpoint.h"
#include "ARMRangedBreakpoint.h"
#include "ARMRegisters.h"

class ARMv6DebugInterface;

using ARMv6Breakpoint = ARMPairBreakpoint<ARMv6DebugInterface>;

class ARMv6DebugInterface : public ARMDebugInterface
{
public:
  enum { DSCR = 1, VCR = 7, BVR = 64, BCR = 80, WVR = 96, WCR = 112 };
  struct Host
  {
    std::function<void(const QString &)> output;
    std::function<void()> idle;
    int stopTimeoutMs = 500;
    int coreType = 9;
  };
  explicit ARMv6DebugInterface(Host host);
  ~ARMv6DebugInterface() override;

  // ---- Leaf operations -------------------------------------------------------------
  virtual bool readDebugRegisterScan(int reg, uint32_t &value) = 0;
  virtual void writeDebugRegisterScan(int reg, uint32_t value) = 0;
  virtual void requestHalt() {}
  // The halted check; at a halt the registers are read.
  virtual bool readCoreState() = 0;
  virtual void resumeCore() = 0;
  void setNSRST(int level) override = 0;
  void resetDebugInterface() override {}
  virtual int methodOfEntry() const { return 0; }
  // DSCR method of entry 2: a watchpoint.
  static bool isWatchpointEntry(int entry) { return entry == 2; }
  virtual bool readCP15(int crn, int crm, int op1, int op2, uint32_t &value) = 0;
  virtual void writeCP15(int crn, int crm, int op1, int op2, uint32_t value) = 0;
  // Memory through the core.
  virtual bool writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data) = 0;
  virtual bool readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer) = 0;

  // ---- Run control -------------------------------------------------------------------------
  bool waitForDebugState(int timeoutMs) override;
  bool isHalted() override { return readCoreState(); }
  // "Cannot stop processor".
  void stop() override;
  void go() override { resumeCore(); }
  bool runToAddress(uint32_t address, int timeoutMs) override;
  void pollStopped(bool &stopped) override;
  int stopReason() override;
  uint32_t vectorCatchCause() const override { return catchCause; }
  void resetAndStop(int delayMs);
  void resetAndHalt(int delayMs) override { resetAndStop(delayMs); }
  void prepareReset() override { resetDebugInterface(); }
  void setVectorCatch(uint32_t mask) override { writeDebugRegisterScan(VCR, mask); }
  QString coreName() const override { return name; }
  QString name = QStringLiteral("ARM11");

  // ---- Breakpoints ---------------------------------------------------------------------------
  ARMv6Breakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                         int count, int flags) override;
  void setBreakpointPair(int n, uint32_t address, uint32_t control);
  void clearBreakpointPair(int n) { writeDebugRegisterScan(BCR + n, 0); }
  void setWatchpointPair(int n, uint32_t address, uint32_t control);
  void clearWatchpointPair(int n) { writeDebugRegisterScan(WCR + n, 0); }
  void releasePair(bool instruction, int n);
  void clearHardwareBreakpointState() override { usedBreakpointPairs = usedWatchpointPairs = 0; }
  int numBreakpointPairs = 0, numWatchpointPairs = 0;
  uint32_t usedBreakpointPairs = 0, usedWatchpointPairs = 0;
  bool hasETM = false;

  // ---- Registers and memory --------------------------------------------------------------------
  ARMRegisters &coreRegisters() { return registers; }
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;
  void writeWord(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override;
  void writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord) override;
  // Bytes at any alignment through the word transfers (the words around
  // unaligned ends are read first).
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;

protected:
  void output(const QString &line) const
  {
    if (host.output)
      host.output(line);
  }
  void idle() const
  {
    if (host.idle)
      host.idle();
  }
  Host host;
  ARMRegisters registers{true};
  uint32_t catchCause = 0;
};

#endif
