// The hardware breakpoints of the Cortex-M debug interface: an instruction
// breakpoint on one Flash Patch and Breakpoint comparator, and a data
// breakpoint (watchpoint) on one Data Watchpoint and Trace comparator.
// Destroying one frees its comparator.
#ifndef MORVALEN_ARMV7MBREAKPOINT_H
#define MORVALEN_ARMV7MBREAKPOINT_H

#include "ARMRangedBreakpoint.h"

class ARMv7MDebugInterface;

class ARMv7MBreakpoint : public ARMRangedBreakpoint
{
public:
  ARMv7MBreakpoint(ARMv7MDebugInterface *debugInterface, int comparator, uint32_t address, uint32_t length,
                   uint32_t data, uint32_t dataMask, int count, int flags);
  int comparator() const { return comparatorNumber; }
  bool isSetAt(uint32_t address) const override { return applied && contains(address); }
  bool isApplied() const { return applied; }

protected:
  ARMv7MDebugInterface *debug;
  int comparatorNumber;
  bool applied = false;
};

class ARMv7MInstructionBreakpoint : public ARMv7MBreakpoint
{
public:
  ARMv7MInstructionBreakpoint(ARMv7MDebugInterface *debugInterface, int comparator, uint32_t address, int count,
                              int flags);
  ~ARMv7MInstructionBreakpoint() override;
  void apply() override;
  void lift() override;
};

class ARMv7MDataBreakpoint : public ARMv7MBreakpoint
{
public:
  // dwtBase: the DWT the comparator belongs to; maskBits: the MASK value;
  // function: the DWT function code; dataMask -1 for no data value.
  ARMv7MDataBreakpoint(ARMv7MDebugInterface *debugInterface, int comparator, uint32_t dwtBase, uint32_t address,
                       uint32_t length, uint32_t maskBits, uint32_t function, uint32_t dataMask, uint32_t dataValue,
                       int count, int flags, bool mtbDwt);
  ~ARMv7MDataBreakpoint() override;
  void apply() override;
  void lift() override;
  // Asks the comparator's MATCHED bit, then the hit count.
  bool shouldStop(uint32_t address, bool &ignoredOut) override;
  bool isSetAt(uint32_t) const override { return false; }
  uint32_t function() const { return functionCode; }
  void setFunction(uint32_t f) { functionCode = f; }
  uint32_t dwtBase() const { return base; }
  bool usesDataValue() const { return valueMask != 0xFFFFFFFFu; }
  // A trace action: its comparator traces or signals the ETM, and never
  // stops the core.
  void setTracepoint(bool on) { tracepoint = on; }
  bool isTracepoint() const { return tracepoint; }

private:
  uint32_t base, maskBits, functionCode, valueMask, value;
  bool onMtbDwt;
  bool tracepoint = false;
};

#endif
