// The find dialog of the text views, searching a text log with the
// editor's find options.

#include "EnvironmentSettings.h"
#include "FindComboBox.h"
#include "FindDialog.h"
#include "PropertyHistoryComboBox.h"
#include "TolmPopupMenu.h"
#include "FindParameters.h"
#include "GuiTestSupport.h"
#include "DisclosurePanel.h"
#include "TextLogWidget.h"
#include "TolmMessageBox.h"
#include "MessageBoxTitleLabel.h"
#include "TolmLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

class FindDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    previous_ = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes << box.headingLabel()->text() + " | " + box.bodyLabel()->text();
      return int(TolmDialog::Ok);
    });
  }
  // A log of a build, searched from its start.
  static std::unique_ptr<TextLogWidget> makeLog()
  {
    auto log = std::make_unique<TextLogWidget>();
    log->resize(600, 300);
    for (const char *line : {"Building project app", "  compiling main.c", "  compiling mainloop.c",
                             "warning: unused variable 'Main'", "  linking app.elf", "Build complete"})
      log->append(QString::fromLatin1(line) + "\n");
    log->setContentsPos(0, 0);
    return log;
  }
  void TearDown() override
  {
    TolmMessageBox::setAnswerer(previous_);
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  void options(bool regExp, bool matchCase, bool wholeWord)
  {
    setBooleanSetting(*settings_, "Text Editor/Find/Use RegExp", regExp);
    setBooleanSetting(*settings_, "Text Editor/Find/Match Case", matchCase);
    setBooleanSetting(*settings_, "Text Editor/Find/Match Whole Word", wholeWord);
  }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  TolmMessageBox::Answerer previous_;
  QStringList boxes;
};
} // namespace

TEST_F(FindDialogTest, TheOptionsAreTheEditorsFindSettings)
{
  struct Case
  {
    const char *text;
    bool regExp, matchCase, wholeWord;
    QString selected; // what the first search selects; empty: not found
  } cases[] = {
      {"main", false, false, false, "main"},
      {"Main", false, true, false, "Main"},  // only the warning's word
      {"main", false, false, true, "main"},  // main.c, not mainloop.c
      {"main.", false, false, false, "main."},
      {"main.*\\.c", true, false, false, "main.c"}, // minimal: the nearest ".c"
      {"mainl..p", true, true, false, "mainloop"},
      {"MAINLOOP", false, true, false, QString()},
      {"loop", false, false, true, QString()},     // inside a word only
      {"(", true, false, false, QString()},        // an invalid expression finds nothing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    options(c.regExp, c.matchCase, c.wholeWord);
    const std::unique_ptr<TextLogWidget> log = makeLog();
    FindDialog dialog(log.get());
    dialog.findField()->setEditText(c.text);
    boxes.clear();
    const bool found = dialog.find(true);
    EXPECT_EQ(found, !c.selected.isEmpty());
    EXPECT_EQ(log->selectedText(), c.selected);
    EXPECT_EQ(boxes.size(), found ? 0 : 1);
    if (!found && !boxes.isEmpty())
      EXPECT_EQ(boxes.first(), QStringLiteral("String not found | Cannot find the string \"") + c.text + "\"");
  }
}

TEST_F(FindDialogTest, NextAndPrevWrapAndAFoundTextGoesIntoTheHistory)
{
  options(false, false, false);
  const std::unique_ptr<TextLogWidget> log = makeLog();
  FindDialog dialog(log.get());
  EXPECT_FALSE(dialog.button(TolmDialog::Next)->isEnabled()) << "an empty history starts empty";
  dialog.findField()->setEditText("compiling");
  EXPECT_TRUE(dialog.button(TolmDialog::Next)->isEnabled());
  EXPECT_TRUE(dialog.button(TolmDialog::Prev)->isEnabled());
  QStringList lines;
  auto selectedLine = [&] {
    // The selection's line: the text log selects within one line here.
    return log->selectionStart().line;
  };
  dialog.button(TolmDialog::Next)->click();
  lines << QString::number(selectedLine());
  dialog.button(TolmDialog::Next)->click();
  lines << QString::number(selectedLine());
  dialog.button(TolmDialog::Next)->click(); // wraps to the first again
  lines << QString::number(selectedLine());
  dialog.button(TolmDialog::Prev)->click(); // backwards wraps to the last
  lines << QString::number(selectedLine());
  EXPECT_EQ(lines, (QStringList{"1", "2", "1", "2"}));
  EXPECT_EQ(historyEntries(*settings_, "Text Editor/Find/History", false), QStringList{"compiling"});
  EXPECT_TRUE(boxes.isEmpty());

  dialog.findField()->setEditText("nowhere");
  dialog.button(TolmDialog::Next)->click();
  EXPECT_EQ(historyEntries(*settings_, "Text Editor/Find/History", false), QStringList{"compiling"})
      << "a text not found stays out of the history";
  EXPECT_EQ(boxes.size(), 1);

  FindDialog second(log.get());
  EXPECT_EQ(second.findField()->currentText(), "compiling") << "a new dialog starts with the history's head";
  dialog.findField()->setEditText(QString());
  EXPECT_FALSE(dialog.button(TolmDialog::Next)->isEnabled());
}

TEST_F(FindDialogTest, TheOptionsTitleNamesTheOptionsInForceWhileConcealed)
{
  options(true, true, false);
  const std::unique_ptr<TextLogWidget> log = makeLog();
  FindDialog dialog(log.get());
  DisclosureWidget *header = dialog.disclosurePanel()->disclosureWidget();
  ASSERT_TRUE(header->isConcealed());
  EXPECT_EQ(header->label()->text(), "Fin&d options: match case, regexp");
  const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
  ASSERT_EQ(boxes.size(), 3);
  header->reveal();
  dialog.toggleExtension();
  EXPECT_EQ(header->label()->text(), "Fin&d options:");
  for (QCheckBox *box : boxes)
    if (box->text() == "Match &whole word only")
      box->setChecked(true);
  EXPECT_TRUE(booleanSetting(*settings_, "Text Editor/Find/Match Whole Word")) << "a box writes its setting";
  dialog.findField()->setEditText("compiling");
  dialog.show();
  QApplication::processEvents();
  dialog.grab().save(screensDirectory() + "/find-dialog.png");
}

TEST_F(FindDialogTest, TheFindFieldsShortcutMenusInsertAtTheCursor)
{
  options(false, false, false);
  FindStringComboBox find(nullptr, "find-field:flat");
  ReplaceStringComboBox replace;
  EXPECT_FALSE(find.shortcutButton()->isVisibleTo(&find)) << "no shortcuts without regular expressions";
  setBooleanSetting(*settings_, "Text Editor/Find/Use RegExp", true);
  EXPECT_TRUE(find.shortcutButton()->isVisibleTo(&find));
  EXPECT_TRUE(replace.shortcutButton()->isVisibleTo(&replace));
  EXPECT_TRUE(find.shortcutButton()->autoRaise());
  EXPECT_FALSE(replace.shortcutButton()->autoRaise());

  std::unique_ptr<TolmPopupMenu> menu(find.makeShortcutMenu());
  int separators = 0, entries = 0;
  for (QAction *a : menu->actions())
    (a->isSeparator() ? separators : entries)++;
  EXPECT_EQ(separators, 3);
  EXPECT_EQ(entries, 22);
  menu.reset(replace.makeShortcutMenu());
  EXPECT_EQ(menu->actions().size(), 10);
  EXPECT_EQ(menu->actions().first()->text(), "Entire Match");
  EXPECT_EQ(menu->actions().last()->text(), "Captured Text 9");

  // Each entry by its text: what the field holds after it is chosen in the
  // middle of "ab" and where the cursor is then.
  struct Case
  {
    const char *entry;
    const char *text;
    int cursor;
  } cases[] = {
      {"Digit Character", "a\\db", 3},   {"Character in Range", "a[]b", 2}, {"Character Not in Range", "a[^]b", 3},
      {"Positive Lookahead", "a(?=)b", 4}, {"n Matches", "a{}b", 2},      {"At Least n Matches", "a{,}b", 2},
      {"At Most n Matches", "a{,}b", 3},   {"Capture Text", "a()b", 2},   {"Word Boundry", "a\\bb", 3},
  };
  const QList<RegexpMenuItem> table = FindStringComboBox::findTable();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    int index = -1;
    for (int i = 0; i < table.size(); ++i)
      if (table[i].menuText == QLatin1String(c.entry))
        index = i;
    ASSERT_GE(index, 0);
    find.setCurrentText("ab");
    QLineEdit *edit = find.comboBox()->lineEdit();
    edit->setCursorPosition(1);
    find.shortcutSelected(index);
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(edit->cursorPosition(), c.cursor);
  }
  // A selection is replaced, as typing would.
  replace.setCurrentText("xyz");
  QLineEdit *edit = replace.comboBox()->lineEdit();
  edit->setSelection(1, 1);
  replace.shortcutSelected(3); // "Captured Text 3"
  EXPECT_EQ(edit->text(), "x\\3z");
  // The replace field keeps an empty text in its history; the find field does not.
  replace.setCurrentText(QString());
  replace.addCurrentTextToHistory();
  find.setCurrentText(QString());
  find.addCurrentTextToHistory();
  EXPECT_EQ(historyEntries(*settings_, "Text Editor/Replace/History", true), QStringList{QString()});
  EXPECT_TRUE(historyEntries(*settings_, "Text Editor/Find/History", false).isEmpty());
}
