// Unaligned loads and stores of one register carried out in the direct
// windows (by the block handlers, by compiled blocks and by cached steps)
// give what qemu gives, fault as qemu faults with CCR.UNALIGN_TRP set, and
// leave the other transfers' faults as they were; unaligned stores into
// code take effect in what runs next.
#include <gtest/gtest.h>

#include <string>

#include "ARMArchitecture.h"
#include "SimulatorProgramRunner.h"

using namespace simtest;

namespace {

const CortexMProgram kUnalignedConfigurations[] = {
  {"m3", v7M, 16, false, 0x00000000, 0x20000000, "mps2-an385"},
  {"m4", v7EM, 17, true, 0x00000000, 0x20000000, "mps2-an386"},
  {"m4f", v7EM, 17, true, 0x00000000, 0x20000000, "mps2-an386"},
  {"m33", v8M_Mainline, 27, false, 0x10000000, 0x38000000, "mps2-an505"},
  {"m33f", v8M_Mainline, 27, true, 0x10000000, 0x38000000, "mps2-an505"},
};

class SimulatorUnalignedProgramTest : public ::testing::TestWithParam<CortexMProgram>
{
};

// The program's table of every form at every alignment (hot enough to be
// compiled), the last bytes of RAM, the trap, the transfers that always
// fault, a store into code and newlib's string functions: on every path
// exactly qemu's output.
TEST_P(SimulatorUnalignedProgramTest, PrintsExactlyWhatQemuPrints)
{
  const CortexMProgram &c = GetParam();
  const std::string base = std::string(ARMISA_PROGRAMS_DIR) + "/newlib_unaligned_" + c.name;
  const std::string image = readFile(base + ".bin");
  ASSERT_FALSE(image.empty()) << "test program " << base << ".bin was not built";
  const SimulatedRun ours = runOnEveryPath(image, c, 50000000);
  ASSERT_TRUE(ours.exited) << ours.failure << "\noutput so far:\n" << ours.output;
  EXPECT_EQ(ours.exitReason, 0x20026u) << "the program did not exit normally:\n" << ours.output;

  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  int status = 0;
  const std::string qemu = runQemuSystem(c.qemuMachine, base + ".elf", status);
  ASSERT_EQ(status, 0) << "qemu failed:\n" << qemu;
  EXPECT_EQ(ours.output, qemu);
}

INSTANTIATE_TEST_SUITE_P(Configurations, SimulatorUnalignedProgramTest, ::testing::ValuesIn(kUnalignedConfigurations),
                         [](const ::testing::TestParamInfo<CortexMProgram> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
