// Window groups: the window states, the perspective state they write and
// restoring a perspective.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "TolmDockWindow.h"
#include "TolmToolButton.h"
#include "WindowGroup.h"
#include "HUD.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QWheelEvent>

#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>

#include <gtest/gtest.h>

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

QString stateOf(const QString &perspective, TolmDockWindow *w) { return dockWindowState(perspective, w)->propertyValue(); }
QString hostOf(const QString &perspective, TolmDockWindow *w) { return dockSiteHost(perspective, w)->propertyValue(); }
} // namespace

TEST(WindowGroup, StatesPerspectiveKeysAndRestoring)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QWidget top;
    auto *layout = new QHBoxLayout(&top);
    auto *right = new WindowGroup(&top, "GroupTestRightTop", "Right Top");
    auto *bottom = new WindowGroup(&top, "GroupTestBottom", "Bottom");
    layout->addWidget(right);
    layout->addWidget(bottom);
    EXPECT_EQ(WindowGroup::group("GroupTestRightTop"), right);
    EXPECT_TRUE(WindowGroup::allGroups().contains(bottom));
    auto *a = new TolmDockWindow("Group &A", "GroupAWindow", &top, "$ide_group_a");
    auto *b = new TolmDockWindow("Group B", "GroupBWindow", &top, "$ide_group_b");
    WindowGroup::setDockWindows({a, b});
    WindowGroup::setCurrentPerspective("GroupTest");
    top.show();

    // Shown into an empty group: it becomes current ("Active").
    right->addWindow(a, WindowGroup::Shown);
    EXPECT_EQ(WindowGroup::groupOf(a), right);
    EXPECT_EQ(right->currentWindow(), a);
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(stateOf("GroupTest", a), "Active");
    EXPECT_EQ(hostOf("GroupTest", a), "GroupTestRightTop");
    // Shown beside it: "Show", not current.
    right->addWindow(b, WindowGroup::Shown);
    EXPECT_EQ(right->currentWindow(), a);
    EXPECT_EQ(stateOf("GroupTest", b), "Show");
    EXPECT_EQ(right->windowCount(), 2);
    // Made current: the other goes back to "Show".
    right->setWindowState(b, WindowGroup::Current);
    EXPECT_EQ(right->currentWindow(), b);
    EXPECT_EQ(stateOf("GroupTest", b), "Active");
    EXPECT_EQ(stateOf("GroupTest", a), "Show");
    EXPECT_TRUE(right->buttonOf(b)->isChecked());
    EXPECT_FALSE(right->buttonOf(a)->isChecked());
    EXPECT_EQ(right->singleButton()->text(), "Group B");
    // Focused counts as "Active".
    right->setWindowState(a, WindowGroup::Focused);
    EXPECT_EQ(stateOf("GroupTest", a), "Active");
    // Hidden: "Hide", and the most recent other window becomes current.
    right->setWindowState(a, WindowGroup::Hidden);
    EXPECT_EQ(stateOf("GroupTest", a), "Hide");
    EXPECT_EQ(right->currentWindow(), b);
    EXPECT_EQ(stateOf("GroupTest", b), "Active");
    EXPECT_EQ(right->windowCount(), 1);
    // Moved to another group: the host follows; the emptied group hides.
    bottom->addWindow(b, WindowGroup::Current);
    EXPECT_EQ(WindowGroup::groupOf(b), bottom);
    EXPECT_EQ(hostOf("GroupTest", b), "GroupTestBottom");
    EXPECT_EQ(right->windowCount(), 0);
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(right->singleButton()->text(), "Empty Dock");

    // Restoring another perspective places the windows by its stored
    // state and writes nothing.
    dockSiteHost("GroupOther", a)->setValue("GroupTestBottom");
    dockWindowState("GroupOther", a)->setValue("Show");
    dockSiteHost("GroupOther", b)->setValue("GroupTestRightTop");
    dockWindowState("GroupOther", b)->setValue("Active");
    WindowGroup::setCurrentPerspective("GroupOther");
    for (WindowGroup *g : {right, bottom})
      g->restorePerspective("GroupOther");
    EXPECT_FALSE(WindowGroup::isRestoringPerspective());
    EXPECT_EQ(WindowGroup::groupOf(a), bottom);
    EXPECT_EQ(WindowGroup::groupOf(b), right);
    EXPECT_EQ(right->currentWindow(), b);
    EXPECT_EQ(hostOf("GroupOther", a), "GroupTestBottom");
    EXPECT_EQ(stateOf("GroupOther", a), "Show");
    EXPECT_EQ(stateOf("GroupOther", b), "Active");
    // The first perspective keeps what was written there.
    EXPECT_EQ(hostOf("GroupTest", b), "GroupTestBottom");
    top.resize(700, 300);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // One button per shown window (besides the single and all-files buttons).
    int windowButtons = 0;
    for (QToolButton *button : right->findChildren<QToolButton *>())
      windowButtons += button != right->singleButton() && button != right->allFilesButton();
    EXPECT_EQ(windowButtons, right->windowCount() + 0);
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens"));
    top.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/window-groups.png"));
    WindowGroup::setDockWindows({});
    WindowGroup::setCurrentPerspective("Standard");
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

namespace {
// A mouse event as the window system delivers it, at a screen point.
void sendMouse(QWidget *to, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QMouseEvent event(type, QPointF(to->mapFromGlobal(global)), QPointF(global),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
  QApplication::sendEvent(to, &event);
}

QPoint centreOf(QWidget *w) { return w->mapToGlobal(w->rect().center()); }
} // namespace

TEST(WindowGroup, AGroupAsksForTheRoomOfTheWindowItShows)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QWidget top;
    top.setObjectName("Main Window");
    auto *layout = new QHBoxLayout(&top);
    auto *group = new WindowGroup(&top, "RoomGroup", "Room");
    layout->addWidget(group);
    WindowGroup::setMainWindow(&top);
    WindowGroup::setCurrentPerspective("RoomTest");
    auto *wide = new TolmDockWindow("Wide", "WideWindow", &top, "$room_wide");
    auto *narrow = new TolmDockWindow("Narrow", "NarrowWindow", &top, "$room_narrow");
    auto *content = new QLabel("wide content");
    content->setMinimumSize(700, 400);
    wide->mainLayout()->addWidget(content);
    narrow->mainLayout()->addWidget(new QLabel("n"));
    group->addWindow(wide, WindowGroup::Shown);
    group->addWindow(narrow, WindowGroup::Current);
    ASSERT_EQ(group->currentWindow(), narrow);
    // The wide window waits behind the narrow one: it asks for nothing.
    EXPECT_LT(group->minimumSizeHint().width(), 300);
    EXPECT_LT(group->minimumSizeHint().height(), 300);
    group->setWindowState(wide, WindowGroup::Current);
    EXPECT_GE(group->minimumSizeHint().width(), 700);
    EXPECT_GE(group->minimumSizeHint().height(), 400);
    group->setWindowState(narrow, WindowGroup::Current);
    EXPECT_LT(group->minimumSizeHint().width(), 300);
    delete wide;
    delete narrow;
  }
  WindowGroup::setCurrentPerspective("Standard");
  EnvironmentSettings::setRootUserDirectory(before);
}

// A heading with more buttons than fit the group's width: whichever window
// is current, its button is in view, and the buttons in view are whole.
TEST(WindowGroup, TheCurrentWindowsButtonIsAlwaysInTheHeadingsView)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QWidget top;
    auto *layout = new QHBoxLayout(&top);
    auto *group = new WindowGroup(&top, "ScrollGroup", "Scroll");
    layout->addWidget(group);
    WindowGroup::setMainWindow(&top);
    WindowGroup::setCurrentPerspective("ScrollTest");
    const char *const titles[] = {"Project Explorer", "Memory Usage", "Calculator", "Contents",
                                  "Recent Files", "Recent Projects", "Favorites", "Symbol Browser"};
    QList<TolmDockWindow *> windows;
    for (const char *title : titles) {
      auto *w = new TolmDockWindow(title, QString(title).remove(' ') + "Window", &top,
                                   "$scroll_" + QString(title).remove(' '));
      w->mainLayout()->addWidget(new QLabel(title));
      group->addWindow(w, WindowGroup::Shown);
      windows << w;
    }
    top.resize(260, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    auto *clip = group->findChild<QWidget *>("DockHeadingButtons");
    ASSERT_NE(clip, nullptr);
    const auto inView = [clip](QWidget *button) {
      const QRect r(button->mapTo(clip, QPoint(0, 0)), button->size());
      return clip->rect().contains(r);
    };
    // The title of a button cut at the row's left edge, with its place.
    const auto firstCut = [&]() {
      for (TolmDockWindow *w : windows) {
        const int x = group->buttonOf(w)->mapTo(clip, QPoint(0, 0)).x();
        if (x < 0 && x + group->buttonOf(w)->width() > 0)
          return w->windowTitle() + " at " + QString::number(x);
      }
      return QString();
    };
    int last = 0;
    for (int i = 0; i < windows.size(); ++i)
      last += group->buttonOf(windows[i])->width();
    ASSERT_GT(last, clip->width()) << "the buttons fit: nothing to scroll";
    // Made current in this order: last, first, a middle one, by the window
    // itself and by the group.
    const struct
    {
      int index;
      bool byWindow;
    } steps[] = {{7, false}, {0, false}, {5, true}, {3, false}, {6, true}, {1, true}};
    for (const auto &step : steps) {
      SCOPED_TRACE(titles[step.index]);
      if (step.byWindow)
        windows[step.index]->showWindow();
      else
        group->setWindowState(windows[step.index], WindowGroup::Current);
      QApplication::processEvents();
      ASSERT_EQ(group->currentWindow(), windows[step.index]);
      TolmToolButton *button = group->buttonOf(windows[step.index]);
      EXPECT_TRUE(button->isChecked());
      EXPECT_TRUE(inView(button)) << button->mapTo(clip, QPoint(0, 0)).x() << " in " << clip->width();
      // No button is cut at the row's left edge, also when the last one is
      // current.
      EXPECT_EQ(firstCut(), QString());
    }
    // Narrowed, the group still shows the current window's button, and the
    // row still starts at a whole one.
    group->setWindowState(windows[7], WindowGroup::Current);
    QApplication::processEvents();
    for (int width : {180, 230, 205}) {
      SCOPED_TRACE(width);
      top.resize(width, 300);
      QApplication::processEvents();
      QApplication::processEvents();
      EXPECT_TRUE(inView(group->buttonOf(windows[7])));
      EXPECT_EQ(firstCut(), QString());
    }
    qDeleteAll(windows);
  }
  WindowGroup::setCurrentPerspective("Standard");
  EnvironmentSettings::setRootUserDirectory(before);
}

TEST(WindowGroup, DraggingAWindowDocksItInAnotherGroupOrANewHeadUpWindow)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QWidget top;
    top.setObjectName("Main Window");
    auto *layout = new QHBoxLayout(&top);
    auto *left = new WindowGroup(&top, "DragLeft", "Left");
    auto *right = new WindowGroup(&top, "DragRight", "Right");
    layout->addWidget(left);
    layout->addWidget(right);
    WindowGroup::setMainWindow(&top);
    WindowGroup::setCurrentPerspective("DragTest");
    WindowGroup::setPerspectiveNames({"DragTest"});
    auto *a = new TolmDockWindow("Drag A", "DragAWindow", &top, "$drag_a");
    auto *b = new TolmDockWindow("Drag B", "DragBWindow", &top, "$drag_b");
    auto *c = new TolmDockWindow("Drag C", "DragCWindow", &top, "$drag_c");
    WindowGroup::setDockWindows({a, b, c});
    left->addWindow(a, WindowGroup::Current);
    left->addWindow(b, WindowGroup::Shown);
    right->addWindow(c, WindowGroup::Current);
    top.setGeometry(100, 100, 800, 400);
    top.show();
    QApplication::processEvents();
    ASSERT_TRUE(left->isVisible() && right->isVisible());
    QToolButton *button = left->buttonOf(a);
    ASSERT_NE(button, nullptr);
    const QPoint start = centreOf(button);
    const int distance = QApplication::startDragDistance();

    // Within the start distance nothing happens.
    sendMouse(button, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(button, QEvent::MouseMove, start + QPoint(distance, 0), Qt::LeftButton);
    EXPECT_FALSE(WindowGroup::isDragging());
    sendMouse(button, QEvent::MouseButtonRelease, start + QPoint(distance, 0), Qt::NoButton);
    EXPECT_EQ(WindowGroup::groupOf(a), left);

    // Further: the window floats in its own group, then docks where it is
    // dropped, as that group's current window.
    sendMouse(button, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(button, QEvent::MouseMove, start + QPoint(distance + 5, 0), Qt::LeftButton);
    ASSERT_TRUE(WindowGroup::isDragging());
    WindowGroup *floating = WindowGroup::groupOf(a);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->objectName(), "Floating");
    EXPECT_TRUE(floating->isWindow());
    const QPoint over = centreOf(right);
    sendMouse(button, QEvent::MouseMove, over, Qt::LeftButton);
    QLabel *label = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == "dock-here-label" && w->isVisible())
        label = qobject_cast<QLabel *>(w);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Dock Here");
    EXPECT_EQ(label->size(), right->size());
    // Control held: no target.
    sendMouse(button, QEvent::MouseMove, over + QPoint(1, 0), Qt::LeftButton, Qt::ControlModifier);
    bool labelShown = false;
    for (QWidget *w : QApplication::topLevelWidgets())
      labelShown = labelShown || (w->objectName() == "dock-here-label" && w->isVisible());
    EXPECT_FALSE(labelShown);
    sendMouse(button, QEvent::MouseButtonRelease, over, Qt::NoButton);
    EXPECT_FALSE(WindowGroup::isDragging());
    EXPECT_EQ(WindowGroup::groupOf(a), right);
    EXPECT_EQ(right->currentWindow(), a);
    EXPECT_EQ(left->currentWindow(), b);
    EXPECT_EQ(dockSiteHost("DragTest", a)->propertyValue(), "DragRight");
    EXPECT_EQ(dockWindowState("DragTest", a)->propertyValue(), "Active");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowGroup::group("Floating"), nullptr);

    // Dropped over no group: a new head-up window holds it.
    EXPECT_TRUE(HUD::all().isEmpty());
    QToolButton *cButton = right->buttonOf(c);
    ASSERT_NE(cButton, nullptr);
    const QPoint from = centreOf(cButton);
    const QPoint outside = top.mapToGlobal(QPoint(1400, 900));
    sendMouse(cButton, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(cButton, QEvent::MouseMove, from + QPoint(0, distance + 5), Qt::LeftButton);
    sendMouse(cButton, QEvent::MouseMove, outside, Qt::LeftButton);
    sendMouse(cButton, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(HUD::all().size(), 1);
    HUD *hud = HUD::all().first();
    EXPECT_EQ(WindowGroup::groupOf(c), hud->middleGroup());
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(dockSiteHost("DragTest", c)->propertyValue(), hud->middleGroup()->objectName());
    EXPECT_EQ(settings.option("Environment/HUD List")->stringListValue(), QStringList{hud->id().toString(QUuid::WithBraces)});

    // Moving the window back leaves the head-up window hosting nothing: it goes.
    right->addWindow(c, WindowGroup::Current);
    HUD::removeUnused();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(HUD::all().isEmpty());
    EXPECT_TRUE(settings.option("Environment/HUD List")->stringListValue().isEmpty());

    // The wheel steps through the shown windows.
    QWheelEvent wheel(QPointF(10, 10), QPointF(centreOf(left)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    left->addWindow(a, WindowGroup::Current);
    ASSERT_EQ(left->currentWindow(), a);
    QApplication::sendEvent(left, &wheel);
    EXPECT_EQ(left->currentWindow(), left->shownWindows().value((left->shownWindows().indexOf(a) + 1) % 2));

    WindowGroup::setDockWindows({});
    WindowGroup::setMainWindow(nullptr);
    WindowGroup::setPerspectiveNames({});
    WindowGroup::setCurrentPerspective("Standard");
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
