// CM3Simulator: the Cortex-M processor.  Thumb-only step, exception entry
// and return with the architectural stack frame, the fixed-priority
// exceptions of the system control block, SysTick, the M-profile
// status-register instructions and the floating-point unit (VFPSimulator)
// with lazy state preservation.  The system control space is an internal
// image (`scs`, 0xE0000000-0xE000EFFF); CM3BaseSimulator puts memory
// behind everything else.
#ifndef MORVALEN_CM3SIMULATOR_H
#define MORVALEN_CM3SIMULATOR_H

#include <cstdint>
#include <cstring>

#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "VFPSimulator.h"

class ARMSimulatorMemoryInterface;

class CM3Simulator : public ARMInstructionSetSimulatorWithRegisters, public VFPSimulator
{
public:
  // System control space addresses used by the machine.
  enum : uint32_t {
    scsBase = 0xE0000000u,
    scsEnd = 0xE000F000u,
    SYST_CSR = 0xE000E010u,
    SYST_RVR = 0xE000E014u,
    SYST_CVR = 0xE000E018u,
    CPUID = 0xE000ED00u,
    ICSR = 0xE000ED04u,
    VTOR = 0xE000ED08u,
    AIRCR = 0xE000ED0Cu,
    CCR = 0xE000ED14u,
    SHPR1 = 0xE000ED18u,
    SHCSR = 0xE000ED24u,
    CFSR = 0xE000ED28u,
    HFSR = 0xE000ED2Cu,
    BFAR = 0xE000ED38u,
    CPACR = 0xE000ED88u,
    FPCCR = 0xE000EF34u,
    FPCAR = 0xE000EF38u,
    FPDSCR = 0xE000EF3Cu,
    ITMTraceEnable = 0xE0000E00u
  };

  CM3Simulator(ARMRegisters *registers, int architecture, int coreType, bool bigEndian, bool hasFPU,
               bool hasSecurityExtension);
  ~CM3Simulator() override;

  // ---- Machine operations --------------------------------------------------
  void reset() override;
  // Defined here so that the machine's own step compiles it with the
  // fetch fast path, the decode and the cycle count in one piece.
  int step() override
  {
    message[0] = 0;
    uint32_t *r = registers->values;
    currentAddress = r[15] & ~1u;
    int result = 1;
    if (__builtin_expect(!(r[16] & 0x01000000u), 0)) {
      // No instruction runs with the Thumb bit clear: the INVSTATE
      // UsageFault, its return address the instruction's.
      r[15] = currentAddress;
      raiseUsageFault(1);
      completeStep();
      return 0;
    }
    try {
      uint32_t h;
      if (!fetchInstruction(currentAddress, h))
        throw MemoryError{1, currentAddress, 2};
      currentInstruction = h;
      r[15] = currentAddress + 2;
      executeThumb(h);
      if (pendingHalf) {
        currentAddress += 2;
        if (!fetchInstruction(currentAddress, h)) {
          pendingHalf = 0;
          throw MemoryError{1, currentAddress, 2};
        }
        currentInstruction = h;
        r[15] = currentAddress + 2;
        executeThumb(h);
      }
      completeInstruction();
    } catch (const MemoryError &error) {
      result = stepFailed(error);
    } catch (const ExceptionRaised &) {
      pendingReturn = 0;
      result = 0;
    }
    completeStep();
    return result;
  }
  uint32_t writableCPSRMask() override { return 0xFF0FFDFFu; }
  // The debugger's interrupt switch: while 0, PendSV and SysTick stay
  // pending (NMI and the faults are still taken).
  void setAuxiliaryValue(uint32_t value) override { debuggerInterrupts = value; }
  uint32_t auxiliaryValue() override { return debuggerInterrupts; }
  // Counts and, with SysTick enabled, counts it down.
  void addCycles(uint32_t count) final
  {
    cycleCount += count;
    if (scsWord(SYST_CSR) & 1)
      countSysTick(count);
  }
  // Takes exception `number` now (entry sequence with stacking).
  void takeException(uint32_t number);
  // Stores an interrupt request of the target interface; nothing more.
  // An interrupt the target interface raises by exception number: PendSV
  // (14) and SysTick (15) become pending as their ICSR set bits make them,
  // and are taken at the end of a step when the masks let them through.
  void requestInterrupt(uint32_t number)
  {
    requestedInterrupt = number;
    if (number == 14)
      setSCS(ICSR, scsWord(ICSR) | 0x10000000u);
    else if (number == 15)
      setSCS(ICSR, scsWord(ICSR) | 0x04000000u);
  }

  // ---- Register interface differences ------------------------------------
  void writeRegister(uint32_t index, uint32_t value, uint32_t banked) override;
  // The debugger wrote PC or xPSR: the instruction at PC runs afresh in the
  // IT state written, so the record of an earlier run of it no longer
  // tells the state a fault on it stacks.
  void pcWritten() override { itInstructionAddress = 0xFFFFFFFFu; }
  uint32_t isThumb() override { return 1; }
  void setThumb(uint32_t) override {}
  void restoreCPSR() override {}
  void alignPC() override {}

  // ---- Exceptions --------------------------------------------------------------
  // A BKPT halts at the instruction: an exception that became pending in its
  // step is taken after the debugger resumes, not in place of the halt.
  void breakpoint() override
  {
    running = 0;
    haltedAtBreakpoint = true;
  }
  void undefinedInstruction() override { raiseUsageFault(0); }
  void supervisorCall() override { setSCS(SHCSR, scsWord(SHCSR) | 0x8000u); }
  void secureMonitorCall() override {}
  bool divideByZero() override;

  // ---- Profile-dependent hooks ---------------------------------------------
  U thumbChangeProcessorState(U disable, U a, U i, U f) override;
  U thumb2MoveToStatus(U r, U rn, U mask, U specialRegister) override;
  U thumb2MoveFromStatus(U r, U rd, U specialRegister) override;
  U testTarget(U rn, U rd, U a, U t) override;
  // Security Extension: SG enters Secure state; BXNS and BLXNS branch to
  // Non-secure state.
  U secureGateway() override;
  U thumbBranchExchange(U link, U rm, U bits2_0) override;

  // ---- Coprocessors: floating point on 10 and 11, NOCP for the rest ---------
  int dataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc, uint32_t opc2,
                     uint32_t crm) override;
  int moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                        uint32_t crm) override;
  void unconditionalDataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc, uint32_t opc2,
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

  void raiseUsageFault(uint32_t bit);
  // An access outside the memory map (kind 1 fetch, 2 write, 4 read): the
  // debugger's stop when the machine stops on such errors (a fetch as a
  // read), else the BusFault (IBUSERR, or PRECISERR with the address in
  // BFAR) pending, to be taken, or escalated to HardFault, at the end of the
  // step.  False for the stop.  In handler mode, where the machine takes no
  // nested exception, the run stops on it.
  bool raiseBusFault(const MemoryError &error);
  // The failed access is the BusFault that stops the run in handler mode
  // (not the debugger's stop): PC stays at the faulting instruction.
  bool busFaultStopsRun(const MemoryError &error) const
  {
    return handlerMode && !(stopOnMemoryError & (error.kind == 1 ? 4u : error.kind));
  }

  // The CCR bits that read as one whatever is written: STKALIGN on v6-M and
  // v8-M, UNALIGN_TRP without unaligned accesses (v6-M, v8-M Baseline),
  // bit 0 on v8-M.
  uint32_t ccrFixedBits() const
  {
    switch (architecture) {
    case v6M: return 0x208u;
    case v8M_Baseline: return 0x209u;
    case v8M_Mainline: return 0x201u;
    default: return 0;
    }
  }

  uint32_t scsWord(uint32_t address) const
  {
    uint32_t v;
    std::memcpy(&v, scs + (address - scsBase), 4);
    return v;
  }
  void setSCS(uint32_t address, uint32_t value) { std::memcpy(scs + (address - scsBase), &value, 4); }

  uint32_t requestedInterrupt;
  uint32_t handlerMode;
  // CONTROL.SPSEL as last written in Handler mode on ARMv8-M, where the
  // write is kept but selects no stack (SP is the main one there): MRS
  // CONTROL reads it until the exception is left.
  uint32_t handlerSPSEL = 0;
  uint32_t nonSecure;
  uint8_t hasFPU;
  bool hasDoublePrecision() const { return hasFPU && coreType == 18; }
  uint8_t hasSecurityExtension;
  uint8_t scs[scsEnd - scsBase];

protected:
  // Access check before every floating-point operation, with the lazy
  // state preservation; false refuses the operation (NOCP).
  bool checkFPAccess();
  // Floating-point coprocessors 10 and 11 present and enabled.
  bool floatingPointAllowed(uint32_t coproc);
  // Whether floatingPointAllowed() would allow a single-precision operation
  // and change nothing (no fault, no lazy state preservation, no new
  // context).
  bool floatingPointReady() const
  {
    const uint32_t fpccr = scsWord(FPCCR);
    const bool secure = hasSecurityExtension && !nonSecure;
    return hasFPU && (scsWord(CPACR) & 0x00F00000u) && !(fpccr & 1) &&
           (!(fpccr & 0x80000000u) || (registers->values[19] & (secure ? 0x08000000u : 0x04000000u)));
  }
  // A floating-point operation the unit did not handle: NOCP.
  int refused();

  // Word accesses of the exception logic (stacking, vector reads); no data
  // breakpoints, no faults of their own.
  virtual bool systemReadWord(uint32_t address, uint32_t &value) = 0;
  virtual bool systemWriteWord(uint32_t address, uint32_t value) = 0;
  virtual bool fetchHalfword(uint32_t address, uint32_t &halfword) = 0;

  // A block of host memory that instruction fetches read in place, set up
  // by the machine; it reads exactly what fetchHalfword would.  It holds
  // while *owner is still ownerValue and *generation still generationValue.
  // A fetch outside it is a fetchHalfword call.
  struct DirectFetch
  {
    const uint8_t *data = nullptr;
    uint32_t base = 0;
    uint32_t size = 0; // 0: no block
    bool bigEndian = false;
    ARMSimulatorMemoryInterface *const *owner = nullptr;
    const ARMSimulatorMemoryInterface *ownerValue = nullptr;
    const uint32_t *generation = nullptr;
    uint32_t generationValue = 0;
  };
  DirectFetch directFetch;
  bool fetchInstruction(uint32_t address, uint32_t &halfword)
  {
    const uint32_t aligned = address & ~1u;
    const DirectFetch &f = directFetch;
    if (uint64_t(aligned - f.base) + 2 <= f.size && *f.owner == f.ownerValue && *f.generation == f.generationValue) {
      const uint8_t *p = f.data + (aligned - f.base);
      halfword = f.bigEndian ? uint32_t((p[0] << 8) | p[1]) : uint32_t(p[0] | (p[1] << 8));
      return true;
    }
    return fetchHalfword(address, halfword);
  }

  void exceptionReturn(uint32_t excReturn);
  // The parts of a step around the instruction, shared by every way of
  // executing one: the exception return written to PC during it ...
  void completeInstruction()
  {
    if (pendingReturn) {
      const uint32_t value = pendingReturn;
      pendingReturn = 0;
      exceptionReturn(value);
    }
  }
  // ... a failed access that ended it (the step's result) ...
  int stepFailed(const MemoryError &error)
  {
    pendingHalf = 0;
    pendingReturn = 0;
    if (error.kind == 1 && raiseBusFault(error))
      return 0;
    reportMemoryError(error);
    running = 0;
    return 0;
  }
  // ... and the exceptions that became pending (takePendingException() with
  // its test for nothing pending done here).
  void completeStep()
  {
    if (!handlerMode && ((scsWord(SHCSR) & 0xF000u) || (scsWord(ICSR) & 0x94000000u))) {
      // (Still halted at the BKPT: not resumed since.)
      const bool halted = haltedAtBreakpoint && !running;
      haltedAtBreakpoint = false;
      if (!halted)
        takePendingException();
    }
  }
  // SysTick's part of addCycles, with SysTick enabled.
  void countSysTick(uint32_t count);
  // Takes the pending exception the masks let through: NMI always; SVC and
  // the faults, escalated to HardFault while masked; PendSV and SysTick only
  // while not masked.  No priorities between the exceptions themselves.
  void takePendingException();
  // The group priority of a priority value (AIRCR.PRIGROUP), of exception
  // `number` (NMI -2, HardFault -1) and the priority from which PRIMASK,
  // FAULTMASK and BASEPRI mask exceptions (256: nothing masked).
  int groupPriority(uint32_t priority) const;
  int exceptionPriority(uint32_t number) const;
  int maskedPriority() const;
  void lockUp();
  bool privileged() const { return handlerMode || !(registers->values[19] & 0x01000000u); }
  void setSpecialByte(int byteIndex, uint32_t value);
  // Register 19, the stacks and r13 of the state entered.
  void enterSecureState();
  void enterNonSecureState();

  // EXC_RETURN written to PC during the current instruction, acted on when
  // the instruction is complete (0 = none).
  uint32_t pendingReturn;
  bool bigEndianMemory;
  // Set by a BKPT's halt (in the padding after bigEndianMemory).
  bool haltedAtBreakpoint = false;
  uint32_t debuggerInterrupts = 1;
};

#endif
