// Syntax and check errors as "path(line): error: message" lines read back by
// the diagnostic parser; malformed and mutated scripts end with errors.

#include "STAPLTestSupport.h"

#include "Bookmark.h"
#include "STAPLDiagnosticParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace stapltest;

namespace {

const QString scriptPath = QStringLiteral("/work dir/scripts (old)/board.stapl");

struct Malformed
{
  const char *script;
  int line;            // of the first diagnostic
  const char *message; // the first diagnostic's text
};

const Malformed malformed[] = {
    {"ACTION A = P;\nPROCEDURE P;\n  INTEGER x;\n  x = -1;\nENDPROC;\n", 4, "bad expression"},
    {"PROCEDURE P;\n  INTEGER a;\n  a = 1 @ 2;\nENDPROC;\n", 3, "bad character ignored"},
    {"PROCEDURE P;\n  INTEGER a;\n  INTEGER b;\n  a.b = 1;\nENDPROC;\n", 4, "bad character ignored"},
    {"PROCEDURE P;\n  DRSTOP DRSHIFT;\nENDPROC;\n", 2, "invalid stop state"},
    {"PROCEDURE P;\n  IRSTOP 5;\nENDPROC;\n", 2, "expected JTAG state machine state"},
    {"PROCEDURE P;\n  PRINT 1;\n  TRST;\n", 3, "ENDPROC expected"},
    {"ACTION A = P;\nFOO;\n", 2, "unexpected token"},
    {"PROCEDURE P;\n\n  STATE;\nENDPROC;\n", 3, "bad state requested"},
    {"PROCEDURE P;\n  DRSCAN 8, $FF, BOGUS;\nENDPROC;\n", 2, "expected 'CAPTURE' or 'COMPARE'"},
    {"PROCEDURE P;\n  WAIT DRSHIFT, 5 CYCLES;\nENDPROC;\n", 2, "invalid wait-state for WAIT"},
    {"PROCEDURE P;\n  WAIT 5 CYCLES, IRSHIFT;\nENDPROC;\n", 2, "invalid end-state for WAIT"},
    {"PROCEDURE P;\n  WAIT 5;\nENDPROC;\n", 2, "'CYCLES' or 'USEC' expected"},
    {"PROCEDURE P;\n  BOOLEAN x = 1, 2;\nENDPROC;\n", 2, "';' expected"},
    {"PROCEDURE P;\n  PRINT 1\nENDPROC;\n", 2, "';' expected"},
    {"PROCEDURE P;\n  NEXT;\nENDPROC;\n", 2, "ENDPROC expected"},
    {"NOTE \"a\";\nACTION A = P;\n", 1, "string expected"},
    {"ACTION A = P Q;\nPROCEDURE P;\nENDPROC;\n", 1, "',' expected"},
    {"ACTION = P;\n", 1, "identifier expected"},
    {"DATA D;\n  BOOLEAN b[4] = #1010;\n  PRINT 1;\nENDDATA;\n", 3, "ENDDATA expected"},
    {"PROCEDURE P;\n  FOR i = 1 TO 3;\n  NEXT;\nENDPROC;\n", 3, "identifier expected"},
    {"PROCEDURE P;\n  WHILE 1;\n  WEND\nENDPROC;\n", 3, "';' expected"},
    {"PROCEDURE P;\n  REPEAT;\n  UNTIL;\nENDPROC;\n", 3, "bad expression"},
    {"PROCEDURE P;\n  DRSCAN 8, $FF, CAPTURE 3;\nENDPROC;\n", 2, "variable expected"},
    // The checker's errors.
    {"ACTION A = P;\nPROCEDURE P;\n  y = 1;\nENDPROC;\n", 3, "undeclared variable 'y', assuming 'BOOLEAN y;'"},
    {"PROCEDURE P;\n  CALL Q;\nENDPROC;\n", 2, "undeclared procedure 'Q', assuming 'PROCEDURE Q;'"},
    {"PROCEDURE P;\n  GOTO NOWHERE;\nENDPROC;\n", 2, "undeclared label 'NOWHERE', assuming 'NOWHERE:'"},
    {"PROCEDURE P;\nENDPROC;\n\nPROCEDURE P;\nENDPROC;\n", 4, "procedure 'P' already defined"},
    {"PROCEDURE P;\n  INTEGER v;\n  BOOLEAN v;\nENDPROC;\n", 3, "variable 'v' already defined"},
    {"PROCEDURE P;\n  L:\n  L:\nENDPROC;\n", 3, "label 'L' already defined"},
    {"PROCEDURE P USES D;\nENDPROC;\n", 1, "using undeclared procedure or data block 'D'"},
    {"DATA D;\n  INTEGER n;\n  INTEGER n;\nENDDATA;\n", 3, "variable 'n' already defined"},
};

// Every error line of the run, read back by the diagnostic parser.
QList<Bookmark> diagnostics(const ScriptRun &r)
{
  STAPLDiagnosticParser parser;
  QList<Bookmark> out;
  for (const QString &line : r.lines) {
    Bookmark b;
    if (parser.parse(line, b))
      out << b;
  }
  return out;
}

} // namespace

TEST(STAPLDiagnosticParser, ReadsFileLineAndMessage)
{
  STAPLDiagnosticParser parser;
  Bookmark b;
  ASSERT_EQ(parser.parse("/a (1)/b.stapl(12): error: ';' expected", b), 1);
  EXPECT_EQ(b.location(), QStringLiteral("/a (1)/b.stapl"));
  EXPECT_EQ(b.line(), 12);
  EXPECT_EQ(b.column(), -1);
  EXPECT_EQ(b.kind(), int(Bookmark::Error));
  EXPECT_EQ(b.title(), QStringLiteral("';' expected"));
  // The first "(digits): error: " ends the file name.
  ASSERT_EQ(parser.parse("x.jam(3): error: bad expression: y(4): error: z", b), 1);
  EXPECT_EQ(b.location(), QStringLiteral("x.jam"));
  EXPECT_EQ(b.line(), 3);
  EXPECT_EQ(b.title(), QStringLiteral("bad expression: y(4): error: z"));
  for (const char *plain : {"Parsing successful", "Checking procedure P", "x.jam(3): warning: w", "x.jam: error: e",
                            "error: No JTAG interface connected"})
    EXPECT_EQ(parser.parse(plain, b), 0) << plain;
}

TEST(STAPLDiagnostics, MalformedScriptsReportTheirFileAndLine)
{
  for (const Malformed &m : malformed) {
    SoftwareTAPChain chain(threeDevices());
    const ScriptRun r = play(QString::fromLatin1(m.script), &chain, Options(), scriptPath);
    EXPECT_EQ(r.code, STAPLPlayer::failed) << m.script;
    EXPECT_EQ(chain.clocks, 0) << m.script << ": a script with errors does not run";
    const QList<Bookmark> marks = diagnostics(r);
    ASSERT_FALSE(marks.isEmpty()) << m.script << "\n" << r.lines.join("\n").toStdString();
    EXPECT_EQ(marks.size(), r.errors) << m.script << ": every error counted is a diagnostic line";
    EXPECT_EQ(marks.front().location(), scriptPath);
    EXPECT_EQ(marks.front().line(), m.line) << m.script;
    EXPECT_EQ(marks.front().title(), QString::fromLatin1(m.message)) << m.script;
  }
}

TEST(STAPLDiagnostics, ParsingGoesOnAfterErrorsAndStopsAtOneHundred)
{
  // Each procedure has one error; parsing recovers and reports every one.
  QString text;
  for (int i = 0; i < 5; i++)
    text += QStringLiteral("PROCEDURE P%1;\n  x = ;\nENDPROC;\n").arg(i);
  SoftwareTAPChain chain(threeDevices());
  ScriptRun r = play(text, &chain);
  QList<Bookmark> marks = diagnostics(r);
  ASSERT_EQ(marks.size(), 5) << r.lines.join("\n").toStdString();
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(marks[i].line(), 2 + 3 * i);
  EXPECT_TRUE(r.hasLine("Compilation failed"));

  // Past 99 errors the parser stops after the current item.
  text = QStringLiteral("PROCEDURE P;\n") + QString("  @\n").repeated(150) + QStringLiteral("ENDPROC;\n") +
         QStringLiteral("PROCEDURE Q;\n  @\nENDPROC;\n");
  r = play(text, &chain);
  marks = diagnostics(r);
  ASSERT_EQ(marks.size(), 151);
  EXPECT_EQ(marks.back().title(), QStringLiteral("too many errors"));

  // Nesting too deep to follow is an error, not a stack overflow.
  text = QStringLiteral("ACTION A = P;\nPROCEDURE P;\n  INTEGER x;\n  x = ") + QString(5000, '(') +
         QStringLiteral("1") + QString(5000, ')') + QStringLiteral(";\nENDPROC;\n");
  r = play(text, &chain);
  EXPECT_EQ(r.code, STAPLPlayer::failed);
  marks = diagnostics(r);
  ASSERT_FALSE(marks.isEmpty());
  EXPECT_EQ(marks.front().title(), QStringLiteral("nesting too deep"));
  text = QStringLiteral("ACTION A = P;\nPROCEDURE P;\n") + QString("IF 1 THEN ").repeated(3000) +
         QStringLiteral("PRINT 1;\nENDPROC;\n");
  r = play(text, &chain);
  marks = diagnostics(r);
  ASSERT_FALSE(marks.isEmpty());
  EXPECT_EQ(marks.front().title(), QStringLiteral("nesting too deep"));
}

TEST(STAPLDiagnostics, OverlongBitVectorsAreRefusedOnce)
{
  for (const QString &literal : {QStringLiteral("$") + QString(20000, 'F'), QStringLiteral("#") + QString(70000, '1')}) {
    SoftwareTAPChain chain(threeDevices());
    const ScriptRun r = play(QStringLiteral("ACTION A = P;\nPROCEDURE P;\n  BOOLEAN b[8] = ") + literal +
                                 QStringLiteral(";\nENDPROC;\n"),
                             &chain);
    const QList<Bookmark> marks = diagnostics(r);
    ASSERT_EQ(marks.size(), 1) << r.lines.join("\n").left(2000).toStdString();
    EXPECT_EQ(marks[0].title(), QStringLiteral("bit vector too long"));
    EXPECT_EQ(marks[0].line(), 3);
  }
}

TEST(STAPLDiagnostics, TextAfterCrcIsNotRead)
{
  SoftwareTAPChain chain(threeDevices());
  const ScriptRun r = play("ACTION A = P;\nPROCEDURE P;\n  PRINT \"ok\";\nENDPROC;\nCRC 1234;\n@@@ (((\x01", &chain);
  EXPECT_EQ(r.code, 0) << r.lines.join("\n").toStdString();
  EXPECT_EQ(r.printed(), QStringList{"ok"});
}

TEST(STAPLDiagnostics, MutatedScriptsEndWithErrorsNeverACrashOrHang)
{
  const char *const seeds[] = {
      R"(NOTE "CREATOR" "test";
ACTION IDENTIFY "read ids" = READ_IDS, SHOW OPTIONAL;
DATA PATTERNS;
  BOOLEAN ones[17] = $1FFFF;
  INTEGER counts[3];
ENDDATA;
PROCEDURE READ_IDS USES PATTERNS;
  BOOLEAN ir[17];
  BOOLEAN ids[96];
  INTEGER n;
  INTEGER k;
  INTEGER value;
  IRSTOP IRPAUSE;
  IRSCAN 17, ones[], CAPTURE ir[];
  DRSTOP IDLE;
  DRSCAN 96, $000000000000000000000000, CAPTURE ids[], COMPARE ids[], $FFFFFFFF, k;
  FOR n = 0 TO 2 STEP 1;
    value = 0;
    FOR k = 0 TO 31;
      value = value * 2 + ids[n * 32 + 31 - k];
    NEXT k;
    counts[n] = value / (n + 1) % 7;
    PRINT "device ", n, ": ", value, ids[n * 32 + 31..n * 32];
  NEXT n;
ENDPROC;
PROCEDURE SHOW;
  PRINT "done";
ENDPROC;
CRC 1A2B;
)",
      R"(ACTION RUN = MAIN;
PROCEDURE MAIN USES HELPER;
  INTEGER i = 0;
  BOOLEAN flag = 1;
  WHILE i < 4 && flag;
    IF i == 2 THEN BEGIN
      GOTO DONE;
    END;
    ELSEWHERE:
    i = i + 1;
    CALL HELPER;
  WEND;
  DONE:
  REPEAT;
    i = i - 1;
  UNTIL i <= 0 || !flag;
  WAIT IDLE, 20 CYCLES, 100 USEC, IDLE;
  WAIT 50 USEC DRPAUSE;
  STATE IRPAUSE DRPAUSE IDLE;
  EXIT i ^ 3 << 1 >> 1 | ~0 & 5;
ENDPROC;
PROCEDURE HELPER;
  INTEGER a[4] = 0;
  a[3..0] = 5;
  PRINT a[], " ", $A5 == #10100101, a[2];
ENDPROC;
)",
  };
  const QStringList fragments{";", ",", "[", "]", "(", ")", "..", "$", "#", "\"", "'", "\n", " ", "=", "==", "<<",
                              "0", "1", "99999999999", "512", "513", "BEGIN", "END", "IF", "THEN", "ELSE", "WHILE",
                              "WEND", "REPEAT", "UNTIL", "FOR", "NEXT", "GOTO", "CALL", "PROCEDURE", "ENDPROC",
                              "DATA", "ENDDATA", "BOOLEAN", "INTEGER", "DRSCAN", "IRSCAN", "WAIT", "CYCLES", "USEC",
                              "STATE", "IDLE", "DRSHIFT", "CAPTURE", "COMPARE", "ACTION", "USES", "EXIT", "PRINT",
                              "CRC", "x", "ids", "n[", "/ 0", "% 0", "\r", "\t", "\x7f", "\xe9"};
  std::mt19937 random(49);
  auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
  const auto start = std::chrono::steady_clock::now();
  int failedRuns = 0;
  for (int i = 0; i < 2000; i++) {
    QString text = QString::fromLatin1(seeds[i % 2]);
    const int edits = 1 + pick(4);
    for (int e = 0; e < edits; e++) {
      const int at = pick(text.size());
      switch (pick(5)) {
      case 0: text.remove(at, 1 + pick(8)); break;
      case 1: text.insert(at, fragments[pick(fragments.size())]); break;
      case 2: text[at] = QChar(ushort(pick(256))); break;
      case 3: text.insert(at, text.mid(pick(text.size()), pick(60))); break;
      default: text.insert(at, QStringLiteral(" ") + fragments[pick(fragments.size())] + QStringLiteral(" ")); break;
      }
    }
    SoftwareTAPChain chain(threeDevices());
    Options o;
    o.stepLimit = 20000;
    o.waitLimit = 2000;
    o.action = i % 2 ? QString() : QStringLiteral("IDENTIFY");
    const ScriptRun r = play(text, &chain, o, scriptPath);
    if (r.code == STAPLPlayer::failed) {
      failedRuns++;
      // A failed run says why: diagnostics read back to this file, or an
      // execution error.
      const QList<Bookmark> marks = diagnostics(r);
      EXPECT_TRUE(!marks.isEmpty() || !r.failure.isEmpty()) << text.toStdString();
      for (const Bookmark &b : marks) {
        EXPECT_EQ(b.location(), scriptPath);
        EXPECT_GE(b.line(), 1);
        EXPECT_LE(b.line(), text.count(QLatin1Char('\n')) + 1) << text.toStdString();
      }
      EXPECT_EQ(r.failure.isEmpty(), false) << text.toStdString();
    }
  }
  // Most mutations break the script; all of the runs are quick.
  EXPECT_GT(failedRuns, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
}
