// The Windows window over a list of editors, and the window selector.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "GUIBuilder.h"
#include "TolmAction.h"
#include "TolmListView.h"
#include "WindowsWindow.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// Editors as the main window would list them.
struct Editors
{
  QList<EditorEntry> entries;
  QList<QWidget *> activation;
  QWidget *current = nullptr;
  QStringList log;
  bool refuseClose = false;

  EditorSource source()
  {
    EditorSource s;
    s.editors = [this] { return entries; };
    s.byActivation = [this] {
      QList<EditorEntry> list;
      for (QWidget *w : activation)
        for (const EditorEntry &e : entries)
          if (e.window == w)
            list.append(e);
      return list;
    };
    s.current = [this] { return current; };
    s.save = [this](QWidget *w) { log << "save " + w->windowTitle(); return true; };
    s.close = [this](QWidget *w) {
      log << "close " + w->windowTitle();
      return !refuseClose;
    };
    s.focus = [this](QWidget *w) { log << "focus " + w->windowTitle(); };
    return s;
  }
};

QStringList texts(TolmListView *list)
{
  QStringList out;
  for (QTreeWidgetItemIterator it(list); *it; ++it)
    out << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
  return out;
}
} // namespace

TEST(WindowsWindow, ListsTheEditorsGroupedOrFlatAndActsOnTheSelection)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    // The option texts (and the enumerates of the grouping) come with the
    // GUI builder.
    GUIBuilder builder;
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QWidget main;
    QWidget a, b, c;
    a.setWindowTitle("main.c");
    b.setWindowTitle("board.h");
    c.setWindowTitle("startup.s");
    Editors editors;
    editors.entries = {{&a, "/work/blinky/main.c", true, 1234, 20480},
                       {&b, "/work/blinky/board.h", false, 80, 900},
                       {&c, "/work/blinky/startup.s", false, -1, -1}};
    editors.current = &a;
    WindowsWindow::setEditorSource(editors.source());
    settings.option("Environment/Windows/Grouping")->setValue(0);
    WindowsWindow window(&main);
    EXPECT_EQ(window.caption(), "Windows");
    EXPECT_EQ(window.defaultDockSite("Debug"), "DockRightMiddle");
    EXPECT_TRUE(window.isGroupedByType());
    EXPECT_TRUE(window.groupByTypeAction()->isChecked());
    EXPECT_FALSE(window.alphabeticalAction()->isChecked());
    EXPECT_EQ(texts(window.list()), (QStringList{"Assembly Source Files", "  startup.s", "C Header Files", "  board.h",
                                                 "C Source Files", "  main.c *"}));
    // The current editor is selected: one editor enables all three.
    EXPECT_EQ(window.selectedEditors(), QList<QWidget *>{&a});
    EXPECT_TRUE(window.activateAction()->isEnabled());
    EXPECT_TRUE(window.closeAction()->isEnabled());

    // Flat, with sizes.
    ASSERT_TRUE(window.alphabeticalAction()->isCheckable());
    window.alphabeticalAction()->setChecked(true);
    ASSERT_TRUE(window.alphabeticalAction()->isChecked());
    EXPECT_EQ(settings.option("Environment/Windows/Grouping")->intValue(), 1);
    EXPECT_FALSE(window.isGroupedByType());
    settings.option("Environment/Windows/Show Sizes")->setValue(true);
    EXPECT_EQ(texts(window.list()), (QStringList{"board.h", "main.c *", "startup.s"}));
    EXPECT_FALSE(window.list()->isHeaderHidden());
    QTreeWidgetItem *mainItem = window.list()->topLevelItem(1);
    EXPECT_EQ(mainItem->text(1), "1,234 ");
    EXPECT_EQ(mainItem->text(2), "21 kB ");
    EXPECT_TRUE(window.list()->topLevelItem(2)->text(1).isEmpty());
    // Sorted by lines: numbers, not texts.
    window.list()->sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(window.list()->topLevelItem(2)->text(0), "main.c *");

    // Two selected: no activation; save and close go through all, close
    // stops at the first refusal.
    for (QTreeWidgetItemIterator it(window.list()); *it; ++it)
      (*it)->setSelected((*it)->text(0) != "startup.s");
    EXPECT_EQ(window.selectedEditors().size(), 2);
    EXPECT_FALSE(window.activateAction()->isEnabled());
    window.saveAction()->trigger();
    EXPECT_EQ(editors.log.size(), 2);
    editors.log.clear();
    editors.refuseClose = true;
    window.closeAction()->trigger();
    EXPECT_EQ(editors.log.size(), 1);

    // A closed editor leaves the list.
    editors.entries.removeLast();
    window.refresh();
    EXPECT_EQ(window.list()->topLevelItemCount(), 2);
    editors.log.clear();
    window.list()->clearSelection();
    window.list()->topLevelItem(0)->setSelected(true);
    window.activateAction()->trigger();
    EXPECT_EQ(editors.log.size(), 1);
    EXPECT_TRUE(editors.log.value(0).startsWith("focus ")) << editors.log.join(",").toStdString();
    window.resize(320, 240);
    window.show();
    QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens"));
    window.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/windows-window.png"));
    WindowsWindow::setEditorSource({});
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

TEST(WindowSelector, GridStepDetailsAndChoosingOnRelease)
{
  testApplication();
  QWidget main;
  main.resize(900, 600);
  std::vector<std::unique_ptr<QWidget>> windows;
  Editors editors;
  const char *paths[] = {"/work/blinky/src/main.c", "/work/blinky/inc/board.h", "/work/blinky/startup.s",
                         "/work/blinky/notes.xyz"};
  for (const char *path : paths) {
    windows.push_back(std::make_unique<QWidget>());
    windows.back()->setWindowTitle(QFileInfo(path).fileName());
    editors.entries.append({windows.back().get(), path, false, -1, -1});
    editors.activation.append(windows.back().get());
  }
  WindowsWindow::setEditorSource(editors.source());
  {
    WindowSelector next(&main, "selector", 1);
    ASSERT_EQ(next.buttons().size(), 4);
    EXPECT_EQ(next.current(), 1); // the second most recent
    EXPECT_TRUE(next.buttons()[1]->isChecked());
    EXPECT_FALSE(next.buttons()[0]->isChecked());
    EXPECT_EQ(next.headingText(), "board.h");
    EXPECT_EQ(next.detailsName()->text(), "C Header File");
    EXPECT_EQ(next.detailsPath()->text(), "/work/blinky/inc");
    EXPECT_GE(next.minimumWidth(), 400);
  }
  {
    WindowSelector previous(&main, "selector", -1);
    EXPECT_EQ(previous.current(), 3); // the least recent
    EXPECT_EQ(previous.detailsName()->text(), ".xyz File");
    // Letting go of Control chooses the selected window.
    QTimer::singleShot(0, &previous, [&] {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
      QApplication::sendEvent(&previous, &tab);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
      QApplication::sendEvent(&previous, &release);
    });
    previous.exec();
    EXPECT_FALSE(previous.isVisible());
    EXPECT_EQ(editors.log, QStringList{"focus main.c"});
  }
  // Kinds: the entry with the fewest extensions wins.
  EXPECT_EQ(WindowSelector::fileKind("a.cpp"), "C++ Source File");
  EXPECT_EQ(WindowSelector::fileKind("a.js"), "JavaScript File");
  WindowsWindow::setEditorSource({});
}
