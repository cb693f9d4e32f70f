// The call stack of ARMDebugger: frame 0 over the live registers, then
// each caller by the frame rules of ".debug_frame", by a simulation of the
// function's prologue where there are none, and across exception entries
// (the frame the core stacked on M-profile cores, the banked return
// registers of a classic core's handler).
#include "ARMDebugger.h"

#include "ARMArchitecture.h"
#include "ARMRegisters.h"
#include "ARMStackComputer.h"
#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DwarfInformation.h"
#include "ElfDwarfDebuggerDwarfExpressionEvaluator.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "HException.h"

#include <algorithm>
#include <vector>

namespace
{
// Processor modes of a classic core.
enum { fiqMode = 17, irqMode = 18, supervisorMode = 19, abortMode = 23, undefinedMode = 27 };

bool isExceptionReturn(uint32_t value)
{
  return value > 0xFEFFFFFFu;
}

// The second halfword of a 32-bit Thumb BL or BLX.
bool isThumbCallSecondHalf(uint16_t half)
{
  return (half & 0xE800u) == 0xE800u;
}

bool isThumbRegisterCall(uint16_t half)
{
  return (half & 0x4780u) == 0x4780u;
}

// BL, BLX (immediate) or BLX (register) in ARM state.
bool isARMCall(uint32_t word)
{
  return ((word >> 24) & 0xF) == 0xB || (word >> 24) == 0xFA || (word >> 24) == 0xFB ||
         (((word >> 20) & 0xFF) == 0x12 && ((word >> 4) & 0xF) == 0x3);
}
}

Frame *ARMDebugger::frame(int index)
{
  return armFrame(index);
}

ARMFrame *ARMDebugger::armFrame(int index) const
{
  return index >= 0 && index < int(callStack.size()) ? callStack[size_t(index)].get() : nullptr;
}

bool ARMDebugger::buildCallStack()
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return false;
  uint32_t registers[ARMFrame::registerCount];
  for (int i = 0; i < ARMFrame::registerCount; ++i)
    registers[i] = liveRegister(i);
  buildCallStackFromRegisters(registers);
  return true;
}

void ARMDebugger::buildCallStackFromRegisters(const uint32_t *registers)
{
  callStack.clear();
  evaluatorObject->setFrame(nullptr);
  const bool thumb = isMProfile() || (registers[PSR] & 0x20) != 0;
  auto frame0 = std::make_unique<ARMFrame>(loadFileAt(registers[PC]), registers, thumb);
  defaultInstructionSet = thumb ? ThumbState : ARMState;
  callStack.push_back(std::move(frame0));
  // Without a program at the PC there are no callers.
  const int limit = std::max(1, hostMaximumBacktraceCalls());
  if (!callStack.back()->file())
    return;
  while (int(callStack.size()) < limit) {
    std::unique_ptr<ARMFrame> caller;
    try {
      caller = unwind(callStack.back().get());
    } catch (const HException &) {
      caller.reset();
    }
    if (!caller)
      break;
    callStack.push_back(std::move(caller));
  }
}

void ARMDebugger::buildCallStackAt(uint32_t address)
{
  callStack.clear();
  evaluatorObject->setFrame(nullptr);
  uint32_t registers[ARMFrame::registerCount] = {};
  const bool thumb = (address & 1u) != 0;
  registers[PC] = address & ~1u;
  registers[PSR] = 0x10u | (thumb ? 0x20u : 0u);
  if (isMProfile())
    registers[PSR] = thumb ? 0x01000000u : 0u;
  callStack.push_back(std::make_unique<ARMFrame>(loadFileAt(registers[PC]), registers, thumb));
  defaultInstructionSet = thumb ? ThumbState : ARMState;
}

std::unique_ptr<ARMFrame> ARMDebugger::unwind(ARMFrame *frame)
{
  bool haveRules = false;
  if (std::unique_ptr<ARMFrame> caller = callerByFrameTable(frame, haveRules))
    return caller;
  if (std::unique_ptr<ARMFrame> caller = callerByPrologue(frame))
    return caller;
  // Code without rules and without a function symbol, entered by an
  // exception that has not moved the stack since.
  if (!haveRules && isMProfile()) {
    uint32_t values[ARMFrame::registerCount];
    for (int i = 0; i < ARMFrame::registerCount; ++i)
      values[i] = frame->reg(i);
    return exceptionFrame(values, frame->reg(SP));
  }
  return nullptr;
}

std::unique_ptr<ARMFrame> ARMDebugger::callerByFrameTable(ARMFrame *frame, bool &haveRules)
{
  ElfDwarfFile *file = loadFileAt(frame->pc());
  const uint32_t pc = frame->pc();
  uint32_t values[ARMFrame::registerCount];
  for (int i = 0; i < ARMFrame::registerCount; ++i)
    values[i] = frame->reg(i);
  haveRules = false;
  if (!file || !file->dwarfInformation())
    return nullptr;
  CallFrameInformation &cfi = file->dwarfInformation()->frames;
  if (!cfi.rulesForAddress(pc))
    return nullptr;
  haveRules = true;
  const RegisterRule cfaRule = cfi.cfaRule();
  if (cfaRule.kind != RegisterRule::RegisterOffset && cfaRule.kind != RegisterRule::Offset)
    return nullptr;
  const uint32_t cfa = frame->reg(cfaRule.reg) + uint32_t(cfaRule.offset);
  for (int r = 0; r <= PC; ++r) {
    const RegisterRule rule = cfi.rule(r);
    switch (rule.kind) {
    case RegisterRule::Offset: {
      uint32_t v = 0;
      if (!readWord(cfa + uint32_t(rule.offset), v))
        return nullptr;
      values[r] = v;
      break;
    }
    case RegisterRule::Register:
      values[r] = frame->reg(rule.reg);
      break;
    case RegisterRule::Undefined:
      if (r == LR)
        return nullptr;
      values[r] = 0xFEFEFEFEu;
      break;
    default:
      break;
    }
  }
  values[SP] = cfa;
  frame->setCfa(cfa);
  if (isMProfile() && isExceptionReturn(values[LR]))
    return exceptionFrame(values, cfa);
  QString function;
  uint32_t start = 0;
  if (!isMProfile() && functionAt(pc, function, start))
    if (std::unique_ptr<ARMFrame> interrupted = handlerCaller(frame, function, values))
      return interrupted;
  return callerAtReturn(frame, values);
}

std::unique_ptr<ARMFrame> ARMDebugger::handlerCaller(ARMFrame *frame, const QString &function, uint32_t *values)
{
  // While a classic core's exception handler runs, the banked link and
  // saved status registers of its mode hold where the exception came from.
  struct HandlerRow
  {
    int mode;
    QString name;
    int link, status;
    uint32_t back;
    bool trapped;  // the link register holds the address after the instruction that trapped
  };
  const HandlerRow rows[] = {
      {undefinedMode, undefHandlerName(), 35, 36, 0, true}, {supervisorMode, swiHandlerName(), 26, 27, 0, true},
      {abortMode, pabortHandlerName(), 29, 30, 4, false},   {abortMode, dabortHandlerName(), 29, 30, 8, false},
      {irqMode, irqHandlerName(), 32, 33, 4, false},        {fiqMode, fiqHandlerName(), 23, 24, 4, false},
  };
  const int mode = int(frame->reg(PSR) & 0x1F);
  for (const HandlerRow &row : rows) {
    if (row.mode != mode || row.name.isEmpty() || row.name != function)
      continue;
    values[PSR] = liveRegister(row.status);
    const bool thumb = (values[PSR] & 0x20) != 0;
    uint32_t pc = liveRegister(row.link) - row.back;
    // Like every caller, the code that trapped is shown at its instruction.
    if (row.trapped)
      pc -= thumb ? 2 : 4;
    values[PC] = pc & (thumb ? ~1u : ~3u);
    if (values[PC] == 0 || values[PC] == noAddress)
      return nullptr;
    // The interrupted code's stack and link registers are those of its own
    // mode's bank.
    if (ARMTargetInterface *t = armTarget()) {
      const int callerMode = int(values[PSR] & 0x1F);
      for (int r : {int(SP), int(LR)}) {
        const int banked = ARMRegisters::bankedNumberInMode(r, callerMode);
        values[r] = t->registers()->readRegister(banked >= 0 ? banked : r);
      }
    }
    auto caller = std::make_unique<ARMFrame>(loadFileAt(values[PC]), values, thumb);
    caller->setExceptionFrame(true);
    return caller;
  }
  return nullptr;
}

std::unique_ptr<ARMFrame> ARMDebugger::exceptionFrame(const uint32_t *values, uint32_t entryStack)
{
  const uint32_t ret = values[LR];
  if (!isExceptionReturn(ret))
    return nullptr;
  // The frame went onto the stack the handler was entered with: the main
  // stack (the handler's own entry SP) or the process stack.
  uint32_t stack = 0;
  switch (ret & 0xF) {
  case 0x1:
  case 0x9:
    stack = entryStack;
    break;
  case 0xD:
    stack = liveRegister(spProcess);
    break;
  default:
    return nullptr;
  }
  uint32_t stacked[8];
  for (int i = 0; i < 8; ++i)
    if (!readWord(stack + 4 * uint32_t(i), stacked[i]))
      return nullptr;
  uint32_t caller[ARMFrame::registerCount];
  std::copy(values, values + ARMFrame::registerCount, caller);
  const int order[5] = {0, 1, 2, 3, 12};
  for (int i = 0; i < 5; ++i)
    caller[order[i]] = stacked[i];
  caller[LR] = stacked[5];
  caller[PC] = stacked[6] & ~1u;
  caller[PSR] = stacked[7];
  caller[SP] = stack + ((ret & 0x10) ? 32 : 104) + ((stacked[7] & 0x200) ? 4 : 0);
  auto frame = std::make_unique<ARMFrame>(loadFileAt(caller[PC]), caller, true);
  frame->setExceptionFrame(true);
  return frame;
}

std::unique_ptr<ARMFrame> ARMDebugger::callerAtReturn(ARMFrame *frame, uint32_t *values)
{
  const uint32_t ret = values[LR];
  if ((ret & ~1u) == 0 || ret == noAddress)
    return nullptr;
  const bool thumb = isMProfile() || (ret & 1) != 0;
  // The caller's frame is placed at its call instruction: line lookups find
  // the call's line, and stepping out adds the call's length back.
  uint32_t call = ret & ~1u;
  if (thumb) {
    uint16_t second = 0;
    readImageHalfwords(call - 2, 1, &second);
    call -= isThumbCallSecondHalf(second) ? 4 : 2;
  } else {
    call -= 4;
  }
  values[PC] = call;
  if (values[PC] == 0 || values[PC] == noAddress)
    return nullptr;
  // A caller's stack lies above its callee's on the same stack; a lower SP
  // (wrapped round or forged) or no progress at all ends the chain.
  if (values[SP] < frame->reg(SP) || (values[SP] == frame->reg(SP) && values[PC] == frame->pc()))
    return nullptr;
  if (!isMProfile())
    values[PSR] = (values[PSR] & ~0x20u) | (thumb ? 0x20u : 0u);
  auto caller = std::make_unique<ARMFrame>(loadFileAt(call), values, thumb);
  caller->setCallLength(int((ret & ~1u) - call));
  return caller;
}

void ARMDebugger::loadFrameRegisters(const ARMFrame *frame, ARMRegisters &registers)
{
  ARMTargetInterface *t = armTarget();
  for (int i = 0; i < ARMFrame::registerCount; ++i)
    registers.writeRegister(i, frame->reg(i));
  for (int i = ARMFrame::registerCount; i < ARMRegisters::valueCount; ++i)
    registers.writeRegister(i, t ? t->registers()->readRegister(i) : 0);
  // The frame's view of r8-r14 belongs in the bank of its mode.
  registers.writeRegister(PSR, frame->reg(PSR));
  for (int i = 8; i <= 14; ++i)
    registers.setRegisterValue(i, frame->reg(i));
}

bool ARMDebugger::readHalfword(uint32_t address, uint16_t &value)
{
  ARMTargetInterface *t = armTarget();
  unsigned char bytes[2];
  if (!t || !readMemoryBlock(address, 2, bytes))
    return false;
  value = bigEndian ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
  return true;
}

bool ARMDebugger::isCallReturnAddress(uint32_t value)
{
  if (isMProfile() || (value & 1)) {
    uint16_t half = 0;
    return readHalfword((value & ~1u) - 2, half) && (isThumbCallSecondHalf(half) || isThumbRegisterCall(half));
  }
  uint32_t word = 0;
  return readWord(value - 4, word) && isARMCall(word);
}

std::unique_ptr<ARMFrame> ARMDebugger::callerByPrologue(ARMFrame *frame)
{
  ARMTargetInterface *t = armTarget();
  const uint32_t pc = frame->pc();
  ElfDwarfFile *file = loadFileAt(pc);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  const ElfSymbol *function = elf ? elf->functionSymbolAt(pc, true, functionsFromGlobals()) : nullptr;
  if (!t || !function)
    return nullptr;
  const uint32_t start = function->value() & ~1u;
  if (pc < start || (function->entry().st_size && pc >= start + function->entry().st_size) || pc - start > 0x10000)
    return nullptr;

  // The instructions from the function's start up to the PC.
  std::vector<unsigned char> code(pc - start + 4);
  readImageBytes(start, uint32_t(code.size()), code.data());
  auto unit = [&](uint32_t address, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const uint32_t byte = code[address - start + uint32_t(i)];
      value |= bigEndian ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
    }
    return value;
  };
  ARMRegisters registers(!isMProfile());
  loadFrameRegisters(frame, registers);
  ARMStackComputer computer(t);
  computer.linkRegisterOffset = 0;
  computer.stackDelta = 0;
  computer.modeChanged = 0;
  const bool thumb = frame->isThumb();
  for (uint32_t address = start; address < pc && !computer.modeChanged;) {
    const int width = thumb ? 2 : 4;
    bool pcWritten = false, pendingHalf = false;
    uint32_t destination = 0;
    int state = 0;
    computer.calculateJump(&registers, address, unit(address, width), address == start, true, pcWritten,
                           destination, state, pendingHalf);
    int size = width;
    if (pendingHalf) {
      computer.calculateJump(&registers, address, unit(address + 2, 2), address == start, true, pcWritten,
                             destination, state, pendingHalf);
      size = 4;
    }
    address += uint32_t(size);
  }
  const int32_t adjustment = computer.modeChanged && isMProfile() ? 0 : computer.stackDelta;
  const int32_t linkOffset = computer.linkRegisterOffset;

  uint32_t values[ARMFrame::registerCount];
  for (int i = 0; i < ARMFrame::registerCount; ++i)
    values[i] = frame->reg(i);
  const uint32_t entryStack = frame->reg(SP) - uint32_t(adjustment);

  if (isMProfile()) {
    // A handler that has not saved its link register: the interrupted code.
    if (std::unique_ptr<ARMFrame> interrupted = exceptionFrame(values, entryStack))
      return interrupted;
  } else if (computer.modeChanged && function->name() == irqHandlerName()) {
    // The handler left IRQ mode on the way (a nested-interrupt prologue):
    // its return point is still in the IRQ bank.
    values[PSR] = (values[PSR] & ~0x1Fu) | irqMode;
    frame->setReg(PSR, values[PSR]);
  }
  if (adjustment != 0)
    values[SP] = entryStack;
  frame->setCfa(entryStack);
  // A classic core's handler saved the link register of its mode, which is
  // no return address of a call: the banked registers tell where it came
  // from.
  if (!isMProfile())
    if (std::unique_ptr<ARMFrame> interrupted = handlerCaller(frame, function->name(), values))
      return interrupted;
  if (linkOffset != 0) {
    uint32_t saved = 0;
    if (!readWord(frame->reg(SP) + uint32_t(linkOffset - adjustment), saved))
      return nullptr;
    // A handler that saved its exception return value.
    if (isMProfile() && isExceptionReturn(saved)) {
      values[LR] = saved;
      return exceptionFrame(values, entryStack);
    }
    if (!isCallReturnAddress(saved))
      return nullptr;
    values[LR] = saved;
  }
  return callerAtReturn(frame, values);
}

bool ARMDebugger::setPC(uint32_t address, int frameIndex)
{
  ARMTargetInterface *t = armTarget();
  if (!t || frameIndex != 0)
    return false;
  t->registers()->writeRegister(PC, address & ~1u);
  buildCallStack();
  return true;
}

bool ARMDebugger::describeFrame(Frame *frame, QString &function, QString &returnType, QString &sourceFile, int &line,
                                uint32_t &pc, uint32_t &sp)
{
  auto *f = dynamic_cast<ARMFrame *>(frame);
  if (!f)
    return false;
  Position p;
  positionOf(f->pc(), p);
  function = p.function;
  if (function.isEmpty()) {
    // Code without debugging information is named by the ELF symbol table.
    uint32_t start = 0;
    QString symbol;
    if (functionAt(f->pc(), symbol, start))
      function = symbol;
  }
  returnType = p.returnType;
  sourceFile = p.sourceFile.toString();
  line = p.line;
  // The line is the one of the row holding the PC, statement or not: in
  // optimised code a caller's call, or the place a step out returns to,
  // may lie in a row of the next line scheduled early.
  if (p.file && p.file->dwarfInformation()) {
    Path rowFile;
    int32_t rowLine = -1;
    if (p.file->dwarfInformation()->sourceMap.rowLineAt(f->pc(), rowFile, rowLine)) {
      sourceFile = rowFile.toString();
      line = rowLine;
    }
  }
  pc = f->pc();
  sp = f->reg(SP);
  return true;
}

bool ARMDebugger::setPCToLine(const QString &sourceFile, int line, int frameIndex)
{
  const uint32_t address = addressOfLine(QString(), sourceFile, line);
  return address != noAddress && setPC(address, frameIndex);
}

void ARMDebugger::setFrameRegisters(const std::vector<uint32_t> &registers)
{
  uint32_t values[ARMFrame::registerCount] = {};
  for (size_t i = 0; i < registers.size() && i < size_t(ARMFrame::registerCount); ++i)
    values[i] = registers[i];
  buildCallStackFromRegisters(values);
}

// Locating on an address: the call stack is the one frame there.
void ARMDebugger::setFramePC(uint32_t address)
{
  buildCallStackAt(address);
}

