// The base of every breakpoint an ARM target interface sets, and the
// breakpoint flag word.
#ifndef MORVALEN_ARMBREAKPOINT_H
#define MORVALEN_ARMBREAKPOINT_H

#include <cstdint>
#include <string>

#include "DebuggerBreakpoint.h"

class ARMBreakpoint : public DebuggerBreakpoint
{
public:
  // Bits of the flag word.
  enum Flag {
    invertedRange = 0x1,     // hits when the address is outside the range
    temporary = 0x2,         // lifted and dropped at every stop
    execution = 0x4,         // instruction address
    dataRead = 0x8,          // data access, read
    dataWrite = 0x10,        // data access, write
    armState = 0x20,         // 32-bit ARM instruction (clear: 16-bit Thumb)
    permanent = 0x40,        // written into the program image, never deleted
    traceActions = 0x1F0000  // a trace point of the debug interface
  };

  ARMBreakpoint(int count, int flags);
  ~ARMBreakpoint() override;

  virtual int remainingCount() const;
  virtual std::string description() const = 0;
  virtual std::string addressText() const = 0;
  virtual uint32_t length() const = 0;
  virtual bool isPermanent() const;
  virtual int flags() const;
  virtual void apply() = 0;
  virtual void lift() = 0;
  // Whether an instruction at `address` stops; ignoredOut is set when the
  // hit was counted off instead.
  virtual bool shouldStop(uint32_t address, bool &ignoredOut) = 0;
  virtual bool isSetAt(uint32_t address) const = 0;
  virtual bool contains(uint32_t address) const = 0;
  virtual bool sameAs(const ARMBreakpoint *other) const = 0;
  virtual void debugPrint() const = 0;
  virtual uint32_t address() const = 0;

  bool isTemporary() const { return (flagWord & temporary) != 0; }
};

#endif
