// ARMTargetInterface: the abstract base of every connection to an ARM
// target (hardware adapters and the instruction-set simulator).  It adds to
// the target-interface base what every ARM connection shares: run to an
// address, run from an address, execute a function on the target, byte
// access to the debug communications channel, the real-time transfer
// console of a KWN control block, the software-breakpoint policy and the
// loader capability flags.  Its memory is the connection's own memory
// mix-in.
#ifndef MORVALEN_ARMTARGETINTERFACE_H
#define MORVALEN_ARMTARGETINTERFACE_H

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

#include "TargetInterface.h"
#include "TargetMemoryInterface.h"

class ARMBreakpoint;
class ARMChannelMemoryInterface;
class LoadFileInterface;
class ARMTargetInterfaceHelperFunctions;
class ARMTargetInterfaceRegisters;
class ESContext;
class ESObject;
class ESValue;
class PropertyClass;
struct SimulatorTraceRecord;

// The target's erase of all memory under a name of its own: TargetInterface
// and TargetMemoryInterface both declare eraseAll() with the same signature,
// so an override of eraseAll() replaces both.  A target interface that
// erases in its own way overrides eraseAllTargetMemory() and leaves the
// erase of its memory interface as it is.
class ARMTargetInterfaceEraseAll : public TargetInterface
{
public:
  using TargetInterface::TargetInterface;
  void eraseAll() override { eraseAllTargetMemory(); }
  virtual void eraseAllTargetMemory() { TargetInterface::eraseAll(); }
};

class ARMTargetInterface : public ARMTargetInterfaceEraseAll, public TargetMemoryInterface
{
public:
  // Target-interface flag bits set from the loader's capabilities.
  enum CapabilityFlag {
    canPeekFlag = 0x1,
    canEraseRangeFlag = 0x100,
    canEraseAllFlag = 0x800,
    canLockRangeFlag = 0x2000,
    canLockAllFlag = 0x4000,
    canUnlockRangeFlag = 0x8000,
    canUnlockAllFlag = 0x10000,
    canOnlyVerifyWithDownloadFlag = 0x20000,
    canOnlyDownloadAfterEraseFlag = 0x40000
  };
  // The staging buffer of the real-time transfer console.
  enum { kwnStagingSize = 32 * 1024 };

  ARMTargetInterface(unsigned flags, const char *typeName, TargetInterfaceHelperFunctions *helper,
                     ARMTargetInterfaceHelperFunctions *armHelper);
  ~ARMTargetInterface() override;

  // ---- Script methods ---------------------------------------------------------
  // The ARM methods, then the target interface's.
  void addMethods(ESContext &context, TargetInterface *self, ESObject *prototype) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  // Adds the shared descriptor of a hardware or core-specific method
  // (indices 52 to 72; 60 has two names); other indices add nothing.
  static void registerScriptMethod(ESContext &context, ESObject *object, ESClass *host, int index);
  // What the script methods "implementation" and "type" answer.
  virtual QString implementation() = 0;
  virtual QString type() = 0;

  // ---- Base operations ------------------------------------------------------
  bool isConnected() override { return connected; }
  void setConnected(bool on) override { connected = on; }
  TargetMemoryInterface *memory() override { return this; }
  // Downloads go to the loader while it runs, else to this memory.
  TargetMemoryInterface *flashMemory() override { return activeMemoryInterface(); }
  ARMTargetInterfaceHelperFunctions *armHelperFunctions() const { return helpers; }

  // ---- Connection preparation and the flash loader -------------------------
  // Reads the ARM target and loader settings of the active project for the
  // selected (or default) loader.
  void prepareConnection() override;
  void releaseTarget() override;
  // The applicable loaders whose loader file path is set.
  QStringList loaderNames() override;
  void selectLoader(const QString &name) override;
  // Without a loader (or without its memory interface): debug access only.
  // With one: saves the loader's RAM, downloads and verifies the loader and
  // starts it; the stop writes the RAM back when it was overwritten.
  void startLoader() override;
  void stopLoader() override;
  // The remote-call memory interface of the configured loader, made (and
  // the loader image loaded) on first use; null without a loader or when
  // its file is not an ELF image.
  ARMChannelMemoryInterface *flashLoaderMemory();
  // The loader memory interface while the loader runs, else this memory.
  virtual TargetMemoryInterface *activeMemoryInterface();
  void flushMemory() override;
  bool hasLoader() const { return !loaderFilePath.isEmpty(); }
  const QString &loaderPath() const { return loaderFilePath; }
  const QString &loaderLastSection() const { return lastLoaderSection; }
  bool loaderErasesAll() const { return loaderEraseAll; }
  // Runs the loader reset script (forLoader) or the reset script.
  virtual int runResetScript(bool forLoader);
  // True when the part-name match script is empty or answers "true".
  virtual bool matchPartName(const QString &target);
  bool memoryAccessesRestricted() const { return restrictMemoryAccesses; }
  // Whether the loader can keep flash breakpoints; no loader keeps them by
  // default.
  virtual bool loaderSupportsFlashBreakpoints() { return false; }

  // ---- Breakpoints ----------------------------------------------------------
  virtual ARMBreakpoint *setBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                       int count, int flags, bool forceHardware) = 0;
  // An execution breakpoint of one instruction in the given state.
  ARMBreakpoint *setBreakpointAt(uint32_t address, bool armState, bool forceHardware);
  virtual void deleteBreakpoint(ARMBreakpoint *breakpoint) = 0;
  // Whether a breakpoint at the address needs hardware; `permanent` is set
  // when a software one is to be written into the program image.
  virtual bool needsHardwareBreakpoint(uint32_t address, bool isSoftwareCandidate, bool &permanent);
  // 0 software breakpoints disabled, 1 permanent, 2 dynamic.
  virtual int readOnlySoftwareBreakpointMode() { return 0; }
  virtual int readWriteSoftwareBreakpointMode() { return 2; }
  virtual bool canSetBreakpointAt(uint32_t, uint32_t) { return false; }
  virtual void refreshSoftwareBreakpoints() {}
  // The breakpoint set of the connection.  A connection without one of its
  // own answers with an empty set.
  virtual void applyBreakpoints() {}
  virtual void clearBreakpoints() {}
  virtual void liftTemporaryBreakpoints() {}
  // Empties the set without deleting (the breakpoints are taken over).
  virtual void forgetBreakpoints() {}
  virtual ARMBreakpoint *findBreakpoint(uint32_t, uint32_t) { return nullptr; }
  virtual const std::vector<ARMBreakpoint *> &breakpointHits() { return noBreakpoints; }
  virtual const std::vector<ARMBreakpoint *> &breakpointList() { return noBreakpoints; }
  // Stops at any software breakpoint instruction while on.
  virtual void setStepCatchAll(bool) {}
  // The debug-I/O breakpoint: on debug logic without a BKPT instruction a
  // use-counted hardware breakpoint that halts on the program's second trap
  // form (0xDFFE, 0xDFFEDFFE).  No effect on other targets; a target that
  // cannot set it throws DebuggerBreakpointFailure.
  virtual void setDebugIOBreakpoint(bool) {}

  // ---- Debug communications channel ----------------------------------------
  virtual void commWrite(unsigned count, const uint32_t *words, int timeoutMs, bool flag) = 0;
  virtual bool commRead(unsigned count, uint32_t *words, int timeoutMs) = 0;
  virtual bool commReadReady() = 0;
  // Bytes packed into words least significant byte first.
  void commWriteBytes(unsigned length, const unsigned char *bytes, int timeoutMs, bool flag);
  bool commReadBytes(unsigned length, unsigned char *buffer, int timeoutMs);

  // ---- Run control ------------------------------------------------------------
  // Calls the function at `address` with r0-r3 and a stack (0xFFFFFFFF: the
  // current one); the registers it uses are restored afterwards.  Returns
  // its r0, its r1 in secondResult.
  virtual uint32_t executeFunction(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t sp,
                                   int timeoutMs, uint32_t *secondResult);
  virtual bool runToAddress(uint32_t address, int timeoutMs);
  virtual bool runFromAddress(uint32_t address, int timeoutMs);
  virtual bool runFromToAddress(uint32_t from, uint32_t to, int timeoutMs);
  virtual ARMTargetInterfaceRegisters *registers() = 0;
  // The polled stop state: *stopped set when the target is stopped, else
  // *dataReady from the channel.
  using TargetInterface::isStopped;
  virtual void isStopped(int *stopped, int *dataReady);
  virtual void pollStop(int *stopped) { isStopped(stopped, nullptr); }
  // Whether go returns while the program runs, the caller then polling
  // for the stop (isStopped with the two flags), as a hardware target
  // always does.  A target that runs the program itself (the simulator)
  // otherwise keeps it running until it stops; with this set it runs on
  // in slices from each poll.
  virtual void setRunsWhilePolled(bool) {}
  // Starts the target and waits for it to stop; false on a time-out.
  virtual bool runAndWait(int timeoutMs) = 0;
  // Nested debug access: the first begin halts a running core, the last
  // end restores its run state.
  virtual int beginDebugAccess() = 0;
  virtual void endDebugAccess(int flags) = 0;
  virtual bool executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3,
                                   uint32_t sp, int timeoutMs, uint32_t *result, uint32_t *secondResult) = 0;

  // ---- Core facts, vector catch and coprocessors ----------------------------
  virtual void reservedHook() {}
  virtual bool isARM7or9() { return false; }
  virtual int interruptState() { return 0; }
  virtual uint32_t interruptsEnabledWhileStepping() { return 0; }
  virtual void setInterruptsEnabledWhileStepping(uint32_t) {}
  // 0 classic, 1 v6-M/v8-M Baseline, 2 v7-M/v8-M Mainline.
  virtual int profile() { return 0; }
  virtual int checkVectorCatch() { return 0; }
  virtual uint32_t vectorCatchMask() { return 0; }
  virtual void setVectorCatch(uint32_t) {}
  // The vector-catch bit that caused the last stop, 0 when none.
  virtual uint32_t vectorCatchCause() { return 0; }
  // 1 when done, 0 when the coprocessor register is not reachable.
  virtual int readCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t &value);
  virtual int writeCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t value);
  virtual int readCoprocessor64(int cp, int opc, int crm, uint32_t value[2]);
  virtual int writeCoprocessor64(int cp, int opc, int crm, uint32_t low, uint32_t high);

  // ---- Trace ------------------------------------------------------------------
  virtual int traceSourceCount() { return 0; }
  // The name of trace source `index` and its id; empty when there is none.
  virtual QString traceSourceName(int, int &) { return QString(); }
  virtual void traceHook() {}
  virtual void setStepMode(int, int) {}
  virtual int stepMode() { return 0; }
  virtual unsigned supportedTraceActions() { return 0; }
  // Positions the reader at the oldest record; nextPCSample then gives one
  // record after another, null at the end.
  virtual void decodeTrace() {}
  virtual const SimulatorTraceRecord *nextPCSample() { return nullptr; }
  // Adds the execution counts gathered since the last call to `counts`.
  virtual void collectExecutionCounts(std::map<uint32_t, uint32_t> &) {}
  virtual void spareHookA() {}
  virtual void spareHookB() {}

  // ---- Capabilities from the loader's flags -------------------------------
  bool canEraseAll() override { return flags() & canEraseAllFlag; }
  virtual bool canEraseRange() { return flags() & canEraseRangeFlag; }
  virtual bool canOnlyDownloadAfterErase() { return flags() & canOnlyDownloadAfterEraseFlag; }
  bool canLockAll() override { return flags() & canLockAllFlag; }
  virtual bool canLockRange() { return flags() & canLockRangeFlag; }
  bool canUnlockAll() override { return flags() & canUnlockAllFlag; }
  virtual bool canUnlockRange() { return flags() & canUnlockRangeFlag; }
  virtual bool canVerifyWithoutDownload() { return !(flags() & canOnlyVerifyWithDownloadFlag); }
  // The memory mix-in's queries answer the same.
  bool canErase() override { return canEraseRange(); }
  bool needsEraseBeforeProgramming() override { return canOnlyDownloadAfterErase(); }
  bool canLock() override { return canLockRange(); }
  bool canUnlock() override { return canUnlockRange(); }
  bool canVerify() override { return canVerifyWithoutDownload(); }

  // ---- Real-time transfer console ------------------------------------------
  void setKWNControlBlock(bool enable, uint32_t address)
  {
    kwnControlBlock = enable ? address : 0;
    kwnBadReported = false;
    kwnPendingInput.clear();
  }
  uint32_t kwnControlBlockAddress() const { return kwnControlBlock; }
  // Moves new output of the target's up buffer to the host terminal and the
  // host's input into the down buffer.
  virtual void pollKWN();

protected:
  // The breakpoint of a run-to; "cannot run to address: " + reason when it
  // cannot be set.
  ARMBreakpoint *setRunToBreakpoint(uint32_t address);
  // Sets the PC and the Thumb bit from bit 0 of the address.
  void setStartAddress(uint32_t address);

  // The value of an ARM target property for the loader being prepared.
  QString loaderProperty(PropertyClass *property, bool expand);

  bool connected = false;
  ARMTargetInterfaceHelperFunctions *helpers;
  bool loaderParameterGiven = false;
  uint32_t loaderParameter = 0;
  QString loaderFilePath;
  QString firstLoaderSection, lastLoaderSection;
  bool resetAfterLoaderDownload = false;
  // The remote-call memory interface of the loader; none until a loader
  // image is loaded for it.
  TargetMemoryInterface *loaderMemory = nullptr;
  bool loaderRunning = false;
  // The loader image, opened through the helper functions.
  LoadFileInterface *loaderFile = nullptr;
  // The loader start began debug access in place of a loader; its stop
  // ends it.
  bool loaderDebugAccess = false;
  uint32_t loaderLoadOffset = 0;
  bool loaderMemoryInterfaceValid = false;
  bool loaderEraseAll = false;
  int eraseAllTimeout = 60000, loaderTimeout = 10000;
  QString selectedLoader;
  QString resetScript, loaderResetScript;
  bool restrictMemoryAccesses = false;
  uint32_t kwnControlBlock = 0;

  PropertyClass *restrictMemoryAccessesClass, *loaderResetScriptClass, *loaderFilePathClass, *loaderLoadOffsetClass,
      *loaderParameterClass, *firstLoaderSectionClass, *lastLoaderSectionClass, *resetAfterDownloadClass,
      *canEraseRangeClass, *canEraseAllClass, *canLockRangeClass, *canLockAllClass, *canUnlockRangeClass,
      *canUnlockAllClass, *canOnlyVerifyWithDownloadClass, *canOnlyDownloadAfterEraseClass, *canPeekClass,
      *applicableLoadersClass, *defaultLoaderClass, *getPartNameScriptClass, *matchPartNameScriptClass,
      *eraseAllTimeoutClass, *loaderTimeoutClass, *deviceNameClass;
  std::vector<PropertyClass *> ownClasses;
  QString preparedLoader;
  std::vector<ARMBreakpoint *> noBreakpoints;

private:
  // Frees the loader memory interface and releases the loader image.
  void releaseLoaderImage();
  // Reads a six-word buffer descriptor: name, buffer, size, write offset,
  // read offset, flags.  False when it does not describe a usable buffer.
  bool readKWNDescriptor(uint32_t address, uint32_t descriptor[6]);
  // New output of the up buffer to the host terminal; the host's input
  // joins the pending input.
  void moveKWNOutputUp(const uint32_t up[6]);
  // As much pending input as the down buffer has room for.
  void moveKWNInputDown();

  std::vector<char> kwnStaging;
  // Host input taken from the terminal and not yet in the down buffer.
  std::vector<char> kwnPendingInput;
  // A broken descriptor has been reported for this control block.
  bool kwnBadReported = false;
};

#endif
