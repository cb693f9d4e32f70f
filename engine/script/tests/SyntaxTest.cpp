// The lexer and the parser: tokens, the semicolon rule and syntax errors.
#include "ScriptTestSupport.h"

#include "ScriptCompiler.h"

class Syntax : public ScriptFixture
{
protected:
  // The SyntaxError message and line of a program, or "compiled".
  QString syntaxError(const QString &source, int *lineOut = nullptr)
  {
    ESEvalResult r = evaluate(source);
    if (r.status != ESEvalException)
      return QStringLiteral("compiled");
    if (lineOut)
      *lineOut = int(numberValue(context.get(), property(r.value, "lineNumber")));
    return errorText(r.value);
  }
};

TEST_F(Syntax, ErrorMessages)
{
  const ProgramCase cases[] = {
    {"a = 1 b = 2", "SyntaxError: expected ; found an identifier"},
    {"var true = 1", "SyntaxError: expected an identifier found token<181>"},
    {"x = #", "SyntaxError: unknown character '#'"},
    {"x = 'abc", "SyntaxError: end of file in string constant"},
    {"x = 'ab\nc'", "SyntaxError: newline in string constant"},
    {"x = '\\x4'", "SyntaxError: malformed hex escape sequence"},
    {"x = '\\u12g4'", "SyntaxError: malformed hex escape sequence"},
    {"x = 'abc\\", "SyntaxError: end of file in string constant"},
    {"var caf\xc3\xa9 = 1", "SyntaxError: unknown character '\xc3\xa9'"},
    {"a === b", "SyntaxError: expected ; found ==="},
    {"x = 1.5.3", "SyntaxError: expected ; found a number"},
    {"x = 1e", "SyntaxError: missing digits in the exponent of a number constant"},
    {"x = [5e+]", "SyntaxError: missing digits in the exponent of a number constant"},
    {"x = 2.5E-;", "SyntaxError: missing digits in the exponent of a number constant"},
    {"x = 0x G", "SyntaxError: missing digits in a hexadecimal number constant"},
    {"0x", "SyntaxError: missing digits in a hexadecimal number constant"},
    {"y = [0X];", "SyntaxError: missing digits in a hexadecimal number constant"},
    {"for (var i, j in o) ;", "SyntaxError: too many variables in for-in expression"},
    {"return 1", "SyntaxError: return not in a function"},
    {"switch (x) { default: 1; default: 2; }", "SyntaxError: default case already defined"},
    {"switch (x) { 1; }", "SyntaxError: expected 'case' or 'default' but found 'a number'"},
    {"try { }", "SyntaxError: 'catch' or 'finally' clause expected after 'try'"},
    {"x = [1 2]", "SyntaxError: ']' or ',' expected, found a number"},
    {"x = {+: 1}", "SyntaxError: number, string, or identifier expected in object initialiser"},
    {"x = )", "SyntaxError: expected an expression, found )"},
    {"do x++; while (x < 3)", "SyntaxError: expected { found an identifier"},
    {"f() = 1", "SyntaxError: not lsh?"},
    {"for (var i = 0 in o) ;", "SyntaxError: not lsh?"},
    {"++f()", "SyntaxError: not lsh?"},
    {"break;", "SyntaxError: 'break' not in a 'for' or 'while' loop"},
    {"continue;", "SyntaxError: 'continue' not in a loop"},
    {"function f() { continue; }", "SyntaxError: 'continue' not in a loop"},
    {"switch (1) { case 1: continue; }", "SyntaxError: 'continue' not in a loop"},
    {"while (1) { break nowhere; }", "SyntaxError: can't find label nowhere"},
    {"L: { continue L; }", "SyntaxError: labeled 'continue' doesn't mark a loop"},
    {"x = (((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "1",
     "SyntaxError: program nested too deeply"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(syntaxError(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

TEST_F(Syntax, AcceptedForms)
{
  const ProgramCase cases[] = {
    {"var a = 1\nvar b = 2\na + b", "3"},
    {"var a = 1; var b = 2; a + b", "3"},
    {"var n = 0; while (n < 3) { n++; if (n == 2) break; n += 10 } n", "11"},
    {"function f() { return\n5; } typeof f()", "undefined"},
    {"var x = 1\n++x\nx", "2"},
    {"var a = 1, b = 2; a + b * 3 - 4", "3"},
    {"1 < 2 == 3 < 4", "true"},
    {"[1, 2, ].length", "3"},
    {"[, ].length", "2"},
    {"[1, , 3].length", "3"},
    {"var o = {a: 1, 'b': 2, 3: 4, }; o.a + o.b + o[3]", "7"},
    {"var s = '\\x41\\u0042\\103\\q\\101\\477'; s", "ABCqA'7"},
    {"0777 + 0x1f", "542"},
    {"var e = 0; try { eval('08'); } catch (x) { e = 1; } e", "0"},
    {".5 + 5. + 1.5e1 + 2E-1 * 10", "22.5"},
    {"var y = 1 /* open comment", "1"},
    {"var r = 0; L1: L2: for (var i = 0; i < 5; i++) { if (i == 3) break L1; r = i; } r", "2"},
    {"var t = 0; if (1) function hoisted() { return 4; }; t = hoisted(); t", "4"},
    {"function early() { return later(); function later() { return 9; } } early()", "9"},
    {"var x = 1;\r\nvar y = x +\r 1; y", "2"},
    {"typeof instanceof", "undefined"},
    {"var n = 0; L: while (1) { n++; break\nL; } n", "1"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

TEST_F(Syntax, LineCounting)
{
  struct Case
  {
    const char *source;
    int line;
  } cases[] = {
    {"a = 1;\r\nb = c d", 2},
    {"a = 1;\nb = c d", 2},
    {"a = 1;\rb = c d", 1},
    {"/* one\ntwo\nthree */ x = y z", 3},
    {"x = 1;\n\n\n'unterminated", 4},
  };
  for (const auto &c : cases) {
    int line = -1;
    syntaxError(QString::fromLatin1(c.source), &line);
    EXPECT_EQ(line, c.line) << c.source;
  }
  // A lone CR still separates statements, a comment line break does not.
  EXPECT_EQ(run(QStringLiteral("var a = 1\rvar b = 2\rb")), QStringLiteral("2"));
  EXPECT_EQ(syntaxError(QStringLiteral("var a = 1 /*\n*/ var b")), QStringLiteral("SyntaxError: expected ; found var"));
  // A label test looks at the same line only.
  EXPECT_EQ(syntaxError(QStringLiteral("var x = 0; x\n: 1")), QStringLiteral("SyntaxError: expected an expression, found :"));
}

TEST_F(Syntax, TokenNames)
{
  EXPECT_EQ(ScriptCompiler::tokenName(T_EOF), QStringLiteral("end of input"));
  EXPECT_EQ(ScriptCompiler::tokenName(T_USHRASSIGN), QStringLiteral(">>>="));
  EXPECT_EQ(ScriptCompiler::tokenName(T_SEQ), QStringLiteral("==="));
  EXPECT_EQ(ScriptCompiler::tokenName(T_STRING), QStringLiteral("a string"));
  EXPECT_EQ(ScriptCompiler::tokenName(T_SWITCH), QStringLiteral("switch"));
  EXPECT_EQ(ScriptCompiler::tokenName(T_TRY), QStringLiteral("try"));
  EXPECT_EQ(ScriptCompiler::tokenName(T_NULL), QStringLiteral("token<183>"));
  EXPECT_EQ(ScriptCompiler::tokenName('{'), QStringLiteral("{"));
}
