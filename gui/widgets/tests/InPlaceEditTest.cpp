#include "AdornedListViewItem.h"
#include "PropertyClass.h"
#include "TargetSelectionWidget.h"
#include "TestApplication.h"
#include "TolmListBox.h"
#include "TolmListView.h"

#include <QHeaderView>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// A property row whose value is chosen from a drop-down list.
class ChoiceRow : public AdornedListViewItem {
public:
  ChoiceRow(QTreeWidget *list, const QString &name, const QString &value, QStringList choices)
      : AdornedListViewItem(list, nullptr, {name, value}), choices_(std::move(choices)) {}
  void createAdornments() override { createDropDownButton(); }
  void editProperty() override {
    ++opened;
    showChoiceList(choices_, int(choices_.indexOf(text(1))));
  }
  void setValue(const QString &value) override { setText(1, value); }
  int opened = 0;

private:
  QStringList choices_;
};

struct Grid {
  TolmListView list;
  ChoiceRow *endian;
  TolmListViewItem *target;
  Grid() {
    list.setColumnCount(2);
    list.setHeaderLabels({"Property", "Value"});
    target = new TolmListViewItem(&list, {"Target", "Cortex-M3"});
    endian = new ChoiceRow(&list, "Endian", "Little", {"Little", "Big"});  // inserted first
    list.header()->resizeSection(0, 140);
    list.resize(360, 200);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setCurrentItem(endian);
    list.updateAdornments(endian);
    QApplication::processEvents();
  }
  QToolButton *button() { return endian->editButton(); }
  TolmListBox *open() {
    QTest::mousePress(button(), Qt::LeftButton);
    QTest::mouseRelease(button(), Qt::LeftButton);
    TolmListBox *box = endian->choiceList();
    if (box)
      EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
    return box;
  }
  // The centre of an entry of the open list, in the list's viewport.
  static QPoint entry(TolmListBox *box, int row) { return box->visualItemRect(box->item(row)).center(); }
};

// A mouse event as the window system hands it to the popup: the popup
// grabs the mouse, so presses elsewhere arrive with positions outside it.
void sendMouse(QWidget *to, QEvent::Type type, const QPoint &globalPos, Qt::MouseButtons buttons) {
  const QPointF local = to->mapFromGlobal(globalPos);
  QMouseEvent e(type, local, local, globalPos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(to, &e);
}
}  // namespace

TEST(InPlaceEditing, AChoiceCommitsAndEscapeCancels) {
  testApplication();
  Grid grid;
  ASSERT_NE(grid.button(), nullptr);
  EXPECT_EQ(grid.button()->objectName(), "edit-toolbutton:flat");
  // The button sits at the right end of the value column of the row.
  const QRect rowRect = grid.list.visualItemRect(grid.endian);
  EXPECT_EQ(grid.button()->geometry().right(), grid.list.header()->sectionViewportPosition(1) +
                                                   grid.list.header()->sectionSize(1) - 2);
  EXPECT_EQ(grid.button()->y(), rowRect.top() + 1);

  // A single click on an entry chooses it: the release comes as a double click.
  TolmListBox *box = grid.open();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentItem()->text(), "Little");
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, Grid::entry(box, 1));
  EXPECT_EQ(grid.endian->text(1), "Big");
  EXPECT_EQ(grid.endian->choiceList(), nullptr);

  // Escape closes the list and keeps the value.
  box = grid.open();
  ASSERT_NE(box, nullptr);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->currentItem()->text(), "Little");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(grid.endian->choiceList(), nullptr);
  EXPECT_EQ(grid.endian->text(1), "Big");

  // Return chooses the current entry.
  box = grid.open();
  ASSERT_NE(box, nullptr);
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(grid.endian->text(1), "Little");
  EXPECT_EQ(grid.endian->choiceList(), nullptr);
}

TEST(InPlaceEditing, PopupRules) {
  testApplication();
  Grid grid;
  TolmListBox *box = grid.open();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(grid.endian->opened, 1);

  // A press on the row's drop-down button while the list is open closes
  // the list; the same press, handed on to the button, is eaten.
  const QPoint onButton = grid.button()->mapToGlobal(grid.button()->rect().center());
  sendMouse(box, QEvent::MouseButtonPress, onButton, Qt::LeftButton);
  EXPECT_EQ(grid.endian->choiceList(), nullptr);
  EXPECT_TRUE(grid.endian->swallowsNextPress());
  QTest::mousePress(grid.button(), Qt::LeftButton);
  QTest::mouseRelease(grid.button(), Qt::LeftButton);
  EXPECT_EQ(grid.endian->choiceList(), nullptr);
  EXPECT_EQ(grid.endian->opened, 1);
  // The next press opens it again.
  box = grid.open();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(grid.endian->opened, 2);

  // A press elsewhere closes without a choice and is not eaten later.
  const QPoint elsewhere = grid.list.viewport()->mapToGlobal(QPoint(10, 150));
  sendMouse(box, QEvent::MouseButtonPress, elsewhere, Qt::LeftButton);
  EXPECT_EQ(grid.endian->choiceList(), nullptr);
  EXPECT_FALSE(grid.endian->swallowsNextPress());
  EXPECT_EQ(grid.endian->text(1), "Little");

  // Releasing outside without ever having been inside keeps the list.
  box = grid.open();
  ASSERT_NE(box, nullptr);
  sendMouse(box->viewport(), QEvent::MouseButtonRelease, elsewhere, Qt::NoButton);
  EXPECT_EQ(grid.endian->choiceList(), box);
  // Pressing inside, dragging out and releasing there closes without a choice.
  const QPoint big = box->viewport()->mapToGlobal(Grid::entry(box, 1));
  sendMouse(box->viewport(), QEvent::MouseMove, big, Qt::NoButton);
  sendMouse(box->viewport(), QEvent::MouseButtonPress, big, Qt::LeftButton);
  sendMouse(box->viewport(), QEvent::MouseMove, elsewhere, Qt::LeftButton);
  sendMouse(box->viewport(), QEvent::MouseButtonRelease, elsewhere, Qt::NoButton);
  EXPECT_EQ(grid.endian->choiceList(), nullptr);
  EXPECT_EQ(grid.endian->text(1), "Little");

  // Moving the current row away drops the adornments.
  grid.list.updateAdornments(grid.target);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(grid.endian->editButton(), nullptr);
}

TEST(TolmListBox, TitlesPagingAndPopupSizing) {
  testApplication();
  TolmListBox box;
  new ListBoxTitle(&box, "Simulators");
  for (int i = 0; i < 40; ++i)
    box.addItem(QString("Connection %1").arg(i));
  box.resize(200, 120);
  box.show();
  QApplication::processEvents();
  // A title is not selectable by click or by keyboard.
  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.visualItemRect(box.item(0)).center());
  EXPECT_FALSE(box.item(0)->isSelected());
  box.setCurrentRow(1);
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(box.currentRow(), 1);
  // Paging stops at the ends.
  box.setCurrentRow(38);
  listBoxPageDown(&box);
  EXPECT_EQ(box.currentRow(), 40);
  box.setCurrentRow(2);
  listBoxPageUp(&box);
  EXPECT_EQ(box.currentRow(), 0);

  QWidget parent;
  parent.resize(90, 300);
  auto *popup = new TolmListBox(1, &parent);
  for (int i = 0; i < 30; ++i)
    popup->addItem(new MatchListBoxItem(MatchData{0, 3, QString("arm-none-eabi-%1").arg(i)}));
  popup->resize(90, 100);
  parent.show();
  QApplication::processEvents();
  const int widest = static_cast<MatchListBoxItem *>(popup->item(29))->width(popup);
  EXPECT_GE(popup->minimumWidth(), qMax(90, widest + 20));
  EXPECT_EQ(popup->minimumSizeHint(), QSize(1, 1));
}

TEST(InPlaceEditing, TargetChooserChoosesAndClosesOnAPressOutside) {
  testApplication();
  class TargetRow : public AdornedListViewItem {
  public:
    TargetRow(QTreeWidget *list, const PropertyClass *property)
        : AdornedListViewItem(list, nullptr, {"Target Interface", "Simulator"}), property_(property) {}
    void createAdornments() override { createDropDownButton(); }
    void editProperty() override { showTargetChooser(property_, text(1)); }
    void setValue(const QString &value) override { setText(1, value); }

  private:
    const PropertyClass *property_;
  };
  PropertyClass property("Target Interface", PropertyClass::Enumeration,
                         QStringList({"J-Link~~USB Probes", "Simulator~~Simulators", "ST-Link~~USB Probes"}),
                         "Debug", "", "Target", "", "Simulator");
  TolmListView list;
  list.setColumnCount(2);
  auto *row = new TargetRow(&list, &property);
  list.header()->resizeSection(0, 140);
  list.resize(360, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.setCurrentItem(row);
  list.updateAdornments(row);
  QTest::mousePress(row->editButton(), Qt::LeftButton);
  QTest::mouseRelease(row->editButton(), Qt::LeftButton);
  TargetSelectionWidget *chooser = row->targetChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->list()->currentItem()->text(), " Simulator");
  // A click on an entry chooses it.
  TolmListBox *entries = chooser->list();
  int stLink = -1;
  for (int i = 0; i < entries->count(); ++i)
    if (entries->item(i)->text() == " ST-Link")
      stLink = i;
  ASSERT_GE(stLink, 0);
  QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(stLink)).center());
  EXPECT_EQ(row->text(1), "ST-Link");
  EXPECT_EQ(row->targetChooser(), nullptr);
  // A press outside closes it without a choice.
  QTest::mousePress(row->editButton(), Qt::LeftButton);
  QTest::mouseRelease(row->editButton(), Qt::LeftButton);
  chooser = row->targetChooser();
  ASSERT_NE(chooser, nullptr);
  sendMouse(chooser, QEvent::MouseButtonPress, list.viewport()->mapToGlobal(QPoint(10, 150)), Qt::LeftButton);
  EXPECT_EQ(row->targetChooser(), nullptr);
  EXPECT_EQ(row->text(1), "ST-Link");
}

TEST(TolmListBox, MatchRowsAndParentlessClicks) {
  testApplication();
  TolmListBox box;
  box.resize(240, 120);
  box.setFont(QFont("DejaVu Sans", 10));
  // The matched part is red: all of it, none of it, or the middle.
  struct Case {
    int start, length;
    bool red;
  } cases[] = {{0, 10, true}, {0, 0, false}, {4, 3, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start * 100 + c.length);
    MatchListBoxItem item(MatchData{c.start, c.length, "uart_write"});
    QImage image(240, item.height(&box), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(box.font());
    p.setPen(Qt::black);
    item.paint(&p, &box, false);
    p.end();
    int redPixels = 0, darkPixels = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor px = image.pixelColor(x, y);
        if (px.red() > 180 && px.green() < 90 && px.blue() < 90)
          ++redPixels;
        else if (px.red() < 90 && px.green() < 90 && px.blue() < 90)
          ++darkPixels;
      }
    EXPECT_EQ(redPixels > 0, c.red);
    EXPECT_EQ(darkPixels > 0, c.length < 10);  // the rest in the pen colour
    // Text starts at x = 24.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  }
  // A parentless list (a popup window) hides on a press outside itself and
  // chooses as usual on a press inside.
  box.addItems({"one", "two"});
  box.show();
  QApplication::processEvents();
  QMouseEvent inside(QEvent::MouseButtonPress, box.visualItemRect(box.item(1)).center(),
                     box.viewport()->mapToGlobal(box.visualItemRect(box.item(1)).center()), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box.viewport(), &inside);
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(box.currentRow(), 1);
  const QPoint away = box.mapToGlobal(QPoint(box.width() + 50, box.height() + 50));
  QMouseEvent outside(QEvent::MouseButtonPress, box.mapFromGlobal(away), away, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&box, &outside);
  EXPECT_FALSE(box.isVisible());
}
