// The editor commands of the Edit menu as a user runs them from the main
// window's menu bar with a C source open: the HTML mark-up submenu, the
// text size entries, the tab size entries and Select Block.
#include "CodeEditDocument.h"
#include "IdeTestSupport.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EditMenuEditorCommands : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    window_->show();
    edit_ = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(file("main.c"))));
    ASSERT_NE(edit_, nullptr);
    window_->activateWindow();
    edit_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }, 30000));
    window_->updateGUI();
  }

  // The entry of the Edit menu (or one of its submenus) that runs the
  // command, the menus filled as they are when they open; null when the
  // menu does not hold it.
  QAction *editMenuEntry(const char *name) const
  {
    QMenu *edit = nullptr;
    for (QAction *a : window_->menuBar()->actions())
      if (a->menu() && a->text().remove('&').trimmed() == QLatin1String("Edit"))
        edit = a->menu();
    if (!edit)
      return nullptr;

    QList<QMenu *> menus{edit};
    while (!menus.isEmpty()) {
      QMenu *menu = menus.takeFirst();
      Q_EMIT menu->aboutToShow();
      for (QAction *a : menu->actions()) {
        if (a->menu())
          menus << a->menu();
        else if (a->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String(name))
          return a;
      }
    }
    return nullptr;
  }

  // Runs the Edit menu's entry as a click on it does.
  void run(const char *name)
  {
    window_->updateGUI();
    QAction *entry = editMenuEntry(name);
    ASSERT_NE(entry, nullptr) << name << " is in no Edit menu";
    ASSERT_TRUE(entry->isEnabled()) << name;
    entry->trigger();
  }

  CodeEditDocument *document() const { return edit_->document(); }
  QString line(int n) const { return document()->text().split('\n').value(n); }
  void select(int line, int from, int to)
  {
    document()->setSelection(CodeBufferPosition(line, from), CodeBufferPosition(line, to));
  }

  TolmCodeEdit *edit_ = nullptr;
};

// The element names are those of HTML: each command wraps the selection in
// its element.
TEST_F(EditMenuEditorCommands, TheHTMLSubmenuWrapsTheSelectionInItsElement)
{
  const struct
  {
    const char *command, *element;
  } cases[] = {
    {"HTMLBold", "b"},          {"HTMLItalic", "i"},       {"HTMLUnderline", "u"},
    {"HTMLSuperscript", "sup"}, {"HTMLSubscript", "sub"},  {"HTMLBulletList", "ul"},
    {"HTMLNumberedList", "ol"}, {"HTMLListItem", "li"},    {"HTMLHeading1", "h1"},
    {"HTMLHeading2", "h2"},     {"HTMLHeading3", "h3"},    {"HTMLHeading4", "h4"},
    {"HTMLHeading5", "h5"},     {"HTMLHeading6", "h6"},
  };
  for (const auto &c : cases) {
    edit_->setText(QStringLiteral("a word here\n"));
    select(0, 2, 6);
    run(c.command);
    const QString e = QString::fromLatin1(c.element);
    EXPECT_EQ(line(0), "a <" + e + ">word</" + e + "> here") << c.command;
    EXPECT_EQ(document()->selectedText(), "word") << c.command;
    // One undo step takes the whole mark-up away.
    edit_->undo();
    EXPECT_EQ(line(0), "a word here") << c.command;
  }
}

TEST_F(EditMenuEditorCommands, AHeadingWithoutSelectionLeavesTheCaretBetweenItsTags)
{
  edit_->setText(QStringLiteral("x\n"));
  document()->clearSelection();
  document()->setCaret(0, 1);
  run("HTMLHeading3");
  EXPECT_EQ(line(0), "x<h3></h3>");
  EXPECT_EQ(document()->caret(), CodeBufferPosition(0, 5));
  EXPECT_FALSE(document()->hasSelection());
}

TEST_F(EditMenuEditorCommands, HorizontalLineGoesInAtTheCaretAndKeepsTheSelectedText)
{
  edit_->setText(QStringLiteral("a word here\n"));
  select(0, 2, 6); // the caret follows the selection to its end
  run("HTMLHorizontalLine");
  EXPECT_EQ(line(0), "a word<hr/> here");
  EXPECT_FALSE(document()->hasSelection());
  edit_->undo();
  EXPECT_EQ(line(0), "a word here");
}

TEST_F(EditMenuEditorCommands, RestoreTextSizeGoesBackToTheSettingsFontAfterAChange)
{
  const QFont normal = edit_->font();
  ASSERT_GT(normal.pointSize(), 6);
  run("EditIncreaseTextSize");
  run("EditIncreaseTextSize");
  EXPECT_EQ(edit_->font().pointSize(), normal.pointSize() + 2);
  run("EditDecreaseTextSize");
  EXPECT_EQ(edit_->font().pointSize(), normal.pointSize() + 1);
  run("EditRestoreTextSize");
  EXPECT_EQ(edit_->font().pointSize(), normal.pointSize());
  EXPECT_EQ(edit_->font().family(), normal.family());
  EXPECT_EQ(edit_->fontMetrics().height(), QFontMetrics(normal).height());
}

TEST_F(EditMenuEditorCommands, TheTabSizeEntriesWidenAndNarrowATabWithinTwoToSixteen)
{
  edit_->setText(QStringLiteral("\tx\n"));
  edit_->setTabSize(4);
  // A tab runs to the next multiple of the tab size: 'x' after one tab
  // stands at the tab size's column, that many character widths in.
  run("EditIncreaseTabSize");
  EXPECT_EQ(edit_->tabSize(), 5);
  EXPECT_EQ(edit_->visualColumn(0, 1), 5);
  run("EditDecreaseTabSize");
  run("EditDecreaseTabSize");
  EXPECT_EQ(edit_->visualColumn(0, 1), 3);
  const struct
  {
    int from;
    const char *command;
    int to;
  } edges[] = {
    {16, "EditIncreaseTabSize", 16}, {15, "EditIncreaseTabSize", 16},
    {2, "EditDecreaseTabSize", 2},   {3, "EditDecreaseTabSize", 2},
  };
  for (const auto &e : edges) {
    edit_->setTabSize(e.from);
    run(e.command);
    EXPECT_EQ(edit_->tabSize(), e.to) << e.command << " from " << e.from;
    EXPECT_EQ(edit_->visualColumn(0, 1), e.to) << e.command << " from " << e.from;
  }
}

TEST_F(EditMenuEditorCommands, SelectBlockSelectsTheInnermostBraceBlockAroundTheCaret)
{
  const struct
  {
    const char *text;
    CodeBufferPosition caret, anchor, end;
  } cases[] = {
    // After 'c' the inner block is closed before the caret: the outer one.
    {"{ a { b } c }", {0, 11}, {0, 0}, {0, 13}},
    // Inside the inner block.
    {"{ a { b } c }", {0, 7}, {0, 4}, {0, 9}},
    // Over lines, the caret ending after the closing brace.
    {"int f()\n{\n  if (x) { y(); }\n  z();\n}\n", {3, 2}, {1, 0}, {4, 1}},
  };
  for (const auto &c : cases) {
    edit_->setText(QString::fromLatin1(c.text));
    document()->clearSelection();
    document()->setCaret(c.caret.line, c.caret.column);
    run("EditSelectBlock");
    ASSERT_TRUE(document()->hasSelection()) << c.text;
    EXPECT_EQ(document()->selection().anchor, c.anchor) << c.text;
    EXPECT_EQ(document()->selection().caret, c.end) << c.text;
    EXPECT_EQ(document()->caret(), c.end) << c.text;
  }
}

TEST_F(EditMenuEditorCommands, SelectBlockWithNoBraceToTheLeftEndsAtTheStart)
{
  edit_->setText(QStringLiteral("int a;\nint b; }\n"));
  document()->clearSelection();
  document()->setCaret(1, 5);
  run("EditSelectBlock");
  EXPECT_EQ(document()->caret(), CodeBufferPosition(0, 0));
  EXPECT_EQ(document()->selectedText(), QString());
  // A selection made before stays when there is no block.
  select(1, 0, 3);
  run("EditSelectBlock");
  EXPECT_EQ(document()->selectedText(), "int");
  // A brace that is never closed makes no block either.
  edit_->setText(QStringLiteral("int f() {\n  x;\n"));
  document()->clearSelection();
  document()->setCaret(1, 3);
  run("EditSelectBlock");
  EXPECT_EQ(document()->caret(), CodeBufferPosition(0, 0));
  EXPECT_EQ(document()->selectedText(), QString());
}

} // namespace
