// CM3InstructionClassifier: fills the Cortex-M machine's decoded-instruction
// cache entries.  The decoder itself classifies the instruction; the
// classifier's hooks turn the classes the machine's step carries out itself
// into an operation and its fields, and leave every other instruction to be
// classified again by the decoder when it runs (decode16 / decode32).
#ifndef MORVALEN_CM3INSTRUCTIONCLASSIFIER_H
#define MORVALEN_CM3INSTRUCTIONCLASSIFIER_H

#include <cstdint>
#include <memory>

#include "CM3DecodedInstruction.h"

class CM3InstructionClassifier
{
public:
  CM3InstructionClassifier(int architecture, int coreType);
  ~CM3InstructionClassifier();
  CM3InstructionClassifier(const CM3InstructionClassifier &) = delete;
  CM3InstructionClassifier &operator=(const CM3InstructionClassifier &) = delete;

  // The entry of the instruction whose first halfword is `first`; `second`
  // is the halfword after it, used when `first` starts a 32-bit instruction.
  void classify(uint32_t first, uint32_t second, CM3DecodedInstruction &entry);

private:
  class Client;
  std::unique_ptr<Client> client;
};

#endif
