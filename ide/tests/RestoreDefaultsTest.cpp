// The two commands that restore default settings, through their commands:
// each asks first and changes nothing on No; on Yes the window settings
// command removes only the main window's, head-up windows' and layouts'
// keys, the environment command every key, and both announce the restart
// and ask the IDE to restart.
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ProductIdentity.h"
#include "Settings.h"
#include "TolmWindow.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {
class RestoreDefaults : public SampleSolutionTest
{
protected:
  // A window key of each pattern and an option that is no window setting.
  void storeKeys()
  {
    for (const char *key : windowKeys)
      settings_->setSetting(QString::fromLatin1(key), QStringLiteral("kept"));
    settings_->setSetting(QString::fromLatin1(otherKey), QStringLiteral("Yes"));
  }
  bool stored(const char *key) const
  {
    Settings *store = settings_->settingsFile(1);
    return store && !store->value(QString::fromLatin1(key)).isEmpty();
  }
  static QAction *command(const char *name)
  {
    return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
  }

  void check(const char *name, const char *what, bool otherKept);

  static constexpr const char *windowKeys[] = {"Environment/Main Window/Geometry", "Environment/HUD Windows",
                                               "Environment/Debug/Perspectives/Layout"};
  static constexpr const char *otherKey = "Environment/General/Large Icons";
};
} // namespace

// One restore command asked twice: No, then Yes.
void RestoreDefaults::check(const char *name, const char *what, bool otherKept)
{
  const QString product = QString::fromUtf8(tolmName());
  QAction *restore = command(name);
  ASSERT_NE(restore, nullptr);
  const QString question = product + "|<p>All " + what +
                           " will be reset to their default value.</p><p>This operation cannot be undone, are you "
                           "certain you want to continue?</p>";
  storeKeys();

  // No: asked once, nothing removed, no restart.
  boxes_.clear();
  answers_ = {int(TolmDialog::No)};
  restore->trigger();
  EXPECT_EQ(boxes_, QStringList{question});
  for (const char *key : windowKeys)
    EXPECT_TRUE(stored(key)) << key;
  EXPECT_TRUE(stored(otherKey));
  EXPECT_FALSE(window_->isRestartRequested());

  // Yes: the keys go, the restart is announced and asked for.
  boxes_.clear();
  answers_ = {int(TolmDialog::Yes), int(TolmDialog::Ok)};
  restore->trigger();
  EXPECT_EQ(boxes_, (QStringList{question, product + "|" + product + " will now restart"}));
  for (const char *key : windowKeys)
    EXPECT_FALSE(stored(key)) << key;
  EXPECT_EQ(stored(otherKey), otherKept);
  EXPECT_TRUE(window_->isRestartRequested());
}

TEST_F(RestoreDefaults, WindowSettingsAsksFirstAndRemovesOnlyTheWindowsKeys)
{
  check("RestoreDefaultWindowSettings", "window settings", true);
}

TEST_F(RestoreDefaults, EnvironmentSettingsAsksFirstAndRemovesEveryKey)
{
  check("RestoreDefaultEnvironmentSettings", "environment options", false);
}
