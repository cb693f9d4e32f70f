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
};

typedef GenericTestState *(*GenericTestStateFunction)();

#endif
