// ARMSimulator: the classic ARM processor (ARM7 to ARM11, XScale,
// Cortex-A and Cortex-R).  Step with interrupt sampling and the prefetch
// buffer, exception entry, the CP14 debug communications channel, a CP15
// register file, the VFP coprocessor and a software-breakpoint pattern.
// ARMBaseSimulator puts memory and the page-table translation behind it.
#ifndef MORVALEN_ARMSIMULATOR_H
#define MORVALEN_ARMSIMULATOR_H

#include <cstdint>

#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "ARMPrefetchSimulator.h"
#include "VFPSimulator.h"

class ARMSimulator : public ARMInstructionSetSimulatorWithRegisters, public ARMPrefetchSimulator, public VFPSimulator
{
public:
  // Exception vector offsets.
  enum
  {
    resetVector = 0,
    undefinedVector = 4,
    svcVector = 8,
    prefetchAbortVector = 12,
    dataAbortVector = 16,
    irqVector = 24,
    fiqVector = 28
  };

  ARMSimulator(ARMRegisters *registers, int architecture, int coreType, bool bigEndian,
               uint32_t cpuIndex);
  ~ARMSimulator() override;

  void reset() override;
  int step() override;
  uint32_t writableCPSRMask() override { return 0xFF0FFFFFu; }

  void breakpoint() override { running = 0; }
  void undefinedInstruction() override { takeException(undefinedVector, true); }
  void supervisorCall() override { takeException(svcVector, true); }
  void secureMonitorCall() override;

  U thumbChangeProcessorState(U disable, U a, U i, U f) override;
  U thumb2MoveToStatus(U r, U rn, U mask, U specialRegister) override;
  U thumb2MoveFromStatus(U r, U rd, U specialRegister) override;

  void pcWritten() override { emptyPrefetch(); }
  void instructionBarrier() override { emptyPrefetch(); }
  void setBreakpointPattern(uint32_t thumbPattern, uint32_t armPattern, uint32_t ignoredBits) override;
  int matchBreakpointPattern(uint32_t thumb, uint32_t instruction) override;
  void setAuxiliaryValue(uint32_t value) override { auxiliary = value; }
  uint32_t auxiliaryValue() override { return auxiliary; }

  int dataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc, uint32_t opc2,
                     uint32_t crm) override;
  int moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                        uint32_t crm) override;
  int moveFromCoprocessor(uint32_t opc1, uint32_t crn, uint32_t &value, uint32_t coproc, uint32_t opc2,
                          uint32_t crm) override;
  int moveToCoprocessorDual(uint32_t valueRt2, uint32_t valueRt, uint32_t coproc, uint32_t opc1,
                            uint32_t crm) override;
  int moveFromCoprocessorDual(uint32_t &valueRt2, uint32_t &valueRt, uint32_t coproc, uint32_t opc1,
                              uint32_t crm) override;
  int beginTransfer(uint32_t p, uint32_t u, uint32_t n, uint32_t w, uint32_t l, uint32_t crd, uint32_t coproc,
                    uint32_t imm8) override;
  int transferWord(uint32_t &word) override;

  // Entry into the exception at `offset`; with abandon set the rest of the
  // current instruction is abandoned (ExceptionRaised).
  void takeException(uint32_t offset, bool abandon);
  // An access outside the memory map: the debugger's stop when the machine
  // stops on such errors, else the abort of the processor (external abort
  // in the fault status register, the address in the fault address
  // register; kept when the translation has set them); a data abort
  // abandons the instruction.
  void memoryAbort(const MemoryError &error, bool statusSet = false);
  uint32_t vectorBase() const { return (cp15[1024] & 0x2000u) ? 0xFFFF0000u : cp15[12288]; }
  // Bits of the system control register that read as one whatever is
  // written: U (unaligned access model) from v7 on.
  uint32_t fixedControlBits() const { return architecture == v7A || architecture == v7R ? 1u << 22 : 0; }

  uint32_t dccToHost;
  uint8_t dccToHostFull;
  uint32_t dccFromHost;
  uint8_t dccFromHostFull;
  uint32_t auxiliary;
  uint8_t irqPending;
  uint8_t fiqPending;
  uint32_t cp15[16384];
  uint32_t patternThumb;
  uint32_t patternARM;
  uint32_t patternMask;
  uint32_t cpuIndex;

private:
  int refuseCoprocessor();
  bool classicDebugChannel() const { return architecture == v4T || architecture == v5TE; }
};

#endif
