// Window groups: the window states, the perspective state they write and
// restoring a perspective.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "TolmDockWindow.h"
#include "TolmToolButton.h"
#include "WindowGroup.h"

#include <QHBoxLayout>
#include <QTemporaryDir>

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
    // One button per shown window.
    EXPECT_EQ(right->findChildren<QToolButton *>().size() - 1, right->windowCount() + 0);
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens"));
    top.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/window-groups.png"));
    WindowGroup::setDockWindows({});
    WindowGroup::setCurrentPerspective("Standard");
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
