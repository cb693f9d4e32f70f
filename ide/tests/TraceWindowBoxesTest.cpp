// The main window's Trace window: "Start At" is one boxed field with back
// and forward buttons that step the start by the display count, and the
// filter is a boxed field whose toggle button flips between including and
// excluding the symbols, changing its icon; each box hands its focus to its
// text field.
#include "ForwardBackBox.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "TolmLineEdit.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"
#include "TraceWindow.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TraceWindowBoxes : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};

TEST_F(TraceWindowBoxes, StartAndFilterAreBoxedFieldsWithTheirButtons)
{
  auto *trace = qobject_cast<TraceWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_trace_window")));
  ASSERT_NE(trace, nullptr);
  trace->show();
  QApplication::processEvents();

  auto *start = qobject_cast<ForwardBackBox *>(trace->startField()->parentWidget());
  ASSERT_NE(start, nullptr) << "the start field is not in a forward/back box";
  EXPECT_EQ(start->lineEdit(), trace->startField());
  EXPECT_EQ(start->focusProxy(), trace->startField());
  EXPECT_EQ(trace->startField()->text(), "0");
  ASSERT_FALSE(start->forwardButton()->icon().isNull());
  ASSERT_FALSE(start->backButton()->icon().isNull());
  trace->displayField()->setText("250");
  // Forward twice and back once: start + display, + display, - display.
  QTest::mouseClick(start->forwardButton(), Qt::LeftButton);
  EXPECT_EQ(trace->startField()->text(), "250");
  QTest::mouseClick(start->forwardButton(), Qt::LeftButton);
  EXPECT_EQ(trace->startField()->text(), "500");
  QTest::mouseClick(start->backButton(), Qt::LeftButton);
  EXPECT_EQ(trace->startField()->text(), "250");

  auto *filter = qobject_cast<TraceFilterBox *>(trace->filterField()->parentWidget());
  ASSERT_NE(filter, nullptr) << "the filter field is not in a trace filter box";
  EXPECT_EQ(filter->objectName(), "TraceFilter:flat");
  EXPECT_EQ(filter->focusProxy(), trace->filterField());
  EXPECT_EQ(filter->filterButton()->toolTip(), "Include/Exclude Symbols");
  // A new box is flipped; each click flips it and changes the icon.
  EXPECT_TRUE(filter->isFlipped());
  auto picture = [filter] { return filter->filterButton()->icon().pixmap(QSize(12, 12)).toImage(); };
  const QImage flipped = picture();
  ASSERT_FALSE(flipped.isNull());
  int flips = 0;
  QObject::connect(filter, &TraceFilterBox::filterFlipped, [&] { ++flips; });
  QTest::mouseClick(filter->filterButton(), Qt::LeftButton);
  EXPECT_FALSE(filter->isFlipped());
  EXPECT_EQ(flips, 1);
  EXPECT_NE(picture(), flipped);
  QTest::mouseClick(filter->filterButton(), Qt::LeftButton);
  EXPECT_TRUE(filter->isFlipped());
  EXPECT_EQ(flips, 2);
  EXPECT_EQ(picture(), flipped);
}

} // namespace
