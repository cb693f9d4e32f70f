// Programs whose output must equal the reference Forth system's, and the
// checked-in list of the intended differences.
#include "ForthTestSupport.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString gforthOutput(const QString &program)
{
  QProcess p;
  p.start(QStringLiteral(MORVALEN_GFORTH), {QStringLiteral("-e"), program + QStringLiteral(" bye")});
  p.waitForFinished(30000);
  return QString::fromLatin1(p.readAllStandardOutput());
}

bool haveGforth()
{
  return QFile::exists(QStringLiteral(MORVALEN_GFORTH));
}

// Each program runs through a fresh interpreter; %1 is replaced by a
// temporary directory.
const char *const agreedPrograms[] = {
  // stack words
  "1 2 3 ROT . . .",
  "1 2 SWAP . .",
  "1 2 OVER . . .",
  "1 2 NIP .",
  "1 2 TUCK . . .",
  "1 2 3 4 2SWAP . . . .",
  "1 2 3 4 2OVER . . . . . .",
  "1 2 2DUP . . . .",
  "1 2 3 2DROP .",
  "5 ?DUP . . 0 ?DUP .",
  "10 20 30 1 PICK . . . .",
  "DEPTH . 1 2 DEPTH . . .",
  "7 >R 8 R@ . R> . .",
  "1 2 2>R 2R@ . . 2R> . .",
  // arithmetic
  "5 3 - . 3 5 - . 6 7 * . 7 2 / . 7 2 MOD .",
  "7 2 /MOD . . 10 3 4 */ . 10 3 4 */MOD . .",
  "5 1+ . 5 1- . 5 2* . 9 2/ . -9 2/ . 5 NEGATE . -5 ABS .",
  "3 9 MIN . 3 9 MAX . -3 -9 MIN . -3 -9 MAX .",
  "12 10 AND . 12 10 OR . 12 10 XOR . 0 INVERT .",
  "1 10 LSHIFT . 1024 3 RSHIFT .",
  "9223372036854775807 1+ 9223372036854775807 - .",
  "3 5 - 2 * 7 + .",
  // number forms
  "$FF . %101 . #19 . -$10 . $ff .",
  // comparisons used as conditions
  ": T 5 3 > IF 1 ELSE 2 THEN . ; T",
  ": T 2 3 < IF 1 ELSE 2 THEN . ; T",
  ": T 2 2 = IF 1 ELSE 2 THEN . 2 3 <> IF 3 THEN . ; T",
  ": T 0 0= IF 4 THEN . 5 0<> IF 6 THEN . -1 0< IF 7 THEN . 1 0> IF 8 THEN . ; T",
  ": T 5 0 10 WITHIN IF 1 ELSE 0 THEN . 10 0 10 WITHIN IF 1 ELSE 0 THEN . ; T",
  ": T -1 1 U> IF 1 ELSE 0 THEN . ; T",
  "FALSE . TRUE .",
  // IF/ELSE/THEN, BEGIN loops
  ": T DUP 0< IF NEGATE THEN ; -5 T . 5 T .",
  ": T 0 BEGIN 1+ DUP 5 = UNTIL . ; T",
  ": T 0 BEGIN DUP 5 < WHILE DUP . 1+ REPEAT DROP ; T",
  ": T 3 BEGIN DUP . 1- DUP 0= IF DROP EXIT THEN AGAIN ; T",
  // counted loops
  ": T 10 0 DO I . LOOP ; T",
  ": T 10 0 DO I . 3 +LOOP ; T",
  ": T 10 0 DO I DUP . 4 = IF LEAVE THEN LOOP ; T",
  ": T 5 0 ?DO I . LOOP ; T",
  ": T 0 0 ?DO I . LOOP 9 . ; T",
  ": T 3 0 DO 2 0 DO I . LOOP LOOP ; T",
  // CASE
  ": T CASE 1 OF 11 ENDOF 2 OF 22 ENDOF 99 SWAP ENDCASE ; 1 T . 2 T . 3 T .",
  // CREATE ... DOES>, VARIABLE, CONSTANT, VALUE
  ": K CREATE , DOES> @ ; 7 K SEVEN SEVEN . 8 K EIGHT EIGHT . SEVEN .",
  "VARIABLE X 9 X ! X @ . 5 X +! X @ .",
  "5 CONSTANT FIVE FIVE . FIVE FIVE * .",
  "3 VALUE V V . 7 TO V V . : T 11 TO V ; T V .",
  "CREATE P 0 , 0 , 1 2 P 2! P 2@ . .",
  "HERE HERE - .",
  "CREATE B 10 ALLOT B 10 + B - .",
  // definitions, RECURSE, EXECUTE, POSTPONE, literal
  ": FACT DUP 1 > IF DUP 1- RECURSE * THEN ; 10 FACT .",
  ": SQ DUP * ; ' SQ 7 SWAP EXECUTE .",
  ":NONAME 40 2 + ; EXECUTE .",
  ": T [ 3 4 + ] LITERAL ; T .",
  ": ENDIF POSTPONE THEN ; IMMEDIATE : T IF 1 . ENDIF 2 . ; 1 T 0 T",
  ": T ['] DUP EXECUTE ; 4 T . .",
  ": X 1 ; : Y X 10 * ; : X 2 ; Y . X .",
  // local variables
  ": T LOCALS| A B | A B - . ; 10 3 T",
  ": T LOCALS| N | N 1+ TO N N N * . ; 4 T",
  ": F LOCALS| N | N 0> IF N 1- RECURSE N + ELSE 0 THEN ; 4 F .",
  // CATCH and THROW
  ": T 1 0 / ; 7 ' T CATCH . .",
  ": T 99 THROW ; ' T CATCH .",
  ": T 0 THROW 5 ; ' T CATCH . .",
  "1 2 ' DROP CATCH . .",
  ": T 3 THROW ; : U ['] T CATCH 1+ ; U .",
  // output and strings
  "42 EMIT 43 EMIT",
  "CHAR A . CHAR z .",
  ": T [CHAR] Q . ; T",
  "1 ( a comment ) 2 . .",
  "0 [IF] 1 . [ELSE] 2 . [THEN] 3 .",
  "1 [IF] 1 . [ELSE] 2 . [THEN] 3 .",
  "0 [IF] 0 [IF] 5 . [THEN] 6 . [ELSE] 7 . [THEN]",
  // search order and word lists
  "WORDLIST DUP SET-CURRENT : HIDDEN 5 ; FORTH-WORDLIST SET-CURRENT >R GET-ORDER R> SWAP 1+ SET-ORDER HIDDEN .",
  // programs after the standard's core tests
  ": GD1 DO I LOOP ; 4 1 GD1 . . .",
  ": GI1 IF 123 THEN ; : GI2 IF 123 ELSE 234 THEN ; 0 GI1 1 GI1 . 0 GI2 . 1 GI2 .",
  ": GI3 BEGIN DUP 5 < WHILE DUP 1+ REPEAT ; 0 GI3 . . . . . .",
  ": GI4 BEGIN DUP 1+ DUP 5 > UNTIL ; 3 GI4 . . .",
  ": FIB DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ; 20 FIB .",
  ": NOP : POSTPONE ; ; NOP NOP1 NOP NOP2 NOP1 NOP2 1 .",
  ": GC1 [CHAR] X ; GC1 . CHAR HELLO .",
  "-1 ABS . 0 NEGATE . -9223372036854775808 ABS .",
  "-1 2/ . -3 2/ .",
  "1 2 3 4 5 3 PICK . . . . . .",
  ": T 3 0 DO I CASE 0 OF 10 ENDOF 1 OF 11 ENDOF 99 SWAP ENDCASE . LOOP ; T",
  ": T 10 0 DO I 2 MOD IF I . THEN LOOP ; T",
  ": T 0 10 0 DO I + LOOP . ; T",
  ": T 1 BEGIN DUP 100 < WHILE 2* REPEAT . ; T",
  ": CNT CREATE 0 , DOES> DUP @ 1+ DUP ROT ! ; CNT C1 C1 . C1 . C1 .",
  ": ARR CREATE ALLOT DOES> + ; 5 ARR AA 7 2 AA ! 2 AA @ .",
  "VARIABLE ACC 0 ACC ! : T 5 0 DO I ACC +! LOOP ; T ACC @ .",
  "123 CONSTANT C123 : T C123 1+ ; T .",
  "1 VALUE X : BUMP X 1+ TO X ; BUMP BUMP X .",
  ": T 5 0 DO I 3 = IF LEAVE THEN I . LOOP 77 . ; T",
  ": T 0 BEGIN 1+ DUP 3 = IF EXIT THEN AGAIN ; T .",
  ": T 3 0 ?DO I . LOOP ; T",
  ": T ['] + ; 3 4 T EXECUTE .",
  ": IMM 42 ; IMMEDIATE : T IMM LITERAL ; T .",
  ": T [ 2 3 * ] LITERAL ; T .",
  "9223372036854775807 DUP 1+ SWAP - .",
  "5 3 XOR . 5 3 AND . 5 3 OR . 5 INVERT .",
  ": T 2 0 DO 3 0 DO I . LOOP LOOP ; T",
  ": T 1 2 3 >R >R >R R> R> R> . . . ; T",
  // execution tokens compare as the words they name
  ": GT1 123 ; : SAME = IF 1 ELSE 0 THEN . ; ' GT1 DUP SAME ' GT1 ' GT1 SAME ' GT1 ' DUP SAME",
  // a second DOES> replaces the first for the word being defined
  ": WEIRD: CREATE DOES> 1 + DOES> 2 + ; WEIRD: W1 ' W1 >BODY W1 SWAP - . W1 ' W1 >BODY - . W1 ' W1 >BODY - .",
  ": TWO: CREATE , DOES> @ DOES> @ 10 * ; 7 TWO: T7 T7 . T7 . T7 .",
  // J is the index of the loop around the innermost one
  ": T 3 1 DO 2 0 DO J . I . LOOP LOOP ; T",
  ": T 2 0 DO 3 0 DO 2 0 DO J . LOOP LOOP LOOP ; T",
  // calls, returns and the common words as the inner interpreter runs them
  ": A 1+ ; : B A A ; : C B B EXIT B ; 0 C .",
  ": E ; : T E E 5 E ; T .",
  ": D DUP IF 1- RECURSE 1+ THEN ; 500 D .",
  ": T 3 THROW ; : U T 1 ; : W ['] U CATCH ; : X W 1+ ; X . 7 .",
  ": T 10 3 - 2 < 5 2 - 4 + 3 < . . ; T",
  "CREATE A 32 ALLOT 7 A 2 + ! 2 A + @ . 9 A 3 + ! : T A 3 + @ 1+ ; T .",
  "VARIABLE V 5 V ! : T V @ 1- V ! V @ ; T . T .",
  ": T 0 3 0 DO 4 0 DO I J + + LOOP LOOP ; T .",
  ": T 1 2 3 DROP SWAP OVER - DUP + ; T . .",
  // literals and the logic words in loop bodies, run as the inner
  // interpreter runs them together
  ": T 0 100 0 DO I + 1 XOR LOOP ; T .",
  ": T 0 50 0 DO 40 0 DO I + 1 XOR LOOP LOOP ; T .",
  ": T 0 64 0 DO I 7 AND + I 3 OR + I 5 XOR + LOOP ; T .",
  ": T 0 20 0 DO I 3 LSHIFT + I 1 RSHIFT + I 3 * + I 2 - + LOOP ; T .",
  ": T 0 20 0 DO I 2* + I 2/ + I INVERT + LOOP ; T .",
  ": T 0 20 0 DO I I AND + I I OR + I 1+ I XOR + I 3 * 2 LSHIFT 1 RSHIFT + LOOP ; T .",
  ": T 0 30 0 DO I 7 AND 0= IF 1+ THEN LOOP ; T .",
  ": T 0 20 0 DO I 5 > IF 1+ THEN I 7 = IF 10 + THEN I 3 < IF 100 + THEN LOOP ; T .",
  ": T 0 20 0 DO I 9 > I 4 = OR IF 1+ THEN I 10 < 0= IF 1000 + THEN LOOP ; T .",
  ": T 0 BEGIN 3 + DUP 50 > UNTIL . 0 BEGIN DUP 40 < WHILE 7 + REPEAT . ; T",
  ": T 0 4 0 DO 3 0 DO I J + + J I + + I I + + LOOP LOOP ; T .",
  ": T 1 10 0 DO 3 * LOOP . 1 63 LSHIFT 1 63 LSHIFT XOR . -5 3 AND . -5 -3 OR . 6 -1 XOR . ; T",
  ": T 9223372036854775807 1 + . 9223372036854775807 2* . 5 0 LSHIFT . 5 0 RSHIFT . ; T",
  ": T 10 0 DO I LOOP XOR XOR XOR AND OR XOR XOR 1 OR XOR . ; T",
  "CREATE B 8 ALLOT : T 9 B 3 + ! B 3 + @ . B 4 + B - . ; T",
  ": T 0 5 0 DO 4 0 DO I 2 = IF LEAVE THEN I J * 3 XOR + LOOP LOOP ; T .",
  // calls of finished definitions that do nothing or push one value, run
  // twice so that the second run takes them as it found them the first time
  ": E ; CREATE A 7 , 9 CONSTANT K : T 0 5 0 DO E A @ + E K + LOOP ; T . T . 3 A ! T .",
  ": T 0 3 0 DO 4 0 DO I J + + J I + 2* + I I + + LOOP LOOP ; T . T .",
  "[DEFINED] CELLS 0= [IF] : CELLS ; [THEN] CREATE B 10 CELLS ALLOT "
  ": T 10 0 DO I 3 * I CELLS B + ! LOOP 0 10 0 DO B I CELLS + @ + LOOP . B 4 CELLS + @ . ; T T",
  ": E ; : F E E ; : T 1 F 2 F + E ; T . : G [ ' F COMPILE, ] 5 ; G .",
  // file words on temporary files
  "S\" %1/a.txt\" R/W CREATE-FILE . CLOSE-FILE .",
  "S\" %1/b.txt\" W/O CREATE-FILE . CLOSE-FILE . S\" %1/b.txt\" DELETE-FILE . S\" %1/b.txt\" DELETE-FILE 0= .",
  "S\" %1/c.txt\" R/O OPEN-FILE SWAP DROP 0= .",
};
} // namespace

TEST(GforthReference, ProgramsAgree)
{
  if (!haveGforth())
    GTEST_SKIP() << "gforth is not installed";
  int count = 0;
  for (const char *program : agreedPrograms) {
    QString text = QString::fromLatin1(program);
    QTemporaryDir dir;
    text.replace(QLatin1String("%1/"), dir.path() + QLatin1Char('/'));
    QString reference = gforthOutput(text);
    ForthRun ours;
    QString out = ours.run(text);
    EXPECT_EQ(out, reference) << program;
    EXPECT_TRUE(ours.messages.errors.isEmpty()) << program << ": " << ours.messages.errors.join(QLatin1Char('|')).toStdString();
    count++;
  }
  EXPECT_GT(count, 100);
}

// Console input arrives line by line; a conditional spanning lines reads
// as the reference reads the same lines from a file.
TEST(GforthReference, ConditionalsSpanConsoleLines)
{
  if (!haveGforth())
    GTEST_SKIP() << "gforth is not installed";
  const char *const programs[] = {
    "0 [IF]\n1 .\n[ELSE]\n2 .\n[THEN]\n3 .",
    "1 [IF] 4 .\n5 . [ELSE] 6 .\n7 .\n[THEN] 8 .",
    "0 [IF] 0 [IF]\n9 . [THEN]\n10 .\n[ELSE] 11 . [THEN]\n12 .",
    "0 [IF] ( several\nlines ) 13 .\n[THEN]",
  };
  for (const char *program : programs) {
    const QString text = QString::fromLatin1(program);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("lines.fs")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1() + "\n");
    file.close();
    QProcess p;
    p.start(QStringLiteral(MORVALEN_GFORTH), {file.fileName(), QStringLiteral("-e"), QStringLiteral("bye")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString reference = QString::fromLatin1(p.readAllStandardOutput());
    ForthRun ours;
    EXPECT_EQ(ours.run(text), reference) << program;
    EXPECT_TRUE(ours.messages.errors.isEmpty()) << program << ": " << ours.messages.errors.join(QLatin1Char('|')).toStdString();
    // The interpreter is back to normal afterwards.
    EXPECT_EQ(ours.run(QStringLiteral("77 .")), QStringLiteral("77 ")) << program;
  }
  // A file that ends inside the conditional still reports it.
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("open.fs")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("0 [IF]\n1 .\n");
  file.close();
  ForthRun ours;
  ours.run(QStringLiteral("INCLUDE %1").arg(file.fileName()));
  ASSERT_EQ(ours.messages.errors.size(), 1);
  EXPECT_TRUE(ours.messages.errors.first().endsWith(QLatin1String("[IF] has no matching [THEN]")))
    << ours.messages.errors.first().toStdString();
  EXPECT_EQ(ours.run(QStringLiteral("78 .")), QStringLiteral("78 "));
}

// .( writes its text at once, when it is read (inside a definition too),
// as one line of the console's error channel; the text is the reference's.
TEST(GforthReference, DotParenWritesItsTextWhenRead)
{
  if (!haveGforth())
    GTEST_SKIP() << "gforth is not installed";
  const char *const programs[] = {
    ".( hello)",
    ".( )",
    ".(  two  spaces)",
    ": T .( compiling) 5 . ; T",
    "1 . .( between) 2 .",
  };
  for (const char *program : programs) {
    const QString text = QString::fromLatin1(program);
    const QString reference = gforthOutput(text);
    ForthRun ours;
    QString out = ours.run(text);
    ASSERT_EQ(ours.messages.errors.size(), 1) << program;
    EXPECT_TRUE(reference.contains(ours.messages.errors.first())) << program;
    // Each text ends its line; without the line ends the output is the
    // reference's, in the reference's order.
    EXPECT_EQ(out.remove(QLatin1Char('\n')), reference) << program;
    EXPECT_TRUE(ours.lastError.isEmpty()) << program << ": " << ours.lastError.toStdString();
  }
  // Without ")" the text runs to the end of the line, and the next line is
  // read as usual.
  ForthRun ours;
  EXPECT_EQ(ours.run(QStringLiteral(".( no close 3 .\n4 .")), QStringLiteral("no close 3 .\n4 "));
  EXPECT_EQ(ours.messages.errors, QStringList{QStringLiteral("no close 3 .")});
}

// The intended differences: each line of the list is
//   program | our output | the reference's output | reason
// Our output is what the interpreter's own rules give; the reference's is
// checked too, so that the list only holds real differences.
TEST(GforthReference, DifferencesAreTheListedOnes)
{
  QFile list(QStringLiteral(MORVALEN_TEST_DATA "/gforth-differences.txt"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
  int lines = 0;
  while (!list.atEnd()) {
    QString line = QString::fromUtf8(list.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    QStringList parts = line.split(QStringLiteral(" | "));
    ASSERT_EQ(parts.size(), 4) << line.toStdString();
    QString program = parts[0];
    QString ourExpected = parts[1].replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1Char('_'), QLatin1Char(' '));
    QString theirs = parts[2].replace(QLatin1Char('_'), QLatin1Char(' '));
    ForthRun ours;
    EXPECT_EQ(ours.run(program), ourExpected) << program.toStdString();
    if (haveGforth() && theirs != QLatin1String("(not run)"))
      EXPECT_EQ(gforthOutput(program), theirs) << program.toStdString();
    lines++;
  }
  EXPECT_GE(lines, 6);
}

namespace {
// The word sets of the 1994 standard (ANSI X3.215-1994, 6.1 and 6.2).
const char *const coreWords[] = {
  "!", "#", "#>", "#S", "'", "(", "*", "*/", "*/MOD", "+", "+!", "+LOOP", ",", "-", ".", ".\"", "/", "/MOD", "0<",
  "0=", "1+", "1-", "2!", "2*", "2/", "2@", "2DROP", "2DUP", "2OVER", "2SWAP", ":", ";", "<", "<#", "=", ">",
  ">BODY", ">IN", ">NUMBER", ">R", "?DUP", "@", "ABORT", "ABORT\"", "ABS", "ACCEPT", "ALIGN", "ALIGNED", "ALLOT",
  "AND", "BASE", "BEGIN", "BL", "C!", "C,", "C@", "CELL+", "CELLS", "CHAR", "CHAR+", "CHARS", "CONSTANT", "COUNT",
  "CR", "CREATE", "DECIMAL", "DEPTH", "DO", "DOES>", "DROP", "DUP", "ELSE", "EMIT", "ENVIRONMENT?", "EVALUATE",
  "EXECUTE", "EXIT", "FILL", "FIND", "FM/MOD", "HERE", "HOLD", "I", "IF", "IMMEDIATE", "INVERT", "J", "KEY",
  "LEAVE", "LITERAL", "LOOP", "LSHIFT", "M*", "MAX", "MIN", "MOD", "MOVE", "NEGATE", "OR", "OVER", "POSTPONE",
  "QUIT", "R>", "R@", "RECURSE", "REPEAT", "ROT", "RSHIFT", "S\"", "S>D", "SIGN", "SM/REM", "SOURCE", "SPACE",
  "SPACES", "STATE", "SWAP", "THEN", "TYPE", "U.", "U<", "UM*", "UM/MOD", "UNLOOP", "UNTIL", "VARIABLE", "WHILE",
  "WORD", "XOR", "[", "[']", "[CHAR]", "]"};
const char *const coreExtensionWords[] = {
  "#TIB", ".(", ".R", "0<>", "0>", "2>R", "2R>", "2R@", ":NONAME", "<>", "?DO", "AGAIN", "C\"", "CASE",
  "COMPILE,", "CONVERT", "ENDCASE", "ENDOF", "ERASE", "EXPECT", "FALSE", "HEX", "MARKER", "NIP", "OF", "PAD",
  "PARSE", "PICK", "QUERY", "REFILL", "RESTORE-INPUT", "ROLL", "SAVE-INPUT", "SOURCE-ID", "SPAN", "TIB", "TO",
  "TRUE", "TUCK", "U.R", "U>", "UNUSED", "VALUE", "WITHIN", "[COMPILE]", "\\"};
} // namespace

// Of the standard's Core and Core Extension words, the interpreter has
// all but the listed ones, and each listed one reports what the list says
// when it is typed; the reference has every one.
TEST(GforthReference, AbsentStandardWordsAreTheListedOnes)
{
  QFile list(QStringLiteral(MORVALEN_TEST_DATA "/absent-standard-words.txt"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
  QMap<QString, QString> absent;
  QMap<QString, QString> wordSet;
  while (!list.atEnd()) {
    const QString line = QString::fromUtf8(list.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList parts = line.split(QStringLiteral(" | "));
    ASSERT_EQ(parts.size(), 3) << line.toStdString();
    wordSet.insert(parts[1], parts[0]);
    absent.insert(parts[1], parts[2]);
  }
  QStringList standard;
  for (const char *w : coreWords) {
    standard << QString::fromLatin1(w);
    if (absent.contains(standard.last()))
      EXPECT_EQ(wordSet.value(standard.last()), QStringLiteral("core")) << w;
  }
  for (const char *w : coreExtensionWords) {
    standard << QString::fromLatin1(w);
    if (absent.contains(standard.last()))
      EXPECT_EQ(wordSet.value(standard.last()), QStringLiteral("core-ext")) << w;
  }
  EXPECT_EQ(standard.size(), 133 + 46);
  for (const QString &w : absent.keys())
    EXPECT_TRUE(standard.contains(w)) << w.toStdString() << " is not a standard word";
  QString gforthProgram;
  for (const QString &word : std::as_const(standard)) {
    ForthRun ours;
    if (absent.contains(word)) {
      ours.run(word);
      EXPECT_EQ(ours.lastError, absent.value(word)) << word.toStdString();
    } else {
      ours.run(QStringLiteral("[DEFINED] ") + word);
      EXPECT_EQ(ours.stack(), QStringLiteral("1")) << word.toStdString() << " is missing";
    }
    gforthProgram += QStringLiteral("[DEFINED] ") + word + QStringLiteral(" . ");
  }
  if (!haveGforth())
    return;
  const QStringList flags = gforthOutput(gforthProgram).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ASSERT_EQ(flags.size(), standard.size());
  for (int i = 0; i < flags.size(); ++i)
    EXPECT_EQ(flags[i], QStringLiteral("-1")) << standard[i].toStdString();
}
