#pragma once

#include "SymbolicDebuggerInterface.h"

#include <QString>
#include <QStringList>

#include <set>
#include <vector>

// Neutral answers for the operations a test debugger does not exercise, so a
// test fake states only what its test is about.
#define FAKE_DEBUGGER_NEUTRAL_OPERATIONS \
  Frame * frame(int) override { return {}; } \
  bool functionAt(uint32_t, QString &, uint32_t &) override { return false; } \
  bool dataSymbolAt(uint32_t, QString &, uint32_t &) override { return false; } \
  bool setPC(uint32_t, int) override { return false; } \
  bool describeFrame(Frame *, QString &, QString &, QString &, int &, uint32_t &, uint32_t &) override { return false; } \
  bool setPCToLine(const QString &, int, int) override { return false; } \
  QStringList loadedFiles() override { return QStringList(); } \
  QStringList sourceFiles(const QString &) override { return QStringList(); } \
  void linesWithCode(const QString &, const QString &, std::vector<int> &) override {} \
  QStringList symbolNames(const QString &, bool) override { return QStringList(); } \
  ObjectFileInterface * symbolInformation(const QString &) override { return {}; } \
  DebuggerBreakpoint * setLineBreakpoint(const QString &, const QString &, int, int, bool, int, const QString &, const QString &) override { return {}; } \
  DebuggerBreakpoint * setExpressionBreakpoint(const EvaluationContext &, const QString &, const QString &, int, bool, int, const QString &, const QString &) override { return {}; } \
  bool lineAddressOnTarget(const QString &, const QString &, int, uint32_t &) override { return false; } \
  int accessSize(int) override { return 0; } \
  QString codeAddressText(uint32_t) override { return QString(); } \
  QString dataAddressText(uint32_t) override { return QString(); } \
  std::set<DebuggerBreakpoint *> refreshTargetState() override { return {}; } \
  QString stopReasonText() override { return QString(); } \
  int targetState() override { return 0; } \
  int targetFlags() override { return 0; } \
  void start(int) override {} \
  void go() override {} \
  void stop() override {} \
  void stepInto() override {} \
  void stepOver() override {} \
  void stepOut(Frame *) override {} \
  int poll() override { return 0; } \
  void globals(Frame *, VariableListBuilder *) override {} \
  void locals(Frame *, VariableListBuilder *) override {} \
  void autos(Frame *, VariableListBuilder *) override {} \
  QString registerName(int) override { return QString(); } \
  uint64_t readRegister(Frame *, uint32_t, int, bool) override { return 0; } \
  void writeRegister(Frame *, uint32_t, int, uint64_t, bool) override {} \
  bool evaluateInto(const EvaluationContext &, const QString &, const QString &, VariableListBuilder *) override { return false; } \
  bool evaluate(const EvaluationContext &, const QString &, ExpressionValue &) override { return false; } \
  void assignExpression(const EvaluationContext &, const QString &, const ExpressionValue &) override {} \
  QStringList memorySpaces() override { return QStringList(); } \
  bool loadSymbols(const QString &, bool) override { return false; } \
  void unloadSymbols(const QString &) override {} \
  QStringList exceptionGroups() override { return QStringList(); } \
  QStringList exceptionNames(const QString &) override { return QStringList(); } \
  bool isExceptionEnabled(const QString &) override { return false; } \
  void enableException(const QString &, bool) override {} \
  QStringList locateRegisterNames() override { return QStringList(); } \
  void refreshFrames() override {} \
  void setFrameRegisters(const std::vector<uint32_t> &) override {} \
  void setFramePC(uint32_t) override {} \
  void hostReportError(const QString &) override {} \
  QString hostLocateSourceFile(const QString &) override { return QString(); } \
  int hostMaximumBacktraceCalls() override { return 0; }

// The same for the five memory operations.
#define FAKE_DEBUGGER_NEUTRAL_MEMORY \
  uint32_t readableLength(const QString &, uint32_t) override { return 0; } \
  void readMemory(const QString &, uint32_t, uint32_t, int, bool, MemoryDump *) override {} \
  void writeValue(const QString &, uint32_t, uint64_t, int, bool) override {} \
  uint32_t readBytes(const QString &, uint32_t, uint32_t, unsigned char *) override { return 0; } \
  uint32_t writeBytes(const QString &, uint32_t, uint32_t, const unsigned char *) override { return 0; }

// The same for what the listing cache and line lookups ask of a debugger.
#define FAKE_DEBUGGER_NEUTRAL_LISTING \
  int frameCount() override { return 0; } \
  QString disassembleOne(uint32_t, int &size, bool &, uint32_t &) override \
  { \
    size = 2; \
    return QString(); \
  } \
  void readTargetMemory(uint32_t, uint32_t, unsigned char *) override {} \
  bool lineStartingAt(uint32_t, QString &, int &) override { return false; } \
  QString symbolAt(uint32_t) override { return QString(); } \
  bool hostShowLabels() override { return false; } \
  bool hostShowSource() override { return false; } \
  QString hostSourceLine(const QString &, int) override { return QString(); } \
  int registerNumber(const QString &) override { return -1; } \
  int lineOfAddress(uint32_t, QString &, QString &) override { return -1; } \
  uint32_t addressOfLine(const QString &, const QString &, int) override { return noAddress; } \
  void deleteBreakpoint(DebuggerBreakpoint *) override {}
