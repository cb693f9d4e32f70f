// GenericARMv7ARDebugInterface: the Cortex-A/R debug interface of the
// generic target over a user-supplied debug library.  The architecture's
// logic (identification from the ROM table, breakpoint and watchpoint
// register pairs, vector catch, reset with the reset vector caught) is the
// base's; the debug block is reached word by word through the library's
// access-port operations on the APB access port; the library halts and
// restarts the core with the whole register set, answers whether it is
// halted, reaches memory and the coprocessors, and, when it says it
// handles breakpoints (the target then gives it every breakpoint), decides
// the stop reason.
//
// System memory goes through the library's memory operations, except that
// an access lying wholly inside one of the ranges given by "use_adiv5_AHB"
// goes word by word through the AHB access port (a word written only in
// part is read first).
#ifndef MORVALEN_GENERICARMV7ARDEBUGINTERFACE_H
#define MORVALEN_GENERICARMV7ARDEBUGINTERFACE_H

#include <utility>
#include <vector>

#include "ARMv7ARDebugInterface.h"
#include "GenericARMv7MDebugInterface.h"
#include "MemoryAccessPort.h"

class ARMGenericDebugInterface;

class GenericARMv7ARDebugInterface : public ARMv7ARDebugInterface
{
public:
  GenericARMv7ARDebugInterface(Host host, ARMGenericDebugInterface *library);
  ~GenericARMv7ARDebugInterface() override;

  // The library selects the device, whose idcode must not be 0 ("Failed
  // to connect to target." and two more lines); the identification is
  // the base's, run by the target afterwards.
  void connect(bool assertReset, const GenericARMv7MDebugInterface::Device &device);
  uint32_t idcode() override { return idcodeValue; }

  // ---- The debug block through the APB access port -------------------------------------
  bool readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  // The same address read count times.
  bool readDebugFIFO(uint32_t address, uint32_t count, uint32_t *buffer) override;
  // The identification registers of access ports 0 to 9 are read in turn:
  // the first AHB-AP found becomes the AHB access port and the first
  // APB-AP the APB access port (unless a script chose them); then the APB
  // access port's BASE register is the answer.
  uint32_t romTableBase();
  int ahbAccessPort = 0;
  int apbAccessPort = 1;
  // "use_adiv5_AHB" ranges, first and last address of each.
  std::vector<std::pair<uint32_t, uint32_t>> ahbRanges;

  // ---- Run control through the library ---------------------------------------------------
  // The halted check: when the library says the core is halted its halt
  // fills the register set (once per halt).
  bool readCoreState() override;
  bool isHalted() override { return halted || readCoreState(); }
  void stop() override;
  void go() override;
  bool stepsInHardware() const override { return true; }
  void step() override;
  // With the library's reset and stop when it offers one for the delay,
  // else the base's.
  void resetAndStop(int delayMs) override;
  void setNSRST(int level) override;
  void runTestIdle() override;
  void hardResetDebugInterface();
  // The library's decision when it handles breakpoints (its third word a
  // data breakpoint, else its second a vector catch); otherwise DBGDSCR's
  // method of entry.
  int stopReason() override;
  uint32_t vectorCatchCause() const override;
  bool libraryHandlesBreakpoints() const;
  bool inDebugAccess = false;

  // ---- Registers -----------------------------------------------------------------------------
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;

  // ---- Coprocessors and instructions ------------------------------------------------------------
  bool readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value) override;
  bool writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value) override;
  bool readCP15(int crn, int crm, int op1, int op2, uint32_t &value) override;
  void writeCP15(int crn, int crm, int op1, int op2, uint32_t value) override;
  // Only the VMOV between two core registers and a doubleword register,
  // through the library's coprocessor 10; any other opcode is not
  // executed (false).
  bool executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount, uint32_t *out);

  // ---- Memory ------------------------------------------------------------------------------------
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;
  bool readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  bool readMemoryBytes(uint32_t address, uint32_t count, uint8_t *buffer) override;
  bool writeMemoryBytes(uint32_t address, uint32_t count, const uint8_t *data) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  // Whether [address, address + 4 * count) lies inside one AHB range.
  bool insideAHBRange(uint32_t address, uint32_t count) const;
  // The script's "use_adiv5_AHB" with its first address and size (or, with
  // a third number, the mask first and then the start and length).
  bool useAHBRegion(uint32_t first, bool ranged, uint32_t start, uint32_t length) override;
  // "use_adiv5_AHB" (first, size) appends a range; "set_adiv5_AHB_ap_num",
  // "set_adiv5_APB_ap_num" choose the access ports; "max_ap_num" is taken
  // and ignored; other names go to the base.
  bool setDebugInterfaceProperty(const QString &name, uint32_t value) override;

  // ---- The debug comms channel ----------------------------------------------------------------
  // A word found by the ready check is kept and delivered first.
  bool commWordReady() override;
  bool commReadWord(uint32_t &word, int timeoutMs) override;
  bool commWriteWord(uint32_t word, int timeoutMs) override;

  // ---- Trace through the library --------------------------------------------------------------
  // The library's kinds: 0 ETB, 1 SWO, 2 trace port.  "SWO Tracing Not
  // Supported" / "ETM Tracing Not Supported" when it does not offer them.
  enum { libraryETB = 0, librarySWO = 1, libraryTracePort = 2 };
  void configureSWO(uint32_t clockHz, uint32_t baud);
  void configureTracePort(int width);
  void stopTrace();
  void startETBCapture(int triggerPercent, uint32_t formatterControl) override;
  void stopETBCapture() override;
  std::vector<uint32_t> readETBCapture() override;
  // 0 trace port, 1 serial wire output, others the ETB (-1 none chosen).
  int traceInterfaceType = -1;
  int libraryTraceKind() const;

private:
  // The base's memory access port: the debug block through the APB access
  // port, BASE by the access-port walk, the reset line through the library.
  class APBPort : public MemoryAccessPort
  {
  public:
    explicit APBPort(GenericARMv7ARDebugInterface *owner) : owner(owner) {}
    bool readWord(uint32_t address, uint32_t &value) override;
    bool writeWord(uint32_t address, uint32_t value) override;
    bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override;
    bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override;
    uint32_t baseRegister() override { return owner->romTableBase(); }
    void setSystemReset(bool asserted) override { owner->setNSRST(asserted ? 0 : 1); }

  private:
    GenericARMv7ARDebugInterface *owner;
  };
  [[noreturn]] void throwLibraryError(const char *fallback) const;
  void haltWithRegisters();
  void shift(int clocks, uint32_t tms);
  bool readAHB(uint32_t address, uint32_t length, uint8_t *buffer);
  bool writeAHB(uint32_t address, uint32_t length, const uint8_t *data);

  APBPort apb;
  ARMGenericDebugInterface *library;
  uint32_t idcodeValue = 0;
  bool commWordPending = false;
  uint32_t commWord = 0;
  bool ahbChosen = false, apbChosen = false;
  bool causeFromLibrary = false;
  uint32_t libraryCatchCause = 0;
};

#endif
