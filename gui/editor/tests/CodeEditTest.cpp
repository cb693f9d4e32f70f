// The editor widget on an offscreen display: keys and the mouse drive the
// document, undo and redo bring back text, caret and selection, huge files
// scroll, and pictures of the widget with real sources.

#include "CodeEdit.h"
#include "CodeEditParser.h"
#include "ListViewPrinter.h"
#include "EnvironmentSettings.h"
#include "MessageBoxTitleLabel.h"
#include "TolmMessageBox.h"

#include "GuiTestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
QApplication *app() { return testApplication(); }
QString screens() { return screensDirectory(); }

QString source(const char *relative) { return QStringLiteral(MORVALEN_TEST_DATA "/../../../") + relative; }

struct Editor {
  QApplication *application = app();
  CodeEdit edit;
  Editor(int w = 640, int h = 400) {
    edit.resize(w, h);
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
  }
  CodeEditDocument &doc() { return *edit.document(); }
  void keys(const QString &s) { QTest::keyClicks(&edit, s); }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&edit, k, m); }
};

struct Snapshot {
  QString text;
  CodeBufferPosition caret;
  bool sel;
  CodeBufferPosition anchor, end;
};
Snapshot snap(CodeEditDocument &d) {
  return {d.text(), d.caret(), d.hasSelection(), d.selection().anchor, d.selection().caret};
}
void expectSame(const Snapshot &a, const Snapshot &b, const char *name) {
  EXPECT_EQ(a.text, b.text) << name;
  EXPECT_EQ(a.caret, b.caret) << name;
  EXPECT_EQ(a.sel, b.sel) << name;
  if (a.sel && b.sel) {
    EXPECT_EQ(a.anchor, b.anchor) << name;
    EXPECT_EQ(a.end, b.end) << name;
  }
}
} // namespace

// Edits made with the keyboard, each undone with Ctrl+Z and redone with
// Ctrl+Y: the text, the caret and the selection come back.
TEST(CodeEditWidget, KeyboardEditsUndoAndRedo) {
  struct Case {
    const char *name;
    const char *text;
    CodeBufferPosition caret;
    int selectRight; // Shift+Right presses before the edit
    std::function<void(Editor &)> edit;
    const char *after;
  } cases[] = {
      {"typing", "int a;", {0, 4}, 0, [](Editor &e) { e.keys("bc"); }, "int bca;"},
      {"enter keeps indent", "  x = 1;", {0, 8}, 0, [](Editor &e) { e.key(Qt::Key_Return); }, "  x = 1;\n  "},
      {"backspace joins lines", "ab\ncd", {1, 0}, 0, [](Editor &e) { e.key(Qt::Key_Backspace); }, "abcd"},
      {"delete forward", "abc", {0, 1}, 0, [](Editor &e) { e.key(Qt::Key_Delete); }, "ac"},
      {"type over selection", "hello world", {0, 0}, 5, [](Editor &e) { e.keys("bye"); }, "bye world"},
      {"delete selection over lines", "ab\ncd\nef", {0, 1}, 4, [](Editor &e) { e.key(Qt::Key_Delete); }, "a\nef"},
      {"tab", "x", {0, 0}, 0, [](Editor &e) { e.key(Qt::Key_Tab); }, "\tx"},
      {"overwrite", "abcd", {0, 1}, 0,
       [](Editor &e) {
         e.key(Qt::Key_Insert);
         e.keys("X");
         e.key(Qt::Key_Insert);
       },
       "aXcd"},
  };
  for (const Case &c : cases) {
    Editor e;
    e.doc().setText(c.text);
    e.doc().setCaret(c.caret);
    for (int i = 0; i < c.selectRight; ++i) e.key(Qt::Key_Right, Qt::ShiftModifier);
    const Snapshot before = snap(e.doc());
    c.edit(e);
    EXPECT_EQ(e.doc().text(), QString(c.after)) << c.name;
    const Snapshot after = snap(e.doc());
    e.key(Qt::Key_Z, Qt::ControlModifier);
    expectSame(snap(e.doc()), before, c.name);
    e.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.doc().text(), after.text) << c.name;
    EXPECT_EQ(e.doc().caret(), after.caret) << c.name;
  }
}

// Keys held with Alt are commands of the window (Alt+0 and the menu
// mnemonics), never text: the document stays as it was.
TEST(CodeEditWidget, AltKeysTypeNothing) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *after;
  } const cases[] = {
      {Qt::Key_0, Qt::NoModifier, "0ab"},
      {Qt::Key_0, Qt::AltModifier, "ab"},
      {Qt::Key_A, Qt::AltModifier, "ab"},
      {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, "ab"},
  };
  for (const Case &c : cases) {
    Editor e;
    e.doc().setText("ab");
    e.doc().setCaret(CodeBufferPosition(0, 0));
    e.key(c.key, c.modifiers);
    EXPECT_EQ(e.doc().text(), QString::fromLatin1(c.after)) << int(c.key) << " " << int(c.modifiers);
  }
}

TEST(CodeEditWidget, CaretMovementAndSelection) {
  Editor e;
  e.doc().setText("int main(void)\n{\n\treturn 0;\n}");
  e.key(Qt::Key_End);
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(0, 14));
  e.key(Qt::Key_Down); // shorter line: the column is kept for later lines
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(1, 1));
  e.key(Qt::Key_Down);
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(2, 10));
  EXPECT_EQ(e.edit.statusText(), QString("Ln 3 Col 14")); // the tab spans 4 columns
  e.key(Qt::Key_Home);
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(2, 1));
  e.key(Qt::Key_Home);
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(2, 0));
  e.key(Qt::Key_Right, Qt::ControlModifier);
  e.key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.doc().selectedText(), QString("return "));
  e.key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.doc().selectedText(), QString("return 0;\n}"));
  EXPECT_EQ(e.edit.statusText(), QString("Selected 10"));
  e.edit.selectAll();
  EXPECT_EQ(e.doc().selectedText(), e.doc().text());
  e.key(Qt::Key_Left);
  EXPECT_FALSE(e.doc().hasSelection());
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(0, 0));
  // A selection from column 3 of a 10-character line to column 2 of the next.
  e.doc().setText("0123456789\nabcdef");
  e.doc().setSelection({0, 3}, {1, 2});
  EXPECT_EQ(e.edit.statusText(), QString("Selected 9"));
}

TEST(CodeEditWidget, MouseSelects) {
  Editor e;
  e.doc().setText("alpha beta gamma\nsecond line");
  const int gw = e.edit.gutterWidth(), cw = e.edit.characterWidth(), lh = e.edit.lineHeight();
  QTest::mouseClick(&e.edit, Qt::LeftButton, Qt::NoModifier, QPoint(gw + 6 * cw + 1, lh / 2));
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(0, 6));
  QTest::mouseClick(&e.edit, Qt::LeftButton, Qt::ShiftModifier, QPoint(gw + 4 * cw + 1, lh + lh / 2));
  EXPECT_EQ(e.doc().selectedText(), QString("beta gamma\nseco"));
  QTest::mouseDClick(&e.edit, Qt::LeftButton, Qt::NoModifier, QPoint(gw + 12 * cw + 1, lh / 2));
  EXPECT_EQ(e.doc().selectedText(), QString("gamma"));
}

TEST(CodeEditWidget, ScrollsAHugeFile) {
  QTemporaryDir tmp;
  const QString big = tmp.path() + "/big.c";
  // 200,000 lines of real source.
  QProcess p;
  p.start("/bin/bash", {"-c", "s='" + source("engine/editor/CodeEditBuffer.cpp") +
                                  "'; while [ $(wc -l < '" + big + "' 2>/dev/null || echo 0) -lt 200000 ]; do "
                                  "for i in $(seq 100); do cat \"$s\"; done >> '" + big + "'; done"});
  ASSERT_TRUE(p.waitForFinished(60000));
  Editor e;
  ASSERT_TRUE(e.edit.load(Path(big)));
  const int lines = e.doc().lineCount();
  ASSERT_GT(lines, 200000);
  EXPECT_EQ(e.edit.verticalScrollBar()->maximum(), lines - e.edit.visibleLines());
  e.key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(e.doc().caret().line, lines - 1);
  EXPECT_GE(e.doc().caret().line, e.edit.topLine());
  EXPECT_LT(e.doc().caret().line, e.edit.topLine() + e.edit.visibleLines());
  e.key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(e.edit.topLine(), 0);
  for (int i = 0; i < 3; ++i) e.key(Qt::Key_PageDown);
  EXPECT_EQ(e.edit.topLine(), 3 * (e.edit.visibleLines() - 1));
  e.edit.verticalScrollBar()->setValue(100000);
  EXPECT_EQ(e.edit.topLine(), 100000);
  e.edit.setTopLine(lines + 50); // beyond the end: the last line at the top
  EXPECT_EQ(e.edit.topLine(), lines - 1);
  const QImage image = e.edit.grab().toImage();
  EXPECT_FALSE(image.isNull());
  // Seven-digit line numbers need a wider gutter than three.
  Editor small;
  small.doc().setText("x");
  EXPECT_GT(e.edit.gutterWidth(), small.edit.gutterWidth());
}

TEST(CodeEditWidget, LongLineScrollsSideways) {
  Editor e;
  e.doc().setText(QString(1 << 20, 'x') + "END");
  e.key(Qt::Key_End);
  EXPECT_EQ(e.doc().caret().column, (1 << 20) + 3);
  EXPECT_GT(e.edit.leftColumn(), (1 << 20) - 200);
  e.key(Qt::Key_Home);
  EXPECT_EQ(e.edit.leftColumn(), 0);
}

// A caret placed before the editor is laid out (a file opened at a place)
// scrolls the view sideways only once there is a text area, and only as
// far as the caret needs.
TEST(CodeEditWidget, ACaretPlacedBeforeLayoutScrollsOnlyWhenItMustOnceShown) {
  app();
  const QString line = "/* The debugger formats printf on the host */" + QString(300, ' ') + "end";
  {
    CodeEdit edit;
    edit.resize(0, 0);
    edit.document()->setText(line);
    edit.putCursorOn(24, "printf");
    EXPECT_EQ(edit.document()->caret().column, 24);
    edit.resize(640, 400);
    edit.show();
    QApplication::processEvents();
    EXPECT_EQ(edit.leftColumn(), 0);
  }
  {
    CodeEdit edit;
    edit.resize(0, 0);
    edit.document()->setText(line);
    edit.putCursorOn(line.size(), QString());
    edit.resize(640, 400);
    edit.show();
    QApplication::processEvents();
    // The caret at the end of the line (every character one cell wide) is
    // inside the text area.
    ASSERT_GT(edit.characterWidth(), 0);
    const int x = (int(line.size()) - edit.leftColumn()) * edit.characterWidth();
    EXPECT_GT(edit.leftColumn(), 0);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, edit.textAreaWidth());
  }
}

TEST(CodeEditWidget, TabColumnsAndTextSize) {
  Editor e;
  e.doc().setText("a\tb");
  EXPECT_EQ(e.edit.visualColumn(0, 1), 1);
  EXPECT_EQ(e.edit.visualColumn(0, 2), 4); // the tab at column 1 fills 1 to 3
  EXPECT_EQ(e.edit.columnFromVisual(0, 4), 2);
  const int h = e.edit.lineHeight();
  e.edit.increaseTextSize();
  e.edit.increaseTextSize();
  EXPECT_GT(e.edit.lineHeight(), h);
}

TEST(CodeEditWidget, Pictures) {
  const char *file = "engine/editor/CodeEditDocument.cpp";
  Editor e(900, 560);
  ASSERT_TRUE(e.edit.load(Path(source(file))));
  // The part with the long lines of the loss check, a selection over three
  // lines and the caret inside it.
  int line = 0;
  for (; line < e.doc().lineCount(); ++line)
    if (e.doc().buffer().lineText(line).contains("cannot be represented")) break;
  ASSERT_LT(line, e.doc().lineCount());
  e.edit.setTopLine(line - 12);
  e.doc().setSelection({line - 4, 2}, {line - 2, 20});
  e.edit.update();
  QApplication::processEvents();
  ASSERT_TRUE(e.edit.grab().save(screens() + "/code-edit.png"));
  // Scrolled right along the long line, line numbers every 10th line.
  e.doc().clearSelection();
  e.doc().setCaret(line, 90);
  e.edit.setLeftColumn(40);
  e.edit.setLineNumberMode(4);
  e.edit.update();
  QApplication::processEvents();
  ASSERT_TRUE(e.edit.grab().save(screens() + "/code-edit-scrolled.png"));

  // Tab-indented assembly and a source with non-ASCII text, caret and
  // selection over them.
  Editor s(640, 300);
  ASSERT_TRUE(s.edit.load(Path(source("engine/arm/isa/tests/corpus/thumb_v6.s"))));
  s.doc().setSelection({2, 1}, {4, 5});
  s.edit.update();
  QApplication::processEvents();
  ASSERT_TRUE(s.edit.grab().save(screens() + "/code-edit-tabs.png"));
  Editor u(640, 300);
  ASSERT_TRUE(u.edit.load(Path(source("engine/projects/tests/WildcardsTest.cpp"))));
  u.edit.setTopLine(45);
  u.doc().setCaret(52, 24);
  u.edit.update();
  QApplication::processEvents();
  ASSERT_TRUE(u.edit.grab().save(screens() + "/code-edit-utf8.png"));
}

TEST(CodeEditWidget, ScrollRangeFollowsLineCount) {
  app();
  CodeEdit edit;
  QStringList lines;
  for (int i = 0; i < 100; ++i) lines << QString("line %1").arg(i);
  edit.document()->setText(lines.join('\n'));
  edit.resize(400, edit.lineHeight() * 20 + edit.horizontalScrollBar()->sizeHint().height());
  edit.show();
  QApplication::processEvents();
  ASSERT_EQ(edit.visibleLines(), 20);
  EXPECT_EQ(edit.verticalScrollBar()->maximum(), 80);
  edit.document()->beginTransaction(0, 3);
  edit.document()->deleteText({10, 0}, {40, 0});
  edit.document()->endTransaction();
  EXPECT_EQ(edit.verticalScrollBar()->maximum(), 50);
  // Line-number column widths: three digits up to 999 lines, then four.
  const int three = edit.gutterWidth();
  edit.document()->setText(QString(998, '\n')); // 999 lines
  EXPECT_EQ(edit.gutterWidth(), three + 0);
  edit.document()->setText(QString(999, '\n')); // 1000 lines
  EXPECT_GT(edit.gutterWidth(), three);
}

// The documents' questions reach the system's message boxes through the
// editor, answered here by the boxes' answer seam.
TEST(CodeEditWidget, QuestionsUseTheMessageBoxes) {
  app();
  CodeEdit edit;
  QTemporaryDir tmp;
  QProcess p;
  p.start("/bin/bash", {"-c", "printf 'a\\r\\nb\\nc' > '" + tmp.path() + "/mixed.c'"});
  ASSERT_TRUE(p.waitForFinished());
  QStringList headings;
  const auto previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    headings << box.windowTitle();
    return int(TolmDialog::Ok);
  });
  ASSERT_TRUE(edit.load(Path(tmp.path() + "/mixed.c")));
  TolmMessageBox::setAnswerer(previous);
  EXPECT_EQ(headings, QStringList{"Code Editor"});
  EXPECT_EQ(edit.document()->lineCount(), 3);
  EXPECT_TRUE(edit.isModified());
}

namespace {
// The Forth pairs: words between ':' and ';'.
class ColonParser : public CodeEditParser {
public:
  QString bracketList() const override { return QStringLiteral("\\:\\;"); }
};
} // namespace

// The delimiter search: the nearest delimiter on the caret line (the one
// before on a tie), its direction from the bracket list, nesting counted
// over line ends, and the near/far positions (after a closing bracket).
TEST(CodeEditBrackets, DelimiterSearchFindsTheMate) {
  Editor e;
  CodeEditParser parser;
  e.doc().buffer().setParser(&parser);
  struct Case {
    const char *name;
    const char *text;
    CodeBufferPosition caret;
    bool found;
    CodeBufferPosition nearP, farP;
  } cases[] = {
      {"opening at caret", "f(a(b)c)", {0, 1}, true, {0, 1}, {0, 8}},
      {"inner opening", "f(a(b)c)", {0, 3}, true, {0, 3}, {0, 6}},
      {"closing at caret", "f(a(b)c)", {0, 7}, true, {0, 8}, {0, 1}},
      {"at the caret wins", "(x)(y)", {0, 3}, true, {0, 3}, {0, 6}},
      {"tie takes the one before", "(x)(y)", {0, 1}, true, {0, 0}, {0, 3}},
      {"nearer after", "ab  [c]", {0, 3}, true, {0, 4}, {0, 7}},
      {"past the line end", "{ x }", {0, 9}, true, {0, 5}, {0, 0}},
      {"over line ends", "int f() {\n  if (a) {\n  }\n}", {0, 8}, true, {0, 8}, {3, 1}},
      {"backward over lines", "int f() {\n  if (a) {\n  }\n}", {3, 0}, true, {3, 1}, {0, 8}},
      {"other pairs are not counted", "[ ( ]", {0, 0}, true, {0, 0}, {0, 5}},
      {"unbalanced", "((a)", {0, 0}, false, {}, {}},
      {"no delimiter", "plain", {0, 2}, false, {}, {}},
  };
  for (const Case &c : cases) {
    e.doc().setText(QString::fromLatin1(c.text));
    e.doc().setCaret(c.caret.line, qMin(c.caret.column, int(e.doc().buffer().peekLine(c.caret.line)->text.size())));
    if (c.caret.column > e.doc().caret().column) { // virtual space for the caret past the end
      e.doc().setVirtualSpace(true);
      e.doc().setCaret(c.caret);
      e.doc().setVirtualSpace(false);
    }
    CodeBufferPosition n(-1, -1), f(-1, -1);
    EXPECT_EQ(e.edit.findDelimiterPair(false, &n, &f), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(n, c.nearP) << c.name;
      EXPECT_EQ(f, c.farP) << c.name;
    }
  }
  // Near-only gives up after a screenful of lines.
  const int far = e.edit.visibleLines() + 5;
  e.doc().setText("{" + QString(far, '\n') + "}");
  e.doc().setCaret(0, 0);
  CodeBufferPosition n, f;
  EXPECT_FALSE(e.edit.findDelimiterPair(true, &n, &f));
  EXPECT_TRUE(e.edit.findDelimiterPair(false, &n, &f));
  EXPECT_EQ(f, CodeBufferPosition(far, 1));
  // Another language's list: ':' opens and ';' closes.
  ColonParser colon;
  e.doc().buffer().setParser(&colon);
  e.doc().setText(": sq dup * ; (x)");
  e.doc().setCaret(0, 0);
  ASSERT_TRUE(e.edit.findDelimiterPair(false, &n, &f));
  EXPECT_EQ(f, CodeBufferPosition(0, 12));
  e.doc().setCaret(0, 14);
  EXPECT_EQ(e.edit.findDelimiterPair(false, &n, &f), true);
  EXPECT_EQ(f, CodeBufferPosition(0, 0)); // ';' is the nearest delimiter
  // Without a parser nothing is found.
  e.doc().buffer().setParser(nullptr);
  e.doc().setCaret(0, 0);
  EXPECT_FALSE(e.edit.findDelimiterPair(false, &n, &f));
}

// Mate matching after commands: the pair for the bracket at the caret, the
// misaligned state of lone brackets, the commands that jump to the mate,
// and the box drawn in the bracket fill colour.
TEST(CodeEditBrackets, MateMatchingShowsAndJumps) {
  Editor e;
  CodeEditParser parser;
  e.doc().buffer().setParser(&parser);
  e.doc().setText("int f() {\n  return (1 + 2);\n}\n");
  e.doc().setCaret(1, 9); // the '(' of the return
  e.edit.ensureCaretVisible();
  ASSERT_TRUE(e.edit.braceMatchActive());
  EXPECT_EQ(e.edit.braceFirst(), CodeBufferPosition(1, 9));
  EXPECT_EQ(e.edit.braceSecond(), CodeBufferPosition(1, 15));
  EXPECT_FALSE(e.edit.braceMisaligned());
  // The closing bracket gets the box: pixels of the fill colour inside it.
  QApplication::processEvents();
  const QImage shot = e.edit.grab().toImage();
  const int x0 = e.edit.gutterWidth() + e.edit.characterWidth() * 15;
  const int y0 = e.edit.lineHeight() + 2;
  int fill = 0;
  for (int y = y0; y < y0 + e.edit.lineHeight() - 3; ++y)
    for (int x = x0; x < x0 + e.edit.characterWidth(); ++x)
      if (shot.pixelColor(x, y) == QColor(255, 221, 180)) ++fill;
  EXPECT_GT(fill, 4);
  // Typing a key to a place without a bracket switches it off.
  e.key(Qt::Key_Right);
  EXPECT_FALSE(e.edit.braceMatchActive());
  // The brace of the function and its lone closing brace: column 8 against
  // column 0 is misaligned; lone braces in the same indent column are not.
  e.doc().setCaret(0, 8);
  e.edit.ensureCaretVisible();
  ASSERT_TRUE(e.edit.braceMatchActive());
  EXPECT_EQ(e.edit.braceSecond(), CodeBufferPosition(2, 0));
  EXPECT_FALSE(e.edit.braceMisaligned()); // line 0 holds more than the brace
  e.doc().setText("f()\n    {\n    }\n  {\n}");
  e.doc().setCaret(1, 4);
  e.edit.ensureCaretVisible();
  ASSERT_TRUE(e.edit.braceMatchActive());
  EXPECT_FALSE(e.edit.braceMisaligned());
  e.doc().setCaret(3, 2);
  e.edit.ensureCaretVisible();
  ASSERT_TRUE(e.edit.braceMatchActive());
  EXPECT_EQ(e.edit.braceSecond(), CodeBufferPosition(4, 0));
  EXPECT_TRUE(e.edit.braceMisaligned());
  // Jumps: to the mate, and selecting up to it.
  e.doc().setCaret(1, 4);
  e.edit.matchDelimiter();
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(2, 5));
  EXPECT_FALSE(e.doc().hasSelection());
  e.edit.matchDelimiterExtend();
  EXPECT_EQ(e.doc().caret(), CodeBufferPosition(1, 4));
  EXPECT_EQ(e.doc().selection().anchor, CodeBufferPosition(2, 5));
  // Mode "Never Match" shows nothing; "Match When Typing" only after keys.
  CodeEditDocument::setMateMatchingMode(0);
  e.doc().setCaret(1, 4);
  e.edit.ensureCaretVisible();
  EXPECT_FALSE(e.edit.braceMatchActive());
  CodeEditDocument::setMateMatchingMode(1);
  e.edit.ensureCaretVisible();
  EXPECT_FALSE(e.edit.braceMatchActive());
  e.key(Qt::Key_Right);
  e.key(Qt::Key_Left);
  EXPECT_TRUE(e.edit.braceMatchActive());
  CodeEditDocument::setMateMatchingMode(2);
}

namespace {
QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
void shell(const QString &command) {
  QProcess p;
  p.start("/bin/bash", {"-c", command});
  ASSERT_TRUE(p.waitForFinished());
  ASSERT_EQ(p.exitCode(), 0) << command.toStdString();
}
} // namespace

// Save as through the file chooser: a read-only choice is refused with its
// box and asked again, a cancelled box or chooser saves nothing, and a
// document without a name saves through the chooser.
TEST(CodeEditFiles, SaveAsAsksForAWritableName) {
  app();
  CodeEdit edit;
  QTemporaryDir tmp;
  const QString t = tmp.path();
  shell("printf 'int a;\\r\\nint b;\\r\\n' > '" + t + "/in.c' && printf 'old' > '" + t + "/ro.c' && chmod 444 '" + t +
        "/ro.c'");
  // The superuser may write a mode-444 file: there the file is made
  // immutable as well, and mutable again before the directory goes.
  struct Immutable {
    QString path;
    ~Immutable() {
      if (!path.isEmpty()) QProcess::execute("chattr", {"-i", path});
    }
  } immutable;
  if (QFileInfo(t + "/ro.c").isWritable() && QProcess::execute("chattr", {"+i", t + "/ro.c"}) == 0)
    immutable.path = t + "/ro.c";
  ASSERT_FALSE(QFileInfo(t + "/ro.c").isWritable());
  ASSERT_TRUE(edit.load(Path(t + "/in.c")));
  QStringList asked, headings;
  QStringList answers{t + "/ro.c", t + "/out.c"};
  const auto previousChooser = CodeEdit::setFileChooser([&](bool save, const QString &start, QWidget *) {
    asked << QString::fromLatin1(save ? "save " : "open ") + start;
    return answers.isEmpty() ? QString() : answers.takeFirst();
  });
  int boxAnswer = int(TolmDialog::Ok);
  const auto previousAnswerer = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    headings << box.windowTitle() + "|" + (box.headingLabel() ? box.headingLabel()->text() : QString());
    return boxAnswer;
  });
  EXPECT_TRUE(edit.saveAs());
  EXPECT_EQ(asked, QStringList({"save " + t + "/in.c", "save " + t + "/in.c"}));
  ASSERT_EQ(headings.size(), 1);
  EXPECT_TRUE(headings[0].endsWith("|Write to read-only file")) << headings[0].toStdString();
  EXPECT_EQ(fileBytes(t + "/out.c"), fileBytes(t + "/in.c")); // as cmp compares them
  EXPECT_EQ(fileBytes(t + "/ro.c"), QByteArray("old"));
  EXPECT_EQ(edit.document()->path().toString(), t + "/out.c");
  // Cancel in the read-only box, or in the chooser: nothing is written.
  headings.clear();
  answers = QStringList{t + "/ro.c"};
  boxAnswer = int(TolmDialog::Cancel);
  EXPECT_FALSE(edit.saveAs());
  EXPECT_EQ(headings.size(), 1);
  answers.clear();
  EXPECT_FALSE(edit.saveAs());
  EXPECT_EQ(fileBytes(t + "/ro.c"), QByteArray("old"));
  // A new document has no name: save asks for one.
  CodeEdit fresh;
  fresh.setText("x\ny");
  asked.clear();
  answers = QStringList{t + "/new.c"};
  EXPECT_TRUE(fresh.save());
  EXPECT_EQ(asked, QStringList{"save "});
  EXPECT_TRUE(QFileInfo::exists(t + "/new.c"));
  EXPECT_FALSE(fresh.isModified());
  // Saving a write-protected file: "Save As" in its box asks for a name.
  ASSERT_TRUE(edit.load(Path(t + "/ro.c")));
  edit.setText("changed");
  headings.clear();
  asked.clear();
  answers = QStringList{t + "/other.c"};
  boxAnswer = int(TolmDialog::SaveAs);
  EXPECT_TRUE(edit.save());
  EXPECT_EQ(headings.size(), 1);
  EXPECT_TRUE(headings.value(0).endsWith("|File is write protected")) << headings.value(0).toStdString();
  EXPECT_EQ(asked, QStringList{"save " + t + "/ro.c"});
  EXPECT_EQ(fileBytes(t + "/other.c"), QByteArray("changed"));
  EXPECT_EQ(fileBytes(t + "/ro.c"), QByteArray("old"));
  TolmMessageBox::setAnswerer(previousAnswerer);
  CodeEdit::setFileChooser(previousChooser);
}

// Insert file: the lines of the chosen file joined by line breaks (leading
// empty lines dropped, no break after the last), replacing the selection,
// one undo step, a status message; an unreadable file is reported.
TEST(CodeEditFiles, InsertFileAddsItsLinesAtTheCaret) {
  Editor e;
  QTemporaryDir tmp;
  const QString t = tmp.path();
  shell("printf '\\n\\nfirst\\r\\n\\nlast\\n' > '" + t + "/part.c'");
  QString chosen = t + "/part.c";
  const auto previousChooser = CodeEdit::setFileChooser([&](bool save, const QString &, QWidget *) {
    EXPECT_FALSE(save);
    return chosen;
  });
  QStringList messages, headings;
  QObject::connect(&e.edit, &CodeEdit::message, [&](const QString &m) { messages << m; });
  const auto previousAnswerer = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    headings << (box.headingLabel() ? box.headingLabel()->text() : QString());
    return int(TolmDialog::Ok);
  });
  e.doc().setText("AxyB");
  e.doc().setSelection(CodeBufferPosition(0, 1), CodeBufferPosition(0, 3));
  e.edit.insertFile();
  EXPECT_EQ(e.edit.text(), QString("Afirst\n\nlastB"));
  EXPECT_EQ(messages.last(), "Inserted from file '" + chosen + "'");
  e.edit.undo();
  EXPECT_EQ(e.edit.text(), QString("AxyB"));
  // A file that cannot be read: the critical box, the text kept.
  chosen = t + "/missing.c";
  e.edit.insertFile();
  EXPECT_EQ(headings, QStringList{"Can't read file"});
  EXPECT_EQ(e.edit.text(), QString("AxyB"));
  // A cancelled chooser does nothing.
  chosen.clear();
  e.edit.insertFile();
  EXPECT_EQ(e.edit.text(), QString("AxyB"));
  TolmMessageBox::setAnswerer(previousAnswerer);
  CodeEdit::setFileChooser(previousChooser);
}

// The keep margins: a caret moved into the top or bottom margin from the
// middle of the view scrolls it (mt + 1 lines above, mb below); one that was
// already in a margin does not; without margins the view follows by a line,
// and a far jump with centring centres the line.
TEST(CodeEditView, KeepMarginsScrollTheView) {
  Editor e;
  QStringList lines;
  for (int i = 0; i < 200; ++i) lines << QString::number(i);
  e.doc().setText(lines.join('\n'));
  for (int h = 100; h < 2000 && e.edit.visibleLines() != 20; ++h) {
    e.edit.resize(640, h);
    QApplication::processEvents();
  }
  ASSERT_EQ(e.edit.visibleLines(), 20);
  auto move = [&](int from, int to, int flags = 0) {
    e.edit.setTopLine(10);
    e.doc().setCaret(from, 0);
    e.doc().beginTransaction(flags);
    e.doc().setCaret(to, 0);
    e.doc().endTransaction(flags);
    return e.edit.topLine();
  };
  e.edit.setMarginsEnabled(true);
  e.edit.setTopMargin(3);
  e.edit.setBottomMargin(3);
  EXPECT_EQ(move(20, 12), 8);
  EXPECT_EQ(move(12, 12), 10);
  EXPECT_EQ(move(20, 27), 11);
  EXPECT_EQ(move(27, 27), 10);
  EXPECT_EQ(move(20, 5), 1); // above the view too: mt + 1 lines above it
  e.edit.setMarginsEnabled(false);
  EXPECT_EQ(move(29, 30), 11);
  EXPECT_EQ(move(20, 12), 10);
  EXPECT_EQ(move(20, 50, CodeEditDocument::CentreJump), 40);
  e.edit.setTopMargin(0);
  e.edit.setBottomMargin(0);
}

namespace {
struct NoSave : EnvironmentSettings::SaveScheduler {
  void start(int, std::function<void()>) override {}
};
} // namespace

// The keep margins come from the settings: off with 5 lines by default.
TEST(CodeEditView, KeepMarginsFromTheSettings) {
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    CodeEdit::readSettings(settings);
    EXPECT_FALSE(CodeEdit::marginsEnabled());
    EXPECT_EQ(CodeEdit::topMargin(), 5);
    EXPECT_EQ(CodeEdit::bottomMargin(), 5);
    settings.setValue(settings.option("Text Editor/Margins/Enabled"), "Yes");
    settings.setValue(settings.option("Text Editor/Margins/Top"), "2");
    CodeEdit::readSettings(settings);
    EXPECT_TRUE(CodeEdit::marginsEnabled());
    EXPECT_EQ(CodeEdit::topMargin(), 2);
  }
  app();
  CodeEdit edit;
  edit.setMarginsEnabled(false);
  edit.setTopMargin(0);
  edit.setBottomMargin(0);
  CodeEditDocument::setMateMatchingMode(2);
  CodeEditDocument::setDefaultCodecName("Default");
  CodeEditDocument::setUndoMode(1);
  CodeEditDocument::setAutoRecoveryMinutes(0);
  CodeEditDocument::setBackupDepth(0);
  CodeEditDocument::setEditReadOnly(false);
  EnvironmentSettings::setRootUserDirectory(QString());
}

// The gutter's parts: the fold margin widens it and shows the block marks
// of each line; without an icon column there is no gutter and a bookmark
// marks the whole row.
TEST(CodeEditView, FoldMarginAndIconGutter) {
  Editor e;
  e.doc().setText("f() {\n  a;\n}\n{\nx");
  const int plain = e.edit.gutterWidth();
  e.edit.setFoldMarginWidth(12);
  EXPECT_EQ(e.edit.gutterWidth(), plain + 12);
  CodeEditBuffer &b = e.doc().buffer();
  b.setLineFlags(0, CodeEditBuffer::BlockOpens);
  b.setLineFlags(1, CodeEditBuffer::InsideBlock);
  b.setLineFlags(2, CodeEditBuffer::BlockCloses);
  b.setLineFlags(3, 0x08);
  QApplication::processEvents();
  const QImage shot = e.edit.grab().toImage();
  const QColor dark = e.edit.palette().color(QPalette::Dark);
  const int gw = e.edit.gutterWidth(), lh = e.edit.lineHeight();
  const int cx = gw - 12 / 2 - 1;
  auto at = [&](int x, int row, int dy) { return shot.pixel(x, row * lh + dy) == dark.rgb(); };
  const int mid = lh / 2;
  shot.save(screens() + "/editor-fold-margin.png");
  // Row 0: a box with a plus sign and the line down to the next row.
  EXPECT_TRUE(at(cx - 4, 0, mid - 4));
  EXPECT_TRUE(at(cx + 4, 0, mid + 4));
  EXPECT_TRUE(at(cx, 0, mid));
  EXPECT_TRUE(at(cx, 0, lh - 1));
  EXPECT_FALSE(at(cx - 6, 0, mid));
  // Row 1: a line through the row and nothing to its right.
  EXPECT_TRUE(at(cx, 1, 0));
  EXPECT_TRUE(at(cx, 1, lh - 1));
  EXPECT_FALSE(at(cx + 3, 1, mid));
  // Row 2: the line and the closing stroke.
  EXPECT_TRUE(at(cx, 2, 1));
  EXPECT_TRUE(at(cx + 3, 2, mid));
  // Row 3: a box without the sign; row 4: no mark.
  EXPECT_TRUE(at(cx - 4, 3, mid));
  EXPECT_FALSE(at(cx, 3, mid));
  EXPECT_FALSE(at(cx, 4, mid));
  // No icon column: no gutter, a bookmarked row in the bookmark colour.
  e.edit.setIconGutterWidth(0);
  EXPECT_EQ(e.edit.gutterWidth(), 0);
  b.setLineFlags(4, CodeEditBuffer::Bookmarked);
  e.doc().setCaret(0, 0);
  QApplication::processEvents();
  const QImage flat = e.edit.grab().toImage();
  EXPECT_EQ(flat.pixelColor(e.edit.width() / 2, 4 * lh + 1), QColor("#00FFFF"));
  EXPECT_NE(flat.pixelColor(e.edit.width() / 2, 3 * lh + 1), QColor("#00FFFF"));
}

// Printing: 120 lines at 50 lines a page make 3 pages, the third with 20;
// a document printed to PDF holds its lines in order, each on the page its
// number gives.
TEST(CodeEditWidget, PrintsAPageOfLinesAtATime) {
  Editor e;
  QStringList lines;
  for (int i = 1; i <= 120; ++i) lines << QStringLiteral("line %1 of the printed text;").arg(i, 3, 10, QChar('0'));
  e.doc().setText(lines.join('\n'));
  QImage device(800, 1000, QImage::Format_RGB32);
  device.fill(Qt::white);
  QPainter painter(&device);
  PrintDescription d;
  d.painter = &painter;
  d.metrics = &device;
  e.edit.beginPrinting(d);
  const int h = e.edit.printLineHeight();
  ASSERT_GT(h, 0);
  d.left = 0;
  d.top = 0;
  d.right = 799;
  d.bottom = 50 * h - 1;
  e.edit.setPageLayout(d);
  EXPECT_EQ(e.edit.linesPerPage(), 50);
  EXPECT_EQ(e.edit.pageCount(), 3);
  // The third page: 20 lines, the rest of the body blank.
  e.edit.printPage(2);
  painter.end();
  auto inked = [&](int row) {
    for (int y = row * h; y < (row + 1) * h; ++y)
      for (int x = 0; x < 400; ++x)
        if (device.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
  };
  EXPECT_TRUE(inked(0));
  EXPECT_TRUE(inked(19));
  EXPECT_FALSE(inked(20)) << "the third page has 20 lines";

  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "needs poppler-utils";
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("text.pdf"));
  ASSERT_TRUE(printDocument(&e.edit, &printer, 0, false, 20, 20, 20, 20));
  const int perPage = e.edit.linesPerPage(), pages = e.edit.pageCount();
  ASSERT_GE(pages, 2);
  for (int page = 1; page <= pages; ++page) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), dir.filePath("text.pdf"), "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList printed;
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
      if (!l.trimmed().isEmpty()) printed << l.trimmed();
    const QStringList expected = lines.mid((page - 1) * perPage, perPage);
    EXPECT_EQ(printed, expected) << "page " << page;
  }
}
