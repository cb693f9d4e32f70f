/*
 * Supplies the decoder with machine state by mapping register and status accesses onto the
 * ARMRegisters values array, where slot 16 is the status register and slot 15 the address of the
 * next instruction. The address of the instruction being executed is kept apart in currentAddress.
 * run() repeats the machine's step(), whose helper executeARM decodes, counts and traces one word.
 * Data accesses reported to notifyDataAccess collect in hitBreakpoints, which ends the run after
 * that step. Executed instructions and other events share one trace ring.
 */
#include "ARMInstructionSetSimulatorWithRegisters.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "HException.h"

ARMInstructionSetSimulatorWithRegisters::ARMInstructionSetSimulatorWithRegisters(
    ARMRegisters *registers_, int architecture_, int coreType_)
  : ARMInstructionSetSimulator(architecture_, coreType_), registers(registers_), currentAddress(0),
    currentInstruction(0), running(0), vectorCatch(0), stopReason(0), stopOnMemoryError(6), message(),
    executeBreakpoints(), executeBreakpointCount(0), dataBreakpoints(), dataBreakpointCount(0), cycleCount(0),
    traceEnabled(0), traceCapacity(0), traceWriteIndex(0), traceWrapped(0), traceBuffer(nullptr),
    traceReadIndex(0), wideInstruction(0), thumbBit(isARMStateArchitecture(architecture_) ? 0x20u : 0x01000000u)
{
}

ARMInstructionSetSimulatorWithRegisters::~ARMInstructionSetSimulatorWithRegisters()
{
  delete[] traceBuffer;
}

// ---------------------------------------------------------------------------
// Register interface

uint32_t ARMInstructionSetSimulatorWithRegisters::readRegister(uint32_t index, uint32_t banked)
{
  // R0 to R7 have no banked copies in any mode, so they skip the mode lookup.
  if (index < 8)
    return registers->values[index];
  // An instruction sees the PC ahead of itself, so the value is derived from currentAddress and
  // not from slot 15. At 0x1000 a Thumb instruction reads 0x1004 and an ARM one 0x1008.
  if (index == 15)
    return currentAddress + ((registers->values[16] & thumbBit) ? 4 : 8);
  if (!banked || !registers->hasARMState())
    return registers->values[index];
  return registers->registerValue(index);
}

void ARMInstructionSetSimulatorWithRegisters::writeRegister(uint32_t index, uint32_t value, uint32_t banked)
{
  if (index < 8) {
    registers->values[index] = value;
    return;
  }
  if (index == 15) {
    // The value is stored as given; clearing its low bits is left to alignPC. The pcWritten() hook
    // runs after the store so that an override finds the new PC in place.
    registers->values[15] = value;
    pcWritten();
    return;
  }
  if (banked)
    registers->setRegisterValue(index, value);
  else
    registers->values[index] = value;
}

uint32_t ARMInstructionSetSimulatorWithRegisters::readCPSR() { return registers->values[16]; }

// Bits outside the machine's mask keep their old value. The flag setters below all end here, so
// setting a bit that the mask excludes has no effect.
void ARMInstructionSetSimulatorWithRegisters::writeCPSR(uint32_t value)
{
  const uint32_t mask = writableCPSRMask();
  registers->values[16] = (registers->values[16] & ~mask) | (value & mask);
}

// The SPSR is fetched before the write, so it is that of the mode being left even when the write
// changes the mode bits.
void ARMInstructionSetSimulatorWithRegisters::restoreCPSR() { writeCPSR(readSPSR(currentMode())); }

void ARMInstructionSetSimulatorWithRegisters::alignPC()
{
  // Depends on the T bit as it stands now, so a state change has to be written first: 0x1003
  // becomes 0x1002 in Thumb state and 0x1000 in ARM state.
  registers->values[15] &= isThumb() ? ~1u : ~3u;
}

int ARMInstructionSetSimulatorWithRegisters::currentMode() { return registers->currentMode(); }

// Logical register 17 of a mode is its SPSR; User and System have none.
uint32_t ARMInstructionSetSimulatorWithRegisters::readSPSR(int mode)
{
  const int i = ARMRegisters::bankedNumberInMode(17, mode);
  return i < 0 || !registers->hasARMState() ? 0 : registers->values[i];
}

// Dropped silently where readSPSR would return 0: in a mode without an SPSR or on a core without
// ARM state.
void ARMInstructionSetSimulatorWithRegisters::writeSPSR(int mode, uint32_t value)
{
  const int i = ARMRegisters::bankedNumberInMode(17, mode);
  if (i >= 0 && registers->hasARMState())
    registers->values[i] = value;
}

uint32_t ARMInstructionSetSimulatorWithRegisters::flagN() { return registers->values[16] >> 31; }
uint32_t ARMInstructionSetSimulatorWithRegisters::flagZ() { return (registers->values[16] >> 30) & 1; }
uint32_t ARMInstructionSetSimulatorWithRegisters::flagC() { return (registers->values[16] >> 29) & 1; }
uint32_t ARMInstructionSetSimulatorWithRegisters::flagV() { return (registers->values[16] >> 28) & 1; }
uint32_t ARMInstructionSetSimulatorWithRegisters::isThumb() { return (registers->values[16] & thumbBit) != 0; }
uint32_t ARMInstructionSetSimulatorWithRegisters::flagQ() { return (registers->values[16] >> 27) & 1; }
uint32_t ARMInstructionSetSimulatorWithRegisters::flagsGE() { return (registers->values[16] >> 16) & 15; }
uint32_t ARMInstructionSetSimulatorWithRegisters::isBigEndianData() { return (registers->values[16] >> 9) & 1; }

static uint32_t withBit(uint32_t v, uint32_t mask, uint32_t on) { return on ? v | mask : v & ~mask; }

void ARMInstructionSetSimulatorWithRegisters::setNZ(uint32_t result)
{
  // Both flags change in one write while C and V, in bits 29 and 28, survive the mask. A result of
  // 0x80000000 gives N=1, Z=0; a result of 0 gives N=0, Z=1.
  writeCPSR((readCPSR() & 0x3FFFFFFFu) | (result & 0x80000000u) | ((result == 0) << 30));
}
void ARMInstructionSetSimulatorWithRegisters::setN(uint32_t on) { writeCPSR(withBit(readCPSR(), 1u << 31, on)); }
void ARMInstructionSetSimulatorWithRegisters::setZ(uint32_t on) { writeCPSR(withBit(readCPSR(), 1u << 30, on)); }
void ARMInstructionSetSimulatorWithRegisters::setC(uint32_t on) { writeCPSR(withBit(readCPSR(), 1u << 29, on)); }
void ARMInstructionSetSimulatorWithRegisters::setV(uint32_t on) { writeCPSR(withBit(readCPSR(), 1u << 28, on)); }
void ARMInstructionSetSimulatorWithRegisters::setThumb(uint32_t on) { writeCPSR(withBit(readCPSR(), thumbBit, on)); }
void ARMInstructionSetSimulatorWithRegisters::setQ(uint32_t on) { writeCPSR(withBit(readCPSR(), 1u << 27, on)); }
void ARMInstructionSetSimulatorWithRegisters::setGE(uint32_t bits)
{
  writeCPSR((readCPSR() & ~0x000F0000u) | ((bits & 15) << 16));
}
void ARMInstructionSetSimulatorWithRegisters::setBigEndianData(uint32_t on)
{
  writeCPSR(withBit(readCPSR(), 1u << 9, on));
}
uint32_t ARMInstructionSetSimulatorWithRegisters::nextInstructionAddress() { return registers->values[15]; }
uint32_t ARMInstructionSetSimulatorWithRegisters::currentInstructionAddress() { return currentAddress; }

// ---------------------------------------------------------------------------

void ARMInstructionSetSimulatorWithRegisters::setMessage(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  // Text that does not fit is cut to the buffer size, terminator included, and replaces the
  // previous message.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
}

// Leaves only a message; running and stopReason are not changed, so this alone does not end a run.
void ARMInstructionSetSimulatorWithRegisters::notImplemented(const char *name, uint32_t)
{
  setMessage("Instrucion not implemented %s", name);
}

// Kind 4 with size 2 at 0x20000001 gives "Memory simulation error loading half-word from
// 0x20000001". An unknown kind loses the size and address.
void ARMInstructionSetSimulatorWithRegisters::reportMemoryError(const MemoryError &error)
{
  const char *size = error.size == 1 ? "byte" : error.size == 2 ? "half-word" : error.size == 4 ? "word" : "??";
  switch (error.kind) {
  case 1: setMessage("Memory simulation error instruction fetching %s from 0x%08x", size, error.address); break;
  case 2: setMessage("Memory simulation error storing %s to 0x%08x", size, error.address); break;
  case 4: setMessage("Memory simulation error loading %s from 0x%08x", size, error.address); break;
  default: setMessage("??"); break;
  }
}

void ARMInstructionSetSimulatorWithRegisters::setBreakpointPattern(uint32_t, uint32_t, uint32_t) {}

// By default no instruction matches a breakpoint pattern; a machine that supports patterns
// overrides this and setBreakpointPattern together.
int ARMInstructionSetSimulatorWithRegisters::matchBreakpointPattern(uint32_t, uint32_t) { return 0; }

void ARMInstructionSetSimulatorWithRegisters::executeARM(uint32_t word)
{
  wideInstruction = 0;
  decodeARM(word);
  // Reached only if decoding returns normally: an instruction that leaves decodeARM by an
  // exception is neither counted nor traced.
  addCycles(1);
  if (traceEnabled) {
    // The unconditional space (condition field 15 where the decoder made it
    // AL) runs without a condition test, which would have set the mark: a
    // failed instruction before it must not leave its own.
    if ((word >> 28) == 15 && condition == 14)
      lastConditionPassed = 1;
    traceInstruction(currentAddress);
  }
}

// Relies on the caller to test traceEnabled. Thumb callers pass the address plus 1, so bit 0 tells
// the states apart both in the record and in the keys of executionCounts.
void ARMInstructionSetSimulatorWithRegisters::traceInstruction(uint32_t address)
{
  if (!traceBuffer || traceCapacity == 0)
    return;
  // The index wraps only when the next record arrives. With a capacity of 4, the fourth record
  // leaves the index at 4 and traceWrapped at 0; the fifth sets traceWrapped and overwrites slot
  // 0.
  if (traceWriteIndex >= traceCapacity) {
    traceWrapped = 1;
    traceWriteIndex = 0;
  }
  SimulatorTraceRecord &record = traceBuffer[traceWriteIndex++];
  // The slot may hold an older record, so the unused words are cleared.
  std::memset(&record, 0, sizeof record);
  record.word[0] = lastConditionPassed ? 0 : 1;
  record.word[1] = address;
  // Instructions whose condition failed get a record but no execution count.
  if (lastConditionPassed)
    ++executionCounts[address];
}

void ARMInstructionSetSimulatorWithRegisters::traceEvent(uint32_t kind, uint32_t w1, uint32_t w2, uint32_t w3,
                                                         uint32_t w4, uint32_t w5, uint32_t w6)
{
  // Unlike traceInstruction, this tests traceEnabled itself, so callers need no check.
  if (!traceEnabled || !traceBuffer || traceCapacity == 0)
    return;
  if (traceWriteIndex >= traceCapacity) {
    traceWrapped = 1;
    traceWriteIndex = 0;
  }
  SimulatorTraceRecord &record = traceBuffer[traceWriteIndex++];
  const uint32_t words[8] = {kind, w1, w2, w3, w4, w5, w6, 0};
  std::memcpy(record.word, words, sizeof words);
}

// Every matching breakpoint is added, so one access can yield several hits, and an instruction
// with several accesses can add the same breakpoint more than once.
void ARMInstructionSetSimulatorWithRegisters::notifyDataAccess(uint32_t address, uint32_t value, uint32_t size,
                                                               bool isRead)
{
  for (uint32_t i = 0; i < dataBreakpointCount; ++i)
    if (dataBreakpoints[i]->matchesAccess(address, value, size, isRead))
      hitBreakpoints.push_back(dataBreakpoints[i]);
}

// Emptying the breakpoint tables only resets their counts; the objects behind the data breakpoint
// pointers are not deleted. The trace buffer, its capacity and executionCounts are kept.
void ARMInstructionSetSimulatorWithRegisters::clearRunState()
{
  pendingHalf = 0;
  inITBlock = 0;
  running = 0;
  vectorCatch = 0;
  executeBreakpointCount = 0;
  dataBreakpointCount = 0;
  cycleCount = 0;
  traceWriteIndex = 0;
  traceWrapped = 0;
  traceReadIndex = 0;
  hitBreakpoints.clear();
}

// The address must have bit 0 clear, because stepEndsRun clears that bit of the PC before
// comparing. Duplicates are stored and each uses up an entry.
void ARMInstructionSetSimulatorWithRegisters::addExecuteBreakpoint(uint32_t address)
{
  if (executeBreakpointCount >= breakpointTableSize)
    throw HException("Not enough simulator breakpoints: all 1024 are in use");
  executeBreakpoints[executeBreakpointCount++] = address;
}

// Only the pointer is kept, so the object must stay alive while it is in this table or in
// hitBreakpoints.
void ARMInstructionSetSimulatorWithRegisters::addDataBreakpoint(SimulatorDataBreakpoint *breakpoint)
{
  if (dataBreakpointCount >= breakpointTableSize)
    throw HException("Not enough simulator data breakpoints: all 1024 are in use");
  dataBreakpoints[dataBreakpointCount++] = breakpoint;
}

uint32_t ARMInstructionSetSimulatorWithRegisters::run(uint32_t maxSteps)
{
  uint32_t count = 0;
  while (count < maxSteps && running) {
    // Stepping comes before the stop test, so a run that starts on an execute breakpoint moves off
    // it instead of stopping at once.
    step();
    ++count;
    if (stepEndsRun())
      break;
  }
  return count;
}

// Linear search, made after a step only when the table is not empty.
bool ARMInstructionSetSimulatorWithRegisters::isExecuteBreakpoint(uint32_t address) const
{
  for (uint32_t i = 0; i < executeBreakpointCount; ++i)
    if (executeBreakpoints[i] == address)
      return true;
  return false;
}

void ARMInstructionSetSimulatorWithRegisters::setTraceCapacity(uint32_t capacity)
{
  // Everything is reset before the size is checked, so a rejected size or a failed allocation
  // leaves tracing off with a null buffer that the destructor can still delete.
  delete[] traceBuffer;
  traceBuffer = nullptr;
  traceCapacity = 0;
  traceWriteIndex = 0;
  traceWrapped = 0;
  traceReadIndex = 0;
  traceEnabled = 0;
  if (capacity == 0)
    return;
  // Bounded so a bad setting cannot ask for unbounded memory.
  if (capacity > (1u << 24))
    throw HException("Simulator trace size too large");
  traceBuffer = new SimulatorTraceRecord[capacity]();
  traceCapacity = capacity;
  traceEnabled = 1;
}
