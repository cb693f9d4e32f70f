#pragma once
// A debugger for programs of the host machine that is never connected: every
// operation is accepted and does nothing, every query answers the neutral
// value (no frames, no symbols, no breakpoint, -1 for the line and address
// lookups), so that the debug windows work in the IDE's host variant.

#include "SymbolicDebuggerInterface.h"

class GDBDebugger : public SymbolicDebuggerInterface
{
public:
  GDBDebugger();
  ~GDBDebugger() override;

  int frameCount() override { return 0; }
  Frame * frame(int) override { return nullptr; }
  bool functionAt(uint32_t, QString &, uint32_t &) override { return false; }
  bool dataSymbolAt(uint32_t, QString &, uint32_t &) override { return false; }
  bool setPC(uint32_t, int) override { return false; }
  bool describeFrame(Frame *, QString &, QString &, QString &, int &, uint32_t &, uint32_t &) override { return false; }
  bool setPCToLine(const QString &, int, int) override { return false; }
  QStringList loadedFiles() override { return {}; }
  QStringList sourceFiles(const QString &) override { return {}; }
  void linesWithCode(const QString &, const QString &, std::vector<int> &) override {}
  QStringList symbolNames(const QString &, bool) override { return {}; }
  ObjectFileInterface * symbolInformation(const QString &) override { return nullptr; }
  DebuggerBreakpoint * setLineBreakpoint(const QString &, const QString &, int, int, bool, int, const QString &, const QString &) override { return nullptr; }
  DebuggerBreakpoint * setExpressionBreakpoint(const EvaluationContext &, const QString &, const QString &, int, bool, int, const QString &, const QString &) override { return nullptr; }
  void deleteBreakpoint(DebuggerBreakpoint *) override {}
  bool lineAddressOnTarget(const QString &, const QString &, int, uint32_t &) override { return false; }
  int accessSize(int) override { return 4; }
  QString codeAddressText(uint32_t) override { return {}; }
  QString dataAddressText(uint32_t) override { return {}; }
  uint32_t addressOfLine(const QString &, const QString &, int) override { return uint32_t(-1); }
  int lineOfAddress(uint32_t, QString &, QString &) override { return -1; }
  std::set<DebuggerBreakpoint*> refreshTargetState() override { return {}; }
  QString stopReasonText() override { return {}; }
  int targetState() override { return 0; }
  int targetFlags() override { return 0; }
  void start(int) override {}
  void go() override {}
  void stop() override {}
  void stepInto() override {}
  void stepOver() override {}
  void stepOut(Frame *) override {}
  int poll() override { return 0; }
  void globals(Frame *, VariableListBuilder *) override {}
  void locals(Frame *, VariableListBuilder *) override {}
  void autos(Frame *, VariableListBuilder *) override {}
  int registerNumber(const QString &) override { return 0; }
  QString registerName(int) override { return {}; }
  uint64_t readRegister(Frame *, uint32_t, int, bool) override { return 0; }
  void writeRegister(Frame *, uint32_t, int, uint64_t, bool) override {}
  bool evaluateInto(const EvaluationContext &, const QString &, const QString &, VariableListBuilder *) override { return false; }
  bool evaluate(const EvaluationContext &, const QString &, ExpressionValue &) override { return false; }
  void assignExpression(const EvaluationContext &, const QString &, const ExpressionValue &) override {}
  QStringList memorySpaces() override { return {}; }
  uint32_t readableLength(const QString &, uint32_t) override { return 0; }
  void readMemory(const QString &, uint32_t, uint32_t, int, bool, MemoryDump *) override {}
  void writeValue(const QString &, uint32_t, uint64_t, int, bool) override {}
  uint32_t readBytes(const QString &, uint32_t, uint32_t, unsigned char *) override { return 0; }
  uint32_t writeBytes(const QString &, uint32_t, uint32_t, const unsigned char *) override { return 0; }
  bool loadSymbols(const QString &, bool) override { return false; }
  void unloadSymbols(const QString &) override {}
  QStringList exceptionGroups() override { return {}; }
  QStringList exceptionNames(const QString &) override { return {}; }
  bool isExceptionEnabled(const QString &) override { return false; }
  void enableException(const QString &, bool) override {}
  QStringList locateRegisterNames() override { return {}; }
  void refreshFrames() override {}
  void setFrameRegisters(const std::vector<uint32_t> &) override {}
  void setFramePC(uint32_t) override {}
  QString disassembleOne(uint32_t, int &, bool &, uint32_t &) override { return {}; }
  void readTargetMemory(uint32_t, uint32_t, unsigned char *) override {}
  bool lineStartingAt(uint32_t, QString &, int &) override { return false; }
  QString symbolAt(uint32_t) override { return {}; }

  // The main window's answers; neutral here.
  bool hostShowLabels() override { return false; }
  bool hostShowSource() override { return false; }
  void hostReportError(const QString &) override {}
  QString hostLocateSourceFile(const QString &) override { return {}; }
  QString hostSourceLine(const QString &, int) override { return {}; }
  int hostMaximumBacktraceCalls() override { return 0; }
};
