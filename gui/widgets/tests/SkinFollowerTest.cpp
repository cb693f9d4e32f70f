#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "SkinFollower.h"
#include "StyleChoice.h"
#include "TestApplication.h"
#include "TolmToolButton.h"

#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler {
public:
  void start(int, std::function<void()>) override {}
};
}  // namespace

TEST(SkinFollower, SettingTexts) {
  EXPECT_EQ(skinFromSettingText("Office XP"), 0);
  EXPECT_EQ(skinFromSettingText("Office 2007"), 1);
  EXPECT_EQ(skinFromSettingText("2"), 2);
  EXPECT_EQ(skinFromSettingText("7"), 7);
  EXPECT_EQ(skinFromSettingText("Aqua"), 1);
}

TEST(SkinFollower, TheSkinSettingSwitchesStylesAtRunTime) {
  testApplication();
  const QString before = QApplication::style()->name();
  QTemporaryDir directory;
  ASSERT_TRUE(directory.isValid());
  EnvironmentSettings::setRootUserDirectory(directory.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    EnvironmentPropertyValue *skin = settings.option("Environment/General/Skin");
    ASSERT_NE(skin, nullptr);

    SkinFollower follower(skin, {"sarnel"});
    EXPECT_EQ(skinOfStyle(QApplication::style()), 1);  // the default, "Office 2007"

    QWidget panel;
    auto *button = new TolmToolButton(&panel);
    auto *own = new TolmToolButton(&panel);
    QStyle *ownStyle = createStyle(2);
    own->setStyle(ownStyle);
    panel.show();

    skin->setPropertyValue("Office XP");
    EXPECT_EQ(skinOfStyle(QApplication::style()), 0);
    EXPECT_EQ(skinOfStyle(button->style()), 0);
    EXPECT_EQ(own->style(), ownStyle);
    skin->setPropertyValue("Office 2007");
    EXPECT_EQ(skinOfStyle(button->style()), 1);
    EXPECT_EQ(own->style(), ownStyle);
    delete own;
    delete ownStyle;

    SkinFollower ignored(skin, {"sarnel", "-nostyle"});
    EXPECT_EQ(ignored.appliedSkin(), -1);
  }
  EnvironmentSettings::setRootUserDirectory(QString());
  QApplication::setStyle(before);
}
