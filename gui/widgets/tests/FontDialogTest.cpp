// The font dialog: fixed-pitch families, the size edit, the initial font
// and cancelling.

#include "DialogTestHelpers.h"
#include "FontDialog.h"
#include "TestApplication.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(FontDialogTest, FixedPitchFamiliesAndSizes) {
  testApplication();
  FontDialog dialog(true);
  ASSERT_GT(dialog.familyList()->count(), 0);
  for (const QString &f : dialog.familyNames())
    EXPECT_TRUE(QFontInfo(QFont(f)).fixedPitch()) << f;
  EXPECT_EQ(dialog.familyList()->currentRow(), 0);
  dialog.setFont(QFont("DejaVu Sans Mono", 10));
  EXPECT_EQ(dialog.familyEdit()->text(), "DejaVu Sans Mono");
  EXPECT_EQ(dialog.font().family(), "DejaVu Sans Mono");
  EXPECT_EQ(dialog.font().pointSize(), 10);
  EXPECT_EQ(dialog.font().style(), QFont::StyleNormal) << "the upright style of the family, not its first";
  dialog.sizeEdit()->setText("14");
  EXPECT_EQ(dialog.sampleEdit()->font().pointSize(), 14) << "a size outside the list still applies";
  dialog.sizeEdit()->setText("big");
  EXPECT_EQ(dialog.sampleEdit()->font().pointSize(), 14) << "a non-number changes nothing";
  dialog.underlineBox()->click();
  EXPECT_TRUE(dialog.font().underline());
}

TEST(FontDialogTest, UnknownFamilyFallsBackAndCancelKeepsTheFont) {
  testApplication();
  FontDialog dialog(false);
  dialog.setFont(QFont("No Such Family 123", 11));
  EXPECT_FALSE(dialog.familyEdit()->text().isEmpty());
  QTest::keyClick(dialog.familyEdit(), Qt::Key_Down);
  EXPECT_EQ(dialog.familyList()->currentRow() >= 0, true);
  const QFont initial("DejaVu Serif", 17);
  clickWhenShown("Cancel");
  bool ok = true;
  const QFont f = FontDialog::getFont(&ok, initial);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f, initial);
  clickWhenShown("OK");
  const QFont chosen = FontDialog::getFont(&ok, initial);
  EXPECT_TRUE(ok);
  EXPECT_EQ(chosen.family(), "DejaVu Serif");
}

TEST(FontDialogScreens, FontDialog) {
  testApplication();
  FontDialog dialog(false);
  dialog.setFont(QFont("DejaVu Sans Mono", 10));
  dialog.resize(520, 380);
  dialog.show();
  QApplication::processEvents();
  ASSERT_TRUE(dialog.grab().save(screensDirectory() + "/font-dialog.png"));
}

} // namespace
