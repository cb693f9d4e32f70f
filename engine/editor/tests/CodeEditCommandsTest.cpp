// The editing commands on a document: each one undo step, texts compared
// with expand(1) and sort(1) where those are the reference.
#include "CodeEditCommands.h"
#include "CodeEditDocument.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

QString run(const QString &program, const QStringList &args, const QByteArray &input, bool cLocale = false) {
  QProcess p;
  if (cLocale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
  }
  p.start(program, args);
  if (!p.waitForStarted(30000)) return QString();
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList randomLines(quint32 seed, int count, const QString &alphabet) {
  QRandomGenerator g(seed);
  QStringList lines;
  for (int i = 0; i < count; ++i) {
    QString l;
    const int n = g.bounded(0, 24);
    for (int k = 0; k < n; ++k) l += alphabet.at(g.bounded(int(alphabet.size())));
    lines << l;
  }
  return lines;
}

struct Doc {
  CodeEditDocument d;
  CodeEditCommands c{&d};
  explicit Doc(const QString &text, int tabSize = 4, bool useTabs = false, int indentSize = 4) {
    d.setText(text);
    c.settings() = {tabSize, useTabs, indentSize};
  }
  QString text() const { return d.text(); }
};

} // namespace

TEST(CodeEditCommands, UntabifyEqualsExpand) {
  const QString expand = QStandardPaths::findExecutable("expand");
  if (expand.isEmpty()) GTEST_SKIP() << "expand is not installed";
  const QStringList lines = randomLines(60, 300, QStringLiteral("ab \t\t  x;{}"));
  for (int tabSize : {1, 2, 3, 4, 8}) {
    Doc doc(lines.join('\n'), tabSize);
    doc.c.untabify(0, doc.d.lineCount() - 1);
    QString want = run(expand, {"-t", QString::number(tabSize)}, (lines.join('\n') + '\n').toUtf8());
    want.chop(1);
    EXPECT_EQ(doc.text(), want) << "tab size " << tabSize;
    EXPECT_EQ(doc.d.undoList().size(), 1);
    EXPECT_EQ(doc.d.undoList().first()->description(), QStringLiteral("Untabify"));
    // Tabify keeps every non-blank character at its display column.
    Doc back(doc.text(), tabSize);
    back.c.tabify(0, back.d.lineCount() - 1);
    Doc again(back.text(), tabSize);
    again.c.untabify(0, again.d.lineCount() - 1);
    EXPECT_EQ(again.text(), want) << "tab size " << tabSize;
    doc.d.undo();
    EXPECT_EQ(doc.text(), lines.join('\n'));
  }
  // A tab after 'int' (tab size 4) is one space, and tabify makes it a tab again.
  Doc one(QStringLiteral("int\tx"));
  one.c.untabify();
  EXPECT_EQ(one.text(), QStringLiteral("int x"));
  one.c.tabify();
  EXPECT_EQ(one.text(), QStringLiteral("int\tx"));
}

TEST(CodeEditCommands, SortEqualsCLocaleSort) {
  const QString sort = QStandardPaths::findExecutable("sort");
  if (sort.isEmpty()) GTEST_SKIP() << "sort is not installed";
  QStringList lines = randomLines(7, 200, QStringLiteral("aAbB_ 19~z\xe9"));
  lines.removeAll(QString()); // sort(1) and a line range treat a final empty line alike only without them
  QStringList all = QStringList{"head"} + lines + QStringList{"tail"};
  Doc doc(all.join('\n'));
  doc.d.setSelection(CodeBufferPosition(1, 0), CodeBufferPosition(int(lines.size()) + 1, 0));
  doc.c.sortAscending();
  QString want = run(sort, {}, (lines.join('\n') + '\n').toUtf8(), true);
  want.chop(1);
  EXPECT_EQ(doc.text(), "head\n" + want + "\ntail");
  EXPECT_EQ(doc.d.undoList().first()->description(), QStringLiteral("Sort Ascending"));
  doc.d.setSelection(CodeBufferPosition(1, 0), CodeBufferPosition(int(lines.size()), 3));
  doc.c.sortDescending();
  QString wantReverse = run(sort, {"-r"}, (lines.join('\n') + '\n').toUtf8(), true);
  wantReverse.chop(1);
  EXPECT_EQ(doc.text(), "head\n" + wantReverse + "\ntail");
  // The small case of the documentation.
  Doc small("b\nB\na");
  small.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(2, 1));
  small.c.sortAscending();
  EXPECT_EQ(small.text(), QStringLiteral("B\na\nb"));
  small.c.sortDescending();
  EXPECT_EQ(small.text(), QStringLiteral("b\na\nB"));
  // A selection ending in column 0 leaves that line alone.
  Doc range("x\nc\nb\na\nq");
  range.d.setSelection(CodeBufferPosition(1, 0), CodeBufferPosition(4, 0));
  range.c.sortAscending();
  EXPECT_EQ(range.text(), QStringLiteral("x\na\nb\nc\nq"));
  EXPECT_EQ(range.d.selection().first(), CodeBufferPosition(1, 0));
  EXPECT_EQ(range.d.selection().last(), CodeBufferPosition(4, 0));
}

TEST(CodeEditCommands, IndentStringAndTab) {
  // From column 2 a first tab reaches column 4 and a second one column 8: six columns.
  EXPECT_EQ(CodeEditCommands::indentString(true, 6, 2, 4), QStringLiteral("\t\t"));
  EXPECT_EQ(CodeEditCommands::indentString(true, 6, 0, 4), QStringLiteral("\t  "));
  EXPECT_EQ(CodeEditCommands::indentString(false, 6, 0, 4), QStringLiteral("      "));
  EXPECT_EQ(CodeEditCommands::indentString(true, 9, 1, 4), QStringLiteral("\t\t  "));
  // The run around the caret is rewritten in the tab style.
  Doc t("    x", 4, true, 4);
  t.d.setCaret(0, 2);
  t.c.tab();
  EXPECT_EQ(t.text(), QStringLiteral("\t  x"));
  EXPECT_EQ(t.d.caret(), CodeBufferPosition(0, 3));
  EXPECT_EQ(t.d.undoList().first()->description(), QStringLiteral("Typing"));
  // Over a selection, lines starting with '#' stay; the lines end up selected.
  Doc s("a\n#define X\nb\nc");
  s.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(2, 1));
  s.c.tab();
  EXPECT_EQ(s.text(), QStringLiteral("    a\n#define X\n    b\nc"));
  EXPECT_EQ(s.d.selection().first(), CodeBufferPosition(0, 0));
  EXPECT_EQ(s.d.selection().last(), CodeBufferPosition(3, 0));
  EXPECT_EQ(s.d.undoList().size(), 1);
  EXPECT_EQ(s.d.undoList().first()->description(), QStringLiteral("Indent"));
  s.c.backtab();
  EXPECT_EQ(s.text(), QStringLiteral("a\n#define X\nb\nc"));
  EXPECT_EQ(s.d.undoList().first()->description(), QStringLiteral("Outdent"));
  s.d.undo();
  EXPECT_EQ(s.text(), QStringLiteral("    a\n#define X\n    b\nc"));
  // Backtab without a selection moves to the previous indent stop.
  const struct {
    int from, to;
  } stops[] = {{5, 4}, {4, 0}, {0, 0}, {8, 4}};
  for (auto st : stops) {
    Doc b("            x");
    b.d.setCaret(0, st.from);
    b.c.backtab();
    EXPECT_EQ(b.d.caret().column, st.to) << st.from;
    EXPECT_EQ(b.text(), QStringLiteral("            x"));
  }
  // Outdenting a line indented less than one level removes it all.
  Doc o("  x");
  o.c.lineOutdent();
  EXPECT_EQ(o.text(), QStringLiteral("x"));
}

TEST(CodeEditCommands, CaseAndIdentifiers) {
  Doc u("alpha beta");
  u.d.setCaret(0, 7);
  u.c.uppercase();
  EXPECT_EQ(u.text(), QStringLiteral("alpha BETA"));
  EXPECT_EQ(u.d.selectedText(), QStringLiteral("BETA"));
  EXPECT_EQ(u.d.undoList().first()->description(), QStringLiteral("Make Uppercase"));
  Doc sw("aB1");
  sw.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(0, 3));
  sw.c.switchcase();
  EXPECT_EQ(sw.text(), QStringLiteral("Ab1"));
  sw.c.lowercase();
  EXPECT_EQ(sw.text(), QStringLiteral("ab1"));
  const struct {
    const char *in, *camel;
  } camel[] = {{"foo_bar_baz", "fooBarBaz"}, {"a__b", "a_B"}, {"x_1", "x1"}, {"end_", "end_"}};
  for (auto c : camel) EXPECT_EQ(CodeEditCommands::toCamelCase(c.in), QString(c.camel)) << c.in;
  const struct {
    const char *in, *split;
  } split[] = {{"fooBarBaz", "foo_bar_baz"}, {"ABCdef", "ABCdef"}, {"aB", "a_b"}};
  for (auto c : split) EXPECT_EQ(CodeEditCommands::toSplitCase(c.in), QString(c.split)) << c.in;
  Doc cc("x = my_long_name;");
  cc.d.setCaret(0, 6);
  cc.c.camelcase();
  EXPECT_EQ(cc.text(), QStringLiteral("x = myLongName;"));
  EXPECT_FALSE(cc.d.hasSelection());
}

TEST(CodeEditCommands, CommentsAndLines) {
  Doc c("a\n  b\nc");
  c.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 2));
  c.c.commentSelection();
  EXPECT_EQ(c.text(), QStringLiteral("//a\n//  b\nc"));
  EXPECT_EQ(c.d.undoList().first()->description(), QStringLiteral("Comment"));
  c.c.swapCommentSelection();
  EXPECT_EQ(c.text(), QStringLiteral("a\n  b\nc"));
  Doc indented("    // x");
  indented.c.uncommentSelection();
  EXPECT_EQ(indented.text(), QStringLiteral("    // x"));
  EXPECT_TRUE(indented.d.undoList().isEmpty());
  Doc one("x");
  one.c.swapCommentSelection();
  EXPECT_EQ(one.text(), QStringLiteral("//x"));
  EXPECT_EQ(one.d.caret().column, 2);
  one.c.swapCommentSelection();
  EXPECT_EQ(one.text(), QStringLiteral("x"));

  Doc j("int a;\n    b = 1;");
  j.c.joinLines(true);
  EXPECT_EQ(j.text(), QStringLiteral("int a; b = 1;"));
  Doc j2("int a;\n    b = 1;");
  j2.c.joinLines(false);
  EXPECT_EQ(j2.text(), QStringLiteral("int a;b = 1;"));
  Doc j3("int a; \n b");
  j3.c.joinLines(true);
  EXPECT_EQ(j3.text(), QStringLiteral("int a; b"));
  Doc j4("0\n2\n3\n4\n5\n6");
  j4.d.setSelection(CodeBufferPosition(1, 0), CodeBufferPosition(5, 0));
  j4.c.joinLines(true);
  EXPECT_EQ(j4.text(), QStringLiteral("0\n2 3 4 5\n6"));
  EXPECT_EQ(j4.d.undoList().size(), 1);

  Doc t("zero\none\ntwo");
  t.c.transposeLines();
  EXPECT_EQ(t.text(), QStringLiteral("one\nzero\ntwo"));
  t.d.setCaret(2, 1);
  t.c.transposeLines();
  EXPECT_EQ(t.text(), QStringLiteral("one\ntwo\nzero"));
  EXPECT_EQ(t.d.undoList().first()->description(), QStringLiteral("Transpose Lines"));

  Doc dup("a\nlast");
  dup.d.setCaret(1, 2);
  dup.c.duplicateLine();
  EXPECT_EQ(dup.text(), QStringLiteral("a\nlast\nlast"));
  EXPECT_EQ(dup.d.caret(), CodeBufferPosition(2, 2));

  Doc ws("a  \nb\t\nc");
  ws.c.deleteTrailingWhitespace();
  EXPECT_EQ(ws.text(), QStringLiteral("a\nb\nc"));
  Doc del("ab\ncd\nef");
  del.d.setCaret(1, 1);
  del.c.deleteLine();
  EXPECT_EQ(del.text(), QStringLiteral("ab\nef"));
  del.d.setCaret(1, 1);
  del.c.deleteEndOfLine();
  EXPECT_EQ(del.text(), QStringLiteral("ab\ne"));
  del.c.deleteEndOfLine();
  EXPECT_EQ(del.text(), QStringLiteral("ab\ne"));
}

TEST(CodeEditCommands, AlignAndColumns) {
  Doc col("a bb c\nddd e");
  col.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 5));
  col.c.columnize();
  EXPECT_EQ(col.text(), QStringLiteral("a   bb c \nddd e  "));
  Doc left("    a\n        b\n      c");
  left.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(2, 7));
  left.c.alignLeft();
  EXPECT_EQ(left.text(), QStringLiteral("    a\n    b\n    c"));
  Doc centre("ab\nabcdef");
  centre.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 6));
  centre.c.center();
  EXPECT_EQ(centre.text(), QStringLiteral("  ab\nabcdef"));
  EXPECT_EQ(centre.d.undoList().size(), 1);
  Doc right("ab\nabcdef");
  right.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 6));
  right.c.alignRight();
  EXPECT_EQ(right.text(), QStringLiteral("    ab\nabcdef"));
}

TEST(CodeEditCommands, ConvertingTextsTemplatesAndWrapping) {
  EXPECT_EQ(CodeEditCommands::makeString("say \"hi\"\\n\nx"), QStringLiteral("\"say \\\"hi\\\"\\\\n\\nx\""));
  EXPECT_EQ(CodeEditCommands::makeComment("a */ b"), QStringLiteral("/*a ** b*/"));
  EXPECT_EQ(CodeEditCommands::makeHTML(QString::fromUtf8("<a href='x'>&\"\xC2\xB7")),
            QStringLiteral("&lt;a href=&apos;x&apos;&gt;&amp;&quot;&middot;"));
  Doc conv("x = a<b;");
  conv.d.setSelection(CodeBufferPosition(0, 4), CodeBufferPosition(0, 7));
  conv.c.convertToHTML();
  EXPECT_EQ(conv.text(), QStringLiteral("x = a&lt;b;"));

  Doc f("        for");
  f.d.setCaret(0, 11);
  QString status;
  EXPECT_FALSE(f.c.expandTemplate({"for", "for loop", "for (|;;)", 3, 0}, &status));
  EXPECT_EQ(f.text(), QStringLiteral("        for (;;)"));
  EXPECT_EQ(f.d.caret(), CodeBufferPosition(0, 13));
  EXPECT_EQ(status, QStringLiteral("Expanded template 'for loop'"));
  EXPECT_EQ(f.d.undoList().first()->description(), QStringLiteral("Template Expansion"));
  Doc two("    ");
  two.d.setCaret(0, 4);
  two.c.expandTemplate({"", "if", "if (x) {\n    |\n", 0, 0});
  EXPECT_EQ(two.text(), QStringLiteral("    if (x) {\n        \n"));
  EXPECT_EQ(two.d.caret(), CodeBufferPosition(1, 8));
  Doc call("");
  EXPECT_TRUE(call.c.expandTemplate({"", "printf", "printf(|)", 0, 0}));
  EXPECT_EQ(call.d.caret(), CodeBufferPosition(0, 7));
  Doc plain("");
  EXPECT_FALSE(plain.c.expandTemplate({"", "x", "abc", 0, 0}));
  EXPECT_EQ(plain.d.caret(), CodeBufferPosition(0, 3));

  Doc s("abc");
  s.d.setCaret(0, 1);
  s.c.surround("(", ")");
  EXPECT_EQ(s.text(), QStringLiteral("(abc)"));
  Doc empty("a  b");
  empty.d.setCaret(0, 2);
  empty.c.surround("(", ")");
  EXPECT_EQ(empty.text(), QStringLiteral("a () b"));
  EXPECT_EQ(empty.d.caret(), CodeBufferPosition(0, 3));
  Doc lines2("ab\ncd");
  lines2.d.setSelection(CodeBufferPosition(0, 1), CodeBufferPosition(1, 1));
  lines2.c.surround("[", "]");
  EXPECT_EQ(lines2.text(), QStringLiteral("a[b\nc]d"));
  Doc c("y = x;");
  c.d.setSelection(CodeBufferPosition(0, 4), CodeBufferPosition(0, 5));
  c.c.cast("int");
  EXPECT_EQ(c.text(), QStringLiteral("y = (int)(x);"));
  Doc c2("");
  c2.c.cast("int");
  EXPECT_EQ(c2.text(), QStringLiteral("int "));
}

TEST(CodeEditCommands, ReadOnlyDocumentsStayUnchanged) {
  Doc r("b\na\n\tx");
  r.d.setModState(CodeEditDocument::LockedReadOnly, true);
  r.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(2, 2));
  r.c.sortAscending();
  r.c.untabify();
  r.c.commentSelection();
  r.c.uppercase();
  r.c.tab();
  EXPECT_EQ(r.text(), QStringLiteral("b\na\n\tx"));
  EXPECT_TRUE(r.d.undoList().isEmpty());
}

TEST(CodeEditCommands, BookmarksAndJumps) {
  Doc d("a\nb\nc\nd\ne");
  d.d.setCaret(1, 0);
  d.c.bookmarkToggle(3);
  EXPECT_TRUE(d.c.isBookmarked(1));
  EXPECT_EQ((d.d.buffer().lineFlags(1) & CodeEditBuffer::BookmarkColourMask) >> 16, 3);
  d.c.bookmarkToggle(3);
  EXPECT_FALSE(d.c.isBookmarked(1));
  d.c.bookmarkToggle(0); // a fill of 0 sets nothing
  EXPECT_FALSE(d.c.isBookmarked(1));
  d.c.setLineBookmark(1, 2);
  d.c.setLineBookmark(3, 2);
  d.d.setCaret(3, 1);
  d.c.bookmarkNext(); // wraps to the first one
  EXPECT_EQ(d.d.caret(), CodeBufferPosition(1, 0));
  d.c.bookmarkNext();
  EXPECT_EQ(d.d.caret(), CodeBufferPosition(3, 0));
  d.c.bookmarkPrev();
  EXPECT_EQ(d.d.caret(), CodeBufferPosition(1, 0));
  d.c.bookmarkPrev();
  EXPECT_EQ(d.d.caret(), CodeBufferPosition(3, 0));
  EXPECT_EQ(d.c.nextBookmarkLine(2, -1), 1);
  d.c.bookmarkClearAll();
  EXPECT_EQ(d.c.nextBookmarkLine(0, 1), -1);

  Doc g("one\n    two foo\nthree\n  bar\nend");
  g.c.gotoLine(10);
  EXPECT_EQ(g.d.caret().line, 4); // the last line, no virtual space
  g.c.gotoLine(3, 5);
  EXPECT_EQ(g.d.caret(), CodeBufferPosition(2, 4));
  g.c.gotoLine(2);
  EXPECT_EQ(g.d.caret(), CodeBufferPosition(1, 4)); // the first non-blank
  QString highlight;
  g.c.gotoLine(3, "bar", &highlight); // found in the line below
  EXPECT_EQ(g.d.caret(), CodeBufferPosition(3, 2));
  EXPECT_EQ(highlight, QStringLiteral("bar"));
  g.c.gotoLine(1, "zzz", &highlight);
  EXPECT_EQ(g.d.caret(), CodeBufferPosition(0, 0));
  EXPECT_TRUE(highlight.isEmpty());
  g.c.gotoLineAndSelect(2, "foo");
  EXPECT_EQ(g.d.selectedText(), QStringLiteral("foo"));
}

TEST(CodeEditCommands, SentencesAndWords) {
  Doc s("one\ntwo three\nfour\n\nnext");
  s.d.setCaret(1, 4);
  s.c.deleteSentence();
  EXPECT_EQ(s.text(), QStringLiteral("one\ntwo \nnext"));
  EXPECT_EQ(s.d.undoList().size(), 1);
  Doc end("a\nb");
  end.d.setCaret(0, 1);
  end.c.deleteSentence();
  EXPECT_EQ(end.text(), QStringLiteral("a"));
  const struct {
    const char *text;
    int column;
    const char *result;
  } words[] = {{"alpha beta", 7, "beta alpha"}, {"x = foo(bar);", 9, "x = bar(foo);"}, {"single", 2, "single"},
               {"a  bb", 4, "bb  a"}};
  for (auto w : words) {
    Doc t(w.text);
    t.d.setCaret(0, w.column);
    t.c.transposeWords();
    EXPECT_EQ(t.text(), QString(w.result)) << w.text;
    if (QString(w.text) != w.result) {
      EXPECT_EQ(t.d.undoList().first()->description(), QStringLiteral("Transpose Words"));
      t.d.undo();
      EXPECT_EQ(t.text(), QString(w.text));
    }
  }
  Doc caret("alpha beta");
  caret.d.setCaret(0, 7);
  caret.c.transposeWords();
  EXPECT_EQ(caret.d.caret(), CodeBufferPosition(0, 5)); // before 'alpha'
}

TEST(CodeEditCommands, EnterAndSmartIndent) {
  // Keep the indentation: the new line is indented as the caret's line.
  Doc keep("    foo()");
  keep.d.setCaret(0, 7);
  keep.c.enter();
  EXPECT_EQ(keep.text(), QStringLiteral("    foo\n    ()"));
  EXPECT_EQ(keep.d.caret(), CodeBufferPosition(1, 4));
  EXPECT_EQ(keep.d.undoList().size(), 1);
  Doc over("ab\ncd");
  over.c.enter(true);
  EXPECT_EQ(over.text(), QStringLiteral("ab\ncd"));
  EXPECT_EQ(over.d.caret().line, 1);

  auto smart = [](const QString &text, int line, int column) {
    auto d = std::make_unique<Doc>(text);
    d->c.settings().indentMode = CodeEditIndentSettings::SmartIndent;
    d->c.settings().useTabs = false;
    d->d.setCaret(line, column);
    d->c.enter();
    return d;
  };
  // After a control statement without braces: one level deeper.
  // one level deeper than the last reference line (the statement above).
  auto a = smart("    a = 1;\n    if (x)", 1, 10);
  EXPECT_EQ(a->text(), QStringLiteral("    a = 1;\n    if (x)\n        "));
  // After an opening brace: one level deeper; after a statement back.
  auto b = smart("int f()\n{\n    return 1;", 2, 13);
  EXPECT_EQ(b->d.buffer().lineText(3), QStringLiteral("    "));
  auto c = smart("{", 0, 1);
  EXPECT_EQ(c->d.buffer().lineText(1), QStringLiteral("    "));
  // "if(x)" is a reference line, not a statement.
  auto e = smart("  if(x)", 0, 7);
  EXPECT_EQ(e->d.buffer().lineText(1), QStringLiteral("  "));
  // Braces inside a block comment do not count.
  auto f = smart("x;\n/* {\n { */\ny;", 3, 2);
  EXPECT_EQ(f->d.buffer().lineText(4), QString());
  // Typing a lone closing brace moves it back one level.
  Doc close("{\n    x;\n    }");
  close.c.settings().indentMode = CodeEditIndentSettings::SmartIndent;
  close.d.setCaret(2, 5);
  close.c.smartIndent(false);
  EXPECT_EQ(close.d.buffer().lineText(2), QStringLiteral("}"));
  EXPECT_EQ(close.d.caret(), CodeBufferPosition(2, 1));
}

TEST(CodeEditCommands, ColumnTidyAndXmlTidy) {
  EXPECT_EQ(CodeEditCommands::tidyTokens("  char *name = \"a b\"; // two"),
            (QStringList{"char", "*name", "=", "\"a b\";", "// two"}));
  EXPECT_EQ(CodeEditCommands::tidyTokens("x='\\'' y"), (QStringList{"x='\\''", "y"}));
  Doc t("    int x = 1; // one\n    char *name = \"a b\"; // two");
  t.d.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 5));
  t.c.columnTidy();
  EXPECT_EQ(t.d.lines(), (QStringList{"    int  x     = 1;     // one", "    char *name = \"a b\"; // two"}));
  EXPECT_EQ(t.d.undoList().size(), 1);

  QTemporaryDir dir;
  Doc x("<a><b>text</b><c/></a>");
  x.d.setFileName(Path(dir.path() + "/t.xml"));
  ASSERT_TRUE(x.c.canTidyDocument());
  x.c.tidyDocument();
  EXPECT_GT(x.d.lineCount(), 1);
  EXPECT_EQ(x.d.lines(), (QStringList{"<a>", "  <b>text</b>", "  <c/>", "</a>"}));
  EXPECT_EQ(x.d.undoList().size(), 1);
  x.d.undo();
  EXPECT_EQ(x.text(), QStringLiteral("<a><b>text</b><c/></a>"));
  // Not well-formed, or not an XML file: nothing changes.
  Doc bad("<a><b></a>");
  bad.d.setFileName(Path(dir.path() + "/bad.xml"));
  bad.c.tidyDocument();
  EXPECT_EQ(bad.text(), QStringLiteral("<a><b></a>"));
  Doc txt("<a><b/></a>");
  txt.d.setFileName(Path(dir.path() + "/a.txt"));
  txt.c.tidyDocument();
  EXPECT_EQ(txt.text(), QStringLiteral("<a><b/></a>"));
}
