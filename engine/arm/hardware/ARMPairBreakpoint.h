// ARMPairBreakpoint: a breakpoint or watchpoint held in one of a core's
// value and control register pairs, as the ARM11 (v6) and the v7 debug
// architectures have them.  Debug is the core's debug interface: it sets,
// clears and gives back the pairs, and tells whether the last entry to
// Debug state came from a watchpoint (Debug::isWatchpointEntry of its
// method of entry).
#ifndef MORVALEN_ARMPAIRBREAKPOINT_H
#define MORVALEN_ARMPAIRBREAKPOINT_H

#include <cstdint>

#include "ARMRangedBreakpoint.h"

template <class Debug>
class ARMPairBreakpoint : public ARMRangedBreakpoint
{
public:
  ARMPairBreakpoint(Debug *d, bool instruction, int pair, uint32_t value, uint32_t control, uint32_t address,
                    uint32_t length, int count, int flags)
      : ARMRangedBreakpoint(address, length, 0, 0xFFFFFFFFu, count, flags), debug(d), instructionPair(instruction),
        pairNumber(pair), valueRegister(value), controlWord(control)
  {
  }
  ~ARMPairBreakpoint() override { debug->releasePair(instructionPair, pairNumber); }

  void apply() override
  {
    if (instructionPair)
      debug->setBreakpointPair(pairNumber, valueRegister, controlWord);
    else
      debug->setWatchpointPair(pairNumber, valueRegister, controlWord);
    applied = true;
  }
  void lift() override
  {
    if (instructionPair)
      debug->clearBreakpointPair(pairNumber);
    else
      debug->clearWatchpointPair(pairNumber);
    applied = false;
  }
  // An instruction pair's address, with bit 1 for the upper halfword of a
  // Thumb byte-address select.
  uint32_t address() const override
  {
    if (instructionPair)
      return valueRegister | (((controlWord >> 5) & 0xF) == 0xC ? 2u : 0u);
    return rangeAddress;
  }
  bool isSetAt(uint32_t a) const override
  {
    if (!applied || !instructionPair)
      return false;
    if (flags() & 0x20)
      return a == valueRegister;
    const uint32_t select = (controlWord >> 5) & 0xF;
    return (a & ~3u) == valueRegister && ((select >> (a & 2)) & 1);
  }
  // A watchpoint stops the program only when the core entered Debug state
  // through a watchpoint.
  bool shouldStop(uint32_t a, bool &ignoredOut) override
  {
    if (!instructionPair && !Debug::isWatchpointEntry(debug->methodOfEntry())) {
      ignoredOut = false;
      return false;
    }
    return ARMRangedBreakpoint::shouldStop(a, ignoredOut);
  }

  int pair() const { return pairNumber; }
  uint32_t control() const { return controlWord; }
  uint32_t registerAddress() const { return valueRegister; }
  bool isInstruction() const { return instructionPair; }

private:
  Debug *debug;
  bool instructionPair;
  int pairNumber;
  uint32_t valueRegister, controlWord;
  bool applied = false;
};

#endif
