// TarvikARM11DebugInterface: the ARM11 debug interface on the native
// engine.  The debug registers move through scan chains 1 (DSCR), 5 (DTR)
// and 7 (the others); in debug state the core executes the instructions
// the interface puts into the ITR (scan chain 4, selected by ITRSEL) with
// the data going through the DTR, which is how the registers, memory and
// CP15 are reached.
#ifndef MORVALEN_TARVIKARM11DEBUGINTERFACE_H
#define MORVALEN_TARVIKARM11DEBUGINTERFACE_H

#include "ARMDState.h"
#include "ARMv6DebugInterface.h"

class TarvikARM11DebugInterface : public ARMv6DebugInterface
{
public:
  enum : uint32_t { EXTEST = 0x00, SCAN_N = 0x02, RESTART = 0x04, HALT = 0x08, INTEST = 0x0C, ITRSEL = 0x1D,
                    IDCODE = 0x1E };
  TarvikARM11DebugInterface(ARMDState *state, Host host);

  // The IDCODE (up to nine tries; "Target not responding."), then the
  // debug ID register gives the pairs.
  void connect(bool open, bool assertReset);
  uint32_t idcode() override;
  void setNTRST(int level) override { s->operations.ARMD_setNTRST(s, level); }
  void runTestIdle() override { s->operations.ARMD_runTestIdle(s); }
  uint32_t lastIdcode = 0;

  bool readDebugRegisterScan(int reg, uint32_t &value) override;
  void writeDebugRegisterScan(int reg, uint32_t value) override;
  void requestHalt() override;
  bool readCoreState() override;
  // Waits for DSCR bit 1 (restarted) up to the stop time-out: "Cannot
  // restart processor".
  void resumeCore() override;
  void setNSRST(int level) override;
  void resetDebugInterface() override;
  int methodOfEntry() const override { return entry; }
  bool readCP15(int crn, int crm, int op1, int op2, uint32_t &value) override;
  void writeCP15(int crn, int crm, int op1, int op2, uint32_t value) override;
  bool writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  bool readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer) override;

  // "Failed to execute ARM instruction", "Failed to write ARM register".
  void executeARMInstruction(uint32_t opcode);
  uint32_t readARMRegister(int n);
  void writeARMRegister(int n, uint32_t value);
  bool halted = false;

private:
  void scanIR(uint32_t instruction);
  void selectChain(int chain, uint32_t instruction);
  uint64_t scan(int bits, uint64_t value);
  ARMDState *s;
  int chain = -1;
  uint32_t ir = 0xFFFFFFFFu;
  int entry = 0;
};

#endif
