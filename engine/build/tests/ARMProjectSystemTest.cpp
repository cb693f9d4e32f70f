#include "ARMProjectSystem.h"

#include "ARMCoreModel.h"
#include "ARMProperties.h"
#include "MacroPropertyClass.h"
#include "ProjectElement.h"
#include "PropertyClass.h"

#include <gtest/gtest.h>

namespace {

TEST(ARMProjectSystem, ConstructionRegistersTheARMProperties)
{
  ARMProjectSystem system(QString(), {QString("hex")}, false);
  EXPECT_EQ(system.executableFileExtension(), ".elf");
  EXPECT_EQ(system.platform(), "ARM");
  // Every ARM class is registered; the shared stack name is the main stack.
  for (PropertyClass *p : system.armProperties().classes())
    if (p != system.armProperties().userStackSize())
      EXPECT_EQ(system.propertyClass(p->name()), p) << p->name().toStdString();
  EXPECT_EQ(system.propertyClass("arm_linker_stack_size"), system.armProperties().mainStackSize());
  // The inherited defaults the ARM system changes.
  EXPECT_EQ(system.propertyClass("gcc_entry_point")->defaultValue(), "reset_handler");
  if (PropertyClass *keep = system.propertyClass("linker_keep_symbols"))
    EXPECT_EQ(keep->defaultValue(), "_vectors");
  QStringList macros;
  for (PropertyClass *m : system.armProperties().macroClasses())
    macros << m->name();
  EXPECT_EQ(macros,
            QStringList({"$(GCCTarget)", "$(LibExt)", "$(CoreType)", "$(Arch)", "$(Endian)", "$(FPU)", "$(FPU2)",
                         "$(FPU3)"}));
  ProjectSystem::MacroMap noNode = system.macros(nullptr, "Debug");
  EXPECT_EQ(noNode.value("GCCTarget"), "arm-none-eabi");
  EXPECT_FALSE(noNode.contains("LibExt"));
}

TEST(ARMProjectSystem, ExternalGcc)
{
  ARMProjectSystem system(QString(), {QString()}, true);
  EXPECT_TRUE(system.useExternalGcc());
  EXPECT_EQ(system.executableFileExtension(), ".axf");
  EXPECT_EQ(system.propertyClass("build_toolchain_directory")->defaultValue(), "$(ARMGCCDIR)");
}

} // namespace
