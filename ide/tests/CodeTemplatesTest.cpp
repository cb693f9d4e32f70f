// The shipped code templates: offered in the suggestion popup once their
// key has been typed, and listed in Edit > Insert Template; either way the
// template goes into the editor at the caret, its later lines indented to
// the caret's column and the caret where the template's "|" stands.
#include "ClangDLL.h"
#include "ClangInterface.h"
#include "CodeBufferPosition.h"
#include "CodeEditDocument.h"
#include "IdeTestSupport.h"
#include "OptionsDialogDriver.h"
#include "Path.h"
#include "SuggestionPopup.h"
#include "TolmCodeEdit.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CodeTemplates : public SampleSolutionTest
{
protected:
  TolmCodeEdit *open(const char *name, const QByteArray &text)
  {
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return nullptr;
    f.write(text);
    f.close();
    TolmCodeEdit *edit = window_->openTextFile(Path(file(name)));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000))
      return nullptr;
    return edit;
  }
  bool options(const QList<QPair<QString, QString>> &changes)
  {
    const bool done = changeInOptionsDialog(command("ToolOptions"), changes);
    QApplication::processEvents();
    return done;
  }
};

// The action of the menu bar with that text, below the menus of the path.
QAction *menuAction(QMenuBar *bar, const QStringList &menus, const QString &text)
{
  QList<QAction *> actions = bar->actions();
  for (const QString &title : menus) {
    QMenu *next = nullptr;
    for (QAction *a : actions)
      if (a->menu() && a->text().trimmed() == title)
        next = a->menu();
    if (!next)
      return nullptr;
    emit next->aboutToShow();
    actions = next->actions();
  }
  for (QAction *a : actions)
    if (a->text() == text)
      return a;
  return nullptr;
}

} // namespace

// Typed keys offer the template named for them; Return puts it in.  The
// expected texts follow the expansion rule: the typed key replaced, later
// lines indented by the column the key started at, the caret at the "|".
TEST_F(CodeTemplates, ATypedKeyOffersItsTemplateAndReturnExpandsIt)
{
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  struct Reset
  {
    ~Reset() { clangBridge = nullptr; }
  } reset;
  TolmCodeEdit *edit = open("typed.c", "int x;\n\n");
  ASSERT_NE(edit, nullptr);
  const struct
  {
    const char *suggestions, *characters, *typed, *offered;
    QString text; // after Return, when offered
    int line, column;
  } cases[] = {
    {"Yes", "2", "fo", "for loop", "int x;\n  for (;;)\n  {\n  }\n", 1, 7},
    {"Yes", "3", "whi", "while loop", "int x;\n  while ()\n  {\n  }\n", 1, 9},
    {"Yes", "3", "mai", "main function", "int x;\n  int main(void)\n  {\n    \n    return 0;\n  }\n", 3, 4},
    {"Yes", "4", "swi", "switch statement", QString(), 0, 0},
    {"No", "2", "fo", "for loop", QString(), 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.suggestions) + " " + c.characters + " " + c.typed);
    ASSERT_TRUE(options({{"Text Editor/Template Suggestions", c.suggestions},
                         {"Text Editor/Template Suggestions Characters", c.characters}}));
    edit->document()->clearSelection();
    edit->document()->setCaret(1, 0);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("  ") + c.typed);
    command("EditShowSuggestions")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->completionRequested(); }, 60000));
    QListWidgetItem *offered = nullptr;
    if (SuggestionPopup *popup = SuggestionPopup::current())
      for (int i = 0; i < popup->suggestionsList()->count(); ++i)
        if (popup->suggestionsList()->item(i)->text().trimmed() == QLatin1String(c.offered))
          offered = popup->suggestionsList()->item(i);
    if (c.text.isNull()) {
      EXPECT_EQ(offered, nullptr);
    } else {
      ASSERT_NE(offered, nullptr);
      SuggestionPopup::current()->suggestionsList()->setCurrentItem(offered);
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_EQ(edit->text(), c.text);
      EXPECT_EQ(edit->document()->caret(), CodeBufferPosition(c.line, c.column));
    }
    SuggestionPopup::closePopup();
    while (edit->document()->isModified())
      edit->undo();
    ASSERT_EQ(edit->text(), QStringLiteral("int x;\n\n"));
  }
}

// Edit > Insert Template lists the shipped templates with their keys; the
// chosen one goes in at the caret of the current editor, a selection is
// dropped (not replaced), and one Undo takes the whole template out.
TEST_F(CodeTemplates, TheInsertTemplateMenuExpandsAtTheCaretOfTheCurrentEditor)
{
  const QByteArray original = "int x;\n    \n";
  TolmCodeEdit *edit = open("menu.c", original);
  ASSERT_NE(edit, nullptr);
  const QString arrow(QChar(0x21E5));
  const struct
  {
    const char *item, *key;
    QString text;
    int line, column;
  } cases[] = {
    {"while loop", "while", "int x;\n    while ()\n    {\n    }\n", 1, 11},
    {"do loop", "do", "int x;\n    do\n    {\n      \n    } while ();\n", 3, 6},
    {"include file", "#inc", "int x;\n    #include \"\"\n", 1, 14},
    {"header guard", "#ifndef", "int x;\n    #ifndef \n    #define \n    #endif\n", 1, 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.item);
    QAction *item = menuAction(window_->menuBar(), {"&Edit", "&Insert Template"},
                               QString::fromLatin1(c.item) + arrow + QString::fromLatin1(c.key));
    ASSERT_NE(item, nullptr);
    // The four blanks of the second line selected, the caret after them.
    edit->document()->setSelection(CodeBufferPosition(1, 0), CodeBufferPosition(1, 4));
    edit->document()->setCaret(1, 4);
    item->trigger();
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(edit->document()->caret(), CodeBufferPosition(c.line, c.column));
    EXPECT_FALSE(edit->document()->hasSelection());
    edit->undo();
    EXPECT_EQ(edit->text(), QString::fromLatin1(original));
  }
}
