// The calculator pad's words, lines and display, and the datasheet pane's
// cells.
#include "CalcpadDisplay.h"
#include "CalcpadState.h"
#include "CalcpadWindow.h"
#include "ConsoleWidget.h"
#include "DatasheetPane.h"
#include "GuiTestSupport.h"

#include <QMainWindow>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

namespace
{
// A private base of both window fixtures, so an application exists before a test body builds its
// first widget, which Qt requires. The plain state test below builds no widget and does without
// it.
struct Application
{
  Application()
  {
    if (!QCoreApplication::instance())
      testApplication();
  }
};

TEST(CalcpadStateTest, LinesOfWords)
{
  // Numbers without a prefix are read in the current mode, which starts as hex: "7 dup *" gives
  // 49, shown as 31, and "c 6 and 3 or 5 xor" goes through 4 and 7 to 2. The tax rows start from a
  // rate of 0.175, so 100 becomes 117.5; the row with =tax replaces it by 0.2.
  struct Case
  {
    const char *line;
    const char *failure;  // "" when the line applies
    QStringList stack;    // the stack shown afterwards, top first
  } cases[] = {
      {"2 3 +", "", {"5"}},
      {"1 +", "Not enough inputs", {}},
      {"$ff 0xFF #255 %101", "", {"5", "FF", "FF", "FF"}},
      {":dec $ff 0xFF #255 %101", "", {"5", "255", "255", "255"}},
      {"FF", "", {"FF"}},
      {":flt 100 +tax", "", {"117.5"}},
      {":flt 0.2 =tax 100 tax", "", {"20"}},
      {":flt 117.5 -tax", "", {"100"}},
      {"5 0 /", "Division by zero", {}},
      {":flt 5 0 /", "", {"inf"}},
      {":8 pi", "Bad width for floating constant", {}},
      {":64 :flt pi", "", {"3.14159265359"}},
      {":flt pi", "", {"3.141593"}},
      {"drop", "", {}},
      {"dup", "Not enough inputs", {}},
      {"7 dup *", "", {"31"}},
      {"1 2 swap", "", {"1", "2"}},
      {"0 not", "", {"FFFFFFFFFFFFFFFF"}},
      {"1 neg", "", {"FFFFFFFFFFFFFFFF"}},
      {":dec 17 5 mod", "", {"2"}},
      {"5 0 mod", "Division by zero", {}},
      {"c 6 and 3 or 5 xor", "", {"2"}},
      {":dec 3 ^3", "", {"27"}},
      {"tax", "Bad mode", {}},
      {"zz", "Bad command 'zz'", {}},
      {"$zz", "Bad hex '$zz'", {}},
      {"%12", "Bad binary '%12'", {}},
      {"#1a", "Bad decimal '#1a'", {}},
      {":bin 101 11 -", "", {"10"}},
      {":flt :64 2 ^2 ln", "", {"1.38629436112"}},
      {"1 2 3 ac", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // A new state for each row keeps the mode, width, stack and tax rate of one line out of the
    // next. Otherwise the 0.2 set by =tax would spoil the -tax row after it.
    CalcpadState state;
    const QString failure = state.processLine(QLatin1String(c.line));
    EXPECT_EQ(failure, QLatin1String(c.failure));
    QStringList shown;
    // The text is made in the mode the line left behind: $ff shows as FF by default but as 255
    // after :dec.
    for (uint64_t w : state.stack)
      shown << state.text(w);
    EXPECT_EQ(shown, c.stack);
    if (*c.failure) {
      // As before the line.
      EXPECT_EQ(state.mode, 16);
      EXPECT_EQ(state.width, 32);
    }
  }
  // A failed line leaves what was there before it.
  CalcpadState before;
  before.processLine(QStringLiteral("42"));
  // The first + succeeds and turns 42 and 1 into 43; the second then finds a single value. Mode
  // and stack have both changed by that point, so the whole line must be undone, not just its last
  // word.
  EXPECT_EQ(before.processLine(QStringLiteral(":dec 1 + +")), QStringLiteral("Not enough inputs"));
  ASSERT_EQ(before.stack.size(), 1);
  EXPECT_EQ(before.stack.first(), 0x42u);
  EXPECT_EQ(before.mode, 16);
  // The tax rate that a failed line set is restored too.
  CalcpadState state;
  EXPECT_FALSE(state.processLine(":flt 0.5 =tax 1 0x /").isEmpty());
  EXPECT_DOUBLE_EQ(state.taxRate, 0.175);
}

class CalcpadWindowTest : public ::testing::Test, private Application
{
};

TEST_F(CalcpadWindowTest, TheConsoleLineGoesThroughTheState)
{
  // The window is a child of main and also a local. Declared second, it is destroyed first and
  // leaves its parent before main deletes its children.
  QMainWindow main;
  CalcpadWindow window(&main);
  main.addDockWidget(Qt::RightDockWidgetArea, &window);
  EXPECT_EQ(window.defaultDockSite(QStringLiteral("Debug")), QStringLiteral("DockRightTop"));
  window.inputReady(QStringLiteral(":dec 1200 34 56 +"));
  // The display lists the newest value last, the reverse of the table above: 34 + 56 = 90 follows
  // 1200.
  EXPECT_EQ(window.display()->lines(), (QStringList{"1200", "90"}));
  EXPECT_EQ(window.display()->modeText(), QStringLiteral("DEC"));
  window.inputReady(QStringLiteral("1 2 + +++"));
  EXPECT_TRUE(window.console()->text().contains(QStringLiteral("Bad command '+++'")));
  EXPECT_EQ(window.display()->lines(), (QStringList{"1200", "90"}));
  window.inputReady(QStringLiteral(":flt 100 +tax"));
  EXPECT_EQ(window.display()->lines().last(), QStringLiteral("117.5"));
  main.resize(320, 260);
  main.show();
  QApplication::processEvents();
  window.grab().save(screensDirectory() + QStringLiteral("/calculator_pad.png"));
}

class DatasheetPaneTest : public ::testing::Test, private Application
{
};

TEST_F(DatasheetPaneTest, CellsOfFieldsAndWidthsOfZero)
{
  // The field arrays are indexed by the highest bit of a field, so entry 7 with width 4 reaches
  // down to bit 4 and the next field starts at entry 3.
  DatasheetRow row;
  row.bitCount = 8;
  row.cellWidth = 30;
  row.name = QStringLiteral("CTRL");
  row.access = QStringLiteral("ReadOnly");
  // Bits 7..4 one field, 3..1 reserved, 0 a one-bit field.
  row.fieldName[7] = QStringLiteral("MODE");
  row.fieldWidth[7] = 4;
  row.fieldNameWidth[7] = 40;
  row.fieldWidth[3] = 3;
  row.fieldName[0] = QStringLiteral("EN");
  row.fieldWidth[0] = 1;
  row.fieldNameWidth[0] = 30;
  QList<DatasheetPane::Cell> cells = DatasheetPane::cells(row);
  ASSERT_EQ(cells.size(), 3);
  EXPECT_EQ(cells[0].position, 0);
  EXPECT_EQ(cells[0].width, 4);
  EXPECT_EQ(cells[0].highBit, 7);
  EXPECT_FALSE(cells[0].rotated);
  EXPECT_EQ(cells[1].highBit, 3);
  EXPECT_EQ(cells[2].highBit, 0);
  // The name and the bit are both 30 wide, so an exact fit is already turned, while MODE with 40
  // has 4 * 30 = 120 to lie in.
  EXPECT_TRUE(cells[2].rotated);  // wider than its one bit
  // A width of 0 (a row filled without its reserved runs) still advances:
  // each such bit is a cell of its own, and a width past the register's end
  // is cut there.
  DatasheetRow holes;
  holes.bitCount = 32;
  holes.fieldName[31] = QStringLiteral("TOO_WIDE");
  holes.fieldWidth[31] = 40;
  EXPECT_EQ(DatasheetPane::cells(holes).size(), 1);
  holes.fieldWidth[31] = 0;
  cells = DatasheetPane::cells(holes);
  EXPECT_EQ(cells.size(), 32);
  // And it paints (the name measured as the row filler measures it).
  holes.name = QStringLiteral("DATA");
  holes.fieldName[31] = QStringLiteral("ZERO");
  holes.fieldNameWidth[31] = QFontMetrics(QFont()).horizontalAdvance(holes.fieldName[31]);
  DatasheetPane pane;
  pane.resize(1100, 220);
  holes.top = 100;
  pane.rows << row << holes;
  pane.setContentsHeight(200);
  pane.show();
  QApplication::processEvents();
  // Painting into an image runs drawContents directly, whether or not the platform delivered a
  // paint event. The pixels are not compared.
  QImage image(1100, 220, QImage::Format_ARGB32);
  QPainter p(&image);
  pane.drawContents(&p, 0, 0, 1100, 220);
  p.end();
  pane.grab().save(screensDirectory() + QStringLiteral("/datasheet_pane.png"));
}
}
