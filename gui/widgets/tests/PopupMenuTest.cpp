#include "StyleChoice.h"
#include "TestApplication.h"
#include "TolmOffice2007Style.h"
#include "TolmPopupMenu.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {
// What the user sees, in order: "T:title", "-" for a separator, or the item text.
QStringList seen(const TolmPopupMenu &menu) {
  QStringList out;
  for (QAction *a : menu.shownActions()) {
    if (a->isSeparator())
      out << "-";
    else if (auto *w = qobject_cast<QWidgetAction *>(a))
      out << "T:" + static_cast<MenuTitle *>(w->defaultWidget())->text();
    else
      out << a->text();
  }
  return out;
}
}  // namespace

TEST(TolmPopupMenu, SeparatorsOnlyBetweenItemsAndTitlesBeforeTheNextItem) {
  testApplication();
  struct Case {
    const char *what;
    std::function<void(TolmPopupMenu &)> build;
    QStringList expected;
  } cases[] = {
      {"leading separator", [](TolmPopupMenu &m) { m.addSeparator(); m.addAction("Open"); }, {"Open"}},
      {"two separators between items",
       [](TolmPopupMenu &m) { m.addAction("Open"); m.addSeparator(); m.addSeparator(); m.addAction("Close"); },
       {"Open", "-", "Close"}},
      {"trailing separator", [](TolmPopupMenu &m) { m.addAction("Open"); m.addSeparator(); }, {"Open"}},
      {"title, separator, item",
       [](TolmPopupMenu &m) { m.addAction("Open"); m.setTitle("Recent"); m.addSeparator(); m.addAction("blinky"); },
       {"Open", "T:Recent", "blinky"}},
      {"title on an empty menu", [](TolmPopupMenu &m) { m.setTitle("Nothing"); }, {}},
      {"separator inserted at index 0",
       [](TolmPopupMenu &m) {
         QAction *open = m.addAction("Open");
         m.insertSeparator(open);
       },
       {"-", "Open"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TolmPopupMenu menu;
    c.build(menu);
    EXPECT_EQ(seen(menu), c.expected);
  }
}

TEST(TolmPopupMenu, AcceleratorsAndTips) {
  testApplication();
  TolmPopupMenu menu;
  QAction *save = menu.addAction("Save");
  save->setShortcut(QKeySequence("Ctrl+S"));
  emit menu.aboutToShow();
  EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
  menu.setKeepAccels(false);
  emit menu.aboutToShow();
  EXPECT_TRUE(save->shortcut().isEmpty());
  menu.setItemToolTip(save, "Saves the file");
  EXPECT_EQ(menu.itemToolTip(save), "Saves the file");
  menu.setItemToolTip(save, "");
  EXPECT_EQ(menu.itemToolTipCount(), 0);
  menu.setScrollable(true);
  TolmOffice2007Style style;
  EXPECT_EQ(style.styleHint(QStyle::SH_Menu_Scrollable, nullptr, &menu), 1);
}

TEST(MenuTitle, PaintsTheCaptionRow) {
  testApplication();
  QWidget parent;
  MenuTitle title("Recent Projects", &parent);
  title.resize(title.sizeHint().width(), 22);
  QFont bold = title.font();
  bold.setWeight(QFont::Bold);
  EXPECT_GE(title.sizeHint().width(), QFontMetrics(bold).horizontalAdvance("Recent Projects") + 30);
  const QImage image = title.grab().toImage();
  EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, qRgb(207, 216, 235) & 0xFFFFFFu);
  EXPECT_EQ(image.pixel(3, 21) & 0xFFFFFF, qRgb(207, 216, 235) & 0xFFFFFFu);
  EXPECT_EQ(image.pixel(3, 10) & 0xFFFFFF, qRgb(235, 242, 247) & 0xFFFFFFu);
  EXPECT_EQ(image.pixel(12, 1) & 0xFFFFFF, title.palette().color(QPalette::Base).rgb() & 0xFFFFFF);
  bool ink = false;
  for (int y = 2; y < 20; ++y)
    for (int x = 10; x < image.width(); ++x)
      ink |= (image.pixel(x, y) & 0xFFFFFF) == (qRgb(76, 96, 122) & 0xFFFFFFu);
  EXPECT_TRUE(ink);
  const int plain = title.sizeHint().width();
  title.setBadgeText("3");
  EXPECT_GT(title.sizeHint().width(), plain + 10);
}

TEST(Separators, SizesAndLines) {
  testApplication();
  QWidget parent;
  WidgetSeparator line(&parent, false);
  EXPECT_EQ(line.sizeHint(), QSize(0, 3));
  line.resize(20, 3);
  EXPECT_EQ(line.grab().toImage().pixel(5, 1) & 0xFFFFFF, qRgb(204, 204, 204) & 0xFFFFFFu);
  WidgetSeparator thick(5, &parent, true);
  EXPECT_EQ(thick.sizeHint(), QSize(5, 0));
  EXPECT_EQ(thick.maximumWidth(), 5);
  TolmMenuSeparator menuLine(&parent, true);
  EXPECT_EQ(menuLine.sizeHint(), QSize(3, 0));
  EXPECT_EQ(menuLine.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(TolmPopupMenu, TheOfficeStyleRecordsItemRectanglesOfMenusWithTips) {
  testApplication();
  TolmOffice2007Style style;
  TolmPopupMenu withTips;
  TolmPopupMenu withoutTips;
  QAction *open = withTips.addAction("Open");
  QAction *save = withTips.addAction("Save");
  withTips.setItemToolTip(save, "Saves the file");
  withoutTips.addAction("Open");
  for (TolmPopupMenu *menu : {&withTips, &withoutTips}) {
    menu->setStyle(&style);
    menu->popup(QPoint(10, 10));
    menu->grab();  // paints every item through the style
  }
  EXPECT_EQ(withTips.itemRect(save), withTips.actionGeometry(save));
  EXPECT_EQ(withTips.itemRect(open), withTips.actionGeometry(open));
  EXPECT_EQ(withoutTips.itemRectCount(), 0);

  // The tip shows over the recorded rectangle of its item only.
  const QPoint inSave = withTips.actionGeometry(save).center();
  QHelpEvent overSave(QEvent::ToolTip, inSave, withTips.mapToGlobal(inSave));
  QApplication::sendEvent(&withTips, &overSave);
  EXPECT_EQ(QToolTip::text(), "Saves the file");
  const QPoint inOpen = withTips.actionGeometry(open).center();
  QHelpEvent overOpen(QEvent::ToolTip, inOpen, withTips.mapToGlobal(inOpen));
  QApplication::sendEvent(&withTips, &overOpen);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));

  withTips.removeAction(save);
  EXPECT_EQ(withTips.itemRectCount(), 1);
  withTips.clearItems();
  EXPECT_EQ(withTips.itemRectCount(), 0);
  withoutTips.hide();
}
