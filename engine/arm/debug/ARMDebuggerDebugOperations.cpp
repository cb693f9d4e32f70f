// The target program's debug operations: which request mechanism the
// program was built with, switching it on and off, and serving its requests
// through the debug I/O server; and the real-time transfer block.
#include "ARMDebugger.h"

#include "ARMCommsChannelMemoryInterface.h"
#include "ARMFileAttributes.h"
#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "TargetIOServer.h"
#include "TargetIOServerHelperFunctions.h"

namespace
{
// Operation codes that end the ordinary "serve and continue".
constexpr int programExitedOperation = 42;
constexpr int breakOperation = 46;

// The trap instructions: BKPT 9, and the forms a hardware breakpoint halts
// on for cores without BKPT.
constexpr uint32_t thumbTrap = 0xBE09, thumbTrapAlternative = 0xDFFE;
constexpr uint32_t armTrap = 0xE1200079, armTrapAlternative = 0xDFFEDFFE;

// The debug channel's answer to a program-exit request, and its time-outs.
constexpr uint32_t dccExitReply = 10;
constexpr int dccWordTimeout = 1000;
constexpr int dccMemoryTimeout = 10000;
}

ARMDebugger::DebugOperationChannel ARMDebugger::detectDebugOperationChannel(int defaultMode,
                                                                            const SymbolLookup &lookup)
{
  DebugOperationChannel channel;
  channel.mode = defaultMode;
  uint32_t entry = 0;
  if (lookup("__do_debug_operation", entry)) {
    uint32_t alias = 0, control = 0, comm = 0;
    const bool hasControl = lookup("dbgCntrlWord_mempoll", control);
    const bool hasComm = lookup("dbgCommWord", comm);
    if (lookup("__do_debug_operation_dcc", alias) && alias == entry) {
      channel.mode = dccDebugIO;
    } else if (lookup("__do_debug_operation_bkpt", alias) && alias == entry) {
      channel.mode = breakpointDebugIO;
    } else if (lookup("__do_debug_operation_mempoll", alias) && alias == entry && hasControl && hasComm) {
      channel.mode = memoryPollDebugIO;
      channel.controlWord = control;
      channel.commWord = comm;
    } else if (hasControl) {
      // A control word without its comm word cannot carry a request.
      channel.mode = hasComm ? memoryPollDebugIO : breakpointDebugIO;
      if (hasComm) {
        channel.controlWord = control;
        channel.commWord = comm;
      }
    } else {
      uint32_t server = 0;
      channel.mode = lookup("libarm_run_dcc_port_server", server) || lookup("__ARMLIB_runCommPortServer", server)
                         ? dccDebugIO
                         : breakpointDebugIO;
    }
    channel.hasEnableFlag = lookup("__dbgEnabled", channel.enableFlag);
  }
  channel.hasTransferBlock = lookup("_DRUVAN_KWN", channel.transferBlock);
  return channel;
}

TargetIOServerHelperFunctions *ARMDebugger::debugIOHelper() const
{
  return static_cast<TargetIOServerHelperFunctions *>(debuggerContext());
}

void ARMDebugger::detectDebugOperations()
{
  ElfFile *elf = loadedFileList().empty() ? nullptr : loadedFileList().front()->elfFile();
  const DebugOperationChannel channel =
      detectDebugOperationChannel(defaultDebugIOImplementation(), [elf](const char *name, uint32_t &value) {
        ElfSymbol *symbol = elf ? elf->findSymbol(QString::fromLatin1(name)) : nullptr;
        if (!symbol)
          return false;
        value = symbol->value();
        return true;
      });
  debugIOMode = channel.mode;
  wideCharacterBytes = armWideCharacterSize(elf);
  controlWordAddress = channel.controlWord;
  commWordAddress = channel.commWord;
  if (channel.hasEnableFlag)
    enableFlagAddress = channel.enableFlag;
  if (channel.hasTransferBlock)
    transferBlockAddress = channel.transferBlock;
}

bool ARMDebugger::enableDebugOperations(bool on)
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return true;
  if (debugIOMode == breakpointDebugIO) {
    if (on) {
      try {
        t->setDebugIOBreakpoint(true);
      } catch (const DebuggerBreakpointFailure &) {
        hostReportError(QStringLiteral("Failed to set debugIO hardware breakpoint"));
        return false;
      }
    } else {
      t->setDebugIOBreakpoint(false);
    }
  }
  if (enableFlagAddress)
    t->pokeWord(enableFlagAddress, on ? 1 : 0);
  if (transferBlockAddress)
    t->setKWNControlBlock(on, transferBlockAddress);
  return true;
}

void ARMDebugger::serveDebugRequest(TargetMemoryInterface *memory, uint32_t operation, uint32_t block)
{
  try {
    serveTargetIORequest(debugIOHelper(), memory, memory, int(operation & 0x7F), block, (operation & 0x80) != 0,
                         wideCharacterBytes);
  } catch (const HException &failure) {
    hostReportError(QString::fromStdString(failure.text()));
  }
}

ARMDebugger::DebugTrapResult ARMDebugger::serveDebugTrap()
{
  ARMTargetInterface *t = armTarget();
  if (!t || stopWasRequested)
    return trapNotServed;
  const uint32_t pc = liveRegister(PC);
  const bool thumb = t->registers()->isThumbState();
  try {
    if (thumb) {
      const unsigned instruction = t->peekUint16(pc);
      if (instruction != thumbTrap && instruction != thumbTrapAlternative)
        return trapNotServed;
    } else {
      const unsigned instruction = t->peekUint32(pc);
      if (instruction != armTrap && instruction != armTrapAlternative)
        return trapNotServed;
    }
  } catch (const HException &) {
    return trapNotServed;
  }
  writeLiveRegister(PC, pc + (thumb ? 2 : 4));
  const uint32_t operation = liveRegister(0);
  serveDebugRequest(t, operation, liveRegister(1));
  switch (operation & 0x7F) {
  case programExitedOperation:
    cancelStepping();
    return trapEndsRun;
  case breakOperation:
    // The target stays halted after the trap; the next poll reports it.
    return trapRunsOn;
  default:
    // An instruction step that reached the trap has now stepped it: the
    // stop after it is reported rather than the program running on.
    if (stepping != notStepping && instructionStepping)
      return trapEndsRun;
    // A statement step keeps its breakpoints: the program just goes on.
    resume(false);
    return trapRunsOn;
  }
}

void ARMDebugger::serveDCCDebugOperation()
{
  ARMTargetInterface *t = armTarget();
  if (!t)
    return;
  try {
    uint32_t request[2] = {0, 0};
    if (!t->commRead(2, request, dccWordTimeout))
      throw HException("Read from debug comm port timed out");
    ARMCommsChannelMemoryInterface channel(t, dccMemoryTimeout, dccMemoryTimeout);
    serveTargetIORequest(debugIOHelper(), &channel, &channel, int(request[0] & 0x7F), request[1],
                         (request[0] & 0x80) != 0, wideCharacterBytes);
    switch (request[0] & 0x7F) {
    case programExitedOperation:
      cancelStepping();
      t->commWrite(1, &dccExitReply, dccWordTimeout, false);
      break;
    case breakOperation:
      break;
    default:
      // Ends the program's port-server loop.
      channel.stopLoader();
      break;
    }
  } catch (const HException &failure) {
    hostReportError(QString::fromStdString(failure.text()));
  }
}

void ARMDebugger::serveMemoryPollDebugOperation()
{
  ARMTargetInterface *t = armTarget();
  if (!t || !controlWordAddress)
    return;
  uint32_t operation = 0;
  if (!readWord(controlWordAddress, operation) || operation == 0)
    return;
  serveDebugRequest(t, operation, commWordAddress);
  switch (operation & 0x7F) {
  case breakOperation:
    return;
  case programExitedOperation:
    cancelStepping();
    break;
  default:
    break;
  }
  // Releases the program.
  try {
    t->pokeUint32(controlWordAddress, 0);
  } catch (const HException &failure) {
    hostReportError(QString::fromStdString(failure.text()));
  }
}

void ARMDebugger::pollRealTimeTransfer()
{
  ARMTargetInterface *t = armTarget();
  if (t && transferBlockAddress && t->kwnControlBlockAddress() && !startupCompletionBreakpoint())
    t->pollKWN();
}
