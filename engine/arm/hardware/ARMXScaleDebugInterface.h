// ARMXScaleDebugInterface: the architecture layer of Intel XScale cores.
// Debugging runs through a debug handler in the mini instruction cache
// that the leaf loads and talks to; this layer keeps the reset timings the
// leaf uses and puts hardware breakpoints on the two instruction
// breakpoint registers (IBCR0, IBCR1) and the two data breakpoint
// registers (DBR0, DBR1 with their modes in DBCON).
//
// Debug registers by number: 0 IBCR0, 1 IBCR1 (address, bit 0 enable),
// 2 DBR0, 3 DBR1, 4 DBCON (two bits per unit at bit 2n: 0 off, 1 store
// only, 2 any access, 3 load only).
#ifndef MORVALEN_ARMXSCALEDEBUGINTERFACE_H
#define MORVALEN_ARMXSCALEDEBUGINTERFACE_H

#include <QString>
#include <cstdint>

#include "ARMDebugInterface.h"
#include "ARMRangedBreakpoint.h"

class ARMXScaleDebugInterface;

class ARMXScaleBreakpoint : public ARMRangedBreakpoint
{
public:
  // mode: the DBCON mode of a data breakpoint; -1 for an instruction one.
  ARMXScaleBreakpoint(ARMXScaleDebugInterface *debug, int unit, int mode, uint32_t address, uint32_t length,
                      int count, int flags);
  ~ARMXScaleBreakpoint() override;
  void apply() override;
  void lift() override;
  bool isSetAt(uint32_t address) const override { return applied && mode < 0 && address == rangeAddress; }
  int unit() const { return unitNumber; }
  int dbconMode() const { return mode; }

private:
  ARMXScaleDebugInterface *debug;
  int unitNumber;
  int mode;
  bool applied = false;
};

class ARMXScaleDebugInterface : public ARMDebugInterface
{
public:
  enum { IBCR0 = 0, IBCR1 = 1, DBR0 = 2, DBR1 = 3, DBCON = 4 };
  ARMXScaleDebugInterface() = default;

  virtual void writeDebugControl(int reg, uint32_t value) = 0;
  virtual uint32_t readDebugControl(int reg) = 0;
  virtual void go() = 0;
  virtual bool waitForDebugState(int timeoutMs) = 0;

  // Failures are DebuggerBreakpointFailure.
  ARMXScaleBreakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                             int count, int flags);
  void clearHardwareBreakpointState();
  void releaseUnit(bool instruction, int unit);
  bool runToAddress(uint32_t address, int timeoutMs);
  // The data-breakpoint modes as last written.  Each interface keeps its
  // own: two connections never see each other's DBCON.
  uint32_t dbconShadow() const { return shadow; }
  void setDataBreakpoint(int unit, uint32_t address, int mode);
  void clearDataBreakpoint(int unit);
  // "reset_delay", "post_reset_delay", "post_reset_cycles",
  // "post_ldic_cycles", "sync_exception_vectors"; false for other names.
  bool setProperty(const QString &name, int value);
  bool setDebugInterfaceProperty(const QString &name, uint32_t value) override
  {
    return setProperty(name, int(value));
  }

  int resetDelay = 10;
  int postResetDelay = 400;
  int postResetCycles = 2030;
  int postLdicCycles = 15;
  bool syncExceptionVectors = false;
  uint32_t usedInstructionBreakpoints = 0, usedDataBreakpoints = 0;

private:
  uint32_t shadow = 0;
};

#endif
