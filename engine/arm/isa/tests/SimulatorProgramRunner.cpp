/*
 * Runs a Cortex-M image on the simulated machine and collects what it prints through semihosting,
 * and runs host commands such as qemu for the comparison. runCortexM loads the image and lets the
 * machine go until it halts, then hands the halt to handleSemihosting, which serves the call from
 * registers and memory, adds to the SimulatedRun and moves PC on so that the loop can resume. The
 * run ends at an exit call, at a halt that is no known call, or when the steps are used up.
 * runOnEveryPath repeats this in each other RunMode against the cached-step run.
 */
#include "SimulatorProgramRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace simtest {

const CortexMProgram cortexMPrograms[5] = {
  // Cortex-M0 code runs on the Cortex-M3 board of qemu.
  {"cortexm0", v6M, 13, false, 0x00000000, 0x20000000, "mps2-an385"},
  {"cortexm3", v7M, 16, false, 0x00000000, 0x20000000, "mps2-an385"},
  {"cortexm4f", v7EM, 17, true, 0x00000000, 0x20000000, "mps2-an386"},
  {"cortexm33", v8M_Mainline, 27, false, 0x10000000, 0x38000000, "mps2-an505"},
  // FPv5 with the hard-float calling convention.
  {"cortexm33f", v8M_Mainline, 27, true, 0x10000000, 0x38000000, "mps2-an505"},
};

// A file that can't be opened gives an empty string, the same as an empty file, so callers test
// for empty.
std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final newline adds no empty line: "a\n" gives one line, "a\n\nb" three. Callers rely on this
// when they compare the count with the number of cases.
std::vector<std::string> splitLines(const std::string &text)
{
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

// The status is what pclose returns, a wait status and not the bare exit code: an exit with 124
// arrives as 31744 (124 * 256). Only the comparison with 0 is meaningful to callers; -1 also
// stands for a pipe that could not be opened.
std::string runCommand(const std::string &command, int &status)
{
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

std::string runQemuSystem(const std::string &machine, const std::string &elf, int &status)
{
  // The time limit turns a hung qemu into a nonzero status, and 2>&1 puts qemu's own error
  // messages into the returned text.
  return runCommand("timeout 60 " + shellWord(ARMISA_QEMU_SYSTEM) + " -M " + shellWord(machine) +
                      " -nographic -monitor none -serial none"
                      " -semihosting-config enable=on,target=native -kernel " +
                      shellWord(elf) + " 2>&1",
                    status);
}

// The calls newlib's semihosting layer makes besides output and exit:
// the console is the only file; reads see its end.
static bool handleLibraryCall(SimulatorFlatMemory &memory, uint32_t op, uint32_t arg, SimulatedRun &run,
                              uint32_t &result)
{
  uint32_t block[3] = {0, 0, 0};
  for (uint32_t i = 0; i < 3; ++i)
    memory.readWord(arg + 4 * i, block[i]);
  switch (op) {
  case 0x01: { // SYS_OPEN: only ":tt"
    std::string name;
    for (uint32_t i = 0; i < block[2] && i < 256; ++i) {
      uint32_t c = 0;
      memory.readByte(block[0] + i, c);
      name += (char)c;
    }
    // Handles count up from 1 and are not reused, so several opens of the console get different
    // nonzero handles.
    result = name == ":tt" ? ++run.openHandles : 0xFFFFFFFFu;
    return true;
  }
  case 0x02: // SYS_CLOSE
    result = 0;
    return true;
  case 0x05: // SYS_WRITE: returns the count not written
    // Output past 1 MiB is dropped but still reported as written, so a program that prints without
    // end runs on to its step limit.
    for (uint32_t i = 0; i < block[2] && run.output.size() < (1u << 20); ++i) {
      uint32_t c = 0;
      memory.readByte(block[1] + i, c);
      run.output += (char)c;
    }
    result = 0;
    return true;
  case 0x06: // SYS_READ: nothing to read
    // All the requested bytes are reported as not read, which means end of file.
    result = block[2];
    return true;
  case 0x09: // SYS_ISTTY
    result = 1;
    return true;
  case 0x0A: // SYS_SEEK
  case 0x13: // SYS_ERRNO
    result = 0;
    return true;
  case 0x0C: // SYS_FLEN
    result = 0xFFFFFFFFu;
    return true;
  default:
    return false;
  }
}

bool handleSemihosting(CM3BaseSimulator &machine, SimulatorFlatMemory &memory, SimulatedRun &run)
{
  uint32_t *r = machine.registerFile.values;
  uint32_t instruction = 0;
  if (!memory.readHalfword(r[15], instruction) || instruction != 0xBEAB)
    return false;
  // Copied before the dispatch, because handleLibraryCall writes its result straight into r[0].
  const uint32_t op = r[0], arg = r[1];
  if (op == 0x04) {
    // Bounded: a runaway string ends the run instead of the test.
    for (uint32_t i = 0; i < 4096; ++i) {
      uint32_t c = 0;
      if (!memory.readByte(arg + i, c) || c == 0)
        break;
      run.output += (char)c;
    }
  } else if (op == 0x03) {
    uint32_t c = 0;
    if (memory.readByte(arg, c))
      run.output += (char)c;
  } else if (op == 0x18 || op == 0x20) {
    // SYS_EXIT with its reason (in r1, or in the block r1 points at for
    // SYS_EXIT_EXTENDED); anything but "application exit" is a failure.
    uint32_t reason = arg;
    if (op == 0x20)
      memory.readWord(arg, reason);
    // Set whatever the reason, so a program that aborts also counts as exited; callers must check
    // exitReason as well.
    run.exited = true;
    run.exitReason = reason;
  } else if (!handleLibraryCall(memory, op, arg, run, r[0])) {
    return false;
  }
  // Steps over the two-byte BKPT; without this the machine would halt at it again.
  r[15] += 2;
  return true;
}

SimulatedRun runCortexM(const std::string &image, uint32_t codeBase, uint32_t ramBase, int architecture,
                        int coreType, bool hasFPU, uint64_t maxSteps, RunMode mode)
{
  SimulatedRun run;
  SimulatorTestMemory memory;
  memory.addRegion(codeBase, 0x400000);
  if (codeBase != 0)
    memory.addRegion(0, 0x400);
  memory.addRegion(ramBase, 0x200000);
  // 0x400 bytes hold 256 four-byte vectors; a shorter image copies just what it has.
  if (codeBase != 0)
    memory->load(0, image.data(), (uint32_t)std::min<size_t>(image.size(), 0x400));
  memory->load(codeBase, image.data(), (uint32_t)image.size());
  CM3BaseSimulator machine(memory.plugin(), architecture, coreType, hasFPU);
  machine.setDecodedInstructionCache(mode != RunMode::plainSteps);
  // The compiler stays on for the stepping modes too, but these advance by step() in the loop
  // below.
  machine.setBlockCompiler(mode != RunMode::interpretedBlocks);
  machine.setCompilingApart(mode == RunMode::blocksApart);
  machine.reset();
  machine.running = 1;
  for (uint64_t i = 0; i < maxSteps && !run.exited;) {
    if (mode == RunMode::blocks || mode == RunMode::blocksApart || mode == RunMode::interpretedBlocks) {
      const uint32_t n = machine.run(uint32_t(std::min<uint64_t>(1000, maxSteps - i)));
      // A run that reports no steps still counts as one, so the loop always reaches maxSteps.
      i += n ? n : 1;
    } else {
      machine.step();
      ++i;
    }
    if (machine.running)
      continue;
    if (!handleSemihosting(machine, *memory.operator->(), run)) {
      char text[40];
      std::snprintf(text, sizeof text, "stopped at 0x%08x: ", machine.registerFile.values[15]);
      run.failure = std::string(text) + machine.message;
      break;
    }
    machine.running = 1;
  }
  run.instructions = machine.cycleCount;
  if (!run.exited && run.failure.empty())
    run.failure = "did not finish within the step limit";
  return run;
}

SimulatedRun runOnEveryPath(const std::string &image, const CortexMProgram &p, uint64_t maxSteps)
{
  const SimulatedRun ours = runCortexM(image, p.codeBase, p.ramBase, p.architecture, p.coreType, p.hasFPU, maxSteps);
  // Without a finished reference there is nothing to compare, and no test failure is recorded
  // here: the caller must check exited.
  if (!ours.exited)
    return ours;
  for (RunMode mode : {RunMode::blocks, RunMode::blocksApart, RunMode::interpretedBlocks, RunMode::plainSteps}) {
    const SimulatedRun other =
      runCortexM(image, p.codeBase, p.ramBase, p.architecture, p.coreType, p.hasFPU, maxSteps, mode);
    const char *path = mode == RunMode::blocks              ? "blocks"
                       : mode == RunMode::blocksApart       ? "blocks compiled apart"
                       : mode == RunMode::interpretedBlocks ? "blocks by their handlers"
                                                            : "processor's own steps";
    EXPECT_TRUE(other.exited) << path << ": " << other.failure;
    EXPECT_EQ(other.output, ours.output) << path;
    EXPECT_EQ(other.instructions, ours.instructions) << path;
  }
  return ours;
}

} // namespace simtest
