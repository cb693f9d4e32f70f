// ARMSimulatorTargetInterface: the target connection that runs the user's
// program in the instruction-set simulator.  Every run-control, register,
// memory, breakpoint and trace operation is answered by a simulated machine
// (the ARM machine or the Cortex-M machine, chosen by the project's
// architecture) over a memory plug-in: a shared library named by a project
// property, loaded at run time and shared by the machines of projects that
// name the same library and parameter.
//
// One connection serves several projects: prepareConnection selects (or
// makes) the machine of the active project, which keeps its own registers,
// breakpoints and trace.
#ifndef MORVALEN_ARMSIMULATORTARGETINTERFACE_H
#define MORVALEN_ARMSIMULATORTARGETINTERFACE_H

#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ARMBreakpointList.h"
#include "ARMTargetInterface.h"

class ARMInstructionSetSimulatorWithRegisters;
class ARMDebugInterface;
class ARMSimulator;
class ARMSimulatorMemoryInterface;
class BaseSimulator;
class CM3Simulator;
class PropertyClass;
struct SimulatorTraceRecord;

class ARMSimulatorTargetInterface : public ARMTargetInterface
{
public:
  // Run-loop iterations between two calls of the host's event processing.
  enum { eventInterval = 300 };
  // Steps of one machine run within a slice of a run that is polled: no
  // events are processed there, so the runs are long (every run of the
  // machine starts and stops its compiled code) and the clock is read after
  // each.  The first run of a slice has the steps the last one had; they
  // double while a run takes less than an eighth of the slice, up to
  // sliceRunStepsMost, and halve where one takes more than a quarter, down
  // to sliceRunSteps.
  enum : uint32_t { sliceRunSteps = 16384, sliceRunStepsMost = 1u << 24 };
  // The steps of the next run of a slice.
  uint32_t sliceSteps() const { return sliceStepsNow; }
  // The steps of the run after one of steps that took took, in slices of
  // slice.
  static uint32_t sliceStepsAfter(uint32_t steps, std::chrono::nanoseconds took, std::chrono::nanoseconds slice)
  {
    if (took * 8 < slice && steps < sliceRunStepsMost)
      return steps * 2;
    if (took * 4 > slice && steps > sliceRunSteps)
      return steps / 2;
    return steps;
  }

  ARMSimulatorTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  ~ARMSimulatorTargetInterface() override;

  // One machine and its plug-in, made for one project.
  struct SimulatorInstance
  {
    SimulatorInstance();
    ~SimulatorInstance();
    QString name;                                                     // core or architecture name
    std::unique_ptr<ARMInstructionSetSimulatorWithRegisters> simulator; // the whole machine
    BaseSimulator *machine = nullptr;                                 // the same machine's memory bridge
    ARMSimulator *armMachine = nullptr;                               // set on the ARM machine
    CM3Simulator *cortexMachine = nullptr;                            // set on the Cortex-M machine
    ARMSimulatorMemoryInterface *memory = nullptr;
    void *library = nullptr; // null when the interface is shared with an earlier entry
    QString projectName;
    QString fileName;
    QString parameter;
    // The register set the debugger sees, kept in step with the machine's.
    std::unique_ptr<ARMTargetInterfaceRegisters> registerSet;
    std::unique_ptr<ARMDebugInterface> registerBridge;
    ARMBreakpointList breakpoints;
    // The breakpoints hit at the last stop.
    std::vector<ARMBreakpoint *> hits;
  };

  // ---- Identity -------------------------------------------------------------
  QString implementation() override { return QStringLiteral("morvalen_simulator"); }
  QString type() override { return QStringLiteral("simulator"); }
  // "unknownArchitecture", "v4T" ... "v8M_Mainline"; "error" for any other.
  static QString architectureName(int architecture);
  // The plug-in file name with every ".dll" replaced by the host's library
  // suffix.
  static QString hostLibraryName(const QString &fileName);

  // ---- Connection -------------------------------------------------------------
  using TargetInterface::connect;
  void connect(const QString &connection, bool identify) override;
  void disconnect() override;
  void prepareConnection() override;
  void releaseTarget() override;
  bool matchPartName(const QString &) override { return true; }
  TargetRegisterInterface *targetRegisters() override;
  ARMTargetInterfaceRegisters *registers() override;
  uint64_t counterValue() override;
  // The machine of the active project; null when disconnected.
  ARMInstructionSetSimulatorWithRegisters *currentSimulator() const { return simulator; }
  const SimulatorInstance *currentInstance() const { return current; }
  const std::vector<std::unique_ptr<SimulatorInstance>> &instances() const { return simulators; }

  // ---- Run control --------------------------------------------------------
  using ARMTargetInterface::isStopped;
  bool isStopped() override;
  // A poll: with runs-while-polled, a running program first runs one slice
  // of about the slice length (defaultSliceMilliseconds unless set).
  void isStopped(int *stopped, int *dataReady) override;
  // Off: nothing runs the simulated core any more, so a run under way ends
  // here rather than going on inside the next call that resumes it.
  void setRunsWhilePolled(bool on) override
  {
    if (!on)
      stop();
    runsWhilePolled = on;
  }
  enum { defaultSliceMilliseconds = 10 };
  // 0: a slice is the shortest there is (one run of sliceRunSteps).
  void setSliceMilliseconds(int milliseconds) { sliceMilliseconds = milliseconds; }
  void reset(bool stayHalted, bool forLoader) override;
  void go() override;
  void resumeWith(int useAddress, int address) override;
  void startProgram(bool useAddress, unsigned address) override;
  void goFrom(bool useAddress, uint32_t address);
  void step(int, int) override;
  void stop() override;
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  // Every section of the file lies in the simulated memory, else an
  // HException names the section and the memory map in use.
  void checkLoadFileFits(LoadFileInterface *file) override;
  // The memory map of the memory simulation parameter in use, as
  // "ROM 0x00000000-0x000fffff, RAM 0x20000000-0x200fffff".
  QString memoryMapText();
  bool runAndWait(int timeoutMs) override;
  int beginDebugAccess() override;
  void endDebugAccess(int flags) override;
  bool executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t sp,
                           int timeoutMs, uint32_t *result, uint32_t *secondResult) override;
  void startLoader() override;
  void stopLoader() override;
  bool loaderSupportsFlashBreakpoints() override { return false; }

  // ---- Interrupts ------------------------------------------------------------
  int interruptSourceCount() override;
  bool interruptSourceName(int index, int &number, QString &name, QString &label) override;
  void raiseInterrupt(int index) override;
  int interruptState() override { return 1; }
  uint32_t interruptsEnabledWhileStepping() override;
  void setInterruptsEnabledWhileStepping(uint32_t value) override;

  // ---- Breakpoints and vector catch -----------------------------------------
  void setStepCatchAll(bool on) override;
  ARMBreakpoint *setBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                               int flags, bool forceHardware) override;
  void deleteBreakpoint(ARMBreakpoint *breakpoint) override;
  void clearBreakpoints() override;
  void liftTemporaryBreakpoints() override;
  void forgetBreakpoints() override;
  ARMBreakpoint *findBreakpoint(uint32_t address, uint32_t length) override;
  const std::vector<ARMBreakpoint *> &breakpointHits() override;
  const std::vector<ARMBreakpoint *> &breakpointList() override;
  int profile() override;
  int checkVectorCatch() override { return 1; }
  uint32_t vectorCatchMask() override;
  void setVectorCatch(uint32_t mask) override;
  uint32_t vectorCatchCause() override;

  // ---- Debug communications channel and coprocessors -------------------------
  void commWrite(unsigned count, const uint32_t *words, int timeoutSteps, bool flag) override;
  bool commRead(unsigned count, uint32_t *words, int timeoutSteps) override;
  bool commReadReady() override;
  int readCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t &value) override;
  int writeCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t value) override;
  int readCoprocessor64(int cp, int opc, int crm, uint32_t value[2]) override;
  int writeCoprocessor64(int cp, int opc, int crm, uint32_t low, uint32_t high) override;

  // ---- Trace ------------------------------------------------------------------
  int traceSourceCount() override { return 1; }
  QString traceSourceName(int index, int &id) override;
  void traceHook() override;
  void setStepMode(int mode, int extra) override;
  int stepMode() override;
  void decodeTrace() override;
  const SimulatorTraceRecord *nextPCSample() override;
  void collectExecutionCounts(std::map<uint32_t, uint32_t> &counts) override;

  // ---- Memory ------------------------------------------------------------------
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override;
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override;
  void writeUint16s(unsigned address, unsigned count, const uint16_t *values) override;
  bool readUint16s(unsigned address, unsigned count, uint16_t *values) override;
  void writeUint32s(unsigned address, unsigned count, const uint32_t *values) override;
  bool readUint32s(unsigned address, unsigned count, uint32_t *values) override;
  void pokeUint32(unsigned address, unsigned value) override;
  unsigned peekUint32(unsigned address) override;
  // A memory window's read: with restricted accesses only the parts of the
  // range in readable memory segments are read, the rest reads 0xFE.
  bool readMemory(unsigned address, unsigned length, unsigned char *data);
  void erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength) override;
  void eraseAll() override;

  // ---- Script methods ------------------------------------------------------------
  void addMethods(ESContext &context, TargetInterface *self, ESObject *prototype) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

private:
  // Makes the machine of the active project (never added on failure).
  std::unique_ptr<SimulatorInstance> createInstance();
  void makeCurrent(SimulatorInstance *instance);
  void releaseInstances();
  // Requires a machine ("Simulator not connected" otherwise).
  ARMInstructionSetSimulatorWithRegisters &machineSimulator();
  BaseSimulator &machine();
  // Lifts and drops the breakpoints (only the temporary ones when asked).
  void liftBreakpoints(bool temporaryOnly);
  // The breakpoint tables of the machine from the breakpoint set; the hit
  // lists emptied.
  void rebuildBreakpointTables();
  void rebuildBreakpointTables(SimulatorInstance &instance);
  // After a run stopped stepping with `running` still set: whether a
  // breakpoint ends the run (and the hit list is filled).
  bool breakpointStopsRun();
  // Steps the machine at most `limit` times; true when the run stopped
  // (the machine cleared `running` or a breakpoint was hit).
  bool runSteps(uint64_t limit, bool processEvents);
  // Runs the started machine for about the milliseconds, or until it
  // stops; true when it stopped.
  bool runSlice(int milliseconds);
  // After a chunk of steps: whether the run has ended, by the machine itself
  // (its message logged when logStop is set) or by a breakpoint (then the
  // run is off).
  bool chunkEndsRun(ARMInstructionSetSimulatorWithRegisters &s, bool logStop);

  PropertyClass *memoryFileProperty, *memoryParameterProperty, *memoryParameterMacrosProperty,
      *runTargetLoaderProperty, *traceEntriesProperty, *stopOnMemoryErrorProperty;
  std::vector<std::unique_ptr<SimulatorInstance>> simulators;
  SimulatorInstance *current = nullptr;
  ARMInstructionSetSimulatorWithRegisters *simulator = nullptr;
  bool ownsMemoryLibrary = false;
  ARMSimulatorMemoryInterface *memory = nullptr;
  int debugAccessDepth = 0;
  bool runsWhilePolled = false;
  int sliceMilliseconds = defaultSliceMilliseconds;
  uint32_t sliceStepsNow = sliceRunSteps;
  // The trace reader: the next record and how many remain.
  uint32_t traceNext = 0, traceRemaining = 0;
};

#endif
