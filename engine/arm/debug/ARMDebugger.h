#pragma once

#include "ARMFrame.h"
#include "ElfDwarfDebugger.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class ARMBreakpoint;
class ARMDwarfExpressionEvaluator;
class ARMElfSymbol;
class ARMRegisters;
class LineAddressTable;
struct SimulatorTraceRecord;
class ARMTargetInterface;
class ElfDwarfDebuggerDwarfExpressionEvaluator;
class MyARMInstructionSetDisassembler;
class TargetIOServerHelperFunctions;
class TargetMemoryInterface;
class XMLDocument;

// The symbolic debugger of programs running on ARM cores.  It drives the
// connection's ARM target interface: run control and polling, temporary
// breakpoints for statement and instruction steps, the call stack from the
// frame rules of ".debug_frame" (and exception frames on M-profile cores),
// the two register models, memory in bounded chunks, breakpoints and vector
// catch.  How program files are opened and where project settings come from
// is left to the derived debugger.
class ARMDebugger : public ElfDwarfDebugger
{
public:
  // Instruction-set codes.
  enum { ARMState = 1, ThumbState = 2 };
  // Debug-operation modes.
  enum { noDebugIO = 0, breakpointDebugIO = 1, memoryPollDebugIO = 2, dccDebugIO = 3 };
  // Stepping modes.
  enum { notStepping = 0, steppingInto = 1, steppingOver = 2 };
  // Register numbers.
  enum { SP = 13, LR = 14, PC = 15, PSR = 16, spMain = 17, spProcess = 18, unknownRegister = 40 };
  // The Secure state's stack pointers and CONTROL on cores with the
  // security extension.
  enum { secureMainSP = 22, secureProcessSP = 23, secureControl = 28 };

  // `helper` is the host of the program's input and output (kept by the base).
  ARMDebugger(ARMTargetInterface *target, void *helper, int architecture, int coreType, bool bigEndian);
  ~ARMDebugger() override;

  ARMTargetInterface *armTarget() const;
  int architecture() const { return architectureCode; }
  int coreType() const { return core; }
  bool isBigEndian() const { return bigEndian; }
  bool isMProfile() const;

  // ---- Run control -----------------------------------------------------------
  // Starts at the address the text gives ("0x..." or a symbol; without one
  // the reset vector on M-profile cores, 0 on others).  With hold set, or
  // when a breakpoint is set at the start, the stop is reported at once.
  bool start(const QString &startAddress, bool hold);
  void start(int mode) override;
  void attach() override;
  void go() override;
  void stop() override;
  int poll() override;
  bool startupCompleted();
  void endSession(int detachArgument);
  bool stopRequested() const { return stopWasRequested; }

  // ---- Stepping --------------------------------------------------------------
  void stepInto(bool instructionLevel);
  void stepOver(bool instructionLevel);
  void stepInto() override { stepInto(false); }
  void stepOver() override { stepOver(false); }
  void stepOut(Frame *frame) override;
  // Continues: with stepping allowed and a step under way the step's
  // breakpoints are placed first.
  void resume(bool steppingAllowed);
  void cancelStepping();
  int steppingMode() const { return stepping; }
  uint32_t stepRangeStart() const { return rangeFirst; }
  uint32_t stepRangeEnd() const { return rangeLast; }
  // Plants temporary breakpoints where execution can leave [pc, rangeEnd].
  void placeStepBreakpoints(ARMFrame *frame0, uint32_t pc, uint32_t rangeEnd, const std::vector<unsigned char> &code,
                            bool followCalls);

  // ---- Call stack ----------------------------------------------------------
  int frameCount() override { return int(callStack.size()); }
  Frame *frame(int index) override;
  ARMFrame *armFrame(int index) const;
  // Frame 0 from the live registers, then the callers by the frame rules.
  bool buildCallStack();
  void buildCallStackFromRegisters(const uint32_t *registers);
  // One frame at the address, not unwound: every register 0, user mode,
  // the PC with bit 0 cleared and Thumb state from bit 0.
  void buildCallStackAt(uint32_t address);
  bool setPC(uint32_t address, int frameIndex) override;
  bool describeFrame(Frame *frame, QString &function, QString &returnType, QString &sourceFile, int &line,
                     uint32_t &pc, uint32_t &sp) override;
  bool setPCToLine(const QString &sourceFile, int line, int frameIndex) override;
  void refreshFrames() override { buildCallStack(); }
  void setFrameRegisters(const std::vector<uint32_t> &registers) override;
  void setFramePC(uint32_t address) override;

  // ---- Registers -------------------------------------------------------------
  int registerNumber(const QString &name) override;
  QString registerName(int number) override;
  QStringList registerNames();
  bool readRegisterValue(Frame *frame, uint32_t location, int size, bool isRegisterNumber, uint64_t &value);
  bool writeRegisterValue(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber);
  uint64_t readRegister(Frame *frame, uint32_t location, int size, bool isRegisterNumber) override;
  void writeRegister(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber) override;
  QStringList locateRegisterNames() override { return registerNames(); }

  // ---- Memory ------------------------------------------------------------------
  QStringList memorySpaces() override { return {QString()}; }
  TargetMemoryInterface *memoryInterface(const QString &space) override;
  TargetMemoryInterface *targetMemoryInterface();
  void readMemory(const QString &space, uint32_t address, uint32_t length, int width, bool sized,
                  MemoryDump *receiver) override;
  uint32_t writeBytes(const QString &space, uint32_t address, uint32_t length, const unsigned char *bytes) override;
  // False (and nothing claimed) when the target cannot read or write it.
  bool readMemoryBlock(uint32_t address, uint32_t length, unsigned char *buffer);
  bool writeMemoryBlock(uint32_t address, uint32_t length, const unsigned char *bytes);
  // For display: unreadable memory reads as 0xFE bytes.
  void readMemoryFilled(uint32_t address, uint32_t length, unsigned char *buffer);
  void readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer) override;

  // ---- Instruction sets, exceptions and vector catch ----------------------
  QStringList instructionSetModes();
  void setInstructionSetMode(const QString &name);
  QString instructionSetMode();
  // The disassembly modes are the instruction sets: the listing decodes
  // code that no symbol or mapping symbol places in the chosen one.
  QStringList disassemblyModes() override { return instructionSetModes(); }
  void setDisassemblyMode(const QString &name) override
  {
    SymbolicDebuggerInterface::setDisassemblyMode(name);
    setInstructionSetMode(name);
  }
  QString disassemblyMode() override { return instructionSetMode(); }
  int instructionSetAt(uint32_t address);
  QStringList exceptionGroups() override;
  QStringList exceptionNames(const QString &group) override;
  bool isExceptionEnabled(const QString &name) override;
  void enableException(const QString &name, bool enabled) override;
  QString stopException();
  QString exceptionName(int number);

  // ---- Breakpoints -----------------------------------------------------------
  QStringList breakpointAccessTypes() override;
  QStringList breakpointActions() override;
  QStringList breakpointCounterTypes();
  DebuggerBreakpoint *setLineBreakpoint(const QString &programFile, const QString &sourceFile, int line,
                                        int ignoreCount, bool useHardware, int temporary, const QString &action,
                                        const QString &hardwareBreakpoint) override;
  DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &context, const QString &expression,
                                              const QString &accessType, int ignoreCount, bool useHardware,
                                              int temporary, const QString &action,
                                              const QString &hardwareBreakpoint) override;
  void deleteBreakpoint(DebuggerBreakpoint *breakpoint) override;
  // Where a breakpoint on a function stops, as gdb places it: in code built
  // without optimisation past the prologue, at the start of the line-table
  // row after the function's first one (so the arguments are in their
  // places); in optimised code, whose variable locations hold from the
  // first instruction, at the entry itself.  The Thumb bit is kept.
  uint32_t functionBreakpointAddress(uint32_t entry);
  // Expression breakpoints that name a function stop where
  // functionBreakpointAddress says (off: at the entry).
  void setFunctionBreakpointsPastPrologue(bool on) { pastPrologue = on; }
  bool breakpointAtLine(const QString &programFile, const QString &sourceFile, int line, DebuggerBreakpoint *&found);
  std::set<DebuggerBreakpoint *> setBreakpoints();
  // The breakpoints of a chain, the handle (the newest) last.
  std::vector<ARMBreakpoint *> chainOf(DebuggerBreakpoint *handle) const;
  bool lineAddressOnTarget(const QString &programFile, const QString &sourceFile, int line, uint32_t &value) override;
  int breakpointLine(const QString &programFile, const QString &sourceFile, int line) override;
  int accessSize(int argument) override { return argument; }
  std::set<DebuggerBreakpoint *> refreshTargetState() override;
  QString stopReasonText() override;
  int targetState() override;
  int targetFlags() override { return 0; }

  // ---- Disassembly and image ------------------------------------------------
  QString codeAddressText(uint32_t address) override;
  QString dataAddressText(uint32_t address) override;
  QString disassembleOne(uint32_t address, int &size, bool &hasTarget, uint32_t &target) override;
  MyARMInstructionSetDisassembler *disassembler() const { return disassemblerObject.get(); }
  void readImageBytes(uint32_t address, uint32_t length, unsigned char *buffer) override;
  void readImageHalfwords(uint32_t address, uint32_t count, uint16_t *buffer) override;
  void readImageWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  uint32_t readImageWord(uint32_t address) override;

  // ---- Program files and evaluation -----------------------------------------
  bool loadSymbols(const QString &path, bool loadDebugInformation) override;
  void unloadSymbols(const QString &path) override;
  void evaluationStarting() override;
  void evaluationFinished() override;
  uint32_t frameRegister(ElfDwarfFrame *frame, uint32_t number) override;
  uint32_t frameProgramCounter(ElfDwarfFrame *frame) override;
  uint32_t frameStackPointer(ElfDwarfFrame *frame) override;
  uint32_t frameAddress(ElfDwarfFrame *frame) override;
  // The symbol of that name in the first loaded file, null when none.
  ARMElfSymbol *findSymbol(const QString &name) const;
  int debugOperationMode() const { return debugIOMode; }

  // ==== Disassembly listing and trace listing (ARMDebuggerListing.cpp,
  // ==== ARMDebuggerTrace.cpp) ===============================================
  // The evaluator of every expression, local, global and location.
  ARMDwarfExpressionEvaluator *dwarfExpressionEvaluator() const;

  // The listed range: `before` bytes before the located address and
  // `after` bytes after it, inside the accessible range that holds it.
  void locateDisassembly(uint32_t address);
  void setDisassemblyRange(uint32_t address) override { locateDisassembly(address); }
  void extendDisassemblyRange(bool backwards) override;
  uint32_t disassemblyStart() const { return listStart; }
  uint32_t disassemblyEnd() const { return listEnd; }
  uint32_t locatedAddress() const { return listLocated; }
  void setDisassemblyWindow(uint32_t before, uint32_t after);
  void setDisassemblyShowAddresses(bool on) { listShowAddresses = on; }
  // The listing of the range, from the cache when it was listed before
  // (the caller shares the cached lines).
  QStringList disassembly() override;
  // How many times the listing of a range was asked for (cached or made).
  int disassemblyRequests() const { return listingRequests; }
  // Listing line (from 1) of an address, -1 when none; address of a line.
  int disassemblyLineOf(uint32_t address) override;
  uint32_t disassemblyAddressOf(int line) override;
  void clearDisassemblyCache() override;
  int disassemblyCacheSize() const { return int(listingCache.size()); }
  // Lists [start, end] of bytes read from start (a range past 0xFFFFFFFF
  // lists the top first, then from 0); returns the address after the last
  // unit.  `section` limits labels to one section index (0: any).
  uint32_t listDisassembly(ElfDwarfFile *file, int section, uint32_t start, uint32_t end,
                           const unsigned char *bytes, QStringList &out, LineAddressTable &table, bool showLabels,
                           bool showAddresses, bool showSource);
  // "0x" and the address without its Thumb bit, 8 upper-case digits.
  QString formatAddress(uint32_t address) const;

  // Trace records of the target as listed entries, filtered by kind bits,
  // function and trace source.
  enum TraceKindBit {
    traceInstruction = 1, traceInvalid = 2, traceExceptionEntered = 8, traceExceptionExited = 16,
    traceFunctionCalled = 32, traceFunctionReturned = 64, traceSleeping = 128, traceExceptionResumed = 256,
    traceInstrumentation = 512, traceThreadScheduled = 1024, traceDataRead = 2048, traceDataWrite = 4096
  };
  void rewindTrace(int skip);
  bool nextTraceEntry(uint32_t kindMask, uint32_t &address, uint64_t &timestamp, QString &text, int &kindBit,
                      uint32_t &recordIndex) override;
  int countTraceEntries(uint32_t kindMask);
  void setTraceFunctionFilter(bool include, const QStringList &functions);
  QStringList traceSources();
  void selectTraceSource(const QString &name);
  QString selectedTraceSource() const { return traceSourceSelected; }
  void clearExecutionCounts() override;
  void loadExecutionCounts();
  bool nextExecutionCount(uint32_t &address, uint32_t &count, uint32_t &flags, QString &text) override;
  // The interface's names of the same operations.
  QStringList traceSourceNames() override { return traceSources(); }
  void setTraceSource(const QString &name) override { selectTraceSource(name); }
  QString traceSource() override { return selectedTraceSource(); }
  void setTraceFilter(int mode, const QStringList &symbols) override { setTraceFunctionFilter(mode != 0, symbols); }
  void resetTrace() override { rewindTrace(0); }
  void seekTrace(uint32_t, int index) override { rewindTrace(index); }
  int traceEntryCount(uint32_t kindMask) override { return countTraceEntries(kindMask); }
  void beginExecutionCounts() override { loadExecutionCounts(); }
  // Trace capture is the target's step mode: 1 records, 0 does not.
  void setTraceEnabled(bool enabled) override;
  bool isTraceEnabled() override;
  // ==== End of the listing and trace block =================================

  // ---- Host callbacks (settings of the IDE; the base answers its defaults) --
  bool hostShowLabels() override { return true; }
  bool hostShowSource() override { return true; }
  void hostReportError(const QString &text) override;
  QString hostLocateSourceFile(const QString &path) override { return path; }
  QString hostSourceLine(const QString &path, int line) override;
  int hostMaximumBacktraceCalls() override { return 64; }
  // Through the ARM target's interrupts-enabled value.
  bool canControlInterrupts() override;
  bool interruptsEnabled() override;
  void setInterruptsEnabled(bool enabled) override;

  // ---- What the derived debugger supplies ---------------------------------
  virtual QString reservedMemberName() = 0;
  virtual XMLDocument *typeInterpretationDocument() = 0;
  virtual QString expandMacros(const QString &text) = 0;
  virtual int defaultDebugIOImplementation() = 0;
  virtual QString undefHandlerName() = 0;
  virtual QString swiHandlerName() = 0;
  virtual QString pabortHandlerName() = 0;
  virtual QString dabortHandlerName() = 0;
  virtual QString irqHandlerName() = 0;
  virtual QString fiqHandlerName() = 0;

  // ==== Target debug operations and real-time transfer ====================
  // (ARMDebuggerDebugOperations.cpp)  The program asks for console, file and
  // clock services by a breakpoint trap, a polled control word or the debug
  // communications channel; the request mechanism is found from its symbols
  // when they are loaded, enabled by startupCompleted, served from poll.

  // What the program's symbols say about its request mechanism.
  struct DebugOperationChannel
  {
    int mode = noDebugIO;
    uint32_t controlWord = 0, commWord = 0; // memory-poll mode
    bool hasEnableFlag = false;              // `__dbgEnabled`
    uint32_t enableFlag = 0;
    bool hasTransferBlock = false;           // `_DRUVAN_KWN`
    uint32_t transferBlock = 0;
  };
  // Looks a symbol of the program up: true and its value when it has one.
  using SymbolLookup = std::function<bool(const char *name, uint32_t &value)>;
  // The detection rules over any symbol set; defaultMode is the project's
  // choice for programs without `__do_debug_operation`.
  static DebugOperationChannel detectDebugOperationChannel(int defaultMode, const SymbolLookup &lookup);

  // How poll continues after the trap check of a stopped target.
  enum DebugTrapResult {
    trapNotServed,   // no trap at the PC (or stop requested): a plain stop
    trapEndsRun,     // served; the stop is reported (the program ended)
    trapRunsOn       // served; resumed, or held for the next poll
  };

  // The object that serves the program's requests: the debugger's context.
  TargetIOServerHelperFunctions *debugIOHelper() const;
  uint32_t debugControlWordAddress() const { return controlWordAddress; }
  uint32_t debugCommWordAddress() const { return commWordAddress; }
  uint32_t debugEnableFlagAddress() const { return enableFlagAddress; }
  uint32_t realTimeTransferBlockAddress() const { return transferBlockAddress; }

  // Runs the detection on the first load file's symbols.
  void detectDebugOperations();
  // Switches the request channel on or off; false when the target's
  // debug-I/O breakpoint cannot be set (reported, nothing else changed).
  bool enableDebugOperations(bool on);
  // The trap service of a stopped target in breakpoint-trap mode.
  DebugTrapResult serveDebugTrap();
  // The services of a running target: a request pushed through the debug
  // channel, a request in the control word.
  void serveDCCDebugOperation();
  void serveMemoryPollDebugOperation();
  // Lets the target move the real-time transfer block's text.
  void pollRealTimeTransfer();

private:
  // One request to the server; its failure goes to the message output.
  void serveDebugRequest(TargetMemoryInterface *memory, uint32_t operation, uint32_t block);

  uint32_t controlWordAddress = 0;
  uint32_t commWordAddress = 0;
  uint32_t enableFlagAddress = 0;
  uint32_t transferBlockAddress = 0;
  // ==== End of target debug operations =====================================

protected:
  ElfDwarfDebuggerDwarfExpressionEvaluator *armEvaluator() const { return evaluatorObject.get(); }

private:
  // armTarget's cast of the target interface it was last asked with.
  mutable TargetInterface *castTarget = nullptr;
  mutable ARMTargetInterface *castARMTarget = nullptr;

  struct ExceptionEntry
  {
    const char *name;
    int bit;
  };
  const std::vector<ExceptionEntry> *exceptionList();
  // ---- Stepping ---------------------------------------------------------------
  void beginStep(bool instructionLevel, bool stepIntoCalls);
  // At a stop while stepping: whether the step goes on from pc (a stop in
  // its statement, in another row of its line, in a veneer, or in the
  // prologue of the function a step into entered).
  bool stepGoesOn(uint32_t pc);
  // The instruction at pc is a semihosting call (BKPT 0xAB in Thumb state)
  // that no breakpoint of ours put there: it halts the core each time it
  // runs and nothing here serves it.
  bool atSemihostingCall(uint32_t pc);
  bool isPrologueStatement(uint32_t pc, const Position &position);
  bool pastPrologue = false;
  // ---- End of stepping -------------------------------------------------------
  ARMBreakpoint *setTemporaryBreakpoint(uint32_t address, bool armState);
  void deleteTemporaryBreakpoints();
  ARMBreakpoint *makeBreakpoint(bool symbolSized, int accessType, uint32_t address, uint32_t length, uint32_t value,
                                uint32_t mask, bool temporary, int count, bool hardware, const QString &action, bool outsideRange = false);
  // Moves PC past a BKPT instruction of the program's own at it; true when
  // it did.
  bool skipProgramBreakpoint();
  // The line tables' file a relative name stands for by its last
  // components (the name itself when none or it is a full path); throws
  // DebuggerBreakpointFailure listing the files when several match.
  QString lineTableFileNamed(const QString &programFile, const QString &name) const;
  std::vector<uint32_t> lineAddresses(const QString &programFile, const QString &sourceFile, int line) const;
  // ---- Unwinding (ARMDebuggerCallStack.cpp) ---------------------------------
  // The caller of `frame`, null when the rules or the stack end the chain.
  std::unique_ptr<ARMFrame> unwind(ARMFrame *frame);
  // By the frame rules at the frame's PC; `haveRules` tells whether there
  // were any.
  std::unique_ptr<ARMFrame> callerByFrameTable(ARMFrame *frame, bool &haveRules);
  // By simulating the function's instructions from its start to the PC.
  std::unique_ptr<ARMFrame> callerByPrologue(ARMFrame *frame);
  // M profile: the frame the core stacked when `values` has an exception
  // return value in LR; `entryStack` is the handler's SP at its entry.
  std::unique_ptr<ARMFrame> exceptionFrame(const uint32_t *values, uint32_t entryStack);
  // The caller whose registers `values` hold, placed at its call
  // instruction (from the return address in LR); null when the chain ends.
  std::unique_ptr<ARMFrame> callerAtReturn(ARMFrame *frame, uint32_t *values);
  // A classic core's exception handler `function` in the frame's mode:
  // the interrupted code from the banked registers; null otherwise.
  std::unique_ptr<ARMFrame> handlerCaller(ARMFrame *frame, const QString &function, uint32_t *values);
  // The frame's registers as a register set for the instruction simulators.
  void loadFrameRegisters(const ARMFrame *frame, ARMRegisters &registers);
  bool readHalfword(uint32_t address, uint16_t &value);
  // Whether the instruction before the address is a call (a saved link
  // value is believed only then).
  bool isCallReturnAddress(uint32_t value);
  // ---- End of unwinding ------------------------------------------------------
  bool readWord(uint32_t address, uint32_t &value);
  uint32_t liveRegister(int number);
  void writeLiveRegister(int number, uint32_t value);

  int architectureCode;
  int core;
  bool bigEndian;
  Frames callStack;
  int defaultInstructionSet = ARMState;
  std::unique_ptr<ElfDwarfDebuggerDwarfExpressionEvaluator> evaluatorObject;
  int stepping = notStepping;
  uint32_t rangeFirst = 0, rangeLast = 0;
  // An instruction step reports its first stop; a statement step goes on
  // while it stays in its line.
  bool instructionStepping = false;
  int stepLine = -1;
  // Instructions of code without lines stepped through so far.
  enum { maximumStubSteps = 64 };
  int stubSteps = 0;
  Path stepFile;
  int debugIOMode = breakpointDebugIO;
  // The loaded program's wchar_t size, as its debug I/O requests use it.
  int wideCharacterBytes = 4;
  std::unique_ptr<MyARMInstructionSetDisassembler> disassemblerObject;
  bool stopWasRequested = false;
  std::map<DebuggerBreakpoint *, std::vector<ARMBreakpoint *>> chains;
  std::set<DebuggerBreakpoint *> breakpointSet;
  std::map<int, QString> exceptionNamesByNumber;
  uint32_t vectorTable = 0;
  int evaluationDepth = 0;

  // ==== Listing and trace state (ARMDebuggerListing.cpp, ARMDebuggerTrace.cpp)
  struct ListingCacheEntry;
  struct TraceEntry;
  ListingCacheEntry *cachedListing(uint32_t start, uint32_t end) const;
  ListingCacheEntry *cachedListingHolding(uint32_t address) const;
  // The instruction at address from bytes: opcode column and text; unit
  // out 2 or 4 (in: 2 when only a 16-bit unit may be taken).  `available`
  // bytes may be read.
  QString instructionLine(uint32_t address, const unsigned char *bytes, uint32_t available, bool thumb,
                          int &unit);
  QString imageInstructionText(uint32_t address, bool thumb);
  // The function whose symbol's extent holds the address; empty when none.
  QString functionContaining(uint32_t address) const;
  bool readTraceEntry(bool skipDisassembly, TraceEntry &entry);
  bool traceEntryPasses(const TraceEntry &entry, uint32_t kindMask) const;
  uint32_t listStart = 0, listEnd = 0, listLocated = 0;
  uint32_t listBefore = 256, listAfter = 256;
  bool listShowAddresses = false;
  std::vector<std::shared_ptr<ListingCacheEntry>> listingCache;
  int listingRequests = 0;
  std::shared_ptr<SimulatorTraceRecord> pendingRecord;
  uint32_t traceRecordsRead = 0;
  QString traceSourceSelected;
  int traceSourceNumber = 0;
  bool traceFilterInclude = false;
  std::vector<std::pair<uint32_t, uint32_t>> traceFilterRanges;
  std::map<uint32_t, uint32_t> executionCounts;
  std::map<uint32_t, uint32_t>::const_iterator executionCursor;
  bool executionCursorValid = false;
  // ==== End of the listing and trace state ==================================
};
