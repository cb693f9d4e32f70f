#include "CodeEditDocument.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

namespace {
struct State {
  QString text;
  CodeBufferPosition caret;
  bool hasSelection;
  CodeEditSelection selection;
  bool operator==(const State &o) const {
    return text == o.text && caret == o.caret && hasSelection == o.hasSelection &&
           (!hasSelection || (selection.anchor == o.selection.anchor && selection.caret == o.selection.caret));
  }
};
State stateOf(const CodeEditDocument &d) { return {d.text(), d.caret(), d.hasSelection(), d.selection()}; }
std::ostream &operator<<(std::ostream &os, const State &s) {
  return os << '"' << s.text.toStdString() << "\" caret " << s.caret.line << ',' << s.caret.column
            << (s.hasSelection ? " sel" : "");
}

struct EditCase {
  const char *name;
  QString text;
  std::function<void(CodeEditDocument &)> prepare; // caret and selection
  std::function<void(CodeEditDocument &)> edit;     // one command
};

void command(CodeEditDocument &d, int kind, const std::function<void()> &f) {
  d.beginTransaction(0, kind);
  f();
  d.endTransaction(0);
}
} // namespace

// Every kind of edit, undone and redone: text, caret and selection come back.
TEST(CodeEditUndo, EveryEditKindRestoresTextCaretAndSelection) {
  const EditCase cases[] = {
      {"type one char", "abc\ndef", [](CodeEditDocument &d) { d.setCaret(0, 1); },
       [](CodeEditDocument &d) { d.typeText("x"); }},
      {"type line break", "abc\ndef", [](CodeEditDocument &d) { d.setCaret(1, 2); },
       [](CodeEditDocument &d) { command(d, 8, [&] { d.insertText(d.caret(), "\n"); }); }},
      {"paste lines", "abc\ndef", [](CodeEditDocument &d) { d.setCaret(0, 3); },
       [](CodeEditDocument &d) { command(d, 2, [&] { d.insertText(d.caret(), "1\n2\n3"); }); }},
      {"delete across lines", "abc\ndef\nghi", [](CodeEditDocument &d) { d.setCaret(0, 2); },
       [](CodeEditDocument &d) { command(d, 3, [&] { d.deleteText({0, 2}, {2, 1}); }); }},
      {"delete forward selection", "abc\ndef\nghi", [](CodeEditDocument &d) { d.setSelection({0, 1}, {1, 2}); },
       [](CodeEditDocument &d) { d.deleteSelection(); }},
      {"delete backward selection", "abc\ndef\nghi", [](CodeEditDocument &d) { d.setSelection({2, 1}, {0, 2}); },
       [](CodeEditDocument &d) { d.deleteSelection(); }},
      {"type over selection", "abc\ndef", [](CodeEditDocument &d) { d.setSelection({0, 1}, {1, 1}); },
       [](CodeEditDocument &d) { d.typeText("Z"); }},
      {"replace in line", "int a = 1;", [](CodeEditDocument &d) { d.setCaret(0, 4); },
       [](CodeEditDocument &d) { command(d, 12, [&] { d.replaceText({0, 4}, "a", "count"); }); }},
      {"replace all", "one\ntwo\nthree", [](CodeEditDocument &d) { d.setCaret(1, 1); },
       [](CodeEditDocument &d) { command(d, 23, [&] { d.replaceAllText("x\ny"); }); }},
      {"overwrite", "abc", [](CodeEditDocument &d) { d.setCaret(0, 1); },
       [](CodeEditDocument &d) { d.typeText("Q", true); }},
      {"edit in virtual space", "ab\ncd", [](CodeEditDocument &d) { d.setVirtualSpace(true); d.setCaret(0, 5); },
       [](CodeEditDocument &d) { d.typeText("!"); }},
  };
  for (const EditCase &c : cases) {
    CodeEditDocument d;
    d.setText(c.text);
    c.prepare(d);
    const State before = stateOf(d);
    c.edit(d);
    const State after = stateOf(d);
    EXPECT_NE(after.text, before.text) << c.name;
    ASSERT_EQ(d.undoList().size(), 1) << c.name;
    d.undo();
    EXPECT_EQ(stateOf(d), before) << c.name;
    EXPECT_FALSE(d.isModified()) << c.name;
    d.redo();
    EXPECT_EQ(d.text(), after.text) << c.name;
    EXPECT_EQ(d.caret(), after.caret) << c.name;
    EXPECT_TRUE(d.isModified()) << c.name;
    d.undo();
    EXPECT_EQ(stateOf(d), before) << c.name << " (second undo)";
  }
}

TEST(CodeEditUndo, VirtualSpaceFillerIsPartOfTheStep) {
  CodeEditDocument d;
  d.setVirtualSpace(true);
  d.setText("ab");
  d.setCaret(0, 5);
  d.typeText("x");
  EXPECT_EQ(d.text(), QString("ab   x"));
  d.undo();
  EXPECT_EQ(d.text(), QString("ab"));
  EXPECT_FALSE(d.canUndo());
}

TEST(CodeEditUndo, TypingMergesByUndoMode) {
  struct Case {
    int mode;
    const char *keys;
    QStringList afterEachUndo;
  } cases[] = {
      {1, "ab c", {"ab", ""}},
      {0, "ab c", {"ab ", "ab", "a", ""}},
      {2, "ab c", {""}},
  };
  for (const Case &c : cases) {
    CodeEditDocument::setUndoMode(c.mode);
    CodeEditDocument d;
    d.setText("");
    for (const char *k = c.keys; *k; ++k) d.typeText(QString(QChar(*k)));
    EXPECT_EQ(d.text(), QString(c.keys));
    for (const QString &expected : c.afterEachUndo) {
      d.undo();
      EXPECT_EQ(d.text(), expected) << "mode " << c.mode;
    }
    EXPECT_FALSE(d.canUndo()) << "mode " << c.mode;
  }
  CodeEditDocument::setUndoMode(1);
}

TEST(CodeEditUndo, CaretMoveBetweenTypingStartsNewStep) {
  CodeEditDocument::setUndoMode(2);
  CodeEditDocument d;
  d.setText("");
  d.typeText("a");
  d.setCaret(0, 0);
  d.typeText("b");
  EXPECT_EQ(d.undoList().size(), 2);
  CodeEditDocument::setUndoMode(1);
}

// Typing right after a save must not extend the saved step, or the document
// would look unmodified with unsaved text.
TEST(CodeEditUndo, TypingAfterSaveKeepsDocumentModified) {
  CodeEditDocument d;
  d.setText("");
  d.typeText("a");
  d.markSaved();
  EXPECT_FALSE(d.isModified());
  d.typeText("b");
  EXPECT_TRUE(d.isModified());
  d.undo();
  EXPECT_EQ(d.text(), QString("a"));
  EXPECT_FALSE(d.isModified());
}

TEST(CodeEditUndo, RedoListAndSavedState) {
  CodeEditDocument d;
  d.setText("x");
  d.setCaret(0, 1);
  d.typeText("1");
  d.markSaved();
  command(d, 2, [&] { d.insertText(d.caret(), "\nmore"); });
  d.undo();
  EXPECT_FALSE(d.isModified());
  d.redo();
  EXPECT_TRUE(d.isModified());
  d.undo();
  d.typeText("z");
  EXPECT_FALSE(d.canRedo());
  d.redo();
  EXPECT_EQ(d.text(), QString("x1z"));

  // A command that changes nothing keeps both lists.
  d.undo();
  ASSERT_TRUE(d.canRedo());
  const int undoCount = int(d.undoList().size());
  d.beginTransaction(0, 4);
  d.setCaret(0, 0);
  d.endTransaction(0);
  EXPECT_TRUE(d.canRedo());
  EXPECT_EQ(int(d.undoList().size()), undoCount);
}

TEST(CodeEditUndo, UndoAllMessagesAndLineSignals) {
  CodeEditDocument d;
  d.setText("a\nb\nc\nd\ne\nf\ng\nh");
  QSignalSpy messages(&d, &CodeEditDocument::message);
  d.undoAll();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages.at(0).at(0).toString(), QString("Undone 0 actions"));

  QSignalSpy lines(&d, &CodeEditDocument::numberOfLinesChanged);
  command(d, 3, [&] { d.deleteText({4, 0}, {6, 0}); });
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines.at(0).at(0).toInt(), 5);
  EXPECT_EQ(lines.at(0).at(1).toInt(), -2);
  command(d, 3, [&] { d.deleteText({1, 1}, {3, 1}); });
  EXPECT_EQ(lines.at(1).at(0).toInt(), 3);
  EXPECT_EQ(lines.at(1).at(1).toInt(), -2);
  command(d, 2, [&] { d.insertText({0, 1}, "\n\n"); });
  EXPECT_EQ(lines.at(2).at(0).toInt(), 1);
  EXPECT_EQ(lines.at(2).at(1).toInt(), 2);
  d.undoAll();
  EXPECT_EQ(messages.last().at(0).toString(), QString("Undone 3 actions"));
  EXPECT_EQ(d.text(), QString("a\nb\nc\nd\ne\nf\ng\nh"));
  d.redoAll();
  EXPECT_EQ(messages.last().at(0).toString(), QString("Redone 3 actions"));
}

TEST(CodeEditUndo, ActionDescriptionsAndKinds) {
  CodeEditInsertAction ins("0123456789abc", {0, 0}, {0, 13});
  EXPECT_EQ(ins.description(), QString("Insert \"0123456789...\""));
  CodeEditDeleteAction del("short", {0, 0}, {0, 5});
  EXPECT_EQ(del.description(), QString("Delete \"short\""));
  CodeEditReplaceAction rep("old", "new", {0, 0});
  EXPECT_EQ(rep.description(), QString("Replace \"old\""));
  EXPECT_EQ(CodeEditTransaction::kindText(8), QString("Typing"));
  EXPECT_EQ(CodeEditTransaction::kindText(22), QString("Align"));
  EXPECT_EQ(CodeEditTransaction::kindText(77), QString("Macro"));
}

TEST(CodeEditUndo, LockedDocumentRefusesEveryChange) {
  CodeEditDocument d;
  d.setText("abc");
  d.setModState(CodeEditDocument::LockedReadOnly, true);
  d.typeText("x");
  d.insertText({0, 0}, "y");
  EXPECT_EQ(d.text(), QString("abc"));
  d.setModState(CodeEditDocument::Writable, false); // a locked state is left only by force
  EXPECT_EQ(d.modState(), int(CodeEditDocument::LockedReadOnly));

  CodeEditDocument r;
  r.setText("abc");
  r.setModState(CodeEditDocument::ReadOnlyFile, true);
  QSignalSpy asked(&r, &CodeEditDocument::readOnlyFileEdit);
  r.typeText("x");
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(r.text(), QString("abc"));
}

TEST(CodeEditUndo, ReplacingTheWholeTextReportsRemovedAndAddedLines) {
  CodeEditDocument d;
  d.setText(QStringLiteral("a\nb\nc"));
  QSignalSpy lines(&d, &CodeEditDocument::numberOfLinesChanged);
  d.replaceAllText(QStringLiteral("1\n2\n3\n4\n5"));
  int net = 0;
  for (const QList<QVariant> &call : lines) net += call.at(1).toInt();
  EXPECT_EQ(net, 2);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(0).at(1).toInt(), -2);
  EXPECT_EQ(lines.at(1).at(1).toInt(), 4);
  lines.clear();
  d.replaceAllText(QStringLiteral("x"));
  net = 0;
  for (const QList<QVariant> &call : lines) net += call.at(1).toInt();
  EXPECT_EQ(net, -4);
}
