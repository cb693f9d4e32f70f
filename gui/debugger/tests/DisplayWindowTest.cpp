/*
 * Drives a display window through the host's signals and compares the update counts, state texts,
 * menu entries and saved text that result. A fake host answers the window's queries from plain
 * fields and records exports, while a small window subclass counts its updates and rewrites its
 * state text on each. The function that supplies the save name is static and so shared between
 * windows; the test that replaces it resets it at the end.
 */
#include "DebugWindowHost.h"
#include "DisplayWindow.h"
#include "GuiTestSupport.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class FakeHost : public DebugWindowHost
{
public:
  // Setting these fields emits nothing. A test has to emit a signal or call showStateText()
  // afterwards for the window to take up the new state.
  bool connected = false;
  int currentState = Idle;
  QString editorPattern;
  QStringList editorLines;
  int editorsOpened = 0;

  bool isTargetConnected() const override { return connected; }
  int state() const override { return currentState; }
  SymbolicDebuggerInterface *currentDebugger() const override { return nullptr; }
  void openTextInNewEditor(const QString &pattern, const QStringList &lines) override
  {
    // The count tells an export that never happened from one that passed an empty list.
    ++editorsOpened;
    editorPattern = pattern;
    editorLines = lines;
  }
};

class CountingWindow : public DisplayWindow
{
public:
  // Without a list no state list is registered and the pointer stays null, which is the case
  // stateText() guards against.
  CountingWindow(FakeHost *host, QWidget *parent, bool withList, bool follow = true)
    : DisplayWindow(host, QStringLiteral("Counting"), QStringLiteral("CountingWindow"), parent,
                    QStringLiteral("$ide_counting_window"), QPixmap(), follow)
  {
    if (withList) {
      list = new TolmListView(this);
      setWidget(list);
      // This text is expected only while the host is connected and stopped; the other states
      // replace it with texts of their own.
      setStateList(list, QStringLiteral("No locals"));
    }
  }
  void updateDisplay() override
  {
    ++updates;
    showStateText();
  }
  bool canSaveText() const override { return saveText; }
  QStringList textLines() const override { return lines; }
  void addPopupItems(TolmPopupMenu *menu) override
  {
    if (ownEntry)
      menu->addAction(QStringLiteral("&Own Entry"));
  }
  QString stateText() const { return list ? list->emptyText() : QString(); }

  TolmListView *list = nullptr;
  int updates = 0;
  bool saveText = false;
  bool ownEntry = false;
  QStringList lines;
};

// Separators are left out, so the expected lists name the entries and their order only.
QStringList menuTexts(TolmPopupMenu *menu)
{
  QStringList texts;
  for (QAction *action : menu->actions())
    if (!action->isSeparator())
      texts << action->text();
  return texts;
}

class DisplayWindowTest : public ::testing::Test
{
protected:
  // Members are initialized in order of declaration, so this must stay ahead of the main window: a
  // QWidget needs an existing QApplication.
  QApplication *app = testApplication();
  QMainWindow main;
  FakeHost host;
};
} // namespace

TEST_F(DisplayWindowTest, AHiddenWindowRereadsOnlyWhenNextShown)
{
  auto *window = new CountingWindow(&host, &main, true);
  main.addDockWidget(Qt::RightDockWidgetArea, window);
  window->hide();
  emit host.invalidateDisplayWindows();
  EXPECT_EQ(window->updates, 0);
  EXPECT_FALSE(window->isValid());
  // A child widget becomes visible only once its parent is, so the main window is shown before the
  // dock window.
  main.show();
  window->show();
  EXPECT_EQ(window->updates, 1);
  EXPECT_TRUE(window->isValid());
  window->hide();
  window->show();
  EXPECT_EQ(window->updates, 1) << "shown again without a new invalidation";
  emit host.invalidateDisplayWindows();
  EXPECT_EQ(window->updates, 2) << "a visible window updates at once";
  window->refresh();
  EXPECT_EQ(window->updates, 3) << "refresh updates even when valid";
}

TEST_F(DisplayWindowTest, WindowsThatDoNotFollowInvalidationsIgnoreThem)
{
  auto *window = new CountingWindow(&host, &main, true, false);
  main.addDockWidget(Qt::RightDockWidgetArea, window);
  main.show();
  window->show();
  emit host.invalidateDisplayWindows();
  EXPECT_EQ(window->updates, 0);
  EXPECT_TRUE(window->isValid());
  // The window is visible and has not updated so far, so this one signal takes the count from 0 to
  // 1.
  emit host.onConnect(); // still invalidates
  EXPECT_EQ(window->updates, 1);
}

TEST_F(DisplayWindowTest, StateTextsFollowTheSession)
{
  auto *window = new CountingWindow(&host, &main, true);
  EXPECT_EQ(window->stateText(), "No target connection");
  struct Step
  {
    const char *what;
    std::function<void()> act;
    const char *text;
  };
  // The steps share one window and host, so their order matters. The last step sets Stopped but
  // finds connected still false from the disconnect step, and so expects "No target connection"
  // instead of "No locals".
  const Step steps[] = {
    {"connect", [&] { host.connected = true; emit host.onConnect(); }, "Not attached"},
    {"start", [&] { emit host.startingDebugger(nullptr, QStringLiteral("Debug")); }, "Running..."},
    {"switch keeps the text", [&] { emit host.switchingDebugger(nullptr, QStringLiteral("Debug")); }, "Running..."},
    {"execute", [&] { emit host.startingExecution(); }, "Running..."},
    {"stopped shows the window's own text", [&] { host.currentState = DebugWindowHost::Stopped; window->showStateText(); }, "No locals"},
    {"running", [&] { host.currentState = DebugWindowHost::Running; window->showStateText(); }, "Running..."},
    {"idle", [&] { host.currentState = DebugWindowHost::Idle; window->showStateText(); }, "Not debugging"},
    {"stop while connected", [&] { emit host.stoppingDebugger(); }, "Not debugging"},
    {"disconnect", [&] { host.connected = false; emit host.onDisconnect(); }, "No connection"},
    {"stop while not connected", [&] { emit host.stoppingDebugger(); }, "No target connection"},
    {"stopped without a connection", [&] { host.currentState = DebugWindowHost::Stopped; window->showStateText(); }, "No target connection"},
  };
  for (const Step &step : steps) {
    step.act();
    EXPECT_EQ(window->stateText(), step.text) << step.what;
  }
}

TEST_F(DisplayWindowTest, AWindowWithoutAStateListIgnoresStateTexts)
{
  auto *window = new CountingWindow(&host, &main, false);
  host.connected = true;
  emit host.onConnect();
  emit host.startingDebugger(nullptr, QString());
  window->showStateText();
  EXPECT_EQ(window->stateList(), nullptr);
  EXPECT_EQ(window->stateText(), QString());
}

TEST_F(DisplayWindowTest, ContextMenuOffersTextEntriesOnlyWhenTheWindowCanSaveText)
{
  auto *window = new CountingWindow(&host, &main, true);
  std::unique_ptr<TolmPopupMenu> menu(window->makePopupMenu());
  EXPECT_EQ(menu->objectName(), "display-popup");
  EXPECT_EQ(menuTexts(menu.get()), QStringList{"&Refresh"});
  window->saveText = true;
  window->ownEntry = true;
  // The flags are set after the first menu was built, so a new menu is needed to see them.
  menu.reset(window->makePopupMenu());
  EXPECT_EQ(menuTexts(menu.get()), (QStringList{"&Own Entry", "&Refresh", "&Save To File", "&Export To Tolm"}));
}

TEST_F(DisplayWindowTest, ExportAndSaveWriteTheWindowsLines)
{
  auto *window = new CountingWindow(&host, &main, true);
  window->exportToTolm();
  EXPECT_EQ(host.editorsOpened, 0) << "no lines, no editor";
  window->lines = QStringList{"r0 = 0x00000001", "r1 = 0x00000002"};
  window->exportToTolm();
  EXPECT_EQ(host.editorsOpened, 1);
  EXPECT_EQ(host.editorPattern, "File%1.txt");
  EXPECT_EQ(host.editorLines, window->lines);

  QTemporaryDir dir;
  const QString path = dir.filePath("display.txt");
  QString askedCaption, askedName;
  // Stands in for the file dialog. The lambda captures locals by reference, so it must not stay
  // installed after this test returns.
  DisplayWindow::setSaveNameAsker([&](QWidget *, const QString &caption, const QString &name) {
    askedCaption = caption;
    askedName = name;
    return path;
  });
  window->saveToFile();
  EXPECT_EQ(askedCaption, "Save Display As");
  EXPECT_EQ(askedName, "save-display");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("r0 = 0x00000001\nr1 = 0x00000002\n"));
  file.close();

  // An empty name is how a cancelled dialog is reported.
  DisplayWindow::setSaveNameAsker([](QWidget *, const QString &, const QString &) { return QString(); });
  // The earlier save left this file behind; without removing it the check below could not show
  // that nothing was written.
  QFile::remove(path);
  window->saveToFile();
  EXPECT_FALSE(QFile::exists(path)) << "a cancelled dialog writes nothing";
  // Otherwise later saves in the same process would still get the empty name.
  DisplayWindow::setSaveNameAsker(nullptr);
}
