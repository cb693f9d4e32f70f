/*
 * Declares a debugger over a recorded stop, together with the file classes that give it even Thumb
 * function addresses. The file classes form a chain of factory overrides: the cache creates a
 * ThumbElfDwarfFile, which creates a ThumbElfFile, which creates the symbols. Lookups, registers
 * and memory have real answers, whereas running, stepping, breakpoints and exceptions are stubs,
 * as a recording can't move on. Public counters let a test check that opens, summaries and
 * evaluations are balanced.
 */
#pragma once

#include "ElfDwarfDebugger.h"
#include "ElfDwarfDebuggerDwarfExpressionEvaluator.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "ElfDwarfFrame.h"
#include "ElfFile.h"

#include <map>
#include <memory>

class TargetMemoryInterface;

namespace rig
{
class ReferenceState;

// An ELF file whose function symbols read at their even addresses, as the
// processor's debugger has them for Thumb code.
class ThumbElfFile : public ElfFile
{
protected:
  // Every symbol made through this hook is of the type that clears bit 0 of function addresses.
  ElfSymbol *newSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location) override;
};

// Exists to put a ThumbElfFile beneath the DWARF reader, so that symbol lookups through it see the
// even addresses too.
class ThumbElfDwarfFile : public ElfDwarfFile
{
public:
  using ElfDwarfFile::ElfDwarfFile;

protected:
  ElfFile *createElfFile() override { return new ThumbElfFile; }
};

// A cache whose files are ThumbElfDwarfFile objects; without this override the files it opens
// would not have the Thumb symbols.
class ReferenceFiles : public ElfDwarfFiles
{
protected:
  ElfDwarfFile *create(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1,
                       bool dwarfOption2, bool loadBySections) override;
};

// The test debugger of the reference runs: one frame (the stop's), its
// registers from gdb's table, memory from the stop's RAM dump and the
// program image, the CFA from ".debug_frame".  Without a state it answers
// the lookups of a loaded file and has no frame.
class ReferenceDebugger : public ElfDwarfDebugger
{
public:
  // The state is borrowed, not owned, and must outlive the debugger. Passing null gives the mode
  // without a frame.
  explicit ReferenceDebugger(ReferenceState *state = nullptr, bool functionsFromGlobals = false);
  ~ReferenceDebugger() override;

  ReferenceFiles &fileCache() { return cache; }
  // The stop's frame, bound to the first loaded file.
  ElfDwarfFrame *stopFrame();
  // The reference is valid as long as the debugger lives.
  ElfDwarfDebuggerDwarfExpressionEvaluator &dwarf() { return *evaluatorObject; }

  // The first counter falls again in evaluationFinished and is 0 when no evaluation is under way;
  // the second only grows, so a test can tell that an evaluation took place at all.
  void evaluationStarting() override { ++evaluationsRunning; ++evaluationsStarted; }
  void evaluationFinished() override { --evaluationsRunning; }
  uint32_t frameRegister(ElfDwarfFrame *frame, uint32_t number) override;
  uint32_t frameProgramCounter(ElfDwarfFrame *frame) override;
  uint32_t frameStackPointer(ElfDwarfFrame *frame) override;
  uint32_t frameAddress(ElfDwarfFrame *frame) override;
  ElfDwarfFile *openLoadFile(const QString &path, bool loadDebugInformation) override;
  void closeLoadFile(ElfDwarfFile *file) override;
  ObjectFileInterface *newSymbolInformation(ElfDwarfFile *file) override;
  void releaseSymbolInformation(ObjectFileInterface *information) override;
  TargetMemoryInterface *memoryInterface(const QString &space) override;

  int frameCount() override;
  Frame *frame(int index) override;
  // Moving the pc is refused, here and in setPCToLine, because the recorded registers and RAM
  // belong to one place in the program.
  bool setPC(uint32_t, int) override { return false; }
  bool describeFrame(Frame *, QString &, QString &, QString &, int &, uint32_t &, uint32_t &) override;
  bool setPCToLine(const QString &, int, int) override { return false; }
  // Null tells the caller that no breakpoint was made, so deleteBreakpoint has nothing to free.
  DebuggerBreakpoint *setLineBreakpoint(const QString &, const QString &, int, int, bool, int, const QString &,
                                        const QString &) override
  {
    return nullptr;
  }
  DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &, const QString &, const QString &, int, bool,
                                              int, const QString &, const QString &) override
  {
    return nullptr;
  }
  void deleteBreakpoint(DebuggerBreakpoint *) override {}
  bool lineAddressOnTarget(const QString &, const QString &, int, uint32_t &) override { return false; }
  int accessSize(int) override { return 4; }
  QString codeAddressText(uint32_t address) override;
  QString dataAddressText(uint32_t address) override;
  std::set<DebuggerBreakpoint *> refreshTargetState() override { return {}; }
  // The reason, state and flags are constants: the stop is the same for the debugger's whole life.
  QString stopReasonText() override { return QStringLiteral("breakpoint"); }
  int targetState() override { return 2; }
  int targetFlags() override { return 0; }
  void start(int) override {}
  void go() override {}
  void stop() override {}
  void stepInto() override {}
  void stepOver() override {}
  void stepOut(Frame *) override {}
  int poll() override { return 0; }
  int registerNumber(const QString &name) override;
  QString registerName(int number) override;
  uint64_t readRegister(Frame *frame, uint32_t location, int size, bool isRegisterNumber) override;
  void writeRegister(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber) override;
  // One space with an empty name, the same name memoryInterface accepts.
  QStringList memorySpaces() override { return {QString()}; }
  QStringList exceptionGroups() override { return {}; }
  QStringList exceptionNames(const QString &) override { return {}; }
  bool isExceptionEnabled(const QString &) override { return false; }
  void enableException(const QString &, bool) override {}
  QStringList locateRegisterNames() override { return {}; }
  void refreshFrames() override {}
  // Ignored, so the registers remain those copied from the state, apart from writes through
  // writeRegister.
  void setFrameRegisters(const std::vector<uint32_t> &) override {}
  void setFramePC(uint32_t) override {}
  QString disassembleOne(uint32_t, int &size, bool &, uint32_t &) override
  {
    // No text is produced, but the size is set to a Thumb halfword, so a caller that steps by it
    // still advances. The other two outputs are left as the caller had them.
    size = 2;
    return QString();
  }
  void readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer) override;
  bool hostShowLabels() override { return false; }
  bool hostShowSource() override { return false; }
  void hostReportError(const QString &) override {}
  // The path is taken as found, without a search on the host.
  QString hostLocateSourceFile(const QString &path) override { return path; }
  QString hostSourceLine(const QString &, int) override { return QString(); }
  int hostMaximumBacktraceCalls() override { return 16; }

  // Uses of the cache's files by this debugger, and symbol-information
  // objects still alive.
  int openFiles = 0;
  // Raised by newSymbolInformation and lowered by releaseSymbolInformation; 0 means that every
  // summary was handed back.
  int liveSymbolInformation = 0;
  int evaluationsRunning = 0;
  int evaluationsStarted = 0;

private:
  // Null in the mode without a frame, so each use tests it first.
  ReferenceState *state;
  // Declared ahead of the frame and the evaluator, because members are destroyed in reverse order
  // and those two may refer to the cache's files.
  ReferenceFiles cache;
  // Remembers which file to close when a summary is released.
  std::map<ObjectFileInterface *, ElfDwarfFile *> summaryFiles;
  // Empty without a state, which makes every register read 0 and every write a no-op.
  std::vector<uint32_t> registers;
  // Made by the first stopFrame() call that has a state.
  std::unique_ptr<ElfDwarfFrame> frameObject;
  std::unique_ptr<ElfDwarfDebuggerDwarfExpressionEvaluator> evaluatorObject;
};
}
