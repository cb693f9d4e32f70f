// The target options of the IDE's settings: their fresh answers and where
// the options dialog shows them.
#include "ARMSarnelEnvironmentSettings.h"
#include "EnvironmentPropertyValue.h"
#include "IdeTestSupport.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SarnelEnvironmentSettings, FreshAnswersAndTheDebuggingPage)
{
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    ARMSarnelEnvironmentSettings settings;
    settings.setSaveEnabled(false);
    settings.defineSettings();
    const struct
    {
      const char *key;
      const char *answer;
    } fresh[] = {{"Target/Identify", "Yes"},
                 {"Target/Enable Load Verification", "Yes"},
                 {"Target/Enable Processor Check", "Yes"},
                 {"Target/Enable Differential Download", "Yes"},
                 {"Target/Auto Connect", "Yes"},
                 {"Target/Auto Disconnect", "No"},
                 {"Environment/Targets Window/Background Target Scan", "No"}};
    QStringList expectedOrder;
    for (const auto &row : fresh) {
      EnvironmentPropertyValue *value = settings.option(QString::fromLatin1(row.key));
      ASSERT_NE(value, nullptr) << row.key;
      const QString text = value->valueText().isEmpty() ? value->propertyClass()->defaultValue() : value->valueText();
      EXPECT_EQ(text.toStdString(), row.answer) << row.key;
    }
    // The page "Debugging" lists the seven in the order of definition, in
    // the group "Target Options"; the internal ones are in no page.
    ASSERT_TRUE(settings.pages().contains("Debugging"));
    QStringList shown;
    for (PropertyValue *value : *settings.pages().value("Debugging"))
      if (value->propertyClass()->name().startsWith("Target/") ||
          value->propertyClass()->name().startsWith("Environment/Targets Window/")) {
        EXPECT_EQ(value->propertyClass()->group(), "Target");  // shown as "Target Options"
        shown << value->propertyClass()->name();
      }
    EXPECT_EQ(shown.join(","), (QStringList{"Target/Auto Connect", "Target/Auto Disconnect", "Target/Identify",
                                  "Target/Enable Load Verification", "Target/Enable Processor Check",
                                  "Target/Enable Differential Download",
                                  "Environment/Targets Window/Background Target Scan"}).join(","));
    for (auto it = settings.pages().constBegin(); it != settings.pages().constEnd(); ++it)
      for (PropertyValue *value : *it.value()) {
        EXPECT_NE(value->propertyClass()->name(), "Target/Targets") << it.key();
        EXPECT_NE(value->propertyClass()->name(), "Target/Initialised Targets") << it.key();
      }
    EXPECT_NE(settings.option("Target/Targets"), nullptr);
    EXPECT_EQ(settings.option("Environment/Targets Window/Background Target Scan")->propertyClass()->longDescription(),
              "Scan USB devices to detect if debug pods are plugged in which may affect Sarnel response.");
    // The ARM options still follow.
    EXPECT_NE(settings.option("ARM/Build/Use External GCC"), nullptr);
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
