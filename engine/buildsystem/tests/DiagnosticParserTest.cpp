/*
 * Checks how lines printed by compilers, linkers and other tools turn into bookmarks that hold a
 * place, a message and a numeric kind. Text goes through a parser's parse(), which fills a
 * Bookmark and returns 0 when the line says nothing; parseWith flattens both into a Row for
 * comparison, while the expression tests read the bookmark directly. A gcc parser needs its
 * program, and its directory where names are relative, set before it sees a line, because they
 * steer which forms count and how names resolve. Source files are written to a temporary directory
 * first, since a gcc-style position loses its location when the file does not exist. Two tests run
 * the real gcc and python3, which must be installed.
 */
#include "Bookmark.h"
#include "GCCDiagnosticParser.h"
#include "RegexpDiagnosticParser.h"
#include "StandardDiagnosticParser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Creates missing parent directories first, because QFile does not. The default text is arbitrary:
// the tests that use it need the file only to exist. A failed ASSERT leaves just this helper, so
// the calling test is marked failed but carries on.
void touchFile(const QString &path, const QByteArray &text = "x\n")
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Filled by position in the tables and in parseWith, so the order of the fields must not change.
// The message is compared with the bookmark's title.
struct Row
{
  int found;
  QString location;
  int line;
  int column;
  QString message;
  int kind;
};

// Returns the bookmark's fields even when nothing was found, so callers check found before they
// trust the rest.
Row parseWith(DiagnosticParser &parser, const QString &text, bool fromStandardError = true)
{
  // A new bookmark for each line keeps values of an earlier parse from passing for results of this
  // one.
  Bookmark b;
  const int found = parser.parse(text, b, fromStandardError);
  return {found, b.location(), b.line(), b.column(), b.title(), b.kind()};
}

} // namespace

TEST(StandardDiagnosticParser, PositionsAndKeywords)
{
  QTemporaryDir dir;
  touchFile(dir.filePath("main.c"));
  touchFile(dir.filePath("abs/f.c"));
  StandardDiagnosticParser p;
  // Relative names are resolved against this directory, so "main.c" comes back as the full path
  // below it.
  p.directory = dir.path();

  Row r = parseWith(p, "main.c:12: error: x y");
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.location, dir.filePath("main.c"));
  EXPECT_EQ(r.line, 12);
  // A column of -1 means that the line named none.
  EXPECT_EQ(r.column, -1);
  EXPECT_EQ(r.message, "x y");
  // The kinds seen in these tests are 4 for an error, 3 for a warning, 2 for a note and 1 for a
  // place that only gives context, such as an include chain.
  EXPECT_EQ(r.kind, 4);

  r = parseWith(p, dir.filePath("abs/f.c") + ":3:7: warning: shadowed");
  EXPECT_EQ(r.location, dir.filePath("abs/f.c"));
  EXPECT_EQ(r.line, 3);
  EXPECT_EQ(r.column, 7);
  EXPECT_EQ(r.kind, 3);
  EXPECT_EQ(r.message, "shadowed");

  // The keyword is recognised with a capital letter and without a position, and it is cut from the
  // message.
  r = parseWith(p, "Error: cannot do it");
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.location, "");
  EXPECT_EQ(r.kind, 4);
  EXPECT_EQ(r.message, "cannot do it");

  EXPECT_EQ(parseWith(p, "plain words and nothing else").found, 0);
  // A position in a file that does not exist keeps its kind, not its place.
  r = parseWith(p, "gone.c:5: something broke");
  // The text has no severity word, so the bare position alone makes it an error.
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.location, "");
  EXPECT_EQ(r.kind, 4);
  // The general parser does not treat gcc's context line as noise; the gcc parser does, as
  // NoiseLines shows.
  EXPECT_FALSE(p.isNoise("x.c: In function 'f':"));
}

TEST(GCCDiagnosticParser, TableOfLineForms)
{
  QTemporaryDir dir;
  const QString w = dir.path();
  // These files exist so that their positions keep a location. The object file exists too, yet its
  // undefined reference row expects no location: only a position with a line number gives one.
  touchFile(w + "/inc/a.h");
  touchFile(w + "/main.c");
  touchFile(w + "/obj.o");
  touchFile(w + "/defs.c");

  struct Case
  {
    const char *program;
    QString line;
    // The two "first defined here" rows pass false, so the forms of ld are also tried as text that
    // did not come from standard error.
    bool fromStandardError;
    Row expected;
  } cases[] = {
      {"gcc", "In file included from " + w + "/inc/a.h:4,", true, {1, w + "/inc/a.h", 4, -1, "a.h", 1}},
      {"gcc", "in file included from " + w + "/inc/a.h:4,", true, {1, w + "/inc/a.h", 4, -1, "a.h", 1}},
      {"gcc", "                 from " + w + "/inc/a.h:9:", true, {1, w + "/inc/a.h", 9, -1, "a.h", 1}},
      {"gcc", "In file included from main.c:2:", true, {1, w + "/main.c", 2, -1, "main.c", 1}},
      {"gcc", w + "/obj.o: undefined reference to 'f'", true,
       {1, "", -1, -1, w + "/obj.o: undefined reference to 'f'", 4}},
      {"ld", "ld: cannot find -lm", true, {1, "", -1, -1, "cannot find -lm", 4}},
      {"gcc", "/usr/bin/ld: cannot find -lnope: No such file or directory", true,
       {1, "", -1, -1, "cannot find -lnope: No such file or directory", 4}},
      {"iccarm", "\"C:\\src\\a.c\",12  Error[Pe020]: identifier", true,
       {1, "C:\\src\\a.c", 12, 0, "Error[Pe020]: identifier", 4}},
      {"iasmarm", "\"b.s\",7  Warning[As01]: odd", true, {1, "b.s", 7, 0, "Warning[As01]: odd", 3}},
      {"iccarm", "no diagnostic here", true, {0, "", -1, -1, "", 0}},
      {"ilinkarm", "Error[Li005]: no definition for \"main\"", true,
       {1, "", 0, 0, "Error[Li005]: no definition for \"main\"", 4}},
      {"gcc", w + "/nothere.c:3:1: error: missing", true, {1, "", 3, 1, "missing", 4}},
      {"ld", "defs.o(.text+0x0):" + w + "/defs.c:7: first defined here", false,
       {1, w + "/defs.c", 7, -1, w + "/defs.c:7: first defined here", 1}},
      // A position at the start of the line is an error at that place.
      {"ld", w + "/defs.c:7: first defined here", false, {1, w + "/defs.c", 7, -1, "first defined here", 4}},
      {"gcc", "main.c:5:3: warning: unused variable 'q' [-Wunused-variable]", true,
       {1, w + "/main.c", 5, 3, "unused variable 'q' [-Wunused-variable]", 3}},
      {"gcc", "main.c:6:1: note: declared here", true, {1, w + "/main.c", 6, 1, "declared here", 2}},
      {"gcc", "collect2: error: ld returned 1 exit status", true,
       {1, "", -1, -1, "ld returned 1 exit status", 4}},
      {"gcc", "compilation terminated.", true, {0, "", -1, -1, "", 0}},
      {"gcc", "x.c:99999999999999999:1: error: huge", true, {1, "", 100000000, 1, "huge", 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    // A new parser for each row keeps the rows independent of their order.
    GCCDiagnosticParser p;
    p.directory = w;
    p.program = QString::fromLatin1(c.program);
    const Row r = parseWith(p, c.line, c.fromStandardError);
    EXPECT_EQ(r.found, c.expected.found);
    // With nothing found the other fields have no meaning, so the values in those rows are
    // placeholders and are not compared.
    if (!c.expected.found)
      continue;
    EXPECT_EQ(r.location, c.expected.location);
    // Line and column survive when the location is dropped: nothere.c:3:1 gives 3 and 1 with an
    // empty location. A line number too large for an int is expected as 100000000 instead of
    // wrapping.
    EXPECT_EQ(r.line, c.expected.line);
    EXPECT_EQ(r.column, c.expected.column);
    EXPECT_EQ(r.message, c.expected.message);
    EXPECT_EQ(r.kind, c.expected.kind);
  }
}

// ld's line for an entry symbol no object defines (the form binutils 2.40
// writes): the symbol and the property that sets it, a warning unless the
// link makes warnings errors.
TEST(GCCDiagnosticParser, MissingEntrySymbolNamesTheEntryProperty)
{
  const QString line = "/usr/bin/arm-none-eabi-ld: warning: cannot find entry symbol reset_handler; "
                       "defaulting to 00000040";
  // The program prefix, the severity word and the "defaulting to" part are gone; the symbol name
  // is carried over from the line.
  const QString message = "cannot find entry symbol reset_handler: no symbol of the program has that name; "
                          "set the project property gcc_entry_point (Entry Point) to the start-up's entry symbol";
  // The same text is parsed under both settings, so only warningsAreErrors can account for the
  // change from kind 3 to kind 4.
  for (bool fatal : {false, true}) {
    GCCDiagnosticParser p;
    p.program = "ld";
    p.warningsAreErrors = fatal;
    const Row r = parseWith(p, line);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.message, message);
    EXPECT_EQ(r.kind, fatal ? 4 : 3);
  }
  EXPECT_TRUE(DiagnosticParser::makesWarningsErrors({"ld", "-X", "--fatal-warnings", "-o", "a.elf"}));
  // The option also counts as one item of a comma-separated -Wl, list.
  EXPECT_TRUE(DiagnosticParser::makesWarningsErrors({"gcc", "-Wl,--gc-sections,--fatal-warnings"}));
  // Whole words are compared: a file name that merely begins with the option does not count, nor
  // does the negated form.
  EXPECT_FALSE(DiagnosticParser::makesWarningsErrors({"ld", "--fatal-warnings.o", "-Wl,--no-fatal-warnings"}));
}

TEST(GCCDiagnosticParser, NoiseLines)
{
  GCCDiagnosticParser p;
  p.program = "gcc";
  EXPECT_TRUE(p.isNoise("x.c: In function 'main':"));
  EXPECT_TRUE(p.isNoise("x.cpp: In member function 'void A::f()':"));
  EXPECT_TRUE(p.isNoise("x.c: At top level:"));
  EXPECT_TRUE(p.isNoise("/usr/bin/ld: main.o: in function `main':"));
  EXPECT_FALSE(p.isNoise("x.c:1:1: error: y"));
  // The same parser object is switched to another program, so the noise rules must follow the
  // current value of program. The gcc context line stops being noise here.
  p.program = "iccarm";
  EXPECT_TRUE(p.isNoise("   IAR ANSI C/C++ Compiler V9.10"));
  EXPECT_FALSE(p.isNoise("x.c: In function 'main':"));
}

// Real compiler and linker output: every diagnostic row of gcc's own
// "file:line:col: kind:" lines matches those numbers, and no row comes from
// the context lines.
TEST(GCCDiagnosticParser, RealGccAndLdOutput)
{
  QTemporaryDir dir;
  const QString w = dir.path();
  touchFile(w + "/inc/deep.h", "#define X 1\nint broken(void) { return undeclared_name; }\n");
  touchFile(w + "/inc/top.h", "#include \"deep.h\"\n");
  // The unused variable gives the warning under -Wall, and the missing semicolon after "return a"
  // gives a second error besides the one in deep.h.
  touchFile(w + "/main.c",
            "#include \"inc/top.h\"\n"
            "int f(int a) {\n  int unused = 2;\n  return a\n}\n"
            "extern void nowhere(void);\nint main(void) { nowhere(); return 0; }\n");
  // This file compiles, but nowhere() is defined in no object, so it fails only at the link.
  touchFile(w + "/link.c", "extern void nowhere(void);\nint main(void) { nowhere(); return 0; }\n");

  auto run = [&](const QStringList &args) {
    QProcess gcc;
    gcc.setWorkingDirectory(w);
    gcc.start("gcc", args);
    // EXPECT is used because ASSERT returns without a value, which a lambda returning a list does
    // not allow.
    EXPECT_TRUE(gcc.waitForFinished(60000));
    return QString::fromUtf8(gcc.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  };
  const QStringList compileLines = run({"-Wall", "-c", "main.c", "-o", "main.o"});
  const QStringList linkLines = run({"link.c", "-o", "link", "-lnope"});
  const QStringList undefinedLines = run({"link.c", "-o", "link"});
  ASSERT_FALSE(compileLines.isEmpty());

  // Counted so that the test cannot pass merely because no line had the expected form.
  int errors = 0, warnings = 0, chains = 0;
  // An independent reading of gcc's line form, against which the parser's answers are compared.
  // The file part excludes blanks and colons, so "collect2: error: ..." does not match.
  QRegularExpression gccForm("^([^ :]+):(\\d+):(\\d+): (error|warning|note): (.*)$");
  for (const QString &line : compileLines) {
    SCOPED_TRACE(line.toStdString());
    GCCDiagnosticParser p;
    p.directory = w;
    p.program = "gcc";
    if (p.isNoise(line)) {
      EXPECT_TRUE(line.contains(": In function"));
      continue;
    }
    const Row r = parseWith(p, line);
    const auto m = gccForm.match(line);
    if (m.hasMatch()) {
      EXPECT_EQ(r.found, 1);
      // gcc prints names relative to its working directory, so inc/deep.h is expected as the full
      // path below w.
      EXPECT_EQ(r.location, w + "/" + m.captured(1));
      EXPECT_EQ(r.line, m.captured(2).toInt());
      EXPECT_EQ(r.column, m.captured(3).toInt());
      const QString k = m.captured(4);
      EXPECT_EQ(r.kind, k == "error" ? 4 : k == "warning" ? 3 : 2);
      EXPECT_EQ(r.message, m.captured(5));
      errors += r.kind == 4;
      warnings += r.kind == 3;
    } else if (line.startsWith("In file included from") || line.startsWith("                 from")) {
      EXPECT_EQ(r.kind, 1);
      EXPECT_TRUE(r.location == w + "/inc/top.h" || r.location == w + "/main.c");
      ++chains;
    }
  }
  EXPECT_GE(errors, 2);
  EXPECT_GE(warnings, 1);
  // One step names inc/top.h and the other main.c.
  EXPECT_EQ(chains, 2);

  // The rows of the lines of ld's output that hold the word, noise left out.
  auto rowsWith = [&](const QStringList &lines, const char *word) {
    // The raw line is kept beside its row because the undefined reference check compares the
    // message with the whole line.
    std::vector<std::pair<QString, Row>> rows;
    for (const QString &line : lines) {
      GCCDiagnosticParser p;
      p.directory = w;
      p.program = "gcc";
      if (!p.isNoise(line) && line.contains(word))
        rows.push_back({line, parseWith(p, line)});
    }
    return rows;
  };
  const auto nope = rowsWith(linkLines, "-lnope");
  ASSERT_FALSE(nope.empty());
  for (const auto &[line, r] : nope) {
    EXPECT_EQ(r.kind, 4);
    EXPECT_EQ(r.location, "");
    // Only the beginning is compared, as linkers may add a reason after the library name.
    EXPECT_TRUE(r.message.startsWith("cannot find -lnope"));
  }
  const auto undefined = rowsWith(undefinedLines, "undefined reference to");
  ASSERT_FALSE(undefined.empty());
  for (const auto &[line, r] : undefined) {
    EXPECT_EQ(r.kind, 4);
    // Unlike the missing library, this form keeps its prefix, so the object or function that made
    // the reference stays visible.
    EXPECT_EQ(r.message, line);
  }
}

// Six expressions tried in order (empty and malformed ones skipped); the
// first match gives a note of capture 1 (the file as written), 2 (the
// line) and 3 (the message).
TEST(RegexpDiagnosticParser, ExpressionsInOrder)
{
  // Seven expressions are given for six places, so the last is dropped: expression(6) is empty and
  // the line "ignored seventh a1b" finds nothing.
  RegexpDiagnosticParser p({"", "([", "^(\\S+)\\((\\d+)\\): (.*)$", "^(\\S+):(\\d+): (.*)$",
                            "^(\\S+):(\\w+): (.*)$", "^no captures here$", "ignored seventh (a)(1)(b)"});
  EXPECT_EQ(p.expression(0), "");
  EXPECT_EQ(p.expression(5), "^no captures here$");
  EXPECT_EQ(p.expression(6), "");
  const struct
  {
    const char *line;
    Row want;
  } rows[] = {
      // The first expression that matches wins, not the best one.
      {"a.c(12): unknown pragma", {1, "a.c", 12, -1, "unknown pragma", 2}},
      {"rel/b.s:7: bad operand", {1, "rel/b.s", 7, -1, "bad operand", 2}},
      // A file that does not exist is kept as written.
      {"/no/such/file.c:3: gone", {1, "/no/such/file.c", 3, -1, "gone", 2}},
      // A line that is not a number reads as 0.
      {"c.c:abc: odd", {1, "c.c", 0, -1, "odd", 2}},
      {"d.c:99999999999: huge", {1, "d.c", 0, -1, "huge", 2}},
      // Missing captures are empty; the title falls back to the file name.
      {"no captures here", {1, "", 0, -1, "", 2}},
      {"größe/ü.c(4): Überlauf", {1, "größe/ü.c", 4, -1, "Überlauf", 2}},
      {"nothing to see", {0, "", -1, -1, "", 0}},
      {"ignored seventh a1b", {0, "", -1, -1, "", 0}},
  };
  // "c.c:abc: odd" fails the expression that wants digits and falls to the next, whose \w+ accepts
  // "abc", which reads as 0. The number in "d.c:99999999999" does match as digits but exceeds an
  // int, so it reads as 0 too.
  for (const auto &row : rows) {
    Bookmark b;
    const int found = p.parse(QString::fromUtf8(row.line), b, false);
    EXPECT_EQ(found, row.want.found) << row.line;
    if (!found)
      continue;
    EXPECT_EQ(b.location(), row.want.location) << row.line;
    EXPECT_EQ(b.line(), row.want.line) << row.line;
    EXPECT_EQ(b.column(), -1) << row.line;
    EXPECT_EQ(b.kind(), 2) << row.line;
    // An empty expected message means that the title is not compared.
    if (!row.want.message.isEmpty())
      EXPECT_EQ(b.title(), row.want.message) << row.line;
  }
  EXPECT_FALSE(p.isNoise("a.c(12): unknown pragma"));
  // Replacing an expression; an index out of range changes nothing.
  p.setExpression(2, QString());
  // "(.*)" matches any line, so if either call had stored it, the parse below would find
  // something.
  p.setExpression(-1, "(.*)");
  p.setExpression(6, "(.*)");
  Bookmark b;
  // With place 2 emptied, the remaining expressions need a colon followed directly by a number or
  // word, but here a blank follows it.
  EXPECT_EQ(p.parse("a.c(12): unknown pragma", b, true), 0);
  RegexpDiagnosticParser none;
  EXPECT_EQ(none.parse("a.c:1: x", b, true), 0);
}

// The traceback of a real interpreter, a tool whose lines no other parser
// knows.
TEST(RegexpDiagnosticParser, RealInterpreterTraceback)
{
  QTemporaryDir dir;
  // The blank and the non-ASCII letter check that the name passes whole through the process, the
  // UTF-8 decoding and the capture.
  const QString script = dir.filePath("fail ü.py");
  touchFile(script, "def f():\n    return 1 / 0\n\nf()\n");
  QProcess python;
  python.start("python3", {script});
  ASSERT_TRUE(python.waitForFinished(30000));
  const QStringList lines =
      QString::fromUtf8(python.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  // Only the "File ..., line N, in ..." lines match; the heading, the quoted source and the final
  // exception line yield no bookmark.
  RegexpDiagnosticParser p({"^\\s*File \"([^\"]+)\", line (\\d+), in (.*)$"});
  QStringList places;
  for (const QString &line : lines) {
    Bookmark b;
    if (p.parse(line, b, true))
      places << b.location() + ":" + QString::number(b.line()) + " " + b.title();
  }
  EXPECT_EQ(places, QStringList({script + ":4 <module>", script + ":2 f"})) << lines.join('\n').toStdString();
}
