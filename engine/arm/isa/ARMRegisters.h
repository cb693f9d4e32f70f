// The register file of an ARM core as the debugger, the target interfaces
// and the simulators see it: 40 words indexed by register number.
//
// Two numberings share the array:
//   ARM state:  0-15 r0-r15, 16 cpsr, 17-23 r8_fiq-r14_fiq, 24 spsr_fiq,
//               25-27 svc, 28-30 abt, 31-33 irq, 34-36 und, 37-39 mon
//               (r13, r14, spsr of each mode);
//   M profile:  0-15 r0-r15, 16 xpsr, 17 sp_main, 18 sp_process,
//               19 cfbp (CONTROL 31:24, FAULTMASK 23:16, BASEPRI 15:8,
//               PRIMASK 7:0).
//               The simulated Cortex-M machine keeps further words of its
//               own beyond these named registers: 20 MSP_NS, 21 PSP_NS,
//               22 MSP_S, 23 PSP_S, 24-27 the stack limits, 28 and 29
//               the Secure and Non-secure copies of word 19.  They count within the 30
//               registers of the numbering but have no name ("unknown").
//
// Each register set keeps its own numbering.  A set made with the default
// constructor takes it from the process-wide ARM-state flag as it stands
// then (the target interfaces set the flag from the active project's
// architecture before they make theirs); the simulated machines name
// theirs explicitly, so machines of both kinds can live in one process.
#ifndef MORVALEN_ARMREGISTERS_H
#define MORVALEN_ARMREGISTERS_H

#include <cstdint>
#include <string>

#include "TargetRegisterInterface.h"

class ARMRegisters : public TargetRegisterInterface
{
public:
  enum {
    valueCount = 40,
    armStateRegisterCount = 40,
    mProfileRegisterCount = 30,
    noRegister = 40,
    cpsrNumber = 16,
    spMainNumber = 17,
    spProcessNumber = 18,
    cfbpNumber = 19
  };

  // Every value starts at zero (so CPSR and cfbp are 0).  The numbering is
  // the process-wide flag's at the time of construction.
  ARMRegisters();
  // Every value zero, with the ARM-state numbering (true) or the M-profile
  // one (false) whatever the process-wide flag says.
  explicit ARMRegisters(bool armState);
  // Copies take the values and the numbering.
  ARMRegisters(const ARMRegisters &other);
  ARMRegisters &operator=(const ARMRegisters &other);
  ~ARMRegisters() override;

  // The process-wide ARM-state flag: true for cores with the classic CPSR
  // (ARM7 to ARM11, Cortex-A, Cortex-R), false for M-profile cores.  The
  // target interfaces set it from the active project's architecture; it
  // decides the numbering of the register sets made afterwards with the
  // default constructor.
  static bool armStateFlag() { return processARMState; }
  static void setARMStateFlag(bool on) { processARMState = on; }

  // This set's numbering: true for ARM state, false for the M profile.
  bool hasARMState() const { return armState; }
  // Changes the numbering; the values stay as they are.
  void setARMState(bool on) { armState = on; }

  int registerCount() const override;
  const char *registerName(int number) const override;
  // r0-r15, sp, lr, pc, cpsr, xpsr and the names of the active numbering,
  // without regard to case; noRegister (40) for any other name.
  int registerNumber(const char *name) const override;
  int registerWidth() const override;
  uint32_t readPC() override;
  void writePC(uint32_t value) override;
  int pcNumber() const override;
  uint32_t readPCAlternate() override;
  uint32_t stackPointer() const override;
  void writePCAlternate(uint32_t value) override;
  // The stored value; 0 for a number outside the array.
  uint32_t readRegister(int number) override;
  // Stores the value; a number outside the array is ignored.
  void writeRegister(int number, uint32_t value) override;

  // CPSR bits 4:0 with ARM state, always 16 without it.
  int currentMode() const { return armState ? int(values[cpsrNumber] & 0x1F) : 16; }
  // The logical register r (0-15, 16 CPSR/xPSR, 17 SPSR) as the current
  // mode sees it; 0 for any other r and for the SPSR of User and System.
  uint32_t registerValue(int r) const;
  // Writes the logical register r (0-16) of the current mode; others are
  // ignored (the SPSR is read-only this way).  On M-profile cores r13 also
  // goes to sp_process or sp_main by CONTROL.SPSEL.
  void setRegisterValue(int r, uint32_t value);
  // The array number behind logical register r in the current mode, -1
  // when none (SPSR in User or System mode and on M-profile cores, r
  // outside 0-17).
  int bankedNumber(int r) const;
  // The same with the ARM-state numbering in any processor mode (bits 4:0
  // of `mode`), as exception entry and return and SRS need it.
  static int bankedNumberInMode(int r, int mode);
  // With ARM state: CPSR mode bits := mode.  Without: nothing.
  void setMode(int mode);
  void setThumbState(bool on);
  bool isThumbState() const;
  // Preset before a reset: every value 0, then CPSR 0xD3 (ARM state) or
  // xPSR 0x01000000 and r14 0xFFFFFFFF (M profile).
  void reset();

  // The raw array, indexed by register number.  The first data member:
  // the simulators read and write it in their inner loops.
  uint32_t values[valueCount];

private:
  bool armState;
  static bool processARMState;
};

// Bits 4:0 of a CPSR or SPSR as a mode name ("User", "FIQ", "IRQ", "SVC",
// "Monitor", "Abort", "Undef", "System"); empty for any other value.
const char *processorModeText(uint32_t psr);
// Bits 8:0 of an xPSR as an exception name: "thread", "reset", "NMI", ...,
// "External Interrupt(n)" for 16 and above (n = number - 16).
std::string exceptionNumberText(uint32_t psr);

#endif
