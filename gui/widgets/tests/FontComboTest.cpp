// The font combo's recent section, highlighting and entry geometry.

#include "FontCombo.h"
#include "TestApplication.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList texts(const FontCombo &c) {
  QStringList out;
  for (int i = 0; i < c.count(); ++i)
    out.append(c.itemText(i));
  return out;
}

TEST(FontComboTest, RecentFamiliesOnTop) {
  testApplication();
  const QStringList all = {"DejaVu Sans Mono", "Courier", "Fixed", "Liberation Mono", "Monospace", "Terminal", "Hack", "Noto Mono"};
  FontCombo combo(all);
  QSignalSpy families(&combo, &FontCombo::familySelected);
  combo.fontActivated(1); // Courier
  EXPECT_EQ(combo.recentFonts(), QStringList{"Courier"});
  EXPECT_EQ(texts(combo).mid(0, 2), (QStringList{"Courier", "DejaVu Sans Mono"}));
  EXPECT_TRUE(combo.isRecent(0));
  EXPECT_TRUE(combo.isSeparator(0));
  EXPECT_EQ(combo.selectedFont().family(), "Courier");
  ASSERT_EQ(families.size(), 1);
  EXPECT_EQ(families.at(0).at(0).toString(), "Courier");
  // Chooses a family from the main section.
  auto choose = [&](const QString &family) {
    for (int i = 0; i < combo.count(); ++i)
      if (combo.itemText(i) == family && !combo.isRecent(i)) {
        combo.fontActivated(i);
        return;
      }
    ADD_FAILURE() << family.toStdString();
  };
  // Choosing it again moves it to the top without duplicating it.
  choose("Fixed");
  choose("Courier");
  EXPECT_EQ(combo.recentFonts(), (QStringList{"Courier", "Fixed"}));
  // A seventh distinct family drops the oldest.
  for (const char *f : {"Liberation Mono", "Monospace", "Terminal", "Hack", "Noto Mono"})
    choose(f);
  EXPECT_EQ(combo.recentFonts(), (QStringList{"Noto Mono", "Hack", "Terminal", "Monospace", "Liberation Mono", "Courier"}));
  int recent = 0, separators = 0;
  for (int i = 0; i < combo.count(); ++i) {
    recent += combo.isRecent(i);
    separators += combo.isSeparator(i);
  }
  EXPECT_EQ(recent, 6);
  EXPECT_EQ(separators, 1);
  EXPECT_TRUE(combo.isSeparator(5));
  EXPECT_EQ(combo.count(), 8 + 6);
  combo.setRecentFonts({});
  EXPECT_EQ(texts(combo), all);
  combo.setRecentFonts({"Hack"});
  combo.setFonts({"A", "B"});
  EXPECT_EQ(texts(combo), (QStringList{"A", "B"})) << "setFonts leaves only the new families";
}

TEST(FontComboTest, EntriesAreTwentyPixelsAndOnlyKeysHighlight) {
  testApplication();
  FontCombo combo(QStringList{"DejaVu Sans Mono", "DejaVu Sans", "DejaVu Serif"});
  QStyleOptionViewItem option;
  option.font = combo.font();
  const QModelIndex index = combo.model()->index(0, 0);
  EXPECT_EQ(combo.itemDelegate()->sizeHint(option, index).height(), 20);
  EXPECT_EQ(FontListItem::sampleX(QFontMetrics(combo.font()), "DejaVu Sans"),
            QFontMetrics(combo.font()).horizontalAdvance("DejaVu Sans") + 13);
  combo.setEditText("x");
  combo.fontHighlighted(2);
  EXPECT_EQ(combo.currentText(), "x") << "a mouse highlight leaves the edit text";
  combo.show();
  combo.showPopup();
  QTest::keyClick(combo.view(), Qt::Key_Down);
  EXPECT_NE(combo.currentText(), "x") << "a key highlight puts the family in the edit";
  combo.hidePopup();
  EXPECT_TRUE(combo.isEditable());
  EXPECT_EQ(combo.view()->width(), 270);
}

TEST(FontComboTest, FixedPitchFamiliesByDefault) {
  testApplication();
  FontCombo combo;
  for (int i = 0; i < combo.count(); ++i)
    EXPECT_TRUE(QFontDatabase::isFixedPitch(combo.itemText(i))) << combo.itemText(i);
  EXPECT_NE(combo.findText("DejaVu Sans Mono"), -1);
  EXPECT_EQ(combo.findText("DejaVu Serif"), -1);
}

} // namespace

namespace {
TEST(FontComboScreens, OpenListWithRecentFamilies) {
  testApplication();
  FontCombo combo;
  combo.setRecentFonts({"DejaVu Sans Mono"});
  combo.resize(270, 24);
  combo.show();
  combo.showPopup();
  QApplication::processEvents();
  ASSERT_TRUE(combo.view()->window()->grab().save(screensDirectory() + "/font-combo.png"));
  combo.hidePopup();
}
} // namespace
