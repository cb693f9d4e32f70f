// Runs a test program on the simulated Cortex-M machine and under qemu,
// collecting what each prints through semihosting.
#ifndef MORVALEN_SIMULATORPROGRAMRUNNER_H
#define MORVALEN_SIMULATORPROGRAMRUNNER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CM3BaseSimulator.h"
#include "SimulatorTestMemory.h"
#include "ShellWord.h"

namespace simtest {

std::string readFile(const std::string &path);
std::vector<std::string> splitLines(const std::string &text);

// Output of a command run through the shell, with its exit status.
std::string runCommand(const std::string &command, int &status);

// What a program prints under qemu-system-arm on board `machine`, with
// semihosting to the console; status as runCommand gives it.
std::string runQemuSystem(const std::string &machine, const std::string &elf, int &status);

// The result of a program run on the simulated machine.
struct SimulatedRun
{
  std::string output;
  bool exited = false;
  std::string failure;
  uint64_t instructions = 0;
  // The reason given with SYS_EXIT (0x20026: the application exited).
  uint32_t exitReason = 0;
  uint32_t openHandles = 0;
};

// Handles the semihosting call the machine stopped at (BKPT 0xAB); false
// when the stop is something else.  Sets exited on SYS_EXIT.
bool handleSemihosting(CM3BaseSimulator &machine, SimulatorFlatMemory &memory, SimulatedRun &run);

// The Cortex-M test programs built from tests/programs, with the machine
// each runs on and the qemu board that runs it for comparison.
struct CortexMProgram
{
  const char *name;
  int architecture;
  int coreType;
  bool hasFPU;
  uint32_t codeBase;
  uint32_t ramBase;
  const char *qemuMachine;
};
extern const CortexMProgram cortexMPrograms[5];
inline void PrintTo(const CortexMProgram &program, std::ostream *out) { *out << program.name; }

// How a program runs: step() after step() with the decoded-instruction
// cache, run() in blocks of steps (the predecoded blocks), or step() with
// the cache off (the processor's own steps).
// blocks: predecoded blocks, hot ones compiled to host code where the host
// allows (blocksApart: compiled apart, see setCompilingApart);
// interpretedBlocks: the same blocks, always run by their handlers.
enum class RunMode { cachedSteps, blocks, blocksApart, interpretedBlocks, plainSteps };

// Loads `image` at codeBase (and a copy of its vector table at 0 when
// codeBase is not 0), resets and runs up to maxSteps steps.
SimulatedRun runCortexM(const std::string &image, uint32_t codeBase, uint32_t ramBase, int architecture,
                        int coreType, bool hasFPU, uint64_t maxSteps, RunMode mode = RunMode::cachedSteps);

// Runs program `p` by cached steps, then by predecoded blocks (compiled and
// interpreted) and by the processor's own steps, expecting (as test failures) the same output and
// instruction count on every path; returns the cached-step run.
SimulatedRun runOnEveryPath(const std::string &image, const CortexMProgram &p, uint64_t maxSteps);

} // namespace simtest

#endif
