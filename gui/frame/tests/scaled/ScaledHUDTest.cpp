// Head-up windows under a display scale of 1.25, as Qt applies it for
// QT_SCALE_FACTOR or a font DPI of 120: the stored geometry is the
// window's own (scaled pixels), and the next run shows the window where and
// as large as it was.  The scale is the whole process's, so these tests
// are a program of their own that sets it before the application exists.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "HUD.h"
#include "TolmDockWindow.h"
#include "WindowGroup.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

QApplication *scaledApplication()
{
  if (!QCoreApplication::instance()) {
    qputenv("QT_SCALE_FACTOR", "1.25");
    qunsetenv("QT_FONT_DPI");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    qunsetenv("QT_USE_PHYSICAL_DPI");
  }
  return testApplication();
}

QString text(const QRect &r) { return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
} // namespace

TEST(ScaledHUD, ComesBackWhereAndAsLargeAsItWasAtAScaleOfOneAndAQuarter)
{
  scaledApplication();
  QScreen *screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->devicePixelRatio(), 1.25);
  // The offscreen screen's 800 x 800 pixels are 640 x 640 scaled ones.
  ASSERT_EQ(screen->geometry().size(), QSize(640, 640));
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  QUuid id;
  QRect shown;
  {
    // The first run: a window is dropped into a new head-up window, which
    // is then placed as a drop places it.
    EnvironmentSettings settings(new NoSave);
    settings.defineSettings();
    QWidget main;
    main.setObjectName("Main Window");
    id = QUuid::createUuid();
    auto *hud = new HUD(&main, id);
    auto *dock = new TolmDockWindow("Memory &1", "Memory1Window", &main, "$ide_memory_window");
    WindowGroup::setCurrentPerspective("Debug");
    hud->middleGroup()->addWindow(dock, WindowGroup::Current);
    hud->setGeometry(44, 31, 437, 321);
    hud->showWindow();
    QApplication::processEvents();
    shown = hud->geometry();
    ASSERT_EQ(shown, QRect(44, 31, 437, 321));
    ASSERT_TRUE(hud->windowHandle());
    EXPECT_EQ(hud->windowHandle()->devicePixelRatio(), 1.25);
    EXPECT_EQ(hud->windowHandle()->geometry(), shown);
    // What is stored is what Qt shows, not the screen's pixels (55,39
    // 546x401 here).
    EXPECT_EQ(hud->geometrySetting()->propertyValue(), text(shown));
    // The picture of the window has its pixels: 437 x 321 times 1.25,
    // rounded.
    EXPECT_EQ(hud->grab().size(), QSize(546, 401));
    EXPECT_TRUE(settings.saveSettings());
    settings.setSaveEnabled(false);
    delete dock;
  }
  {
    // The next run makes it again at the same place and size.
    EnvironmentSettings settings(new NoSave);
    settings.defineSettings();
    QWidget main;
    main.setObjectName("Main Window");
    HUD::createFromList(&main);
    ASSERT_EQ(HUD::all().size(), 1);
    HUD *again = HUD::all().first();
    EXPECT_EQ(again->id(), id);
    EXPECT_EQ(again->geometry(), shown);
    again->applyPerspective("Debug");
    QApplication::processEvents();
    ASSERT_TRUE(again->isVisible());
    EXPECT_EQ(again->geometry(), shown);
    EXPECT_EQ(again->windowHandle()->geometry(), shown);
    EXPECT_EQ(again->grab().size(), QSize(546, 401));
    // Showing it wrote nothing else.
    EXPECT_EQ(again->geometrySetting()->propertyValue(), text(shown));

    // Placed partly off the screen, it is brought onto the screen as Qt
    // measures it (640 x 640 here), keeping its size.
    again->hideWindow();
    again->setGeometry(400, 300, 437, 321);
    again->showWindow();
    QApplication::processEvents();
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(again->geometry())) << text(again->geometry()).toStdString();
    EXPECT_EQ(again->geometry().size(), QSize(437, 321));
    EXPECT_EQ(again->geometrySetting()->propertyValue(), text(again->geometry()));
    delete again;
    settings.setSaveEnabled(false);
  }
  WindowGroup::setCurrentPerspective("Standard");
  EnvironmentSettings::setRootUserDirectory(before);
}
