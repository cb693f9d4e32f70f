#pragma once

#include <QString>

#include <cstdint>

// The part the ETM trace decoders share: the program's instructions tell
// where execution goes after each traced instruction and what a data
// packet's access was.
class ARMETMDecoder
{
public:
  virtual ~ARMETMDecoder();

  // A halfword in Thumb state, a word in ARM state.
  virtual bool readInstruction(uint32_t address, bool arm, uint32_t &instruction) = 0;
  virtual void message(const QString &text) = 0;
  virtual void instructionRecord(uint32_t address, bool executed) = 0;
  virtual void dataRecord(bool load, uint32_t address, int size, uint32_t value) = 0;

  // The address after the instruction at address (bit 0: Thumb state)
  // executed or not; false, and the address unchanged, when the
  // instruction cannot be read.
  bool nextInstructionAddress(uint32_t address, bool executed, uint32_t &next);
  // Whether the instruction at address loads or stores, and how many
  // bytes; false (outputs unchanged) for other instructions.
  bool memoryAccess(uint32_t address, bool &load, int &size);

protected:
  // The low `bits` of value as a signed number.
  static int32_t signExtend(uint32_t value, int bits)
  {
    const uint32_t m = 1u << (bits - 1);
    value &= (m << 1) - 1;
    return int32_t((value ^ m) - m);
  }
};
