// The dock window base, its perspective state and the splitters.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "GUIBuilder.h"
#include "PropertyClass.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmSplitter.h"
#include "WidgetStrip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The callback handed to start() is dropped, so no delayed save ever runs through this scheduler.
class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// Makes the default site predictable: the "Debug" perspective gets the text passed in and other
// perspectives get DockLeftTop. The object name is the same for each instance, so only the caption
// tells two of them apart.
class SitedWindow : public TolmDockWindow
{
public:
  SitedWindow(const QString &caption, const QString &site, QWidget *parent)
    : TolmDockWindow(caption, QStringLiteral("SitedWindow"), parent, QStringLiteral("$ide_sited_window")),
      site_(site)
  {
  }
  QString defaultDockSite(const QString &perspective) const override
  {
    return perspective == QLatin1String("Debug") ? site_ : QStringLiteral("DockLeftTop");
  }
  QString site_;
};

// At file scope because collectProgress is a plain function with no object to write to. The list
// outlives a test, so it has to be cleared before use.
QStringList progressTexts;
void collectProgress(const QString &text) { progressTexts << text; }

// Points the settings at a temporary directory for the length of one test. The tests declare it
// before their windows, so the windows are destroyed while the settings still exist.
struct TestSettings
{
  TestSettings()
  {
    before = EnvironmentSettings::rootUserDirectory();
    // The root is switched before the settings object is created, so it starts out with the
    // temporary directory in place.
    EnvironmentSettings::setRootUserDirectory(root.path());
    settings = new EnvironmentSettings(new NoSave);
    settings->setSaveEnabled(false);
    settings->defineSettings();
  }
  ~TestSettings()
  {
    // The settings go first, while the root still names the temporary directory. The directory
    // itself is removed last, when the member root is destroyed after this body has run.
    delete settings;
    EnvironmentSettings::setRootUserDirectory(before);
  }
  QTemporaryDir root;
  QString before;
  EnvironmentSettings *settings;
};

} // namespace

TEST(DockWindow, CaptionCommandsAndTheToggleFollowingVisibility)
{
  testApplication();
  TestSettings s;
  progressTexts.clear();
  // Installed around a single construction and taken out right after, so the list holds exactly
  // one text.
  TolmDockWindow::setProgressHandler(collectProgress);
  QMainWindow window;
  // The ampersand marks a mnemonic. Caption, title, progress text and setting path are all
  // expected without it, while the command names below are built from the object name
  // "WindowsWindow".
  auto *dock = new TolmDockWindow(QStringLiteral("&Windows"), QStringLiteral("WindowsWindow"), &window,
                                  QStringLiteral("$ide_windows_window"));
  TolmDockWindow::setProgressHandler(nullptr);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  EXPECT_EQ(dock->caption(), "Windows");
  EXPECT_EQ(dock->windowTitle(), "Windows");
  EXPECT_EQ(progressTexts, QStringList{"Creating Windows..."});
  EXPECT_EQ(dock->dockToolbarSetting()->propertyClass()->name(), "Environment/Windows/Dock Toolbar");
  EXPECT_EQ(GUIBuilder::findObject("$ide_windows_window"), dock);

  // The commands: children of the main window, Focus and Show shift-click
  // to Toggle, Toggle a toggle action.
  for (TolmAction *a : {dock->focusAction(), dock->showAction(), dock->hideAction(), dock->toggleAction()})
    EXPECT_EQ(a->parent(), &window) << a->objectName().toStdString();
  EXPECT_EQ(dock->focusAction()->objectName(), "FocusWindowsWindow");
  EXPECT_EQ(dock->showAction()->objectName(), "ShowWindowsWindow");
  EXPECT_EQ(dock->hideAction()->objectName(), "HideWindowsWindow");
  EXPECT_EQ(dock->toggleAction()->objectName(), "ToggleWindowsWindow");
  EXPECT_TRUE(dock->toggleAction()->isCheckable());
  EXPECT_EQ(dock->focusAction()->shiftClickAction(), dock->toggleAction());
  EXPECT_EQ(dock->showAction()->shiftClickAction(), dock->toggleAction());

  // isVisible() is true only if the parent window is shown too. The dock is then hidden so that
  // the Show command has something to change.
  window.show();
  dock->hide();
  // Counts from here on. The check mark has to follow the dock without this signal, or whatever is
  // connected to toggled would run on each plain show or hide.
  QSignalSpy toggled(dock->toggleAction(), &QAction::toggled);
  // Shown by the Show command: Toggle is on, without a toggled signal.
  dock->showAction()->trigger();
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(dock->toggleAction()->isChecked());
  dock->hideAction()->trigger();
  EXPECT_FALSE(dock->isVisible());
  EXPECT_FALSE(dock->toggleAction()->isChecked());
  // Shown directly, with no command involved: the check mark follows the widget's visibility, not
  // the commands.
  dock->show();
  EXPECT_TRUE(dock->toggleAction()->isChecked());
  EXPECT_EQ(toggled.count(), 0);
  // The Toggle command itself hides and shows.
  dock->toggleAction()->trigger();
  EXPECT_FALSE(dock->isVisible());
  // The first trigger unchecked the action and hid the dock; this one checks it again and brings
  // the dock back.
  dock->toggleAction()->trigger();
  EXPECT_TRUE(dock->isVisible());
}

// The restart is played by destroying the windows at the end of the inner block while the settings
// live on, so the hidden state can only come back through them.
TEST(DockWindow, ToolStripFollowsItsSettingAcrossARestart)
{
  testApplication();
  TestSettings s;
  QMainWindow window;
  {
    TolmDockWindow dock(QStringLiteral("Out&put"), QStringLiteral("OutputWindow"), &window,
                        QStringLiteral("$ide_output_window"));
    // A second caption, to show that hiding one window's strip leaves the others alone.
    TolmDockWindow other(QStringLiteral("Tasks"), QStringLiteral("TasksWindow"), &window,
                         QStringLiteral("$ide_tasks_window"));
    EXPECT_FALSE(dock.hasToolStrip());
    // The first call creates the strip, which is why hasToolStrip() is false just before; later
    // calls return the same one.
    WidgetStrip *strip = dock.toolStrip();
    EXPECT_EQ(strip->objectName(), "DockToolbar");
    EXPECT_EQ(dock.toolStrip(), strip);
    // isHidden() rather than isVisible(): the main window is never shown here, so isVisible()
    // would be false in both states.
    EXPECT_FALSE(strip->isHidden());
    dock.hideToolbar();
    EXPECT_TRUE(strip->isHidden());
    dock.showToolbar();
    EXPECT_FALSE(strip->isHidden());
    dock.hideToolbar();
    EXPECT_FALSE(other.toolStrip()->isHidden());
  }
  // Made again (as after a restart): the strip starts hidden; the other
  // window keeps its strip.
  TolmDockWindow again(QStringLiteral("Output"), QStringLiteral("OutputWindow"), &window,
                       QStringLiteral("$ide_output_window"));
  // Written by the window captioned "Out&put" and found by "Output": the two captions are equal
  // once the ampersand is gone.
  EXPECT_TRUE(again.toolStrip()->isHidden());
  TolmDockWindow otherAgain(QStringLiteral("Tasks"), QStringLiteral("TasksWindow"), &window,
                            QStringLiteral("$ide_tasks_window"));
  EXPECT_FALSE(otherAgain.toolStrip()->isHidden());
}

TEST(DockWindow, DefaultSitesStatesAndHosts)
{
  testApplication();
  TestSettings s;
  QMainWindow window;
  // The first character of a site text carries the default state: ^ gives 2, * gives 1, and no
  // mark gives 0. The site name is what remains after the mark.
  const struct
  {
    const char *site;
    const char *name;
    int state;
    const char *stateText;
  } cases[] = {
    {"^DockRightTop", "DockRightTop", 2, "Active"},
    {"*DockRightTop", "DockRightTop", 1, "Show"},
    {"DockRightTop", "DockRightTop", 0, "Hide"},
  };
  int n = 0;
  for (const auto &c : cases) {
    // A caption of its own per case: the lookups are per caption.
    SitedWindow dock(QStringLiteral("Sited %1").arg(n++), QString::fromLatin1(c.site), &window);
    EXPECT_EQ(dock.dockSiteName("Debug"), c.name);
    EXPECT_EQ(dock.defaultState("Debug"), c.state);
    EnvironmentPropertyValue *state = dockWindowState("Debug", &dock);
    EXPECT_EQ(state->propertyClass()->name(), "Environment/" + dock.caption() + "/Perspectives/Debug/State");
    EXPECT_EQ(state->propertyValue(), c.stateText);
    EXPECT_EQ(state->intValue(), c.state);
    // A repeated lookup has to return the same object, not a second value of the same name.
    EXPECT_EQ(dockWindowState("Debug", &dock), state);
    EnvironmentPropertyValue *host = dockSiteHost("Debug", &dock);
    EXPECT_EQ(host->propertyClass()->name(), "Environment/" + dock.caption() + "/Perspectives/Debug/Dock Site Host");
    EXPECT_EQ(host->propertyValue(), "DockRightTop");
    // "Standard" takes the other branch of defaultDockSite(), so the case's own site must not show
    // up here.
    EXPECT_EQ(dockSiteHost("Standard", &dock)->propertyValue(), "DockLeftTop");
  }
  // Two windows with the same caption share their state.
  SitedWindow a(QStringLiteral("Shared"), QStringLiteral("*DockBottom"), &window);
  SitedWindow b(QStringLiteral("Shared"), QStringLiteral("DockBottom"), &window);
  // Equal pointers, although the two windows have different defaults (* against no mark). C++
  // doesn't fix which argument is evaluated first, so no starting value is checked.
  EXPECT_EQ(dockWindowState("Debug", &a), dockWindowState("Debug", &b));
  dockWindowState("Debug", &a)->setValue("Active");
  EXPECT_EQ(dockWindowState("Debug", &b)->intValue(), 2);
}

TEST(DockWindow, TabMovesTheFocusAmongItsOwnWidgetsOnly)
{
  testApplication();
  TestSettings s;
  QMainWindow window;
  // Creation order gives Qt's default tab order, so this edit and outsideAfter lie on either side
  // of the dock's widgets, where ordinary tabbing would reach them.
  auto *outsideBefore = new QLineEdit(&window);
  auto *dock = new TolmDockWindow(QStringLiteral("Watch"), QStringLiteral("WatchWindow"), &window,
                                  QStringLiteral("$ide_watch_window"));
  auto *body = new QWidget;
  auto *layout = new QVBoxLayout(body);
  auto *first = new QLineEdit(body);
  auto *disabled = new QLineEdit(body);
  disabled->setEnabled(false);
  auto *clickOnly = new QPushButton(QStringLiteral("Click"), body);
  clickOnly->setFocusPolicy(Qt::ClickFocus);
  auto *hidden = new QLineEdit(body);
  hidden->hide();
  auto *proxied = new QLineEdit(body);
  auto *last = new QLineEdit(body);
  // If proxied counted as a stop, Backtab from last would land on it and be handed straight back
  // to last.
  proxied->setFocusProxy(last);
  for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(disabled),
                     static_cast<QWidget *>(clickOnly), static_cast<QWidget *>(hidden),
                     static_cast<QWidget *>(proxied), static_cast<QWidget *>(last)})
    layout->addWidget(w);
  dock->mainLayout()->addWidget(body);
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  auto *outsideAfter = new QLineEdit(&window);
  window.setCentralWidget(outsideAfter);
  window.show();
  QApplication::setActiveWindow(&window);
  // Without an active window no widget has the focus and the key steps would mean nothing, so the
  // test stops here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  first->setFocus();
  ASSERT_TRUE(first->hasFocus());
  // Forward: the disabled, click-only, hidden and proxied edits are passed
  // by; after the last the focus comes round to the first, never outside.
  const struct
  {
    bool shift;
    // Traced from first: Tab to last, Tab round to first, Tab to last, then Backtab to first,
    // round to last, and to first again.
    QLineEdit *expected;
  } steps[] = {{false, last}, {false, first}, {false, last}, {true, first}, {true, last}, {true, first}};
  int n = 0;
  for (const auto &step : steps) {
    // Qt reports Shift+Tab as Key_Backtab, so that key is sent. It goes to whichever widget has
    // the focus at that step.
    QTest::keyClick(QApplication::focusWidget(), step.shift ? Qt::Key_Backtab : Qt::Key_Tab,
                    step.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), step.expected) << "step " << n;
    ++n;
  }
  EXPECT_FALSE(outsideBefore->hasFocus());
  EXPECT_FALSE(outsideAfter->hasFocus());

  // Alone in its window, the one edit keeps the focus and the key is taken.
  last->setEnabled(false);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST(TolmSplitter, DefaultProportionsAndSizesPerPerspective)
{
  testApplication();
  TestSettings s;
  QWidget top;
  // The object name becomes part of the path under which the sizes are stored.
  top.setObjectName("Main Window");
  auto *layout = new QVBoxLayout(&top);
  // Without margins the splitter gets the full 999 pixels that the sizes below are worked out
  // from.
  layout->setContentsMargins(0, 0, 0, 0);
  auto *splitter = new TolmSplitter({0.2f, 0.6f, 0.2f}, Qt::Horizontal, &top, "Main Splitter");
  layout->addWidget(splitter);
  QLabel *parts[3];
  for (auto *&part : parts) {
    part = new QLabel("part", splitter);
    // An explicit minimum replaces the label's size hint, which could otherwise keep a part from
    // shrinking to the size asked for.
    part->setMinimumWidth(10);
  }
  EXPECT_EQ(splitter->sizesSetting("Standard")->propertyClass()->name(),
            "Environment/Main Window/Splitters/Main Splitter/Standard");
  top.resize(999, 300);
  top.show();
  QApplication::processEvents();
  ASSERT_EQ(splitter->width(), 999);
  // 999 × 0.2 is 199.8 and 999 × 0.6 is 599.4; the expected 200 and 600 are the next whole numbers
  // up. They add up to 1000, more than the width, so the real sizes are read back below instead of
  // being compared with these.
  EXPECT_EQ(splitter->defaultSizes(), (QList<int>{200, 600, 200}));
  // Nothing is saved for Debug yet, so this applies the default proportions.
  splitter->restoreSizes("Debug");
  const QList<int> debugDefault = splitter->sizes();

  // Dragged in Debug, saved; Standard has its own; Debug comes back.
  splitter->setSizes({100, 300, 590});
  // The request adds up to 990, and QSplitter fits it to the room left beside the handles. What it
  // settled on is the value to compare with.
  const QList<int> dragged = splitter->sizes();
  splitter->saveSizes("Debug");
  QStringList parts2;
  for (int v : dragged)
    parts2 << QString::number(v);
  EXPECT_EQ(splitter->sizesSetting("Debug")->propertyValue(), parts2.join(","));
  splitter->restoreSizes("Standard");
  // Nothing was saved for Standard, so it falls back to the same defaults Debug had at first; the
  // sizes saved for Debug must not leak into it.
  EXPECT_EQ(splitter->sizes(), debugDefault);
  splitter->restoreSizes("Debug");
  EXPECT_EQ(splitter->sizes(), dragged);

  // Every widget hidden: the splitter hides and says so.
  QSignalSpy hidden(splitter, &TolmSplitter::allWidgetsHidden);
  for (QLabel *part : parts)
    part->hide();
  // Waits in the event loop, so the signal may come after the hide() calls. Hiding three parts
  // gives one signal, not three.
  QTRY_COMPARE(hidden.count(), 1);
  EXPECT_FALSE(splitter->isVisible());
}
