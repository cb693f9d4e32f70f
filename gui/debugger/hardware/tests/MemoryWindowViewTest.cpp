// The memory view on its own: entries, change marks, the digits and
// grouping of the radixes and widths, typing in each radix, and the cursor
// at the end of the range.
#include "GuiTestSupport.h"
#include "MemoryWindowView.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
struct Application
{
  Application()
  {
    if (!QCoreApplication::instance())
      testApplication();
  }
};

class MemoryWindowViewTest : public ::testing::Test, private Application
{
protected:
  MemoryWindowViewTest() { view.resize(700, 300); }
  // One read of count entries of the width from the address.
  void dump(uint32_t address, int width, uint32_t count, const std::vector<uint32_t> &values, int columns = 0)
  {
    view.beginDump(address, 8, width, count, columns);
    for (size_t i = 0; i < values.size(); ++i)
      view.dumpValue(address + uint32_t(i) * uint32_t(width), values[i]);
  }
  MemoryWindowView view;
};

TEST_F(MemoryWindowViewTest, ChangeMarksFollowTheReads)
{
  dump(0x100, 1, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 16);
  uint32_t v = 0;
  int flags = 0;
  ASSERT_TRUE(view.entryValue(2, v, flags));
  EXPECT_EQ(v, 3u);
  EXPECT_FALSE(flags & MemoryWindowView::Changed);  // the first value is never marked
  dump(0x100, 1, 16, {1, 2, 0x33, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 16);
  ASSERT_TRUE(view.entryValue(2, v, flags));
  EXPECT_TRUE(flags & MemoryWindowView::Changed);
  EXPECT_EQ(view.entryText(2), QStringLiteral("33"));
  dump(0x100, 1, 16, {1, 2, 0x33, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 16);
  ASSERT_TRUE(view.entryValue(2, v, flags));
  EXPECT_FALSE(flags & MemoryWindowView::Changed);
  dump(0x100, 1, 16, {1, 2, 0x44}, 16);
  ASSERT_TRUE(view.entryValue(2, v, flags));
  EXPECT_TRUE(flags & MemoryWindowView::Changed);
  // Entries without a value show dashes, never data.
  EXPECT_FALSE(view.entryValue(5, v, flags));
  EXPECT_EQ(view.entryText(5), QStringLiteral("--"));
  EXPECT_EQ(view.entryCharacter(5), QLatin1Char('-'));
  // Moving the start address clears every mark.
  dump(0x110, 1, 16, {1, 2, 0x55}, 16);
  ASSERT_TRUE(view.entryValue(2, v, flags));
  EXPECT_FALSE(flags & MemoryWindowView::Changed);
}

TEST_F(MemoryWindowViewTest, DigitsGroupingAndAutomaticColumns)
{
  struct Case
  {
    int radix, width, digits;
    uint32_t value;
    const char *text;
  } cases[] = {
      {16, 1, 2, 0xAB, "AB"},         {16, 2, 4, 0xBEEF, "BEEF"},  {16, 4, 8, 0x1234ABCD, "1234ABCD"},
      {8, 1, 3, 0300, "300"},         {8, 2, 6, 0177777, "177777"}, {8, 4, 11, 1, "00000000001"},
      {2, 1, 8, 5, "00000101"},       {10, 1, 3, 7, "  7"},         {10, 2, 5, 65535, "65535"},
      {10, 4, 10, 4294967295u, "4294967295"},
      {11, 1, 4, 0x80, "-128"},       {11, 2, 6, 0xFFFF, "    -1"}, {11, 4, 11, 0x80000000u, "-2147483648"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "radix " << c.radix << " width " << c.width);
    view.setRadix(c.radix);
    dump(0, c.width, 4, {c.value}, 4);
    EXPECT_EQ(view.digits(), c.digits);
    EXPECT_EQ(view.entryText(0), QLatin1String(c.text));
  }
  view.setRadix(16);
  // 16 fixed columns of bytes: a blank after entry 8; 12 columns: none.
  dump(0, 1, 32, {}, 16);
  EXPECT_EQ(view.groupSize(), 8);
  EXPECT_EQ(view.lineText(0).left(8 + 2 + 8 * 3 + 1), QStringLiteral("00000000  -- -- -- -- -- -- -- --  "));
  dump(0, 1, 24, {}, 12);
  EXPECT_EQ(view.groupSize(), 0);
  dump(0, 4, 8, {}, 4);
  EXPECT_EQ(view.groupSize(), 2);
  // Automatic columns fill the width; a window too narrow for one entry
  // gets none and shows no values.
  uint32_t count = 0;
  view.beginDump(0, 8, 1, count, 0);
  EXPECT_GT(view.columns(), 8);
  EXPECT_EQ(int(count), view.visibleLines() * view.columns());
  // Whole 8-byte groups at every width: bytes, half-words and words.
  for (int width : {560, 611, 777, 950}) {
    view.resize(width, 200);
    for (int size : {1, 2, 4}) {
      count = 0;
      view.beginDump(0, 8, size, count, 0);
      EXPECT_EQ(view.columns() * size % 8, 0) << width << " " << size << ": " << view.columns();
      EXPECT_GT(view.columns(), 0) << width << " " << size;
    }
  }
  view.resize(60, 200);
  count = 0;
  view.beginDump(0, 8, 4, count, 0);
  EXPECT_EQ(view.columns(), 0);
  EXPECT_FALSE(view.hasValues());
}

TEST_F(MemoryWindowViewTest, TypingInEachRadix)
{
  view.show();
  QSignalSpy changed(&view, &MemoryWindowView::entryChanged);
  // Octal bytes: 7 on the first digit of 000 does not fit; 3 gives 0300.
  view.setRadix(8);
  dump(0x200, 1, 8, {0, 0, 0, 0, 0, 0, 0, 0}, 8);
  view.setCursor(MemoryWindowView::DataPane, 0, 0);
  QTest::keyClick(&view, Qt::Key_7);
  uint32_t v = 0;
  int flags = 0;
  view.entryValue(0, v, flags);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(view.cursorDigit(), 0);
  QTest::keyClick(&view, Qt::Key_3);
  view.entryValue(0, v, flags);
  EXPECT_EQ(v, 0300u);
  EXPECT_EQ(view.entryText(0), QStringLiteral("300"));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toUInt(), 0x200u);
  EXPECT_EQ(view.cursorDigit(), 1);
  // Hexadecimal: digits not below 16 are ignored, letters taken.
  view.setRadix(16);
  view.setCursor(MemoryWindowView::DataPane, 1, 0);
  QTest::keyClicks(&view, "fG2");
  view.entryValue(1, v, flags);
  EXPECT_EQ(v, 0xF2u);
  // Signed decimal: -128 fits a byte, a further 9 does not.
  view.setRadix(11);
  view.setCursor(MemoryWindowView::DataPane, 2, 0);
  QTest::keyClicks(&view, "-128");
  view.entryValue(2, v, flags);
  EXPECT_EQ(v, 0x80u);
  EXPECT_EQ(view.editText(), QStringLiteral("-128"));
  QTest::keyClick(&view, Qt::Key_9);
  EXPECT_EQ(view.editText(), QStringLiteral("-128"));
  view.entryValue(2, v, flags);
  EXPECT_EQ(v, 0x80u);
  // Unsigned decimal: 256 does not fit, 255 does.
  view.setRadix(10);
  view.setCursor(MemoryWindowView::DataPane, 3, 0);
  QTest::keyClicks(&view, "256");
  view.entryValue(3, v, flags);
  EXPECT_EQ(v, 25u);
  QTest::keyClick(&view, Qt::Key_Backspace);
  QTest::keyClick(&view, Qt::Key_5);
  QTest::keyClick(&view, Qt::Key_5);
  view.entryValue(3, v, flags);
  EXPECT_EQ(v, 255u);
  // The text pane takes the character.
  view.setRadix(16);
  view.setCursor(MemoryWindowView::TextPane, 4, 0);
  QTest::keyClicks(&view, "A");
  view.entryValue(4, v, flags);
  EXPECT_EQ(v, uint32_t('A'));
  EXPECT_EQ(view.cursorEntry(), 5);
  // The window may replace the value by what the target holds.
  QObject::connect(&view, &MemoryWindowView::entryChanged, [](unsigned, unsigned &value) { value = 0x5A; });
  view.setCursor(MemoryWindowView::DataPane, 6, 0);
  QTest::keyClick(&view, Qt::Key_1);
  view.entryValue(6, v, flags);
  EXPECT_EQ(v, 0x5Au);
  // An entry without a value takes no typing.
  dump(0x200, 1, 8, {1}, 8);
  view.setCursor(MemoryWindowView::DataPane, 3, 0);
  const int before = changed.count();
  QTest::keyClick(&view, Qt::Key_1);
  EXPECT_EQ(changed.count(), before);
}

TEST_F(MemoryWindowViewTest, CursorPastTheEndMovesTheStartAddress)
{
  view.show();
  QSignalSpy moved(&view, &MemoryWindowView::adjustStartAddress);
  dump(0x300, 1, 16, std::vector<uint32_t>(16, 0x11), 8);
  view.setCursor(MemoryWindowView::DataPane, 15, 1);
  QTest::keyClick(&view, Qt::Key_Right);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved[0][0].toInt(), 8);
  EXPECT_EQ(view.cursorEntry(), 8);  // the entry that followed, one line up
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.cursorEntry(), 0);
  QTest::keyClick(&view, Qt::Key_Up);
  ASSERT_EQ(moved.count(), 2);
  EXPECT_EQ(moved[1][0].toInt(), -8);
  // Descending orders move the other way.
  view.setAddressOrder(1);
  view.moveStartAddressDownLine();
  EXPECT_EQ(moved.last()[0].toInt(), -8);
}
}

namespace
{
TEST_F(MemoryWindowViewTest, TipOfAnEntryAndOfTheSelection)
{
  view.show();
  dump(0x400, 2, 8, {0xFF80, 0x0001}, 8);
  // Decimal and hexadecimal rows by default: the signed value sign-extended
  // from the entry width, the hexadecimal padded.
  const QString tip = view.tipText(0);
  EXPECT_TRUE(tip.startsWith(QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>00000400</u>"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("<b>decimal</b>&nbsp;</td><td width=\"50%\"><font color=\"#202060\">&nbsp;-128</font>")))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("&nbsp;FF80</font>"))) << tip.toStdString();
  EXPECT_FALSE(tip.contains(QStringLiteral("bytes selected")));
  // An entry without a value has no tip.
  EXPECT_TRUE(view.tipText(5).isEmpty());
}
}
