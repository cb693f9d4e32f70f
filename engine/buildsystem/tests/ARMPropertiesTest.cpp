#include "ARMProperties.h"
#include "GoldenFile.h"

#include "MacroPropertyClass.h"
#include "PropertyClass.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The golden file is transcribed from the property tables, independently of
// the definitions in code; a line differs where one of them is wrong.  It
// keeps the groups as the tables name them; the registry stores them
// without their " Options" ending.
TEST(ARMProperties, RegistryDumpEqualsTheGoldenTable)
{
  ARMProperties properties;
  ASSERT_EQ(properties.classes().size(), 61u);
  QStringList got = properties.registryDump().split(QLatin1Char('\n'));
  QStringList want = readGolden("arm_properties.golden").split(QLatin1Char('\n'));
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < got.size(); ++i) {
    QStringList fields = want[i].split(QLatin1Char('\t'));
    if (fields.size() > 5)
      fields[5] = PropertyClass::normaliseGroup(fields[5]);
    EXPECT_EQ(got[i].toStdString(), fields.join(QLatin1Char('\t')).toStdString()) << "line " << i + 1;
  }
}

TEST(ARMProperties, StackSizesShareOneNameAndTheMainStackWins)
{
  ARMProperties properties;
  ASSERT_NE(properties.userStackSize(), nullptr);
  ASSERT_NE(properties.mainStackSize(), nullptr);
  EXPECT_NE(properties.userStackSize(), properties.mainStackSize());
  EXPECT_EQ(properties.find("arm_linker_stack_size"), properties.mainStackSize());
  EXPECT_EQ(properties.mainStackSize()->shortDescription(), "Main Stack Size");
  EXPECT_EQ(properties.userStackSize()->shortDescription(), "Stack Size (User/System Mode)");
  int withSuffix = 0;
  for (PropertyClass *p : properties.classes())
    if (p->name().contains(QLatin1String("stack_size")) || p->name() == QLatin1String("arm_linker_heap_size")) {
      EXPECT_EQ(p->suffix(), "bytes") << p->name().toStdString();
      ++withSuffix;
    } else {
      EXPECT_TRUE(p->suffix().isEmpty()) << p->name().toStdString();
    }
  EXPECT_EQ(withSuffix, 9);
  EXPECT_EQ(properties.find("no_such_property"), nullptr);
}

TEST(ARMProperties, HelpTexts)
{
  ARMProperties properties;
  EXPECT_EQ(properties.find("swiHandler_name")->longDescription(),
            "The name of the swi handler symbol. Used for backtracing out of exception handlers.");
  EXPECT_EQ(properties.find("arm_linker_process_stack_size")->longDescription(),
            "The size of the process stack in bytes.");
  EXPECT_EQ(properties.userStackSize()->longDescription(), "The size of the User/System mode stack in bytes.");
  EXPECT_EQ(properties.find("arm_linker_treat_warnings_as_errors")->longDescription(),
            "Treat linker warnings as errors.");
  // The v8-M defines are named as the compiler receives them.
  QString architecture = properties.find("arm_architecture")->longDescription();
  EXPECT_TRUE(architecture.contains(QLatin1String("<li>__ARM_ARCH_V8M_BASELINE__</li>")));
  EXPECT_TRUE(architecture.contains(QLatin1String("<li>__ARM_ARCH_V8M_MAINLINE__</li>")));
  EXPECT_FALSE(architecture.contains(QLatin1String("__ARM_ARCH_8M_")));
  for (PropertyClass *p : properties.classes())
    EXPECT_FALSE(p->longDescription().isEmpty()) << p->name().toStdString();
}

TEST(ARMProperties, MacroDocumentationClasses)
{
  ARMProperties properties;
  const QStringList names = {"GCCTarget", "LibExt", "CoreType", "Arch", "Endian", "FPU", "FPU2", "FPU3"};
  EXPECT_EQ(ARMProperties::macroNames(), names);
  ASSERT_EQ(properties.macroClasses().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    MacroPropertyClass *m = properties.macroClasses()[size_t(i)];
    EXPECT_EQ(m->name(), "$(" + names[i] + ")");
    EXPECT_EQ(m->shortDescription(), "$(" + names[i] + ")");
    EXPECT_EQ(m->page(), "Properties");
    EXPECT_EQ(m->group(), "(Build Macro Values)");
    EXPECT_EQ(m->type(), PropertyClass::String);
    EXPECT_TRUE(m->defaultValue().isEmpty());
  }
  EXPECT_EQ(properties.macroClasses()[1]->longDescription(),
            "The architecture and build specific library extension.");
}

TEST(ARMProperties, GapFillShowsItsDefaultInHex)
{
  ARMProperties properties;
  PropertyClass *gap = properties.find("arm_linker_gap_fill");
  EXPECT_EQ(gap->type(), PropertyClass::IntegerHex);
  EXPECT_EQ(gap->minimum(), 0);
  EXPECT_EQ(gap->maximum(), 255);
  EXPECT_EQ(gap->defaultValue(), "0x00");
  EXPECT_EQ(PropertyClass::hexText(255, gap->maximum()), "0xff");
}

} // namespace
