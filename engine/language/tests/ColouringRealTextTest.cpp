// The scanners on text we did not write: every marker-stripped line gives
// the input back, the output stays within 5n + 3 units, colouring is
// deterministic, and the editor's incremental colouring after random edits
// equals colouring the whole text from the start.

#include "ColouringTestSupport.h"

#include "CodeEditAssemblyParser.h"
#include "CodeEditBatchParser.h"
#include "CodeEditBuffer.h"
#include "CodeEditCParser.h"
#include "CodeEditCommentServices.h"
#include "CodeEditDocGenParser.h"
#include "CodeEditForthParser.h"
#include "CodeEditJavaScriptParser.h"
#include "CodeEditMarkdownParser.h"
#include "CodeEditOmbrelParser.h"
#include "CodeEditPindleParser.h"
#include "CodeEditSTAPLParser.h"
#include "CodeEditSVFParser.h"
#include "CodeEditVHDLParser.h"
#include "CodeEditXMLParser.h"

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <random>

namespace {

typedef std::function<CodeEditColourParser *()> Factory;

// Colours every line in order; checks the text, the length bound and that
// colouring a line again from its stored state gives the same result.
std::vector<int> checkLines(CodeEditColourParser &parser, const QStringList &lines, const QString &what) {
  std::vector<int> states;
  int state = 0;
  for (int i = 0; i < lines.size(); ++i) {
    states.push_back(state);
    const QString &line = lines.at(i);
    const Coloured r = colourLine(parser, state, line);
    if (r.length > 5 * line.size() + 2) {
      ADD_FAILURE() << what.toStdString() << ":" << i + 1 << ": " << r.length << " units for " << line.size();
      break;
    }
    const Coloured again = colourLine(parser, state, line);
    if (again.dump != r.dump || again.state != r.state) {
      ADD_FAILURE() << what.toStdString() << ":" << i + 1 << ": colouring differs on a second pass";
      break;
    }
    state = r.state;
  }
  return states;
}

void checkFiles(const Factory &factory, const QStringList &files) {
  std::unique_ptr<CodeEditColourParser> parser(factory());
  for (const QString &f : files) {
    checkLines(*parser, readLines(f), f);
    if (::testing::Test::HasFailure()) return;
  }
}

// The states and coloured lines a fresh buffer computes for the text.
void fullColouring(CodeEditColourParser &parser, const QStringList &lines, std::vector<int> *states,
                   QStringList *dumps) {
  CodeEditBuffer b;
  for (const QString &l : lines) b.appendLine(l);
  b.setParser(&parser);
  b.reparse();
  for (int i = 0; i < b.lineCount(); ++i) {
    states->push_back(b.peekLine(i)->startState);
    if (dumps) *dumps << colourDump(b.styledLine(i));
  }
}

// Random edits of the text in a buffer, each followed by the incremental
// re-colouring and a comparison with colouring from the start.
void checkIncremental(const Factory &factory, const QStringList &lines, const QStringList &snippets, unsigned seed,
                      int edits, bool compareLines, const QString &what) {
  std::unique_ptr<CodeEditColourParser> parser(factory());
  std::unique_ptr<CodeEditColourParser> reference(factory());
  std::mt19937 random(seed);
  CodeEditBuffer b;
  for (const QString &l : lines) b.appendLine(l);
  b.setParser(parser.get());
  b.reparse();
  for (int e = 0; e < edits; ++e) {
    const int line = int(random() % unsigned(b.lineCount()));
    const int column = int(random() % unsigned(b.lineLength(line) + 1));
    if (random() % 3 == 0) {
      const int endLine = qMin(b.lineCount() - 1, line + int(random() % 3));
      const int endColumn = int(random() % unsigned(b.lineLength(endLine) + 1));
      CodeBufferPosition from(line, column), to(endLine, endColumn);
      if (to < from) std::swap(from, to);
      b.remove(from, to);
    } else {
      b.insert(CodeBufferPosition(line, column), snippets.at(int(random() % unsigned(snippets.size()))));
    }
    b.reparse();
    std::vector<int> states;
    QStringList dumps;
    QStringList now;
    for (int i = 0; i < b.lineCount(); ++i) now << b.lineText(i);
    fullColouring(*reference, now, &states, compareLines ? &dumps : nullptr);
    for (int i = 0; i < b.lineCount(); ++i) {
      if (b.peekLine(i)->startState != states[size_t(i)]) {
        ADD_FAILURE() << what.toStdString() << ": edit " << e << ", line " << i + 1 << ": state "
                      << b.peekLine(i)->startState << ", from the start " << states[size_t(i)];
        return;
      }
      if (compareLines && colourDump(b.styledLine(i)) != dumps.at(i)) {
        ADD_FAILURE() << what.toStdString() << ": edit " << e << ", line " << i + 1 << " coloured differently";
        return;
      }
    }
  }
}

const QStringList kCSnippets = {"/*", "*/", "\"", "'", "\\", "\n", "/*!", "\\code\n", "\\endcode", "//", "{", "}",
                                "#if x\n", " foo (", "x\n\ny", "\"a\\\n", "\n*/\n", "&amp;", "/* FIXME */"};

QStringList cHeaders() {
  QStringList files = filesUnder("/usr/include", {".h"}, 300);
  files << filesUnder("/usr/include/newlib", {".h"}, 60);
  return files;
}

class ColouringRealText : public ::testing::Test {
protected:
  void SetUp() override {
    CodeEditCommentServices::setTags({"FIXME", "TODO"}, {"NOTE"}, {"LINT"});
    CodeEditCommentServices::setSpellCheckingSetting(0);
  }
};

TEST_F(ColouringRealText, SystemAndProjectSourcesAsC) {
  QStringList files = cHeaders();
  files << filesUnder(LANGUAGE_SOURCE_DIR "/engine", {".cpp", ".h"}, 120);
  ASSERT_GT(files.size(), 100);
  checkFiles([] { return new CodeEditCParser; }, files);
}

TEST_F(ColouringRealText, IncrementalEqualsFromTheStartOnHeaders) {
  const QStringList files = filesUnder("/usr/include", {".h"}, 12);
  ASSERT_FALSE(files.isEmpty());
  unsigned seed = 1;
  for (const QString &f : files) {
    QStringList lines = readLines(f).mid(0, 300);
    checkIncremental([] { return new CodeEditCParser; }, lines, kCSnippets, seed++, 40, true, f);
  }
  const QStringList own = {LANGUAGE_SOURCE_DIR "/engine/language/colouring/CodeEditStandardParser.cpp",
                           LANGUAGE_SOURCE_DIR "/engine/language/colouring/CodeEditDocGenParser.cpp"};
  for (const QString &f : own)
    checkIncremental([] { return new CodeEditCParser; }, readLines(f), kCSnippets, seed++, 40, true, f);
}

QStringList xmlFiles() {
  QStringList files = filesUnder("/usr/share", {".xml", ".xsl"}, 80);
  files << filesUnder(LANGUAGE_SOURCE_DIR "/resources", {".xml"}, 40);
  return files;
}

TEST_F(ColouringRealText, XMLFilesOfThisMachine) {
  const QStringList files = xmlFiles();
  ASSERT_GT(files.size(), 10);
  checkFiles([] { return new CodeEditXMLParser; }, files);
  const QStringList snippets = {"<", ">", "<!--", "-->", "\"", "=", "&", ";", "\n", "<a b=\"", "/>", " "};
  unsigned seed = 100;
  for (const QString &f : files.mid(0, 8))
    checkIncremental([] { return new CodeEditXMLParser; }, readLines(f).mid(0, 300), snippets, seed++, 40, true, f);
}

TEST_F(ColouringRealText, ForthSourcesOfGforth) {
  const QStringList files = filesUnder("/usr/share/gforth", {".fs"}, 120);
  ASSERT_GT(files.size(), 10);
  checkFiles([] { return new CodeEditForthParser; }, files);
  const QStringList snippets = {"{ ", "}", "( ", ")", "\\ ", ".\" ", "\"", ": ", "[CHAR] ", "\n", " "};
  unsigned seed = 200;
  for (const QString &f : files.mid(0, 8))
    checkIncremental([] { return new CodeEditForthParser; }, readLines(f).mid(0, 300), snippets, seed++, 40, true, f);
}

TEST_F(ColouringRealText, CompilerAssemblyOutput) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList outputs;
  const QStringList sources = filesUnder(LANGUAGE_SOURCE_DIR "/engine/language/tests/fixtures", {".c"}, 10);
  ASSERT_FALSE(sources.isEmpty());
  int n = 0;
  for (const QString &compiler : {QStringLiteral("arm-none-eabi-gcc"), QStringLiteral("gcc")}) {
    for (const QString &src : sources) {
      const QString out = dir.filePath(QStringLiteral("out%1.s").arg(n++));
      QProcess p;
      QStringList args = {"-S", "-O2", "-g", "-w", "-o", out, src};
      if (compiler.startsWith("arm")) args = QStringList{"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"} + args;
      p.start(compiler, args);
      if (p.waitForFinished(60000) && p.exitCode() == 0) outputs << out;
    }
  }
  ASSERT_GE(outputs.size(), 2) << "gcc -S gave no output";
  checkFiles([] { return new CodeEditAssemblyParser; }, outputs);
  const QStringList snippets = {"/*", "*/", "\"", "'", "\\", "\n", ";", "#", "\tmov r0, r1\n", " "};
  unsigned seed = 300;
  for (const QString &f : outputs.mid(0, 4))
    checkIncremental([] { return new CodeEditAssemblyParser; }, readLines(f).mid(0, 300), snippets, seed++, 40, true,
                     f);
}

TEST_F(ColouringRealText, MarkdownAndScripts) {
  QStringList md = filesUnder("/usr/share/doc", {".md"}, 40);
  md << filesUnder(LANGUAGE_SOURCE_DIR, {".md"}, 20);
  ASSERT_FALSE(md.isEmpty());
  checkFiles([] { return new CodeEditMarkdownParser; }, md);
  // Scripts and sources in other languages through the standard scanner.
  checkFiles([] { return new CodeEditJavaScriptParser; }, filesUnder("/usr/share", {".js"}, 20));
  checkFiles([] { return new CodeEditDocGenParser; }, cHeaders().mid(0, 40));
  checkFiles([] { return new CodeEditPindleParser; }, md);
}

// Lines of random tokens of a language's own special characters.
QStringList randomText(const QStringList &tokens, unsigned seed, int lines) {
  std::mt19937 random(seed);
  QStringList out;
  for (int i = 0; i < lines; ++i) {
    QString l;
    const int n = int(random() % 12);
    for (int k = 0; k < n; ++k) l += tokens.at(int(random() % unsigned(tokens.size())));
    out << l;
  }
  return out;
}

TEST_F(ColouringRealText, GeneratedTextInEveryLanguage) {
  const QStringList common = {" ", "\t", "x", "Ab", "12", "$1f", "\"", "'", "\\", "/", "*", "(", ")", "{", "}",
                              "--", "!", "//", ";", "#", "&", "<", ">", "%", "@", "=", "|", "\u00e9", "\u4e2d",
                              "\U0001F600", "rem ", "REM", "IF ", ": ", "\\code{c}", "\\endcode", "\\b{", "\\ref{a b}",
                              "/*", "*/", "/*!", "<!--", "-->", "sir ", "entity", "print ", "||-", "\\H1{x}",
                              "\\review{", "\\fixme", "\\title", "[CHAR] "};
  const std::vector<std::pair<const char *, Factory>> languages = {
      {"c", [] { return new CodeEditCParser; }},
      {"stapl", [] { return new CodeEditSTAPLParser; }},
      {"batch", [] { return new CodeEditBatchParser; }},
      {"xml", [] { return new CodeEditXMLParser; }},
      {"markdown", [] { return new CodeEditMarkdownParser; }},
      {"docgen", [] { return new CodeEditDocGenParser; }},
      {"pindle", [] { return new CodeEditPindleParser; }},
      {"forth", [] { return new CodeEditForthParser; }},
      {"asm", [] { return new CodeEditAssemblyParser; }},
      {"vhdl", [] { return new CodeEditVHDLParser; }},
      {"svf", [] { return new CodeEditSVFParser; }},
      {"ombrel", [] { return new CodeEditOmbrelParser; }},
  };
  unsigned seed = 1000;
  for (const auto &l : languages) {
    const QStringList text = randomText(common, seed++, 400);
    std::unique_ptr<CodeEditColourParser> p(l.second());
    checkLines(*p, text, QString::fromLatin1(l.first));
    checkIncremental(l.second, text.mid(0, 120), common, seed++, 60, true, QString::fromLatin1(l.first));
  }
}

// A 5 MB file and a line of 1 MB are coloured in linear time (a quadratic
// scan would not end within the test's time limit).
TEST_F(ColouringRealText, HugeFileAndHugeLine) {
  QStringList lines;
  const QStringList header = readLines(cHeaders().front());
  qint64 size = 0;
  while (size < 5 * 1024 * 1024) {
    for (const QString &l : header) {
      lines << l;
      size += l.size() + 1;
    }
    lines << "/* open" << "" << "*/";
  }
  CodeEditCParser parser;
  CodeEditBuffer b;
  b.reserve(int(lines.size()));
  for (const QString &l : lines) b.appendLine(l);
  b.setParser(&parser);
  b.reparse();
  EXPECT_EQ(b.peekLine(int(lines.size()) - 2)->startState, 1);
  // An edit at the top that opens a comment re-colours every line once.
  b.insert(CodeBufferPosition(0, 0), "/*");
  b.reparse();
  EXPECT_EQ(b.peekLine(1)->startState, 1);
  QString huge;
  huge.reserve(1 << 20);
  while (huge.size() < (1 << 20)) huge += QStringLiteral("foo (x, \"s\\\"\", 'c') /* c */ #x ");
  for (auto *p : std::initializer_list<CodeEditColourParser *>{&parser}) {
    const Coloured r = colourLine(*p, 0, huge);
    EXPECT_LE(r.length, 5 * huge.size() + 2);
  }
  CodeEditXMLParser xml;
  CodeEditForthParser forth;
  CodeEditDocGenParser docgen;
  QString tags;
  while (tags.size() < (1 << 20)) tags += QStringLiteral("<a b=\"c\">&amp;</a> \\b{x} ( y ) ");
  for (CodeEditColourParser *p : std::initializer_list<CodeEditColourParser *>{&xml, &forth, &docgen})
    EXPECT_LE(colourLine(*p, 0, tags).length, 5 * tags.size() + 2);
}

} // namespace
