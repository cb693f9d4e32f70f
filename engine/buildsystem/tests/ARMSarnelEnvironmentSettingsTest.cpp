#include "ARMSarnelEnvironmentSettings.h"

#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Never : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

class ARMSarnelEnvironmentSettingsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    EnvironmentSettings::setRootUserDirectory(directory.path() + "/user");
  }
  void TearDown() override { EnvironmentSettings::setRootUserDirectory(QString()); }
  QTemporaryDir directory;
};

TEST_F(ARMSarnelEnvironmentSettingsTest, FreshSettingsGiveTheDefaults)
{
  ARMSarnelEnvironmentSettings settings(new Never);
  settings.setSaveEnabled(false);
  settings.defineSettings();
  struct Row
  {
    EnvironmentPropertyValue *value;
    const char *key, *shortName, *defaultValue;
    int type;
  } rows[] = {
    {settings.tolmDirDirectory(), "ARM/Build/TolmDir Directory", "Installation Directory", "$(TolmDir)",
     PropertyClass::DirPath},
    {settings.compilerCanRenameSections(), "ARM/Build/Compiler Can Rename Sections",
     "Compiler Supports Section Renaming", "No", PropertyClass::Boolean},
    {settings.linkerVariantDefault(), "ARM/Build/Linker Variant Default", "Default Linker Variant", "ld",
     PropertyClass::Enumeration},
    {settings.compilerVariantDefault(), "ARM/Build/Compiler Variant Default", "Default Compiler Variant", "gcc",
     PropertyClass::Enumeration},
    {settings.assemblerVariantDefault(), "ARM/Build/Assembler Variant Default", "Default Assembler Variant", "gcc",
     PropertyClass::Enumeration},
    {settings.useExternalGcc(), "ARM/Build/Use External GCC", "Use External GCC", "No", PropertyClass::Boolean},
  };
  // The six come last, in this order, after the generic settings.
  const QList<EnvironmentPropertyValue *> &all = settings.definedValues();
  ASSERT_GT(all.size(), 6);
  for (int i = 0; i < 6; ++i) {
    const Row &r = rows[i];
    ASSERT_NE(r.value, nullptr) << r.key;
    EXPECT_EQ(all[all.size() - 6 + i], r.value) << r.key;
    EXPECT_EQ(settings.findPropertyValue(r.key), r.value) << r.key;
    const PropertyClass *c = r.value->propertyClass();
    EXPECT_EQ(c->name(), r.key);
    EXPECT_EQ(c->shortDescription(), r.shortName);
    EXPECT_EQ(c->type(), r.type) << r.key;
    EXPECT_EQ(c->page(), "Building");
    EXPECT_EQ(c->group(), PropertyClass::normaliseGroup("Compatibility Options"));
    EXPECT_EQ(settings.value(r.value), r.defaultValue) << r.key;
  }
  EXPECT_EQ(settings.linkerVariantDefault()->propertyClass()->enumerationValues(), QStringList({"ld", "ld.gold"}));
  EXPECT_EQ(settings.compilerVariantDefault()->propertyClass()->enumerationValues(), QStringList({"gcc", "clang"}));
  EXPECT_EQ(settings.compilerVariantDefault()->propertyClass()->longDescription(),
            "Specifies the default compiler variant to use.");
  settings.setValue(settings.linkerVariantDefault(), "ld.gold");
  EXPECT_EQ(settings.value(settings.linkerVariantDefault()), "ld.gold");
}

} // namespace
