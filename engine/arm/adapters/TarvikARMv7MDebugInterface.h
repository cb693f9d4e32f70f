// TarvikARMv7MDebugInterface: the Cortex-M debug interface on the native
// engine: the ADIv5 layer reaches the core's debug registers and memory
// through the engine's MEM-AP operations; connect brings up the debug port
// before the Cortex-M identification.
#ifndef MORVALEN_TARVIKARMV7MDEBUGINTERFACE_H
#define MORVALEN_TARVIKARMV7MDEBUGINTERFACE_H

#include <vector>

#include "ARMv7MDebugInterface.h"
#include "TarvikADIv5DebugInterface.h"

// The ADIv5 layer comes first so that it exists when the Cortex-M part is
// given it as its memory access port.
class TarvikARMv7MDebugInterface : public TarvikADIv5DebugInterface, public ARMv7MDebugInterface
{
public:
  TarvikARMv7MDebugInterface(ARMDState *state, ARMv7MDebugInterface::Host host,
                             TarvikADIv5DebugInterface::Host adiHost);
  // The debug port and access ports, then the core.
  void connect(bool open, bool assertReset);
  // Reads below 0x20000000 (code and flash) run inside the target's
  // debug-access bracket: the core is stopped for them when it runs.
  bool peekFlashWorkaround = false;
  std::function<void()> beginDebugAccess, endDebugAccess;
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override;
  // The floating-point registers (coprocessor 10: S0-S31 with op1 0,
  // FPSCR with op1 7 and CRn 1) through the core register transfer, once
  // CPACR grants CP10 access.
  bool readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value) override;
  bool writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value) override;
  // r0-r15, xPSR, MSP, PSP and CONTROL/FAULTMASK/BASEPRI/PRIMASK through
  // the engine's block read when the core is halted; "Cannot read processor
  // state" when the engine fails.
  bool readCoreState(uint32_t values[20]) override;
  // "peek_flash_workaround".
  bool setDebugInterfaceProperty(const QString &name, uint32_t value) override;

  // ---- The data cache of a Cortex-M7 ------------------------------------------------
  // Found at connect (CPUID part 0xC27: CLIDR, then CCR); CCR read again
  // with every halted state.  The debugger's accesses pass beside the
  // cache: a read of cacheable memory (0x20000000-0x3FFFFFFF,
  // 0x60000000-0xDFFFFFFF) first cleans the lines it touches; a write
  // cleans them first (so that the core's other dirty bytes of a line are
  // kept) and invalidates them after.  Nothing is done while the halted
  // core's cache is known to be off.
  bool hasICache = false, hasDCache = false, iCacheEnabled = false, dCacheEnabled = false;
  // The halted core's state has been read and not yet written back.
  bool stateRead = false;
  bool readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;
  void go() override;
  void step() override;
  // Clean and invalidate by address, and the whole cache by set and way.
  void cleanInvalidateDataCacheLines(uint32_t address, uint32_t length);
  void cleanInvalidateDataCache();

  // ---- SWO through the adapter ---------------------------------------------------
  // With an adapter that captures SWO (its target interface says so):
  // the capture is started at the requested speed with the target's trace
  // buffer size, the granted values reported through swoGranted, the
  // TPIU set for NRZ at the granted speed; a started capture is resumed.
  // Without one the TPIU is set up for a capture outside the adapter.
  bool adapterCapturesSWO = false;
  uint32_t traceBufferSize = 65536;
  std::function<void(uint32_t speed, uint32_t bufferSize)> swoGranted;
  // The speed asked of an adapter that captures SWO itself; 0 for the
  // target's baud rate.
  uint32_t adapterSWOSpeed = 0;
  std::function<void(const QString &)> targetLog;
  bool swoActive = false;
  void configureSWO(uint32_t traceClockHz, uint32_t baud) override;
  void stopTrace() override;
  // What the adapter captured since the last call (kept here when the
  // caller takes less than the adapter sent).
  size_t readSerialWireOutput(uint8_t *buffer, size_t size) override;
  // The architecture's poll; then, with SWO tracing and the adapter's
  // capture running, what the adapter captured so far is decoded at once:
  // PC samples go to the PC-sample list, the other records after them,
  // and ITM text to the target log.
  void pollStopped(bool &stopped) override;
  // Stops the adapter's capture.
  void endSession();
  ~TarvikARMv7MDebugInterface() override;

private:
  // The core register selector of an FP register; -1 when there is none
  // or CP10 is closed.
  int floatSelector(int cp, int op1, int crn, int op2);
  template <class F> auto bracketed(uint32_t address, F f) -> decltype(f());
  std::vector<uint8_t> swoPending;
  void detectCaches();
  bool upkeepWanted(uint32_t address, uint32_t length) const;
  // One write of each line's address in [address, address + length) to
  // the maintenance register.
  void eachLine(uint32_t maintenance, uint32_t address, uint32_t length);
};

#endif
