// GenericARMDIDebugInterface: the ARM7 and ARM9 debug interface of the
// generic target over a user-supplied debug library.  The architecture's
// logic (watchpoint units, vector catch, the debug handler, the comms
// channel) is the base's; the library reads and writes the EmbeddedICE
// registers, enters debug state with the whole register set and restarts
// the core with it, and reaches memory, CP15 and the comms channel.
#ifndef MORVALEN_GENERICARMDIDEBUGINTERFACE_H
#define MORVALEN_GENERICARMDIDEBUGINTERFACE_H

#include <functional>
#include <vector>

#include "ARMDIDebugInterface.h"
#include "GenericARMv7MDebugInterface.h"

class ARMGenericDebugInterface;

class GenericARMDIDebugInterface : public ARMDIDebugInterface
{
public:
  GenericARMDIDebugInterface(Host host, ARMGenericDebugInterface *library);
  ~GenericARMDIDebugInterface() override;

  // Reset asserted first when asked; then the library selects the device.
  void connect(bool assertReset, const GenericARMv7MDebugInterface::Device &device);
  uint32_t idcode() override { return idcodeValue; }
  // The core named by its idcode as the device list knows it ("<device>
  // (0x<8 hex digits>)", "Device ID: 0x<8 hex digits>" for one it does not
  // know), with "Identifying" in the status meanwhile; "Cannot identify
  // target, please check JTAG connections and target power" for 0 or all
  // ones.
  void identify(bool open) override;
  // The device list's type of the device found (TargetJTAGInterface's
  // codes; OtherDevice when the list does not know it).
  int deviceType() const { return lookedUpType; }
  // The name the device list gives an idcode and its type, as above.
  static QString nameFromDeviceList(uint32_t idcode, int &type);
  // Shows a status text; an empty text clears it.
  std::function<void(const QString &)> status;

  // ---- Leaf operations through the library ---------------------------------------------
  void writeICEBreakerRegister(int reg, uint32_t value) override;
  uint32_t readICEBreakerRegister(int reg) override;
  // Seven clocks: TMS high for six, low for the seventh.
  void hardReset() override;
  void restartCore(const ARMRegisters &registers) override;
  void readCoreRegisters(ARMRegisters &registers) override;
  // Kept until the library restarts the core with the whole set.
  void writeCoreRegisters(const ARMRegisters &) override {}
  void runTestIdle() override;
  void setNSRST(int level) override;
  bool readWordsDirect(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeWordsDirect(uint32_t address, uint32_t count, const uint32_t *data) override;
  bool readBytesDirect(uint32_t address, uint32_t count, uint8_t *buffer) override;
  bool writeBytesDirect(uint32_t address, uint32_t count, const uint8_t *data) override;
  bool readHalfwordsDirect(uint32_t address, uint32_t count, uint16_t *buffer) override;
  bool writeHalfwordsDirect(uint32_t address, uint32_t count, const uint16_t *data) override;
  // One word from the comms channel: the word read ahead first.
  bool commReadDirect(uint32_t &word, int timeoutMs) override;
  bool commWriteDirect(uint32_t word, int timeoutMs) override;
  // Every watchpoint write is a whole one.
  bool isWatchpointDirty(int) const override { return true; }
  void writeCP15(int op1, int crn, int crm, int op2, uint32_t value) override;
  bool readCP15(int op1, int crn, int crm, int op2, uint32_t &value) override;
  // Any coprocessor register as MRC/MCR name it, through the library.
  bool writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value) override;
  bool readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value) override;
  // Five clocks with TMS high reach Test-Logic-Reset, the sixth low
  // Run-Test/Idle; the watchpoint units are then written whole again.
  void hardResetDebugInterface();

  // ---- Comms channel through the library -------------------------------------------------
  // Whether a word waits: the library is asked for one word at once, which
  // is kept for the next read.
  bool commReadReady();
  bool commWordReady() override { return commReadReady(); }
  // n words: the word read ahead first, then the library's for the rest;
  // the count delivered.
  int commRead(int count, uint32_t *words, int timeoutMs);
  bool commWrite(int count, const uint32_t *words, int timeoutMs, int flag);

  // ---- ETM, ETB and trace through the library --------------------------------------------
  // ETM register n is EmbeddedICE register 4096 + n, ETB register n 8192 +
  // n; the ETB's RAM is read through its data register (8196).
  enum { etmRegisterBase = 4096, etbRegisterBase = 8192, etbDataRegister = 8196 };
  uint32_t readETMRegister(int n) { return readICEBreakerRegister(etmRegisterBase + n); }
  void writeETMRegister(int n, uint32_t value) { writeICEBreakerRegister(etmRegisterBase + n, value); }
  uint32_t readETBRegister(int n) { return readICEBreakerRegister(etbRegisterBase + n); }
  void writeETBRegister(int n, uint32_t value) { writeICEBreakerRegister(etbRegisterBase + n, value); }
  void readETBData(int count, uint32_t *buffer);
  // The trace port is the library's (its trace kind 2).
  enum { libraryTracePort = 2 };
  void configureTracePort(int width);
  void stopTrace();
  // The captured trace as the library hands it out (null and 0 for none);
  // given back with freeTraceBuffer.
  uint32_t *readTraceBuffer(int &count);
  void freeTraceBuffer(uint32_t *words);

  // ---- Run control ---------------------------------------------------------------------------
  // Without a debug handler the library enters debug state at once.
  void stop() override;
  void step() override;
  // With a library that handles breakpoints: its stop reason (a data
  // breakpoint 1, a vector catch 2) and its vector catch, where the core
  // has one.
  int stopReason() override;
  void setVectorCatch(uint32_t mask) override;
  // The library's reset and stop when it offers one (then debug state is
  // entered as after any stop), else the core's own.
  void resetAndHalt(int delayMs) override;
  // In debug access, or halted as the library sees it.
  bool isHalted() override;

private:
  [[noreturn]] void throwLibraryError(const char *fallback) const;
  void shift(int clocks, uint32_t tms);

  ARMGenericDebugInterface *library;
  uint32_t idcodeValue = 0;
  int lookedUpType = 0;
  // A comms-channel word read ahead by commReadReady.
  bool commWordPending = false;
  uint32_t commWord = 0;
};

#endif
