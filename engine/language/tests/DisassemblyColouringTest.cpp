// The colouring of disassembly listings: labels, rules, instruction lines
// with symbol references, and the source text mixed in, one row a case.

#include "DisassemblyCodeEditParser.h"

#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Colour::Comment;
using Colour::Disassembly;
using Colour::Keyword;
using Colour::Literal;
using Colour::Text;
using Colour::XMLMarkup;

struct Case {
  const char *line;
  // The text as shown, span by span, each span in one style.
  std::vector<std::pair<const char16_t *, int>> spans;
};

TEST(DisassemblyColouring, EachKindOfLineTakesItsStyles) {
  const Case cases[] = {
      // An instruction line: blanks and the first word in the disassembly
      // style, the symbol reference as a keyword with a literal offset.
      {"    00001000  e59f0010  ldr r0, [pc, #16]  <main+0x10>",
       {{u"    00001000", Disassembly},
        {u"  e59f0010  ldr r0, [pc, #16]  ", Text},
        {u"<main", Keyword},
        {u"+0x10", Literal},
        {u">", Keyword}}},
      // Text after a reference is text again; a '+' outside one is text.
      {"    F000F854    bl 0x2000 <f> @ a+b",
       {{u"    F000F854", Disassembly}, {u"    bl 0x2000 ", Text}, {u"<f>", Keyword}, {u" @ a+b", Text}}},
      {"    4770        bx lr", {{u"    4770", Disassembly}, {u"        bx lr", Text}}},
      // A label line.
      {"<main>", {{u"<main>", Keyword}}},
      {"<$t> x+1", {{u"<$t> x+1", Keyword}}},
      // A rule: solid dashes around the file name.
      {"---- main.c ----", {{u"\u2014\u2014\u2014\u2014 main.c \u2014\u2014\u2014\u2014", XMLMarkup}}},
      {"--- vars.c -- 12 ---", {{u"\u2014\u2014\u2014 vars.c \u2014\u2014 12 \u2014\u2014\u2014", XMLMarkup}}},
      // Two dashes are no rule: source text.
      {"-- x", {{u"-- x", Comment}}},
      // Source text, and a line of four blanks with ':' at index 6.
      {"int x = twice(y);", {{u"int x = twice(y);", Comment}}},
      {"    ab:cd", {{u"    ab:cd", Comment}}},
      {"   three blanks", {{u"   three blanks", Comment}}},
      {"", {}},
  };
  for (const Case &c : cases) {
    const QString line = QString::fromUtf8(c.line);
    QString expectedText;
    QVector<int> expectedStyles;
    for (const auto &span : c.spans) {
      const QString text = QString::fromUtf16(span.first);
      expectedText += text;
      for (int i = 0; i < text.size(); ++i) expectedStyles << span.second;
    }
    QVector<int> styles;
    const QString shown = DisassemblyCodeEditParser::displayText(line, &styles);
    EXPECT_EQ(shown, expectedText) << c.line;
    EXPECT_EQ(styles, expectedStyles) << c.line;
  }
}

// Braces in a listing open no block, and the state a line starts from
// changes nothing: every line is coloured on its own.
TEST(DisassemblyColouring, NoStateOrNestingCarriesOver) {
  DisassemblyCodeEditParser parser;
  for (const QString &line : {QStringLiteral("{ int x; "), QStringLiteral("    4770        bx lr <a+1 {"),
                              QStringLiteral("<main{>")}) {
    std::vector<unsigned short> in(size_t(line.size()) + 1, 0);
    for (int i = 0; i < line.size(); ++i) in[size_t(i)] = line.at(i).unicode();
    std::vector<unsigned short> fresh(size_t(line.size()) * 5 + 3, 0), after(fresh.size(), 0);
    int depth = 5;
    parser.setState(0);
    parser.parse(in.data(), fresh.data(), &depth);
    EXPECT_EQ(depth, 0) << line.toStdString();
    parser.setState(3);
    parser.parse(in.data(), after.data(), &depth);
    EXPECT_EQ(colourDump(after.data()), colourDump(fresh.data())) << line.toStdString();
  }
}

} // namespace
