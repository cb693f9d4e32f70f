#include "ARMTargetInterface.h"

#include <cstring>

#include "ARMBreakpoint.h"
#include "ARMTargetInterfaceRegisters.h"
#include "AddressRange.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "TargetInterfaceHelperFunctions.h"

ARMTargetInterface::ARMTargetInterface(unsigned flags, const char *typeName, TargetInterfaceHelperFunctions *helper,
                                       ARMTargetInterfaceHelperFunctions *armHelper)
    : TargetInterface(flags, typeName, helper), TargetMemoryInterface(false, 4, false), helpers(armHelper)
{
}

ARMTargetInterface::~ARMTargetInterface() = default;

// ---------------------------------------------------------------------------
// Breakpoints

ARMBreakpoint *ARMTargetInterface::setBreakpointAt(uint32_t address, bool armState, bool forceHardware)
{
  const int flagWord = ARMBreakpoint::execution | ARMBreakpoint::temporary | (armState ? ARMBreakpoint::armState : 0);
  return setBreakpoint(address, 1, 0, 0xFFFFFFFFu, 0, flagWord, forceHardware);
}

bool ARMTargetInterface::needsHardwareBreakpoint(uint32_t address, bool isSoftwareCandidate, bool &permanent)
{
  permanent = false;
  if (!isSoftwareCandidate)
    return true;
  const AddressRange *segment = accessibleRanges().find(address);
  const int mode = (!segment || segment->access() == AddressRange::ReadOnly) ? readOnlySoftwareBreakpointMode()
                                                                            : readWriteSoftwareBreakpointMode();
  switch (mode) {
  case 0:
    return true;
  case 1:
    if (inDebugSession())
      return true;
    permanent = true;
    return false;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// Debug communications channel

void ARMTargetInterface::commWriteBytes(unsigned length, const unsigned char *bytes, int timeoutMs, bool flag)
{
  std::vector<uint32_t> words((length + 3) / 4, 0);
  for (unsigned i = 0; i < length; ++i)
    words[i / 4] |= (uint32_t)bytes[i] << (8 * (i % 4));
  commWrite((unsigned)words.size(), words.data(), timeoutMs, flag);
}

bool ARMTargetInterface::commReadBytes(unsigned length, unsigned char *buffer, int timeoutMs)
{
  std::vector<uint32_t> words((length + 3) / 4, 0);
  if (!commRead((unsigned)words.size(), words.data(), timeoutMs))
    return false;
  for (unsigned i = 0; i < length; ++i)
    buffer[i] = (unsigned char)(words[i / 4] >> (8 * (i % 4)));
  return true;
}

// ---------------------------------------------------------------------------
// Run control

namespace {

// The registers a called function may change: r0-r3, r12-r15 and the CPSR.
const int kSavedRegisters[] = {0, 1, 2, 3, 12, 13, 14, 15, 16};
const int kSavedCount = sizeof kSavedRegisters / sizeof kSavedRegisters[0];

} // namespace

uint32_t ARMTargetInterface::executeFunction(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3,
                                             uint32_t sp, int timeoutMs, uint32_t *secondResult)
{
  beginDebugAccess();
  uint32_t saved[kSavedCount];
  ARMTargetInterfaceRegisters *r = nullptr;
  int read = 0;
  // Debug access and the caller's registers are restored on every path.
  auto restore = [&]() {
    for (int i = 0; i < read; ++i)
      r->writeRegister(kSavedRegisters[i], saved[i]);
  };
  uint32_t result = 0;
  bool finished = false;
  try {
    r = registers();
    for (; read < kSavedCount; ++read)
      saved[read] = r->readRegister(kSavedRegisters[read]);
    finished = executeFunctionCore(address, r0, r1, r2, r3, sp == 0xFFFFFFFFu ? saved[5] : sp, timeoutMs, &result,
                                   secondResult);
  } catch (...) {
    try {
      restore();
    } catch (...) {
    }
    endDebugAccess(0);
    throw;
  }
  try {
    restore();
  } catch (...) {
    endDebugAccess(0);
    throw;
  }
  endDebugAccess(0);
  if (!finished)
    throw HException("execute function timed out");
  return result;
}

ARMBreakpoint *ARMTargetInterface::setRunToBreakpoint(uint32_t address)
{
  try {
    return setBreakpoint(address, 1, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, true);
  } catch (const DebuggerBreakpointFailure &failure) {
    throw HException(std::string("cannot run to address: ") + failure.text());
  }
}

bool ARMTargetInterface::runToAddress(uint32_t address, int timeoutMs)
{
  return runFromToAddress(0xFFFFFFFFu, address, timeoutMs);
}

void ARMTargetInterface::setStartAddress(uint32_t address)
{
  ARMTargetInterfaceRegisters *r = registers();
  const uint32_t thumbBit = r->hasARMState() ? 0x20u : 0x01000000u;
  const uint32_t psr = r->readRegister(16);
  r->writeRegister(16, (address & 1) ? psr | thumbBit : psr & ~thumbBit);
  r->writeRegister(15, address & ~1u);
}

bool ARMTargetInterface::runFromAddress(uint32_t address, int timeoutMs)
{
  beginDebugAccess();
  bool result;
  try {
    setStartAddress(address);
    result = runAndWait(timeoutMs);
    if (!result)
      stop();
  } catch (...) {
    endDebugAccess(0);
    throw;
  }
  endDebugAccess(0);
  return result;
}

// `from` 0xFFFFFFFF: run from where the target is (a run-to).
bool ARMTargetInterface::runFromToAddress(uint32_t from, uint32_t to, int timeoutMs)
{
  beginDebugAccess();
  ARMBreakpoint *breakpoint = nullptr;
  bool result;
  try {
    if (from != 0xFFFFFFFFu)
      setStartAddress(from);
    breakpoint = setRunToBreakpoint(to);
    result = runAndWait(timeoutMs);
    if (!result && from != 0xFFFFFFFFu)
      stop();
  } catch (...) {
    try {
      if (breakpoint)
        deleteBreakpoint(breakpoint);
    } catch (...) {
    }
    endDebugAccess(0);
    throw;
  }
  try {
    deleteBreakpoint(breakpoint);
  } catch (...) {
    endDebugAccess(0);
    throw;
  }
  endDebugAccess(0);
  return result;
}

// ---------------------------------------------------------------------------
// Real-time transfer console

bool ARMTargetInterface::readKWNDescriptor(uint32_t address, uint32_t descriptor[6])
{
  if (!readUint32s(address, 6, descriptor))
    return false;
  // A descriptor the target has not set up (or has overwritten) is left
  // alone: no access outside its buffer, no buffer beyond the staging size.
  const uint32_t size = descriptor[2];
  return descriptor[1] != 0 && size != 0 && size < kwnStagingSize && descriptor[3] < size && descriptor[4] < size &&
         (uint64_t)descriptor[1] + size <= 0x100000000ull;
}

void ARMTargetInterface::pollKWN()
{
  if (!kwnControlBlock)
    return;
  uint32_t up[6];
  if (!readKWNDescriptor(kwnControlBlock + 24, up) || up[3] == up[4])
    return;
  const uint32_t upBuffer = up[1], upSize = up[2], writeOffset = up[3], readOffset = up[4];
  std::vector<unsigned char> contents(upSize);
  if (!readBytes(upBuffer, upSize, contents.data()))
    return;
  pokeUint32(kwnControlBlock + 24 + 16, writeOffset);
  kwnStaging.assign(kwnStagingSize, 0);
  uint32_t n = 0;
  for (uint32_t i = readOffset; i != writeOffset; i = (i + 1) % upSize)
    kwnStaging[n++] = (char)contents[i];
  kwnStaging[n] = 0;
  TargetInterfaceHelperFunctions *host = helperFunctions();
  if (!host)
    return;
  char *end = host->readTerminalLine(kwnStaging.data(), kwnStagingSize);
  if (!end || end < kwnStaging.data() || end > kwnStaging.data() + kwnStagingSize)
    return;
  uint32_t inputLength = (uint32_t)(end - kwnStaging.data());
  if (inputLength == 0)
    return;
  uint32_t down[6];
  if (!readKWNDescriptor(kwnControlBlock + 72, down))
    return;
  const uint32_t downBuffer = down[1], downSize = down[2];
  uint32_t downWrite = down[3];
  if (inputLength > downSize)
    inputLength = downSize;
  const unsigned char *input = reinterpret_cast<const unsigned char *>(kwnStaging.data());
  const uint32_t first = std::min(inputLength, downSize - downWrite);
  writeBytes(downBuffer + downWrite, first, input);
  if (first < inputLength)
    writeBytes(downBuffer, inputLength - first, input + first);
  downWrite = (downWrite + inputLength) % downSize;
  pokeUint32(kwnControlBlock + 72 + 12, downWrite);
}
