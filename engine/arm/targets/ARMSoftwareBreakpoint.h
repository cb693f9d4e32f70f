// A breakpoint that replaces the instruction at its address with a
// breakpoint instruction: directly in RAM through the debug interface, or
// as a pending flash write when the address lies in flash.
#ifndef MORVALEN_ARMSOFTWAREBREAKPOINT_H
#define MORVALEN_ARMSOFTWAREBREAKPOINT_H

#include "ARMPendingFlashWrite.h"
#include "ARMRangedBreakpoint.h"

class ARMDebugInterface;

class ARMSoftwareBreakpoint : public ARMRangedBreakpoint
{
public:
  // In flash with a pending write queued for this address, the pending
  // write is taken over: the breakpoint counts as inserted, with the
  // pending write's value as the saved instruction.
  ARMSoftwareBreakpoint(ARMPendingFlashWriteList *pendingWrites, ARMDebugInterface *debugInterface,
                        uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                        int flags);
  ~ARMSoftwareBreakpoint() override;

  void apply() override;
  void lift() override;
  bool isSetAt(uint32_t address) const override;

  virtual uint32_t armInstruction() const = 0;
  virtual uint32_t thumbInstruction() const = 0;

  void insert();
  void remove();
  // Writes the breakpoint instruction again when the program or a download
  // has overwritten it, keeping what was found there as the saved word.
  void recheck();
  void info(uint32_t &address, uint32_t &size, uint32_t &saved) const;
  // The breakpoint instruction was written into the program image (a
  // permanent breakpoint): it counts as inserted with `saved` under it.
  void insertedInImage(uint32_t saved)
  {
    savedInstruction = saved;
    inserted = true;
  }
  uint32_t instructionWord() const { return breakpointWord(); }

  bool isARMState() const { return (flagWord & armState) != 0; }
  bool isInserted() const { return inserted; }
  bool isInFlash() const { return inFlash; }
  uint32_t saved() const { return savedInstruction; }

private:
  uint32_t breakpointWord() const { return isARMState() ? armInstruction() : thumbInstruction(); }
  uint32_t readInstruction() const;

  uint32_t savedInstruction = 0;
  bool inserted = false;
  bool inFlash = false;
  ARMDebugInterface *debug;                 // not owned
  ARMPendingFlashWriteList *pendingWrites; // not owned
};

#endif
