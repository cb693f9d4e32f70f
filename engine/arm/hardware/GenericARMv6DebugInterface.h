// GenericARMv6DebugInterface: the ARM11 debug interface of the generic
// target over a user-supplied debug library.  The architecture's logic
// (breakpoint and watchpoint register pairs, run to an address, memory at
// any alignment) is the base's; the library reads and writes the debug
// registers, halts and restarts the core with the whole register set,
// reaches memory and CP15, and, when it says it handles them, takes over
// vector catch and the stop reason.
#ifndef MORVALEN_GENERICARMV6DEBUGINTERFACE_H
#define MORVALEN_GENERICARMV6DEBUGINTERFACE_H

#include <functional>

#include "ARMv6DebugInterface.h"
#include "GenericARMv7MDebugInterface.h"

class ARMGenericDebugInterface;

class GenericARMv6DebugInterface : public ARMv6DebugInterface
{
public:
  GenericARMv6DebugInterface(Host host, ARMGenericDebugInterface *library);
  ~GenericARMv6DebugInterface() override;

  // Reset asserted first when asked; then the library selects the device.
  void connect(bool assertReset, const GenericARMv7MDebugInterface::Device &device);
  uint32_t idcode() override { return idcodeValue; }
  // With open: the debug ID register's fields in the log, the pairs it
  // counts, halting debug mode in DSCR; then the core is named by its
  // idcode as the device list knows it ("Cannot identify target, please
  // check JTAG connections and target power" for 0 or all ones).
  // "Identifying" shows in the status meanwhile.
  void identify(bool open) override;
  bool hasPCSampleRegister() const { return pcSampleRegister; }
  // The device list's type of the device found (TargetJTAGInterface's codes).
  int deviceType() const { return lookedUpType; }
  // Shows a status text; an empty text clears it.
  std::function<void(const QString &)> status;

  // ---- Comms channel through the library -------------------------------------------------
  bool commWrite(int count, const uint32_t *words, int timeoutMs, int flag);
  // Whether a word waits: the library is asked for one word at once, which
  // is kept for the next read.
  bool commReadReady();
  // n words: the word read ahead first, then the library's for the rest;
  // the count delivered.
  int commRead(int count, uint32_t *words, int timeoutMs);
  bool commReadWord(uint32_t &word, int timeoutMs) override { return commRead(1, &word, timeoutMs) == 1; }
  bool commWriteWord(uint32_t word, int timeoutMs) override { return commWrite(1, &word, timeoutMs, 0); }
  bool commWordReady() override { return commReadReady(); }

  // ---- ETM and ETB: none through the library ----------------------------------------------
  uint32_t readETMRegister(int) { return 0; }
  void writeETMRegister(int, uint32_t) {}
  uint32_t readETBRegister(int) { return 0; }
  void writeETBRegister(int, uint32_t) {}
  void readETBData(int, uint32_t *) {}

  // The VMOV between two core registers and a doubleword register, through
  // the library's coprocessor 10; false (not executed) for any other opcode.
  bool executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount, uint32_t *out);

  // ---- Leaf operations through the library ---------------------------------------------
  bool readDebugRegisterScan(int reg, uint32_t &value) override;
  void writeDebugRegisterScan(int reg, uint32_t value) override;
  // Halted: the library's halt fills the register set (once per halt).
  bool readCoreState() override;
  void resumeCore() override;
  void setNSRST(int level) override;
  bool readCP15(int crn, int crm, int op1, int op2, uint32_t &value) override;
  void writeCP15(int crn, int crm, int op1, int op2, uint32_t value) override;
  bool readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value) override;
  bool writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value) override;
  bool writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  bool readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  // Memory at any alignment and halfwords are the library's too ("Cannot
  // read memory at 0x%08x" / "Cannot write memory at 0x%08x").
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  void runTestIdle() override;
  void hardResetDebugInterface();

  // ---- Run control ---------------------------------------------------------------------------
  void stop() override;
  void step() override;
  void resetAndHalt(int delayMs) override;
  int stopReason() override;
  uint32_t vectorCatchCause() const override;
  void setVectorCatch(uint32_t mask) override;

private:
  [[noreturn]] void throwLibraryError(const char *fallback) const;
  void haltWithRegisters();
  void shift(int clocks, uint32_t tms);

  ARMGenericDebugInterface *library;
  uint32_t idcodeValue = 0;
  bool haveRegisters = false;
  bool pcSampleRegister = false;
  // The debug architecture's text (a value the log does not know repeats it).
  QString architectureText;
  bool causeFromLibrary = false;
  uint32_t libraryCatchCause = 0;
  int lookedUpType = 0;
  // A comms-channel word read ahead by commReadReady.
  bool commWordPending = false;
  uint32_t commWord = 0;
};

#endif
