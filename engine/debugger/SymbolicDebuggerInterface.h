#pragma once

#include "AccessCondition.h"
#include "DisassemblyBlock.h"
#include "RegisterGroupRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class DebuggerBreakpoint;
class Expression;
class ExpressionValue;
class Frame;
class MemoryDump;
class ObjectFileInterface;
class VariableListBuilder;
class XMLDocument;
class XMLElement;
struct EvaluationContext;

// The one interface through which debug windows, scripts and the loader talk
// to a debugger: call frames, source and address mapping, disassembly,
// breakpoints, run control, variables, registers, memory and symbols.  The
// base keeps the caches every debugger shares: target memory for the
// disassembler, the disassembly listings, and the register and peripheral
// groups read from documents the host supplies.  Addresses are 32 bits;
// 0xFFFFFFFF (-1) means no answer.  Lookups never throw; breakpoint requests
// throw BreakpointRequestFailure and evaluations ParserException.
class SymbolicDebuggerInterface
{
public:
  static constexpr uint32_t noAddress = 0xFFFFFFFFu;

  SymbolicDebuggerInterface();
  virtual ~SymbolicDebuggerInterface();
  SymbolicDebuggerInterface(const SymbolicDebuggerInterface &) = delete;
  SymbolicDebuggerInterface &operator=(const SymbolicDebuggerInterface &) = delete;

  // Call frames.
  virtual int frameCount() = 0;
  virtual Frame *frame(int index) = 0;

  // Disassembly listing.
  virtual QStringList disassemblyModes();
  virtual void setDisassemblyMode(const QString &mode);
  virtual QString disassemblyMode();
  virtual void clearDisassemblyCache();
  virtual QStringList disassembly();
  virtual void extendDisassemblyRange(bool backwards);
  virtual int disassemblyLineOf(uint32_t address);
  virtual uint32_t disassemblyAddressOf(int line);
  virtual bool statementOf(uint32_t address, QString &sourceFile, int &line, uint32_t &firstAddress);
  virtual bool functionAt(uint32_t address, QString &name, uint32_t &start) = 0;
  virtual bool dataSymbolAt(uint32_t address, QString &name, uint32_t &start) = 0;
  virtual void setDisassemblyRange(uint32_t address);

  // Frames and program files.
  virtual bool setPC(uint32_t address, int frameIndex) = 0;
  virtual bool describeFrame(Frame *frame, QString &function, QString &returnType, QString &sourceFile, int &line,
                             uint32_t &pc, uint32_t &sp) = 0;
  virtual bool setPCToLine(const QString &sourceFile, int line, int frameIndex) = 0;
  virtual QStringList loadedFiles() = 0;
  virtual QStringList sourceFiles(const QString &programFile) = 0;
  virtual void linesWithCode(const QString &programFile, const QString &sourceFile, std::vector<int> &lines) = 0;
  virtual QStringList symbolNames(const QString &programFile, bool functionsOnly) = 0;
  virtual ObjectFileInterface *symbolInformation(const QString &programFile) = 0;
  virtual void reset();

  // Breakpoints.
  virtual QString defaultBreakpointAccess();
  virtual QStringList breakpointAccessTypes();
  virtual QStringList breakpointActions();
  virtual QStringList breakpointExtraChoices(const QString &action);
  virtual DebuggerBreakpoint *setLineBreakpoint(const QString &programFile, const QString &sourceFile, int line,
                                                int ignoreCount, bool useHardware, int reserved,
                                                const QString &action, const QString &hardwareBreakpoint) = 0;
  virtual DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &context, const QString &expression,
                                                      const QString &accessType, int ignoreCount, bool useHardware,
                                                      int reserved, const QString &action,
                                                      const QString &hardwareBreakpoint) = 0;
  virtual void deleteBreakpoint(DebuggerBreakpoint *breakpoint) = 0;
  virtual bool lineAddressOnTarget(const QString &programFile, const QString &sourceFile, int line,
                                   uint32_t &value) = 0;
  // The line a breakpoint asked for on a line goes to: the line itself when
  // it has code, else the next line of the file that has (as a
  // debugger moves a breakpoint off a blank or comment line); -1 when there
  // is none.  This base answers the line itself.
  virtual int breakpointLine(const QString &programFile, const QString &sourceFile, int line);
  virtual int accessSize(int argument) = 0;
  virtual int accessSizeFor(int argument);
  virtual QString pcName();
  virtual QString spName();
  virtual QString codeAddressText(uint32_t address) = 0;
  virtual QString dataAddressText(uint32_t address) = 0;
  virtual uint32_t addressOfLine(const QString &programFile, const QString &sourceFile, int line) = 0;
  virtual int lineOfAddress(uint32_t address, QString &programFile, QString &sourceFile) = 0;
  virtual std::set<DebuggerBreakpoint *> refreshTargetState() = 0;
  virtual QString stopReasonText() = 0;

  // Trace and execution counts.
  virtual QStringList traceSourceNames();
  virtual void setTraceSource(const QString &name);
  virtual QString traceSource();
  virtual void setTraceFilter(int mode, const QStringList &symbols);
  virtual void clearExecutionCounts();
  virtual void targetHook();
  virtual int targetQuery();
  virtual void beginExecutionCounts();
  virtual bool nextExecutionCount(uint32_t &address, uint32_t &count, uint32_t &third, QString &instruction);
  virtual void resetTrace();
  virtual void setTraceEnabled(bool enabled);
  virtual bool isTraceEnabled();
  virtual int traceEntryCount(uint32_t kindMask);
  virtual void seekTrace(uint32_t kindMask, int index);
  virtual bool nextTraceEntry(uint32_t kindMask, uint32_t &address, uint64_t &timestamp, QString &text, int &kind,
                              uint32_t &sequence);
  virtual int targetReady();
  virtual int targetState() = 0;
  virtual int targetFlags() = 0;

  // Run control.
  virtual void start(int mode) = 0;
  virtual void attach();
  virtual void go() = 0;
  virtual void stop() = 0;
  virtual void stepInto() = 0;
  virtual void stepOver() = 0;
  virtual void stepOut(Frame *frame) = 0;
  virtual int poll() = 0;
  virtual int isRunnable();

  // Variables and registers.
  virtual void globals(Frame *frame, VariableListBuilder *builder) = 0;
  virtual void locals(Frame *frame, VariableListBuilder *builder) = 0;
  virtual void autos(Frame *frame, VariableListBuilder *builder) = 0;
  // A frame's arguments as a call stack shows them: every parameter, those
  // without a value here as "<optimized out>", with its value on entry
  // ("x@entry") where that is known.
  virtual void arguments(Frame *frame, VariableListBuilder *builder) { autos(frame, builder); }
  virtual int registerNumber(const QString &name) = 0;
  virtual QString registerName(int number) = 0;
  virtual uint64_t readRegister(Frame *frame, uint32_t location, int size, bool isRegisterNumber) = 0;
  virtual void writeRegister(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber) = 0;
  virtual bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression,
                            VariableListBuilder *builder) = 0;
  virtual bool evaluate(const EvaluationContext &context, const QString &expression, ExpressionValue &value) = 0;
  virtual void assignExpression(const EvaluationContext &context, const QString &expression,
                                const ExpressionValue &value) = 0;

  // Target memory.
  virtual QStringList memorySpaces() = 0;
  virtual uint32_t readableLength(const QString &space, uint32_t address) = 0;
  virtual void readMemory(const QString &space, uint32_t address, uint32_t length, int width, bool sized,
                          MemoryDump *receiver) = 0;
  virtual void writeValue(const QString &space, uint32_t address, uint64_t value, int width, bool sized) = 0;
  virtual uint32_t readBytes(const QString &space, uint32_t address, uint32_t length, unsigned char *buffer) = 0;
  virtual uint32_t writeBytes(const QString &space, uint32_t address, uint32_t length,
                              const unsigned char *bytes) = 0;

  // Program files and processor exceptions.
  virtual bool loadSymbols(const QString &path, bool loadDebugInformation) = 0;
  virtual void unloadSymbols(const QString &path) = 0;
  virtual QStringList exceptionGroups() = 0;
  virtual QStringList exceptionNames(const QString &group) = 0;
  virtual bool isExceptionEnabled(const QString &name) = 0;
  virtual void enableException(const QString &name, bool enabled) = 0;
  virtual QStringList locateRegisterNames() = 0;
  virtual void refreshFrames() = 0;
  virtual void setFrameRegisters(const std::vector<uint32_t> &registers) = 0;
  virtual void setFramePC(uint32_t address) = 0;
  virtual bool readImage(uint32_t address, bool halfword, uint32_t &value);

  // Register and peripheral groups.
  virtual QStringList registerGroups();
  virtual bool registerGroupFlags(const QString &name, bool &defaultVisible, bool &defaultOpen);
  virtual const std::vector<RegisterViewDescription> *registersOfGroup(const QString &name);
  virtual QStringList peripheralGroups();
  virtual bool peripheralGroupFlags(const QString &name, bool &defaultVisible, bool &defaultOpen);
  virtual const std::vector<RegisterViewDescription> *registersOfPeripheralGroup(const QString &name);

  // What the listing needs of the concrete debugger.
  virtual QString disassembleOne(uint32_t address, int &size, bool &hasTarget, uint32_t &target) = 0;
  virtual uint32_t addressBefore(uint32_t address, uint32_t n);
  virtual uint32_t addressAfter(uint32_t address, uint32_t n);
  virtual void readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer) = 0;
  virtual bool lineStartingAt(uint32_t address, QString &sourceFile, int &line) = 0;
  virtual QString symbolAt(uint32_t address) = 0;
  virtual void breakpointsChanged();
  virtual void markBreakpointInternal(DebuggerBreakpoint *breakpoint);

  // Host callbacks.
  virtual int hostDefault();
  virtual bool hostShowLabels() = 0;
  virtual bool hostShowSource() = 0;
  virtual int hostDisplayLimit();
  virtual int hostStringLimit();
  virtual bool hostStepUsingHardwareStep();
  virtual void hostReportError(const QString &text) = 0;
  virtual QString hostLocateSourceFile(const QString &path) = 0;
  virtual QString hostSourceLine(const QString &path, int line) = 0;
  virtual int hostMaximumBacktraceCalls() = 0;
  virtual XMLDocument *hostRegisterDescription();
  virtual void hostReleaseRegisterDescription(XMLDocument *document);
  virtual bool hostPropertyFilter(const XMLElement *element);
  virtual XMLElement *hostMemoryMap();
  virtual void hostReleaseMemoryMap(XMLElement *memoryMap);
  virtual int64_t hostThreadLocalStorageBase();
  virtual QString hostNameForAddress(uint32_t address);

  // The program image as loaded.
  virtual void readImageBytes(uint32_t address, uint32_t length, unsigned char *buffer);
  virtual void readImageHalfwords(uint32_t address, uint32_t count, uint16_t *buffer);
  virtual void readImageWords(uint32_t address, uint32_t count, uint32_t *buffer);
  virtual uint32_t readImageWord(uint32_t address);

  // Interrupt processing of the stopped target while it runs or steps: a
  // debugger that can switch it answers true to the first; the base can't,
  // and interrupts stay enabled.
  virtual bool canControlInterrupts();
  virtual bool interruptsEnabled();
  virtual void setInterruptsEnabled(bool enabled);

  // Start-up breakpoints: remembered and marked internal until hit.  The
  // breakpoint kinds belong to the target layer, which clears their flags
  // word in markBreakpointInternal.
  void setStartupCompletionBreakpoint(DebuggerBreakpoint *breakpoint);
  void setInitialBreakpoint(DebuggerBreakpoint *breakpoint);
  void removeStartupBreakpoints(const std::set<DebuggerBreakpoint *> &stoppedAt);
  DebuggerBreakpoint *startupCompletionBreakpoint() const { return startupCompletion; }
  DebuggerBreakpoint *initialBreakpoint() const { return initial; }

  // Data-breakpoint analysis: the terms of an expression joined by "&&" and
  // "||" (and "!" over a plain term), in order.  Throws
  // BreakpointRequestFailure for what watchpoints cannot express.
  void collectAccessConditions(Expression *tree, std::vector<AccessCondition> &list);
  AccessCondition *accessCondition(Expression *expression);

  // The memory cache of the disassembler.
  bool cacheCovers(uint32_t address, uint32_t length) const;
  void cacheStore(uint32_t address, uint32_t length, const unsigned char *bytes);
  void cacheLoad(uint32_t address, uint32_t length);
  const unsigned char *cacheBytes(uint32_t address) const;

  uint32_t disassemblyRangeStart() const { return rangeStart; }
  uint32_t disassemblyRangeEnd() const { return rangeEnd; }
  int disassemblyBlockCount() const { return int(blocks.size()); }

private:
  DisassemblyBlock *blockOfRange(uint32_t start, uint32_t end);
  void buildListing(DisassemblyBlock &block);
  void loadRegisterGroups();
  void loadPeripheralGroups();
  void addPeripheralGroups(XMLElement *element);
  std::vector<RegisterViewDescription> *buildRegisters(const std::vector<XMLElement *> &groups, bool fromDescription);

  std::unique_ptr<unsigned char[]> cacheBuffer;
  uint32_t cacheSize = 0;
  uint32_t cacheStart = 0;
  uint32_t rangeStart = 0;
  uint32_t rangeEnd = 0;
  QString mode;
  std::vector<std::unique_ptr<DisassemblyBlock>> blocks;
  DebuggerBreakpoint *startupCompletion = nullptr;
  DebuggerBreakpoint *initial = nullptr;
  XMLDocument *registerDocument = nullptr;
  bool registerGroupsLoaded = false;
  std::vector<std::unique_ptr<RegisterGroupRecord>> groups;
  QStringList groupNames;
  XMLElement *memoryMap = nullptr;
  bool peripheralGroupsLoaded = false;
  std::vector<std::unique_ptr<PeripheralGroupRecord>> peripherals;
  QStringList peripheralNames;
};
