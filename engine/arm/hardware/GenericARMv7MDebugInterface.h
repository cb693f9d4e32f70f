// GenericARMv7MDebugInterface: the Cortex-M debug interface of the generic
// target over a user-supplied debug library.  The architecture's logic
// (identification from the ROM table, comparators, trace set-up) is the
// base's; the library halts and restarts the core with the whole register
// set, answers whether it is halted and, when it says it handles them,
// takes over breakpoints, vector catch and the stop reason.
#ifndef MORVALEN_GENERICARMV7MDEBUGINTERFACE_H
#define MORVALEN_GENERICARMV7MDEBUGINTERFACE_H

#include "ARMRangedBreakpoint.h"
#include "ARMv7MDebugInterface.h"

class ARMGenericDebugInterface;

class GenericARMv7MDebugInterface : public ARMv7MDebugInterface
{
public:
  // What the device selection of a connect is given.
  struct Device
  {
    QByteArray name;
    int coreCode = 0;
    int littleEndian = 1;
    int irPre = 0, irPost = 0, drPre = 0, drPost = 0;
  };
  GenericARMv7MDebugInterface(MemoryAccessPort *port, Host host, ARMGenericDebugInterface *library);
  ~GenericARMv7MDebugInterface() override;

  // Reset asserted first when asked; then the library selects the device,
  // whose idcode must not be 0.
  void connect(bool assertReset, const Device &device);
  uint32_t idcode() override { return idcodeValue; }

  // ---- Run control through the library ---------------------------------------------
  bool isHalted() override;
  void stop() override;
  void go() override;
  void step() override;
  void setNSRST(int level) override;
  void resetAndHalt(int delayMs) override;
  int stopReason() override;
  uint32_t vectorCatchCause() const override;
  void setVectorCatch(uint32_t mask) override;
  bool readCoreState(uint32_t values[20]) override;
  // PC sampling: the library's when it offers it for the setting asked
  // (its samples come through the target's helpers), else the core's
  // PC sample register read at every poll.
  void pollStopped(bool &stopped) override;
  bool librarySamplesPCs() const { return librarySampling; }
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;
  void invalidateRegisters() override;

  // ---- Breakpoints through the library when it handles them ---------------------------
  ARMBreakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                       int count, int flags) override;
  bool libraryHandlesBreakpoints() const;

  // ---- Trace through the library ---------------------------------------------------
  // The library's trace kinds: 0 ETB, 1 SWO, 2 trace port.  The serial wire
  // output and the trace port are set up as the base does and then started
  // in the library ("SWO Tracing Not Supported" / "ETM Tracing Not
  // Supported" when it does not offer them); an ETB the library offers is
  // its own, captured and read out by it, otherwise the core's.
  enum { libraryETB = 0, librarySWO = 1, libraryTracePort = 2 };
  void configureSWO(uint32_t clockHz, uint32_t baud) override;
  void configureTracePort(int width) override;
  void stopTrace() override;
  void startETBCapture(int triggerPercent, uint32_t formatterControl) override;
  void stopETBCapture() override;
  std::vector<uint32_t> readETBCapture() override;
  // The library's kind for the trace interface selected (SWO 1, trace
  // port 2, any other 0).
  int libraryTraceKind() const;

  // The VMOV between two core registers and a doubleword register, through
  // the library's coprocessor 10; false (not executed) for any other opcode.
  bool executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount, uint32_t *out);

  // Any coprocessor register as MRC/MCR name it, through the library.
  bool writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value) override;
  bool readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value) override;
  // Six clocks with TMS high and a seventh low: Test-Logic-Reset, then
  // Run-Test/Idle.
  void hardResetDebugInterface();

  // ---- Debugging begins and ends: the library is told ------------------------------
  void debugBegin();
  void debugEnd(int a, int b);

  // ---- Script properties and library parameters ---------------------------------------
  // "set_adiv5_AHB_ap_num" sets the AHB access port; "max_ap_num" is taken
  // and ignored; other names go to the base.
  bool setDebugInterfaceProperty(const QString &name, uint32_t value) override;
  int ahbAccessPort = 0;
  bool inDebugAccess = false;

private:
  [[noreturn]] void throwLibraryError(const char *fallback) const;
  void haltWithRegisters();
  void restartWithRegisters(int singleStep);

  ARMGenericDebugInterface *library;
  int stopTimeoutMs;
  uint32_t idcodeValue = 0;
  uint32_t registers[20] = {};
  bool haveRegisters = false;
  uint32_t libraryCatchCause = 0;
  int samplingAsked = 0;
  bool librarySampling = false;
  bool causeFromLibrary = false;
};

// A breakpoint the library installs: an instruction address (the Thumb bit
// set unless it is an ARM-state one) or a data range with its access kinds.
class ARMGenericBreakpoint : public ARMRangedBreakpoint
{
public:
  ARMGenericBreakpoint(ARMGenericDebugInterface *library, uint32_t address, uint32_t length, uint32_t data,
                       uint32_t dataMask, int count, int flags);
  ~ARMGenericBreakpoint() override;
  // A new one, installed; a refusal throws DebuggerBreakpointFailure with
  // the library's text.
  static ARMGenericBreakpoint *place(ARMGenericDebugInterface *library, uint32_t address, uint32_t length,
                                     uint32_t data, uint32_t dataMask, int count, int flags);
  // Installs it (once); a refusal keeps the library's text as the error.
  void apply() override;
  void lift() override;
  bool isSetAt(uint32_t address) const override { return address == rangeAddress; }
  bool installed() const { return isInstalled; }
  const std::string &errorText() const { return error; }
  // The address mask of a data range: 2^k - 1 with k the trailing zero bits
  // of the length (lengths of at least 1).
  static uint32_t rangeMask(uint32_t length);

private:
  ARMGenericDebugInterface *library;
  bool isInstalled = false;
  std::string error;
};

#endif
