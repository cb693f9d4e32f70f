// What the generic test library was asked, for the tests that load it:
// the library exports `genericTestState` answering its one state record.
#ifndef MORVALEN_GENERICTESTSTATE_H
#define MORVALEN_GENERICTESTSTATE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CortexMDebugModel;
class ARMBaseSimulator;
class ARMSimulatorMemoryRegions;

struct GenericTestState
{
  CortexMDebugModel *model = nullptr;
  int allocations = 0;
  // AllocateARMGenericDebugInterface answers null.
  bool allocateNothing = false;
  int opened = 0;
  int useSWD = -1;
  std::string openParameter;
  int coreCode = -1;
  int littleEndian = -1;
  std::vector<int> programLengths;
  std::vector<int> programLast;
  // The KWN console: what the target sends up, what came down.
  std::string kwnUp;
  std::string kwnDown;
  // readKWN answers more bytes than it was asked for (a faulty library).
  bool kwnOverstates = false;
  int kwnAsked = 0;
  std::vector<std::string> definedProperties;
  // Run control: the halts and restarts asked for, the last restart's step
  // flag and the registers it was given.
  int halts = 0, restarts = 0, lastStep = -1;
  uint32_t restartRegisters[20] = {};
  // The library handles breakpoints, vector catch and the stop reason.
  bool handlesBreakpoints = false;
  std::vector<uint32_t> executionBreakpoints; // installed, as given
  std::vector<uint32_t> clearedExecution;
  struct DataBreakpoint
  {
    uint32_t address, addressMask, value, valueMask;
    int access;
  };
  std::vector<DataBreakpoint> dataBreakpoints;
  std::vector<uint32_t> clearedData;
  bool refuseBreakpoints = false;
  uint32_t vectorCatch = 0;
  int vectorCatchCalls = 0;
  // What stopReason answers in its second and third words.
  uint32_t stopB = 0, stopC = 0;
  // resetAndStop offered, and the delays it was asked with.
  bool resetAndStopOffered = false;
  std::vector<int> resetDelays;
  // The idcode selectDevice answers.
  uint32_t idcode = 0x2BA01477u;
  std::vector<int> selectPads; // irPre, irPost, drPre, drPost of the last selection
  // PC sampling offered; the settings asked; the samples handed up.
  int chipErases = 0;
  bool refuseErase = false;
  bool pcSamplingOffered = false;
  std::vector<int> pcSamplingSet;
  std::vector<uint32_t> samplesSent;
  // Trace: the kinds offered (bit n for kind n), the starts (kind,
  // parameter) and stops asked, the words handed out and given back.  With
  // pushSWO the serial wire output goes up through the helpers' decodeSWO
  // at every halted query instead of waiting for traceData.
  unsigned traceOffered = 0;
  bool pushSWO = false;
  std::vector<std::pair<int, int>> traceStarts;
  std::vector<int> traceStops;
  int traceBuffersOut = 0, traceBuffersReleased = 0;
  // The model of the next allocation: with a CoreSight ETB of etbDepth
  // words, running quantum instructions per DHCSR read (0: the model's own).
  bool withETB = false;
  uint32_t etbDepth = 1024, quantum = 0;
  // An ARM7/ARM9 or ARM11 device selected (core codes 0 to 7, 8 to 11): its
  // machine and RAM,
  // its debug ID register, the instructions it runs per halted query and
  // has run, the debug register writes it took.
  ARMBaseSimulator *arm11Machine = nullptr;
  ARMSimulatorMemoryRegions *arm11Memory = nullptr;
  uint32_t arm11DIDR = 0x15110004u;
  uint32_t arm11Quantum = 300;
  uint64_t arm11Executed = 0;
  std::vector<std::pair<uint32_t, uint32_t>> arm11Writes;
  // The comms channel: the words the target has sent and the host not yet
  // read (oldest first), the words the host wrote, and each read asked
  // (count, time-out) and write (count, flag).
  std::vector<uint32_t> commUp, commDown;
  std::vector<std::pair<int, int>> commReads, commWrites;
  // Coprocessor transfers asked: coprocessor 10 with CRm 0 and opc1 0 is
  // the doubleword register CRn (opc2 0 its low word, 4 its high word) of
  // the core's floating-point unit; any other register reads back what was
  // written to it (and is refused before).
  struct CoprocessorCall
  {
    bool write;
    int cp, crn, crm, opc1, opc2;
    uint32_t value;
  };
  std::vector<CoprocessorCall> coprocessorCalls;
  // The Cortex-M model's core type (17: a Cortex-M4 with its FPU).
  int modelCoreType = 16;
  // Every debug register read asked (register, count).
  std::vector<std::pair<uint32_t, int>> debugReads;
  // An ARM7/ARM9 device's ETM (debug registers 4096 + n) and ETB (8192 +
  // n; register 4 reads the RAM at the read pointer, register 5, and moves
  // it on): the ETB's RAM.
  std::vector<uint32_t> etbRAM;
  // What the trace port (trace kind 2) captured.
  std::vector<uint32_t> tracePortWords;
  // Memory transfers asked: unit ('b' memory, 'h' halfwords, 'w' words),
  // direction, address, count and the byte-access flag of memory ones.
  struct MemoryCall
  {
    char unit;
    bool write;
    uint32_t address;
    int count, byteAccess;
  };
  std::vector<MemoryCall> memoryCalls;
  // The clocks shifted (count, TMS bits of the first 32 clocks).
  std::vector<std::pair<int, uint32_t>> shifts;
  // The library told that debugging begins and ends.
  int connectedCalls = 0, disconnectingCalls = 0;
};

typedef GenericTestState *(*GenericTestStateFunction)();

// The TMS bits of a `shiftBits` call (the first 32, the first clock in bit
// 0), as the test libraries record them.
inline uint32_t tmsBitsOf(const uint8_t *tms, int count)
{
  uint32_t bits = 0;
  for (int i = 0; i < count && i < 32; ++i)
    bits |= uint32_t((tms[i / 8] >> (i % 8)) & 1u) << i;
  return bits;
}

#endif
