#include "DialogTestHelpers.h"
#include "PaintHelpers.h"
#include "PropertyClass.h"
#include "PropertyListViewItem.h"
#include "SimplePropertyValue.h"
#include "StyleChoice.h"
#include "TestApplication.h"
#include "TolmListView.h"
#include "TitleItemWithButtons.h"
#include "TolmListViewItem.h"
#include "TolmLinearGradient.h"
#include "TolmOffice2007Style.h"
#include "TolmStyle.h"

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

namespace {
// Counts the Escape key presses a widget receives.
class EscapeCounter : public QObject {
public:
  int count = 0;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
      ++count;
    return false;
  }
};
}  // namespace

// A press in the left margin (up to x = 17) of a title-like row opens or
// closes it and ends a rename; a plain row, and x = 18, are left to the
// tree itself.
TEST(TolmListView, TheLeftMarginOfATitleRowOpensAndClosesIt) {
  testApplication();
  TolmListView list;
  list.setColumnCount(2);
  list.setRootIsDecorated(false);
  auto *title = new TolmListViewItem(&list, {"Project", ""});
  title->setItemStyle(TolmListViewItem::Title);
  new TolmListViewItem(title, {"main.c", "1 kB"});
  auto *plain = new TolmListViewItem(&list, {"Other", ""});
  new TolmListViewItem(plain, {"b.c", "2 kB"});
  list.resize(300, 300);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  auto *rename = new QLineEdit(list.viewport());
  rename->setObjectName("qt_renamebox");
  EscapeCounter escapes;
  rename->installEventFilter(&escapes);

  const struct {
    TolmListViewItem *item;
    int x;
    bool toggles;
  } rows[] = {{title, 0, true}, {title, 17, true}, {title, 18, false}, {plain, 5, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.item->text(0).toStdString() + " at " + std::to_string(row.x));
    row.item->setExpanded(false);
    escapes.count = 0;
    const QRect r = list.visualItemRect(row.item);
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x, r.center().y()));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x, r.center().y()));
    EXPECT_EQ(row.item->isExpanded(), row.toggles);
    EXPECT_EQ(escapes.count, row.toggles ? 1 : 0);
    if (row.toggles) {
      QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x, r.center().y()));
      QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x, r.center().y()));
      EXPECT_FALSE(row.item->isExpanded());
    }
  }
}

// A row of the first-column style: a right press is swallowed (the row
// does not even become current), a left press in the first column selects
// it, and the tree then handles the press in every column.
TEST(TolmListView, TheFirstColumnStyleSelectsOnlyOnALeftPress) {
  testApplication();
  TolmListView list;
  list.setColumnCount(2);
  list.setRootIsDecorated(false);
  // The tree itself selects nothing by a press.
  list.setSelectionMode(QAbstractItemView::NoSelection);
  auto *first = new TolmListViewItem(&list, {"first", "one"});
  auto *row = new TolmListViewItem(&list, {"second", "two"});
  row->setItemStyle(TolmListViewItem::FirstColumnSelect);
  list.header()->resizeSection(0, 120);
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.setCurrentItem(first);
  list.clearSelection();
  const QRect r = list.visualItemRect(row);
  const QPoint inColumn0(40, r.center().y()), inColumn1(180, r.center().y());

  QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, inColumn0);
  QTest::mouseRelease(list.viewport(), Qt::RightButton, Qt::NoModifier, inColumn0);
  EXPECT_FALSE(row->isSelected());
  EXPECT_EQ(list.currentItem(), first);

  QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, inColumn0);
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, inColumn0);
  EXPECT_TRUE(row->isSelected());
  EXPECT_EQ(list.currentItem(), row);

  // In another column the tree alone handles it: it makes the row current
  // but selects nothing.
  list.clearSelection();
  list.setCurrentItem(first);
  QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, inColumn1);
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, inColumn1);
  EXPECT_FALSE(row->isSelected());
  EXPECT_EQ(list.currentItem(), row);
}

// Display flag 0x400 draws a grey (204,204,204) line under every row, 0x800
// one at the left edge of every column but the first.
TEST(TolmListView, RowAndColumnLinesAreDrawnByTheirFlags) {
  testApplication();
  const QRgb grey = qRgb(204, 204, 204);
  const struct {
    int flags;
    bool rowLine, columnLine;
  } cases[] = {{0, false, false}, {0x400, true, false}, {0x800, false, true}, {0xC00, true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    TolmListView list;
    list.setColumnCount(3);
    list.setRootIsDecorated(false);
    list.setDisplayFlags(c.flags);
    // Whole rows are painted (the row lines belong to that method).
    list.setAllColumnsShowFocus(true);
    for (const char *t : {"alpha", "beta", "gamma"})
      new TolmListViewItem(&list, {t, "x", "y"});
    list.header()->resizeSection(0, 90);
    list.header()->resizeSection(1, 90);
    list.resize(360, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    for (int i = 0; i < 3; ++i) {
      const QRect r = list.visualItemRect(list.topLevelItem(i));
      SCOPED_TRACE(i);
      // Under the row, right of the first column's text.
      EXPECT_EQ(image.pixel(80, r.bottom()) == grey, c.rowLine);
      EXPECT_EQ(image.pixel(150, r.bottom()) == grey, c.rowLine);
      // The left edge of the second and third columns, in the row's middle.
      EXPECT_EQ(image.pixel(90, r.center().y()) == grey, c.columnLine);
      EXPECT_EQ(image.pixel(180, r.center().y()) == grey, c.columnLine);
      // Never at the first column's left edge.
      EXPECT_NE(image.pixel(0, r.center().y()), grey);
    }
  }
}

// Row heights of plain rows in italic, in the fixed-pitch font and with
// word wrap: the cell font's height (the list's item margin is 0, so
// nothing is added above or below), one more font height for each line
// the words wrap onto at the column's width; a wider column takes the
// words back.  A plain row is as tall as the font or its tallest pixmap,
// made even.
TEST(TolmListViewItem, ItalicFixedPitchAndWrappedRowsTakeTheirFontsHeight) {
  testApplication();
  TolmListView list;
  list.setColumnCount(1);
  list.setRootIsDecorated(false);
  QFont big = list.font();
  big.setPointSize(16);
  list.setFont(big);
  auto *plain = new TolmListViewItem(&list, {"plain"});
  auto *italic = new TolmListViewItem(&list, {"italic"});
  italic->setItalic(true);
  auto *fixed = new TolmListViewItem(&list, {"fixed"});
  fixed->setMonospace(true);
  const QString words = "the quick brown fox jumps over the lazy dog again and again";
  auto *wrapped = new TolmListViewItem(&list, {words});
  wrapped->setWordWrap(true);
  list.resize(220, 400);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QApplication::processEvents();

  QFont italicFont = list.font();
  italicFont.setItalic(true);
  QFont fixedFont = findFixedPitchFont(list.font().pointSize());
  fixedFont.setPointSize(list.font().pointSize());
  // The lines the words take at a column width, by the wrap rule: a word
  // (with its trailing space) stays on the line while the line is empty or
  // it still fits within the width less the indent of 4 on both sides and
  // 10 more.
  const QFontMetrics cell(list.font());
  auto lines = [&](int columnWidth) {
    int n = 1, x = 0;
    for (const QString &word : words.split(' ', Qt::SkipEmptyParts)) {
      const int w = cell.horizontalAdvance(word + ' ');
      if (x == 0 || x + w + 4 < columnWidth - 4 - 10) {
        x += w;
      } else {
        ++n;
        x = w;
      }
    }
    return n;
  };
  const int narrow = list.columnWidth(0);
  ASSERT_GE(lines(narrow), 3) << narrow;

  const struct {
    TolmListViewItem *item;
    int expected;
  } rows[] = {
    {italic, QFontMetrics(italicFont).height()},
    {fixed, QFontMetrics(fixedFont).height()},
    {wrapped, lines(narrow) * cell.height()},
    {plain, cell.height() + cell.height() % 2},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.item->text(0).toStdString());
    EXPECT_EQ(row.item->height(), row.expected);
    EXPECT_EQ(list.visualItemRect(row.item).height(), row.expected);
  }
  // A bold plain row keeps the plain row's height.
  const int plainHeight = plain->height();
  plain->setBold(true);
  EXPECT_EQ(plain->height(), plainHeight);

  // Wider: the wrapped row takes fewer lines, at once.
  list.resize(1200, 400);
  QApplication::processEvents();
  const int wide = list.columnWidth(0);
  ASSERT_LT(lines(wide), lines(narrow)) << wide;
  EXPECT_EQ(wrapped->height(), lines(wide) * cell.height());
  EXPECT_EQ(list.visualItemRect(wrapped).height(), lines(wide) * cell.height());

  // A pixmap taller than the font makes the plain row as tall as it (odd
  // heights made even).
  const int tall = cell.height() + 7;
  QPixmap icon(10, tall);
  icon.fill(Qt::red);
  auto *pictured = new TolmListViewItem(&list, {"pictured"});
  pictured->setPixmap(0, icon);
  QApplication::processEvents();
  EXPECT_EQ(pictured->height(), tall + tall % 2);
  EXPECT_EQ(list.visualItemRect(pictured).height(), tall + tall % 2);
}

namespace {
// Ink of black text: every channel dark.
bool dark(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

// The first and last x in [left, right) of the row band that have ink, or
// -1, -1.
std::pair<int, int> inkSpan(const QImage &image, const QRect &row, int left, int right) {
  int first = -1, last = -1;
  for (int x = left; x < right; ++x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (dark(image.pixel(x, y))) {
        if (first < 0)
          first = x;
        last = x;
        break;
      }
  return {first, last};
}

QPixmap solid(int width, QColor colour) {
  QPixmap pm(width, 12);
  pm.fill(colour);
  return pm;
}

// The colour a gradient of the fill paints at a point of a cell w x h.
QRgb gradientAt(int fill, int w, int h, QPoint at) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  TolmLinearGradient(fill).draw(p, QRect(0, 0, w, h));
  p.end();
  return image.pixel(at);
}
}  // namespace

// Painting by the cell method (the list does not show the focus in every
// column): a selected row's first cell gets a box around its text, with an
// orange outline on light orange while the list has the focus and the
// Midlight colour without it; a fixed-pitch text is never shortened, any
// other ends in "..." within the cell.
TEST(TolmListViewItem, TheCellMethodBoxesTheSelectionAndShortensOnlyProportionalText) {
  testApplication();
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *list = new TolmListView(&window);
  auto *other = new QLineEdit(&window);
  layout->addWidget(list);
  layout->addWidget(other);
  list->setColumnCount(2);
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(false);
  // Letters that rise above the middle to the end.
  const QString longText = "a_rather_long_function_name_that_does_not_fit_all";
  auto *chosen = new TolmListViewItem(list, {"main", "x"});
  auto *fixed = new TolmListViewItem(list, {longText, "x"});
  fixed->setMonospace(true);
  auto *shortened = new TolmListViewItem(list, {longText, "x"});
  list->header()->resizeSection(0, 120);
  window.resize(320, 300);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  const int cell = list->header()->sectionSize(0);
  chosen->setSelected(true);
  const struct {
    bool focus;
    QRgb outline, inside;
  } cases[] = {{true, qRgb(255, 189, 105), qRgb(255, 231, 162)},
               {false, list->palette().color(QPalette::Midlight).rgb(), list->palette().color(QPalette::Midlight).rgb()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.focus ? "focus" : "no focus");
    if (c.focus)
      list->setFocus();
    else
      other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus() == c.focus; }));
    list->viewport()->update();
    QApplication::processEvents();
    const QImage image = list->viewport()->grab().toImage();
    const QRect r = list->visualItemRect(chosen);
    // The text starts at x = 4; the box 2 pixels before it, as wide as the
    // text's bounding box and 4 more.
    const QFontMetrics fm(chosen->cellFont(0));
    const int boxRight = 2 + fm.boundingRect("main").width() + 4 - 1;
    EXPECT_EQ(image.pixel(2, r.center().y()), c.outline);
    EXPECT_EQ(image.pixel(3, r.top() + 1), c.inside);
    EXPECT_EQ(image.pixel(boxRight - 1, r.top() + 1), c.inside);
    // Past the box the cell is the Base colour.
    EXPECT_EQ(image.pixel(boxRight + 3, r.center().y()), list->palette().color(QPalette::Base).rgb());
    // An unselected row has no box.
    EXPECT_EQ(image.pixel(2, list->visualItemRect(fixed).center().y()), list->palette().color(QPalette::Base).rgb());
  }

  const QImage image = list->viewport()->grab().toImage();
  // The fixed-pitch text runs on to the cell's edge; the
  // other ends within the cell less its 4-pixel margin, with "..." whose
  // width the list's own font gives.
  const auto [fixedFirst, fixedLast] = inkSpan(image, list->visualItemRect(fixed), 0, cell);
  const auto [cutFirst, cutLast] = inkSpan(image, list->visualItemRect(shortened), 0, cell);
  ASSERT_GE(fixedFirst, 0);
  ASSERT_GE(cutFirst, 0);
  EXPECT_GE(fixedLast, cell - 3);
  EXPECT_LE(cutLast, cell - 1);
  // The shortened text ends in dots: the ink of its last column lies below
  // the row's middle, on the base line.
  const QRect cut = list->visualItemRect(shortened);
  int highest = cut.bottom() + 1;
  for (int y = cut.top(); y <= cut.bottom(); ++y)
    if (dark(image.pixel(cutLast, y))) {
      highest = y;
      break;
    }
  EXPECT_GT(highest, cut.center().y()) << cutLast;
  const QFontMetrics fm(shortened->cellFont(0));
  ASSERT_GT(fm.horizontalAdvance(longText), cell);
}

// Painting a whole row (the list shows the focus in every column): a
// selected row shows the selection in its first cell and, in a cell with
// a fill, that fill; a column's pixmap moves the text on by 21 pixels when
// it is narrower than 16 pixels, else by its width and 5; a title row's
// text runs on through the next columns.
TEST(TolmListViewItem, RowsPaintTheirFillsPixmapsAndSpanningTitles) {
  testApplication();
  TolmListView list;
  list.setColumnCount(3);
  list.setRootIsDecorated(false);
  list.setAllColumnsShowFocus(true);
  auto *filled = new TolmListViewItem(&list, {"first", "second", "third"});
  filled->setColumnFill(1, 30);
  auto *bare = new TolmListViewItem(&list, {"a", "word", ""});
  auto *narrow = new TolmListViewItem(&list, {"a", "word", ""});
  narrow->setPixmap(1, solid(10, Qt::red));
  auto *wide = new TolmListViewItem(&list, {"a", "word", ""});
  wide->setPixmap(1, solid(20, Qt::red));
  auto *title = new TolmListViewItem(&list, {"A title much wider than its first column", "", ""});
  title->setItemStyle(TolmListViewItem::Title);
  list.header()->resizeSection(0, 90);
  list.header()->resizeSection(1, 120);
  list.resize(400, 300);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  filled->setSelected(true);
  QApplication::processEvents();
  const QImage image = list.viewport()->grab().toImage();

  // Selection in the first cell, the fill in the second, selection again
  // in the third (no fill). The selection is the yellow gradient while the
  // list has the focus, else pale blue.
  const QRect r = list.visualItemRect(filled);
  const int w0 = list.header()->sectionSize(0);
  const int x1 = list.header()->sectionPosition(1), w1 = list.header()->sectionSize(1);
  const int x2 = list.header()->sectionPosition(2), w2 = list.header()->sectionSize(2);
  const QPoint probe(w1 - 3, r.height() - 3);
  const QPoint selectionProbe(w0 - 5, 2);
  const QRgb selection =
      list.hasFocus() ? gradientAt(39, w0, r.height(), selectionProbe) : qRgb(227, 237, 255);
  EXPECT_EQ(image.pixel(selectionProbe.x(), r.top() + selectionProbe.y()), selection);
  EXPECT_EQ(image.pixel(x1 + probe.x(), r.top() + probe.y()), gradientAt(30, w1, r.height(), probe));
  EXPECT_NE(gradientAt(30, w1, r.height(), probe), selection);
  EXPECT_EQ(image.pixel(x2 + w2 - 5, r.top() + 2),
            list.hasFocus() ? gradientAt(39, w2, r.height(), QPoint(w2 - 5, 2)) : qRgb(227, 237, 255));

  // The text of the second column after no pixmap, a narrow and a wide one.
  const int bareStart = inkSpan(image, list.visualItemRect(bare), x1, x1 + w1).first;
  ASSERT_GE(bareStart, 0);
  const int narrowStart = inkSpan(image, list.visualItemRect(narrow), x1, x1 + w1).first;
  const int wideStart = inkSpan(image, list.visualItemRect(wide), x1, x1 + w1).first;
  // Without a pixmap the text is 4 pixels in; with one the slot starts 8
  // pixels in.
  EXPECT_EQ(narrowStart - bareStart, 8 + 21 - 4);
  EXPECT_EQ(wideStart - bareStart, 8 + 20 + 5 - 4);
  // The pixmaps are right-aligned in a 16-pixel slot.
  EXPECT_EQ(image.pixel(x1 + 8 + 16 - 10, list.visualItemRect(narrow).center().y()), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(x1 + 8 + 16 - 11, list.visualItemRect(narrow).center().y()), qRgb(255, 0, 0));

  // The title's text has ink in the second column too.
  const QRect t = list.visualItemRect(title);
  EXPECT_GE(inkSpan(image, t, x1, x1 + w1).first, 0);
  const QFontMetrics fm(list.font());
  ASSERT_GT(13 + fm.horizontalAdvance(title->text(0)), x1 + 10);
}

namespace {
// The first x with ink of a text that Qt itself draws at x, left and
// vertically centred in a band h high, in the font: where the same text
// drawn at that x by the list must start.
int referenceInkStart(const QFont &font, const QString &text, int x, int h) {
  QImage image(x + QFontMetrics(font).horizontalAdvance(text) + 20, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(x, 0, image.width() - x, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  p.end();
  return inkSpan(image, QRect(0, 0, image.width(), h), 0, image.width()).first;
}
}  // namespace

// A row's text starts 4 pixels into its cell in both painting methods (the
// list's item margin is 0 and adds nothing), in the first column and in
// the others alike.
TEST(TolmListViewItem, TextStartsFourPixelsIntoItsCell) {
  testApplication();
  for (bool allColumns : {true, false}) {
    SCOPED_TRACE(allColumns ? "row method" : "cell method");
    TolmListView list;
    list.setColumnCount(2);
    list.setRootIsDecorated(false);
    list.setAllColumnsShowFocus(allColumns);
    auto *item = new TolmListViewItem(&list, {"Hello", "World"});
    list.header()->resizeSection(0, 100);
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const QRect r = list.visualItemRect(item);
    for (int column : {0, 1}) {
      SCOPED_TRACE(column);
      const int left = list.header()->sectionViewportPosition(column);
      const int right = left + list.header()->sectionSize(column);
      const int expected = referenceInkStart(item->cellFont(column), item->text(column), 4, r.height());
      ASSERT_GE(expected, 4);
      EXPECT_EQ(inkSpan(image, r, left, right).first, left + expected);
    }
  }
}

// The cell method draws its text unclipped: a fixed-pitch text, which is
// never shortened, runs on past its cell into the free space after the
// last column, while a shortened text stays inside. A text running on
// from the first column is painted over by the next cell, which shows
// only its own text.
TEST(TolmListViewItem, AnUnshortenedTextRunsPastItsCell) {
  testApplication();
  TolmListView list;
  list.setColumnCount(2);
  list.setRootIsDecorated(false);
  list.setAllColumnsShowFocus(false);
  list.header()->setStretchLastSection(false);
  const QString longText = "a_rather_long_function_name";
  auto *fixedLast = new TolmListViewItem(&list, {"x", longText});
  fixedLast->setMonospace(true);
  auto *shortenedLast = new TolmListViewItem(&list, {"x", longText});
  auto *fixedFirst = new TolmListViewItem(&list, {longText, "y"});
  fixedFirst->setMonospace(true);
  auto *plainFirst = new TolmListViewItem(&list, {"x", "y"});
  plainFirst->setMonospace(true);
  list.header()->resizeSection(0, 60);
  list.header()->resizeSection(1, 60);
  list.resize(400, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QApplication::processEvents();
  const QImage image = list.viewport()->grab().toImage();
  const int end = list.header()->sectionViewportPosition(1) + list.header()->sectionSize(1);
  ASSERT_LT(end + 100, image.width());
  // Where the whole fixed-pitch text ends, drawn 4 pixels into the cell.
  const QFontMetrics fixed(fixedLast->cellFont(1));
  ASSERT_GT(4 + fixed.horizontalAdvance(longText), 60 + 40);
  const auto [pastFirst, pastLast] = inkSpan(image, list.visualItemRect(fixedLast), end, image.width());
  EXPECT_GE(pastFirst, end);
  EXPECT_GE(pastLast, end + 30);
  EXPECT_EQ(inkSpan(image, list.visualItemRect(shortenedLast), end, image.width()).first, -1);
  // The second cell of the row whose first text runs on shows its "y" as
  // the row with a short first text does.
  const int x1 = list.header()->sectionViewportPosition(1);
  const auto over = inkSpan(image, list.visualItemRect(fixedFirst), x1, end);
  const auto clean = inkSpan(image, list.visualItemRect(plainFirst), x1, end);
  ASSERT_GE(clean.first, 0);
  EXPECT_EQ(over, clean);
}

// Text that reaches the font's last pixel row (underscores, the tails of g,
// j and q) keeps every pixel of its ink where a line is drawn under it: the
// rows of a list with row lines, the property grid's rows (which always
// draw one) and the header's labels, whose rectangle less the margins is
// shorter than the font.  Each row or label is measured against one
// without the text, and the difference against the text drawn freely in
// the same font: losing the last pixel row loses most of an underscore.
namespace {
int darkPixels(const QImage &image, const QRect &area) {
  int n = 0;
  const QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      n += qGray(image.pixel(x, y)) < 128;
  return n;
}

int freeInk(const QFont &font, const QString &text) {
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(20, 50, text);
  p.end();
  return darkPixels(image, image.rect());
}

// Shows the list with its first column 200 wide, where the measures look.
bool shownForMeasuring(TolmListView &list) {
  list.header()->resizeSection(0, 200);
  list.resize(400, 200);
  list.show();
  if (!QTest::qWaitForWindowExposed(&list))
    return false;
  QApplication::processEvents();
  return true;
}

// The dark pixels of the first column of row with, less those of without.
int inkBetweenRows(TolmListView &list, QTreeWidgetItem *with, QTreeWidgetItem *without) {
  const QImage image = list.viewport()->grab().toImage();
  const QRect a = list.visualItemRect(with), b = list.visualItemRect(without);
  return darkPixels(image, QRect(0, a.top(), 200, a.height())) - darkPixels(image, QRect(0, b.top(), 200, b.height()));
}
}  // namespace

TEST(TolmListViewItem, UnderscoresAndDescendersStayInSightOfTheLinesUnderThem) {
  testApplication();
  const QString text = QStringLiteral("gjq__");
  for (int points : {9, 16}) {
    SCOPED_TRACE(points);
    QFont font = QApplication::font();
    font.setPointSize(points);
    const int expected = freeInk(font, text);
    ASSERT_GT(expected, 0);
    for (int form = 0; form < 8; ++form) {
      // With and without row lines, painting whole rows or cells, and in
      // rows of uniform height under a bold first row, the others with a
      // pixmap taller than the font (as the source navigator's are).
      SCOPED_TRACE(form);
      TolmListView list;
      list.setFont(font);
      list.setColumnCount(2);
      list.setRootIsDecorated(false);
      list.setDisplayFlags(form & 1 ? TolmListView::RowLines : 0);
      list.setAllColumnsShowFocus(form & 2);
      const bool uniform = form & 4;
      list.setUniformRowHeights(uniform);
      auto *first = new TolmListViewItem(&list, {"a", "b"});
      auto *with = new TolmListViewItem(&list, {text, "b"});
      auto *without = new TolmListViewItem(&list, {"", "b"});
      new TolmListViewItem(&list, {"a", "b"});
      if (uniform) {
        first->setBold(true);
        QPixmap tall(16, QFontMetrics(font).height() + 4);
        tall.fill(QColor(200, 200, 200));
        with->setPixmap(0, tall);
        without->setPixmap(0, tall);
      }
      ASSERT_TRUE(shownForMeasuring(list));
      const int height = list.visualItemRect(with).height();
      EXPECT_GE(height, QFontMetrics(font).height() + (form & 1));
      EXPECT_EQ(height, with->height());
      EXPECT_EQ(inkBetweenRows(list, with, without), expected);
    }
    {
      SCOPED_TRACE("the property grid");
      PropertyClass first("Project/A", PropertyClass::String, "Project", "", "a", "");
      PropertyClass named("Project/B", PropertyClass::String, "Project", "", text, "");
      PropertyClass unnamed("Project/C", PropertyClass::String, "Project", "", "", "");
      SimplePropertyValue a(&first, QString()), b(&named, QString()), c(&unnamed, QString());
      TolmListView grid;
      grid.setFont(font);
      grid.setColumnCount(2);
      grid.setRootIsDecorated(false);
      // (The first row is the current one, painted as the selection.)
      auto *row = new PropertyListViewItem(&grid, nullptr, &a);
      auto *with = new PropertyListViewItem(&grid, row, &b);
      auto *without = new PropertyListViewItem(&grid, with, &c);
      ASSERT_TRUE(shownForMeasuring(grid));
      EXPECT_EQ(inkBetweenRows(grid, with, without), expected);
    }
    for (int office = 0; office < 2; ++office) {
      SCOPED_TRACE(office ? "the header, Office 2007 style" : "the header, base style");
      TolmStyle base;
      TolmOffice2007Style office2007;
      QStyle *style = office ? static_cast<QStyle *>(&office2007) : &base;
      int ink[2];
      for (int labelled = 0; labelled < 2; ++labelled) {
        TolmListView list;
        list.header()->setStyle(style);
        list.header()->setFont(font);
        list.setColumnCount(2);
        list.setHeaderLabels({labelled ? text : QString(), "b"});
        ASSERT_TRUE(shownForMeasuring(list));
        const QImage image = list.header()->grab().toImage();
        ink[labelled] = darkPixels(image, QRect(0, 0, 200, image.height()));
      }
      // (The header's gradient is darker than white, which can only make
      // more of the text's smoothed edges count as dark.)
      EXPECT_GE(ink[1] - ink[0], expected);
    }
  }
}
