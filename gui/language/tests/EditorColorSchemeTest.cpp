/*
 * Checks colour schemes from their stored text form, through the option page that edits them, to
 * the editor that paints with them. A scheme is a name and a list of entries addressed by number,
 * each with a text colour, a background and style flags; an invalid colour means unset. write()
 * and read() turn it into a string list and back, and the page takes and returns that same form.
 * Editors get their colours from the shared current() scheme, so a test that changes it must put
 * the old one back.
 */
#include "ColorToolButton.h"
#include "EditorColorSchemeOptions.h"
#include "TolmCodeEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  // QApplication keeps references to argc and argv for as long as it lives, so they are static and
  // not locals of this call.
  static int argc = 1;
  static char name[] = "guilanguage_tests";
  static char *argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

TEST(EditorColorScheme, BuiltInSchemesAndTheStoredForm) {
  const QList<EditorColorScheme> all = EditorColorScheme::builtIn();
  ASSERT_EQ(all.size(), 8);
  EXPECT_EQ(all[0].name, "Morvalen Standard");
  EXPECT_EQ(all[7].name, "SlickEdit");
  EXPECT_EQ(all[0].entries[3].text, QColor("#000080"));
  EXPECT_EQ(all[0].entries[3].flags, ColorSchemeEntry::Bold);
  EXPECT_EQ(all[0].entries[2].flags, ColorSchemeEntry::Italic);
  EXPECT_EQ(all[0].entries[10].background, QColor("#ff0000"));
  EXPECT_EQ(all[0].entries[18].text, QColor(255, 235, 156));
  EXPECT_EQ(all[0].entries[24].text, QColor(214, 36, 48));
  EXPECT_FALSE(all[0].entries[0].text.isValid());
  EXPECT_EQ(all[1].entries[17].text, QColor("#1a1a1a"));
  // Flags and colours are independent: this entry is bold although its text colour is unset.
  EXPECT_EQ(all[3].entries[9].flags, ColorSchemeEntry::Bold);
  EXPECT_FALSE(all[3].entries[9].text.isValid());

  // An unset selection colour is written "Automatic" and read back unset.
  EditorColorScheme s = all[0];
  s.entries[18].text = QColor();
  const QStringList stored = s.write();
  // The name comes first, then 26 entries, so entry n is at index n + 1: entry 3 is stored[4] and
  // entry 18 is stored[19]. Each entry is written as flags, text colour, background.
  ASSERT_EQ(stored.size(), 27);
  EXPECT_EQ(stored[0], "Morvalen Standard");
  EXPECT_EQ(stored[4], "1,#000080,Automatic");
  EXPECT_EQ(stored[19], "0,Automatic,Automatic");
  const EditorColorScheme back = EditorColorScheme::read(stored);
  EXPECT_FALSE(back.entries[18].text.isValid());
  EXPECT_EQ(back.write(), stored);
  // Only the name: every entry from the standard scheme.
  const EditorColorScheme named = EditorColorScheme::read({"Mine"});
  EXPECT_EQ(named.name, "Mine");
  QStringList expected = all[0].write();
  expected[0] = "Mine";
  EXPECT_EQ(named.write(), expected);
  // With an empty list even the name comes from the standard scheme.
  EXPECT_EQ(EditorColorScheme::read({}).write(), all[0].write());
}

TEST(EditorColorScheme, TheOptionPage) {
  application();
  EditorColorSchemeOptions page(EditorColorScheme::builtIn()[0].write());
  EXPECT_EQ(page.schemeCombo()->objectName(), "color-scheme-combo:flat");
  EXPECT_EQ(page.schemeCombo()->currentText(), "Morvalen Standard");
  // Borland C++ 3.x: a blue background and yellow text.
  page.selectColorScheme(page.schemeCombo()->findText("Borland C++ 3.x"));
  EXPECT_EQ(page.textButton(17)->color(), QColor("#000080"));
  EXPECT_EQ(page.textButton(0)->color(), QColor("#ffff00"));
  EXPECT_EQ(page.scheme().entries[17].text, QColor("#000080"));
  // Bold and italic on the keyword row give flags 3.
  page.flagButton(3, 0)->setChecked(false);
  page.flagButton(3, 0)->setChecked(true);
  page.flagButton(3, 1)->setChecked(true);
  EXPECT_EQ(page.scheme().entries[3].flags, 3);
  page.textButton(18)->setColor(QColor("#123456"));
  // The edits are read back from the list accept() returns, and the scheme keeps its name although
  // it was changed.
  const EditorColorScheme accepted = EditorColorScheme::read(page.accept());
  EXPECT_EQ(accepted.name, "Borland C++ 3.x");
  EXPECT_EQ(accepted.entries[3].flags, 3);
  EXPECT_EQ(accepted.entries[18].text, QColor("#123456"));
  page.selectColorScheme(0);
  // The size hint, widened to at least 460 pixels; the 0 leaves the hint's height as it is.
  page.resize(page.sizeHint().expandedTo(QSize(460, 0)));
  page.show();
  QApplication::processEvents();
  for (const QString &dir : {QStringLiteral(MORVALEN_BUILD_DIR "/screens"), QStringLiteral(MORVALEN_BUILD_DIR "/screens/codeedit")}) {
    // Saving a pixmap does not create missing directories.
    QDir().mkpath(dir);
    ASSERT_TRUE(page.grab().save(dir + "/editor-color-scheme-options.png"));
  }
}

TEST(EditorColorScheme, EditorsPaintWithTheCurrentScheme) {
  application();
  const EditorColorScheme saved = EditorColorScheme::current();
  EditorColorScheme::current() = EditorColorScheme::builtIn()[1];  // Morvalen Dark
  {
    // Built after the scheme was switched, as its palette is checked straight after construction.
    TolmCodeEdit edit;
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor("#1a1a1a"));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor("#808080"));
    // The alpha of a style colour carries its flags, 255 for none and 253 for italic, so the
    // colour itself is compared through rgb(), which ignores alpha.
    EXPECT_EQ(TolmCodeEdit::styleColour(3).rgb(), QColor(86, 156, 214).rgb());
    EXPECT_EQ(TolmCodeEdit::styleColour(3).alpha(), 255);  // not bold in this scheme
    EXPECT_EQ(TolmCodeEdit::styleColour(2).alpha(), 253);  // italic comments
    edit.resize(760, 300);
    ASSERT_TRUE(edit.loadFile(Path(QDir::cleanPath(MORVALEN_TEST_DATA "/../../../engine/language/tests/fixtures/board/board.c"))));
    edit.show();
    QApplication::processEvents();
    for (const QString &dir : {QStringLiteral(MORVALEN_BUILD_DIR "/screens"), QStringLiteral(MORVALEN_BUILD_DIR "/screens/codeedit")})
      ASSERT_TRUE(edit.grab().save(dir + "/code-edit-dark.png"));
  }
  EditorColorScheme::current() = saved;
}

} // namespace
