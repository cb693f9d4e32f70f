#include "DialogTestHelpers.h"
#include "StyleChoice.h"
#include "TestApplication.h"
#include "TolmListView.h"
#include "TitleItemWithButtons.h"
#include "TolmListViewItem.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QStringList column0(const QTreeWidget &list) {
  QStringList out;
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    out << list.topLevelItem(i)->text(0);
  return out;
}

TolmListViewItem *row(TolmListView &list, const QString &name, const QString &size, int group = 0) {
  auto *item = new TolmListViewItem(&list, {name, size});
  item->setSortGroup(group);
  return item;
}
}  // namespace

TEST(TolmListView, ColumnWidthsPersistAcrossTwoInstances) {
  testApplication();
  TemporarySettings temporary;
  const QString key = "Environment/Project Dialog/Headers/project-files";
  {
    QDialog dialog;
    dialog.setObjectName("Project Dialog");
    QWidget inner(&dialog);
    dialog.show();
    TolmListView list(&inner, "project-files", TolmListView::PersistentColumns, temporary.settings.get());
    EXPECT_EQ(list.headerKey(), key);
    list.setColumnCount(4);
    list.setHeaderLabels({"Name", "Size", "Type", "Modified"});
    list.resize(600, 300);
    list.show();
    list.header()->resizeSection(0, 183);
    list.header()->resizeSection(1, 71);
    list.header()->resizeSection(2, 97);
  }
  // Columns 0 to 2: the last column's width is never stored.
  const QString file = temporary.savedVersionFile();
  EXPECT_TRUE(file.contains(key)) << file;
  EXPECT_TRUE(file.contains(">183,71,97<") || file.contains("\"183,71,97\"")) << file;
  {
    QDialog dialog;
    dialog.setObjectName("Project Dialog");
    TolmListView list(&dialog, "project-files", TolmListView::PersistentColumns, temporary.settings.get());
    dialog.show();
    list.setColumnCount(4);
    list.resize(600, 300);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.header()->sectionSize(0), 183);
    EXPECT_EQ(list.header()->sectionSize(1), 71);
    EXPECT_EQ(list.header()->sectionSize(2), 97);
    // The user drags the edge of column 0; a later resize of the window
    // keeps his width, and it is the one stored.
    QHeaderView *header = list.header();
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 20, y));
    EXPECT_EQ(header->sectionSize(0), 203);
    list.resize(640, 320);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), 203);
  }
  EXPECT_TRUE(temporary.savedVersionFile().contains("203,71,97"));
  // Without a name, or without the option, nothing is read or written.
  {
    QDialog dialog;
    dialog.setObjectName("Other Dialog");
    TolmListView unnamed(&dialog, "", TolmListView::PersistentColumns, temporary.settings.get());
    TolmListView plain(&dialog, "plain-list", 0, temporary.settings.get());
    for (TolmListView *l : {&unnamed, &plain}) {
      l->setColumnCount(3);
      l->header()->resizeSection(0, 222);
      EXPECT_TRUE(l->headerKey().isEmpty());
    }
  }
  EXPECT_FALSE(temporary.savedVersionFile().contains("Other Dialog"));
  // A malformed piece gives its column width 0; missing pieces leave widths.
  temporary.settings->setSetting("Environment/Odd Dialog/Headers/odd", "120,x");
  QDialog dialog;
  dialog.setObjectName("Odd Dialog");
  TolmListView odd(&dialog, "odd", TolmListView::PersistentColumns, temporary.settings.get());
  odd.setColumnCount(4);
  odd.header()->resizeSection(2, 77);
  odd.restoreColumnWidths();
  EXPECT_EQ(odd.header()->sectionSize(0), 120);
  EXPECT_EQ(odd.header()->sectionSize(1), 0);
  EXPECT_EQ(odd.header()->sectionSize(2), 77);
}

TEST(TolmListView, SortGroupsOrderBeforeEveryColumn) {
  testApplication();
  struct Case {
    int column;
    bool ascending;
    QStringList expected;
  } cases[] = {
      {0, true, {"main.c", "startup.s", "board.h", "gpio.h", "Makefile", "README"}},
      {0, false, {"README", "Makefile", "gpio.h", "board.h", "startup.s", "main.c"}},
      {1, true, {"startup.s", "main.c", "board.h", "gpio.h", "Makefile", "README"}},
      {1, false, {"README", "Makefile", "gpio.h", "board.h", "main.c", "startup.s"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.column * 10 + c.ascending);
    TolmListView list;
    list.setColumnCount(2);
    // Groups 1, 0 and 2 inserted in that order.
    row(list, "gpio.h", "2 KB", 1);
    row(list, "main.c", "4 KB", 0);
    row(list, "README", "1 KB", 2);
    row(list, "startup.s", "3 KB", 0);
    row(list, "board.h", "1 KB", 1);
    row(list, "Makefile", "0 KB", 2);
    list.setSorting(c.column, c.ascending);
    EXPECT_EQ(column0(list), c.expected);
  }
  // Numbers in texts compare as text.
  TolmListView list;
  list.setColumnCount(1);
  for (const char *t : {"9", "10", "100"})
    new TolmListViewItem(&list, {t});
  list.setSorting(0, true);
  EXPECT_EQ(column0(list), QStringList({"10", "100", "9"}));
  // A changed sort group re-sorts a sorted list, and does nothing visible
  // to an unsorted one.
  TolmListView groups;
  groups.setColumnCount(1);
  auto *a = row(groups, "a", "");
  row(groups, "b", "");
  groups.setSorting(0, true);
  a->setSortGroup(1);
  EXPECT_EQ(column0(groups), QStringList({"b", "a"}));
  TolmListView unsorted;
  unsorted.setColumnCount(1);
  auto *x = row(unsorted, "x", "");
  row(unsorted, "y", "");
  x->setSortGroup(5);
  EXPECT_EQ(column0(unsorted), QStringList({"x", "y"}));
}

TEST(TolmListView, SuspendedSortingAndItsDefault) {
  testApplication();
  // Before any setSorting the remembered sort is a defined one: unsorted,
  // so a suspend and resume leave the rows as inserted.
  TolmListView fresh;
  EXPECT_EQ(fresh.rememberedSortColumn(), -1);
  EXPECT_TRUE(fresh.rememberedSortAscending());
  fresh.setColumnCount(1);
  fresh.suspendSorting();
  for (const char *t : {"gamma", "alpha", "beta"})
    new TolmListViewItem(&fresh, {t});
  fresh.resumeSorting();
  EXPECT_EQ(fresh.currentSortColumn(), -1);
  EXPECT_EQ(column0(fresh), QStringList({"gamma", "alpha", "beta"}));

  TolmListView list;
  list.setColumnCount(2);
  list.setSorting(1, false);
  list.suspendSorting();
  list.suspendSorting();
  row(list, "r0", "b");
  row(list, "r1", "c");
  row(list, "r2", "a");
  list.resumeSorting();
  EXPECT_EQ(list.currentSortColumn(), -1);
  EXPECT_EQ(column0(list), QStringList({"r0", "r1", "r2"}));
  list.resumeSorting();
  EXPECT_EQ(list.currentSortColumn(), 1);
  EXPECT_EQ(column0(list), QStringList({"r1", "r0", "r2"}));
  // setSorting while suspended sorts at once.
  list.suspendSorting();
  list.setSorting(1, true);
  EXPECT_EQ(column0(list), QStringList({"r2", "r0", "r1"}));
  list.resumeSorting();
}

TEST(TolmListView, HoveredRowNeverDangles) {
  testApplication();
  TolmListView list;
  list.setColumnCount(1);
  auto *a = new TolmListViewItem(&list, {"main.c"});
  new TolmListViewItem(&list, {"board.h"});
  list.hyperlinkOnItem(a);
  EXPECT_EQ(list.hoveredItem(), a);
  EXPECT_TRUE(a->isHovered());
  delete a;
  EXPECT_EQ(list.hoveredItem(), nullptr);
  auto *b = list.topLevelItem(0);
  list.hyperlinkOnItem(b);
  list.clear();
  EXPECT_EQ(list.hoveredItem(), nullptr);
  QTreeWidgetItem plain(QStringList{"plain"});
  list.hyperlinkOnItem(&plain);
  EXPECT_EQ(list.hoveredItem(), nullptr);
  // A hovered row taken out of the list, then deleted after the list.
  TolmListViewItem *taken = nullptr;
  {
    TolmListView other;
    other.setColumnCount(1);
    new TolmListViewItem(&other, {"a"});
    auto *b = new TolmListViewItem(&other, {"b"});
    other.setSorting(0, false);
    other.hyperlinkOnItem(b);
    EXPECT_EQ(other.hoveredItem(), b);  // kept through sorting
    taken = static_cast<TolmListViewItem *>(other.takeTopLevelItem(other.indexOfTopLevelItem(b)));
    EXPECT_EQ(other.hoveredItem(), nullptr);
  }
  delete taken;
}

TEST(TolmListViewItem, StylesSelectabilityAndSizes) {
  testApplication();
  TolmListView list;
  list.setColumnCount(3);
  auto *top = new TolmListViewItem(&list, {"Project"});
  auto *child = new TolmListViewItem(top, {"Source Files"});
  auto *grandchild = new TolmListViewItem(child, {"main.c"});
  top->setItemStyle(TolmListViewItem::ByDepth);
  child->setItemStyle(TolmListViewItem::ByDepth);
  grandchild->setItemStyle(TolmListViewItem::ByDepth);
  EXPECT_EQ(top->itemStyle(), TolmListViewItem::Title);
  EXPECT_EQ(child->itemStyle(), TolmListViewItem::Group);
  EXPECT_EQ(grandchild->itemStyle(), TolmListViewItem::Plain);
  EXPECT_FALSE(top->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(child->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(grandchild->flags() & Qt::ItemIsSelectable);
  // Back to plain does not make a row selectable again.
  child->setItemStyle(TolmListViewItem::Plain);
  EXPECT_FALSE(child->flags() & Qt::ItemIsSelectable);

  const QFontMetrics fm(list.font());
  EXPECT_EQ(top->height(), int(fm.height() * 2.5));
  auto *heading = new TolmListViewItem(&list, {"Heading"});
  heading->setItemStyle(TolmListViewItem::Heading);
  EXPECT_EQ(heading->height(), fm.height() + 2);

  // A checkable row is wider by the check box and 3 pixels in every column.
  auto *check = new TolmListViewItem(&list, {"Debug", "arm", ""});
  const int before0 = check->width(fm, 0), before2 = check->width(fm, 2);
  check->setCheckable(true);
  const int box = list.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list) + 3;
  EXPECT_EQ(check->width(fm, 0) - before0, box);
  EXPECT_EQ(check->width(fm, 2) - before2, box);

  // A fill for every column: only the columns of the list.
  check->setColumnFill(-1, 30);
  EXPECT_EQ(check->columnFill(0), 30);
  EXPECT_EQ(check->columnFill(2), 30);
  EXPECT_EQ(check->columnFill(3), 0);

  // The text export indents children by two.
  QStringList lines;
  top->appendTextLines(0, lines);
  EXPECT_EQ(lines, QStringList({"Project", "  Source Files", "    main.c"}));
}

TEST(TolmListView, AlternatingRowsAndTheEmptyBadge) {
  testApplication();
  TolmListView list;
  list.setColumnCount(2);
  list.setRootIsDecorated(false);
  list.setAllColumnsShowFocus(true);
  list.setDisplayFlags(TolmListView::AlternateRows);
  for (const char *t : {"r0", "r1", "r2"})
    new TolmListViewItem(&list, {t, "x"});
  list.resize(300, 200);
  list.show();
  QApplication::processEvents();
  const QImage image = list.viewport()->grab().toImage();
  const QRgb expected[] = {qRgb(255, 255, 255), qRgb(240, 240, 240), qRgb(255, 255, 255)};
  for (int i = 0; i < 3; ++i) {
    const QRect r = list.visualItemRect(list.topLevelItem(i));
    // A pixel right of the text, in the row's middle.
    EXPECT_EQ(image.pixel(r.right() - 3, r.center().y()), expected[i]) << i;
  }
  // The empty badge: only while no top-level row is visible.
  list.setEmptyText("No results");
  EXPECT_FALSE(list.emptyPixmap().isNull());
  EXPECT_TRUE(list.hasVisibleTopLevelItem());
  for (int i = 0; i < 3; ++i)
    list.topLevelItem(i)->setHidden(true);
  EXPECT_FALSE(list.hasVisibleTopLevelItem());
  list.setEmptyText("");
  EXPECT_TRUE(list.emptyPixmap().isNull());
}

TEST(TolmListView, TabKeepsTheFocusInTheList) {
  testApplication();
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *list = new TolmListView(&window);
  auto *next = new QLineEdit(&window);
  layout->addWidget(list);
  layout->addWidget(next);
  list->setColumnCount(1);
  new TolmListViewItem(list, {"main.c"});
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus();
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_TRUE(list->hasFocus());
  EXPECT_FALSE(next->hasFocus());
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(list->hasFocus());
}

TEST(TolmListView, BranchColumnUnderTheToolkitStyles) {
  testApplication();
  const QString before = QApplication::style()->name();
  ASSERT_TRUE(applySkin(1, {"branches"}));
  TolmListView list;
  list.setColumnCount(2);
  list.setAllColumnsShowFocus(true);
  auto *group = new TolmListViewItem(&list, {"Source Files", ""});
  auto *a = new TolmListViewItem(group, {"main.c", "4 KB"});
  new TolmListViewItem(group, {"board.c", "2 KB"});
  list.expandAll();
  list.resize(300, 150);
  list.show();
  a->setSelected(true);
  QApplication::processEvents();
  const QImage image = list.viewport()->grab().toImage();
  const QRect row = list.visualItemRect(a);
  // The selection of a row reaches into the branch column: the same colour
  // as in the row's second column, and not the base colour.
  const int x1 = list.header()->sectionViewportPosition(1) + 20;
  EXPECT_EQ(image.pixel(3, row.center().y()), image.pixel(x1, row.center().y()));
  EXPECT_NE(image.pixel(3, row.center().y()), qRgb(255, 255, 255));
  // No line joins the branches: the branch column of an unselected child
  // row is plain base colour.
  const QRect other = list.visualItemRect(group->child(1));
  for (int x = 0; x < list.indentation() * 2; ++x)
    EXPECT_EQ(image.pixel(x, other.center().y()), qRgb(255, 255, 255)) << x;
  QApplication::setStyle(before);
}

TEST(TitleItemWithButtons, ButtonsStandAtTheRightEndOfTheRow) {
  testApplication();
  TolmListView list;
  list.setColumnCount(2);
  list.resize(400, 200);
  auto *title = new TitleItemWithButtons(&list, {"Watch 1"});
  new TolmListViewItem(title, {"counter", "12"});
  EXPECT_EQ(title->itemStyle(), TolmListViewItem::Title);
  EXPECT_TRUE(title->isExpanded());
  QPointer<QToolButton> add = new QToolButton(list.viewport());
  QPointer<QToolButton> remove = new QToolButton(list.viewport());
  add->setFixedSize(16, 16);
  remove->setFixedSize(20, 16);
  title->addButton(add);
  title->addButton(remove);
  list.show();
  QApplication::processEvents();
  title->placeButtons();
  const int X = list.header()->sectionViewportPosition(1) + list.header()->sectionSize(1);
  const QRect row = list.visualItemRect(title);
  EXPECT_EQ(add->x() + add->width(), X - 3 - 4);
  EXPECT_EQ(remove->x() + remove->width(), add->x() - 4);
  EXPECT_EQ(add->geometry().top(), row.bottom() - 16 - 2);
  EXPECT_TRUE(add->isVisible());
  delete title;
  EXPECT_TRUE(add.isNull());
  EXPECT_TRUE(remove.isNull());
}
