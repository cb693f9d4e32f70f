// The search primitives, the find step, replace and mark on a document.
#include "CodeEditDocument.h"
#include "CodeEditSearch.h"
#include "FindParameters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

FindParameters request(const QString &find, int flags, const QString &replace = QString()) {
  FindParameters p;
  p.findText = find;
  p.flags = flags;
  p.replaceText = replace;
  return p;
}

struct Reported {
  QStringList messages, notes, errors;
  CodeEditSearch::Reporter reporter() {
    return [this](int kind, const QString &text) {
      (kind == CodeEditSearch::Message ? messages : kind == CodeEditSearch::Note ? notes : errors) << text;
    };
  }
};

} // namespace

TEST(EditorFind, EscapeAndDescribe) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"a.b", "a\\.b"},
      {"1+1", "1\\+1"},
      {"\\{}[]():?^$.+*,|", "\\\\\\{\\}\\[\\]\\(\\)\\:\\?\\^\\$\\.\\+\\*\\,\\|"},
      {"plain_text 9", "plain_text 9"},
      {"", ""},
      {"a-b/c", "a-b/c"},
  };
  for (const auto &c : cases) EXPECT_EQ(escapeRegExp(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  // Every escaped text matches itself literally and only itself.
  for (const auto &c : cases) {
    FindRegExp rx = makeFindRegExp(QString::fromUtf8(c.in), false, true);
    if (!*c.in) continue;
    EXPECT_TRUE(rx.exactMatch(QString::fromUtf8(c.in))) << c.in;
  }
  EXPECT_EQ(describeFindParameters(request("", 0)), QString());
  EXPECT_EQ(describeFindParameters(request("", FindParameters::MatchCase | FindParameters::RegExp)),
            QString("match case, regexp"));
  EXPECT_EQ(describeFindParameters(request("", 0xFF)), QString("match case, whole word, regexp, dependencies"));
}

TEST(EditorFind, MatchInLine) {
  const struct {
    const char *pattern;
    int flags;
    const char *line;
    int start;
    bool forward;
    int column;
    const char *matched;
  } cases[] = {
      // Whole word rejects a match after a word character and goes on.
      {"ab", FindParameters::WholeWord, "xab ab", 0, true, 4, "ab"},
      // Only A-Z, a-z, 0-9 and "_" are word characters.
      {"ab", FindParameters::WholeWord, "\xC3\xA9" "ab", 0, true, 1, "ab"},
      {"ab", FindParameters::WholeWord, "-ab-", 0, true, 1, "ab"},
      {"ab", FindParameters::WholeWord, "_ab", 0, true, -1, ""},
      {"ab", FindParameters::WholeWord, "ab9", 0, true, -1, ""},
      {"ab", FindParameters::WholeWord, "ab", 0, true, 0, "ab"},
      // Plain text is literal.
      {"a.b", 0, "axb a.b", 0, true, 4, "a.b"},
      {"1+1", 0, "11 1+1", 0, true, 3, "1+1"},
      // Minimal matching.
      {"a.*b", FindParameters::RegExp, "a1b2b", 0, true, 0, "a1b"},
      // Case.
      {"ABC", 0, "xabc", 0, true, 1, "abc"},
      {"ABC", FindParameters::MatchCase, "xabc", 0, true, -1, ""},
      // Empty matches are never accepted.
      // x* matched minimally is always empty, so it finds nothing; x+ takes one x.
      {"x*", FindParameters::RegExp, "aaxa", 0, true, -1, ""},
      {"x+", FindParameters::RegExp, "aaxxa", 0, true, 2, "x"},
      {"", 0, "abc", 0, true, -1, ""},
      // Backwards: the last match starting at or before the start column.
      {"ab", 0, "ab ab ab", 5, false, 3, "ab"},
      {"ab", 0, "ab ab ab", 6, false, 6, "ab"},
      {"ab", FindParameters::WholeWord, "ab xab", 6, false, 0, "ab"},
      {"ab", 0, "ab", -1, false, -1, ""},
      // An invalid expression finds nothing.
      {"a(", FindParameters::RegExp, "a(", 0, true, -1, ""},
  };
  for (const auto &c : cases) {
    FindRegExp rx = makeFindRegExp(QString::fromUtf8(c.pattern), c.flags & FindParameters::RegExp,
                                   c.flags & FindParameters::MatchCase);
    QString matched;
    const int column = findRegExpMatch(rx, QString::fromUtf8(c.line), c.start, c.forward,
                                       c.flags & FindParameters::WholeWord, matched);
    EXPECT_EQ(column, c.column) << c.pattern << " in " << c.line;
    if (c.column >= 0) {
      EXPECT_EQ(matched, QString::fromUtf8(c.matched)) << c.pattern;
    }
  }
}

// The patterns match as Python's re matches them with every quantifier
// lazy; the captured groups and the expanded replacements agree too.
TEST(EditorFind, RegularExpressionsAgreeWithPython) {
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char *ours;   // as the user types it (matched minimally)
    const char *python; // the same with lazy quantifiers spelled out
    bool matchCase;
    const char *line;
    const char *replacement;
  };
  const Case cases[] = {
      {"(\\w+)=(\\w+)", "(\\w+?)=(\\w+?)", true, "abc=def", "\\2=\\1"},
      {"(\\w+)=(\\w+)", "(\\w+?)=(\\w+?)", true, "x=y", "\\2=\\1"},
      {"a.*b", "a.*?b", true, "xxa1b2b", "[\\0]"},
      {"(a|ab)(c|bcd)", "(a|ab)(c|bcd)", true, "abcd", "\\2\\1"},
      {"\\bint\\b", "\\bint\\b", true, "print int x", "long"},
      {"[0-9]+", "[0-9]+?", true, "v12345", "<\\0>"},
      {"([A-Z])\\1", "([A-Z])\\1", false, "xaAy", "\\1"},
      {"colou?r", "colou??r", false, "The COLOR", "\\0s"},
      {"^\\s*#\\s*(\\w+)", "^\\s*?#\\s*?(\\w+?)", true, "  #  include <x>", "\\1"},
      {"(\\d+)-(\\d+)-(\\d+)", "(\\d+?)-(\\d+?)-(\\d+?)", true, "on 2026-12-27", "\\3.\\2.\\1"},
      {"x{2,}", "x{2,}?", true, "axxxxb", "\\0\\0"},
      {"(?:ab)+", "(?:ab)+?", true, "ababab", "-"},
      {"\\$\\(([^)]*)\\)", "\\$\\(([^)]*?)\\)", true, "cd $(SolutionDir)/x", "%\\1%"},
      {"(a)|(b)", "(a)|(b)", true, "b", "[\\1|\\2]"},
      {"caf\xC3\xA9", "caf\xC3\xA9", false, "CAF\xC3\x89 au lait", "tea"},
      {"\\w+", "\\w+?", true, "\xC3\xA9t\xC3\xA9", "\\0"},
      {"(\\w)(\\w)", "(\\w)(\\w)", true, "ab", "\\2\\1\\1\\2\\9"},
  };
  QJsonArray input;
  for (const Case &c : cases)
    input.append(QJsonObject{{"p", QString::fromUtf8(c.python)}, {"i", !c.matchCase},
                             {"s", QString::fromUtf8(c.line)}});
  const char *script = R"(
import json, re, sys
out = []
for c in json.loads(sys.stdin.read()):
    m = re.search(c["p"], c["s"], re.I if c["i"] else 0)
    if not m:
        out.append(None)
        continue
    groups = [m.group(0)] + [g if g is not None else "" for g in m.groups()]
    out.append({"start": m.start(), "groups": groups})
print(json.dumps(out))
)";
  QProcess p;
  p.start(python, {"-c", QString::fromUtf8(script)});
  ASSERT_TRUE(p.waitForStarted(30000));
  p.write(QJsonDocument(input).toJson());
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  const QJsonArray expected = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
  ASSERT_EQ(expected.size(), int(std::size(cases)));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case &c = cases[i];
    FindRegExp rx = makeFindRegExp(QString::fromUtf8(c.ours), true, c.matchCase);
    const QString line = QString::fromUtf8(c.line);
    const int column = rx.search(line, 0);
    if (expected[i].isNull()) {
      EXPECT_EQ(column, -1) << c.ours;
      continue;
    }
    const QJsonObject e = expected[i].toObject();
    EXPECT_EQ(column, e["start"].toInt()) << c.ours;
    const QJsonArray groups = e["groups"].toArray();
    for (int g = 0; g < groups.size(); ++g) EXPECT_EQ(rx.cap(g), groups[g].toString()) << c.ours << " group " << g;
    // The replacement as a single left-to-right pass over Python's groups.
    QString want;
    const QString r = QString::fromUtf8(c.replacement);
    for (int k = 0; k < r.size(); ++k) {
      if (r[k] == '\\' && k + 1 < r.size() && r[k + 1].isDigit()) {
        const int g = r[k + 1].digitValue();
        if (g < groups.size()) want += groups[g].toString();
        ++k;
      } else {
        want += r[k];
      }
    }
    QString got = r;
    expandCapturedTexts(rx, got);
    EXPECT_EQ(got, want) << c.ours;
  }
}

TEST(EditorFind, CapturedTextIsInsertedLiterally) {
  // A captured "\2" must not be expanded again by a later pass.
  FindRegExp rx = makeFindRegExp(QStringLiteral("(\\S+) (\\S+)$"), true, true);
  ASSERT_EQ(rx.search(QStringLiteral("a\\2 zz"), 0), 0);
  QString r = QStringLiteral("\\1|\\2");
  expandCapturedTexts(rx, r);
  EXPECT_EQ(r, QStringLiteral("a\\2|zz"));
}

TEST(EditorFind, SearchStepSelectsAndWraps) {
  CodeEditDocument d;
  d.setText(QStringLiteral("aaaa\nxab ab\nend"));
  CodeEditSearch s(&d);
  Reported r;
  s.setReporter(r.reporter());
  // Overlapping occurrences: each find starts one column after the selection's start.
  const FindParameters aa = request("aa", FindParameters::Wrap | FindParameters::ShowStatus);
  QList<int> columns;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(s.find(d.caret(), "aa", aa));
    columns << d.selection().first().column;
  }
  EXPECT_EQ(columns, (QList<int>{0, 1, 2}));
  EXPECT_EQ(d.caret(), CodeBufferPosition(0, 4));
  EXPECT_EQ(findHighlight().pattern(), QStringLiteral("aa"));
  EXPECT_EQ(lastFindParameters().flags, aa.flags);
  // Whole word on line 1.
  d.clearSelection();
  d.setCaret(1, 0);
  ASSERT_TRUE(s.find(d.caret(), "ab", request("ab", FindParameters::WholeWord)));
  EXPECT_EQ(d.selection().first(), CodeBufferPosition(1, 4));
  // Backwards at line 0 without wrap fails; with wrap it passes the start.
  d.clearSelection();
  d.setCaret(0, 0);
  EXPECT_FALSE(s.find(d.caret(), "end", request("end", FindParameters::Backwards)));
  EXPECT_TRUE(s.find(d.caret(), "end", request("end", FindParameters::Backwards | FindParameters::Wrap |
                                                          FindParameters::ShowStatus)));
  EXPECT_EQ(d.selection().first(), CodeBufferPosition(2, 0));
  EXPECT_EQ(r.notes.last(), QStringLiteral("Passed the start of file"));
  // A failing find reports the text as typed and still sets the highlight.
  d.clearSelection();
  EXPECT_FALSE(s.find(d.caret(), "a.c", request("a.c", FindParameters::Wrap | FindParameters::ShowStatus)));
  EXPECT_EQ(r.errors.last(), QStringLiteral("Can't find 'a.c'"));
  EXPECT_EQ(findHighlight().pattern(), QStringLiteral("a\\.c"));
  // The empty text is never found.
  EXPECT_FALSE(s.find(d.caret(), "", request("", FindParameters::Wrap | FindParameters::ShowStatus)));
  EXPECT_EQ(r.errors.last(), QStringLiteral("Can't find ''"));
  // Wrapping finds a match on the start line before the start column.
  d.clearSelection();
  d.setCaret(1, 5);
  ASSERT_TRUE(s.find(d.caret(), "xab", request("xab", FindParameters::Wrap)));
  EXPECT_EQ(d.selection().first(), CodeBufferPosition(1, 0));
}

TEST(EditorFind, ReplaceAllTable) {
  const struct {
    const char *text, *find, *replace;
    int flags;
    const char *result;
    int count;
  } cases[] = {
      {"aaa", "a", "aa", 0, "aaaaaa", 3},
      {"x=y", "(\\w+)=(\\w+)", "\\2=\\1", FindParameters::RegExp, "y=x", 1},
      {"abc=def", "(\\w+)=(\\w+)", "\\2=\\1", FindParameters::RegExp, "d=abcef", 1},
      {"a b a\nba", "a", "", 0, " b \nb", 3},
      {"Int int INT", "int", "long", FindParameters::MatchCase, "Int long INT", 1},
      {"Int int INT", "int", "long", 0, "long long long", 3},
      {"int pint int_x int", "int", "I", FindParameters::WholeWord, "I pint int_x I", 2},
      {"a.b axb", "a.b", "-", 0, "- axb", 1},
      {"one\ntwo", "o", "o\no", 0, "o\none\ntwo\no", 2},
      {"nothing", "zz", "y", 0, "nothing", 0},
  };
  for (const auto &c : cases) {
    CodeEditDocument d;
    d.setText(QString::fromUtf8(c.text));
    CodeEditSearch s(&d);
    Reported r;
    s.setReporter(r.reporter());
    EXPECT_EQ(s.replaceAll(request(c.find, c.flags, c.replace)), c.count) << c.text;
    EXPECT_EQ(d.text(), QString::fromUtf8(c.result)) << c.text;
    EXPECT_EQ(r.messages.last(), c.count == 1 ? QStringLiteral("1 occurrence has been replaced.")
                                              : QStringLiteral("%1 occurrences have been replaced.").arg(c.count));
    // One undo step restores every replacement.
    if (c.count) {
      EXPECT_EQ(d.undoList().size(), 1);
      d.undo();
      EXPECT_EQ(d.text(), QString::fromUtf8(c.text));
    }
  }
  // An empty pattern does nothing and says nothing.
  CodeEditDocument d;
  d.setText("abc");
  CodeEditSearch s(&d);
  Reported r;
  s.setReporter(r.reporter());
  EXPECT_EQ(s.replaceAll(request("", 0, "x")), -1);
  EXPECT_TRUE(r.messages.isEmpty());
}

TEST(EditorFind, ReplaceAllInARange) {
  CodeEditDocument d;
  d.setText(QStringLiteral("aaaaaa\naaaaaa\naaaaaa\naaaaaa\naaaaaa"));
  CodeEditSearch s(&d);
  // From (2, 5) to (4, 3): a match running past column 3 of line 4 is left alone.
  // Line 2 holds a single 'a' after column 5, line 3 is whole, line 4 only to column 3.
  EXPECT_EQ(s.replaceAll(request("aa", 0, "X"), CodeBufferPosition(2, 5), CodeBufferPosition(4, 3), true), 0 + 3 + 1);
  EXPECT_EQ(d.lines(), (QStringList{"aaaaaa", "aaaaaa", "aaaaaa", "XXX", "Xaaaa"}));
  CodeEditDocument e;
  e.setText(QStringLiteral("abab\nabab"));
  CodeEditSearch t(&e);
  // The end column moves with the replacements made on the end line.
  EXPECT_EQ(t.replaceAll(request("ab", 0, "xyz"), CodeBufferPosition(1, 0), CodeBufferPosition(1, 4), true), 2);
  EXPECT_EQ(e.lines(), (QStringList{"abab", "xyzxyz"}));
}

TEST(EditorFind, ReplaceAllOnAReadOnlyDocumentCountsNothing) {
  CodeEditDocument d;
  d.setText(QStringLiteral("a a a"));
  d.setModState(CodeEditDocument::LockedReadOnly, true);
  CodeEditSearch s(&d);
  Reported r;
  s.setReporter(r.reporter());
  EXPECT_EQ(s.replaceAll(request("a", 0, "b")), 0);
  EXPECT_EQ(d.text(), QStringLiteral("a a a"));
  EXPECT_EQ(r.messages.last(), QStringLiteral("0 occurrences have been replaced. The document is read-only."));
}

TEST(EditorFind, ReplaceNextOnlyReplacesAMatchingSelection) {
  CodeEditDocument d;
  d.setText(QStringLiteral("foo bar foo"));
  CodeEditSearch s(&d);
  // A selection that is not a match stays as it is; the search moves on.
  d.setSelection(CodeBufferPosition(0, 4), CodeBufferPosition(0, 7));
  EXPECT_FALSE(s.replaceNext(request("foo", 0, "X")));
  EXPECT_EQ(d.text(), QStringLiteral("foo bar foo"));
  EXPECT_EQ(d.selection().first(), CodeBufferPosition(0, 8));
  // Now the selection is a match: it is replaced and the next one found.
  EXPECT_TRUE(s.replaceNext(request("foo", 0, "X")));
  EXPECT_EQ(d.text(), QStringLiteral("foo bar X"));
  EXPECT_EQ(d.selection().first(), CodeBufferPosition(0, 0));
  // Captured texts of the selection's own match.
  CodeEditDocument e;
  e.setText(QStringLiteral("k=v"));
  CodeEditSearch t(&e);
  e.setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(0, 3));
  EXPECT_TRUE(t.replaceNext(request("(\\w+)=(\\w+)", FindParameters::RegExp, "\\2=\\1")));
  EXPECT_EQ(e.text(), QStringLiteral("v=k"));
  // Without a selection it only finds.
  CodeEditDocument f;
  f.setText(QStringLiteral("x foo"));
  CodeEditSearch u(&f);
  EXPECT_FALSE(u.replaceNext(request("foo", 0, "X")));
  EXPECT_EQ(f.text(), QStringLiteral("x foo"));
  EXPECT_TRUE(f.hasSelection());
}

TEST(EditorFind, MarkAllMarksLinesOnce) {
  CodeEditDocument d;
  d.setText(QStringLiteral("count count count\naccount\nno\ncount"));
  CodeEditSearch s(&d);
  Reported r;
  s.setReporter(r.reporter());
  QList<int> marked;
  EXPECT_EQ(s.markAll(request("count", FindParameters::WholeWord | FindParameters::MatchCase),
                      CodeBufferPosition(0, 0), s.documentEnd(), 3, [&](int line) { marked << line; }),
            2);
  EXPECT_EQ(marked, (QList<int>{0, 3}));
  EXPECT_EQ(r.messages.last(), QStringLiteral("2 occurrences have been marked."));
  EXPECT_TRUE(d.buffer().lineFlags(0) & CodeEditBuffer::Bookmarked);
  EXPECT_FALSE(d.buffer().lineFlags(1) & CodeEditBuffer::Bookmarked);
  EXPECT_EQ((d.buffer().lineFlags(3) & CodeEditBuffer::BookmarkColourMask) >> 16, 3);
  EXPECT_EQ(d.text(), QStringLiteral("count count count\naccount\nno\ncount"));
  EXPECT_TRUE(d.undoList().isEmpty());
  EXPECT_EQ(s.markAll(request("account", 0)), 1);
  EXPECT_EQ(r.messages.last(), QStringLiteral("1 occurrence has been marked."));
}
