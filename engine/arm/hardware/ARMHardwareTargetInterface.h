// ARMHardwareTargetInterface: the ARM target interface for a real core
// reached through a debug adapter.  It owns the core's debug interface
// (Cortex-M, Cortex-A/R, ARM11, ARM7/ARM9 as the core asks), keeps the device context (breakpoints, register
// cache, vector-catch mask, nested debug access), runs connect, reset, go,
// stop, step and poll, checks memory accesses against the memory map and
// hides software breakpoints in the data it reads.  The adapter is supplied
// by a derived class through openAdapter, createDebugInterface and
// closeAdapter.
#ifndef MORVALEN_ARMHARDWARETARGETINTERFACE_H
#define MORVALEN_ARMHARDWARETARGETINTERFACE_H

#include <QString>
#include <memory>
#include <vector>

#include "ARMBreakpointList.h"
#include "ARMPendingFlashWrite.h"
#include "ARMTargetInterface.h"
#include "TargetJTAGInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "ARMv7MDebugInterface.h"
#include "ARMInstructionSetSimulatorWithRegisters.h"

class ARMHardwareTargetInterface : public ARMTargetInterface, public TargetJTAGInterface
{
public:
  ARMHardwareTargetInterface(const char *typeName, TargetInterfaceHelperFunctions *helper,
                             ARMTargetInterfaceHelperFunctions *armHelper);
  ~ARMHardwareTargetInterface() override;

  // The device context of the core being debugged.
  struct DeviceContext
  {
    QString name;
    std::unique_ptr<ARMDebugInterface> debugInterface;
    ARMBreakpointList breakpoints;
    std::unique_ptr<ARMTargetInterfaceRegisters> registers;
    ARMPendingFlashWriteList pendingFlashWrites;
    int runState = 1; // 1 stopped, 0 running
    uint32_t vectorCatchMask = 0;
    int debugAccessDepth = 0;
    bool wasHalted = false;
    int catchAllCount = 0;
    std::unique_ptr<ARMBreakpoint> catchAllBreakpoint;
    // The JTAG pad counts that select the device on the chain: post IR,
    // pre IR, post DR, pre DR.
    int pads[4] = {0, 0, 0, 0};
  };

  // Debug-interface type from "arm_target_debug_interface_type" or the core.
  static int debugInterfaceTypeFor(const QString &text, int coreType);
  // The name of a debug-interface type number ("ARM9TDI").
  static QString debugInterfaceTypeName(int type);
  // The core and debug-interface type a connection uses, given the
  // IDCODE read on the chain: where the IDCODE names a known core the
  // core and interface follow from it, unless the project (or the command
  // line) chose them, whose choice stands with a warning when it
  // disagrees.
  struct CoreChoice
  {
    int coreType = 0;
    int debugInterfaceType = 1;
    // Said to the user: a disagreement with the chosen core, or a note of
    // what the IDCODE named.
    QString warning, note;
    // Added to a failing connection's message: the IDCODE read and the
    // core expected, where they did not agree.
    QString failureDetail;
  };
  static CoreChoice chooseCore(uint32_t idcode, int chosenCore, bool coreChosen, const QString &interfaceText,
                               const QString &chosenCoreName);
  // Initial vector-catch mask of an architecture.
  static uint32_t initialVectorCatchMask(int architecture);
  // The message of a connection for which no debug interface could be
  // made: the core (or the architecture) and the debug interface, and the
  // IDCODE when one was read (0: none to say).
  QString noDebugInterfaceText(int debugInterfaceType, int coreType, uint32_t idcode);
  // The message of an identification that found another core than the
  // debug interface's: what it said, the core expected on which debug
  // interface, and the IDCODE read (0: none to say).
  QString identificationFailureText(const QString &said, int debugInterfaceType, int coreType, uint32_t idcode);

  QString type() override { return wireType; }

  // ---- JTAG mix-in ----------------------------------------------------------------
  // The adapter selects the device; with the project's own pad counts the
  // debug interface is told that its device is selected again.
  void selectDevice(int irPre, int irPost, int drPre, int drPost) override;
  // The device kinds of the device table this connection debugs: ARM7,
  // ARM9, ARM11, ADIv5, XScale, XScale2.
  static bool supportsDeviceType(int code);
  // ---- Script methods ---------------------------------------------------------
  // When connected, the debug interface's methods (the Cortex-M ones, then
  // the core debug interface's) and the target's debug-access methods come
  // before the ARM target interface's.
  void addMethods(ESContext &context, TargetInterface *self, ESObject *prototype) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  // Those of the ARM7/ARM9, ARM11 and Cortex-A/R cores.
  void callCoreMethod(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args);
  // The Cortex-M debug interface of the current device (null for other
  // cores), and the core's debug interface whatever its kind.
  ARMv7MDebugInterface *debugInterface() const;
  ARMDebugInterface *coreDebugInterface() const;
  DeviceContext *context() const { return current; }
  int deviceCount() const { return int(devices.size()); }

  // ---- Connection -------------------------------------------------------------
  using TargetInterface::connect;
  void connect(const QString &connection, bool identify) override;
  void disconnect() override;
  void prepareConnection() override;
  void releaseTarget() override;
  TargetRegisterInterface *targetRegisters() override;
  ARMTargetInterfaceRegisters *registers() override;

  // ---- Run control ------------------------------------------------------------
  using ARMTargetInterface::isStopped;
  bool isStopped() override;
  void isStopped(int *stopped, int *dataReady) override;
  void pollStop(int *stopped) override;
  void reset(bool stayStopped, bool forLoader) override;
  void go() override;
  void resumeWith(int useAddress, int address) override { goFrom(useAddress != 0, uint32_t(address)); }
  void startProgram(bool useAddress, unsigned address) override { goFrom(useAddress, address); }
  void goFrom(bool useAddress, uint32_t address);
  int attach() override;
  void step(int, int) override;
  void stop() override;
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  // Writes the permanent software breakpoints into the image, then
  // downloads it (with the breakpoints when there are any).
  void download(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential) override;
  void loadFileBreakpoints(LoadFileInterface *file) override;
  bool runAndWait(int timeoutMs) override;
  int beginDebugAccess() override;
  // The base's debug-session start, then the ARM7/ARM9 debug interface's:
  // its debug handler is set up.
  int debugBegin() override;
  // Through the core's debug interface.
  int readCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t &value) override;
  int writeCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t value) override;
  // MRC or MCR (of r0) run from RAM at the coprocessor execution address,
  // for a core whose debug interface cannot reach the coprocessor; value
  // goes in r0 and comes back from it.
  bool coprocessorFromRAM(uint32_t opcode, uint32_t &value);
  // The script's executeMCR (69) and executeMRC (70).
  void coprocessorCall(int index, uint32_t opcode, uint32_t value, ESValue *args);
  void endDebugAccess(int flags) override;
  bool executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t sp,
                           int timeoutMs, uint32_t *result, uint32_t *secondResult) override;
  uint64_t counterValue() override;
  int profile() override;

  // ---- Breakpoints and vector catch ------------------------------------------
  ARMBreakpoint *setBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                               int flags, bool forceHardware) override;
  void deleteBreakpoint(ARMBreakpoint *breakpoint) override;
  void applyBreakpoints() override { applyBreakpointsToTarget(); }
  // Only on architecture v4T: the catch-all breakpoint while stepping.
  void setStepCatchAll(bool on) override;
  // Use-counted: the first use takes a hardware breakpoint on any address
  // (address 0, length 0, data 0xDFFFDFFF under mask 0x10001), the last
  // release frees it.
  void addCatchAllBreakpoint();
  void removeCatchAllBreakpoint();
  int catchAllCount() const { return current ? current->catchAllCount : 0; }
  void applyBreakpointsToTarget();
  // Writes the pending software-breakpoint changes of flash through the
  // flash loader, one erase and one program per sector.  When programming
  // a sector fails after its erase, its previous contents are programmed
  // back; the pending writes stay pending, and a sector that could not be
  // restored keeps its old contents in lostFlashSectors().
  void flushBreakpointWrites();
  bool loaderSupportsFlashBreakpoints() override;
  struct LostSector
  {
    uint32_t start;
    std::vector<unsigned char> contents;
  };
  const std::vector<LostSector> &lostFlashSectors() const { return lostSectors; }
  void clearBreakpoints() override;
  void liftTemporaryBreakpoints() override;
  void forgetBreakpoints() override;
  ARMBreakpoint *findBreakpoint(uint32_t address, uint32_t length) override;
  const std::vector<ARMBreakpoint *> &breakpointHits() override;
  const std::vector<ARMBreakpoint *> &breakpointList() override;
  int readOnlySoftwareBreakpointMode() override { return readOnlyMode; }
  int readWriteSoftwareBreakpointMode() override { return readWriteMode; }
  bool canSetBreakpointAt(uint32_t address, uint32_t length) override;
  void refreshSoftwareBreakpoints() override;
  int checkVectorCatch() override { return 1; }
  uint32_t vectorCatchMask() override;
  void setVectorCatch(uint32_t mask) override;
  uint32_t vectorCatchCause() override;

  // ---- Trace --------------------------------------------------------------------
  // 0 SWO, 1 TracePort, 2 ETB, 3 MTB, 4 PC sampling or none (from "Trace
  // Interface Type").
  int traceCode() const { return traceInterfaceCode; }
  bool etmTraceAvailable() const;
  bool etbTraceSelected() const;
  // Trace is set up, started and stopped only while the debugger has it
  // enabled (the step mode).
  void setStepMode(int mode, int extra) override;
  int stepMode() override;
  void configureTrace();
  void startTraceCapture();
  void stopTraceCapture();
  int traceSourceCount() override;
  QString traceSourceName(int index, int &id) override;
  unsigned supportedTraceActions() override;
  // The captured trace decoded (the ETB's through the ETM and ITM
  // decoders, the MTB's read-out, the serial wire's ITM packets) into the
  // debug interface's PC-sample list; nextPCSample hands the records out
  // one by one.
  void decodeTrace() override;
  const SimulatorTraceRecord *nextPCSample() override;
  void collectExecutionCounts(std::map<uint32_t, uint32_t> &counts) override;

  // ---- Debug communications channel (ARM7/ARM9); none on Cortex-M -------------
  void commWrite(unsigned count, const uint32_t *words, int timeoutMs, bool) override;
  bool commRead(unsigned count, uint32_t *words, int timeoutMs) override;
  bool commReadReady() override;

  // ---- Memory, checked against the memory map ---------------------------------
  // A write outside the writable segments (with restricted accesses) is
  // refused with an HException naming the range; a bus error is one too.
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override;
  // A refused or failed read fills the buffer with 0xFE and answers false.
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override;
  // Memory window read: the parts in readable segments are read, the rest
  // shows 0xFE (0xFE for a failed part too); false when any part failed.
  bool readMemory(unsigned address, unsigned length, unsigned char *data);

protected:
  // The address the instruction at the PC goes to next (Thumb with bit 0
  // set), from the registers read at the stop and the core's memory.
  uint32_t nextInstructionAddress(ARMDebugInterface &d);
  // ---- Adapter operations --------------------------------------------------------
  virtual void openAdapter(bool open, bool identify) = 0;
  virtual ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) = 0;
  virtual void closeAdapter() = 0;
  virtual void flushAdapter() {}
  virtual void adapterSelectDevice(int, int, int, int) {}
  // The IDCODE of the device the pads select, read through the opened
  // adapter before a debug interface is made; 0 where the adapter cannot
  // tell (no JTAG, devices between the target and TDO).
  virtual uint32_t adapterIdcode() { return 0; }
  // The debug-interface type the connection uses has changed from the one
  // the adapter was opened for.
  virtual void adapterDebugInterfaceChanged(int) {}
  // Whether another device of the chain may be selected while connected.
  virtual bool canChangeDevice() { return true; }
  // Whether the adapter would rather use SWD (out), answered when it has a
  // preference (non-zero).
  virtual int prefersSWD(bool &out)
  {
    out = false;
    return 0;
  }
  // The hooks a debug interface is made with: messages to the target log,
  // the idle callback, the memory map, the stop time-out.
  ARMv7MDebugInterface::Host debugHost();
  bool accessAllowed(uint32_t address, uint32_t length, bool write) const;
  // Performs the instruction at the PC: in the step simulator on the
  // target's registers and memory when it can (the breakpoint stays where
  // it is), else on the core with the breakpoints there lifted.
  void stepOverBreakpointAtPC();
  // The step simulator's part; false when it refused the instruction.
  bool simulateInstructionAtPC();
  // Reads every core register into the register set after a stop, so that
  // copies of the set (the debugger's frames) hold the core's values.
  void loadCoreState();

  // The maximum TCK frequency of the adapter; the base refuses.
  virtual void setMaximumJTAGFrequency(uint32_t frequency);
public:
  // The TAP reset of the JTAG operations (a scan of the chain): the
  // target's TAP reset script when it has one, else the mix-in's own.
  void resetTAP() override;
protected:

  QString wireType = QStringLiteral("SWD");
  // The control options read when a connection is prepared.
  QString tapResetScript, debugHandlerPath, debugHandlerLoadAddress, coprocessorExecuteAddress;
  bool stopUsingDBGRQ = false, monitorModeDebug = false, monitorModeMemory = false, doNotUseBKPT = false;
  int useDebugHandler = 0; // 0 Default, 1 No, 2 Yes
  uint32_t interfaceSpeed = 0;
  int processorStopTimeout = 500;
  int readOnlyMode = 0, readWriteMode = 2;
  bool connectWithReset = false;
  int traceInterfaceCode = 4;
  int etmTraceId = 1;
  bool etmIdentified = false;
  int traceStepMode = 0;
  size_t pcSampleCursor = 0;
  // The trace properties besides the interface type and the ETM's ID.
  void addTraceProperties();
  PropertyClass *traceInitializeScriptClass = nullptr, *swoSpeedClass = nullptr, *traceClockSpeedClass = nullptr,
                *tracePortSizeClass = nullptr, *etmGlobalTimestampingClass = nullptr, *itmTraceIdClass = nullptr,
                *itmStimulusEnableClass = nullptr, *itmStimulusPrivilegeClass = nullptr, *itmTimestampingClass = nullptr,
                *pcSamplingClass = nullptr, *traceExceptionsClass = nullptr, *dataTracePCClass = nullptr,
                *mtbRAMAddressClass = nullptr, *mtbRAMSizeClass = nullptr;
  PropertyClass *traceInterfaceTypeClass, *etmTraceIdClass, *stopTimeoutClass, *connectWithResetClass, *readOnlyBreakpointsClass, *readWriteBreakpointsClass,
      *debugInterfaceTypeClass, *interfaceTypeClass;
  PropertyClass *tapResetScriptClass = nullptr, *interfaceSpeedClass = nullptr, *stopUsingDBGRQClass = nullptr,
                *debugHandlerPathClass = nullptr, *debugHandlerLoadAddressClass = nullptr,
                *useDebugHandlerClass = nullptr, *monitorModeDebugClass = nullptr, *monitorModeMemoryClass = nullptr,
                *coprocessorExecuteAddressClass = nullptr, *doNotUseBKPTClass = nullptr;

private:
  // One context for each device of the chain debugged in this
  // connection; the current one is the target of every operation.
  std::vector<std::unique_ptr<DeviceContext>> devices;
  DeviceContext *current = nullptr;
  // A context for the device the project names, its debug interface made
  // and its core reached (connect's steps 3 and 4, or a device selected
  // while connected).
  DeviceContext *addDeviceContext(ARMDebugInterface *d);
  // One instruction of a core without hardware stepping: run to the
  // address the instruction at the PC goes to next.
  void stepToNextInstruction(ARMDebugInterface &d);
  bool usesCatchAllPattern() const;
  std::vector<ARMBreakpoint *> none;
  std::vector<LostSector> lostSectors;
  // A flash-breakpoint flush is running the loader.
  bool flushing = false;
};

#endif
