// The dialect's statements and values, and the ways a run ends: EXIT, the
// chosen action, failures, cancellation, the step budget and the scan cap.

#include "STAPLTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

using namespace stapltest;

namespace {

// A procedure P holding the body, run by the only action.
QString inProcedure(const QString &body, const QString &before = QString())
{
  return before + QStringLiteral("ACTION A = P;\nPROCEDURE P;\n") + body + QStringLiteral("\nENDPROC;\n");
}

struct Case
{
  const char *name;
  const char *body;
  QStringList printed; // expected PRINT lines, or
  const char *failure; // the message the run fails with
};

void runCases(const std::vector<Case> &cases)
{
  for (const Case &c : cases) {
    SoftwareTAPChain chain(threeDevices());
    const ScriptRun r = play(inProcedure(QString::fromLatin1(c.body)), &chain);
    if (c.failure) {
      EXPECT_EQ(r.code, STAPLPlayer::failed) << c.name;
      EXPECT_EQ(r.failure, QString::fromLatin1(c.failure)) << c.name;
      EXPECT_TRUE(r.hasLine(QStringLiteral("error: ") + QString::fromLatin1(c.failure))) << c.name;
    } else {
      EXPECT_EQ(r.code, 0) << c.name << ": " << r.failure.toStdString() << "\n" << r.lines.join("\n").toStdString();
      EXPECT_EQ(r.printed(), c.printed) << c.name;
    }
  }
}

QString decimal(int64_t v) { return QString::number(int32_t(uint32_t(uint64_t(v)))); }

} // namespace

TEST(STAPLValues, LiteralsPrintingAndArrays)
{
  runCases({
      {"hex literal", "PRINT $A5;", {"$a5"}, nullptr},
      {"hex numbers bits from the right, binary from the left", "PRINT $C, \" \", #1100, \" \", #1;",
       {"$c $3 $1"}, nullptr},
      {"whitespace does not end a bit vector", "PRINT $F0 ABC;", {"$f0abc"}, nullptr},
      {"empty bit vectors", "PRINT $, #;", {"$$"}, nullptr},
      {"integer array prints from the top", "INTEGER a[3];\na[0] = 1;\na[1] = 2;\na[2] = 3;\nPRINT a[];",
       {"[3, 2, 1]"}, nullptr},
      {"boolean array initialised", "BOOLEAN b[8] = $A5;\nPRINT b[], \" \", b[0], b[1], b[7];", {"$a5 101"},
       nullptr},
      {"range order", "BOOLEAN b[8] = #11110000;\nPRINT b[7..4], \" \", b[0..3];", {"$0 $f"}, nullptr},
      {"zero extension in equality", "PRINT $1 == $0001, $1 != $0001, #1 == #10, #1 == #01;", {"1010"}, nullptr},
      {"element past the end reads 0", "BOOLEAN b[8] = $FF;\nPRINT b[9], b[7];", {"01"}, nullptr},
      {"scalar into a range stores zeros", "INTEGER a[4];\na[] = $F;\na[0] = 5;\na[3..0] = 7;\nPRINT a[];",
       {"[0, 0, 0, 0]"}, nullptr},
      {"lower-case keyword is a name", "INTEGER begin = 2;\nPRINT begin;", {"2"}, nullptr},
      {"unterminated string ends at the line end", "PRINT \"abc\n;\nPRINT \"next\";", {"abc", "next"}, nullptr},
      {"boolean scalar holds any integer", "BOOLEAN f = 5;\nPRINT f;", {"5"}, nullptr},
  });
}

TEST(STAPLValues, ArithmeticMatchesTwosComplement)
{
  // Expected values from the host's 32-bit arithmetic.
  const int32_t big = INT32_MAX;
  std::vector<Case> cases;
  QList<QByteArray> bodies;
  QList<QStringList> expected;
  auto add = [&](const char *expression, int64_t value) {
    bodies << QByteArray("PRINT ") + expression + ";";
    expected << QStringList{decimal(value)};
  };
  add("7 / 2", 7 / 2);
  add("(0 - 7) / 2", -7 / 2);
  add("(0 - 7) % 3", -7 % 3);
  add("2147483647 + 1", int64_t(big) + 1);
  add("65536 * 65536 + 3", (int64_t(65536) * 65536 + 3));
  add("(0 - 2147483647 - 1) / (0 - 1)", int64_t(INT32_MIN)); // wraps like the hardware
  add("(0 - 2147483647 - 1) % (0 - 1)", 0);
  add("12 & 10", 12 & 10);
  add("12 | 10", 12 | 10);
  add("12 ^ 10", 12 ^ 10);
  add("1 << 31", int64_t(INT32_MIN));
  add("(0 - 16) >> 2", -16 >> 2);
  add("~5", ~5);
  add("!0", 1);
  add("1 + 2 * 3 - 4 / 2", 1 + 2 * 3 - 4 / 2);
  add("1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 4 || 5 == 5", 1);
  add("(1 || 7) + (0 && 7)", 1); // the right operands are not evaluated
  for (int i = 0; i < bodies.size(); i++)
    cases.push_back({bodies[i].constData(), bodies[i].constData(), expected[i], nullptr});
  runCases(cases);
}

TEST(STAPLValues, FailuresEndTheRunWithTheirMessage)
{
  runCases({
      {"division by zero", "INTEGER z;\nPRINT 1 / z;", {}, "division by zero"},
      {"modulo by zero", "PRINT 1 % 0;", {}, "division by zero"},
      {"IF on 2", "IF 2 THEN PRINT \"x\";", {}, "Boolean value '0' or '1' expected, evaluated '2'"},
      {"WHILE on an array", "WHILE $1;\nWEND;", {}, "Boolean value '0' or '1' expected, evaluated an array"},
      {"scalar compared with array", "PRINT 1 == $1;", {}, "incompatible type"},
      {"write past the end", "BOOLEAN b[8];\nb[9] = 1;", {}, "array index out of bounds"},
      {"whole array without []", "BOOLEAN b[8];\nb = $FF;", {}, "can't assign to whole array 'b', use 'b[]'"},
      {"array into a scalar", "INTEGER s;\ns = $FF;", {}, "can't assign array to scalar s"},
      {"bad dimension", "BOOLEAN b[0];", {}, "bad array dimension '0' for 'b[]'"},
      {"dimension too large", "INTEGER b[16385];", {}, "bad array dimension '16385' for 'b[]'"},
      {"index of a scalar", "INTEGER s;\nPRINT s[1];", {}, "indexed value is not an array"},
      {"array used as a number", "PRINT $1 + 1;", {}, "bad type"},
      {"scan data that is a number", "DRSCAN 8, 255;", {}, "bad type"},
      {"shift too far", "PRINT 1 << 32;", {}, "bad shift count '32'"},
      {"huge range", "BOOLEAN b[8];\nPRINT b[2000000..0];", {}, "array range of 2000001 elements too large"},
      {"padding statements", "PREIR 4;", {}, "Compiler error: bad token"},
      {"goto into a nested block", "GOTO L;\nIF 1 THEN BEGIN\n L:\n PRINT 1;\nEND;", {},
       "Compiler error: can't find label 'L'"},
  });
}

TEST(STAPLStatements, LoopsLabelsAndProcedures)
{
  runCases({
      {"FOR 1 to 3", "INTEGER i;\nINTEGER n = 0;\nFOR i = 1 TO 3;\n n = n + 1;\nNEXT i;\nPRINT n, \" \", i;",
       {"3 3"}, nullptr},
      {"FOR 3 to 1 never runs", "INTEGER i = 9;\nFOR i = 3 TO 1;\n PRINT \"body\";\nNEXT i;\nPRINT i;", {"9"},
       nullptr},
      {"FOR with a step", "INTEGER i;\nFOR i = 0 TO 10 STEP 5;\n PRINT i;\nNEXT i;", {"0", "5", "10"}, nullptr},
      {"WHILE", "INTEGER i = 0;\nWHILE i < 3;\n PRINT i;\n i = i + 1;\nWEND;", {"0", "1", "2"}, nullptr},
      {"REPEAT runs its body before the test", "INTEGER i = 5;\nREPEAT;\n PRINT i;\n i = i + 1;\nUNTIL i > 6;",
       {"5", "6"}, nullptr},
      {"IF and ELSE", "IF 0 THEN PRINT \"a\"; ELSE PRINT \"b\";\nIF 1 == 1 THEN PRINT \"c\";", {"b", "c"},
       nullptr},
      {"GOTO a label of an enclosing block", "INTEGER n = 0;\nAGAIN:\nn = n + 1;\nIF n < 3 THEN BEGIN\n GOTO AGAIN;\nEND;\nPRINT n;",
       {"3"}, nullptr},
      {"GOTO forward", "GOTO SKIP;\nPRINT \"skipped\";\nSKIP:\nPRINT \"after\";", {"after"}, nullptr},
  });

  // A procedure listed twice runs twice; the data block it uses is
  // initialised once; CALL reaches a procedure named in USES.
  SoftwareTAPChain chain(threeDevices());
  const ScriptRun r = play(R"(ACTION A = COUNT, COUNT;
DATA D;
  INTEGER count = 10;
  BOOLEAN pattern[4] = #1010;
ENDDATA;
PROCEDURE SHOW USES D;
  PRINT "count ", count, " ", pattern[];
ENDPROC;
PROCEDURE COUNT USES D, SHOW;
  count = count + 1;
  CALL SHOW;
ENDPROC;
)",
                           &chain);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  EXPECT_EQ(r.printed(), (QStringList{"count 11 $5", "count 12 $5"}));
}

TEST(STAPLStatements, CaptureIntoAnArrayShowsTheCapturedByte)
{
  SoftwareTAPChain chain(threeDevices());
  const ScriptRun r =
      play(inProcedure("BOOLEAN b[8];\nDRSCAN 8, $00, CAPTURE b[];\nPRINT b[];"), &chain);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  // After reset every device holds IDCODE; the last device's low byte comes out first.
  EXPECT_EQ(r.printed(),
            QStringList{QStringLiteral("$%1").arg(chain.devices.back().idcode & 0xFF, 2, 16, QLatin1Char('0'))});
}

TEST(STAPLRun, ExitEndsTheScriptWithItsCode)
{
  SoftwareTAPChain chain(threeDevices());
  ScriptRun r = play(inProcedure("PRINT \"before\";\nEXIT 3;\nPRINT \"after\";"), &chain);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.printed(), QStringList{"before"});
  EXPECT_TRUE(r.hasLine("error: Script exited with failure code 3"));

  // EXIT inside a loop of a called procedure ends everything.
  r = play(R"(ACTION A = P, Q;
PROCEDURE INNER;
  INTEGER i;
  FOR i = 0 TO 9;
    IF i == 2 THEN EXIT 0;
    PRINT i;
  NEXT i;
ENDPROC;
PROCEDURE P USES INNER;
  CALL INNER;
  PRINT "not reached";
ENDPROC;
PROCEDURE Q;
  PRINT "not run";
ENDPROC;
)",
           &chain);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.printed(), (QStringList{"0", "1"}));
  EXPECT_EQ(r.errors, 0);
}

TEST(STAPLRun, OnlyTheChosenActionAndItsMarkedProceduresRun)
{
  const QString script = R"(ACTION PROGRAM "erase, program and verify" = ERASE RECOMMENDED, WRITE, VERIFY OPTIONAL;
ACTION READ = IDS;
PROCEDURE ERASE;
  PRINT "erase";
ENDPROC;
PROCEDURE WRITE;
  PRINT "write";
ENDPROC;
PROCEDURE VERIFY;
  PRINT "verify";
ENDPROC;
PROCEDURE IDS;
  PRINT "ids";
ENDPROC;
)";
  struct
  {
    const char *action;
    QStringList optional, skipped, printed;
  } cases[] = {
      {"PROGRAM", {}, {}, {"erase", "write"}},
      {"PROGRAM", {"VERIFY"}, {}, {"erase", "write", "verify"}},
      {"PROGRAM", {}, {"ERASE"}, {"write"}},
      {"READ", {}, {}, {"ids"}},
  };
  for (const auto &c : cases) {
    SoftwareTAPChain chain(threeDevices());
    Options o;
    o.action = c.action;
    o.optional = c.optional;
    o.skipped = c.skipped;
    const ScriptRun r = play(script, &chain, o);
    EXPECT_EQ(r.code, 0) << c.action << ": " << r.failure.toStdString();
    EXPECT_EQ(r.printed(), c.printed) << c.action << " " << c.optional.join(",").toStdString();
  }

  // No choice among several actions, an unknown action, or skipping a
  // required procedure: nothing runs and the chain is not touched.
  for (const auto &[action, skipped, failure] : std::vector<std::tuple<QString, QStringList, QString>>{
           {"", {}, "the script has several actions; choose one of PROGRAM, READ"},
           {"ERASE", {}, "the script has no action 'ERASE'"},
           {"PROGRAM", {"WRITE"}, "procedure 'WRITE' is required by action 'PROGRAM' and can't be skipped"}}) {
    SoftwareTAPChain chain(threeDevices());
    Options o;
    o.action = action;
    o.skipped = skipped;
    const ScriptRun r = play(script, &chain, o);
    EXPECT_EQ(r.code, STAPLPlayer::failed);
    EXPECT_EQ(r.failure, failure);
    if (skipped.isEmpty())
      EXPECT_EQ(chain.clocks, 0);
  }
}

TEST(STAPLRun, RunawayScriptsStopAtTheStepBudget)
{
  for (const char *body : {"WHILE 1;\nWEND;", "INTEGER i;\nFOR i = 0 TO 1 STEP 0;\nNEXT i;", "L:\nGOTO L;",
                           "REPEAT;\nUNTIL 0;", "WAIT 2000000000 CYCLES;", "INTEGER i;\nFOR i = 0 TO 2147483647;\nNEXT i;"}) {
    SoftwareTAPChain chain(threeDevices());
    Options o;
    o.stepLimit = 5000;
    const auto start = std::chrono::steady_clock::now();
    const ScriptRun r = play(inProcedure(body), &chain, o);
    EXPECT_EQ(r.code, STAPLPlayer::failed) << body;
    EXPECT_EQ(r.failure, QStringLiteral("step limit of 5000 exceeded: the script runs too long")) << body;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << body;
  }
  // Recursion through CALL is bounded too.
  SoftwareTAPChain chain(threeDevices());
  const ScriptRun r = play("ACTION A = P;\nPROCEDURE P USES P;\n  CALL P;\nENDPROC;\n", &chain);
  EXPECT_EQ(r.code, STAPLPlayer::failed);
  EXPECT_EQ(r.failure, QStringLiteral("procedure calls nested too deeply at 'P'"));
}

TEST(STAPLRun, ARunCanBeCancelled)
{
  // From the cancel check, between statements.
  SoftwareTAPChain chain(threeDevices());
  Options o;
  o.stepLimit = 0;
  int asked = 0;
  o.cancel = [&] { return ++asked > 20; };
  ScriptRun r = play(inProcedure("WHILE 1;\nWEND;"), &chain, o);
  EXPECT_EQ(r.failure, QStringLiteral("Script cancelled"));
  EXPECT_EQ(r.code, STAPLPlayer::failed);

  // During a long real-time wait, from another thread.
  STAPLTextLog log;
  STAPLPlayer player;
  player.setLog(&log);
  player.setJTAGInterface(&chain);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player.cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  const int code = player.run("/s.stapl", inProcedure("WAIT 30000000 USEC;\nPRINT \"after\";"));
  canceller.join();
  EXPECT_EQ(code, STAPLPlayer::failed);
  EXPECT_EQ(player.failure(), QStringLiteral("Script cancelled"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(log.lines.contains("after"));
}

TEST(STAPLRun, ScansAreCappedAt512Bits)
{
  for (const char *scan : {"DRSCAN 513, $0;", "IRSCAN 100000, $0;", "DRSCAN 2147483647, $0;"}) {
    SoftwareTAPChain chain(threeDevices());
    const ScriptRun r = play(inProcedure(scan), &chain);
    EXPECT_EQ(r.code, STAPLPlayer::failed) << scan;
    EXPECT_TRUE(r.failure.startsWith("scan length '")) << r.failure.toStdString();
    EXPECT_TRUE(r.failure.endsWith("' too large for ZephConnect")) << r.failure.toStdString();
    EXPECT_EQ(chain.clocks, 6) << scan << ": only the reset clocks";
  }
  SoftwareTAPChain chain(threeDevices());
  ScriptRun r = play(inProcedure("DRSCAN 0 - 1, $0;"), &chain);
  EXPECT_EQ(r.failure, QStringLiteral("bad scan length '-1'"));

  // 512 bits are scanned: after the 96 IDCODE bits comes the data shifted in.
  r = play(inProcedure("BOOLEAN b[512];\nDRSCAN 512, $F0, CAPTURE b[];\nPRINT b[103..96];"), &chain);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  EXPECT_EQ(r.printed(), QStringList{"$f0"});
}

TEST(STAPLRun, NeedsAConnectedJtagInterface)
{
  STAPLTextLog log;
  STAPLPlayer player;
  player.setLog(&log);
  EXPECT_EQ(player.run("/s.stapl", inProcedure("PRINT 1;")), STAPLPlayer::failed);
  EXPECT_EQ(player.failure(), QStringLiteral("No JTAG interface connected"));
  EXPECT_TRUE(log.lines.contains("error: No JTAG interface connected"));
}
