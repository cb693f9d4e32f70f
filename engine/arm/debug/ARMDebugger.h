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
class ARMElfSymbol;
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
  bool breakpointAtLine(const QString &programFile, const QString &sourceFile, int line, DebuggerBreakpoint *&found);
  std::set<DebuggerBreakpoint *> setBreakpoints();
  // The breakpoints of a chain, the handle (the newest) last.
  std::vector<ARMBreakpoint *> chainOf(DebuggerBreakpoint *handle) const;
  bool lineAddressOnTarget(const QString &programFile, const QString &sourceFile, int line, uint32_t &value) override;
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

  // ---- Host callbacks (settings of the IDE; the base answers its defaults) --
  bool hostShowLabels() override { return true; }
  bool hostShowSource() override { return true; }
  void hostReportError(const QString &text) override;
  QString hostLocateSourceFile(const QString &path) override { return path; }
  QString hostSourceLine(const QString &path, int line) override;
  int hostMaximumBacktraceCalls() override { return 64; }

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

protected:
  ElfDwarfDebuggerDwarfExpressionEvaluator *armEvaluator() const { return evaluatorObject.get(); }

private:
  struct ExceptionEntry
  {
    const char *name;
    int bit;
  };
  const std::vector<ExceptionEntry> *exceptionList();
  void beginStep(bool instructionLevel, bool stepIntoCalls);
  ARMBreakpoint *setTemporaryBreakpoint(uint32_t address, bool armState);
  void deleteTemporaryBreakpoints();
  ARMBreakpoint *makeBreakpoint(bool symbolSized, int accessType, uint32_t address, uint32_t length, uint32_t value,
                                uint32_t mask, bool temporary, int count, bool hardware, const QString &action);
  std::vector<uint32_t> lineAddresses(const QString &programFile, const QString &sourceFile, int line) const;
  // The caller of `frame`, null when the rules or the stack end the chain.
  std::unique_ptr<ARMFrame> unwind(ARMFrame *frame);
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
  std::unique_ptr<MyARMInstructionSetDisassembler> disassemblerObject;
  bool stopWasRequested = false;
  std::map<DebuggerBreakpoint *, std::vector<ARMBreakpoint *>> chains;
  std::set<DebuggerBreakpoint *> breakpointSet;
  std::map<int, QString> exceptionNamesByNumber;
  uint32_t vectorTable = 0;
  int evaluationDepth = 0;

  // ==== Target debug operations and real-time transfer ====================
  // (ARMDebuggerDebugOperations.cpp)  The program asks for console, file and
  // clock services by a breakpoint trap, a polled control word or the debug
  // communications channel; the request mechanism is found from its symbols
  // when they are loaded, enabled by startupCompleted, served from poll.
public:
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
};
