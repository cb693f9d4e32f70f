// The Cortex-A mode of the generic test library: a Cortex-A9 debug block
// model behind the library's probe.  A test that wants it sets `active` in
// the state the library exports as `genericTestCortexAState` before the
// library allocates its interface object; that allocation then serves the
// Cortex-A9 instead of the Cortex-M model.
//
// The chip's debug access port has the access ports of `apIDR` (their
// identification registers); the port numbered `apbPort` is the APB-AP to
// the debug components (BASE the model's ROM table), `ahbPort` the AHB-AP
// to system memory.  The library halts the core through DBGDRCR, hands up
// and takes the whole register set (the numbering of the machine's
// register file), restarts it at the PC it was given (through a MOV PC
// executed in Debug state) and single-steps one instruction.  Its memory
// operations reach the system memory; coprocessor 15 is read and written
// by executing MRC and MCR in Debug state, coprocessor 10 (the VFP
// doubleword registers, word 0 and word 4 of each) is held by the probe.
#ifndef MORVALEN_GENERICTESTCORTEXA_H
#define MORVALEN_GENERICTESTCORTEXA_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ARMGenericDebugInterface;
class CortexAV7DebugModel;

struct GenericCortexAState
{
  bool active = false;
  CortexAV7DebugModel *model = nullptr;
  // Instructions the core runs per DBGDSCR read while it runs.
  uint32_t quantum = 500;
  uint32_t idcode = 0x4BA00477u;
  int coreCode = -1;
  uint32_t apIDR[16] = {0x04770001u, 0x24770002u};
  int ahbPort = 0, apbPort = 1;
  // Identification registers read (the port of each), BASE registers read.
  std::vector<int> idrReads, baseReads;
  // Access-port word transfers by port, and the AHB-AP's addresses.
  uint64_t apReads[16] = {}, apWrites[16] = {};
  std::vector<uint32_t> ahbReadAddresses, ahbWriteAddresses;
  // The library's own memory operations: (address, count) of each.
  std::vector<std::pair<uint32_t, int>> wordReads, wordWrites, byteReads, byteWrites, halfwordReads, halfwordWrites;
  std::vector<int> byteAccessFlags;
  // Run control.
  int halts = 0, restarts = 0, lastStep = -1;
  bool handlesBreakpoints = false;
  uint32_t stopB = 0, stopC = 0;
  // Breakpoints the library installed (execution ones on the core's
  // breakpoint pairs from the last down) and cleared; data ones as
  // (address, address mask, value, value mask, access).
  std::vector<uint32_t> executionBreakpoints, clearedExecution, clearedData;
  struct DataBreakpoint
  {
    uint32_t address, addressMask, value, valueMask;
    int access;
  };
  std::vector<DataBreakpoint> dataBreakpoints;
  bool refuseBreakpoints = false;
  bool resetAndStopOffered = false, refuseReset = false;
  std::vector<int> resetDelays;
  std::vector<int> nsrstLevels;
  // Clocks and TMS bits of every shiftBits.
  std::vector<std::pair<int, uint32_t>> shifts;
  // Coprocessor calls as (cp, crn, crm, opc1, opc2) and the VFP registers.
  struct CoprocessorCall
  {
    int cp, crn, crm, opc1, opc2;
    bool write;
    uint32_t value;
  };
  std::vector<CoprocessorCall> coprocessorCalls;
  uint32_t vfp[64] = {};
  // The comms channel: words the core sent that the library read, words
  // the library wrote.
  std::vector<uint32_t> commWritten;
  int commReads = 0;
  // Trace: kinds offered (bit n for kind n), starts (kind, parameter),
  // stops, the words handed out and the buffers given back.
  unsigned traceOffered = 0;
  std::vector<std::pair<int, int>> traceStarts;
  std::vector<int> traceStops;
  std::vector<uint32_t> traceWords;
  int traceBuffersOut = 0, traceBuffersReleased = 0;
};

typedef GenericCortexAState *(*GenericCortexAStateFunction)();

// The library's object when the Cortex-A mode is active, else null.
ARMGenericDebugInterface *allocateGenericCortexA();
// True when the object was the Cortex-A mode's (and is now deleted).
bool releaseGenericCortexA(ARMGenericDebugInterface *object);

#endif
