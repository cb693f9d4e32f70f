// TarvikARMDIDebugInterface: the ARM7/ARM9 debug interface on the native
// engine.  EmbeddedICE registers move through scan chain 2; in debug state
// the core executes the instructions the interface clocks through scan
// chain 1 (the data bus, first the BREAKPT bit), and memory is reached by
// loads and stores run at system speed between two RESTARTs.  The ARM9
// (ARM9TDI and Feroceon types) has a five-bit chain select, a 67-bit chain
// 1 with separate instruction and data buses and SYSSPEED on the clock
// after the system-speed instruction; the ARM926EJ-S's CP15 registers are
// on chain 15.
#ifndef MORVALEN_TARVIKARMDIDEBUGINTERFACE_H
#define MORVALEN_TARVIKARMDIDEBUGINTERFACE_H

#include "ARMDIDebugInterface.h"
#include "ARMDState.h"

class TarvikARMDIDebugInterface : public ARMDIDebugInterface
{
public:
  // TAP instructions of the ARM7 and ARM9 cores.
  enum : uint32_t { SCAN_N = 0x2, RESTART = 0x4, INTEST = 0xC, IDCODE = 0xE };
  // state is not owned.
  TarvikARMDIDebugInterface(ARMDState *state, Host host);

  // The reset line (assertReset), the IDCODE (up to nine tries), the
  // EmbeddedICE check ("Target not responding."), then debug control := 0.
  void connect(bool open, bool assertReset);
  uint32_t idcode() override;
  void setNTRST(int level) override { s->operations.ARMD_setNTRST(s, level); }
  uint32_t lastIdcode = 0;

  void writeICEBreakerRegister(int reg, uint32_t value) override;
  uint32_t readICEBreakerRegister(int reg) override;
  void hardReset() override;
  void resetDebugInterface() override;
  void runTestIdle() override;
  void setNSRST(int level) override;
  void restartCore(const ARMRegisters &registers) override;
  void readCoreRegisters(ARMRegisters &registers) override;
  void writeCoreRegisters(const ARMRegisters &registers) override;
  bool readWordsDirect(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeWordsDirect(uint32_t address, uint32_t count, const uint32_t *data) override;
  // The comms channel through the engine's DCC operations (an adapter
  // that performs them waits for the core's handshake itself).
  bool commReadDirect(uint32_t &word, int timeoutMs) override;
  bool commWriteDirect(uint32_t word, int timeoutMs) override;
  // CP15 of the ARM926EJ-S through scan chain 15 (other cores: false).
  bool readCP15(int op1, int crn, int crm, int op2, uint32_t &value) override;
  // "Cannot write CP15 register".
  void writeCP15(int op1, int crn, int crm, int op2, uint32_t value) override;
  void writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord) override;

  // ---- Scan-chain level ---------------------------------------------------------------
  void selectChain(int chain);
  // One debug clock: `word` onto the data bus (with BREAKPT); a no-op
  // answers the bus as captured before the clock, anything else 0.
  uint32_t clockBus(uint32_t word, bool breakpt = false);
  // A word for a load: the ARM7's one bus, the ARM9's data bus.
  uint32_t clockData(uint32_t word);
  // Executes one instruction at debug speed: it, two NOPs, then `stores`
  // words read from the bus (or `loads` words written to it).
  void executeDebug(uint32_t instruction, const uint32_t *loads, int loadCount, uint32_t *stores, int storeCount);
  // Runs one instruction at system speed and waits for debug state again.
  bool executeSystemSpeed(uint32_t instruction);

private:
  void scanIR(uint32_t instruction);
  // The system-speed instruction and RESTART.
  void restartWith(uint32_t instruction, bool thumb);
  bool arm9() const;
  uint32_t clockBus9(uint32_t instruction, uint32_t data, bool systemSpeed);
  bool accessCP15(int op1, int crn, int crm, int op2, bool write, uint32_t &value);
  bool systemSpeedNext = false;
  ARMDState *s;
  int chain = -1;
  uint32_t ir = 0xFFFFFFFFu;
  bool thumbAtEntry = false;
};

#endif
