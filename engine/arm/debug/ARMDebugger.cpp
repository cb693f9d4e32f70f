#include "ARMDebugger.h"

#include "ARMArchitecture.h"
#include "ARMBreakpoint.h"
#include "ARMDwarfExpressionEvaluator.h"
#include "ARMElfSymbol.h"
#include "ARMJumpCalculator.h"
#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "BreakpointRequestFailure.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfCompilationUnit.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfDwarfDebuggerDwarfExpressionEvaluator.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "EvaluationContext.h"
#include "Expression.h"
#include "HException.h"
#include "IdentifierExpression.h"
#include "ScopedIdentifierExpression.h"
#include "Lexer.h"
#include "MemoryDump.h"
#include "MyARMInstructionSetDisassembler.h"
#include "ParserException.h"
#include "TargetInterfaceHelperFunctions.h"
#include "VarInfo.h"

#include <QDir>

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace
{
// Whether a block's [low_pc, high_pc) or one of its DW_AT_ranges holds the
// unit-relative address.
bool blockHolds(const DwarfDebuggingInformationEntry *block, uint32_t address)
{
  uint32_t low = 0, high = 0;
  if (block->pcRange(low, high))
    return low <= address && address < high;
  const DwarfAttribute *ranges = block->findOwnAttribute(Dwarf::DW_AT_ranges);
  if (!ranges || !block->unit())
    return false;
  const DwarfDebuggingInformationEntry *root = block->unit()->unitEntry();
  for (const auto &[b, e] : readRanges(*block->unit(), *ranges, root ? root->lowPc() : 0))
    if (b <= address && address < e)
      return true;
  return false;
}

// Whether a lexical block declares anything: one that does not is no scope
// of its own, its code belongs to the enclosing one.
bool declaresNames(const DwarfDebuggingInformationEntry *block)
{
  for (const DwarfDebuggingInformationEntry *c = block->firstChild(); c; c = c->nextSibling())
    if (c->tag != Dwarf::DW_TAG_lexical_block && c->tag != 0x1d && c->tag != 0x48 && c->tag != 0x4109)
      return true;
  return false;
}

// The innermost scope holding a (file-relative) address: the function, or
// the deepest lexical block with declarations or inlined instance of a
// function within it; null outside every function.
DwarfDebuggingInformationEntry *innermostScope(const DwarfInformation &dwarf, uint32_t address)
{
  DwarfDebuggingInformationEntry *scope = dwarf.functionAt(address);
  DwarfDebuggingInformationEntry *current = scope;
  for (int depth = 0; current && depth < 64; ++depth) {
    DwarfDebuggingInformationEntry *inner = nullptr;
    for (DwarfDebuggingInformationEntry *c = current->firstChild(); c && !inner; c = c->nextSibling())
      if ((c->tag == Dwarf::DW_TAG_lexical_block || c->tag == 0x1d) && blockHolds(c, address))
        inner = c;
    if (!inner)
      break;
    current = inner;
    if (current->tag == 0x1d || declaresNames(current))
      scope = current;
  }
  return scope;
}

const char *const classicNames[] = {"r0",      "r1",       "r2",       "r3",       "r4",       "r5",
                                    "r6",      "r7",       "r8",       "r9",       "r10",      "r11",
                                    "r12",     "r13",      "r14",      "r15",      "cpsr",     "r8_fiq",
                                    "r9_fiq",  "r10_fiq",  "r11_fiq",  "r12_fiq",  "r13_fiq",  "r14_fiq",
                                    "spsr_fiq", "r13_svc", "r14_svc",  "spsr_svc", "r13_abt",  "r14_abt",
                                    "spsr_abt", "r13_irq", "r14_irq",  "spsr_irq", "r13_und",  "r14_und",
                                    "spsr_und", "r13_mon", "r14_mon",  "spsr_mon"};
const char *const mProfileExtra[] = {"xpsr", "sp_main", "sp_process", "cfbp"};

// The chunk of a memory read ends at the next 1 KiB boundary.
constexpr uint32_t chunkSize = 1024;

QString hex(uint32_t value)
{
  return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}
}

ARMDebugger::ARMDebugger(ARMTargetInterface *target, void *helper, int architecture, int coreType, bool bigEndian)
  : ElfDwarfDebugger(target, helper, false), architectureCode(architecture), core(coreType), bigEndian(bigEndian),
    evaluatorObject(std::make_unique<ARMDwarfExpressionEvaluator>(this, bigEndian)),
    disassemblerObject(std::make_unique<MyARMInstructionSetDisassembler>(architecture, coreType))
{
  setEvaluator(evaluatorObject.get());
}

ARMDebugger::~ARMDebugger()
{
  evaluatorObject->setFrame(nullptr);
  evaluatorObject->setLoadFile(nullptr);
}

ARMTargetInterface *ARMDebugger::armTarget() const
{
  // Asked several times for every register read of a debug request: the
  // cast is made again only when the target interface changed.
  TargetInterface *t = targetInterface();
  if (t != castTarget) {
    castTarget = t;
    castARMTarget = dynamic_cast<ARMTargetInterface *>(t);
  }
  return castARMTarget;
}

bool ARMDebugger::isMProfile() const
{
  return isMProfileArchitecture(architectureCode);
}

uint32_t ARMDebugger::liveRegister(int number)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return 0;
  ARMTargetInterfaceRegisters *r = t->registers();
  // r0-r15 and the status register as the current processor mode sees them.
  if (number >= 0 && number <= PSR) {
    r->readRegister(16);
    if (number >= 8 && number <= 14)
      r->readRegister(r->bankedNumber(number) >= 0 ? r->bankedNumber(number) : number);
    return r->registerValue(number);
  }
  return r->readRegister(number);
}

void ARMDebugger::writeLiveRegister(int number, uint32_t value)
{
  ARMTargetInterfaceRegisters *r = armTarget()->registers();
  const int banked = number >= 0 && number <= 14 ? r->bankedNumber(number) : -1;
  r->writeRegister(banked >= 0 ? banked : number, value);
}

bool ARMDebugger::readWord(uint32_t address, uint32_t &value)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return false;
  try {
    return t->readUint32s(address, 1, &value);
  } catch (const HException &) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Run control

bool ARMDebugger::start(const QString &startAddress, bool hold)
{
  ARMTargetInterface *t = armTarget();
  callStack.clear();
  evaluatorObject->setFrame(nullptr);
  if (!t)
    return false;
  uint32_t address = noAddress;
  if (startAddress.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    bool ok = false;
    address = startAddress.mid(2).toUInt(&ok, 16);
    if (!ok)
      address = noAddress;
  } else if (ARMElfSymbol *s = findSymbol(startAddress)) {
    address = s->value() | (s->isThumb() ? 1u : 0u);
  }
  if (address == noAddress) {
    if (isMProfile()) {
      uint32_t table = 0, stack = 0, reset = 0;
      // The low seven bits of the offset register read as zero; a target
      // that does not model the register answers something else.
      if (!readWord(0xE000ED08u, table) || (table & 0x7F))
        table = 0;
      readWord(table, stack);
      readWord(table + 4, reset);
      writeLiveRegister(SP, stack);
      address = reset;
    } else {
      address = 0;
    }
  }
  cancelStepping();
  ARMTargetInterfaceRegisters *r = t->registers();
  const uint32_t thumbBit = r->hasARMState() ? 0x20u : 0x01000000u;
  const uint32_t psr = r->readRegister(PSR);
  r->writeRegister(PSR, (address & 1) ? psr | thumbBit : psr & ~thumbBit);
  r->writeRegister(PC, address & ~1u);
  t->setKWNControlBlock(false, 0);
  if (!hold && !t->findBreakpoint(address & ~1u, 1)) {
    go();
    return true;
  }
  return buildCallStack();
}

void ARMDebugger::start(int mode)
{
  start(QString(), mode != 0);
}

void ARMDebugger::attach()
{
  evaluatorObject->setFrame(nullptr);
  if (ARMTargetInterface *t = armTarget())
    t->attach();
  startupCompleted();
}

bool ARMDebugger::startupCompleted()
{
  if (ARMTargetInterface *t = armTarget())
    t->refreshSoftwareBreakpoints();
  return enableDebugOperations(true);
}

void ARMDebugger::stop()
{
  stopWasRequested = true;
  cancelStepping();
  if (ARMTargetInterface *t = armTarget())
    t->stop();
  // The disassembler keeps its architecture and core: later listings of
  // this session still decode the core's instructions.
}

void ARMDebugger::go()
{
  stopWasRequested = false;
  resume(true);
}

bool ARMDebugger::atSemihostingCall(uint32_t pc)
{
  ARMTargetInterface *t = armTarget();
  if (!t || (pc & 1) || t->findBreakpoint(pc, 1))
    return false;
  // Thumb state: the T bit of an M-profile xPSR (24) or of a CPSR (5).
  const uint32_t psr = liveRegister(PSR);
  if (!(psr & (1u << 24)) && !(psr & 0x20))
    return false;
  unsigned char code[2] = {0, 0};
  if (!readMemoryBlock(pc, 2, code))
    return false;
  return code[0] == 0xAB && code[1] == 0xBE;
}

bool ARMDebugger::skipProgramBreakpoint()
{
  // A BKPT of the program's own (not a breakpoint of the debugger's) would
  // stop the program again at once: a run or a step from its stop starts
  // past it.
  ARMTargetInterface *t = armTarget();
  const uint32_t pc = liveRegister(PC);
  if (t->findBreakpoint(pc, 1))
    return false;
  // (BKPT 9 is the debug I/O trap, served where the program stops on it.)
  const bool thumb = t->registers()->isThumbState();
  try {
    if (thumb) {
      const uint32_t instruction = t->peekUint16(pc);
      if ((instruction & 0xFF00u) == 0xBE00u && instruction != 0xBE09u) {
        writeLiveRegister(PC, pc + 2);
        return true;
      }
    } else {
      const uint32_t instruction = t->peekUint32(pc);
      if ((instruction & 0xFFF000F0u) == 0xE1200070u && instruction != 0xE1200079u) {
        writeLiveRegister(PC, pc + 4);
        return true;
      }
    }
  } catch (const HException &) {
    // No code to read at PC: the run starts there and stops as it will.
  }
  return false;
}

void ARMDebugger::resume(bool steppingAllowed)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return;
  // Run on from a semihosting call and the core halts on it again at once:
  // the program stays stopped there (the stop says why).  Any other BKPT of
  // the program's own is stepped over.
  if (atSemihostingCall(liveRegister(PC))) {
    cancelStepping();
    return;
  }
  skipProgramBreakpoint();
  if (steppingAllowed && stepping != notStepping) {
    const uint32_t pc = liveRegister(PC);
    std::vector<unsigned char> code;
    const uint32_t length = rangeLast >= pc ? rangeLast - pc + 4 : 4;
    code.resize(length);
    if (!readMemoryBlock(pc, length, code.data()))
      readImageBytes(pc, length, code.data());
    try {
      ARMFrame *frame0 = armFrame(0);
      if (!frame0 || frame0->pc() != pc) {
        buildCallStack();
        frame0 = armFrame(0);
      }
      placeStepBreakpoints(frame0, pc, rangeLast, code, stepping == steppingInto);
    } catch (const DebuggerBreakpointFailure &) {
      deleteTemporaryBreakpoints();
      cancelStepping();
      throw;
    }
  }
  // A breakpoint at the PC would stop the run at once: step past it first;
  // when that step lands on a breakpoint the target stays stopped there.
  if (t->findBreakpoint(liveRegister(PC), 1)) {
    t->step(0, 0);
    if (t->findBreakpoint(liveRegister(PC), 1))
      return;
  }
  t->go();
}

int ARMDebugger::poll()
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return 0;
  int stopped = 0, dataPending = 0;
  t->isStopped(&stopped, &dataPending);
  int result = 0;
  if (stopped) {
    if (debugIOMode == breakpointDebugIO && serveDebugTrap() == trapRunsOn)
      return 0;
    deleteTemporaryBreakpoints();
    const uint32_t pc = liveRegister(PC);
    bool hitUserBreakpoint = false;
    for (ARMBreakpoint *b : t->breakpointHits())
      if (!b->isTemporary())
        hitUserBreakpoint = true;
    if (!hitUserBreakpoint && stepGoesOn(pc)) {
      try {
        resume(true);
        return 0;
      } catch (const DebuggerBreakpointFailure &failure) {
        hostReportError(QString::fromStdString(failure.message));
      }
    }
    cancelStepping();
    buildCallStack();
    if (atSemihostingCall(pc))
      hostReportError(QStringLiteral("The program stopped at a semihosting call (bkpt 0xab at 0x%1), which this "
                                     "target does not serve; it cannot run on from here. Build it with the debug "
                                     "I/O library (as the example's hello_debugio is) to run it here.")
                        .arg(pc, 8, 16, QLatin1Char('0')));
    result = 1;
  } else if (debugIOMode == dccDebugIO && dataPending) {
    serveDCCDebugOperation();
  } else if (debugIOMode == memoryPollDebugIO && !startupCompletionBreakpoint()) {
    serveMemoryPollDebugOperation();
  }
  pollRealTimeTransfer();
  return result;
}

void ARMDebugger::endSession(int detachArgument)
{
  clearDisassemblyCache();
  clearExecutionCounts();
  defaultInstructionSet = ARMState;
  cancelStepping();
  evaluatorObject->setFrame(nullptr);
  ARMTargetInterface *t = armTarget();
  if (t && t->isConnected()) {
    try {
      enableDebugOperations(false);
      t->liftTemporaryBreakpoints();
      if (detachArgument != 0) {
        // The program goes on by itself: nothing of the debugger may stop
        // it again, so every breakpoint leaves the target before it runs.
        t->clearBreakpoints();
        if (t->isStopped())
          t->go();
      } else if (!t->isStopped()) {
        t->stop();
      }
    } catch (...) {
      t->clearBreakpoints();
      throw;
    }
  }
  enableFlagAddress = 0;
  callStack.clear();
  chains.clear();
  breakpointSet.clear();
}

// ---------------------------------------------------------------------------
// Stepping

void ARMDebugger::cancelStepping()
{
  stepping = notStepping;
  rangeFirst = rangeLast = 0;
}

bool ARMDebugger::stepGoesOn(uint32_t pc)
{
  if (stepping == notStepping || instructionStepping)
    return false;
  auto inRange = [&] { return pc >= rangeFirst && pc <= rangeLast; };
  if (!inRange()) {
    // A line whose code the line table splits into several rows: going
    // forward into another row of the same line continues the step.
    Position p;
    if (positionOf(pc, p) && p.line == stepLine && p.sourceFile == stepFile && pc > rangeLast &&
        p.first != noAddress && p.last != noAddress && p.first <= pc && pc <= p.last) {
      rangeFirst = p.first;
      rangeLast = p.last;
    }
  }
  if (stepping == steppingInto && !inRange()) {
    Position p;
    if (!positionOf(pc, p)) {
      // A step into that reaches code without line information (an
      // interworking or long-branch veneer) goes on through it.
      if (stubSteps < maximumStubSteps) {
        ++stubSteps;
        rangeFirst = rangeLast = pc;
      }
    } else if (const uint32_t body = functionBreakpointAddress(pc) & ~1u; body > pc) {
      // Into a function built without optimisation: its body starts past
      // the prologue, where a breakpoint on the function stops.
      rangeFirst = pc;
      rangeLast = body - 1;
    } else if (isPrologueStatement(pc, p)) {
      // Into a function: its first statement is the body's, past the
      // prologue that the line of its opening brace covers.
      rangeFirst = p.first;
      rangeLast = p.last;
      stepLine = p.line;
      stepFile = p.sourceFile;
    }
  }
  if (!inRange()) {
    // A statement step ends at the start of a statement: one that comes
    // back into the middle of its caller's statement (a return) finishes
    // that statement first.
    Position p;
    if (positionOf(pc, p) && p.first != noAddress && p.last != noAddress && p.first < pc && pc <= p.last) {
      rangeFirst = p.first;
      rangeLast = p.last;
      stepLine = p.line;
      stepFile = p.sourceFile;
    }
  }
  return inRange();
}

bool ARMDebugger::isPrologueStatement(uint32_t pc, const Position &position)
{
  if (!position.file || !position.file->dwarfInformation() || position.first != pc || position.last == noAddress)
    return false;
  DwarfDebuggingInformationEntry *function = position.file->dwarfInformation()->functionAt(pc);
  DwarfAttribute declared;
  if (!function || function->lowPc() != pc || !function->ownAttribute(Dwarf::DW_AT_decl_line, declared))
    return false;
  // The entry's statement is the prologue when it carries the line of the
  // declaration or of the brace after it; optimised code gives the entry
  // address the first body line instead.
  const int line = int(declared.unsignedValue());
  Position next;
  return position.line <= line + 1 && positionOf(position.last + 1, next) && next.line != position.line &&
         next.function == position.function;
}

ARMBreakpoint *ARMDebugger::setTemporaryBreakpoint(uint32_t address, bool armState)
{
  ARMTargetInterface *t = armTarget();
  bool flash = false;
  const bool hardware = t->needsHardwareBreakpoint(address, true, flash);
  const int flags = ARMBreakpoint::execution | ARMBreakpoint::temporary | (armState ? ARMBreakpoint::armState : 0);
  return t->setBreakpoint(address & ~1u, 1, 0, 0xFFFFFFFFu, 0, flags, hardware);
}

void ARMDebugger::deleteTemporaryBreakpoints()
{
  if (ARMTargetInterface *t = armTarget())
    t->liftTemporaryBreakpoints();
}

void ARMDebugger::placeStepBreakpoints(ARMFrame *frame0, uint32_t pc, uint32_t rangeEnd,
                                       const std::vector<unsigned char> &code, bool followCalls)
{
  ARMTargetInterface *t = armTarget();
  if (!t || !frame0)
    return;
  const bool thumb = frame0->isThumb();
  ARMRegisters registers(!isMProfile());
  loadFrameRegisters(frame0, registers);
  ARMJumpCalculator calculator(t);
  auto unit = [&](uint32_t address, int bytes) -> uint32_t {
    const uint32_t offset = address - pc;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const uint32_t byte = offset + uint32_t(i) < code.size() ? code[offset + uint32_t(i)] : 0;
      value |= bigEndian ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
    }
    return value;
  };
  uint32_t previous = 0;
  bool havePrevious = false;
  uint32_t address = pc;
  while (address <= rangeEnd && address - pc < code.size()) {
    const int width = thumb ? 2 : 4;
    uint32_t instruction = unit(address, width);
    bool pcWritten = false, pendingHalf = false;
    uint32_t destination = 0;
    int state = thumb ? ThumbState : ARMState;
    const bool first = address == pc;
    bool transfers = calculator.calculateJump(&registers, address, instruction, first, followCalls, pcWritten,
                                              destination, state, pendingHalf);
    int size = width;
    if (pendingHalf) {
      const uint32_t second = unit(address + 2, 2);
      transfers = calculator.calculateJump(&registers, address, second, first, followCalls, pcWritten, destination,
                                           state, pendingHalf);
      instruction = (instruction << 16) | second;
      size = 4;
    }
    const bool oldStyleCall = havePrevious && !followCalls &&
                              (thumb ? previous == 0x46FEu : previous == 0xE1A0E00Fu);
    // A supervisor call returns to the next instruction as a call does:
    // stepping over it does not stop in its handler.
    const bool supervisorCall = !followCalls && (thumb ? size == 2 && (instruction & 0xFF00u) == 0xDF00u
                                                       : (instruction & 0x0F000000u) == 0x0F000000u &&
                                                             (instruction >> 28) != 0xFu);
    havePrevious = true;
    previous = instruction;
    // An examined instruction that does not write the PC goes on to the
    // next one (a call stepped over returns there).
    if (!transfers || oldStyleCall || supervisorCall || (first && !pcWritten)) {
      address += uint32_t(size);
      continue;
    }
    if (pcWritten) {
      if (isMProfile() && (destination | 1u) == 0xFEFFFFFFu) {
        // A secure function return (from Non-secure code called by a
        // BLXNS): the return address is the word on the Secure stack that
        // the Secure CONTROL's SPSEL selects (bit 1 of CONTROL, kept in
        // the top byte of register 28).
        const bool processStack = (t->registers()->readRegister(secureControl) & 0x02000000u) != 0;
        uint32_t stacked = 0;
        readWord(t->registers()->readRegister(processStack ? secureProcessSP : secureMainSP), stacked);
        destination = stacked;
        state = ThumbState;
      } else if (isMProfile() && (destination & 0xFF000000u) == 0xFF000000u) {
        // An exception return: the stacked return address.
        const uint32_t stack = (destination & 0xF) == 0xC ? t->registers()->readRegister(spProcess)
                                                           : calculator.stackPointerValue();
        uint32_t stacked = 0;
        readWord(stack + 24, stacked);
        destination = stacked;
        state = ThumbState;
      } else if (isMProfile()) {
        // A secure gateway veneer: its SG is passed over and the stop is
        // at the branch after it.
        uint32_t word = 0;
        if (readWord(destination & ~1u, word) && word == 0xE97FE97Fu)
          destination += 4;
      }
      setTemporaryBreakpoint(destination & ~1u, state != ThumbState);
    } else {
      setTemporaryBreakpoint(address, !thumb);
    }
    return;
  }
  setTemporaryBreakpoint(address, !thumb);
}

void ARMDebugger::beginStep(bool instructionLevel, bool stepIntoCalls)
{
  // A step from a stop at the program's own BKPT steps past it and no
  // further: the target stays stopped, and the next poll reports the stop.
  if (armTarget() && skipProgramBreakpoint()) {
    cancelStepping();
    buildCallStack();
    return;
  }
  buildCallStack();
  const uint32_t pc = liveRegister(PC);
  rangeFirst = rangeLast = pc;
  instructionStepping = instructionLevel;
  stubSteps = 0;
  stepLine = -1;
  if (!instructionLevel) {
    Position p;
    if (positionOf(pc, p) && p.first != noAddress && p.last != noAddress && p.first <= pc && pc <= p.last) {
      rangeFirst = p.first;
      rangeLast = p.last;
      stepLine = p.line;
      stepFile = p.sourceFile;
    }
  }
  stepping = stepIntoCalls ? steppingInto : steppingOver;
  go();
}

void ARMDebugger::stepInto(bool instructionLevel)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return;
  if (instructionLevel && hostStepUsingHardwareStep()) {
    if (skipProgramBreakpoint())
      buildCallStack();
    else
      t->step(0, 0);
    return;
  }
  beginStep(instructionLevel, true);
}

void ARMDebugger::stepOver(bool instructionLevel)
{
  if (!armTarget())
    return;
  beginStep(instructionLevel, false);
}

void ARMDebugger::stepOut(Frame *frame)
{
  ARMTargetInterface *t = armTarget();
  auto *f = dynamic_cast<ARMFrame *>(frame);
  if (!t || !f)
    return;
  // The frame's PC is its call instruction.
  const uint32_t pc = f->pc();
  uint32_t back = 0;
  const bool arm = instructionSetAt(pc) == ARMState;
  if (arm) {
    back = pc + 4;
  } else {
    uint16_t next = 0;
    readImageHalfwords(pc + 2, 1, &next);
    back = (next & 0xE800u) == 0xE800u ? pc + 4 : pc + 2;
  }
  try {
    setTemporaryBreakpoint(back, arm);
  } catch (const DebuggerBreakpointFailure &failure) {
    deleteTemporaryBreakpoints();
    throw DebuggerBreakpointFailure("Cannot stepout: " + failure.message);
  }
  stopWasRequested = false;
  resume(false);
}

// ---------------------------------------------------------------------------
// Registers

int ARMDebugger::registerNumber(const QString &name)
{
  const QString n = name.toLower();
  if (n == QLatin1String("sp"))
    return SP;
  if (n == QLatin1String("lr"))
    return LR;
  if (n == QLatin1String("pc"))
    return PC;
  for (int i = 0; i < 16; ++i)
    if (n == QLatin1String(classicNames[i]))
      return i;
  if (isMProfile()) {
    for (int i = 0; i < 4; ++i)
      if (n == QLatin1String(mProfileExtra[i]))
        return PSR + i;
    return unknownRegister;
  }
  for (int i = 16; i < 40; ++i)
    if (n == QLatin1String(classicNames[i]))
      return i;
  return unknownRegister;
}

QString ARMDebugger::registerName(int number)
{
  if (number < 0 || number >= 40)
    return QStringLiteral("unknown");
  if (number < 16)
    return QLatin1String(classicNames[number]);
  if (isMProfile())
    return number < 20 ? QLatin1String(mProfileExtra[number - 16]) : QStringLiteral("unknown");
  return QLatin1String(classicNames[number]);
}

QStringList ARMDebugger::registerNames()
{
  QStringList names;
  for (int i = 0; i <= PSR; ++i)
    names << registerName(i);
  return names;
}

bool ARMDebugger::readRegisterValue(Frame *frame, uint32_t location, int size, bool isRegisterNumber, uint64_t &value)
{
  ARMTargetInterface *t = armTarget();
  if (!isRegisterNumber) {
    if (!t)
      return false;
    try {
      switch (size) {
      case 0:
      case 4: {
        uint32_t v = 0;
        if (!t->readUint32s(location, 1, &v))
          return false;
        value = v;
        return true;
      }
      case 2: {
        uint16_t v = 0;
        if (!t->readUint16s(location, 1, &v))
          return false;
        value = v;
        return true;
      }
      case 1: {
        unsigned char v = 0;
        if (!t->readBytes(location, 1, &v))
          return false;
        value = v;
        return true;
      }
      default:
        return false;
      }
    } catch (const HException &) {
      return false;
    }
  }
  if ((location & 0xEE000000u) == 0xEE000000u) {
    uint32_t v = 0;
    if (!t || !t->readCoprocessor(int((location >> 8) & 0xF), int((location >> 21) & 7), int((location >> 5) & 7),
                                  int((location >> 16) & 0xF), int(location & 0xF), v))
      return false;
    value = v;
    return true;
  }
  if ((location & 0xEC000000u) == 0xEC000000u) {
    uint32_t v[2] = {0, 0};
    if (!t || !t->readCoprocessor64(int((location >> 8) & 0xF), int((location >> 4) & 0xF), int(location & 0xF), v))
      return false;
    value = uint64_t(v[0]) | (uint64_t(v[1]) << 32);
    return true;
  }
  if (location >= 100) {
    auto *f = dynamic_cast<ARMFrame *>(frame);
    if (!f)
      return false;
    value = f->reg(int(location - 100));
    return true;
  }
  if (!t)
    return false;
  // In a caller's frame r0-r15 and the status register are those its
  // unwinding gives (the registers the callees saved, its sp, and as pc
  // the return address: the frame itself stands at its call); a register
  // the unwinding knows nothing of has the value it has now.
  if (auto *f = dynamic_cast<ARMFrame *>(frame); f && location < uint32_t(ARMFrame::registerCount) &&
                                                  f->isKnown(int(location)) && f != armFrame(0)) {
    value = f->reg(int(location));
    if (location == PC)
      value += uint32_t(f->callLength());
    return true;
  }
  value = liveRegister(int(location));
  return true;
}

bool ARMDebugger::writeRegisterValue(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber)
{
  ARMTargetInterface *t = armTarget();
  if (!isRegisterNumber) {
    if (!t)
      return false;
    switch (size) {
    case 0:
    case 4:
      t->pokeUint32(location, uint32_t(value));
      return true;
    case 2:
      t->pokeUint16(location, unsigned(value & 0xFFFF));
      return true;
    case 1:
      t->pokeUint8(location, unsigned(value & 0xFF));
      return true;
    default:
      return false;
    }
  }
  if ((location & 0xEE000000u) == 0xEE000000u)
    return t && t->writeCoprocessor(int((location >> 8) & 0xF), int((location >> 21) & 7), int((location >> 5) & 7),
                                    int((location >> 16) & 0xF), int(location & 0xF), uint32_t(value));
  if ((location & 0xEC000000u) == 0xEC000000u)
    return t && t->writeCoprocessor64(int((location >> 8) & 0xF), int((location >> 4) & 0xF), int(location & 0xF),
                                      uint32_t(value), uint32_t(value >> 32));
  if (location >= 100) {
    auto *f = dynamic_cast<ARMFrame *>(frame);
    if (!f)
      return false;
    f->setReg(int(location - 100), uint32_t(value));
    return true;
  }
  if (!t)
    return false;
  writeLiveRegister(int(location), uint32_t(value));
  return true;
}

uint64_t ARMDebugger::readRegister(Frame *frame, uint32_t location, int size, bool isRegisterNumber)
{
  uint64_t value = 0;
  if (!readRegisterValue(frame, location, size, isRegisterNumber, value))
    return 0xFEFEFEFEu;
  return value;
}

void ARMDebugger::writeRegister(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber)
{
  writeRegisterValue(frame, location, size, value, isRegisterNumber);
}

// ---------------------------------------------------------------------------
// Memory

TargetMemoryInterface *ARMDebugger::memoryInterface(const QString &)
{
  return targetMemoryInterface();
}

TargetMemoryInterface *ARMDebugger::targetMemoryInterface()
{
  ARMTargetInterface *t = armTarget();
  return t ? static_cast<TargetMemoryInterface *>(t) : nullptr;
}

void ARMDebugger::readMemory(const QString &, uint32_t address, uint32_t length, int width, bool sized,
                             MemoryDump *receiver)
{
  ARMTargetInterface *t = armTarget();
  if (!t || !receiver || (width != 1 && width != 2 && width != 4))
    return;
  const uint32_t e = uint32_t(width);
  uint32_t start = address;
  if (sized)
    start &= ~(e - 1);
  const uint32_t count = uint32_t((uint64_t(length) + e - 1) / e);
  uint32_t dumpCount = count;
  receiver->beginDump(start, t->hexDigitCount(), width, dumpCount);
  const uint64_t end = uint64_t(start) + uint64_t(count) * e;
  const bool big = t->isBigEndian();
  std::vector<unsigned char> bytes;
  for (uint64_t at = start; at < end;) {
    uint64_t chunk = std::min<uint64_t>(chunkSize - (at % chunkSize), end - at);
    // Whole elements only.
    if (chunk % e && chunk > e)
      chunk -= chunk % e;
    else if (chunk < e)
      chunk = e;
    const uint32_t a = uint32_t(at);
    const uint32_t n = uint32_t(chunk / e);
    try {
      if (sized && e == 2) {
        std::vector<uint16_t> v(n);
        if (t->readUint16s(a, n, v.data()))
          for (uint32_t i = 0; i < n; ++i)
            receiver->dumpValue(a + 2 * i, v[i]);
      } else if (sized && e == 4) {
        std::vector<uint32_t> v(n);
        if (t->readUint32s(a, n, v.data()))
          for (uint32_t i = 0; i < n; ++i)
            receiver->dumpValue(a + 4 * i, v[i]);
      } else {
        bytes.assign(size_t(chunk), 0);
        if (t->readBytes(a, uint32_t(chunk), bytes.data()))
          for (uint32_t i = 0; i < n; ++i) {
            uint64_t value = 0;
            for (uint32_t b = 0; b < e; ++b)
              value |= uint64_t(bytes[i * e + b]) << (8 * (big ? e - 1 - b : b));
            receiver->dumpValue(a + i * e, value);
          }
      }
    } catch (const HException &) {
      // The chunk stays unset; the rest is read.
    }
    at += chunk;
  }
}

bool ARMDebugger::readMemoryBlock(uint32_t address, uint32_t length, unsigned char *buffer)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return false;
  try {
    return t->readBytes(address, length, buffer);
  } catch (const HException &) {
    return false;
  }
}

bool ARMDebugger::writeMemoryBlock(uint32_t address, uint32_t length, const unsigned char *bytes)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return false;
  try {
    t->writeBytes(address, length, bytes);
  } catch (const HException &e) {
    hostReportError(QString::fromStdString(e.text()));
    return false;
  }
  // The write is only claimed when the memory holds it afterwards.
  std::vector<unsigned char> check(length);
  if (length && (!readMemoryBlock(address, length, check.data()) || std::memcmp(check.data(), bytes, length) != 0)) {
    hostReportError(QStringLiteral("Cannot write memory at ") + hex(address));
    return false;
  }
  return true;
}

uint32_t ARMDebugger::writeBytes(const QString &, uint32_t address, uint32_t length, const unsigned char *bytes)
{
  return writeMemoryBlock(address, length, bytes) ? length : 0;
}

void ARMDebugger::readMemoryFilled(uint32_t address, uint32_t length, unsigned char *buffer)
{
  if (!readMemoryBlock(address, length, buffer))
    std::memset(buffer, 0xFE, length);
}

void ARMDebugger::readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer)
{
  readMemoryFilled(address, length, buffer);
}

// ---------------------------------------------------------------------------
// Instruction sets, exceptions and vector catch

QStringList ARMDebugger::instructionSetModes()
{
  if (isMProfile())
    return {};
  return {QStringLiteral("ARM"), QStringLiteral("Thumb")};
}

void ARMDebugger::setInstructionSetMode(const QString &name)
{
  defaultInstructionSet = name == QLatin1String("ARM") ? ARMState : ThumbState;
}

QString ARMDebugger::instructionSetMode()
{
  return defaultInstructionSet == ARMState ? QStringLiteral("ARM") : QStringLiteral("Thumb");
}

int ARMDebugger::instructionSetAt(uint32_t address)
{
  if (isMProfile() || (address & 3))
    return ThumbState;
  if (ElfDwarfFile *file = loadFileAt(address)) {
    ElfFile *elf = file->elfFile();
    if (ElfSymbol *nearest = elf ? elf->functionSymbolAt(address, true, false) : nullptr) {
      std::vector<ElfSymbol *> list;
      if (elf->symbolsAtAddress(nearest->value(), list)) {
        for (ElfSymbol *s : list)
          if (auto *a = dynamic_cast<ARMElfSymbol *>(s))
            if (a->isThumb())
              return ThumbState;
        return ARMState;
      }
    }
  }
  return defaultInstructionSet;
}

const std::vector<ARMDebugger::ExceptionEntry> *ARMDebugger::exceptionList()
{
  static const std::vector<ExceptionEntry> arm = {{"Reset", 0}, {"Undef", 1}, {"SWI", 2}, {"P_Abort", 3},
                                                  {"D_Abort", 4}, {"IRQ", 6}, {"FIQ", 7}};
  static const std::vector<ExceptionEntry> v6m = {{"Reset", 0}, {"HardFault", 10}};
  static const std::vector<ExceptionEntry> v7m = {{"Reset", 0},
                                                  {"MemManage", 4},
                                                  {"UsageFault_Coprocessor", 5},
                                                  {"UsageFault_CheckingError", 6},
                                                  {"UsageFault_StateError", 7},
                                                  {"BusFault", 8},
                                                  {"ExceptionEntryReturnFault", 9},
                                                  {"HardFault", 10}};
  ARMTargetInterface *t = armTarget();
  if (!t)
    return nullptr;
  switch (t->profile()) {
  case 0:
    return &arm;
  case 1:
    return &v6m;
  case 2:
    return &v7m;
  default:
    return nullptr;
  }
}

QStringList ARMDebugger::exceptionGroups()
{
  ARMTargetInterface *t = armTarget();
  if (!t || !exceptionList())
    return {};
  static const char *const groups[] = {"ARM Exceptions", "V6M Exceptions", "V7M Exceptions"};
  return {QLatin1String(groups[t->profile()])};
}

QStringList ARMDebugger::exceptionNames(const QString &)
{
  QStringList names;
  if (const auto *list = exceptionList())
    for (const ExceptionEntry &e : *list)
      names << QLatin1String(e.name);
  return names;
}

bool ARMDebugger::isExceptionEnabled(const QString &name)
{
  if (const auto *list = exceptionList())
    for (const ExceptionEntry &e : *list)
      if (name == QLatin1String(e.name))
        return (armTarget()->vectorCatchMask() >> e.bit) & 1;
  return false;
}

void ARMDebugger::enableException(const QString &name, bool enabled)
{
  const auto *list = exceptionList();
  if (!list)
    return;
  for (const ExceptionEntry &e : *list)
    if (name == QLatin1String(e.name)) {
      uint32_t mask = armTarget()->vectorCatchMask();
      mask = enabled ? mask | (1u << e.bit) : mask & ~(1u << e.bit);
      armTarget()->setVectorCatch(mask);
      return;
    }
}

QString ARMDebugger::stopException()
{
  const auto *list = exceptionList();
  if (!list)
    return QString();
  const uint32_t status = armTarget()->vectorCatchCause();
  for (const ExceptionEntry &e : *list)
    if ((status >> e.bit) & 1)
      return QLatin1String(e.name);
  return QString();
}

QString ARMDebugger::exceptionName(int number)
{
  const bool mCore = (core >= 13 && core <= 18) || core == 26 || core == 27;
  if (!mCore) {
    static const char *const classic[] = {"None", "HaltingDebug", "SMC", "HypMode", "AsyncDataAbort", "Jazelle",
                                          "Unknown", "Unknown", "Reset", "Undef", "SVC", "PrefetchAbort",
                                          "SyncDataAbort", "GenericException", "IRQ", "FIQ"};
    return number >= 0 && number < 16 ? QLatin1String(classic[number]) : QStringLiteral("Unknown");
  }
  static const char *const fixed[] = {"Execution", "Reset", "NMI", "HardFault", "MemManage", "BusFault",
                                      "UsageFault", nullptr, nullptr, nullptr, nullptr, "SVCall",
                                      "DebugMonitor", nullptr, "PendSV", "SysTick"};
  if (number == -1)
    return QStringLiteral("Exception");
  if (number >= 0 && number < 16 && fixed[number])
    return QLatin1String(fixed[number]);
  auto it = exceptionNamesByNumber.find(number);
  if (it != exceptionNamesByNumber.end())
    return it->second;
  if (exceptionNamesByNumber.empty() && (!readWord(0xE000ED08u, vectorTable) || (vectorTable & 0x7F)))
    vectorTable = 0;
  QString name;
  uint32_t handler = 0;
  if (number >= 0 && readWord(vectorTable + 4 * uint32_t(number), handler)) {
    handler &= ~1u;
    if (ElfDwarfFile *file = loadFileAt(handler))
      if (ElfSymbol *s = file->elfFile()->functionSymbolAt(handler, false, false))
        name = s->name();
  }
  if (name.isEmpty())
    name = QStringLiteral("ExtIRQ ") + QString::number(number);
  exceptionNamesByNumber[number] = name;
  return name;
}

// ---------------------------------------------------------------------------
// Breakpoints

QStringList ARMDebugger::breakpointAccessTypes()
{
  return {QStringLiteral("Execute"), QStringLiteral("Read"), QStringLiteral("Write"), QStringLiteral("Read/Write")};
}

QStringList ARMDebugger::breakpointActions()
{
  QStringList actions{QStringLiteral("Stop")};
  ARMTargetInterface *t = armTarget();
  const unsigned supported = t ? t->supportedTraceActions() : 0;
  static const char *const trace[] = {"Trace Include", "Trace Exclude", "Trace Start", "Trace Stop", "Trace Data"};
  for (int i = 0; i < 5; ++i)
    if (supported & (0x10000u << i))
      actions << QLatin1String(trace[i]);
  return actions;
}

QStringList ARMDebugger::breakpointCounterTypes()
{
  return {QStringLiteral("Any")};
}

namespace {
// Whether a symbol at the address lies in a section of instructions.
bool codeLabelAt(const ElfFile &elf, uint32_t address)
{
  std::vector<ElfSymbol *> symbols;
  if (!elf.symbolsAtAddress(address, symbols))
    return false;
  for (const ElfSymbol *symbol : symbols) {
    if (symbol->value() != address)
      continue;
    const ElfSection *in = elf.section(symbol->entry().st_shndx);
    if (in && (in->header().sh_flags & Elf::SHF_EXECINSTR))
      return true;
  }
  return false;
}
} // namespace

ARMBreakpoint *ARMDebugger::makeBreakpoint(bool symbolSized, int accessType, uint32_t address, uint32_t length,
                                           uint32_t value, uint32_t mask, bool temporary, int count, bool hardware,
                                           const QString &action, bool outsideRange)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    throw DebuggerBreakpointFailure("No target connected");
  ElfDwarfFile *file = loadFileAt(address);
  if (symbolSized && file && file->elfFile()) {
    bool isFunction = false;
    uint32_t extent = length;
    ElfFile *elf = file->elfFile();
    if (ElfSymbol *object = elf->objectSymbolAt(address, false)) {
      (void)object;
      accessType = 1;
    } else if (ElfSymbol *function = elf->functionSymbolAt(address, false, false)) {
      accessType = 0;
      length = (action == QLatin1String("Trace Include") || action == QLatin1String("Trace Exclude"))
                   ? function->entry().st_size
                   : 1;
    } else if (codeLabelAt(*elf, address)) {
      // An untyped label in code (an assembler label): a stop there, as
      // on a function.
      accessType = 0;
      length = 1;
    } else if (elf->symbolExtent(address, isFunction, extent)) {
      accessType = isFunction ? 0 : 1;
    }
  }
  if ((!symbolSized || !file) && accessType == 0 && length == 0)
    length = 1;
  int flags = 0;
  switch (accessType) {
  case 0: {
    flags = ARMBreakpoint::execution | (temporary ? ARMBreakpoint::temporary : 0) |
            (instructionSetAt(address) == ARMState ? ARMBreakpoint::armState : 0);
    if (!hardware && length <= 1) {
      bool flash = false;
      hardware = t->needsHardwareBreakpoint(address, true, flash);
      if (flash)
        flags |= 0x40;
    } else {
      hardware = true;
    }
    break;
  }
  case 1:
    flags = 0x10;
    hardware = true;
    break;
  case 2:
    flags = 0x8;
    hardware = true;
    break;
  case 3:
    flags = 0x18;
    hardware = true;
    break;
  default:
    throw DebuggerBreakpointFailure("Unsupported breakpoint type");
  }
  if (accessType != 0 && temporary)
    flags |= ARMBreakpoint::temporary;
  if (outsideRange) {
    if (accessType == 0)
      throw DebuggerBreakpointFailure("Unsupported breakpoint operation");
    flags |= ARMBreakpoint::invertedRange;
  }
  static const std::pair<const char *, int> actionBits[] = {
      {"Set Chain", 0x80},       {"Stop (When Chain Set)", 0x100}, {"Trace Include", 0x10000},
      {"Trace Exclude", 0x20000}, {"Trace Start", 0x40000},         {"Trace Stop", 0x80000},
      {"Trace Data", 0x100000}};
  for (const auto &a : actionBits)
    if (action == QLatin1String(a.first)) {
      flags |= a.second;
      break;
    }
  return t->setBreakpoint(address, length, value, mask, count, flags, hardware);
}

QString ARMDebugger::lineTableFileNamed(const QString &programFile, const QString &name) const
{
  // A name that is not a path from the root names the files of the line
  // tables whose last components it is, as gdb's "break file.c:n" does.
  const QString given = QDir::cleanPath(name);
  if (given.isEmpty() || given.startsWith(QLatin1Char('/')) || given.startsWith(QLatin1String("..")))
    return name;
  const Path wanted(programFile);
  QStringList matches;
  for (ElfDwarfFile *f : loadedFileList()) {
    if (!programFile.isEmpty() && !(f->path() == wanted))
      continue;
    DwarfInformation *dwarf = f->dwarfInformation();
    if (!dwarf)
      continue;
    for (const SourceAddressMap::File *file : dwarf->sourceMap.files()) {
      const QString full = QDir::cleanPath(file->path.toString());
      if ((full == given || full.endsWith(QLatin1Char('/') + given)) && !file->entries.empty() &&
          !matches.contains(full))
        matches << full;
    }
  }
  if (matches.size() > 1) {
    matches.sort();
    throw DebuggerBreakpointFailure(
        QStringLiteral("Ambiguous file name \"%1\": %2").arg(name, matches.join(QStringLiteral(", "))).toStdString());
  }
  return matches.isEmpty() ? name : matches.front();
}

std::vector<uint32_t> ARMDebugger::lineAddresses(const QString &programFile, const QString &sourceFile,
                                                 int line) const
{
  const Path wanted(programFile);
  const Path source(lineTableFileNamed(programFile, sourceFile));
  std::vector<uint32_t> addresses;
  for (ElfDwarfFile *f : loadedFileList()) {
    if (!programFile.isEmpty() && !(f->path() == wanted))
      continue;
    DwarfInformation *dwarf = f->dwarfInformation();
    // The line's own rows, also where a later line's row shares the
    // address (a function's opening line in optimised code).
    if (dwarf && dwarf->sourceMap.lineRowAddresses(source, line, addresses)) {
      // A line's statements in one block are one place to stop: the first
      // of them (a line split over several rows would otherwise stop again
      // in the same pass).  Its copies in other functions, inlined
      // instances and blocks each keep their first address.
      std::sort(addresses.begin(), addresses.end());
      std::vector<DwarfDebuggingInformationEntry *> seen;
      std::vector<uint32_t> kept;
      for (uint32_t address : addresses) {
        DwarfDebuggingInformationEntry *block = innermostScope(*dwarf, address - uint32_t(dwarf->addressOffset));
        if (block && std::find(seen.begin(), seen.end(), block) != seen.end())
          continue;
        if (block)
          seen.push_back(block);
        kept.push_back(address);
      }
      addresses.swap(kept);
      break;
    }
  }
  return addresses;
}

int ARMDebugger::breakpointLine(const QString &programFile, const QString &sourceFile, int line)
{
  if (line <= 0)
    return -1;
  // The next line of the file with a statement, as gdb's "break file:line"
  // takes it (in whichever function that line is); past the file's last
  // line with code there is none.
  const Path wanted(programFile);
  QString name;
  try {
    if (!lineAddresses(programFile, sourceFile, line).empty())
      return line;
    name = lineTableFileNamed(programFile, sourceFile);
  } catch (const DebuggerBreakpointFailure &) {
    // An ambiguous name: setting the breakpoint says so.
    return line;
  }
  const Path source(name);
  for (ElfDwarfFile *f : loadedFileList()) {
    if (!programFile.isEmpty() && !(f->path() == wanted))
      continue;
    DwarfInformation *dwarf = f->dwarfInformation();
    const SourceAddressMap::File *table = dwarf ? dwarf->sourceMap.findFile(source) : nullptr;
    if (!table)
      continue;
    int last = 0;
    for (const SourceAddressMap::Entry *e : table->entries)
      last = std::max(last, int(e->line));
    for (int next = line + 1; next <= last; ++next) {
      std::vector<uint32_t> addresses;
      if (!dwarf->sourceMap.lineRowAddresses(source, next, addresses) || addresses.empty())
        continue;
      // Moved onto a function's entry it goes past the prologue, to the
      // line there.
      const uint32_t first = *std::min_element(addresses.begin(), addresses.end());
      DwarfDebuggingInformationEntry *function = dwarf->functionAt(first - uint32_t(dwarf->addressOffset));
      uint32_t low = 0, high = 0;
      if (function && function->pcRange(low, high) && low + uint32_t(dwarf->addressOffset) == first) {
        const uint32_t past = functionBreakpointAddress(first | 1u) & ~1u;
        Path file;
        int32_t at = 0;
        if (past != first && dwarf->sourceMap.rowLineAt(past, file, at) && at > next && file == table->path)
          return at;
      }
      return next;
    }
    return -1;
  }
  return -1;
}

DebuggerBreakpoint *ARMDebugger::setLineBreakpoint(const QString &programFile, const QString &sourceFile, int line,
                                                   int ignoreCount, bool useHardware, int temporary,
                                                   const QString &action, const QString &)
{
  const std::vector<uint32_t> addresses = lineAddresses(programFile, sourceFile, line);
  if (addresses.empty())
    throw DebuggerBreakpointFailure("No code for breakpoint");
  std::vector<ARMBreakpoint *> chain;
  for (uint32_t address : addresses) {
    try {
      chain.push_back(makeBreakpoint(false, 0, address, 1, 0, 0xFFFFFFFFu, temporary != 0, ignoreCount, useHardware,
                                     action));
    } catch (const DebuggerBreakpointFailure &failure) {
      for (ARMBreakpoint *b : chain)
        armTarget()->deleteBreakpoint(b);
      throw DebuggerBreakpointFailure(failure.message);
    }
  }
  chains[chain.back()] = chain;
  return chain.back();
}

DebuggerBreakpoint *ARMDebugger::setExpressionBreakpoint(const EvaluationContext &context, const QString &expression,
                                                         const QString &accessType, int ignoreCount,
                                                         bool useHardware, int temporary, const QString &action,
                                                         const QString &)
{
  std::vector<AccessCondition> locations;
  bool fromSymbol = false;
  if ((!context.frame || context.sourceFile.isEmpty()) && !loadedFileList().empty()) {
    if (ElfFile *elf = loadedFileList().front()->elfFile())
      if (ElfSymbol *s = elf->findSymbol(expression.trimmed())) {
        AccessCondition c;
        c.location = s->value();
        c.size = s->entry().st_size;
        // Past the prologue the breakpoint is on one instruction, not on
        // the function's extent.
        if (pastPrologue && (s->type() == Elf::STT_FUNC || s->type() == 13)) {
          c.location = functionBreakpointAddress(s->value());
          if (c.location != s->value())
            c.size = 1;
        }
        locations.push_back(c);
        fromSymbol = true;
      }
  }
  if (!fromSymbol) {
    evaluationStarting();
    try {
      evaluatorObject->setContext(context);
      std::unique_ptr<Expression> tree(evaluatorObject->parse(expression));
      if (!tree) {
        evaluationFinished();
        throw DebuggerBreakpointFailure("Invalid expression");
      }
      // "counter 2" is a mistake, not a breakpoint on counter.
      if (!evaluatorObject->atEnd())
        throw ParserException("end of expression expected", evaluatorObject->lexer()->tokenStart());
      // A function the symbol table names otherwise (a clone such as
      // walk.constprop.0 that optimisation leaves, a C++ member function
      // by its qualified name), found by its debugging information: a
      // breakpoint on its code, as on a symbol's.
      VarInfo *function = nullptr;
      if (dynamic_cast<IdentifierExpression *>(tree.get()) || dynamic_cast<ScopedIdentifierExpression *>(tree.get())) {
        const ExpressionValue v = tree->evaluate();
        function = dynamic_cast<VarInfo *>(v.varInfo());
        uint32_t low = 0, high = 0;
        if (function && !(function->kind() == DebugMarkerType::Constant && function->typeEntry() &&
                          function->typeEntry()->tag == Dwarf::DW_TAG_subprogram &&
                          function->typeEntry()->pcRange(low, high)))
          function = nullptr;
      }
      if (function) {
        AccessCondition c;
        c.location = uint32_t(function->location());
        c.size = function->size();
        if (pastPrologue) {
          const uint32_t body = functionBreakpointAddress(c.location);
          if (body != c.location) {
            c.location = body;
            c.size = 1;
          }
        }
        locations.push_back(c);
      } else {
        collectAccessConditions(tree.get(), locations);
      }
    } catch (const ParserException &e) {
      evaluationFinished();
      throw DebuggerBreakpointFailure(e.message().toStdString());
    } catch (const BreakpointRequestFailure &e) {
      evaluationFinished();
      throw DebuggerBreakpointFailure(e.message().toStdString());
    } catch (const HException &e) {
      evaluationFinished();
      throw DebuggerBreakpointFailure(e.text());
    }
    evaluationFinished();
  }
  bool symbolSized = false;
  int type = 0;
  if (accessType.isEmpty())
    symbolSized = true;
  else if (accessType == QLatin1String("Read"))
    type = 2;
  else if (accessType == QLatin1String("Write"))
    type = 1;
  else if (accessType == QLatin1String("Read/Write"))
    type = 3;
  // One breakpoint serves one place: an expression naming no place or
  // several places is refused rather than set on a guess.
  if (locations.empty())
    throw DebuggerBreakpointFailure("Expression has no location for a breakpoint");
  if (locations.size() > 1)
    throw DebuggerBreakpointFailure("Expression has more than one location for a breakpoint");
  const AccessCondition &c = locations.front();
  // The condition's mask names the bits a comparison looks at (all of them
  // without a "&"); the target's data mask names the bits it ignores, all
  // of them for a breakpoint without a data value.
  uint32_t mask = 0xFFFFFFFFu;
  uint32_t value = 0;
  bool outsideRange = false;
  if (c.comparison == AccessCondition::Access) {
  } else if (c.comparison == AccessCondition::NotAccess) {
    outsideRange = true;
  } else if (c.comparison == AccessCondition::Equal) {
    mask = ~c.mask;
    value = c.value & c.mask;
    // A compare of every bit is the target's zero mask, which compares the
    // bytes of the access's size.
  } else {
    throw DebuggerBreakpointFailure("Unsupported breakpoint operation");
  }
  if (c.isRegister)
    throw DebuggerBreakpointFailure("Unsupported breakpoint operation");
  ARMBreakpoint *b = makeBreakpoint(symbolSized, type, c.location, c.size, value, mask, temporary != 0,
                                    ignoreCount, useHardware, action, outsideRange);
  chains[b] = {b};
  return b;
}

void ARMDebugger::setTraceEnabled(bool enabled)
{
  if (ARMTargetInterface *t = armTarget())
    t->setStepMode(enabled ? 1 : 0, 0);
}

bool ARMDebugger::isTraceEnabled()
{
  ARMTargetInterface *t = armTarget();
  return t && t->stepMode() != 0;
}

namespace
{
// True when the compiler's command line (DW_AT_producer, as GCC records it)
// asks for optimisation: its last -O option is other than -O0.
bool builtOptimised(const char *producer)
{
  const QString text = QString::fromLatin1(producer);
  const int at = text.lastIndexOf(QLatin1String(" -O"));
  if (at < 0)
    return false;
  return text.mid(at + 3, 1) != QLatin1String("0");
}
}

uint32_t ARMDebugger::functionBreakpointAddress(uint32_t entry)
{
  const uint32_t address = entry & ~1u;
  ElfDwarfFile *file = loadFileAt(address);
  DwarfInformation *dwarf = file ? file->dwarfInformation() : nullptr;
  if (!dwarf)
    return entry;
  DwarfDebuggingInformationEntry *function = dwarf->functionAt(address);
  uint32_t low = 0, high = 0;
  if (!function || !function->pcRange(low, high))
    return entry;
  low += uint32_t(dwarf->addressOffset);
  high += uint32_t(dwarf->addressOffset);
  if (low != address)
    return entry;
  DwarfDebuggingInformationEntry *unit = function->unit() ? function->unit()->root() : nullptr;
  DwarfAttribute producer;
  if (unit && unit->attribute(Dwarf::DW_AT_producer, false, producer) && producer.text() &&
      builtOptimised(producer.text()))
    return entry;
  // Rows of the declaration's line and of the body at the entry address
  // (the map keeps the greatest line there) mean a function without a
  // prologue: a naked function, or code whose body begins at its first
  // instruction.
  const SourceAddressMap::Entry *first = dwarf->sourceMap.entryAt(address);
  DwarfAttribute declared;
  if (!first || (function->ownAttribute(Dwarf::DW_AT_decl_line, declared) &&
                 first->line > int32_t(declared.unsignedValue()) + 1))
    return entry;
  // The end of the function's first row: the next address the line table
  // gives a row, inside the function.
  const std::vector<SourceAddressMap::Entry *> &rows = dwarf->sourceMap.entries();
  const auto next = std::upper_bound(rows.begin(), rows.end(), address,
                                     [](uint32_t a, const SourceAddressMap::Entry *e) { return a < e->address; });
  if (next == rows.end() || (*next)->address >= high)
    return entry;
  return (*next)->address | (entry & 1u);
}

std::vector<ARMBreakpoint *> ARMDebugger::chainOf(DebuggerBreakpoint *handle) const
{
  auto it = chains.find(handle);
  if (it != chains.end())
    return it->second;
  if (auto *b = dynamic_cast<ARMBreakpoint *>(handle))
    return {b};
  return {};
}

void ARMDebugger::deleteBreakpoint(DebuggerBreakpoint *breakpoint)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return;
  if (!breakpoint) {
    t->clearBreakpoints();
    chains.clear();
    breakpointSet.clear();
    return;
  }
  std::vector<ARMBreakpoint *> chain = chainOf(breakpoint);
  chains.erase(breakpoint);
  breakpointSet.erase(breakpoint);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    t->deleteBreakpoint(*it);
}

bool ARMDebugger::breakpointAtLine(const QString &programFile, const QString &sourceFile, int line,
                                   DebuggerBreakpoint *&found)
{
  std::vector<uint32_t> addresses;
  try {
    addresses = lineAddresses(programFile, sourceFile, line);
  } catch (const DebuggerBreakpointFailure &) {
    return false;  // a name of several files
  }
  if (addresses.empty() || !armTarget())
    return false;
  found = armTarget()->findBreakpoint(addresses.front(), 1);
  return true;
}

std::set<DebuggerBreakpoint *> ARMDebugger::setBreakpoints()
{
  breakpointSet.clear();
  ARMTargetInterface *t = armTarget();
  if (!t)
    return {};
  for (ARMBreakpoint *b : t->breakpointList()) {
    DebuggerBreakpoint *handle = b;
    for (const auto &entry : chains)
      if (std::find(entry.second.begin(), entry.second.end(), b) != entry.second.end())
        handle = entry.first;
    if (!b->isTemporary())
      breakpointSet.insert(handle);
  }
  return breakpointSet;
}

bool ARMDebugger::lineAddressOnTarget(const QString &programFile, const QString &sourceFile, int line,
                                      uint32_t &value)
{
  value = addressOfLine(programFile, sourceFile, line);
  return value != noAddress;
}

std::set<DebuggerBreakpoint *> ARMDebugger::refreshTargetState()
{
  std::set<DebuggerBreakpoint *> hit;
  ARMTargetInterface *t = armTarget();
  if (!t)
    return hit;
  for (ARMBreakpoint *b : t->breakpointHits()) {
    if (b->isTemporary())
      continue;
    DebuggerBreakpoint *handle = b;
    for (const auto &entry : chains)
      if (std::find(entry.second.begin(), entry.second.end(), b) != entry.second.end())
        handle = entry.first;
    hit.insert(handle);
  }
  return hit;
}

QString ARMDebugger::stopReasonText()
{
  const QString exception = stopException();
  if (!exception.isEmpty())
    return exception;
  if (atSemihostingCall(liveRegister(PC)))
    return QStringLiteral("semihosting call not served (bkpt 0xab)");
  return refreshTargetState().empty() ? QStringLiteral("stopped") : QStringLiteral("breakpoint");
}

int ARMDebugger::targetState()
{
  ARMTargetInterface *t = armTarget();
  if (!t || !t->isConnected())
    return 0;
  return t->isStopped() ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Disassembly and the program image

QString ARMDebugger::codeAddressText(uint32_t address)
{
  return hex(address);
}

QString ARMDebugger::dataAddressText(uint32_t address)
{
  return hex(address);
}

QString ARMDebugger::disassembleOne(uint32_t address, int &size, bool &hasTarget, uint32_t &target)
{
  hasTarget = false;
  target = 0;
  char text[ARMInstructionSetDisassembler::maximumLineLength];
  text[0] = 0;
  int pending = 0;
  disassemblerObject->resetState();
  if (instructionSetAt(address) == ARMState) {
    uint32_t word = 0;
    readImageWords(address, 1, &word);
    disassemblerObject->disassemble(true, address, word, text, pending);
    size = 4;
  } else {
    uint16_t halves[2] = {0, 0};
    readImageHalfwords(address, 2, halves);
    disassemblerObject->disassemble(false, address, halves[0], text, pending);
    size = 2;
    if (pending) {
      disassemblerObject->disassemble(false, address + 2, halves[1], text, pending);
      size = 4;
    }
  }
  return QString::fromLatin1(text).trimmed();
}

void ARMDebugger::readImageBytes(uint32_t address, uint32_t length, unsigned char *buffer)
{
  // The program file's bytes where it has them, target memory elsewhere.
  std::memset(buffer, 0xFE, length);
  if (!readMemoryBlock(address, length, buffer))
    std::memset(buffer, 0xFE, length);
  if (ElfDwarfFile *file = loadFileAt(address)) {
    if (ElfFile *elf = file->elfFile()) {
      std::vector<unsigned char> image(length, 0);
      std::vector<unsigned char> marker(length, 1);
      elf->readMemory(address, length, true, image.data(), 0);
      elf->readMemory(address, length, true, marker.data(), 1);
      for (uint32_t i = 0; i < length; ++i)
        if (image[i] == marker[i])  // a byte the image holds
          buffer[i] = image[i];
    }
  }
}

void ARMDebugger::readImageHalfwords(uint32_t address, uint32_t count, uint16_t *buffer)
{
  std::vector<unsigned char> bytes(size_t(count) * 2);
  readImageBytes(address, count * 2, bytes.data());
  for (uint32_t i = 0; i < count; ++i)
    buffer[i] = bigEndian ? uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1])
                          : uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

void ARMDebugger::readImageWords(uint32_t address, uint32_t count, uint32_t *buffer)
{
  std::vector<unsigned char> bytes(size_t(count) * 4);
  readImageBytes(address, count * 4, bytes.data());
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char *p = &bytes[4 * i];
    buffer[i] = bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
}

uint32_t ARMDebugger::readImageWord(uint32_t address)
{
  uint32_t word = 0;
  readImageWords(address, 1, &word);
  return word;
}

// ---------------------------------------------------------------------------
// Program files and evaluation

bool ARMDebugger::loadSymbols(const QString &path, bool loadDebugInformation)
{
  const bool loaded = ElfDwarfDebugger::loadSymbols(path, loadDebugInformation);
  if (!loadedFileList().empty())
    evaluatorObject->setLoadFile(loadedFileList().front());
  detectDebugOperations();
  return loaded;
}

void ARMDebugger::unloadSymbols(const QString &path)
{
  evaluatorObject->setFrame(nullptr);
  evaluatorObject->setLoadFile(nullptr);
  ElfDwarfDebugger::unloadSymbols(path);
  if (!loadedFileList().empty())
    evaluatorObject->setLoadFile(loadedFileList().front());
}

void ARMDebugger::evaluationStarting()
{
  ++evaluationDepth;
}

void ARMDebugger::evaluationFinished()
{
  if (evaluationDepth > 0)
    --evaluationDepth;
}

uint32_t ARMDebugger::frameRegister(ElfDwarfFrame *frame, uint32_t number)
{
  if (auto *f = dynamic_cast<ARMFrame *>(frame))
    return f->reg(int(number));
  return liveRegister(int(number));
}

uint32_t ARMDebugger::frameProgramCounter(ElfDwarfFrame *frame)
{
  return frame ? frame->pc() : liveRegister(PC);
}

uint32_t ARMDebugger::frameStackPointer(ElfDwarfFrame *frame)
{
  return frameRegister(frame, SP);
}

uint32_t ARMDebugger::frameAddress(ElfDwarfFrame *frame)
{
  auto *f = dynamic_cast<ARMFrame *>(frame);
  if (!f)
    return 0;
  if (f->cfa() == noAddress) {
    // The frame rules give the CFA; without them the stack pointer does.
    ElfDwarfFile *file = loadFileAt(f->pc());
    if (file && file->dwarfInformation() && file->dwarfInformation()->frames.rulesForAddress(f->pc())) {
      const RegisterRule rule = file->dwarfInformation()->frames.cfaRule();
      if (rule.kind == RegisterRule::RegisterOffset || rule.kind == RegisterRule::Offset)
        f->setCfa(f->reg(rule.reg) + uint32_t(rule.offset));
    }
    if (f->cfa() == noAddress)
      return f->reg(SP);
  }
  return f->cfa();
}

ARMElfSymbol *ARMDebugger::findSymbol(const QString &name) const
{
  if (name.isEmpty() || loadedFileList().empty())
    return nullptr;
  ElfFile *elf = loadedFileList().front()->elfFile();
  return elf ? dynamic_cast<ARMElfSymbol *>(elf->findSymbol(name)) : nullptr;
}

void ARMDebugger::hostReportError(const QString &text)
{
  if (ARMTargetInterface *t = armTarget())
    if (TargetInterfaceHelperFunctions *h = t->helperFunctions())
      h->errorMessage(text);
}

QString ARMDebugger::hostSourceLine(const QString &path, int line)
{
  QFile file(hostLocateSourceFile(path));
  if (line < 1 || !file.open(QIODevice::ReadOnly))
    return QString();
  QTextStream in(&file);
  for (int n = 1; !in.atEnd(); ++n) {
    const QString text = in.readLine();
    if (n == line)
      return text;
  }
  return QString();
}

bool ARMDebugger::canControlInterrupts() { return armTarget() != nullptr && armTarget()->isConnected(); }

bool ARMDebugger::interruptsEnabled()
{
  ARMTargetInterface *t = armTarget();
  return !t || !t->isConnected() || t->interruptsEnabledWhileStepping() != 0;
}

void ARMDebugger::setInterruptsEnabled(bool enabled)
{
  if (ARMTargetInterface *t = armTarget(); t && t->isConnected())
    t->setInterruptsEnabledWhileStepping(enabled ? 1 : 0);
}
