// The editing commands through the keyboard and the editor's slots on an
// offscreen display: text, caret, selection and undo steps; keystroke
// recording and playback; the clipboard commands; find, replace and the
// find dialog, with pictures of the dialog and of an editor showing matches.

#include "ClipboardRing.h"
#include "CodeEdit.h"
#include "CodeEditFindDialog.h"
#include "CodeEditFindIncrementalDialog.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "DisclosurePanel.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "FrameHelpers.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QApplication *application() { return testApplication(); }
QString screens() { return screensDirectory(); }

// Drops the callback it is given, so a change to a setting never leads to a delayed save during a
// test.
struct NoSave : EnvironmentSettings::SaveScheduler {
  void start(int, std::function<void()>) override {}
};

// A settings object of its own for the find settings and histories.
struct TestSettings {
  QTemporaryDir root;
  std::unique_ptr<EnvironmentSettings> settings;
  TestSettings() {
    // The root directory is set before the settings object is made, and the destructor puts it
    // back only after that object is gone. The object therefore never outlives the temporary
    // directory it was made for.
    EnvironmentSettings::setRootUserDirectory(root.path());
    settings = std::make_unique<EnvironmentSettings>(new NoSave);
    settings->setSaveEnabled(false);
    settings->defineSettings();
  }
  ~TestSettings() {
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(QString());
  }
  // Values are given as text, so switches are set with "Yes" and "No".
  void set(const char *key, const QString &v) { settings->setValue(settings->option(key), v); }
};

struct Editor {
  // Has to stay above edit: members are initialised in the order they are declared, and a widget
  // can't be built before the application exists.
  QApplication *app = application();
  CodeEdit edit;
  explicit Editor(const QString &text = QString(), int w = 640, int h = 320) {
    edit.resize(w, h);
    edit.setText(text);
    edit.show();
    edit.setFocus();
    // Lets the show and focus events arrive before a test sends its first key.
    QApplication::processEvents();
  }
  CodeEditDocument &doc() { return *edit.document(); }
};

// Both numbers count from 0, and the column counts characters, not cells: after a tab typed in
// front of "x" the caret is at {0, 1}.
struct Pos {
  int line, column;
};

// One row: the text and caret (and selection) before, what is done, and
// the text, caret and selection after; then undo steps back to the start.
struct Row {
  const char *name;
  const char *before;
  Pos caret;
  Pos anchor; // line -1: no selection (the caret is the selection's end otherwise)
  std::function<void(Editor &)> act;
  const char *after;
  Pos caretAfter;
  Pos selFirst; // line -1: no selection afterwards
  Pos selLast;
  // The size the undo list must have after the action, and also the number of Ctrl+Z presses that
  // must bring the old text back. It is 0 for rows that only move or select.
  int undoSteps;
};

void key(Editor &e, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&e.edit, k, m); }

} // namespace

TEST(CodeEditCommandKeys, TextCaretSelectionAndUndoSteps) {
  const Row rows[] = {
      {"Tab indents to the next stop", "x", {0, 0}, {-1, 0}, [](Editor &e) { key(e, Qt::Key_Tab); }, "\tx", {0, 1},
       {-1, 0}, {0, 0}, 1},
      {"Tab over lines skips #-lines", "a\n#if X\nb", {2, 1}, {0, 0}, [](Editor &e) { key(e, Qt::Key_Tab); },
       "\ta\n#if X\n\tb", {2, 2}, {0, 0}, {2, 2}, 1},
      {"Shift+Tab outdents the lines", "\ta\n\tb", {1, 2}, {0, 0}, [](Editor &e) { key(e, Qt::Key_Backtab, Qt::ShiftModifier); },
       "a\nb", {1, 1}, {0, 0}, {1, 1}, 1},
      {"Alt+Shift+Right indents the line", "int x;", {0, 2}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier); }, "\tint x;", {0, 6}, {-1, 0}, {0, 0}, 1},
      {"Alt+Shift+Left outdents the line", "\t\tint x;", {0, 4}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier); }, "\tint x;", {0, 0}, {-1, 0}, {0, 0}, 1},
      {"Shift+Return opens a line below", "abc\ndef", {0, 1}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Return, Qt::ShiftModifier); }, "abc\n\ndef", {1, 0}, {-1, 0}, {0, 0}, 1},
      {"Ctrl+Shift+Return opens a line above", "abc\ndef", {1, 2}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier); }, "abc\n\ndef", {1, 0}, {-1, 0},
       {0, 0}, 1},
      {"Ctrl+Return breaks and stays", "abcdef", {0, 3}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Return, Qt::ControlModifier); }, "abc\ndef", {0, 3}, {-1, 0}, {0, 0}, 1},
      {"Ctrl+Backspace deletes the word left", "foo barbaz", {0, 10}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Backspace, Qt::ControlModifier); }, "foo ", {0, 4}, {-1, 0}, {0, 0}, 1},
      {"Ctrl+Delete deletes the word right", "foo bar", {0, 0}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Delete, Qt::ControlModifier); }, "bar", {0, 0}, {-1, 0}, {0, 0}, 1},
      {"Ctrl+X without a selection cuts the line", "one\ntwo\nthree", {1, 1}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_X, Qt::ControlModifier); }, "one\nthree", {1, 0}, {-1, 0}, {0, 0}, 1},
      {"Shift+Delete cuts the selection", "abcdef", {0, 4}, {0, 1},
       [](Editor &e) { key(e, Qt::Key_Delete, Qt::ShiftModifier); }, "aef", {0, 1}, {-1, 0}, {0, 0}, 1},
      {"Ctrl+V pastes CR LF as line feeds", "ab", {0, 1}, {-1, 0},
       [](Editor &e) {
         // CR LF and a lone CR each become one line feed. Pasted between a and b this gives the
         // lines "a1", "2" and "3b", with the caret behind the 3 at {2, 1}.
         QApplication::clipboard()->setText("1\r\n2\r3");
         key(e, Qt::Key_V, Qt::ControlModifier);
       },
       "a1\n2\n3b", {2, 1}, {-1, 0}, {0, 0}, 1},
      {"Ctrl+Shift+; lines up columns", "a bb c\nddd e", {1, 5}, {0, 0},
       [](Editor &e) { key(e, Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier); }, "a   bb c \nddd e  ", {1, 7},
       {0, 0}, {1, 7}, 1},
      {"F3 finds the history's head", "ab\nxab ab", {0, 0}, {-1, 0},
       [](Editor &e) {
         // A row gets only the editor, so it reaches the settings through instance(). The matches
         // start at {0, 0}, {1, 1} and {1, 4}. Two presses end on the second one, which means that
         // the first press takes the match right at the caret.
         addHistoryEntry(*EnvironmentSettings::instance(), "Text Editor/Find/History", "ab", false);
         key(e, Qt::Key_F3);
         key(e, Qt::Key_F3);
       },
       "ab\nxab ab", {1, 3}, {1, 1}, {1, 3}, 0},
      {"Ctrl+F3 finds the word at the caret", "foo x foo", {0, 1}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_F3, Qt::ControlModifier); }, "foo x foo", {0, 9}, {0, 6}, {0, 9}, 0},
      {"sort the selected lines", "c\nb\na\nz", {3, 0}, {0, 0}, [](Editor &e) { e.edit.sortAscending(); },
       "a\nb\nc\nz", {3, 0}, {0, 0}, {3, 0}, 1},
      {"untabify the caret line", "\tx\ty", {0, 2}, {-1, 0}, [](Editor &e) { e.edit.untabify(); }, "    x   y", {0, 5},
       {-1, 0}, {0, 0}, 1},
      {"comment the caret line", "x = 1;", {0, 1}, {-1, 0}, [](Editor &e) { e.edit.commentSelection(); }, "//x = 1;",
       {0, 3}, {-1, 0}, {0, 0}, 1},
      {"upper case of the word at the caret", "my word", {0, 4}, {-1, 0}, [](Editor &e) { e.edit.uppercase(); }, "my WORD",
       {0, 7}, {0, 3}, {0, 7}, 1},
      {"surround the word", "abc", {0, 1}, {-1, 0}, [](Editor &e) { e.edit.surround("(", ")"); }, "(abc)", {0, 2}, {-1, 0},
       {0, 0}, 1},
      {"Ctrl+G goes to the line typed", "a\n  b\nc", {0, 0}, {-1, 0},
       [](Editor &e) {
         const CodeEdit::DialogRunner previous = CodeEdit::setDialogRunner([](QDialog *d) {
           auto *input = static_cast<QInputDialog *>(d);
           EXPECT_EQ(input->windowTitle(), QStringLiteral("Go To Line"));
           EXPECT_EQ(input->labelText(), QStringLiteral("Enter line number"));
           EXPECT_EQ(input->intMaximum(), 4);
           input->setIntValue(2);
           return int(QDialog::Accepted);
         });
         key(e, Qt::Key_G, Qt::ControlModifier);
         // The runner is shared by all editors, so the earlier one has to be put back or later
         // dialogs would end up in this lambda.
         CodeEdit::setDialogRunner(previous);
       },
       "a\n  b\nc", {1, 2}, {-1, 0}, {0, 0}, 0},
      {"a repeat count deletes three characters", "abcdef", {0, 0}, {-1, 0},
       [](Editor &e) {
         // The count holds for one command only. The first Delete removes "abc" as three undo
         // steps, the second just "d" as one more, which makes 4 steps and leaves "ef".
         e.edit.setArgument3();
         key(e, Qt::Key_Delete);
         key(e, Qt::Key_Delete);
       },
       "ef", {0, 0}, {-1, 0}, {0, 0}, 4},
      {"a second argument replaces the first", "abcdef", {0, 0}, {-1, 0},
       [](Editor &e) {
         // The later argument wins and the two are not added up: two characters go, not five.
         e.edit.setArgument3();
         e.edit.setArgument2();
         key(e, Qt::Key_Delete);
       },
       "cdef", {0, 0}, {-1, 0}, {0, 0}, 2},
      {"argument 0 resets the count", "abcdef", {0, 0}, {-1, 0},
       [](Editor &e) {
         // With the count back at 0, Delete works as usual and takes a single character.
         e.edit.setArgument3();
         e.edit.setArgument0();
         key(e, Qt::Key_Delete);
       },
       "bcdef", {0, 0}, {-1, 0}, {0, 0}, 1},
      {"digits extend the count", "abcdefghijklmnop", {0, 0}, {-1, 0},
       [](Editor &e) {
         // The digit typed after an argument extends the number instead of going into the text: 1
         // and then 2 make 12, so Right moves to column 12 and the undo list stays empty.
         e.edit.setArgument1();
         QTest::keyClicks(&e.edit, "2");
         key(e, Qt::Key_Right);
       },
       "abcdefghijklmnop", {0, 12}, {-1, 0}, {0, 0}, 0},
      {"/ over a selection comments its lines", "a\nb", {1, 1}, {0, 0},
       [](Editor &e) { QTest::keyClicks(&e.edit, "/"); }, "//a\n//b", {1, 3}, {0, 0}, {1, 3}, 1},
      {"( over a selection surrounds it", "x = a + b;", {0, 9}, {0, 4},
       [](Editor &e) { QTest::keyClicks(&e.edit, "("); }, "x = (a + b);", {0, 10}, {-1, 0}, {0, 0}, 1},
      {"Shift+Ctrl+Space types a middle dot", "ab", {0, 1}, {-1, 0},
       [](Editor &e) { key(e, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier); }, "a\u00B7b", {0, 2}, {-1, 0},
       {0, 0}, 1},
      {"cast the selection", "y = x;", {0, 5}, {0, 4}, [](Editor &e) { e.edit.cast("int"); }, "y = (int)(x);", {0, 12},
       {-1, 0}, {0, 0}, 1},
  };
  // One settings object and one clipboard serve all rows, so the find history written by the F3
  // row is still there for the rows after it. Only the editor is new for each row.
  TestSettings settings;
  for (const Row &row : rows) {
    Editor e(QString::fromUtf8(row.before));
    // The selection is made from the anchor to the caret, so the caret ends up at the end that the
    // row names as its caret.
    if (row.anchor.line >= 0)
      e.doc().setSelection(CodeBufferPosition(row.anchor.line, row.anchor.column),
                           CodeBufferPosition(row.caret.line, row.caret.column));
    else
      e.doc().setCaret(row.caret.line, row.caret.column);
    row.act(e);
    EXPECT_EQ(e.edit.text(), QString::fromUtf8(row.after)) << row.name;
    EXPECT_EQ(e.doc().caret(), CodeBufferPosition(row.caretAfter.line, row.caretAfter.column)) << row.name;
    EXPECT_EQ(e.doc().hasSelection(), row.selFirst.line >= 0) << row.name;
    // A missing selection has already been reported above, so its ends are compared only when
    // there is one.
    if (row.selFirst.line >= 0 && e.doc().hasSelection()) {
      EXPECT_EQ(e.doc().selection().first(), CodeBufferPosition(row.selFirst.line, row.selFirst.column)) << row.name;
      EXPECT_EQ(e.doc().selection().last(), CodeBufferPosition(row.selLast.line, row.selLast.column)) << row.name;
    }
    // The size is taken before undoing. Edits merged into too few steps or split into too many
    // show up here, even if the text is right.
    EXPECT_EQ(e.doc().undoList().size(), row.undoSteps) << row.name;
    for (int i = 0; i < row.undoSteps; ++i) key(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.edit.text(), QString::fromUtf8(row.before)) << row.name << " after undo";
  }
}

// Setting an argument says so; argument 0 only resets the count.
TEST(CodeEditArguments, EachArgumentIsShownAndZeroSaysNothing) {
  Editor e;
  QStringList shown;
  QObject::connect(&e.edit, &CodeEdit::message, [&](const QString &text) { shown << text; });
  e.edit.setArgument4();
  EXPECT_EQ(e.edit.count(), 4);
  e.edit.setArgument9();
  EXPECT_EQ(e.edit.count(), 9);
  e.edit.setArgument0();
  EXPECT_EQ(e.edit.count(), 0);
  // The comparison covers the whole list, so a message for argument 0 would fail it as a third
  // entry.
  EXPECT_EQ(shown, (QStringList{"Argument: 4", "Argument: 9"}));
}

TEST(CodeEditRecording, PlaybackRepeatsTypedTextAndCommands) {
  Editor e;
  // The recorder is static and shared by all editors, so anything an earlier test left in it has
  // to go before recording starts.
  MacroRecorder::cancel();
  MacroRecorder::start();
  QTest::keyClicks(&e.edit, "abc");
  key(e, Qt::Key_Left);
  QTest::keyClicks(&e.edit, "X");
  e.edit.selectAll(); // records nothing
  e.doc().clearSelection();
  // Puts the caret behind "abXc" after selectAll() and clearSelection() have disturbed it. The
  // call goes to the document, past the editor's commands, and is not recorded.
  e.doc().setCaret(0, 4);
  MacroRecorder::pause();
  QTest::keyClicks(&e.edit, "ignored");
  MacroRecorder::resume();
  MacroRecorder::stop();
  EXPECT_EQ(e.edit.text(), QStringLiteral("abXcignored"));
  const MacroRecorder::Macro macro = MacroRecorder::macro();
  // The five items are a, b and c one by one, the Left key, and X. selectAll(), the direct
  // document calls and the text typed during the pause add nothing. The size must hold before
  // items 3 and 4 are read, hence the ASSERT.
  ASSERT_EQ(macro.size(), 5);
  EXPECT_EQ(macro[3].first, 48);
  EXPECT_EQ(macro[4], qMakePair(125, QString("X")));

  Editor other;
  other.edit.playRecording();
  EXPECT_EQ(other.edit.text(), QStringLiteral("abXc"));
  // Playback types abc, steps left to column 2 and types X, which leaves the caret at 3. The
  // recorded editor's later move to column 4 is not part of the macro.
  EXPECT_EQ(other.doc().caret(), CodeBufferPosition(0, 3));
  // While recording, playback does nothing.
  Editor third;
  MacroRecorder::start();
  third.edit.playRecording();
  EXPECT_EQ(third.edit.text(), QString());
  MacroRecorder::cancel();
  // Commands recorded by code play back as commands.
  MacroRecorder::start();
  Editor cmd("b\na");
  cmd.doc().setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 1));
  cmd.edit.sortAscending();
  cmd.edit.commentSelection();
  MacroRecorder::stop();
  Editor replay("z\ny");
  // The replay editor gets the same selection by hand, since both commands work on the selected
  // lines. "z" and "y" are sorted to "y" and "z" first, and then each line is commented, so the
  // order of the two commands shows in the result.
  replay.doc().setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 1));
  replay.edit.playRecording();
  EXPECT_EQ(replay.edit.text(), QStringLiteral("//y\n//z"));
  MacroRecorder::cancel();
}

// The caret moves the key handler makes without a slot (Home, Page Up and
// Down, the Shift and Control+Shift forms) are recorded too: a key, then
// typing, played into another editor gives what the keys typed there give.
TEST(CodeEditRecording, KeyMovesWithoutASlotPlayBackLikeTheKeys) {
  const QString text = QStringLiteral("    alpha beta\ngamma delta\n  epsilon\nzeta\neta\ntheta\n");
  const struct {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } rows[] = {
      {"Home", Qt::Key_Home, Qt::NoModifier},
      {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier},
      {"Shift+End", Qt::Key_End, Qt::ShiftModifier},
      {"Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier},
      {"Shift+Page Up", Qt::Key_PageUp, Qt::ShiftModifier},
      {"Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier},
  };
  // From the middle of the third line's word, twice (Home toggles).
  auto keys = [](Editor &e, Qt::Key k, Qt::KeyboardModifiers m) {
    // The # typed after each move leaves a mark in the text where the move ended. A wrong move
    // therefore shows when the texts are compared, not only in the final caret.
    for (int i = 0; i < 2; ++i) {
      QTest::keyClick(&e.edit, k, m);
      QTest::keyClicks(&e.edit, "#");
    }
  };
  for (const auto &row : rows) {
    // Three editors start alike: one is recorded, one gets the keys without a recording, and one
    // gets the playback. The second is the reference for the other two. A height of 60 instead of
    // the usual 320 keeps a page short for the page keys.
    Editor recorded(text, 640, 60), direct(text, 640, 60), played(text, 640, 60);
    for (Editor *e : {&recorded, &direct, &played}) e->doc().setCaret(2, 5);
    MacroRecorder::cancel();
    MacroRecorder::start();
    keys(recorded, row.key, row.mods);
    MacroRecorder::stop();
    keys(direct, row.key, row.mods);
    EXPECT_EQ(recorded.edit.text(), direct.edit.text()) << row.name;
    // Guards against an empty success: if the keys did nothing at all, the three texts would be
    // equal as well.
    EXPECT_NE(direct.edit.text(), text) << row.name;
    played.edit.playRecording();
    EXPECT_EQ(played.edit.text(), direct.edit.text()) << row.name;
    EXPECT_EQ(played.doc().caret(), direct.doc().caret()) << row.name;
  }
  MacroRecorder::cancel();
}

TEST(CodeEditClipboard, CutCopyAppendBlankLinesAndTheRing) {
  TestSettings settings;
  Editor e("a\nb\n   \nlast");
  QClipboard *clip = QApplication::clipboard();
  QSignalSpy cuts(&e.edit, &CodeEdit::textCut);
  QSignalSpy copies(&e.edit, &CodeEdit::textCopied);
  QSignalSpy messages(&e.edit, &CodeEdit::message);
  // Gives the append something to add to. The selected "b" is joined on without a separator, so
  // the clipboard then holds "ab".
  clip->setText("a");
  e.doc().setSelection(CodeBufferPosition(1, 0), CodeBufferPosition(1, 1));
  e.edit.copyAppend();
  EXPECT_EQ(clip->text(), QStringLiteral("ab"));
  EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("Selection appended to clipboard"));
  // A blank line with "Cut Blank Lines" off is neither cut nor put on the clipboard.
  CodeEdit::setCutBlankLines(false);
  e.doc().clearSelection();
  e.doc().setCaret(2, 1);
  // The count is taken just before the call, so the check after it shows that this cut sent no
  // textCut signal.
  const int cutsBefore = int(cuts.size());
  e.edit.cutLines();
  EXPECT_EQ(e.edit.text(), QStringLiteral("a\nb\n   \nlast"));
  EXPECT_EQ(clip->text(), QStringLiteral("ab"));
  EXPECT_EQ(cuts.size(), cutsBefore);
  CodeEdit::setCutBlankLines(true);
  e.edit.cutLines();
  EXPECT_EQ(e.edit.text(), QStringLiteral("a\nb\nlast"));
  EXPECT_EQ(clip->text(), QStringLiteral("   \n"));
  // The last line cut carries a line feed too.
  e.doc().setCaret(2, 2);
  e.edit.cutLines();
  EXPECT_EQ(clip->text(), QStringLiteral("last\n"));
  EXPECT_EQ(e.edit.text(), QStringLiteral("a\nb"));
  EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("Line cut to clipboard"));
  // Copy without a selection takes the caret line.
  e.doc().setCaret(0, 0);
  e.edit.copy();
  EXPECT_EQ(clip->text(), QStringLiteral("a\n"));
  EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("Line copied to clipboard"));
  EXPECT_EQ(copies.last().at(0).toString(), QStringLiteral("a\n"));
  // Marked lines.
  Editor m("0\n1\n2\n3");
  for (int line : {1, 3}) m.doc().buffer().setLineFlags(line, CodeEditBuffer::Bookmarked);
  m.edit.cutMarked();
  EXPECT_EQ(m.edit.text(), QStringLiteral("0\n2"));
  EXPECT_EQ(clip->text(), QStringLiteral("1\n3\n"));
  EXPECT_EQ(m.doc().caret(), CodeBufferPosition(0, 0));
  // Converting pastes.
  Editor p("");
  clip->setText("a */ b");
  p.edit.pasteAsComment();
  EXPECT_EQ(p.edit.text(), QStringLiteral("/*a ** b*/"));
  // The clipboard holds two quotes and one backslash. Each of the three gets a backslash in front,
  // and the whole is put in quotes, so that the literal stands for the same text. It goes in at
  // the caret, right behind the comment pasted before.
  clip->setText("say \"x\\\"");
  p.edit.pasteAsString();
  EXPECT_EQ(p.edit.text(), QStringLiteral("/*a ** b*/\"say \\\"x\\\\\\\"\""));
  // The ring: cycling replaces the pasted text by the next older item.
  ClipboardRing ring(settings.settings.get());
  for (const char *t : {"one", "two", "three"}) ring.addClipboardItem(t);
  CodeEdit::setClipboardRing(&ring);
  Editor r("");
  // With nothing pasted yet, the first call inserts the newest item, "three". The second replaces
  // it by "two" and leaves that selected.
  r.edit.cycleClipboardRing();
  EXPECT_EQ(r.edit.text(), QStringLiteral("three"));
  r.edit.cycleClipboardRing();
  EXPECT_EQ(r.edit.text(), QStringLiteral("two"));
  EXPECT_EQ(r.doc().selectedText(), QStringLiteral("two"));
  // Without a selection, pasteAll() adds to the text instead of replacing "two". The items follow
  // from oldest to newest, so "two" is followed by "one", "two" and "three".
  r.doc().clearSelection();
  r.edit.pasteAll();
  EXPECT_EQ(r.edit.text(), QStringLiteral("twoonetwothree"));
  // The editors share a plain pointer to the ring, which is a local of this test, so the pointer
  // must be cleared before the ring is destroyed.
  CodeEdit::setClipboardRing(nullptr);
}

TEST(CodeEditFindDialogs, ButtonsFollowTheFieldsAndTheSelection) {
  TestSettings settings;
  Editor e("alpha\nbeta alpha\ngamma\nalpha beta");
  // A selection over several lines puts the dialog in its "in selection" mode. There only "Replace
  // All" is offered, and the buttons that work on one match at a time stay disabled even with text
  // in the find field.
  e.doc().setSelection(CodeBufferPosition(0, 2), CodeBufferPosition(2, 3));
  CodeEditFindDialog replace(&e.edit, true, &e.edit);
  EXPECT_EQ(replace.windowTitle(), QStringLiteral("Replace in Selection"));
  // The box is used right after this, so the test must stop here if there is none.
  ASSERT_NE(replace.selectionBox(), nullptr);
  EXPECT_TRUE(replace.selectionBox()->isChecked());
  replace.findField()->setEditText("alpha");
  EXPECT_FALSE(replace.nextButton()->isEnabled());
  EXPECT_FALSE(replace.prevButton()->isEnabled());
  EXPECT_FALSE(replace.replaceButton()->isEnabled());
  EXPECT_TRUE(replace.replaceAllButton()->isEnabled());
  EXPECT_TRUE(replace.replaceAllButton()->isDefault());
  replace.findField()->setEditText("");
  EXPECT_FALSE(replace.replaceAllButton()->isEnabled());

  Editor one("word here");
  // The caret is inside "word" and nothing is selected, so the find field is filled with the word
  // around the caret.
  one.doc().setCaret(0, 2);
  CodeEditFindDialog find(&one.edit, false, &one.edit);
  EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
  EXPECT_EQ(find.findField()->currentText(), QStringLiteral("word"));
  EXPECT_TRUE(find.nextButton()->isEnabled());
  EXPECT_TRUE(find.markAllButton()->isEnabled());
  // A dialog made for finding only has no replace field, and the getter returns null.
  EXPECT_EQ(find.replaceField(), nullptr);
  // The option boxes write the settings at once.
  find.matchCaseBox()->setChecked(true);
  EXPECT_TRUE(booleanSetting(*settings.settings, "Text Editor/Find/Match Case"));
  // The concealed options panel names the options in force.
  DisclosureWidget *header = find.disclosurePanel()->disclosureWidget();
  ASSERT_TRUE(header->isConcealed());
  EXPECT_EQ(header->label()->text(), QStringLiteral("Fin&d options: match case"));
  find.matchCaseBox()->setChecked(false);
  EXPECT_EQ(header->label()->text(), QStringLiteral("Fin&d options:"));

  Editor ro("x");
  // The lock turns off just the buttons that would change the text; finding the next match still
  // works in a read-only document.
  ro.doc().setModState(CodeEditDocument::LockedReadOnly, true);
  CodeEditFindDialog locked(&ro.edit, true, &ro.edit);
  locked.findField()->setEditText("x");
  EXPECT_FALSE(locked.replaceButton()->isEnabled());
  EXPECT_FALSE(locked.replaceAllButton()->isEnabled());
  EXPECT_TRUE(locked.nextButton()->isEnabled());
}

TEST(CodeEditFindDialogs, ReplaceAllFromTheDialogAndPictures) {
  TestSettings settings;
  // Set before the dialog opens, because the search text used below is a regular expression with a
  // group.
  settings.set("Text Editor/Find/Use RegExp", "Yes");
  // The sample is a source file of the program itself. The checks below need it to contain
  // "FindParameters &params", so renaming that type there breaks this test.
  QFile source(QStringLiteral(MORVALEN_TEST_DATA "/../../../engine/editor/CodeEditSearch.cpp"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  Editor e(QString::fromUtf8(source.readAll()), 760, 420);
  QSignalSpy messages(&e.edit, &CodeEdit::message);
  e.doc().setCaret(0, 0);
  // The dialog as the user sees it, then "Replace All" with an empty field.
  const CodeEdit::DialogRunner previous = CodeEdit::setDialogRunner([&](QDialog *dialog) {
    auto *d = static_cast<CodeEditFindDialog *>(dialog);
    // The runner is called while replace() is still under way, so the editor must name this dialog
    // as its open one. After replace() returns, the same call must give null.
    EXPECT_EQ(e.edit.openFindDialog(), d);
    d->findField()->setEditText("(\\w+)Parameters");
    d->replaceField()->setEditText("\\1Request");
    d->disclosurePanel()->reveal();
    d->show();
    // The size is adjusted after the options are revealed, and pending events are handled before
    // the grab, so that the picture shows the finished layout.
    d->adjustSize();
    QApplication::processEvents();
    d->grab().save(screens() + "/code-edit-replace-dialog.png");
    d->grab().save(MORVALEN_BUILD_DIR "/screens/edit-cmds/code-edit-replace-dialog.png");
    QTest::mouseClick(d->replaceAllButton(), Qt::LeftButton);
    // 0 is QDialog's Rejected. The replacing was already done by the button's click and does not
    // depend on the dialog's result.
    return 0;
  });
  e.edit.replace();
  CodeEdit::setDialogRunner(previous);
  EXPECT_EQ(e.edit.openFindDialog(), nullptr);
  EXPECT_FALSE(e.edit.text().contains("FindParameters"));
  // The group keeps what stands before "Parameters": "FindParameters" matches with "Find" as \1
  // and becomes "FindRequest".
  EXPECT_TRUE(e.edit.text().contains("FindRequest &params"));
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().at(0).toString().endsWith(" occurrences have been replaced."));
  // The fields' texts went into the histories.
  EXPECT_EQ(historyEntries(*settings.settings, "Text Editor/Find/History", false).value(0), QString("(\\w+)Parameters"));
  // One undo brings every replacement back.
  e.edit.undo();
  EXPECT_TRUE(e.edit.text().contains("FindParameters"));

  // The editor with the matches of a find highlighted.
  settings.set("Text Editor/Find/Use RegExp", "No");
  addHistoryEntry(*settings.settings, "Text Editor/Find/History", "params", false);
  e.doc().setCaret(60, 0);
  e.edit.setLeftColumn(0);
  e.edit.findNext();
  QApplication::processEvents();
  EXPECT_TRUE(e.doc().hasSelection());
  // Compared in lower case, so a match such as "Params" is accepted too.
  EXPECT_EQ(e.doc().selectedText().toLower(), QStringLiteral("params"));
  const QImage shot = e.edit.grab().toImage();
  shot.save(screens() + "/code-edit-find-highlight.png");
  shot.save(MORVALEN_BUILD_DIR "/screens/edit-cmds/code-edit-find-highlight.png");
  // Some pixels carry the highlight colour.
  int highlighted = 0;
  // Looking at every second pixel in both directions covers about a quarter of the picture. The
  // low limit of 20 leaves room for different fonts, and the colour must match exactly, so blended
  // pixels at the edges of letters do not count.
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2)
      if (shot.pixelColor(x, y) == QColor(0xFF, 0xE8, 0x7A)) ++highlighted;
  EXPECT_GT(highlighted, 20);

  // The find dialog picture.
  Editor f(QString::fromUtf8("int main(void)\n{\n  return 0;\n}"));
  f.doc().setCaret(2, 4);
  CodeEditFindDialog find(&f.edit, false, &f.edit);
  find.show();
  find.adjustSize();
  QApplication::processEvents();
  find.grab().save(screens() + "/code-edit-find-dialog.png");
  find.grab().save(MORVALEN_BUILD_DIR "/screens/edit-cmds/code-edit-find-dialog.png");
  // The highlight is shared by all editors. It is reset so that the matches of this test are not
  // painted in the pictures of later ones.
  findHighlight() = FindRegExp();
}

TEST(CodeEditIncrementalFind, StepsCountsAndCloses) {
  TestSettings settings;
  // Both options start switched on, so that the checks further down can tell that the incremental
  // find turned them off.
  settings.set("Text Editor/Find/Match Case", "Yes");
  settings.set("Text Editor/Find/Use RegExp", "Yes");
  Editor e("abc x\nfoo abc\nABC end");
  e.doc().setCaret(1, 1);
  e.edit.findIncremental();
  auto *popup = e.edit.findChild<CodeEditFindIncrementalDialog *>();
  ASSERT_NE(popup, nullptr);
  // Becomes null by itself when the dialog is deleted, so it can still be asked after Escape, when
  // popup may point to nothing.
  QPointer<CodeEditFindIncrementalDialog> alive(popup);
  // The word at the caret is selected and prefilled; no search yet.
  EXPECT_EQ(popup->field()->text(), QStringLiteral("foo"));
  EXPECT_EQ(popup->badgeText(), QStringLiteral("1 of 1"));
  EXPECT_EQ(e.doc().selectedText(), QStringLiteral("foo"));
  // The typed text takes the place of the prefilled "foo". Case is ignored, so "abc" is found at
  // {0, 0}, {1, 4} and {2, 0}. The search goes on from the caret's line and stops at the second of
  // the three.
  QTest::keyClicks(popup->field(), "abc");
  EXPECT_EQ(e.doc().selection().first(), CodeBufferPosition(1, 4));
  EXPECT_EQ(popup->badgeText(), QStringLiteral("2 of 3"));
  popup->grab().save(screens() + "/code-edit-incremental-find.png");
  popup->grab().save(MORVALEN_BUILD_DIR "/screens/edit-cmds/code-edit-incremental-find.png");
  // The options are switched off by the incremental find.
  EXPECT_FALSE(booleanSetting(*settings.settings, "Text Editor/Find/Match Case"));
  EXPECT_FALSE(booleanSetting(*settings.settings, "Text Editor/Find/Use RegExp"));
  QTest::keyClick(popup->field(), Qt::Key_Tab);
  EXPECT_EQ(e.doc().selection().first(), CodeBufferPosition(2, 0));
  EXPECT_EQ(popup->badgeText(), QStringLiteral("3 of 3"));
  // From the last match Tab goes round to the first one, and Shift+F3 goes back from the first to
  // the last.
  QTest::keyClick(popup->field(), Qt::Key_Tab);
  EXPECT_EQ(e.doc().selection().first(), CodeBufferPosition(0, 0));
  EXPECT_EQ(popup->badgeText(), QStringLiteral("1 of 3"));
  QTest::keyClick(popup->field(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(e.doc().selection().first(), CodeBufferPosition(2, 0));
  EXPECT_EQ(popup->badgeText(), QStringLiteral("3 of 3"));
  // No match: the caret goes back, the highlight goes.
  QTest::keyClicks(popup->field(), "zz");
  EXPECT_EQ(popup->badgeText(), QStringLiteral("No match"));
  EXPECT_FALSE(findHighlight().isValid());
  // Clearing the text clears the badge and the selection.
  popup->field()->clear();
  EXPECT_EQ(popup->badgeText(), QString());
  EXPECT_FALSE(e.doc().hasSelection());
  QTest::keyClicks(popup->field(), "end");
  QTest::keyClick(popup->field(), Qt::Key_Escape);
  QApplication::processEvents();
  // Closing may delete the dialog or just hide it, and the test accepts either.
  EXPECT_TRUE(alive.isNull() || !alive->isVisible());
  // Closing with Escape still puts the search text into the history, and the match found last
  // stays selected in the editor.
  EXPECT_EQ(historyEntries(*settings.settings, "Text Editor/Find/History", false).value(0), QString("end"));
  EXPECT_EQ(e.doc().selectedText(), QStringLiteral("end"));
  // Not while recording keystrokes.
  MacroRecorder::cancel();
  MacroRecorder::start();
  Editor r("x");
  r.edit.findIncremental();
  EXPECT_EQ(r.edit.findChild<CodeEditFindIncrementalDialog *>(), nullptr);
  MacroRecorder::cancel();
  findHighlight() = FindRegExp();
}

TEST(CodeEditFindDialogs, HighlightOnAMegabyteLineShowsTheVisibleMatches) {
  // The first line is a million characters long and matches all the way along. The view is
  // scrolled to column 600000, so the highlight must be right for a piece far from the line's
  // start.
  Editor e(QString(1000000, QLatin1Char('a')) + QStringLiteral("\nshort b line"));
  e.edit.setLeftColumn(600000);
  // The last find's parameters are shared state as well, so they go back to their defaults before
  // the highlight is set.
  lastFindParameters() = FindParameters();
  findHighlight() = makeFindRegExp(QStringLiteral("aaa"), false, false);
  const QImage shot = e.edit.grab().toImage();
  int highlighted = 0;
  for (int x = 0; x < shot.width(); x += 2)
    if (shot.pixelColor(x, e.edit.lineHeight() / 2) == QColor(0xFF, 0xE8, 0x7A)) ++highlighted;
  EXPECT_GT(highlighted, 50);
  findHighlight() = FindRegExp();
}
