// ARMDIDebugInterface: debugs ARM7 and ARM9 cores through their
// EmbeddedICE logic: the debug control and status registers, the two
// watchpoint units (for hardware breakpoints, watchpoints and stopping),
// the vector catch register and the debug comms channel.  It also drives a
// debug handler on the target over the comms channel: loaded from a file,
// or linked into the application and found running there.  The leaves
// provide the scan-chain access: EmbeddedICE register transfers, the core
// registers and memory in debug state, the restart of the core and the raw
// comms-channel words.
//
// EmbeddedICE registers by number: 0 debug control (1 DBGRQ, 2 INTDIS,
// 4 monitor-mode enable), 1 debug status (0 DBGACK), 2 vector catch,
// 4 comms control (1: a word from the target waits), 5 comms data, 8-13
// watchpoint unit 0 (address value, address mask, data value, data mask,
// control value, control mask), 16-21 unit 1.  A set mask bit ignores the
// bit.  Watchpoint control bits: 0 nRW, 3 nOPC, 6 CHAIN, 8 ENABLE.
#ifndef MORVALEN_ARMDIDEBUGINTERFACE_H
#define MORVALEN_ARMDIDEBUGINTERFACE_H

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ARMDebugInterface.h"
#include "ARMRangedBreakpoint.h"
#include "ARMRegisters.h"
#include "ARMDISoftwareBreakpoint.h"

class ARMDIDebugInterface;

// A hardware breakpoint or watchpoint on one watchpoint unit; destroying
// it frees the unit.
class ARMDIHardwareBreakpoint : public ARMRangedBreakpoint
{
public:
  struct Unit
  {
    uint32_t addressValue, addressMask, dataValue, dataMask, controlValue, controlMask;
  };
  ARMDIHardwareBreakpoint(ARMDIDebugInterface *debug, int unit, const Unit &values, uint32_t address,
                          uint32_t length, uint32_t data, uint32_t dataMask, int count, int flags);
  ~ARMDIHardwareBreakpoint() override;
  void apply() override;
  void lift() override;
  bool isSetAt(uint32_t address) const override;
  int unit() const { return unitNumber; }
  const Unit &values() const { return settings; }
  bool isApplied() const { return applied; }

private:
  ARMDIDebugInterface *debug;
  int unitNumber;
  Unit settings;
  bool applied = false;
};

class ARMDIDebugInterface : public ARMDebugInterface
{
public:
  // Debug-interface types of the ARM7/ARM9 family.
  enum { ARM7DI = 0, ARM7TDI = 1, ARM9TDI = 2, Feroceon = 7 };
  // EmbeddedICE register numbers.
  enum {
    DebugControl = 0, DebugStatus = 1, VectorCatch = 2, CommsControl = 4, CommsData = 5, Watchpoint0 = 8,
    Watchpoint1 = 16
  };
  // Debug-handler commands.
  enum {
    HandlerReadWords = 0, HandlerReadHalfwords, HandlerReadBytes, HandlerWriteWords, HandlerWriteHalfwords,
    HandlerWriteBytes, HandlerCRC, HandlerExecuteInstruction, HandlerResume, HandlerExecuteFunction, HandlerQuery,
    HandlerStop, HandlerPrepareResume
  };
  // The first word the debug handler sends: its identification.
  enum : uint32_t { handlerIdentification = 0x4D4F5256u };
  // Registers in the handler's register block.
  enum { handlerBlockWords = 40 };

  // What the owning target supplies.
  struct Host
  {
    std::function<void(const QString &)> output;
    std::function<void()> idle;
    int stopTimeoutMs = 500;
    int debugInterfaceType = ARM7TDI;
    // The target's core type (8 ARM926EJ-S; 0 unknown).
    int coreType = 0;
    // arm_target_stop_cpu_using_dbgrq
    bool stopUsingDBGRQ = false;
    // arm_target_monitor_mode_memory
    bool monitorModeMemory = false;
    // arm_target_use_debug_handler, arm_target_monitor_mode_debug
    bool useDebugHandler = false;
    bool monitorModeDebug = false;
    // arm_target_debug_handler_file_path (expanded) and
    // arm_target_debug_handler_load_address
    QString handlerFile;
    QString handlerLoadAddress;
    // The value of an expression (the handler address in the application).
    std::function<uint32_t(const QString &)> evaluate;
    // Whether a breakpoint of the target lies at an address.
    std::function<bool(uint32_t)> breakpointAt;
    // The memory access hooks of the target, around every access.
    std::function<void(uint32_t, uint32_t)> beginAccess;
    std::function<void()> endAccess;
  };

  explicit ARMDIDebugInterface(Host host);
  ~ARMDIDebugInterface() override;

  // ---- Leaf operations -----------------------------------------------------------
  virtual void writeICEBreakerRegister(int reg, uint32_t value) = 0;
  virtual uint32_t readICEBreakerRegister(int reg) = 0;
  // Resets the scan-chain logic (the leaf's state of the TAP and chains).
  virtual void hardReset() = 0;
  // Leaves debug state and lets the core run from the PC of `registers`.
  virtual void restartCore(const ARMRegisters &registers) = 0;
  // Reads r0-r15, the CPSR and the banked registers into `registers`,
  // with the PC of the instruction to execute next.
  virtual void readCoreRegisters(ARMRegisters &registers) = 0;
  // Writes them back (before restartCore).
  virtual void writeCoreRegisters(const ARMRegisters &registers) = 0;
  void resetDebugInterface() override {}
  void runTestIdle() override {}
  void setNSRST(int level) override = 0;
  virtual bool readWordsDirect(uint32_t address, uint32_t count, uint32_t *buffer) = 0;
  virtual bool writeWordsDirect(uint32_t address, uint32_t count, const uint32_t *data) = 0;
  virtual bool readBytesDirect(uint32_t address, uint32_t count, uint8_t *buffer);
  virtual bool writeBytesDirect(uint32_t address, uint32_t count, const uint8_t *data);
  virtual bool readHalfwordsDirect(uint32_t address, uint32_t count, uint16_t *buffer);
  virtual bool writeHalfwordsDirect(uint32_t address, uint32_t count, const uint16_t *data);
  // One comms-channel word from the target within the time-out.
  virtual bool commReadDirect(uint32_t &word, int timeoutMs);
  virtual bool commWriteDirect(uint32_t word, int timeoutMs);
  virtual bool isWatchpointDirty(int unit) const { return watchpointDirty[unit]; }
  virtual void writeCP15(int, int, int, int, uint32_t) {}
  virtual bool readCP15(int, int, int, int, uint32_t &) { return false; }

  // ---- Run control -----------------------------------------------------------------
  bool inDebugState() { return (readICEBreakerRegister(DebugStatus) & 1) != 0; }
  bool inDebugAccess() const { return debugAccess; }
  void setInDebugAccess(bool flag) { debugAccess = flag; }
  void prepareReset() override;
  void go() override;
  // "Cannot stop target".
  void stop() override;
  bool runToAddress(uint32_t address, int timeoutMs) override;
  void attach() override;
  bool isHalted() override { return debugAccess || inDebugState(); }
  // Polls DBGACK until the time-out; on success enters debug state.
  bool waitForDebugState(int timeoutMs) override;
  void pollStopped(bool &stopped, bool &other);
  void pollStopped(bool &stopped) override
  {
    bool other = false;
    pollStopped(stopped, other);
  }
  // 0, or 2 stopped by a vector catch (cause in vectorCatchCause()).
  int stopReason() override;
  // "Cannot halt target after reset".
  void resetAndStop(int delayMs);
  void resetAndHalt(int delayMs) override { resetAndStop(delayMs); }
  QString coreName() const override;
  void stopAndReset(int delayMs);
  void resetAndStopAtZero(int delayMs);
  void hardResetDebugInterface();

  // ---- Breakpoints, vector catch, interrupts ---------------------------------------
  // Failures are DebuggerBreakpointFailure.
  ARMDIHardwareBreakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                 uint32_t dataMask, int count, int flags) override;
  void clearHardwareBreakpointState() override { usedWatchpoints = 0; }
  void releaseUnit(int unit) { usedWatchpoints &= ~(1u << unit); }
  // Requests the six values of a unit; programs it unless in debug access.
  void setWatchpoint(int unit, const ARMDIHardwareBreakpoint::Unit &values, bool forced = false);
  const ARMDIHardwareBreakpoint::Unit &requestedWatchpoint(int unit) const { return requested[unit]; }
  const ARMDIHardwareBreakpoint::Unit &writtenWatchpoint(int unit) const { return written[unit]; }
  bool checkVectorCatch() const override
  {
    return host.debugInterfaceType == ARM9TDI || host.debugInterfaceType == Feroceon;
  }
  void setVectorCatch(uint32_t mask) override;
  uint32_t vectorCatchCause() const override { return catchCause; }
  bool interruptState() const { return true; }
  void setInterruptState(bool enabled);
  uint32_t usedWatchpointUnits() const { return usedWatchpoints; }

  // ---- Comms channel --------------------------------------------------------------------
  bool commRead(uint32_t &word, int timeoutMs);
  void commWrite(uint32_t word, int timeoutMs);
  bool commReadReady();
  bool commReadWord(uint32_t &word, int timeoutMs) override { return commRead(word, timeoutMs); }
  bool commWriteWord(uint32_t word, int timeoutMs) override
  {
    commWrite(word, timeoutMs);
    return true;
  }
  bool commWordReady() override { return commReadReady(); }

  // ---- Debug handler ----------------------------------------------------------------------
  // "No debug handler load address specified", "Cannot open file: <path>",
  // "Debug handler verify failed".
  void debugBegin();
  void afterDownload(bool stopped);
  void endSession();
  int handlerState() const { return handler; }
  bool hasDebugHandler() const override { return handler != 0; }
  bool debugAccessAllowed() const { return handler != 2; }
  // "Debug handler has not started" / "... (invalid ID)".
  void startHandler();
  // Handler command 9: the function's two results.
  bool executeFunctionInHandler(uint32_t address, const uint32_t args[4], uint32_t extra, uint32_t results[2]) override;
  // Handler command 7 with inCount input and outCount output words.
  bool executeInstruction(uint32_t opcode, int inCount, const uint32_t *in, int outCount, uint32_t *out);
  bool writeCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t value) override;
  bool readCoprocessor(int cp, int op1, int crn, int crm, int op2, uint32_t &value) override;
  // Handler command 10, once per session.
  void queryHandler();
  uint32_t handlerRegisterBlockAddress() const { return handlerRegisterBlock; }
  uint32_t handlerStopAddressValue() const { return handlerStopAddress; }

  // ---- Registers and memory ---------------------------------------------------------------
  ARMRegisters &coreRegisters() { return registers; }
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;
  // Through the handler when one runs (or with monitor-mode memory while
  // the core runs), else directly; the access hooks around each.
  bool readWords(uint32_t address, uint32_t count, uint32_t *buffer);
  bool writeWords(uint32_t address, uint32_t count, const uint32_t *data);
  bool readBytes(uint32_t address, uint32_t count, uint8_t *buffer);
  bool writeBytes(uint32_t address, uint32_t count, const uint8_t *data);
  bool readHalfwords(uint32_t address, uint32_t count, uint16_t *buffer);
  bool writeHalfwords(uint32_t address, uint32_t count, const uint16_t *data);
  // Through the handler: its CRC of the range against the host's.
  bool verifyMemory(uint32_t address, uint32_t length, const uint8_t *data);
  // Throwing forms for the target: "Cannot read memory at 0x%08x" /
  // "Cannot write memory at 0x%08x".
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;
  // The core's name for the target ("ARM7TDMI", "ARM926EJ-S"), set by the leaf.
  QString name;
  void writeWord(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override;
  void writeBreakpointInstruction(uint32_t address, uint32_t value, bool isWord) override;
  // CRC-32 with polynomial 0x04C11DB7, most significant bit first, from
  // the initial value, over bytes in memory order.
  static uint32_t crc32(uint32_t crc, const uint8_t *data, uint32_t length);

  // Script methods on the debug logic.
  void setICEBreakerBreakpoint(int n, const ARMDIHardwareBreakpoint::Unit &values);
  void setICEBreakerRegister(uint32_t r, uint32_t value);
  uint32_t getICEBreakerRegister(uint32_t r);
  void setDBGRQ(bool on);
  bool hasETM = false;

protected:
  void output(const QString &line) const
  {
    if (host.output)
      host.output(line);
  }
  void idle() const
  {
    if (host.idle)
      host.idle();
  }
  void enterDebugState();
  void leaveDebugState();
  void programWatchpoint(int unit, bool forced);
  // Sends the command word (1000 ms), then its words.
  void sendCommand(uint32_t command, const std::vector<uint32_t> &words);
  uint32_t receive(int timeoutMs);
  void readHandlerBlock();
  void writeHandlerBlock();
  bool viaHandler() const { return handler != 0 || (!debugAccess && host.monitorModeMemory); }

  Host host;
  ARMRegisters registers{true};
  bool debugAccess = false;
  uint32_t catchCause = 0;
  int handler = 0;
  bool handlerLoaded = false;
  bool handlerInApplication = false;
  uint32_t handlerLoadAddress = 0;
  bool interruptsEnabled = true;
  ARMDIHardwareBreakpoint::Unit requested[2] = {}, written[2] = {};
  bool watchpointDirty[2] = {true, true};
  uint32_t pendingWord = 0;
  bool pendingTaken = false;
  bool queried = false;
  uint32_t handlerRegisterBlock = 0, handlerStopAddress = 0;
  int handlerAbortKind = 0;
  uint32_t usedWatchpoints = 0;
};

#endif
