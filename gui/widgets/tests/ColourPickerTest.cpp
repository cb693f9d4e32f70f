// Colour buttons, the colour grid and the palette strip.

#include "ColorGrid.h"
#include "ColorPushButton.h"
#include "ColorToolButton.h"
#include "PaletteStrip.h"
#include "StandardColors.h"
#include "StaticColorToolButton.h"
#include "TestApplication.h"
#include "TolmPopupMenu.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct ColourPickerTest : ::testing::Test {
  void SetUp() override { testApplication(); }
};

QList<int> checkedIndices(ColorGrid *grid) {
  QList<int> on;
  for (int i = 0; i < grid->buttons().size(); ++i)
    if (grid->buttons().at(i)->isChecked())
      on.append(i);
  return on;
}

TEST_F(ColourPickerTest, StandardTable) {
  ASSERT_EQ(standardColors().size(), 40);
  struct Row {
    int index;
    const char *name;
    QRgb rgb;
  };
  const Row rows[] = {{0, "Black", qRgb(0, 0, 0)},          {7, "Gray-80%", qRgb(51, 51, 51)},
                      {15, "Grey-50%", qRgb(128, 128, 128)}, {16, "Red", qRgb(255, 0, 0)},
                      {23, "Gray-40%", qRgb(153, 153, 153)}, {31, "Grey-25%", qRgb(192, 192, 192)},
                      {33, "Tan", qRgb(255, 204, 153)},     {39, "White", qRgb(255, 255, 255)}};
  for (const Row &r : rows) {
    EXPECT_EQ(standardColor(r.index).rgb(), r.rgb) << r.name;
    EXPECT_EQ(colorForName(r.name).rgb(), r.rgb) << r.name;
  }
  EXPECT_FALSE(colorForName("tan").isValid());
  EXPECT_FALSE(colorForName("Grey-80%").isValid());
  EXPECT_EQ(colorName(QColor(255, 204, 153)), "#ffcc99");
  EXPECT_FALSE(standardColor(40).isValid());
}

TEST_F(ColourPickerTest, GridMarksTheMatchingButton) {
  ColorGrid grid;
  QSignalSpy changed(&grid, &ColorGrid::colorChanged);
  grid.setColor(QColor(255, 0, 0));
  EXPECT_EQ(checkedIndices(&grid), QList<int>{16});
  grid.setColor(QColor(1, 2, 3));
  EXPECT_TRUE(checkedIndices(&grid).isEmpty());
  EXPECT_EQ(changed.size(), 2);
  EXPECT_EQ(grid.buttons().at(9)->toolTip(), "#ff6600");
}

TEST_F(ColourPickerTest, ToolButtonMenuAutomaticAndTips) {
  QMainWindow main;
  auto *button = new ColorToolButton(QColor(0, 0, 255), &main);
  main.setCentralWidget(button);
  QSignalSpy changed(button, &ColorToolButton::colorChanged);
  button->setText("Fill");
  button->setColor(QColor(255, 102, 0));
  EXPECT_EQ(button->toolTip(), "Fill (#ff6600)");
  EXPECT_EQ(changed.size(), 1);
  button->setColor(QColor(255, 102, 0));
  EXPECT_EQ(changed.size(), 1) << "the same colour emits nothing";

  // The menu is filled on its first showing.
  EXPECT_EQ(button->grid(), nullptr);
  button->menuAboutToShow();
  ASSERT_NE(button->grid(), nullptr);
  ASSERT_NE(button->automaticButton(), nullptr);
  EXPECT_EQ(checkedIndices(button->grid()), QList<int>{9});
  button->setColor(QColor());
  EXPECT_TRUE(button->automaticButton()->isChecked());
  EXPECT_TRUE(checkedIndices(button->grid()).isEmpty());
  EXPECT_EQ(changed.size(), 2);
  // A grid click sets the colour once and closes the menu.
  main.show();
  QTimer::singleShot(50, [button] { button->grid()->buttons().at(16)->click(); });
  button->menu()->exec(QPoint(10, 10));
  EXPECT_FALSE(button->menu()->isVisible());
  EXPECT_EQ(button->color(), QColor(255, 0, 0));
  EXPECT_EQ(changed.size(), 3);
  EXPECT_FALSE(button->automaticButton()->isChecked());

  // Outside a main window the tool tip stays.
  ColorToolButton loose;
  loose.setText("Fill");
  loose.setColor(QColor(1, 2, 3));
  EXPECT_EQ(loose.toolTip(), "Color");
}

TEST_F(ColourPickerTest, DropDownGeometryAndChooser) {
  ColorToolButton b;
  b.resize(31, 20);
  EXPECT_EQ(b.buttonRect(), QRect(QPoint(0, 0), QPoint(21, 19)));
  EXPECT_EQ(b.dropdownRect(), QRect(QPoint(22, 0), QPoint(30, 19)));
  b.setPopupDelay(1);
  EXPECT_EQ(b.buttonRect(), QRect(QPoint(0, 0), QPoint(30, 19)));
  EXPECT_TRUE(b.dropdownRect().isNull());
  EXPECT_EQ(b.sizeHint(), QSize(31, 20));
  ColorToolButton::setColourChooser([](const QColor &, QWidget *) { return QColor(); });
  b.setColor(QColor(10, 20, 30));
  b.chooseColor();
  EXPECT_EQ(b.color(), QColor(10, 20, 30)) << "a cancelled dialog changes nothing";
  ColorToolButton::setColourChooser([](const QColor &, QWidget *) { return QColor(7, 8, 9); });
  b.chooseColor();
  EXPECT_EQ(b.color(), QColor(7, 8, 9));
  ColorToolButton::setColourChooser(nullptr);
}

TEST_F(ColourPickerTest, PushButton) {
  ColorPushButton b(QColor(0, 0, 0));
  EXPECT_EQ(b.width(), 60);
  EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(checkedIndices(b.grid()).isEmpty()) << "the initial colour is not marked";
  QSignalSpy changed(&b, &ColorPushButton::colorChanged);
  b.setColor(QColor(0, 0, 0));
  EXPECT_EQ(changed.size(), 0);
  b.grid()->buttons().at(33)->click();
  EXPECT_EQ(b.color(), QColor(255, 204, 153));
  EXPECT_EQ(changed.size(), 1);
  b.automaticButton()->click();
  EXPECT_FALSE(b.color().isValid());
  EXPECT_TRUE(b.automaticButton()->isChecked());
  EXPECT_EQ(changed.size(), 2);
}

TEST_F(ColourPickerTest, PaletteNamesAndStrip) {
  const QStringList names = paletteNames();
  ASSERT_EQ(names.size(), 25);
  EXPECT_EQ(names.first(), "Red");
  EXPECT_EQ(names.last(), "Dark Maroon");
  const QStringList colours = paletteNamesWithoutGrays();
  EXPECT_EQ(colours.size(), 20);
  EXPECT_FALSE(colours.contains("Steel"));
  EXPECT_FALSE(colours.contains("Charcoal"));
  EXPECT_EQ(fillForPaletteName("Dark Blue"), 23);
  EXPECT_EQ(fillForPaletteName("dark blue"), 0);
  EXPECT_EQ(fillForPaletteName(""), 0);
  EXPECT_EQ(fillForPaletteName("Clear"), 0);
  EXPECT_EQ(paletteSwatchPixmap(8), paletteSwatchPixmap(8));
  EXPECT_EQ(paletteSwatchPixmap(8)->size(), QSize(16, 16));

  PaletteStrip wide(nullptr, "flags", 1, false);
  EXPECT_EQ(wide.rowCount(), 2);
  EXPECT_EQ(wide.findChildren<QToolButton *>().size(), 20);
  TolmPopupMenu menu;
  auto *tall = new PaletteStrip(&menu, "flags", 0, true);
  EXPECT_EQ(tall->rowCount(), 6);
  QList<int> fills;
  QStringList texts;
  QObject::connect(tall, qOverload<TolmLinearGradient::Fill>(&PaletteStrip::selected),
                   [&](TolmLinearGradient::Fill f) { fills.append(int(f)); });
  QObject::connect(tall, qOverload<const QString &>(&PaletteStrip::selected), [&](const QString &t) { texts.append(t); });
  menu.show();
  for (QToolButton *b : tall->findChildren<QToolButton *>())
    if (b->text() == "Teal" || b->text() == "Clear")
      b->click();
  EXPECT_EQ(fills, (QList<int>{6, 0}));
  EXPECT_EQ(texts, (QStringList{"Teal", "Clear"}));
  EXPECT_FALSE(menu.isVisible());
}

} // namespace
