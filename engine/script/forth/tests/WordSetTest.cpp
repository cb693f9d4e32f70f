// The registration table, the words' own rules and the error reports.
#include "ForthTestSupport.h"
#include "ForthWords.h"
#include "WordList.h"

#include <QFile>

TEST(ForthWords, EveryRegisteredWordExistsWithItsFlags)
{
  QFile list(QStringLiteral(MORVALEN_TEST_DATA "/builtin-words.txt"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
  ForthRun r;
  int count = 0;
  int immediate = 0;
  while (!list.atEnd()) {
    QString line = QString::fromUtf8(list.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    QStringList parts = line.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3);
    pcode *h = r.forth->forthWordList->find(parts[0]);
    ASSERT_NE(h, nullptr) << parts[0].toStdString();
    EXPECT_EQ(h->isImmediate(), parts[2] == QLatin1String("immediate")) << parts[0].toStdString();
    count++;
    immediate += parts[2] == QLatin1String("immediate");
  }
  EXPECT_EQ(count, 191);
  EXPECT_EQ(immediate, 44);
  EXPECT_EQ(r.forth->forthWordList->names.size(), 191);
  EXPECT_EQ(r.forth->forthWordList->name(), QStringLiteral("FORTH"));
  EXPECT_EQ(r.forth->searchDepth, 1);

  // Compile-only words refuse to run while interpreting.
  int n = 0;
  const ForthWordInfo *words = forthBuiltinWords(&n);
  for (int i = 0; i < n; i++) {
    if (!words[i].compileOnly)
      continue;
    ForthRun c;
    c.run(QString::fromLatin1(words[i].name) + QStringLiteral(" X"));
    EXPECT_EQ(c.lastError, QStringLiteral("interpreting a compile-only word")) << words[i].name;
  }
  // Built-in headers have no parameter field.
  try {
    r.forth->forthWordList->find(QStringLiteral("DUP"))->pfa();
    ADD_FAILURE() << "DUP has a parameter field";
  } catch (const ForthException &e) {
    EXPECT_EQ(e.code, -1);
    EXPECT_EQ(e.errorText(), QStringLiteral("DUP does not have a PFA"));
  }
}

// Each row: program, the data stack afterwards (bottom first), the output,
// the error text ("" for none). Values follow the words' definitions.
struct Row
{
  const char *program;
  const char *stack;
  const char *output;
  const char *error;
};

const Row rows[] = {
  // stack words and their stack effects
  {"1 2 3 -ROT", "3 1 2", "", ""},
  {"1 2 3 ROT", "2 3 1", "", ""},
  {"1 2 TUCK", "2 1 2", "", ""},
  {"0 ?DUP", "0", "", ""},
  {"7 ?DUP", "7 7", "", ""},
  {"DEPTH", "0", "", ""},
  {"DROP", "", "", "stack underflow"},
  {"1 OVER", "1", "", "invalid argument"},
  {"5 PICK", "", "", "invalid argument"},
  {"1 >R R> R>", "1", "", "stack underflow"},
  // arithmetic with the interpreter's own rules
  {"-7 2 /", "-3", "", ""},
  {"-7 2 MOD", "-1", "", ""},
  {"7 -2 /MOD", "1 -3", "", ""},
  {"5 0 /", "", "", "divide by zero"},
  {"5 0 MOD", "", "", "divide by zero"},
  {"1 2 0 */", "", "", "divide by zero"},
  {"-9223372036854775808 -1 /", "-9223372036854775808", "", ""},
  {"1 0 LSHIFT 1 63 LSHIFT", "1 -9223372036854775808", "", ""},
  {"-8 1 RSHIFT", "-4", "", ""},
  {"1 2.0E0 +", "", "", "invalid argument: invalid operand combination"},
  {"S\" a\" 1 <", "", "", "invalid argument: invalid operand combination"},
  {"S\" x\" 1 *", "", "", "invalid argument: unrelocated literal required"},
  // flags: one true value for every comparison
  {"2 3 < 3 2 > 2 2 >= 2 3 >= 2 2 = 1 2 <>", "1 1 1 0 1 1", "", ""},
  {"5 0 10 WITHIN 10 0 10 WITHIN", "1 0", "", ""},
  {"-1 0< 0 0= 1 0> 0 0>= 1 0<> -1 1 U>", "1 1 1 1 1 1", "", ""},
  {"TRUE FALSE", "-1 0", "", ""},
  {"S\" a\" S\" a\" =", "0", "", ""},
  {"1.5E0 DUP =", "0", "", ""},
  // numbers
  {"$FF %101 #19 -$10 +7", "255 5 19 -16 7", "", ""},
  {"1E3 1.5e-2 2E", "1000 0.015 2", "", ""},
  {"1.5", "", "", "undefined word: 1.5"},
  {"1.", "", "", "undefined word: 1."},
  {"X12", "", "", "undefined word: X12"},
  {"12X", "", "", "undefined word: 12X"},
  {"0x10", "", "", "undefined word: 0X10"},
  {"$", "", "", "undefined word: $"},
  {"dup", "", "", "stack underflow"},
  // data spaces
  {"HERE 1 ALLOT HERE SWAP -", "1", "", ""},
  {"CREATE X 10 ALLOT X 10 + @", "0", "", ""},
  {"CREATE X 10 ALLOT X 11 + @", "", "", "invalid address: cell fetch outside allotted region"},
  {"CREATE X CREATE Y X Y -", "", "", "invalid argument: invalid operand combination"},
  {"CREATE X 3 , X 1- @", "", "", "invalid address: cell fetch outside allotted region"},
  {"5 @", "", "", "invalid address: not a data address"},
  {"VARIABLE X 9 X ! X @ X >BODY", "9", "", "invalid address: not a code address"},
  {"VARIABLE X ' X >BODY X =", "1", "", ""},
  {"' DUP >BODY", "", "", "DUP does not have a PFA"},
  {"1 2 P! 3 4", "1 2", "", "undefined word: P!"},
  // control flow
  {": T 10 0 DO I LOOP ; T", "0 1 2 3 4 5 6 7 8 9", "", ""},
  {": T 0 0 DO I LOOP ; T", "0", "", ""},
  {": T 0 5 DO I LOOP ; T", "5", "", ""},
  {": T 0 10 DO I -1 +LOOP ; T", "10 9 8 7 6 5 4 3 2 1", "", ""},
  {": T 10 0 DO I 3 +LOOP ; T", "0 3 6 9", "", ""},
  {": T 5 CASE 1 OF 10 ENDOF ENDCASE ; T DEPTH", "0", "", ""},
  {": T 3 2 DO 1 0 DO J LOOP LOOP ; T", "2", "", ""},
  {": T 2 0 DO J LOOP ; T", "", "", "control structure mismatch: J not in DO-LOOP"},
  {": T THEN ;", "", "", "control structure mismatch: no <orig> on control stack; missing IF?"},
  {"THEN", "", "", "no current definition"},
  {": T ; THEN", "", "", "sealed definition: T"},
  {": T BEGIN 1 REPEAT ;", "", "", "control structure mismatch: no <orig> on control stack; missing WHILE?"},
  {": T 1 UNTIL ;", "", "", "control structure mismatch: no <dest> on control stack; missing BEGIN?"},
  {": T LOOP ;", "", "", "control structure mismatch: no <do-sys> on control stack; missing DO?"},
  {": T LEAVE ;", "", "", "control structure mismatch: LEAVE not in DO-LOOP"},
  {": T I ;", "", "", "control structure mismatch: I not in DO-LOOP"},
  {": T 1 OF ;", "", "", "control structure mismatch: OF not within CASE"},
  {": T IF ;", "", "", "control structure mismatch: no <colon-sys> on control stack; unterminated control structure?"},
  {"[", "", "", "interpreting a compile-only word"},
  {": T ] [ ; 1", "1", "", ""},
  {":NONAME 1 ; EXECUTE", "1", "", ""},
  {"5 EXECUTE", "", "", "invalid address: not a code address"},
  {": T DUP ; ' T >BODY", "", "", "T does not have a PFA"},
  {"0 [IF] 1 [ELSE] 2 [THEN]", "2", "", ""},
  {"0 [IF] 1 [IF] 2 [THEN] 3 [ELSE] 4 [THEN]", "4", "", ""},
  {"1 ( no end", "1", "", "unexpected EOF"},
  {"1 2 \\ 3", "1 2", "", ""},
  {"' IF", "#<CODE-ADDRESS IF>", "", ""},
  {": T 1 ; 3 TO T", "3", "", "no store method defined: T"},
  {"3 VALUE V 7 TO V V", "7", "", ""},
  {"5 CONSTANT FIVE FIVE", "5", "", ""},
  {": K CREATE , DOES> @ ; 4 K F F", "4", "", ""},
  {"S\" K-DOES>\" FIND NIP : K CREATE DOES> ; S\" K-DOES>\" FIND NIP", "0 -1", "", ""},
  {"S\" DUP\" FIND NIP S\" nothing\" FIND NIP", "-1 0", "", ""},
  // exceptions
  {"1 2 ' DROP CATCH", "1 0", "", ""},
  {": T 1 0 / ; 7 ' T CATCH", "7 -10", "", ""},
  {"0 THROW", "", "", ""},
  {"-1 THROW", "", "", "abort thrown"},
  {"ABORT", "", "", "abort thrown"},
  {"12345 THROW", "", "", "12345 THROW undefined"},
  {"S\" x\" THROW", "", "", "invalid argument: unrelocated literal required"},
  // floats
  {"2.5E0 FLOOR", "2", "", ""},
  {"0E0 FSIN 0E0 FCOS", "0 1", "", ""},
  {"1 FSIN", "", "", "invalid argument: float required"},
  // unimplemented and obsolescent words
  {"ROLL", "", "", "unimplemented word"},
  {"U<", "", "", "unimplemented word"},
  {"MOVE", "", "", "unimplemented word"},
  {"UNUSED", "", "", "unimplemented word"},
  {"SAVE-INPUT", "", "", "unimplemented word"},
  {"RESTORE-INPUT", "", "", "unimplemented word"},
  {"QUERY", "", "", "olsolescent feature"},
  {"CONVERT", "", "", "olsolescent feature"},
  {"BASE", "", "", "undefined word: BASE"},
  {"CELLS", "", "", "undefined word: CELLS"},
  {"5 READ-LINE", "5", "", ""},
  // strings and output
  {"42 EMIT", "", "*", ""},
  {"0 SPACES -5 SPACES 1000 SPACES COUNT NIP", "  500", "", ""},
  {"S\" abc\" COUNT", "abc 3", "", ""},
  {"S\" 12ab\" >NUMBER", "12 ab", "", ""},
  {"S\" -5\" >NUMBER", "0 -5", "", ""},
  {"32 WORD dup", "DUP", "", ""},
  {"32 PARSE dup", "dup", "", ""},
  {"S\" x=%1\" 5 STRING-ARG 1 2 ,,", "x=5 12", "", ""},
  {"S\" a b/\" HTML-ESCAPE", "a%20b%2f", "", ""},
  {"1 2 3 .S", "1 2 3", "\n1 2 3 <-Top ", ""},
  {"CR .", "", "\n ", ""},
  {": T .\" hello\" ; T", "", "hello ", ""},
  {"SOURCE-ID REFILL", "0 0", "", ""},
  {"CHAR", "0", "", ""},
  // words not shown elsewhere
  {"1 2 2>R R@ 2R@ 2R>", "2 1 2 1 2", "", ""},
  {"7 CHARS 7 CHAR+ 3 2* 1 2 3 .R SPACE", "7 8 6 1", "2 ", ""},
  {"0E0 FTAN 1 REPOSITION-FILE 4 WRITE-FILE RESIZE-FILE WRITE-LINE READ-FILE", "0 4", "", ""},
  {"FORTH-WORDLIST GET-CURRENT S\" dup\" FORTH-WORDLIST SEARCH-WORDLIST NIP S\" if\" 0 SEARCH-WORDLIST NIP S\" zz\" 0 SEARCH-WORDLIST", "0 0 -1 1 0", "", ""},
  {"S\" x\" 7 SEARCH-WORDLIST", "", "", "invalid wordlist"},
  {"[DEFINED] DUP [DEFINED] NOPE [UNDEFINED] DUP [UNDEFINED] NOPE", "1 0 0 1", "", ""},
  {"ORDER STATE : T STATE [ STATE ] LITERAL ; T", "0 0 0", "", ""},
  {": T AHEAD 1 THEN 2 ; T", "2", "", ""},
  {": T [COMPILE] DUP ; 5 T", "5", "", ""},
  {": T [COMPILE] NOPE ;", "", "", "undefined word: NOPE"},
  {": T [ ' DUP COMPILE, ] ; 4 T", "4 4", "", ""},
  {": T 9 [ S\" Q\" (TEMP) ] Q 1+ TO Q Q ; T", "10", "", ""},
  {"1 2 ' + EXECUTE ' ' EXECUTE DUP", "3 #<CODE-ADDRESS DUP>", "", ""},
  {"1 ' DROP >R R>", "1 #<CODE-ADDRESS DROP>", "", ""},
  {"WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST VOCABULARY V : T LOCALS| A | ;", "1 2 3 4 5 6 7", "", "search order overflow"},
  {"VOCABULARY V1 VOCABULARY V2 : T LOCALS| A | A ; : U LOCALS| B | B ; 4 U 5 T", "4 5", "", ""},
  // locals work at run time
  {": T LOCALS| A B | A B - ; 10 3 T", "-7", "", ""},
  {": T LOCALS| A | A 1+ TO A A ; 5 T", "6", "", ""},
  {": T TEMPS| X | 3 TO X X X * ; T", "9", "", ""},
  {": F LOCALS| N | N 0> IF N 1- RECURSE N + ELSE 0 THEN ; 4 F", "10", "", ""},
  {": T LOCALS| A | ; : U A ;", "", "", "undefined word: A"},
  {"LOCALS| A |", "", "", "no current definition"},
  {"S\" X\" (LOCAL)", "X", "", "no current definition"},
};

TEST(ForthWords, RulesAndErrors)
{
  for (const Row &row : rows) {
    ForthRun r;
    QString out = r.run(QString::fromLatin1(row.program));
    EXPECT_EQ(r.stack(), QString::fromLatin1(row.stack)) << row.program;
    EXPECT_EQ(r.lastError, QString::fromLatin1(row.error)) << row.program;
    QString expectedOutput = QString::fromLatin1(row.output);
    if (*row.error)
      expectedOutput += QString::fromLatin1(row.error) + QLatin1Char('\n');
    EXPECT_EQ(out, expectedOutput) << row.program;
    // The interpreter stays usable after every error.
    EXPECT_EQ(r.forth->state, 0) << row.program;
    r.forth->dataStack.setDepth(0);
    EXPECT_EQ(r.run(QStringLiteral(": OK1 1 2 + ; OK1 .")), QStringLiteral("3 ")) << row.program;
  }
}

TEST(ForthWords, StackLimits)
{
  ForthRun r;
  QString pushes;
  for (int i = 0; i < 512; i++)
    pushes += QString::fromLatin1(i % 50 ? "1 " : "1\n");
  r.run(pushes);
  EXPECT_EQ(r.lastError, QString());
  EXPECT_EQ(r.forth->dataStack.depth(), 512);
  r.run(QStringLiteral("1"));
  EXPECT_EQ(r.lastError, QStringLiteral("stack overflow"));
  r.forth->dataStack.setDepth(0);
  r.run(QStringLiteral(": T 0 BEGIN DUP >R 1+ AGAIN ; T"));
  EXPECT_EQ(r.lastError, QStringLiteral("stack overflow"));
  r.run(QStringLiteral(": DEEP RECURSE ; DEEP"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("return stack overflow"))) << r.lastError.toStdString();
  // Data space exhaustion ends with a message, not unbounded memory.
  r.forth->dataStack.setDepth(0);
  r.forth->dataSpaceLimit = 100000;
  r.run(QStringLiteral("1000000000 ALLOT"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("dictionary overflow"))) << r.lastError.toStdString();
  r.run(QStringLiteral(": T BEGIN 1 , AGAIN ; T"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("dictionary overflow"))) << r.lastError.toStdString();
  r.run(QStringLiteral(": T S\" ab\" BEGIN DUP ,, AGAIN ; T"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("string buffer overflow"))) << r.lastError.toStdString();
  // An endless loop ends at the step limit.
  r.forth->stepLimit = 100000;
  r.run(QStringLiteral(": T BEGIN AGAIN ; T"));
  EXPECT_TRUE(r.lastError.startsWith(QStringLiteral("user interrupt"))) << r.lastError.toStdString();
  r.forth->dataStack.setDepth(0);
  EXPECT_EQ(r.run(QStringLiteral("1 2 + .")), QStringLiteral("3 "));
}

TEST(ForthWords, DictionaryAndSearchOrder)
{
  ForthRun r;
  r.run(QStringLiteral(": OLD DUP ; : DUP 2 ; 5 OLD DUP"));
  EXPECT_EQ(r.messages.messages, QStringList{QStringLiteral("redefining built-in DUP in vocabulary FORTH")});
  EXPECT_EQ(r.stack(), QStringLiteral("5 5 2"));

  ForthRun v;
  v.run(QStringLiteral("VOCABULARY V ALSO V DEFINITIONS : W 7 ; PREVIOUS DEFINITIONS W"));
  EXPECT_EQ(v.lastError, QStringLiteral("undefined word: W"));
  v.run(QStringLiteral("ALSO V W PREVIOUS"));
  EXPECT_EQ(v.stack(), QStringLiteral("7"));
  v.run(QStringLiteral(": P2 PREVIOUS PREVIOUS ; P2"));
  EXPECT_EQ(v.lastError, QStringLiteral("search order underflow"));
  EXPECT_EQ(v.forth->searchDepth, 0);
  // With an empty search order no word is found.
  v.run(QStringLiteral("ONLY"));
  EXPECT_EQ(v.lastError, QStringLiteral("undefined word: ONLY"));
  v.forth->searchOrder[0] = v.forth->forthWordList;
  v.forth->searchDepth = 1;
  v.run(QStringLiteral("ONLY ALSO ALSO ALSO ALSO ALSO ALSO ALSO ALSO"));
  EXPECT_EQ(v.lastError, QStringLiteral("search order overflow"));
  EXPECT_EQ(v.forth->searchDepth, 8);
  v.run(QStringLiteral("-1 SET-ORDER GET-ORDER"));
  EXPECT_EQ(v.stack(), QStringLiteral("7 0 1"));
  v.run(QStringLiteral("SET-ORDER 99 SET-CURRENT"));
  EXPECT_EQ(v.lastError, QStringLiteral("invalid wordlist"));
  // Word lists: FORTH and V exist; WORDLIST refuses the ninth list.
  v.forth->dataStack.setDepth(0);
  v.run(QStringLiteral("WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST"));
  EXPECT_EQ(v.lastError, QStringLiteral("search order overflow"));
  EXPECT_EQ(v.forth->dataStack.depth(), 6);
}
