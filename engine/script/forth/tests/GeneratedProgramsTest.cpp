// Generated and mutated programs end with a result or an error message,
// never a crash, a hang or unbounded memory.
#include "ForthTestSupport.h"
#include "WordList.h"

#include <random>

namespace {
const char *const fragments[] = {
  "1", "-7", "0", "2", "$FF", "%101", "1E3", "12X", "9223372036854775807", "DUP", "DROP", "SWAP", "OVER", "ROT", "PICK", "+", "-", "*",
  "/", "MOD", "/MOD", "*/", "<", ">", "=", "AND", "LSHIFT", "@", "!", "+!", ",", "ALLOT", "HERE", ">R", "R>", "R@", ":", ";", "T", "U",
  ": T", ": U", "IF", "ELSE", "THEN", "BEGIN", "UNTIL", "WHILE", "REPEAT", "AGAIN", "DO", "?DO", "LOOP", "+LOOP", "I", "J", "LEAVE",
  "EXIT", "CASE", "OF", "ENDOF", "ENDCASE", "RECURSE", "CREATE X", "DOES>", "VARIABLE V", "V", "X", "5 VALUE W", "TO W", "W",
  "CONSTANT K", "K", "'", "EXECUTE", "[']", "CATCH", "THROW", "S\" ab\"", ",,", "STRING-ARG", "COUNT", ">NUMBER", "HTML-ESCAPE",
  ".", ".S", "EMIT", "SPACES", "CR", "WORD", "PARSE", "CHAR", "[CHAR]", "(", ")", "\\", "[IF]", "[ELSE]", "[THEN]", "LOCALS| A B |",
  "A", "B", "TO A", "VOCABULARY Q", "Q", "ALSO", "PREVIOUS", "ONLY", "DEFINITIONS", "WORDLIST", "SET-ORDER", "GET-ORDER",
  "SET-CURRENT", "FIND", "WORDS", "POSTPONE", "IMMEDIATE", "LITERAL", "[", "]", ":NONAME", "COMPILE,", ">BODY", "FLOOR", "FSIN",
  "SOURCE-ID", "REFILL", "INCLUDE", "S\" /nonexistent\" INCLUDED", "R/O", "OPEN-FILE", "CLOSE-FILE", "FILE-POSITION", "1000000",
  "-1", "100000000", "DEPTH", "2DUP", "2SWAP", "2OVER", "2@", "2!", "TRUE", "FALSE", "ABORT", "(LOCAL)", "TEMPS| C |",
};
// Working programs that the mutations start from.
const char *const corpus[] = {
  ": FIB DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ; 15 FIB .",
  ": K CREATE , DOES> @ ; 7 K SEVEN SEVEN .",
  ": T 10 0 DO I DUP 4 = IF LEAVE THEN . LOOP ; T",
  ": T CASE 1 OF 11 ENDOF 2 OF 22 ENDOF 99 SWAP ENDCASE ; 1 T . 3 T .",
  ": T LOCALS| A B | A B - ; 10 3 T .",
  "VARIABLE X 9 X ! X @ . 3 VALUE V 7 TO V V .",
  ": T 1 0 / ; 7 ' T CATCH . .",
  "0 [IF] 1 [ELSE] 2 [THEN] . S\" a b\" HTML-ESCAPE .",
  ": T 0 BEGIN DUP 5 < WHILE DUP . 1+ REPEAT DROP ; T",
  "VOCABULARY V ALSO V DEFINITIONS : W 7 ; PREVIOUS DEFINITIONS",
};

QString mutate(const QString &program, std::mt19937 &rng)
{
  QStringList tokens = program.split(QLatin1Char(' '));
  int changes = 1 + int(rng() % 3);
  for (int i = 0; i < changes && !tokens.isEmpty(); i++) {
    int at = int(rng() % tokens.size());
    switch (rng() % 4) {
    case 0:
      tokens.removeAt(at);
      break;
    case 1:
      tokens.insert(at, tokens[at]);
      break;
    case 2:
      tokens.swapItemsAt(at, int(rng() % tokens.size()));
      break;
    default:
      tokens.insert(at, QString::fromLatin1(fragments[rng() % (sizeof fragments / sizeof fragments[0])]));
    }
  }
  return tokens.join(QLatin1Char(' '));
}
} // namespace

TEST(ForthGenerated, ProgramsEndCleanly)
{
  std::mt19937 rng(20261227);
  const int fragmentCount = int(sizeof fragments / sizeof fragments[0]);
  int errors = 0;
  for (int n = 0; n < 3000; n++) {
    ForthRun r;
    r.forth->stepLimit = 20000;
    r.forth->dataSpaceLimit = 20000;
    pcode *plus = r.forth->forthWordList->find(QStringLiteral("+"));
    pcode *dot = r.forth->forthWordList->find(QStringLiteral("."));
    QString program;
    int kind = n % 5;
    if (kind == 4) {
      program = mutate(QString::fromLatin1(corpus[rng() % (sizeof corpus / sizeof corpus[0])]), rng);
    } else if (kind == 0) {
      // Random words.
      int length = 1 + int(rng() % 40);
      for (int i = 0; i < length; i++)
        program += QString::fromLatin1(fragments[rng() % fragmentCount]) + QLatin1Char(rng() % 8 == 0 ? '\n' : ' ');
    } else if (kind == 1) {
      // Deep nesting of control structures.
      int depth = 1 + int(rng() % 160);
      program = QStringLiteral(": T ");
      for (int i = 0; i < depth; i++)
        program += QString::fromLatin1(rng() % 2 ? "1 IF " : "BEGIN ");
      for (int i = 0; i < depth; i++)
        program += QString::fromLatin1(rng() % 2 ? "THEN " : "0 UNTIL ");
      program += QStringLiteral("; T");
    } else if (kind == 2) {
      // Long lines and long words.
      int length = int(rng() % 600);
      for (int i = 0; i < length; i++)
        program += QChar(char(32 + rng() % 95));
    } else {
      // Huge counts and deep recursion.
      const char *const templates[] = {
        ": T %1 0 DO I DROP LOOP ; T", "%1 ALLOT", "%1 SPACES COUNT", ": T DUP 0> IF 1- RECURSE THEN ; %1 T",
        ": T %1 0 ?DO S\" x\" DROP LOOP ; T", "%1 PICK", ": T BEGIN %1 , AGAIN ; T", "S\" ab\" %1 0 DO DUP ,, LOOP",
        ": T %1 >R T ; T", ": T ['] T CATCH ; T %1 DROP",
      };
      qint64 count = qint64(rng() % 4 == 0 ? -qint64(rng()) : qint64(rng()) * qint64(rng() % 1000));
      program = QString::fromLatin1(templates[rng() % 10]).arg(count);
    }
    // Mutate: drop, swap or repeat a character now and then.
    if (n % 3 == 0 && !program.isEmpty()) {
      int at = int(rng() % program.size());
      program.insert(at, program.mid(at, 1 + int(rng() % 5)));
    }
    r.run(program);
    errors += !r.lastError.isEmpty();
    EXPECT_EQ(r.forth->state, r.lastError.isEmpty() ? r.forth->state : 0);
    EXPECT_LE(r.forth->allottedCells, 20000);
    // Whatever happened, the interpreter is still usable.
    r.forth->dataStack.setDepth(0);
    r.forth->stepLimit = 0;
    r.messages.output.clear();
    r.forth->pushInteger(1);
    r.forth->pushInteger(2);
    r.forth->runCode(plus);
    r.forth->runCode(dot);
    EXPECT_EQ(r.messages.output, QStringLiteral("3 ")) << program.toStdString();
  }
  // Most of these programs are wrong and must have been reported as such.
  EXPECT_GT(errors, 900);
}
