// Two Cortex-M machines compared after the same run: every register, the
// floating-point registers, memory, counters, stop state and the system
// control space.
#ifndef SIMULATOR_MACHINE_DIFFERENCES_H
#define SIMULATOR_MACHINE_DIFFERENCES_H

#include <string>

class CM3BaseSimulator;
class ARMSimulatorMemoryRegions;

namespace simtest {

// The text of every difference between a (on memory ma) and b (on mb), one
// line each, empty when they agree; the floating-point registers only when
// fpu is set.
std::string machineDifferences(CM3BaseSimulator &a, ARMSimulatorMemoryRegions &ma, CM3BaseSimulator &b,
                               ARMSimulatorMemoryRegions &mb, bool fpu);

} // namespace simtest

#endif
