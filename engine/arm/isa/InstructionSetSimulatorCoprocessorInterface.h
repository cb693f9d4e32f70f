// Coprocessor instructions as the core hands them to the machine.  Every
// operation answers non-zero when the coprocessor handled it.
#ifndef MORVALEN_INSTRUCTIONSETSIMULATORCOPROCESSORINTERFACE_H
#define MORVALEN_INSTRUCTIONSETSIMULATORCOPROCESSORINTERFACE_H

#include <cstdint>

class InstructionSetSimulatorCoprocessorInterface
{
public:
  virtual ~InstructionSetSimulatorCoprocessorInterface() = default;
  virtual int dataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc, uint32_t opc2,
                             uint32_t crm) = 0;
  virtual int moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                                uint32_t crm) = 0;
  virtual int moveFromCoprocessor(uint32_t opc1, uint32_t crn, uint32_t &value, uint32_t coproc,
                                  uint32_t opc2, uint32_t crm) = 0;
  virtual int moveToCoprocessorDual(uint32_t valueRt2, uint32_t valueRt, uint32_t coproc, uint32_t opc1,
                                    uint32_t crm) = 0;
  virtual int moveFromCoprocessorDual(uint32_t &valueRt2, uint32_t &valueRt, uint32_t coproc, uint32_t opc1,
                                      uint32_t crm) = 0;
  virtual int beginTransfer(uint32_t p, uint32_t u, uint32_t n, uint32_t w, uint32_t l, uint32_t crd,
                            uint32_t coproc, uint32_t imm8) = 0;
  // Load: receives the word read; store: supplies the word to write.
  // Zero ends the transfer.
  virtual int transferWord(uint32_t &word) = 0;
};

#endif
