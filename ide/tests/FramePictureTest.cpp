// The main window with several dock windows shown in groups, the clipboard
// ring holding clips and the status bar showing an error.
#include "Actions.h"
#include "ClipboardRingWindow.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FluentRibbon.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "KeyboardMapDialog.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(FramePicture, DockWindowsInGroupsAndTheStatusBar)
{
  testApplication();
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  auto *window = new TolmWindow(&builder, QString());
  createDockWindows(window);
  window->loadGUIConfiguration();
  window->makeConnections();
  ASSERT_NE(window->actions(), nullptr);
  window->setPerspective("Standard");

  auto dock = [](const char *name) {
    return qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QString::fromLatin1(name)));
  };
  TolmDockWindow *output = dock("$ide_output_window");
  TolmDockWindow *breakpoints = dock("$ide_breakpoint_window");
  auto *ring = qobject_cast<ClipboardRingWindow *>(dock("$ide_clipboard_ring"));
  TolmDockWindow *outline = dock("$ide_outline_window");
  ASSERT_TRUE(output && breakpoints && ring && outline);
  // Shown through their commands, as the menus do.
  for (TolmDockWindow *d : {output, breakpoints, static_cast<TolmDockWindow *>(ring), outline}) {
    d->showAction()->trigger();
    EXPECT_TRUE(d->toggleAction()->isChecked()) << d->caption().toStdString();
  }
  // Each sits at its default site: output at the bottom, breakpoints and
  // the ring on the right, the outline on the left.
  EXPECT_EQ(WindowGroup::groupOf(output), window->dockSite("DockBottom"));
  EXPECT_EQ(WindowGroup::groupOf(breakpoints), window->dockSite("DockRightMiddle"));
  EXPECT_EQ(WindowGroup::groupOf(ring), window->dockSite("DockRightMiddle"));
  EXPECT_EQ(WindowGroup::groupOf(outline), window->dockSite("DockLeftMiddle"));
  ring->showWindow();
  ring->addClip("HAL_GPIO_TogglePin(GPIOA, GPIO_PIN_5);");
  ring->addClip("for (int i = 0; i < 8; ++i)\n  buffer[i] = 0;");
  EXPECT_EQ(window->dockSite("DockRightMiddle")->currentWindow(), ring);
  auto *status = qobject_cast<TolmStatusBar *>(window->statusBar());
  ASSERT_NE(status, nullptr);
  status->error("main.c:42: error: 'LED_PIN' undeclared");
  window->resize(1280, 800);
  window->show();
  QTest::qWait(100);
  EXPECT_TRUE(output->isVisible());
  EXPECT_TRUE(ring->isVisible());
  window->grab().save(screensDirectory() + "/sarnel-docks.png");
  // Hidden through its command: the toggle follows.
  output->hideAction()->trigger();
  EXPECT_FALSE(output->isVisible());
  EXPECT_FALSE(output->toggleAction()->isChecked());
  delete window;
}

namespace {
class NoSaveScheduler : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

TEST(FramePicture, TheRibbonFollowsItsSetting)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSaveScheduler);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    GUIBuilder builder;
    ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    for (bool on : {false, true}) {
      settings.option("Environment/General/Ribbon/Show")->setValue(on);
      auto *window = new TolmWindow(&builder, QString());
      createDockWindows(window);
      window->loadGUIConfiguration();
      window->makeConnections();
      window->setPerspective("Standard");
      window->resize(1280, 800);
      window->show();
      QTest::qWait(50);
      FluentRibbon *ribbon = window->ribbon();
      ASSERT_NE(ribbon, nullptr);
      EXPECT_EQ(ribbon->isVisible(), on);
      const QList<FluentPanel *> panels = ribbon->findChildren<FluentPanel *>();
      EXPECT_EQ(panels.size(), 4);
      auto *open = ribbon->findChild<QToolButton *>("FileOpenFile-button");
      ASSERT_NE(open, nullptr);
      EXPECT_EQ(open->size(), QSize(60, 80));
      auto *undo = ribbon->findChild<QToolButton *>("ToolButton-EditUndo");
      ASSERT_NE(undo, nullptr);
      EXPECT_EQ(undo->size(), QSize(22, 22));
      auto *editArea = window->findChild<QWidget *>("Main Splitter");
      ASSERT_NE(editArea, nullptr);
      // Hidden, the ribbon takes no room above the editing area.
      if (!on)
        EXPECT_LE(editArea->y(), 2);
      else {
        EXPECT_GE(editArea->y(), ribbon->height());
        window->grab().save(screensDirectory() + "/sarnel-ribbon.png");
      }
      delete window;
    }
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
