#include "CodeEditBuffer.h"
#include "CodeEditParser.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
CodeEditBuffer bufferOf(const QStringList &lines) {
  CodeEditBuffer b;
  for (const QString &l : lines) b.appendLine(l);
  return b;
}
QStringList linesOf(const CodeEditBuffer &b) {
  QStringList r;
  for (int i = 0; i < b.lineCount(); ++i) r << b.lineText(i);
  return r;
}

// A parser that counts its calls and tracks an open C comment: state 1
// inside "/*", nesting +1 for '{' and -1 for '}'.
class CommentParser : public CodeEditParser {
public:
  int calls = 0;
  void parse(const unsigned short *text, unsigned short *out, int *delta) override {
    ++calls;
    int d = 0, n = 0;
    for (; text && text[n]; ++n) {
      out[n] = text[n];
      if (state_ == 0 && text[n] == '/' && text[n + 1] == '*') state_ = 1;
      else if (state_ == 1 && text[n] == '*' && text[n + 1] == '/') state_ = 0;
      else if (state_ == 0 && text[n] == '{') ++d;
      else if (state_ == 0 && text[n] == '}') --d;
    }
    out[n] = 0;
    *delta = d;
  }
};
} // namespace

struct InsertCase {
  const char *name;
  QStringList before;
  CodeBufferPosition at;
  QString text;
  QStringList after;
  CodeBufferPosition result;
};

TEST(CodeEditBuffer, InsertTable) {
  const InsertCase cases[] = {
      {"plain in line", {"ab"}, {0, 1}, "x", {"axb"}, {0, 2}},
      {"break inside line", {"ab"}, {0, 1}, "x\ny", {"ax", "yb"}, {1, 1}},
      {"after last line", {"ab"}, {1, 0}, "p\nq", {"ab", "p", "q"}, {2, 1}},
      {"three segments", {"ab", "cd"}, {1, 1}, "1\n2\n3", {"ab", "c1", "2", "3d"}, {3, 1}},
      {"lone break at end", {"ab"}, {0, 2}, "\n", {"ab", ""}, {1, 0}},
      {"empty text", {"ab"}, {0, 1}, "", {"ab"}, {0, 1}},
      {"into empty buffer", {}, {0, 0}, "z", {"z"}, {0, 1}},
      {"NUL kept", {"ab"}, {0, 1}, QString(QChar(0)) + "\n", {QString("a") + QChar(0), "b"}, {1, 0}},
  };
  for (const InsertCase &c : cases) {
    CodeEditBuffer b = bufferOf(c.before);
    const CodeBufferPosition r = b.insert(c.at, c.text);
    EXPECT_EQ(linesOf(b), c.after) << c.name;
    EXPECT_EQ(r, c.result) << c.name << " got " << r.line << "," << r.column;
  }
}

TEST(CodeEditBuffer, InsertKeepsRecordOfCutLine) {
  CodeEditBuffer b = bufferOf({"ab"});
  b.setLineFlags(0, CodeEditBuffer::Bookmarked);
  b.insert({0, 1}, "x\ny");
  EXPECT_EQ(b.lineFlags(0), int(CodeEditBuffer::Bookmarked));
  EXPECT_EQ(b.lineFlags(1), 0);
  EXPECT_EQ(b.peekLine(1)->startState, -1);
  EXPECT_EQ(b.peekLine(1)->address, -1);
}

TEST(CodeEditBuffer, RemoveAndTextTable) {
  struct Case {
    const char *name;
    QStringList before;
    CodeBufferPosition b, e;
    QString text;
    QStringList after;
  } cases[] = {
      {"across three lines", {"abc", "def", "ghi"}, {0, 2}, {2, 1}, "c\ndef\ng", {"abhi"}},
      {"two lines", {"abc", "def"}, {0, 1}, {1, 2}, "bc\nde", {"af"}},
      {"equal positions", {"abc"}, {0, 1}, {0, 1}, "", {"abc"}},
      {"whole line with break", {"abc", "def"}, {0, 0}, {1, 0}, "abc\n", {"def"}},
      {"within line", {"abcdef"}, {0, 1}, {0, 4}, "bcd", {"aef"}},
  };
  for (const Case &c : cases) {
    CodeEditBuffer b = bufferOf(c.before);
    EXPECT_EQ(b.text(c.b, c.e), c.text) << c.name;
    EXPECT_FALSE(b.text(c.b, c.e).isNull()) << c.name;
    b.remove(c.b, c.e);
    EXPECT_EQ(linesOf(b), c.after) << c.name;
  }
  // A selection in either order gives the same.
  CodeEditBuffer b = bufferOf({"abc", "def"});
  EXPECT_EQ(b.text(CodeEditSelection({1, 2}, {0, 1})), QString("bc\nde"));
}

TEST(CodeEditBuffer, OutOfRangeAndReader) {
  CodeEditBuffer empty;
  EXPECT_EQ(empty.firstLine(), nullptr);
  EXPECT_EQ(empty.wholeText(), QString());
  EXPECT_TRUE(empty.lineText(0).isNull());
  CodeEditBuffer b = bufferOf({"a", "b", "c"});
  b.line(2);
  EXPECT_EQ(b.line(-1), nullptr);
  EXPECT_EQ(b.nextLine()->text, QString("b")); // the reader went back to line 0
  b.line(1);
  EXPECT_EQ(b.line(3), nullptr);
  EXPECT_EQ(b.nextLine()->text, QString("b"));
  EXPECT_EQ(b.nextLine()->text, QString("c"));
  EXPECT_EQ(b.nextLine(), nullptr);
  EXPECT_EQ(b.previousLine()->text, QString("c"));
  EXPECT_EQ(b.lineFlags(7), 0);
  b.setLineFlags(7, 1); // ignored
  EXPECT_EQ(b.lineCount(), 3);
  EXPECT_EQ(b.styledLine(3), nullptr);
}

TEST(CodeEditBuffer, PositionSteps) {
  CodeEditBuffer b = bufferOf({"ab", "c"});
  EXPECT_EQ(b.nextPosition({0, 2}, true), CodeBufferPosition(1, 0));
  EXPECT_EQ(b.nextPosition({0, 2}, false), CodeBufferPosition(0, 3));
  EXPECT_EQ(b.previousPosition({1, 0}, true), CodeBufferPosition(0, 2));
  EXPECT_EQ(b.previousPosition({0, 0}, true), CodeBufferPosition(0, 0));
  EXPECT_EQ(b.previousPosition({0, 0}, false), CodeBufferPosition(0, -1));
}

TEST(CodeEditBuffer, IncrementalReparseStopsAtEqualState) {
  CodeEditBuffer b = bufferOf({"int a;", "{", "x = 1;", "}", "/* open", "still", "*/", "end"});
  CommentParser p;
  b.setParser(&p);
  b.reparse();
  EXPECT_EQ(b.peekLine(5)->startState, 1);
  EXPECT_EQ(b.peekLine(7)->startState, 0);
  EXPECT_EQ(b.lineFlags(1) & CodeEditBuffer::StructureMask, int(CodeEditBuffer::BlockOpens));
  EXPECT_EQ(b.lineFlags(2) & CodeEditBuffer::StructureMask, int(CodeEditBuffer::InsideBlock));
  EXPECT_EQ(b.lineFlags(3) & CodeEditBuffer::StructureMask, int(CodeEditBuffer::BlockCloses));
  EXPECT_EQ(b.peekLine(2)->level, 1);

  // A new plain line before line 2: only it (and the line before, for its
  // start state) is parsed again.
  p.calls = 0;
  b.insert({2, 0}, "y;\n");
  b.reparse();
  EXPECT_LE(p.calls, 3);
  EXPECT_EQ(b.peekLine(6)->startState, 1);

  // Opening a comment on line 0 changes every following start state.
  b.insert({0, 0}, "/*");
  b.reparse();
  EXPECT_EQ(b.peekLine(1)->startState, 1);
  EXPECT_EQ(b.peekLine(4)->startState, 1);
}

TEST(CodeEditBuffer, ReversedRangeWarnsAndGoesOn) {
  CodeEditBuffer b = bufferOf({"abcdef"});
  EXPECT_EQ(b.text({0, 4}, {0, 1}), QString(""));
  b.remove({0, 1}, {0, 1});
  EXPECT_EQ(b.lineText(0), QString("abcdef"));
}
