// Golden tables of the scanners, one row per edge case.

#include "ColouringTestSupport.h"

#include "CodeEditAssemblyParser.h"
#include "CodeEditBatchParser.h"
#include "CodeEditCParser.h"
#include "CodeEditCommentServices.h"
#include "CodeEditDocGenParser.h"
#include "CodeEditForthParser.h"
#include "CodeEditJavaParser.h"
#include "CodeEditJavaScriptParser.h"
#include "CodeEditLanguages.h"
#include "CodeEditMDParser.h"
#include "CodeEditMarkdownParser.h"
#include "CodeEditOmbrelParser.h"
#include "CodeEditPindleParser.h"
#include "CodeEditSTAPLParser.h"
#include "CodeEditSVFParser.h"
#include "CodeEditVHDLParser.h"
#include "CodeEditXCParser.h"
#include "CodeEditXMLParser.h"
#include "CodeSyntaxXMLChecker.h"

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<CodeEditColourParser> make(const char *language) {
  const QString l = QString::fromLatin1(language);
  if (l == "c") return std::make_unique<CodeEditCParser>();
  if (l == "stapl") return std::make_unique<CodeEditSTAPLParser>();
  if (l == "batch") return std::make_unique<CodeEditBatchParser>();
  if (l == "xml") return std::make_unique<CodeEditXMLParser>();
  if (l == "markdown") return std::make_unique<CodeEditMarkdownParser>();
  if (l == "docgen") return std::make_unique<CodeEditDocGenParser>();
  if (l == "forth") return std::make_unique<CodeEditForthParser>();
  if (l == "asm") return std::make_unique<CodeEditAssemblyParser>();
  if (l == "vhdl") return std::make_unique<CodeEditVHDLParser>();
  if (l == "svf") return std::make_unique<CodeEditSVFParser>();
  if (l == "ombrel") return std::make_unique<CodeEditOmbrelParser>();
  if (l == "pindle") return std::make_unique<CodeEditPindleParser>();
  if (l == "md") return std::make_unique<CodeEditMDParser>();
  return nullptr;
}

struct Case {
  const char *language;
  // Lines coloured in order by one parser, each from the previous state.
  std::vector<const char *> lines;
  std::vector<const char *> expected;
  int startState;
  int endState;
};

class ColouringEdgeCases : public ::testing::Test {
protected:
  void SetUp() override {
    CodeEditCommentServices::setTags({"FIXME", "TODO"}, {"NOTE"}, {"LINT"});
    CodeEditCommentServices::setSpellCheckingSetting(0);
  }
};

const Case kCases[] = {
    // Standard scanner.
    {"c", {""}, {""}, 1, 1},
    {"c", {"s = \"abc\\", "x\" y"}, {"{0}s {7}={0} {1}\"abc\\", "{1}x\"{0} {0}y"}, 0, 0},
    {"c", {"\"abc\\"}, {"{1}\"abc\\"}, 34, 34},
    {"c", {"\"abc\""}, {"{1}\"abc\""}, 34, 0},
    {"c", {"\"ab\\\\"}, {"{1}\"ab\\\\"}, 0, 0},
    {"c", {"foo (x)"}, {"{9}foo {7}({0}x{7})"}, 0, 0},
    {"c", {"if (x)"}, {"{3}if{9} {7}({0}x{7})"}, 0, 0},
    {"c", {"/* FIXME later */ a"}, {"{2}/* {10}FIXME{2} later */{0} {0}a"}, 0, 0},
    {"c", {"// NOTE: x"}, {"{2}// {11}NOTE{2}: x"}, 0, 0},
    {"c", {"/* LINT", "x */"}, {"{2}/* {12}LINT{2}", "{2}x */"}, 0, 0},
    {"c", {"/*! \\b{x} */ y"}, {"{2}/*! {13}\\b{{{14}x{13}}{2} */{0} {0}y"}, 0, 0},
    {"c", {"/*! &amp */ x"}, {"{2}/*! {5}&amp */{0} {0}x"}, 0, 0},
    {"c", {"/*! a", "\\code", "int x;", "\\endcode b */"},
     {"{2}/*! a", "{2}{13}\\code{13}", "{13}{15}int x;", "{13}{13}\\endcode{2} b */"}, 0, 0},
    {"c", {"#define X 1"}, {"{6}#define{0} {0}X {1}1"}, 0, 0},
    {"c", {"###"}, {"{6}#{0}{6}#{0}{6}#{0}"}, 0, 0},
    {"c", {"sizeof(__attribute__) Sizeof foo (1)"},
     {"{3}sizeof{7}({3}__attribute__{7}){0} {0}Sizeof {9}foo {7}({1}1{7})"}, 0, 0},
    {"md", {"MODULE Memory w1 w2", "/* x"}, {"{3}MODULE{0} {3}Memory{0} {3}w1{0} {0}w2", "{2}/* x"}, 0, 1},
    {"stapl", {"PRINT 'comment"}, {"{3}PRINT{0} {1}'comment"}, 0, 0},
    {"batch", {"   REM hello x", "ECHO hi", "echo hi", "rem", "x rem", "remark yes"},
     {"{2}   REM hello x", "{0}ECHO {0}hi", "{3}echo{0} {0}hi", "{2}rem", "{0}x {3}rem", "{2}remark yes"}, 0, 0},
    // XML and Markdown.
    {"xml", {"<!--", " x -->y"}, {"{0}{3}<!{2}--", "{2} x --{3}>{0}y"}, 0, 0},
    {"xml", {"<a href=\"v\">t</a>"}, {"{0}{3}<{5}a {16}href{4}={16}{4}\"{1}v{4}\"{16}{3}>{0}t{3}</{5}a{3}>{0}"}, 0, 0},
    {"xml", {"<a x=\"v", "w\" y/>"}, {"{0}{3}<{5}a {16}x{4}={16}{4}\"{1}v", "{1}w{4}\"{16} y{3}/>{0}"}, 0, 0},
    {"xml", {"&amp; t"}, {"{0}{5}&amp;{0} t"}, 0, 0},
    {"xml", {"<!DOCTYPE x>"}, {"{0}{3}<{5}!DOCTYPE {16}x{3}>{0}"}, 0, 0},
    {"markdown", {"## Hi"}, {"{4}##{3} Hi"}, 0, 0},
    {"markdown", {"a **b** c"}, {"{2}a {4}**{+0200}b{4}*{+0400}* c"}, 0, 0},
    {"markdown", {"* item"}, {"{3}* {2}item"}, 0, 0},
    // DocGen.
    {"docgen", {"\\code{c}", "int x;", "\\endcode"}, {"{13}\\code{{{14}c{13}}{0}", "{3}int{0} {0}x{7};", "{13}\\endcode"}, 0, 0},
    // The code block's language and its parser's state travel in the line state.
    {"docgen", {"\\code{c}", "/* a", "b */ x", "\\endcode"},
     {"{13}\\code{{{14}c{13}}{0}", "{2}/* a", "{2}b */{0} {0}x", "{13}\\endcode"}, 0, 0},
    {"docgen", {"\\code{xml}", "<a ", " \\endcode"}, {"{13}\\code{{{14}xml{13}}{0}", "{0}{3}<{5}a {16}", "{16} \\endcode"}, 0, 4 | (3 << 4) | (2 << 8)},
    {"docgen", {"\\code{zz}", "a \\b x"}, {"{13}\\code{{{14}zz{13}}{0}", "{15}a {13}\\b{2} {14}x"}, 0, 4},
    {"docgen", {"Hello \\b{world}"}, {"{2}Hello {13}\\b{{{14}world{13}}"}, 0, 0},
    {"docgen", {"\\ref{tgt Title here}"}, {"{13}\\ref{{{1}tgt{14} Title here{13}}"}, 0, 0},
    {"docgen", {"preview text"}, {"{2}preview text"}, 0, 0},
    {"docgen", {"%dir x"}, {"{13}%dir x{0}"}, 0, 0},
    {"docgen", {"\\h1{A} B \\c"}, {"{13}\\h1{{{14}A{13}}{14}{+0200} B {13}\\c{2}{14}"}, 0, 0},
    {"docgen", {"\\title T"}, {"{+0800}{13}\\title{14} T"}, 0, 0},
    {"docgen", {"@(x) y"}, {"{6}@(x){2} y"}, 0, 0},
    {"docgen", {"a | b ||- c"}, {"{2}a {13}|{2} b {13}||-{1} c"}, 0, 0},
    // Forth.
    {"forth", {": sq dup * ;"}, {"{0}: {3}sq{0} {0}dup {0}* {0};"}, 0, 0},
    {"forth", {"IF if"}, {"{6}IF{0} {0}if"}, 0, 0},
    {"forth", {"{ open", "x } y"}, {"{2}{{ open", "{2}x } {0}y"}, 0, 0},
    {"forth", {"[CHAR] \" x"}, {"{0}[CHAR] {0}\" {0}x"}, 0, 0},
    {"forth", {".\" hi\" x ( c ) \\ d"}, {"{0}.\"{1} hi\"{0} {0}x {2}( c ){0} {2}\\ d"}, 0, 0},
    // Assembly.
    {"asm", {"\tmov r0, R0"}, {"\t{3}mov {8}r0{7}, {8}R0"}, 0, 0},
    {"asm", {"loop: b pc @ x"}, {"loop{7}: {3}b {8}pc {2}@ x"}, 0, 0},
    {"asm", {"\tb loop@back"}, {"\t{3}b {0}loop{2}@back"}, 0, 0},
    {"asm", {"\t.asciz \"a@b\" @ c"}, {"\t{3}.asciz {1}\"a@b\" {2}@ c"}, 0, 0},
    {"asm", {"#include \"x\"", "\tmov r1, #1 ; c"}, {"{6}#include \"x\"", "\t{3}mov {8}r1{7}, #{1}1 {2}; c"}, 0, 0},
    {"asm", {"/* a", "b */ .word $ff"}, {"{2}/* a", "{2}b */ {3}.word {1}$ff"}, 0, 0},
    // VHDL.
    {"vhdl", {"s'length"}, {"s{7}'{0}length"}, 0, 0},
    {"vhdl", {"x := 'a';"}, {"x {7}:= {1}'a'{7};"}, 0, 0},
    {"vhdl", {"ENTITY entity -- c"}, {"ENTITY {3}entity {2}-- c"}, 0, 0},
    // SVF.
    {"svf", {"SIR 8 TDI (0a);", "sir ! c"}, {"{3}SIR {1}8 {3}TDI {7}({1}0a{7});", "{3}sir {2}! c"}, 0, 0},
    {"svf", {"STATE IDLE;"}, {"{3}STATE {6}IDLE{7};"}, 0, 0},
    // Ombrel.
    {"ombrel", {"10 print \"x\"", "20 Rem hello", "  x = .5 ' c"},
     {"{4}10 {3}print {1}\"x\"", "{4}20 {2}Rem hello", "  x {7}= .5 {2}' c"}, 0, 0},
    // Pindle.
    {"pindle", {"\\H1{Start} First steps"}, {"{13}\\H1{{{14}Start{13}}{14}{+0200} First steps"}, 0, 0},
    {"pindle", {"\\include{Start} rest"}, {"{13}\\include{{{14}Start{13}}{1} rest"}, 0, 0},
    {"pindle", {"\\ref{t T} \\b{word} \\b text"},
     {"{13}\\ref{{{1}t{14} T{13}}{2} {13}\\b{{{14}word{13}}{2} {13}\\b{2} text"}, 0, 0},
    {"pindle", {"&amp; <b> preview"}, {"{2}&amp; <b> preview"}, 0, 0},
    {"pindle", {"%dir"}, {"{13}%dir{0}"}, 0, 0},
    {"pindle", {"\\title{x}"}, {"{+0800}{13}\\title{{{14}x{13}}"}, 0, 0},
    {"pindle", {"\\review{a}%d"}, {"{13}\\{10}review{13}{{a}{0}{13}%d{0}"}, 0, 0},
    {"pindle", {"||- x"}, {"{13}||-{1} x"}, 0, 0},
    {"pindle", {"\\code{c}", "int x;", "\\endcode"}, {"{13}\\code{{{14}c{13}}{0}", "{3}int{0} {0}x{7};", "{13}\\endcode"}, 0, 0},
    {"pindle", {"\\code{zz}", "a"}, {"{13}\\code{{{14}zz{13}}{0}", "{15}a"}, 0, 4},
};

TEST_F(ColouringEdgeCases, GoldenTable) {
  for (const Case &c : kCases) {
    auto parser = make(c.language);
    ASSERT_TRUE(parser) << c.language;
    int state = c.startState;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const Coloured r = colourLine(*parser, state, QString::fromUtf8(c.lines[i]));
      EXPECT_EQ(r.dump, QString::fromUtf8(c.expected[i])) << c.language << " line " << i << ": " << c.lines[i];
      state = r.state;
    }
    EXPECT_EQ(state, c.endState) << c.language << ": " << c.lines.front();
  }
}

namespace {
// The text of a coloured line before its first comment-coloured unit.
QString codeBeforeComment(const QString &dump) {
  QString code;
  for (int i = 0; i < dump.size(); ++i) {
    if (dump.at(i) != '{') {
      code += dump.at(i);
      continue;
    }
    if (i + 1 < dump.size() && dump.at(i + 1) == '{') {
      code += '{';
      ++i;
      continue;
    }
    const int close = int(dump.indexOf('}', i));
    if (dump.mid(i, close - i + 1) == QLatin1String("{2}")) return code;
    i = close;
  }
  return code;
}

// The bytes arm-none-eabi-as makes of one line, after a label "loop"; empty
// when it rejects the line (a failure unless that may be).
QByteArray assembled(const QString &line, bool mayFail = false) {
  QTemporaryDir dir;
  const QString source = dir.filePath("t.s"), object = dir.filePath("t.o"), bytes = dir.filePath("t.bin");
  QFile f(source);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(("\t.syntax unified\n\t.thumb\nloop:\n" + line + "\n").toUtf8());
  f.close();
  QProcess as;
  as.start(QStringLiteral(LANGUAGE_ARM_AS), {"-mcpu=cortex-m3", "-o", object, source});
  as.waitForFinished(60000);
  if (as.exitCode() != 0) {
    EXPECT_TRUE(mayFail) << line.toStdString() << ": " << as.readAllStandardError().toStdString();
    return {};
  }
  QProcess copy;
  copy.start(QStringLiteral(LANGUAGE_ARM_OBJCOPY), {"-O", "binary", "-j", ".text", object, bytes});
  copy.waitForFinished(60000);
  QFile b(bytes);
  return b.open(QIODevice::ReadOnly) ? b.readAll() : QByteArray();
}
} // namespace

// What the assembly colouring shows as code is what the ARM assembler
// assembles: the rest of the line, from "@" or ";" on, is comment to it.
TEST_F(ColouringEdgeCases, AssemblyCommentsAsTheAssemblerReadsThem) {
  if (QString::fromLatin1(LANGUAGE_ARM_AS).isEmpty()) GTEST_SKIP() << "arm-none-eabi-as is not installed";
  const char *const lines[] = {
      "\tmov r0, r1 @ copy",  "\t.word 1@.word 2",        "\tb loop@ .word 3", "\t.word 4 @ ; .word 5",
      "\tldr r0, =0x40@ x",  "\t.ascii \"@\" @ .word 6", "@ .word 7",        "\t.word 8 /* @ */ @ x",
  };
  for (const char *line : lines) {
    SCOPED_TRACE(line);
    CodeEditAssemblyParser parser;
    const QString code = codeBeforeComment(colourLine(parser, 0, QString::fromUtf8(line)).dump);
    const QByteArray whole = assembled(QString::fromUtf8(line));
    EXPECT_EQ(assembled(code), whole) << "code: " << code.toStdString();
    // The comment holds code the assembler would otherwise have taken.
    EXPECT_NE(assembled(QString::fromUtf8(line).replace('@', ' ').replace(';', ' '), true), whole);
  }
}

TEST_F(ColouringEdgeCases, NullTextKeepsTheState) {
  for (const char *language : {"c", "xml", "docgen", "forth", "asm", "vhdl", "svf", "ombrel", "pindle", "batch"}) {
    auto parser = make(language);
    const Coloured r = colourLine(*parser, 4, QString(), true);
    EXPECT_EQ(r.dump, QString()) << language;
    EXPECT_EQ(r.state, 4) << language;
  }
}

TEST_F(ColouringEdgeCases, DepthCountsBracesOfCodeOnly) {
  CodeEditCParser c;
  EXPECT_EQ(colourLine(c, 0, "}} \"{\" '{' /* { */ // {").depth, -2);
  EXPECT_EQ(colourLine(c, 0, "int f() { if (x) {").depth, 2);
  EXPECT_EQ(colourLine(c, 1, "{ */ {").depth, 1);
  CodeEditForthParser forth;
  EXPECT_EQ(colourLine(forth, 0, "{ x }").depth, 0);
}

TEST_F(ColouringEdgeCases, CaseInsensitiveListsCopyTheWordAsWritten) {
  CodeEditStandardParser p(false);
  CodeEditStandardParser q(QStringList{"while"}, QStringList{"pragma"});
  EXPECT_EQ(colourLine(q, 0, "while pragma While").dump, "{3}while{0} {6}pragma{0} {0}While");
  CodeEditMDParser md;
  EXPECT_EQ(colourLine(md, 0, "SECTION").dump, "{3}SECTION");
}

TEST_F(ColouringEdgeCases, KeywordTablesHoldTheirWords) {
  CodeEditCParser c;
  CodeEditCParser c2;
  EXPECT_EQ(c.firstList().size(), 109);
  EXPECT_EQ(c2.firstList(), c.firstList());
  EXPECT_EQ(CodeEditXCParser().firstList().size(), 57);
  EXPECT_EQ(CodeEditJavaParser().firstList().size(), 50);
  EXPECT_EQ(CodeEditJavaScriptParser().firstList().size(), 56);
  EXPECT_EQ(CodeEditSTAPLParser().firstList().size(), 70);
  EXPECT_EQ(CodeEditBatchParser().firstList().size(), 34);
  EXPECT_EQ(CodeEditVHDLParser().firstList().size(), 95);
  EXPECT_EQ(CodeEditOmbrelParser::keywords().size(), 319);
  EXPECT_EQ(CodeEditAssemblyParser::registerNames().size(), 38);
  // "CHR$" cannot match: "$" ends the word.
  CodeEditSTAPLParser stapl;
  EXPECT_EQ(colourLine(stapl, 0, "CHR$").dump, "{0}CHR$");
}

TEST_F(ColouringEdgeCases, SpellingMarksRejectedWordsInComments) {
  struct Checker : CodeEditSpellChecker {
    int spell(const QByteArray &w) override { return w == "teh" ? 0 : 1; }
  } checker;
  CodeEditSpellChecker *old = CodeEditCommentServices::setSpellChecker(&checker);
  CodeEditCommentServices::setSpellCheckingSetting(1);
  CodeEditCParser c;
  EXPECT_EQ(colourLine(c, 0, "teh // teh TEH the").dump, "{0}teh {2}// {+0100}teh{-0100} TEH the");
  CodeEditDocGenParser dg;
  EXPECT_EQ(colourLine(dg, 0, "teh").dump, "{2}{+0100}teh{-0100}");
  CodeEditCommentServices::setSpellCheckingSetting(0);
  EXPECT_EQ(colourLine(c, 0, "// teh").dump, "{2}// teh");
  CodeEditCommentServices::setSpellChecker(old);
}

TEST_F(ColouringEdgeCases, BracketsAndLanguageTable) {
  EXPECT_EQ(CodeEditCParser().bracketList(), "\\{\\}\\[\\]\\(\\)");
  EXPECT_EQ(CodeEditXMLParser().bracketList(), "\\<\\>");
  EXPECT_EQ(CodeEditForthParser().bracketList(), "\\:\\;");
  const CodeEditLanguages &l = CodeEditLanguages::instance();
  EXPECT_TRUE(dynamic_cast<CodeEditCParser *>(l.parserForFile("/x/board.h")));
  EXPECT_TRUE(dynamic_cast<CodeEditAssemblyParser *>(l.parserForFile("start.S")));
  EXPECT_TRUE(dynamic_cast<CodeEditXMLParser *>(l.parserForFile("a.kqp")));
  EXPECT_TRUE(dynamic_cast<CodeEditForthParser *>(l.parserForFile("a.fs")));
  EXPECT_TRUE(dynamic_cast<CodeEditSTAPLParser *>(l.parserForFile("a.jam")));
  EXPECT_EQ(l.parserForFile("Makefile"), nullptr);
  EXPECT_TRUE(dynamic_cast<CodeSyntaxXMLChecker *>(l.checkerForFile("a.xml")));
  EXPECT_EQ(l.checkerForFile("a.c"), nullptr);
  EXPECT_EQ(l.languages().front().menuName, "&Java");
  std::unique_ptr<CodeEditColourParser> p(CodeEditDocGenParser::parserForLanguage("classic-basic"));
  EXPECT_TRUE(dynamic_cast<CodeEditOmbrelParser *>(p.get()));
  EXPECT_EQ(CodeEditDocGenParser::parserForLanguage("C"), nullptr);
}

TEST_F(ColouringEdgeCases, XMLCheckerVerdicts) {
  CodeSyntaxXMLChecker checker;
  QString message;
  int line = -1, column = -1;
  EXPECT_TRUE(checker.check("<a><b/></a>", &message, &line, &column, 0));
  EXPECT_EQ(message, "Valid Syntax");
  EXPECT_FALSE(checker.check("<a>\n<b></b>\n", &message, &line, &column, 0));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_EQ(line, 3);
  EXPECT_FALSE(checker.check("<a></a>", nullptr, nullptr, nullptr, 0) == false);
  checker.setOptions(0xF);
  EXPECT_TRUE(checker.namespaceProcessing());
  EXPECT_FALSE(checker.check("<x:a/>", &message, &line, &column, 0));
  checker.setOptions(0x7);
  EXPECT_TRUE(checker.check("<x:a/>", &message, &line, &column, 0));
}

} // namespace

// The user's extra keywords colour as keywords wherever a name of the
// language could stand, compared as the language compares its own words;
// an empty list gives the plain colouring back.
TEST_F(ColouringEdgeCases, UserKeywordsColourAsKeywords) {
  const struct {
    const char *language;
    QStringList words;
    const char *line;
    const char *withWords;
    const char *plain;
  } cases[] = {
      {"c", {"widget"}, "widget gadget;", "{3}widget{0} {0}gadget{7};", "{0}widget {0}gadget{7};"},
      {"c", {"widget"}, "Widget;", "{0}Widget{7};", "{0}Widget{7};"},
      {"c", {"widget", "gadget"}, "x = gadget(widget);", "{0}x {7}={0} {3}gadget{7}({3}widget{7});",
       "{0}x {7}={0} {9}gadget{7}({0}widget{7});"},
      {"c", {"widget"}, "\"widget\" // widget", "{1}\"widget\"{0} {2}// widget", "{1}\"widget\"{0} {2}// widget"},
      {"md", {"Gizmo"}, "GIZMO", "{3}GIZMO", "{0}GIZMO"},
      {"asm", {"counter"}, "  ldr r0, counter", "  {3}ldr {8}r0{7}, {3}counter", "  {3}ldr {8}r0{7}, {0}counter"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    auto parser = make(c.language);
    parser->setUserKeywords(c.words);
    EXPECT_EQ(parser->userKeywords(), c.words);
    EXPECT_EQ(colourLine(*parser, 0, c.line).dump, c.withWords);
    parser->setUserKeywords({});
    EXPECT_EQ(colourLine(*parser, 0, c.line).dump, c.plain);
  }
}
