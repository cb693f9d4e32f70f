#include "TestApplication.h"
#include "TolmLineEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Window {
  QWidget window;
  TolmLineEdit *edit;
  QLineEdit *other;
  Window() {
    window.resize(300, 80);
    other = new QLineEdit(&window);
    other->setGeometry(0, 40, 100, 24);
    edit = new TolmLineEdit("hello world", &window);
    edit->setGeometry(0, 0, 200, 24);
    window.show();
    window.activateWindow();
    QTest::qWaitForWindowActive(&window);
    other->setFocus();
  }
};
}  // namespace

TEST(TolmLineEdit, AFocusClickSelectsAllAndTheNextClickPlacesTheCursor) {
  testApplication();
  Window w;
  ASSERT_FALSE(w.edit->hasFocus());
  QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
  ASSERT_TRUE(w.edit->hasFocus());
  EXPECT_EQ(w.edit->selectedText(), "hello world");
  QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
  EXPECT_TRUE(w.edit->selectedText().isEmpty());
  EXPECT_LT(w.edit->cursorPosition(), 11);
}

TEST(TolmLineEdit, AfterKeyboardFocusTheFirstClickIsNotLost) {
  testApplication();
  Window w;
  w.edit->setFocus(Qt::TabFocusReason);
  w.edit->setCursorPosition(11);
  QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
  EXPECT_LT(w.edit->cursorPosition(), 3);
}

TEST(TolmLineEdit, BadgeShowsOnlyWhenItFits) {
  testApplication();
  QWidget window;
  TolmLineEdit edit(&window);
  edit.setPlaceholderText("Find");
  edit.setBadge("12 matches");
  const QFontMetrics fm(edit.font());
  const int t = fm.horizontalAdvance(" Find");
  const int b = fm.horizontalAdvance("12 matches ");
  edit.resize(t + b + 21, 24);
  EXPECT_FALSE(edit.badgeRect().isEmpty());
  edit.resize(t + b + 20, 24);
  EXPECT_TRUE(edit.badgeRect().isEmpty());
  // A gradient badge, then the plain setter with the same text drops the gradient.
  edit.resize(300, 24);
  edit.setBadge("12 matches", TolmLinearGradient(2 | 0xF00));
  const QRect onGradient = edit.badgeRect();
  edit.setBadge("12 matches");
  EXPECT_NE(edit.badgeRect(), onGradient);
  EXPECT_EQ(edit.badgeRect().width(), b);
}

TEST(TolmLineEdit, OnlyAHoverFillMakesTheBadgeClickable) {
  testApplication();
  QWidget window;
  window.resize(300, 40);
  TolmLineEdit edit(&window);
  edit.setGeometry(0, 0, 250, 24);
  window.show();
  QSignalSpy clicked(&edit, &TolmLineEdit::badgeClicked);
  edit.setBadge("3", TolmLinearGradient(13 | 0xF00));
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, edit.badgeRect().center());
  EXPECT_EQ(clicked.count(), 0);
  edit.setBadge("3", TolmLinearGradient(13 | 0xF00), TolmLinearGradient(2 | 0xF00));
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, edit.badgeRect().center());
  EXPECT_EQ(clicked.count(), 1);
}

TEST(TolmLineEdit, SizeHintCountsCharacters) {
  testApplication();
  TolmLineEdit edit;
  const int x = QFontMetrics(edit.font()).horizontalAdvance('x');
  const int w17 = edit.sizeHint().width();
  edit.setWidthInChars(27);
  EXPECT_EQ(edit.sizeHint().width() - w17, 10 * x);
}

TEST(TolmComboBox, BadgesDescriptionsAndWidths) {
  testApplication();
  TolmComboBox editable(true, nullptr, "find");
  ASSERT_NE(editable.tolmLineEdit(), nullptr);
  editable.setDescription("Type a symbol");
  EXPECT_EQ(editable.tolmLineEdit()->placeholderText(), "Type a symbol");
  editable.setBadge("4", TolmLinearGradient(2));
  EXPECT_EQ(editable.tolmLineEdit()->badgeText(), "4");
  TolmComboBox readOnly(nullptr, "target");
  EXPECT_EQ(readOnly.tolmLineEdit(), nullptr);
  readOnly.addItems({"a very long item text that is wide", "b"});
  readOnly.setMaximumWidth(90);
  EXPECT_EQ(readOnly.sizeHint().width(), 90);
  TolmComboBox free(nullptr);
  free.addItem("x");
  EXPECT_EQ(free.sizeHint(), free.QComboBox::sizeHint());
}
