// Head-up windows: the list of identifiers across a restart, geometry and
// per-perspective visibility.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "HUD.h"
#include "TolmDockWindow.h"
#include "TolmSplitter.h"
#include "WindowGroup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

TEST(HUD, GeometryTexts)
{
  EXPECT_EQ(HUD::rectFromText("10,20,300,200"), QRect(10, 20, 300, 200));
  EXPECT_TRUE(HUD::rectFromText("10,20,300").isNull());
  EXPECT_TRUE(HUD::rectFromText("10,x,300,200").isNull());
  EXPECT_TRUE(HUD::rectFromText("").isNull());
}

TEST(HUD, TheListSurvivesARestartWithItsGeometryAndPerspectives)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  QUuid id;
  {
    // The first run: a head-up window is made and placed.
    EnvironmentSettings settings(new NoSave);
    settings.defineSettings();
    QWidget main;
    main.setObjectName("Main Window");
    id = QUuid::createUuid();
    auto *hud = new HUD(&main, id);
    EXPECT_EQ(hud->objectName(), "HUD " + id.toString(QUuid::WithBraces));
    EXPECT_EQ(hud->splitter()->objectName(), hud->name() + " Splitter");
    EXPECT_EQ(hud->middleGroup()->objectName(), hud->name() + " Middle");
    EXPECT_EQ(settings.option("Environment/HUD List")->stringListValue(),
              QStringList{id.toString(QUuid::WithBraces)});
    auto *dock = new TolmDockWindow("Memory &1", "Memory1Window", &main, "$ide_memory_window");
    WindowGroup::setCurrentPerspective("Debug");
    hud->middleGroup()->addWindow(dock, WindowGroup::Current);
    hud->showWindow();
    // Three groups need more room than 300 x 200: a size they fit in.
    hud->setGeometry(10, 20, 520, 320);
    QApplication::processEvents();
    EXPECT_EQ(hud->geometrySetting()->propertyValue(), "10,20,520,320");
    WindowGroup::setCurrentPerspective("Standard");
    hud->hideWindow();
    EXPECT_TRUE(hud->perspectiveSetting("Debug")->toBool());
    EXPECT_FALSE(hud->perspectiveSetting("Standard")->toBool());
    EXPECT_TRUE(settings.saveSettings());
    // The program ends here with the window still in the list: nothing is
    // written after the last save.
    settings.setSaveEnabled(false);
    delete dock;
  }
  {
    // The second run reads the list and makes the window again.
    EnvironmentSettings settings(new NoSave);
    settings.defineSettings();
    EXPECT_EQ(settings.option("Environment/HUD List")->stringListValue(),
              QStringList{id.toString(QUuid::WithBraces)});
    QWidget main;
    HUD::createFromList(&main);
    ASSERT_EQ(HUD::all().size(), 1);
    HUD *again = HUD::all().first();
    EXPECT_EQ(again->id(), id);
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->geometry(), QRect(10, 20, 520, 320));
    again->applyPerspective("Debug");
    EXPECT_TRUE(again->isVisible());
    again->applyPerspective("Standard");
    EXPECT_FALSE(again->isVisible());
    // Stored (or dropped) mostly off the screen: it opens on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    again->setGeometry(screen.right() - 60, screen.bottom() - 40, 520, 320);
    again->applyPerspective("Debug");
    EXPECT_TRUE(screen.contains(again->geometry())) << again->geometry().x() << "," << again->geometry().y();
    EXPECT_EQ(again->geometry().size(), QSize(520, 320));
    again->hideWindow();
    again->setGeometry(-2000, -2000, 520, 320);
    again->showWindow();
    EXPECT_TRUE(screen.contains(again->geometry())) << again->geometry().x() << "," << again->geometry().y();
    again->applyPerspective("Standard");
    // Deleted: its identifier leaves the list.
    delete again;
    EXPECT_TRUE(settings.option("Environment/HUD List")->stringListValue().isEmpty());
    settings.setSaveEnabled(false);
  }
  WindowGroup::setCurrentPerspective("Standard");
  EnvironmentSettings::setRootUserDirectory(before);
}
