// ARM-state test programs run on the simulated ARM machine and under
// qemu-arm's user mode; the printed result blocks must agree.
#include <gtest/gtest.h>

#include <map>

#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "SimulatorProgramRunner.h"

using namespace simtest;

namespace {

struct ARMProgramCase
{
  const char *name;
  int architecture;
  int coreType;
  const char *qemuCpu;
};

const ARMProgramCase kPrograms[] = {
  // qemu has no ARM7TDMI; its v4T code runs on the ARM926.
  {"arm7tdmi", v4T, 1, "arm926"},
  {"arm926", v5TE, 8, "arm926"},
  {"cortexa9", v7A, 25, "cortex-a9"},
  // The v7-A machine with the integer divide instructions.
  {"cortexa15", v7A, 25, "cortex-a15"},
};

const uint32_t kLoadAddress = 0x10000, kStackTop = 0x00200000;

// Runs the image in User mode as the Linux loader would start it; SVC #0
// is served here as the write and exit calls.
SimulatedRun runARM(const std::string &image, int architecture, int coreType, uint64_t maxSteps)
{
  SimulatedRun run;
  SimulatorTestMemory memory;
  memory.addRegion(0, kStackTop);
  memory->load(kLoadAddress, image.data(), (uint32_t)image.size());
  ARMBaseSimulator machine(memory.plugin(), architecture, coreType);
  machine.reset();
  uint32_t *r = machine.registerFile.values;
  r[15] = kLoadAddress;
  r[16] = 0x10;
  r[13] = kStackTop - 16;
  machine.vectorCatch = 1u << 2;
  machine.running = 1;
  for (uint64_t i = 0; i < maxSteps && !run.exited; ++i) {
    machine.step();
    if (machine.running)
      continue;
    if (machine.stopReason != (1u << 2)) {
      run.failure = std::string("stopped: ") + machine.message;
      break;
    }
    // r0-r7 are not banked: the caller's values.
    if (r[7] == 4) {
      for (uint32_t k = 0; k < r[2] && k < 4096; ++k) {
        uint32_t c = 0;
        memory->readByte(r[1] + k, c);
        run.output += (char)c;
      }
      r[0] = r[2];
    } else if (r[7] == 1 || r[7] == 248) {
      run.exited = true;
      break;
    } else {
      run.failure = "unexpected system call " + std::to_string(r[7]);
      break;
    }
    r[16] = r[27];
    r[15] = r[26];
    machine.emptyPrefetch();
    machine.running = 1;
  }
  run.instructions = machine.cycleCount;
  if (!run.exited && run.failure.empty())
    run.failure = "did not finish within the step limit";
  return run;
}

class SimulatorARMProgramTest : public ::testing::TestWithParam<ARMProgramCase>
{
};

TEST_P(SimulatorARMProgramTest, PrintsWhatQemuPrints)
{
  const ARMProgramCase &p = GetParam();
  const std::string base = std::string(ARMISA_PROGRAMS_DIR) + "/" + p.name;
  const std::string image = readFile(base + ".bin");
  ASSERT_FALSE(image.empty()) << "test program " << base << ".bin was not built";
  const SimulatedRun ours = runARM(image, p.architecture, p.coreType, 50000000);
  ASSERT_TRUE(ours.exited) << ours.failure << "\noutput so far:\n" << ours.output;

  ASSERT_STRNE(ARMISA_QEMU_USER, "") << "qemu-arm is needed for this test and was not found";
  int status = 0;
  const std::string qemu =
      runCommand("timeout 60 " + shellWord(ARMISA_QEMU_USER) + " -cpu " + p.qemuCpu + " " + shellWord(base + ".elf") + " 2>&1",
                 status);
  ASSERT_EQ(status, 0) << "qemu-arm failed:\n" << qemu;
  ASSERT_NE(qemu.find("done"), std::string::npos) << qemu;
  const std::vector<std::string> expected = splitLines(qemu), actual = splitLines(ours.output);
  ASSERT_EQ(actual.size(), expected.size()) << "ours:\n" << ours.output << "\nqemu:\n" << qemu;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(actual[i], expected[i]);
}

INSTANTIATE_TEST_SUITE_P(Programs, SimulatorARMProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ARMProgramCase> &info) { return std::string(info.param.name); });

} // namespace
