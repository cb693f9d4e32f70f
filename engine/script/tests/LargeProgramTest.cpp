// Programs far larger and deeper than hand-written ones: generated nesting,
// long chains and lists, and codes beyond 16-bit jump targets.
#include "ScriptTestSupport.h"

namespace {

QString repeated(const char *text, int n)
{
  QString piece = QString::fromLatin1(text);
  QString s;
  s.reserve(piece.size() * n);
  for (int i = 0; i < n; i++)
    s += piece;
  return s;
}

// Nesting of every recursive construct: prefix * n, core, suffix * n.
struct NestingCase
{
  const char *prefix;
  const char *core;
  const char *suffix;
};

const NestingCase nestingCases[] = {
  {"function f(){", "", "}"},
  {"{", "", "}"},
  {"(", "1", ")"},
  {"[", "1", "]"},
  {"({a:", "1", "})"},
  {"f(", "1", ")"},
  {"- ", "1", ""},
  {"!", "1", ""},
  {"typeof ", "1", ""},
  {"x = ", "1", ""},
  {"c ? 1 : ", "1", ""},
  {"new ", "F", ""},
  {"if (1) ", "1;", ""},
  {"while (0) ", ";", ""},
  {"for (;0;) ", ";", ""},
  {"do {", "", "} while (0);"},
  {"with (o) ", ";", ""},
  {"try {", "", "} catch (e) {}"},
  {"l: ", ";", ""},
  {"switch (1) { case 1: ", "", "}"},
  {"(function(){", "", "})()"},
  {"a[", "0", "]"},
};

} // namespace

class LargeProgram : public ScriptFixture
{
};

TEST_F(LargeProgram, DeepNestingOfEveryConstructIsASyntaxError)
{
  for (const NestingCase &c : nestingCases) {
    for (int n : {20000, 50000}) {
      QString source = repeated(c.prefix, n) + QString::fromLatin1(c.core) + repeated(c.suffix, n) +
                       QStringLiteral(" 1");
      EXPECT_EQ(run(source), QStringLiteral("error: SyntaxError: program nested too deeply")) << c.prefix << n;
    }
    // Moderate nesting still compiles.
    QString source = repeated(c.prefix, 20) + QString::fromLatin1(c.core) + repeated(c.suffix, 20) +
                     QStringLiteral(";\n1");
    QString text = run(source);
    EXPECT_FALSE(text.startsWith(QStringLiteral("error: SyntaxError"))) << c.prefix << text;
  }
}

TEST_F(LargeProgram, ChainsAndListsAreNotNesting)
{
  // else-if chains
  for (int n : {300, 5000}) {
    QString source = QStringLiteral("var x = %1; var r = 0; ").arg(n - 2);
    for (int i = 0; i < n; i++)
      source += QStringLiteral("if (x == %1) r = %2; else ").arg(i).arg(i * 2);
    source += QStringLiteral("r = -1; r");
    EXPECT_EQ(run(source), QString::number((n - 2) * 2)) << n;
  }
  // 10,000 terms of left-associative operators
  EXPECT_EQ(run(QStringLiteral("1") + repeated("+1", 9999)), QStringLiteral("10000"));
  EXPECT_EQ(run(QStringLiteral("var s = 'a'") + repeated(" + 'b'", 9999) + QStringLiteral("; s.length")),
            QStringLiteral("10000"));
  EXPECT_EQ(run(QStringLiteral("1000000") + repeated(" - 1", 10000)), QStringLiteral("990000"));
  EXPECT_EQ(run(QStringLiteral("var t = 0; var r = t") + repeated(" || t", 10000) + QStringLiteral(" || 'end'; r")),
            QStringLiteral("end"));
  EXPECT_EQ(run(QStringLiteral("var n = 0; (n++") + repeated(", n++", 9999) + QStringLiteral("); n")),
            QStringLiteral("10000"));
  // 10,000 var declarators in one statement
  QString vars = QStringLiteral("var v0 = 0");
  for (int i = 1; i < 10000; i++)
    vars += QStringLiteral(", v%1 = %1").arg(i);
  EXPECT_EQ(run(vars + QStringLiteral("; v9999 + v1")), QStringLiteral("10000"));
  // (a function's locals live on the value stack, so it holds fewer)
  QString locals = QStringLiteral("var w0 = 0");
  for (int i = 1; i < 900; i++)
    locals += QStringLiteral(", w%1 = %1").arg(i);
  EXPECT_EQ(run(QStringLiteral("function f() { ") + locals + QStringLiteral("; return w899; } f()")),
            QStringLiteral("899"));
  // Member and call chains are bounded by the height of their tree.
  EXPECT_EQ(run(QStringLiteral("var o = {}; o.o = o; o") + repeated(".o", 1990) + QStringLiteral(" == o")),
            QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("function f() { return f; } f") + repeated("()", 1990) + QStringLiteral(" == f")),
            QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("var o = {}; o.o = o; o") + repeated(".o", 5000)),
            QStringLiteral("error: SyntaxError: expression too complex"));
  // The bound still holds for real nesting inside a chain.
  EXPECT_EQ(run(QStringLiteral("1 + ") + repeated("(1 + ", 3000) + QStringLiteral("1") + repeated(")", 3000)),
            QStringLiteral("error: SyntaxError: program nested too deeply"));
}

TEST_F(LargeProgram, JumpsOfAnyLengthCompile)
{
  // A switch of 4,000 cases, a loop body of 16,000 statements, a long
  // conditional and a try block beyond 64 KB of code.
  QString sw = QStringLiteral("function f(x) { switch (x) { ");
  for (int i = 0; i < 4000; i++)
    sw += QStringLiteral("case %1: return %2; ").arg(i).arg(i * 3);
  sw += QStringLiteral("default: return -1; } } f(0) + ',' + f(3999) + ',' + f(4000)");
  EXPECT_EQ(run(sw), QStringLiteral("0,11997,-1"));

  QString loop = QStringLiteral("var a = 0, i; for (i = 0; i < 3; i++) { if (i == 1) continue; ");
  loop += repeated("a = a + 1; ", 16000);
  loop += QStringLiteral("if (i == 2) break; } a + ',' + i");
  EXPECT_EQ(run(loop), QStringLiteral("32000,2"));

  QString big = QStringLiteral("var k = 0, r = 'none'; try { ") + repeated("k++; ", 20000) +
                QStringLiteral("throw 'thrown'; } catch (e) { r = e; } finally { k = k * 2; } ") +
                QStringLiteral("var o = {a: 1, b: 2}, names = ''; for (var p in o) { ") + repeated("k--; ", 20000) +
                QStringLiteral("names += p; } r + ',' + k + ',' + names + ',' + (k > 0 && r != 'none')");
  EXPECT_EQ(run(big), QStringLiteral("thrown,0,ab,false"));

  // Inside a function as well, where the code is a function code.
  QString fn = QStringLiteral("function g(n) { var s = 0; while (n > 0) { n--; ") + repeated("s = s + 1; ", 16000) +
               QStringLiteral("} return s; } g(2)");
  EXPECT_EQ(run(fn), QStringLiteral("32000"));
}
