#include "ARMCoreModel.h"

#include <gtest/gtest.h>

namespace {

struct CoreCase
{
  const char *name;
  int id;
  const char *canonical;
  int architecture;
  bool dcc;
};

// Every core value of arm_core_type, and names that must not be taken.
const CoreCase kCoreCases[] = {
  {"ARM7TDMI", 1, "ARM7TDMI", 1, true}, {"ARM7TDMI-S", 2, "ARM7TDMI-S", 1, true},
  {"ARM720T", 3, "ARM720T", 1, true}, {"ARM920T", 4, "ARM920T", 1, true},
  {"ARM946E-S", 5, "ARM946E-S", 2, true}, {"ARM966E-S", 6, "ARM966E-S", 2, true},
  {"ARM968E-S", 6, "ARM966E-S", 2, true}, {"ARM926EJ-S", 8, "ARM926EJ-S", 2, true},
  {"ARM1136J-S", 9, "ARM1136J-S", 3, true}, {"ARM1136JF-S", 10, "ARM1136JF-S", 3, true},
  {"ARM1176JZ-S", 11, "ARM1176JZ-S", 3, true}, {"ARM1176JZF-S", 12, "ARM1176JZF-S", 3, true},
  {"Cortex-M0", 13, "Cortex-M0", 5, false}, {"Cortex-M0+", 14, "Cortex-M0+", 5, false},
  {"Cortex-M1", 15, "Cortex-M1", 5, false}, {"Cortex-M3", 16, "Cortex-M3", 6, false},
  {"Cortex-M4", 17, "Cortex-M4", 7, false}, {"Cortex-M7", 18, "Cortex-M7", 7, false},
  {"Cortex-R4", 19, "Cortex-R4", 8, true}, {"Cortex-R4F", 20, "Cortex-R4F", 8, true},
  {"Cortex-R5", 21, "Cortex-R5", 8, true}, {"Cortex-A5", 22, "Cortex-A5", 9, true},
  {"Cortex-A7", 23, "Cortex-A7", 9, true}, {"Cortex-A8", 24, "Cortex-A8", 9, true},
  {"Cortex-A9", 25, "Cortex-A9", 9, true}, {"v8M_Baseline", 26, "v8M_Baseline", 10, false},
  {"v8M_Mainline", 27, "v8M_Mainline", 11, false}, {"XScale", 28, "XScale", 2, false},
  {"None", 0, "unknownCoreType", 0, true}, {"cortex-m3", 0, "unknownCoreType", 0, true},
  {"", 0, "unknownCoreType", 0, true}, {"Cortex-M3 ", 0, "unknownCoreType", 0, true},
  {"unknownCoreType", 0, "unknownCoreType", 0, true}};

TEST(ARMCoreModel, CoreTable)
{
  for (const CoreCase &c : kCoreCases) {
    SCOPED_TRACE(c.name);
    int id = ARMCoreModel::coreFromName(QString::fromUtf8(c.name));
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(ARMCoreModel::coreName(id), QString::fromUtf8(c.canonical));
    EXPECT_EQ(ARMCoreModel::coreArchitecture(id), c.architecture);
    EXPECT_EQ(ARMCoreModel::coreHasDcc(id), c.dcc);
  }
}

TEST(ARMCoreModel, CoreIdsOutsideTheTable)
{
  EXPECT_EQ(ARMCoreModel::coreName(29), "error");
  EXPECT_EQ(ARMCoreModel::coreName(-1), "error");
  EXPECT_EQ(ARMCoreModel::coreArchitecture(29), 0);
  EXPECT_EQ(ARMCoreModel::coreArchitecture(-3), 0);
  // Id 7 exists (its own name) but is never the result of a name.
  EXPECT_EQ(ARMCoreModel::coreName(7), "ARM968E-S");
  EXPECT_EQ(ARMCoreModel::coreArchitecture(7), 2);
}

TEST(ARMCoreModel, ArchitectureNames)
{
  const char *names[] = {"v4T", "v5TE", "v6", "v6T2", "v6M", "v7M", "v7EM", "v7R", "v7A", "v8M_Baseline",
                         "v8M_Mainline"};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(ARMCoreModel::architectureFromName(names[i]), i + 1) << names[i];
    EXPECT_EQ(ARMCoreModel::architectureName(i + 1), names[i]);
  }
  EXPECT_EQ(ARMCoreModel::architectureFromName("v7em"), 0);
  EXPECT_EQ(ARMCoreModel::architectureFromName("none"), 0);
  EXPECT_EQ(ARMCoreModel::architectureFromName("unknownArchitecture"), 0);
  EXPECT_EQ(ARMCoreModel::architectureName(0), "unknownArchitecture");
  EXPECT_EQ(ARMCoreModel::architectureName(12), "error");
  const bool mProfile[] = {false, false, false, false, false, true, true, true, false, false, true, true};
  for (int i = 0; i <= 11; ++i)
    EXPECT_EQ(ARMCoreModel::isMProfileArchitecture(i), mProfile[i]) << i;
}

TEST(ARMCoreModel, CortexMKinds)
{
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(ARMCoreModel::CortexM3), 3);
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(ARMCoreModel::CortexM4), 4);
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(ARMCoreModel::CortexM7), 7);
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(ARMCoreModel::v8MMainlineCore), 4);
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(ARMCoreModel::CortexM0), 0);
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(ARMCoreModel::v8MBaselineCore), 0);
  EXPECT_EQ(ARMCoreModel::cortexMCoreKind(0), 0);
}

TEST(ARMCoreModel, MakeAbsolutePath)
{
  EXPECT_EQ(ARMCoreModel::makeAbsolutePath("/abs/x.c", "/dir"), "/abs/x.c");
  EXPECT_EQ(ARMCoreModel::makeAbsolutePath("/abs/x.c", ""), "/abs/x.c");
  EXPECT_EQ(ARMCoreModel::makeAbsolutePath("src/x.c", "/dir"), "/dir/src/x.c");
  EXPECT_EQ(ARMCoreModel::makeAbsolutePath("x.c", "/dir/"), "/dir//x.c");
  EXPECT_EQ(ARMCoreModel::makeAbsolutePath("a b/\"q\".c", "/d"), "/d/a b/\"q\".c");
}

} // namespace
