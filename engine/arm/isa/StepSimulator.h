// StepSimulator: performs one instruction of a stopped hardware target in
// the host, on the target's register set and memory, so that a target can
// resume from a breakpoint without lifting it.  It refuses everything it
// cannot do exactly (exceptions, coprocessors, the profile-dependent status
// instructions, unimplemented instructions); the caller then falls back to
// lifting the breakpoint and stepping the core.
#ifndef MORVALEN_STEPSIMULATOR_H
#define MORVALEN_STEPSIMULATOR_H

#include <cstdint>

#include "ARMInstructionSetSimulatorWithRegisters.h"

class TargetMemoryInterface;

class StepSimulator : public ARMInstructionSetSimulatorWithRegisters
{
public:
  StepSimulator(TargetMemoryInterface *targetMemory, ARMRegisters *registers, int architecture, int coreType);
  ~StepSimulator() override;

  // Performs the instruction at the PC of the register set.  True: the set
  // holds the state the instruction produced (the caller writes it back).
  // False: something was refused or a target access failed; the whole set
  // is as before.
  bool stepOver();

  // 1 after construction, cleared by every refusal.
  uint8_t stepOK = 1;

  // ---- Memory: the target's ---------------------------------------------
  void writeByte(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  void writeWord(uint32_t address, uint32_t value) override;
  uint32_t readByte(uint32_t address) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t readWord(uint32_t address) override;

  // ---- Refused -------------------------------------------------------------
  void breakpoint() override { stepOK = 0; }
  void undefinedInstruction() override { stepOK = 0; }
  void supervisorCall() override { stepOK = 0; }
  void secureMonitorCall() override { stepOK = 0; }
  void notImplemented(const char *, uint32_t) override { stepOK = 0; }
  U thumbChangeProcessorState(U, U, U, U) override { return refuse(); }
  U thumb2MoveToStatus(U, U, U, U) override { return refuse(); }
  U thumb2MoveFromStatus(U, U, U) override { return refuse(); }
  int dataProcessing(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return refuse(); }
  int moveToCoprocessor(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return refuse(); }
  int moveFromCoprocessor(uint32_t, uint32_t, uint32_t &, uint32_t, uint32_t, uint32_t) override
  {
    return refuse();
  }
  int moveToCoprocessorDual(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return refuse(); }
  int moveFromCoprocessorDual(uint32_t &, uint32_t &, uint32_t, uint32_t, uint32_t) override { return refuse(); }
  // A refused transfer moves no word: nothing reaches the target's memory.
  int beginTransfer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
  {
    refuse();
    return 0;
  }
  int transferWord(uint32_t &) override
  {
    refuse();
    return 0;
  }

  // ---- Machine operations ----------------------------------------------------
  void reset() override {}
  int step() override { return stepOver() ? 1 : 0; }
  uint32_t writableCPSRMask() override { return 0xFFFFFFFFu; }

private:
  int refuse()
  {
    stepOK = 0;
    return 1;
  }

  bool unalignedAddress(uint32_t &address, uint32_t alignment);

  TargetMemoryInterface *targetMemory;
};

#endif
