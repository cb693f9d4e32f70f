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
#include "TolmToolButton.h"
#include "TolmWindow.h"
#include "WindowGroup.h"
#include "HUD.h"

#include <QUuid>

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Builds the IDE's main window from the installed tolm.xml and checks its dock groups, dragging,
// ribbon and perspectives, saving pictures of what is shown along the way. The tests share one
// sequence: load the description into a GUIBuilder, make the TolmWindow, create the dock windows,
// load the GUI configuration, make the connections, and only then choose a perspective. Dock
// windows are then looked up by their "$ide_" names through the static GUIBuilder::findObject, not
// through the window. Tests that redirect the root user directory put the earlier one back as
// their last step.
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
    // The cast gives null for an unknown name as well as for an object of another class, so the
    // one assertion on the four pointers covers both.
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
  // Breakpoints and the ring share DockRightMiddle, and the outline was the last one triggered.
  // Showing the ring again must make it that site's current window, or it would stay hidden behind
  // its neighbour in the picture.
  ring->showWindow();
  ring->addClip("HAL_GPIO_TogglePin(GPIOA, GPIO_PIN_5);");
  ring->addClip("for (int i = 0; i < 8; ++i)\n  buffer[i] = 0;");
  EXPECT_EQ(window->dockSite("DockRightMiddle")->currentWindow(), ring);
  auto *status = qobject_cast<TolmStatusBar *>(window->statusBar());
  ASSERT_NE(status, nullptr);
  status->error("main.c:42: error: 'LED_PIN' undeclared");
  window->resize(1280, 800);
  window->show();
  // Runs the event loop for a while, so that showing, layout and painting are done before
  // visibility is checked and the picture is taken.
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
// Delivers one mouse event straight to a widget, with the position given in global coordinates and
// mapped to the widget's own. `buttons` is the state after the event: the left button for a press
// or a drag move, none for the release.
void sendMouse(QWidget *to, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons)
{
  // Qt reports no causing button for a move; the held button shows only in `buttons`.
  QMouseEvent event(type, QPointF(to->mapFromGlobal(global)), QPointF(global),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  // sendEvent returns after the widget has handled the event, so the caller can check the result
  // on the next line.
  QApplication::sendEvent(to, &event);
}
} // namespace

TEST(FramePicture, DraggingAWindowOutOfTheMainWindowKeepsItsSize)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  auto *window = new TolmWindow(&builder, QString());
  createDockWindows(window);
  window->loadGUIConfiguration();
  window->makeConnections();
  window->setPerspective("Welcome");
  window->resize(900, 650);
  window->show();
  QApplication::processEvents();
  auto *dashboard = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject("$ide_dashboard_window"));
  ASSERT_NE(dashboard, nullptr);
  WindowGroup *site = WindowGroup::groupOf(dashboard);
  ASSERT_NE(site, nullptr);
  QToolButton *button = site->buttonOf(dashboard);
  ASSERT_NE(button, nullptr);
  // Taken once in global coordinates before the drag starts, so the later positions do not depend
  // on where the button is laid out meanwhile.
  const QPoint start = button->mapToGlobal(button->rect().center());
  const int distance = QApplication::startDragDistance();
  // Dragged past the start distance every empty site shows as a target;
  // dropped outside the main window, the page gets a head-up window.
  sendMouse(button, QEvent::MouseButtonPress, start, Qt::LeftButton);
  // Five pixels beyond the threshold: with a start distance of 10 the pointer moves 15, enough to
  // count as a drag and not a click.
  sendMouse(button, QEvent::MouseMove, start + QPoint(distance + 5, 0), Qt::LeftButton);
  ASSERT_TRUE(WindowGroup::isDragging());
  QApplication::processEvents();
  // The sites shown as targets fit in the window as it is: it does not grow.
  EXPECT_EQ(window->size(), QSize(900, 650));
  EXPECT_LE(window->minimumSizeHint().width(), 900);
  // The window is 900 by 650, so this point lies 300 pixels past its right edge and 150 below its
  // bottom.
  const QPoint outside = window->mapToGlobal(QPoint(1200, 800));
  sendMouse(button, QEvent::MouseMove, outside, Qt::LeftButton);
  sendMouse(button, QEvent::MouseButtonRelease, outside, Qt::NoButton);
  // processEvents alone does not carry out deleteLater requests made at this loop level. Sending
  // them here, for all objects, removes what the drop discarded before the checks below.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_FALSE(WindowGroup::isDragging());
  // Looked up afresh, because the drop moved the page out of `site`.
  WindowGroup *now = WindowGroup::groupOf(dashboard);
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(now->window()->inherits("HUD"));
  EXPECT_EQ(window->size(), QSize(900, 650));
  delete window;
  EnvironmentSettings::setRootUserDirectory(before);
}


TEST(FramePicture, TheRibbonFollowsItsSetting)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    // The inner block ends the life of the settings and the builder before the root user directory
    // is switched back and the temporary one is removed.
    EnvironmentSettings settings(new NoSaving);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    GUIBuilder builder;
    ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    for (bool on : {false, true}) {
      // Set before the window is made, so each pass builds its window under the value being
      // tested.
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
      // The ribbon object must exist in both passes; only its visibility follows the setting. The
      // panel count and button sizes below are therefore checked on the hidden ribbon too.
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
      // Both passes use the same builder, so the first window goes before the second is made.
      delete window;
    }
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

namespace {
// The window's picture with one of its menus open over it.
QImage withMenuOpen(QMainWindow *window, const QString &title)
{
  QMenu *menu = nullptr;
  QAction *entry = nullptr;
  // The ampersand marks the mnemonic: "&View" is compared as "View".
  for (QAction *a : window->menuBar()->actions())
    if (a->text().remove('&').trimmed() == title)
      entry = a, menu = a->menu();
  // A null image tells the caller that no menu has this title.
  if (!menu)
    return QImage();
  const QPoint at = window->menuBar()->mapToGlobal(window->menuBar()->actionGeometry(entry).bottomLeft());
  // popup returns at once, unlike exec, so the picture can be taken while the menu is open.
  menu->popup(at);
  QTest::qWait(50);
  QImage picture = window->grab().toImage();
  QPainter painter(&picture);
  // The menu is a window of its own and is missing from the main window's grab, so it is painted
  // in at its place relative to the window.
  painter.drawPixmap(window->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
  painter.end();
  menu->hide();
  return picture;
}
} // namespace

TEST(FramePicture, StandardAndDebugPerspectivesWithTheirMenus)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSaving);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    GUIBuilder builder;
    ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    auto *window = new TolmWindow(&builder, QString());
    createDockWindows(window);
    window->loadGUIConfiguration();
    window->makeConnections();
    window->resize(1400, 860);
    window->setPerspective("Standard");
    window->show();
    QTest::qWait(50);
    auto *ring = qobject_cast<ClipboardRingWindow *>(GUIBuilder::findObject("$ide_clipboard_ring"));
    ASSERT_NE(ring, nullptr);
    ring->addClip("HAL_GPIO_TogglePin(GPIOA, GPIO_PIN_5);");
    ring->showWindow();
    qobject_cast<TolmDockWindow *>(GUIBuilder::findObject("$ide_output_window"))->showWindow();
    QTest::qWait(50);
    const QString shots = QStringLiteral(MORVALEN_BUILD_DIR "/screens/ide-main");
    // Saving an image does not create directories, so the path is made first, parents included.
    QDir().mkpath(shots);
    QImage standard = withMenuOpen(window, "View");
    ASSERT_FALSE(standard.isNull());
    EXPECT_TRUE(standard.save(screensDirectory() + "/sarnel-standard-view-menu.png"));
    standard.save(shots + "/sarnel-standard-view-menu.png");
    // Switches the perspective of a window already on screen, where DockLeftTop must then be
    // visible.
    window->setPerspective("Debug");
    QTest::qWait(50);
    EXPECT_TRUE(window->dockSite("DockLeftTop")->isVisible());
    QImage debug = withMenuOpen(window, "Debug");
    ASSERT_FALSE(debug.isNull());
    EXPECT_TRUE(debug.save(screensDirectory() + "/sarnel-debug-debug-menu.png"));
    debug.save(shots + "/sarnel-debug-debug-menu.png");
    window->grab().save(screensDirectory() + "/sarnel-debug.png");
    // A head-up window holding the clipboard ring and the call stack.
    auto *hud = new HUD(window, QUuid::createUuid());
    // Moves the ring out of the main window's group into the head-up window and makes it the
    // current one there.
    hud->middleGroup()->addWindow(ring, WindowGroup::Current);
    hud->leftGroup()->addWindow(qobject_cast<TolmDockWindow *>(GUIBuilder::findObject("$ide_calls_window")),
                                WindowGroup::Current);
    hud->resize(640, 260);
    hud->showWindow();
    QTest::qWait(50);
    EXPECT_TRUE(hud->isVisible());
    // Nothing was added to the right group, and an empty group must not show even though its
    // window does.
    EXPECT_FALSE(hud->rightGroup()->isVisible());
    hud->grab().save(screensDirectory() + "/sarnel-head-up-window.png");
    hud->grab().save(shots + "/sarnel-head-up-window.png");
    delete window;
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
