// C and C++ programs built with newlib for every Cortex-M processor: each
// prints on the simulated machine, by cached steps, by predecoded blocks
// and by the processor's own steps, exactly what it prints under qemu.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <ostream>
#include <tuple>

#include "ARMArchitecture.h"
#include "SimulatorProgramRunner.h"

using namespace simtest;

namespace {

// The processors the programs are built for (the name ends the
// program's file name), with the board qemu runs each on.
using NewlibConfiguration = CortexMProgram;

// qemu has no Cortex-M0 board of this memory layout (its M3 board refuses
// another processor): the M0 build runs on the Cortex-M3 board.  The
// soft-float M4 build runs on the FPU-equipped M4 as it would on silicon.
const NewlibConfiguration configurations[] = {
  {"m0", v6M, 13, false, 0x00000000, 0x20000000, "mps2-an385"},
  {"m3", v7M, 16, false, 0x00000000, 0x20000000, "mps2-an385"},
  {"m4", v7EM, 17, true, 0x00000000, 0x20000000, "mps2-an386"},
  {"m4f", v7EM, 17, true, 0x00000000, 0x20000000, "mps2-an386"},
  {"m33", v8M_Mainline, 27, false, 0x10000000, 0x38000000, "mps2-an505"},
  {"m33f", v8M_Mainline, 27, true, 0x10000000, 0x38000000, "mps2-an505"},
};

// qemu runs the Cortex-M0 build on its Cortex-M3, which carries out the
// unaligned accesses that fault on v6-M: there the line qemu prints gives
// way to the architecture's answer.
struct ArchitectureLine
{
  const char *configuration, *program, *qemuLine, *line;
};
const ArchitectureLine architectureLines[] = {
  {"m0", "exceptions", "unaligned faults 1 kept 77881122\n", "unaligned faults 2 kept 600df00d\n"},
  {"m0", "exceptions", "unaligned store faults 1 words", "unaligned store faults 3 words"},
};

const char *const programs[] = {"printf_strtod", "qsort", "strings", "setjmp", "malloc", "division", "libm",
                                "sha256_crc", "bits", "cxx", "fpu", "exceptions", "interrupts"};

using Case = std::tuple<const char *, NewlibConfiguration>;

class SimulatorNewlibProgramTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(SimulatorNewlibProgramTest, PrintsExactlyWhatQemuPrints)
{
  const char *program = std::get<0>(GetParam());
  const NewlibConfiguration &c = std::get<1>(GetParam());
  const std::string base = std::string(ARMISA_PROGRAMS_DIR) + "/newlib_" + program + "_" + c.name;
  const std::string image = readFile(base + ".bin");
  ASSERT_FALSE(image.empty()) << "test program " << base << ".bin was not built";

  // Ours by cached steps; by predecoded blocks and by the processor's own
  // steps it must print the same.
  const SimulatedRun ours = runOnEveryPath(image, c, 50000000);
  ASSERT_TRUE(ours.exited) << ours.failure << "\noutput so far:\n" << ours.output;
  EXPECT_EQ(ours.exitReason, 0x20026u) << "the program did not exit normally:\n" << ours.output;

  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  int status = 0;
  const std::string qemu = runQemuSystem(c.qemuMachine, base + ".elf", status);
  ASSERT_EQ(status, 0) << "qemu failed:\n" << qemu;
  std::string expected = qemu;
  for (const ArchitectureLine &a : architectureLines) {
    if (std::string(a.configuration) != c.name || std::string(a.program) != program)
      continue;
    const size_t at = expected.find(a.qemuLine);
    ASSERT_NE(at, std::string::npos) << "qemu no longer prints " << a.qemuLine << ":\n" << qemu;
    expected.replace(at, std::strlen(a.qemuLine), a.line);
  }
  EXPECT_EQ(ours.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, SimulatorNewlibProgramTest,
                         ::testing::Combine(::testing::ValuesIn(programs), ::testing::ValuesIn(configurations)),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// A program of every unaligned form of the single loads and stores at
// every alignment, the trap, the transfers that always fault and newlib's
// string functions on them: on the processors that allow unaligned
// accesses (not v6-M).
const char *const unalignedPrograms[] = {"unaligned"};
INSTANTIATE_TEST_SUITE_P(Unaligned, SimulatorNewlibProgramTest,
                         ::testing::Combine(::testing::ValuesIn(unalignedPrograms),
                                            ::testing::ValuesIn(configurations + 1, std::end(configurations))),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
