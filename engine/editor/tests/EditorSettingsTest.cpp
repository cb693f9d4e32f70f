#include "CodeEditDocument.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "TextEncodings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
struct NoSave : EnvironmentSettings::SaveScheduler {
  void start(int, std::function<void()>) override {}
};
} // namespace

TEST(EditorSettings, TakenFromTheEnvironmentSettings) {
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  EnvironmentSettings::setTextCodecNamesSource([] { return textCodecNames(false, true); });
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    settings.setValue(settings.option("Text Editor/Backup File Depth"), "3");
    settings.setValue(settings.option("Text Editor/Auto Recovery Backup Time"), "10");
    settings.setValue(settings.option("Text Editor/Default Codec"), "ISO-8859-2");
    settings.setValue(settings.option("Text Editor/Edit Read Only"), "No");
    settings.setValue(settings.option("Text Editor/Undo Mode"), "Whole Of Last Insertion");
    CodeEditDocument::readSettings(settings);
    EXPECT_EQ(CodeEditDocument::mateMatchingMode(), 2); // "Always Match" by default
    settings.setValue(settings.option("Text Editor/Mate Matching Mode"), "Match When Typing");
    CodeEditDocument::readSettings(settings);
    EXPECT_EQ(CodeEditDocument::mateMatchingMode(), 1);
    EXPECT_EQ(CodeEditDocument::backupDepth(), 3);
    EXPECT_EQ(CodeEditDocument::defaultCodecName(), QString("ISO-8859-2"));
    EXPECT_EQ(CodeEditDocument::undoMode(), 2);
    settings.setValue(settings.option("Text Editor/Backup File Depth"), "0");
    settings.setValue(settings.option("Text Editor/Undo Mode"), "Individual Characters");
    settings.setValue(settings.option("Text Editor/Mate Matching Mode"), "Never Match");
    CodeEditDocument::readSettings(settings);
    EXPECT_EQ(CodeEditDocument::mateMatchingMode(), 0);
    EXPECT_EQ(CodeEditDocument::backupDepth(), 0);
    EXPECT_EQ(CodeEditDocument::undoMode(), 0);
  }
  CodeEditDocument::setDefaultCodecName("Default");
  CodeEditDocument::setUndoMode(1);
  CodeEditDocument::setMateMatchingMode(2);
  CodeEditDocument::setAutoRecoveryMinutes(0);
  EnvironmentSettings::setRootUserDirectory(QString());
}

// The find options and histories are written through their options, so a
// value read before (and cached) and the option's listeners follow.
TEST(EditorSettings, FindHistoriesAndOptionsReachTheirOptionsListeners) {
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    EnvironmentPropertyValue *history = settings.option("Text Editor/Find/History");
    EnvironmentPropertyValue *matchCase = settings.option("Text Editor/Find/Match Case");
    ASSERT_TRUE(history && matchCase);
    EXPECT_TRUE(history->stringListValue().isEmpty());
    EXPECT_FALSE(matchCase->toBool());
    int historyChanges = 0, caseChanges = 0;
    history->connectChanged([&](EnvironmentPropertyValue *) { ++historyChanges; });
    matchCase->connectChanged([&](EnvironmentPropertyValue *) { ++caseChanges; });
    addHistoryEntry(settings, "Text Editor/Find/History", "alpha", false);
    addHistoryEntry(settings, "Text Editor/Find/History", "beta", false);
    addHistoryEntry(settings, "Text Editor/Find/History", "alpha", false);
    EXPECT_EQ(history->stringListValue(), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(historyEntries(settings, "Text Editor/Find/History", false), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(historyChanges, 3);
    setBooleanSetting(settings, "Text Editor/Find/Match Case", true);
    EXPECT_TRUE(matchCase->toBool());
    EXPECT_TRUE(booleanSetting(settings, "Text Editor/Find/Match Case"));
    EXPECT_EQ(caseChanges, 1);
  }
  EnvironmentSettings::setRootUserDirectory(QString());
}
