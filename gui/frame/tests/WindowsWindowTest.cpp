// The Windows window over a list of editors, and the window selector.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FrameTestSupport.h"
#include "GUIBuilder.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "WindowGroup.h"
#include "WindowsWindow.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QWidgetAction>
#include <QTest>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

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

namespace {
// Settings with the option texts and enumerates (they come with the GUI
// builder) under a temporary user directory.
struct WindowsSettings
{
  QTemporaryDir root;
  QString before = EnvironmentSettings::rootUserDirectory();
  std::unique_ptr<GUIBuilder> builder;
  std::unique_ptr<EnvironmentSettings> settings;

  WindowsSettings()
  {
    testApplication();
    EnvironmentSettings::setRootUserDirectory(root.path());
    builder = std::make_unique<GUIBuilder>();
    settings = std::make_unique<EnvironmentSettings>(new NoSave);
    settings->setSaveEnabled(false);
    settings->defineSettings();
  }
  ~WindowsSettings()
  {
    WindowsWindow::setEditorSource({});
    settings.reset();
    builder.reset();
    EnvironmentSettings::setRootUserDirectory(before);
  }
  EnvironmentPropertyValue *operator[](const char *key) const { return settings->option(QString::fromLatin1(key)); }
};

// Editor windows named by their paths' file names.
struct EditorSet
{
  std::vector<std::unique_ptr<QWidget>> windows;
  Editors editors;
  QStringList failSave; // the file names whose save fails

  QWidget *add(const QString &path, qint64 lines = -1, qint64 size = -1, bool modified = false)
  {
    windows.push_back(std::make_unique<QWidget>());
    QWidget *w = windows.back().get();
    w->setWindowTitle(QFileInfo(path).fileName());
    editors.entries.append({w, path, modified, lines, size});
    editors.activation.append(w);
    return w;
  }
  EditorSource source()
  {
    EditorSource s = editors.source();
    s.save = [this](QWidget *w) {
      editors.log << "save " + w->windowTitle();
      if (failSave.contains(w->windowTitle()))
        return false;
      for (EditorEntry &e : editors.entries)
        if (e.window == w)
          e.modified = false;
      return true;
    };
    return s;
  }
};

WindowListViewItem *rowNamed(TolmListView *list, const QString &name)
{
  for (QTreeWidgetItemIterator it(list); *it; ++it)
    if ((*it)->text(0) == name)
      return dynamic_cast<WindowListViewItem *>(*it);
  return nullptr;
}

void selectOnly(TolmListView *list, const QStringList &names)
{
  list->clearSelection();
  for (QTreeWidgetItemIterator it(list); *it; ++it)
    (*it)->setSelected(names.contains((*it)->text(0)));
}
} // namespace

TEST(WindowsWindow, FoldersAreTheFileDialogKindsAndGoWithTheirLastEditor)
{
  WindowsSettings settings;
  settings["Environment/Windows/Grouping"]->setValue(0);
  EditorSet set;
  // Folder names as the file dialogs' filters name the kinds.
  set.add("/p/main.c");
  set.add("/p/uart.c");
  QWidget *header = set.add("/p/board.h");
  set.add("/p/crt0.S.s");
  set.add("/p/readme");
  set.add("/p/makefile.unknownext");
  // A document without a file yet is listed by its caption.
  QWidget *untitled = set.add("untitled1.c");
  set.editors.entries.last().path.clear();
  WindowsWindow::setEditorSource(set.source());
  QWidget main;
  WindowsWindow window(&main);
  EXPECT_EQ(texts(window.list()),
            (QStringList{"(Other Files)", "  makefile.unknownext", "  readme", "Assembly Source Files", "  crt0.S.s",
                         "C Header Files", "  board.h", "C Source Files", "  main.c", "  uart.c", "  untitled1.c"}));
  EXPECT_TRUE(window.list()->rootIsDecorated());
  set.editors.entries.removeIf([untitled](const EditorEntry &e) { return e.window == untitled; });
  // Closing the header takes its folder with it.
  set.editors.entries.removeIf([header](const EditorEntry &e) { return e.window == header; });
  window.refresh();
  EXPECT_EQ(texts(window.list()), (QStringList{"(Other Files)", "  makefile.unknownext", "  readme",
                                               "Assembly Source Files", "  crt0.S.s", "C Source Files", "  main.c",
                                               "  uart.c"}));
  // A new header makes the folder again; flat lists have no folders.
  set.add("/p/gpio.h");
  window.refresh();
  EXPECT_TRUE(texts(window.list()).contains("C Header Files"));
  window.resize(280, 320);
  window.show();
  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows"));
  window.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows/windows-window-grouped.png"));
  settings["Environment/Windows/Grouping"]->setValue(1);
  EXPECT_FALSE(window.list()->rootIsDecorated());
  EXPECT_TRUE(window.alphabeticalAction()->isChecked());
  EXPECT_EQ(texts(window.list()),
            (QStringList{"crt0.S.s", "gpio.h", "main.c", "makefile.unknownext", "readme", "uart.c"}));
}

TEST(WindowsWindow, LinesAndSizesAreFormattedAndSortNumerically)
{
  WindowsSettings settings;
  settings["Environment/Windows/Grouping"]->setValue(1);
  settings["Environment/Windows/Show Sizes"]->setValue(false);
  EditorSet set;
  // Expected texts: digit groups of three as printf's "%'d" in an English
  // locale writes them; sizes in whole kilo units rounded up.
  struct Row
  {
    const char *name;
    qint64 lines, size;
    const char *linesText;
    const char *decimal; // "Environment/Size Display Unit" 0
    const char *binary;  // 1
  } rows[] = {
    {"a.c", 0, 0, "0 ", "0 kB ", "0 KB "},
    {"b.c", 9, 1, "9 ", "1 kB ", "1 KB "},
    {"c.c", 999, 1000, "999 ", "1 kB ", "1 KB "},
    {"d.c", 1000, 1001, "1,000 ", "2 kB ", "1 KB "},
    {"e.c", 20, 1025, "20 ", "2 kB ", "2 KB "},
    {"f.c", 1234567, 20480, "1,234,567 ", "21 kB ", "20 KB "},
    {"g.c", 100, 5368709120LL, "100 ", "5,368,710 kB ", "5,242,880 KB "},
    {"h.c", -1, -1, "", "", ""},
  };
  for (const Row &r : rows)
    set.add(QStringLiteral("/p/") + r.name, r.lines, r.size);
  WindowsWindow::setEditorSource(set.source());
  QWidget main;
  WindowsWindow window(&main);
  // No sizes: one column, no header.
  EXPECT_EQ(window.list()->columnCount(), 1);
  EXPECT_TRUE(window.list()->isHeaderHidden());
  EXPECT_FALSE(window.list()->displayFlags() & TolmListView::ColumnLines);

  settings["Environment/Windows/Show Sizes"]->setValue(true);
  ASSERT_EQ(window.list()->columnCount(), 3);
  EXPECT_FALSE(window.list()->isHeaderHidden());
  EXPECT_TRUE(window.list()->displayFlags() & TolmListView::ColumnLines);
  EXPECT_EQ(window.list()->headerItem()->text(1), "Lines");
  EXPECT_EQ(window.list()->headerItem()->text(2), "Size");
  for (int unit : {0, 1}) {
    settings["Environment/Size Display Unit"]->setValue(unit);
    window.refresh();
    for (const Row &r : rows) {
      SCOPED_TRACE(r.name);
      WindowListViewItem *item = rowNamed(window.list(), r.name);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->text(1), r.linesText);
      EXPECT_EQ(item->text(2), unit == 0 ? r.decimal : r.binary);
      EXPECT_EQ(item->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
    }
  }
  // Clicking a heading sorts by its numbers, not its texts.
  const auto order = [&] {
    QStringList names;
    for (int i = 0; i < window.list()->topLevelItemCount(); ++i)
      names << window.list()->topLevelItem(i)->text(0);
    return names;
  };
  window.resize(400, 300);
  window.show();
  QHeaderView *header = window.list()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
  ASSERT_EQ(window.list()->sortColumn(), 1);
  if (header->sortIndicatorOrder() == Qt::DescendingOrder)
    window.list()->sortItems(1, Qt::AscendingOrder);
  EXPECT_EQ(order(), (QStringList{"h.c", "a.c", "b.c", "e.c", "g.c", "c.c", "d.c", "f.c"}));
  window.list()->sortItems(2, Qt::AscendingOrder);
  EXPECT_EQ(order(), (QStringList{"h.c", "a.c", "b.c", "c.c", "d.c", "e.c", "f.c", "g.c"}));
  window.list()->sortItems(2, Qt::DescendingOrder);
  EXPECT_EQ(order().first(), "g.c");
  // A refresh keeps the user's order.
  window.refresh();
  EXPECT_EQ(order().first(), "g.c");
  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows"));
  window.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows/windows-window-sizes.png"));
}

TEST(WindowsWindow, TheSelectionEnablesTheActionsAndSaveAndCloseStopAtTheFirstFailure)
{
  WindowsSettings settings;
  settings["Environment/Windows/Grouping"]->setValue(0);
  EditorSet set;
  QWidget *a = set.add("/p/a.c", 10, 10, true);
  set.add("/p/b.c", 10, 10, true);
  set.add("/p/c.h", 10, 10, true);
  set.add("/p/d.h", 10, 10, true);
  set.editors.current = a;
  WindowsWindow::setEditorSource(set.source());
  QWidget main;
  WindowsWindow window(&main);
  EXPECT_EQ(window.activateAction()->objectName(), "WindowsActivateSelected");
  EXPECT_EQ(window.saveAction()->objectName(), "WindowsSaveSelected");
  EXPECT_EQ(window.closeAction()->objectName(), "WindowsCloseSelected");
  EXPECT_EQ(window.groupByTypeAction()->objectName(), "WindowGroupByType");
  EXPECT_EQ(window.alphabeticalAction()->objectName(), "WindowListAlphabetically");
  for (TolmAction *action : {window.activateAction(), window.saveAction(), window.closeAction(),
                             window.groupByTypeAction(), window.alphabeticalAction()})
    EXPECT_EQ(action->parent(), &window);
  EXPECT_EQ(window.list()->selectionMode(), QAbstractItemView::ExtendedSelection);

  struct Case
  {
    QStringList selected;
    bool activate, saveClose;
  } cases[] = {
    {{}, false, false},
    {{"C Source Files"}, false, false}, // a folder is no editor
    {{"a.c *"}, true, true},
    {{"a.c *", "c.h *"}, false, true},
    {{"C Header Files", "d.h *"}, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selected.join(",").toStdString());
    selectOnly(window.list(), c.selected);
    EXPECT_EQ(window.activateAction()->isEnabled(), c.activate);
    EXPECT_EQ(window.saveAction()->isEnabled(), c.saveClose);
    EXPECT_EQ(window.closeAction()->isEnabled(), c.saveClose);
  }
  // The order: folder by folder, the selected children before the folder.
  selectOnly(window.list(), {"d.h *", "a.c *", "c.h *", "b.c *"});
  QStringList order;
  for (QWidget *w : window.selectedEditors())
    order << w->windowTitle();
  EXPECT_EQ(order, (QStringList{"c.h", "d.h", "a.c", "b.c"}));

  // Save goes in that order and stops at the first failure; the saved one
  // loses its mark, the others keep it.
  set.failSave = {"d.h"};
  window.saveAction()->trigger();
  EXPECT_EQ(set.editors.log, (QStringList{"save c.h", "save d.h"}));
  EXPECT_TRUE(rowNamed(window.list(), "c.h"));
  EXPECT_TRUE(rowNamed(window.list(), "d.h *"));
  EXPECT_TRUE(rowNamed(window.list(), "a.c *"));

  // Close stops at the first refusal.
  set.editors.log.clear();
  selectOnly(window.list(), {"a.c *", "b.c *", "c.h"});
  set.editors.refuseClose = true;
  window.closeAction()->trigger();
  EXPECT_EQ(set.editors.log, (QStringList{"close c.h"}));
  set.editors.log.clear();
  set.editors.refuseClose = false;
  selectOnly(window.list(), {"a.c *", "b.c *"});
  window.closeAction()->trigger();
  EXPECT_EQ(set.editors.log, (QStringList{"close a.c", "close b.c"}));

  // Activation through the list: Return on one editor focuses it.
  set.editors.log.clear();
  selectOnly(window.list(), {"d.h *"});
  window.activateAction()->trigger();
  EXPECT_EQ(set.editors.log, (QStringList{"focus d.h"}));
  set.editors.log.clear();
  window.list()->setCurrentItem(rowNamed(window.list(), "c.h"));
  emit window.list()->itemActivated(rowNamed(window.list(), "c.h"), 0);
  EXPECT_EQ(set.editors.log, (QStringList{"focus c.h"}));
}

TEST(WindowsWindow, FileNameToolTipsFollowTheirSetting)
{
  WindowsSettings settings;
  settings["Environment/Windows/Grouping"]->setValue(1);
  EditorSet set;
  set.add("/work/blinky/src/main.c");
  WindowsWindow::setEditorSource(set.source());
  QWidget main;
  WindowsWindow window(&main);
  window.resize(300, 200);
  window.show();
  QTreeWidgetItem *item = window.list()->topLevelItem(0);
  ASSERT_NE(item, nullptr);
  const QPoint inside = window.list()->visualItemRect(item).center();
  const QPoint below(inside.x(), window.list()->viewport()->height() - 2);
  for (bool on : {true, false}) {
    settings["Environment/Windows/Show Filename Tooltips"]->setValue(on);
    QRect rect;
    EXPECT_EQ(window.listToolTip()->tipAt(inside, &rect), on ? "/work/blinky/src/main.c" : "");
    if (on)
      EXPECT_EQ(rect, window.list()->visualItemRect(item));
    EXPECT_EQ(window.listToolTip()->tipAt(below), "");
  }
  // The item itself carries no tip the list would show regardless.
  EXPECT_TRUE(item->toolTip(0).isEmpty());
}

TEST(WindowButton, StandsForItsWindow)
{
  testApplication();
  QWidget parent, editor;
  editor.setWindowTitle("main.c");
  EditorEntry entry{&editor, "/work/blinky/src/main.c", false, 3, 30};
  WindowButton button(entry, &editor, &parent, "button");
  EXPECT_EQ(button.objectName(), "button");
  EXPECT_EQ(button.parentWidget(), &parent);
  EXPECT_EQ(button.documentWindow(), &editor);
  EXPECT_EQ(button.text(), "main.c");
  EXPECT_EQ(button.toolTip(), "/work/blinky/src/main.c");
  EXPECT_TRUE(button.autoRaise());
  EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_FALSE(button.icon().isNull());
}

namespace {
// Each button's (row, column) in the selector's grid.
QList<QPoint> gridCells(WindowSelector &selector)
{
  QList<QPoint> cells;
  auto *grid = selector.findChild<QGridLayout *>();
  if (!grid)
    return cells;
  for (QToolButton *b : selector.buttons()) {
    int row = -1, column = -1, rs = 0, cs = 0;
    const int index = grid->indexOf(b);
    if (index >= 0)
      grid->getItemPosition(index, &row, &column, &rs, &cs);
    cells.append(QPoint(column, row));
  }
  return cells;
}
} // namespace

TEST(WindowSelector, RowsPerColumnAndTheFirstChoice)
{
  testApplication();
  QWidget main;
  // Rows per column: 15 over more than 11 documents, else 3 for a multiple
  // of 3, else 4; filled column by column.
  struct Case
  {
    int count, rows, columns;
  } cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {5, 4, 2}, {6, 3, 2}, {9, 3, 3},
               {10, 4, 3}, {11, 4, 3}, {12, 12, 1}, {16, 15, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    EditorSet set;
    for (int i = 0; i < c.count; ++i)
      set.add(QStringLiteral("/p/file%1.c").arg(i));
    WindowsWindow::setEditorSource(set.source());
    for (int step : {1, -1}) {
      WindowSelector selector(&main, "selector", step);
      const QList<QPoint> cells = gridCells(selector);
      ASSERT_EQ(cells.size(), c.count);
      int rows = 0, columns = 0;
      for (const QPoint &p : cells) {
        rows = std::max(rows, p.y() + 1);
        columns = std::max(columns, p.x() + 1);
      }
      EXPECT_EQ(rows, c.rows);
      EXPECT_EQ(columns, c.columns);
      // The second most recent forwards, the least recent backwards.
      const int expected = c.count == 1 ? 0 : step > 0 ? 1 : c.count - 1;
      EXPECT_EQ(selector.current(), expected);
      for (int i = 0; i < c.count; ++i)
        EXPECT_EQ(selector.buttons()[i]->isChecked(), i == expected);
      EXPECT_EQ(selector.headingText(), QStringLiteral("file%1.c").arg(expected));
    }
  }
  // The layout of a 10: column by column, four rows.
  EditorSet ten;
  for (int i = 0; i < 10; ++i)
    ten.add(QStringLiteral("/p/file%1.c").arg(i));
  WindowsWindow::setEditorSource(ten.source());
  WindowSelector selector(&main, "selector", 1);
  EXPECT_EQ(gridCells(selector), (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
                                                {2, 0}, {2, 1}}));
  // No documents: the heading says so.
  WindowsWindow::setEditorSource({});
  WindowSelector empty(&main, "selector", 1);
  EXPECT_TRUE(empty.buttons().isEmpty());
  EXPECT_EQ(empty.headingText(), "No documents");
  WindowsWindow::setEditorSource({});
}

TEST(WindowSelector, CtrlTabHeldStepsAndReleasingControlChooses)
{
  testApplication();
  QWidget main;
  main.resize(900, 600);
  main.show();
  EditorSet set;
  // A is the current editor, then B, then C.
  set.add("/work/blinky/src/a.c");
  set.add("/work/blinky/inc/b.h");
  set.add("/work/blinky/c.s");
  WindowsWindow::setEditorSource(set.source());
  QStringList seen;
  bool visibleWhileHeld = false;
  {
    WindowSelector selector(&main, "selector", 1);
    seen << selector.headingText();
    QTimer::singleShot(0, &selector, [&] {
      // The Tab of Ctrl+Tab comes up while Control stays down.
      QTest::simulateEvent(&selector, false, Qt::Key_Tab, Qt::ControlModifier, QString(), false);
      QTest::keyPress(&selector, Qt::Key_Tab, Qt::ControlModifier);
      QTest::simulateEvent(&selector, false, Qt::Key_Tab, Qt::ControlModifier, QString(), false);
      seen << selector.headingText();
      QTest::keyPress(&selector, Qt::Key_Tab, Qt::ControlModifier);
      QTest::simulateEvent(&selector, false, Qt::Key_Tab, Qt::ControlModifier, QString(), false);
      seen << selector.headingText();
      // Shift comes and goes (Ctrl+Shift+Tab) with Control held.
      QTest::keyPress(&selector, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::simulateEvent(&selector, false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, QString(),
                           false);
      QTest::simulateEvent(&selector, false, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, QString(),
                           false);
      seen << selector.headingText();
      QTest::keyPress(&selector, Qt::Key_Tab, Qt::ControlModifier);
      seen << selector.headingText();
      visibleWhileHeld = selector.isVisible();
      const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows");
      QDir().mkpath(dir);
      selector.grab().save(dir + "/window-selector.png");
      // Control comes up: a real release event still names it among its
      // modifiers.
      QTest::simulateEvent(&selector, false, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    });
    selector.exec();
    EXPECT_FALSE(selector.isVisible());
  }
  EXPECT_TRUE(visibleWhileHeld);
  EXPECT_EQ(seen, (QStringList{"b.h", "c.s", "a.c", "c.s", "a.c"}));
  EXPECT_EQ(set.editors.log, QStringList{"focus a.c"});

  // Backwards from the least recent; Alt let go while Control is held
  // does not choose, nor does a key let go once the popup has gone.
  set.editors.log.clear();
  {
    WindowSelector selector(&main, "selector", -1);
    EXPECT_EQ(selector.headingText(), "c.s");
    EXPECT_EQ(selector.detailsName()->text(), "Assembly Source File");
    EXPECT_EQ(selector.detailsPath()->text(), "/work/blinky");
    QTimer::singleShot(0, &selector, [&] {
      QTest::keyPress(&selector, Qt::Key_Backtab, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
      QTest::simulateEvent(&selector, false, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, QString(), false);
      visibleWhileHeld = selector.isVisible();
      QTest::simulateEvent(&selector, false, Qt::Key_Control, Qt::ControlModifier, QString(), false);
      QTest::simulateEvent(&selector, false, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    });
    selector.exec();
  }
  EXPECT_TRUE(visibleWhileHeld);
  EXPECT_EQ(set.editors.log, QStringList{"focus b.h"});

  // A click on a button chooses it; Escape leaves without choosing.
  set.editors.log.clear();
  {
    WindowSelector selector(&main, "selector", 1);
    QTimer::singleShot(0, &selector, [&] { selector.buttons()[2]->click(); });
    selector.exec();
  }
  EXPECT_EQ(set.editors.log, QStringList{"focus c.s"});
  set.editors.log.clear();
  {
    WindowSelector selector(&main, "selector", 1);
    QTimer::singleShot(0, &selector, [&] { QTest::keyClick(&selector, Qt::Key_Escape); });
    selector.exec();
    EXPECT_FALSE(selector.isVisible());
  }
  EXPECT_TRUE(set.editors.log.isEmpty());
  WindowsWindow::setEditorSource({});
}

TEST(WindowGroupAllFiles, OneColumnPerFileKindOfDocumentButtons)
{
  WindowsSettings settings;
  QWidget top;
  auto *layout = new QHBoxLayout(&top);
  auto *group = new WindowGroup(&top, "AllFilesGroup", "Editors");
  layout->addWidget(group);
  top.resize(700, 400);
  top.show();
  EditorSet set;
  WindowsWindow::setEditorSource(set.source());
  const auto menuPanel = [&] {
    emit group->allFilesMenu()->aboutToShow();
    const QList<QAction *> items = group->allFilesMenu()->actions();
    auto *action = items.size() == 1 ? qobject_cast<QWidgetAction *>(items.first()) : nullptr;
    return action ? action->defaultWidget() : nullptr;
  };
  // No editors: the menu says so.
  QWidget *panel = menuPanel();
  ASSERT_NE(panel, nullptr);
  QStringList labels;
  for (QLabel *label : panel->findChildren<QLabel *>())
    labels << label->text();
  EXPECT_EQ(labels, QStringList{"No editors"});
  EXPECT_TRUE(group->allFilesButton()->isHidden());

  // One editor: no all-files button; two: one.  A dock window is no editor.
  QWidget *uart = set.add("/p/uart.c");
  group->addWindow(uart, WindowGroup::Shown);
  auto *dock = new TolmDockWindow("Output", "OutputWindow", &top, "$ide_all_files_output");
  group->addWindow(dock, WindowGroup::Shown);
  EXPECT_EQ(group->editorWindows(), QList<QWidget *>{uart});
  EXPECT_TRUE(group->allFilesButton()->isHidden());
  QWidget *board = set.add("/p/board.h");
  group->addWindow(board, WindowGroup::Shown);
  EXPECT_FALSE(group->allFilesButton()->isHidden());
  QWidget *main = set.add("/p/main.c");
  group->addWindow(main, WindowGroup::Shown);
  // An editor of another group is not listed.
  set.add("/p/other.c");

  panel = menuPanel();
  ASSERT_NE(panel, nullptr);
  QStringList headings, buttons;
  for (QLabel *label : panel->findChildren<QLabel *>())
    if (label->objectName() == "SwitchHeading")
      headings << label->text();
  for (WindowButton *button : panel->findChildren<WindowButton *>())
    buttons << button->text();
  EXPECT_EQ(headings, (QStringList{"C Header Files", "C Source Files"}));
  EXPECT_EQ(buttons, (QStringList{"board.h", "main.c", "uart.c"}));
  EXPECT_EQ(panel->findChildren<WidgetSeparator *>().size(), 1);
  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows"));
  panel->adjustSize();
  panel->grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows/all-files-menu.png"));

  // A button focuses its window.
  for (WindowButton *button : panel->findChildren<WindowButton *>())
    if (button->text() == "main.c")
      button->click();
  EXPECT_EQ(set.editors.log, QStringList{"focus main.c"});
  // A rebuilt menu holds the one panel again.
  ASSERT_NE(menuPanel(), nullptr);
  EXPECT_EQ(group->allFilesMenu()->actions().size(), 1);
  for (QWidget *w : {uart, board, main})
    group->removeWindow(w);
  group->removeWindow(dock);
  delete dock;
}
