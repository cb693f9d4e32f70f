// Test programs run on the simulated Cortex-M machine and under
// qemu-system-arm; the printed result blocks must agree apart from the
// differences listed in cortexm_differences.txt.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ARMArchitecture.h"
#include "SimulatorProgramRunner.h"

using namespace simtest;

namespace {

// "program key reason" lines; key "*" matches every line.
std::map<std::string, std::set<std::string>> knownDifferences()
{
  // Entries are grouped by program, so one program can have several keys. The reason is dropped.
  std::map<std::string, std::set<std::string>> result;
  for (const std::string &line : splitLines(readFile(MORVALEN_TEST_DATA "/cortexm_differences.txt"))) {
    if (line.empty() || line[0] == '#')
      continue;
    const size_t a = line.find(' ');
    const size_t b = line.find(' ', a + 1);
    if (a == std::string::npos)
      continue;
    // For "prog r1 rounding", a is 4 and b is 7, so the key is the 2 characters "r1". Without a
    // reason, b is npos and the key runs to the end of the line.
    result[line.substr(0, a)].insert(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
  }
  return result;
}

// Splits at the first space only: "sum 12 34" becomes key "sum" with value "12 34". A line without
// a space is a key with an empty value, and a repeated key keeps its last value.
std::map<std::string, std::string> keyed(const std::string &output)
{
  std::map<std::string, std::string> values;
  for (const std::string &line : splitLines(output)) {
    const size_t space = line.find(' ');
    values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return values;
}

class SimulatorCortexMProgramTest : public ::testing::TestWithParam<CortexMProgram>
{
};

TEST_P(SimulatorCortexMProgramTest, PrintsWhatQemuPrints)
{
  const CortexMProgram &p = GetParam();
  const std::string base = std::string(ARMISA_PROGRAMS_DIR) + "/" + p.name;
  const std::string image = readFile(base + ".bin");
  ASSERT_FALSE(image.empty()) << "test program " << base << ".bin was not built";

  // Ours by cached steps; by predecoded blocks and by the processor's own
  // steps it must print the same.
  const SimulatedRun ours = runOnEveryPath(image, p, 50000000);
  ASSERT_TRUE(ours.exited) << ours.failure << "\noutput so far:\n" << ours.output;

  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  int status = 0;
  const std::string qemu = runQemuSystem(p.qemuMachine, base + ".elf", status);
  ASSERT_EQ(status, 0) << "qemu failed:\n" << qemu;

  const auto differences = knownDifferences();
  // Both branches yield a temporary set, which the const reference keeps alive until the test
  // ends.
  const std::set<std::string> &allowed = differences.count(p.name) ? differences.at(p.name) : std::set<std::string>();
  const auto expected = keyed(qemu), actual = keyed(ours.output);
  // Without this check, a qemu run cut short would leave fewer lines to compare and could hide a
  // mismatch.
  ASSERT_TRUE(expected.count("done")) << "qemu did not finish:\n" << qemu;
  for (const auto &entry : expected) {
    if (allowed.count(entry.first))
      continue;
    ASSERT_TRUE(actual.count(entry.first)) << "missing line " << entry.first << "\nours:\n" << ours.output;
    EXPECT_EQ(actual.at(entry.first), entry.second) << "line " << entry.first;
  }
  // The loop walks only qemu's keys, so the count catches extra keys in ours. Keys skipped above
  // still count here on both sides.
  EXPECT_EQ(actual.size(), expected.size()) << "ours:\n" << ours.output << "\nqemu:\n" << qemu;
}

// The program name becomes the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, SimulatorCortexMProgramTest, ::testing::ValuesIn(cortexMPrograms),
                         [](const ::testing::TestParamInfo<CortexMProgram> &info) { return std::string(info.param.name); });

} // namespace
