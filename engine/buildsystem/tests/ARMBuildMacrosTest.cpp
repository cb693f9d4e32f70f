#include "ARMBuildMacros.h"
#include "ARMTestNode.h"

#include <gtest/gtest.h>

namespace {

using Values = QMap<QString, QString>;

struct LibExtCase
{
  const char *what;
  Values set;
  const char *projectType;
  const char *libExt;
};

TEST(ARMBuildMacros, LibExtTable)
{
  const LibExtCase cases[] = {
    {"defaults", {}, "Executable", "_v4t_a_le_eabi"},
    {"v4T without interworking", {{"arm_interwork", "No"}}, "Executable", "_v4_a_le_eabi"},
    {"v4T with interworking", {{"arm_interwork", "Yes"}}, "Executable", "_v4t_a_le_eabi"},
    {"Cortex-M4 hard float",
     {{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"}},
     "Executable",
     "_v7em_fpv4_sp_d16_hard_t_le_eabi"},
    {"Cortex-M0 big small",
     {{"arm_core_type", "Cortex-M0"}, {"arm_endian", "Big"}, {"arm_library_optimization", "Small"}},
     "Executable",
     "_v6m_t_be_eabi_small"},
    {"v8M_Mainline", {{"arm_architecture", "v8M_Mainline"}}, "Executable", "_v7em_t_le_eabi"},
    {"v8M_Baseline", {{"arm_architecture", "v8M_Baseline"}}, "Executable", "_v8mbl_t_le_eabi"},
    {"v7R divide Thumb library",
     {{"arm_architecture", "v7R"}, {"arm_v7_has_divide_instructions", "Yes"}, {"arm_instruction_set", "Thumb"}},
     "Library",
     "_v7r_t_le_eabi"},
    {"v7R divide ARM executable",
     {{"arm_architecture", "v7R"},
      {"arm_v7_has_divide_instructions", "Yes"},
      {"arm_instruction_set", "Thumb"},
      {"arm_library_instruction_set", "ARM"}},
     "Executable",
     "_v7r_idiv_a_le_eabi"},
    {"v7A divide Thumb", {{"arm_architecture", "v7A"}, {"arm_v7_has_divide_instructions", "Yes"},
                          {"arm_instruction_set", "Thumb"}}, "Library", "_v7a_idiv_t_le_eabi"},
    {"SoftFP without FPU", {{"arm_fp_abi", "SoftFP"}}, "Executable", "_v4t_a_le_eabi"},
    {"Hard without FPU", {{"arm_fp_abi", "Hard"}}, "Executable", "_v4t_hard_a_le_eabi"},
    {"Soft ignores the FPU", {{"arm_fpu_type", "VFP"}}, "Executable", "_v4t_a_le_eabi"},
    {"VFP9 SoftFP v5TE", {{"arm_architecture", "v5TE"}, {"arm_fpu_type", "VFP9"}, {"arm_fp_abi", "SoftFP"}},
     "Executable", "_v5te_vfp_a_le_eabi"},
    {"v7A NEON VFPv4-D32", {{"arm_core_type", "Cortex-A9"}, {"arm_fpu_type", "VFPv4-D32"}, {"arm_fp_abi", "Hard"}},
     "Executable", "_v7a_vfpv4_d32_hard_a_le_eabi"},
    {"Cortex-M7 FPv5-D16", {{"arm_core_type", "Cortex-M7"}, {"arm_fpu_type", "FPv5-D16"}, {"arm_fp_abi", "SoftFP"}},
     "Executable", "_v7em_fpv5_d16_t_le_eabi"},
    {"double is float, short wchar", {{"double_is_float", "Yes"}, {"gcc_wchar_size", "16-Bit"}}, "Executable",
     "_v4t_a_le_eabi_f_swc"},
    {"every suffix", {{"double_is_float", "Yes"}, {"arm_library_optimization", "Small"},
                      {"gcc_wchar_size", "16-Bit"}}, "Executable", "_v4t_a_le_eabi_f_small_swc"},
    {"v6T2 has no architecture part", {{"arm_architecture", "v6T2"}}, "Executable", "__a_le_eabi"},
    {"no architecture", {{"arm_architecture", "v9"}}, "Executable", "__a_le_eabi"},
    {"ARM968E-S is an ARM966E-S", {{"arm_core_type", "ARM968E-S"}}, "Executable", "_v5te_a_le_eabi"},
    {"core wins over architecture", {{"arm_core_type", "Cortex-M0+"}, {"arm_architecture", "v7A"}}, "Executable",
     "_v6m_t_le_eabi"},
    {"Thumb executable library set", {{"arm_library_instruction_set", "Thumb"}}, "Executable", "_v4t_t_le_eabi"},
    {"endian other than Little", {{"arm_endian", ""}}, "Executable", "_v4t_a_be_eabi"},
  };
  for (const LibExtCase &c : cases) {
    ARMTestNode node(c.set);
    EXPECT_EQ(ARMBuildMacros::libExt(node.node(), c.projectType), c.libExt) << c.what;
  }
}

TEST(ARMBuildMacros, WithoutANodeOnlyTheTarget)
{
  ARMBuildMacros::MacroMap macros{{"ProjectDir", "/p"}, {"GCCTarget", "old"}};
  ARMBuildMacros::add(macros, nullptr, QString());
  EXPECT_EQ(macros, (ARMBuildMacros::MacroMap{{"ProjectDir", "/p"}, {"GCCTarget", "arm-none-eabi"}}));
}

TEST(ARMBuildMacros, DefaultsOfANewExecutable)
{
  ARMTestNode node;
  ARMNodeProperties p = node.node();
  ARMBuildMacros::MacroMap macros{{"CoreType", "kept"}};
  ARMBuildMacros::add(macros, &p, "Executable");
  EXPECT_EQ(macros.value("GCCTarget"), "arm-none-eabi");
  EXPECT_EQ(macros.value("LibExt"), "_v4t_a_le_eabi");
  EXPECT_EQ(macros.value("Arch"), "v4t");
  EXPECT_EQ(macros.value("CoreType"), "kept"); // no core: not set
  EXPECT_EQ(macros.value("FPU"), "none");
  EXPECT_EQ(macros.value("FPU2"), "softvfp");
  EXPECT_EQ(macros.value("FPU3"), "none");
  EXPECT_EQ(macros.value("Endian"), "little");
}

TEST(ARMBuildMacros, FpuSpellings)
{
  const char *rows[][4] = {{"VFP", "vfp", "vfpv2", "vfpv2"},
                           {"VFP9", "vfp9", "vfpv2", "vfpv2"},
                           {"VFPv3-D32", "vfpv3-d32", "vfpv3", "vfpv3"},
                           {"VFPv3-D16", "vfpv3-d16", "vfpv3_d16", "vfpv3_d16"},
                           {"VFPv4-D32", "vfpv4-d32", "vfpv4", "vfpv4"},
                           {"VFPv4-D16", "vfpv4-d16", "vfpv4_d16", "vfpv4_d16"},
                           {"FPv4-SP-D16", "fpv4-sp-d16", "fpv4-sp", "vfpv4_sp"},
                           {"FPv5-SP-D16", "fpv5-sp-d16", "fpv5-sp", "vfpv5_sp"},
                           {"FPv5-D16", "fpv5-d16", "fpv5_d16", "vfpv5_d16"}};
  for (const auto &row : rows) {
    ARMTestNode node({{"arm_fpu_type", row[0]}, {"arm_core_type", "Cortex-M4"}});
    ARMNodeProperties p = node.node();
    ARMBuildMacros::MacroMap macros;
    ARMBuildMacros::add(macros, &p, "Executable");
    EXPECT_EQ(macros.value("FPU"), row[1]);
    EXPECT_EQ(macros.value("FPU2"), row[2]) << row[0];
    EXPECT_EQ(macros.value("FPU3"), row[3]) << row[0];
    EXPECT_EQ(macros.value("CoreType"), "cortex-m4");
    EXPECT_EQ(macros.value("Arch"), "v7em");
  }
  ARMTestNode odd({{"arm_fpu_type", "VFPv9"}});
  ARMNodeProperties p = odd.node();
  ARMBuildMacros::MacroMap macros{{"FPU2", "before"}};
  ARMBuildMacros::add(macros, &p, "Executable");
  EXPECT_EQ(macros.value("FPU"), "vfpv9");
  EXPECT_EQ(macros.value("FPU2"), "before");
  EXPECT_FALSE(macros.contains("FPU3"));
  ARMTestNode xscale({{"arm_core_type", "ARM968E-S"}});
  p = xscale.node();
  ARMBuildMacros::add(macros, &p, "Executable");
  EXPECT_EQ(macros.value("CoreType"), "arm966e-s");
}

} // namespace
