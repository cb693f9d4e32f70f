// The code generator, through the disassembler's listings.
#include "ScriptTestSupport.h"

#include "ESDisassembler.h"
#include "ScriptCompiler.h"

#include <QRegularExpression>

namespace {
QString captured;
void capture(const char *text)
{
  captured += QString::fromUtf8(text);
}
} // namespace

class CodeGen : public ScriptFixture
{
protected:
  void TearDown() override
  {
    setESTraceHook(nullptr);
    delete program;
  }

  // The listing of the program code (function 0-based index, or -1).
  QString listing(const QString &source, int function = -1, int inner = -1)
  {
    delete program;
    ScriptCompiler compiler(context.get());
    compiler.setSource(source);
    program = compiler.compileProgram();
    ESCode *code = function < 0 ? program : program->functions.at(size_t(function));
    if (inner >= 0)
      code = code->functions.at(size_t(inner));
    captured.clear();
    setESTraceHook(capture);
    dumpCode(context.get(), code);
    setESTraceHook(nullptr);
    return captured;
  }

  // The instruction names of a listing, one after another.
  QString ops(const QString &source, int function = -1, int inner = -1)
  {
    QStringList names;
    for (const QString &line : listing(source, function, inner).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      QString rest = line.mid(7);
      names.append(rest.section(QLatin1Char('\t'), 0, 0));
    }
    return names.join(QLatin1Char(' '));
  }

  ESCode *program = nullptr;
};

TEST_F(CodeGen, ExpressionStatements)
{
  const ProgramCase cases[] = {
    {"x; 1", "NUM_1 RET"},
    {"f(); 1", "CALLG DROP NUM_1 RET"},
    {"a.b; 1", "NUM_1 RET"},
    {"a.b(); 1", "GETG CALLF DROP NUM_1 RET"},
    {"x = 5; 1", "NUM PUTG NUM_1 RET"},
    {"a > f()", "CALLG GETG LT RET"},
    {"(function(){ return 1; })(); 0", "CLOSURE CALLV DROP NUM_0 RET"},
    {"o[k] += 2; 0", "NUM_2 GETG GETG ADDX DROP NUM_0 RET"},
    {"o.p++; 0", "GETG STR INCX DROP NUM_0 RET"},
    {"delete o.p; 0", "GETG STR DELETEX DROP NUM_0 RET"},
    {"[1, , 2]", "NUM_1 UNDEFINED NUM_2 MKARRAY RET"},
    {"({a: 1})", "NEWOBJ NUM_1 INITF RET"},
    {"-1", "NUM_1 NEG RET"},
    {"void 0", "UNDEFINED RET"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(ops(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(CodeGen, Loops)
{
  EXPECT_EQ(ops(QStringLiteral("for (;;) { break; } 0")), QStringLiteral("J J J NUM_0 RET"));
  EXPECT_EQ(ops(QStringLiteral("for (i = 0; i < n; i++) ; 0")),
            QStringLiteral("NUM_0 PUTG J INCG GETG GETG JLT NUM_0 RET"));
  EXPECT_EQ(ops(QStringLiteral("for (i = 0; i <= n; i++) ; 0")),
            QStringLiteral("NUM_0 PUTG J INCG GETG GETG LE JT NUM_0 RET"));
  QString forIn = listing(QStringLiteral("for (k in o) ; 0"));
  EXPECT_TRUE(forIn.contains(QStringLiteral("ENUM"))) << forIn;
  EXPECT_TRUE(forIn.contains(QRegularExpression(QStringLiteral("PUTG\tCG[0-9]+ \\[idx=")))) << forIn;
  EXPECT_TRUE(forIn.contains(QStringLiteral("NEXT\t"))) << forIn;
}

TEST_F(CodeGen, ActivationAndNames)
{
  // The outer function's variable is reached by name from the inner one, so
  // both keep their variables in activation objects.
  const QString source = QStringLiteral("function outer(a) { var v = a; function inner() { return v; } return inner(); } 0");
  EXPECT_EQ(ops(source, 0, 0), QStringLiteral("GETW RET RETU"));
  QString outer = ops(source, 0);
  EXPECT_TRUE(outer.contains(QStringLiteral("GETAM"))) << outer;
  EXPECT_TRUE(outer.contains(QStringLiteral("PUTLM"))) << outer;
  EXPECT_EQ(ops(QStringLiteral("function f(a) { var b = a; return b; } 0"), 0), QStringLiteral("GETA PUTL GETL RET RETU"));
  EXPECT_EQ(ops(QStringLiteral("function f(o) { with (o) { return x; } } 0"), 0),
            QStringLiteral("GETAM WITH GETW RET ENDWITH RETU"));
  // Two var statements for one name: one declared name, two locals.
  listing(QStringLiteral("function g() { var x; var x; } 0"));
  ESCode *g = program->functions[0];
  EXPECT_EQ(g->localCount, 2);
  EXPECT_EQ(g->declaredNames.size(), 1u);
}

TEST_F(CodeGen, JumpsOutOfWithAndTry)
{
  // break and continue restore the scope chain and remove handlers.
  EXPECT_EQ(ops(QStringLiteral("while (1) { with (o) { break; } } 0")),
            QStringLiteral("NUM_1 JF GETG WITH ENDWITH J ENDWITH J NUM_0 RET"));
  QString t = ops(QStringLiteral("for (;;) { try { break; } finally { f(); } } 0"));
  EXPECT_TRUE(t.startsWith(QStringLiteral("J TRY ENDTRY CALLG DROP J"))) << t;
}

TEST_F(CodeGen, Disassembly)
{
  EXPECT_EQ(listing(QString()), QStringLiteral("0000:  UNDEFINED\n0001:  RET\n"));
  QString l = listing(QStringLiteral("print(x, 2.5)"));
  EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("GETG\tx \\[idx=[0-9]+\\]")))) << l;
  EXPECT_TRUE(l.contains(QStringLiteral("NUM\t2.5"))) << l;
  EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("CALLG\tprint \\[idx=[0-9]+\\], #2")))) << l;
  // A byte of 96 is skipped by one byte.
  ESCode code;
  code.appendByte(OP_NIDENTITY, 1);
  code.appendByte(OP_RETU, 1);
  captured.clear();
  setESTraceHook(capture);
  dumpCode(context.get(), &code);
  setESTraceHook(nullptr);
  EXPECT_EQ(captured, QStringLiteral("0000:  \n0001:  RETU\n"));
  // A truncated operand is reported, not read past the end.
  ESCode cut;
  cut.appendByte(OP_GETG, 1);
  cut.appendByte(0, 1);
  captured.clear();
  setESTraceHook(capture);
  dumpCode(context.get(), &cut);
  setESTraceHook(nullptr);
  EXPECT_EQ(captured, QStringLiteral("0000:  GETG\t(truncated)\n"));
}

TEST_F(CodeGen, EqualNumbersShareOneConstant)
{
  listing(QStringLiteral("function f() { return 7.5 + 7.5 + 8; } 0"));
  EXPECT_EQ(program->functions[0]->numbers.size(), 2u);
}

TEST_F(CodeGen, ListingOfEveryOperandForm)
{
  const QString source = QStringLiteral(
    "function f(a) { var l = [a, 2]; a(1); l.m(2); l[a](3); o.p = 's'; while (l) l--; return new F(a, l); } f");
  QString function = listing(source, 0);
  function.replace(QRegularExpression(QStringLiteral("\\[idx=[0-9]+\\]")), QStringLiteral("[idx=N]"));
  EXPECT_EQ(function, QStringLiteral("0000:  GETA\ta\n"
                                     "0003:  NUM_2\n"
                                     "0004:  MKARRAY\t#2\n"
                                     "0007:  PUTL\tl\n"
                                     "000a:  NUM_1\n"
                                     "000b:  CALLA\ta, #1\n"
                                     "0010:  DROP\n"
                                     "0011:  NUM_2\n"
                                     "0012:  GETL\tl\n"
                                     "0015:  CALLF\tm, #1\n"
                                     "001a:  DROP\n"
                                     "001b:  NUM_3\n"
                                     "001c:  GETL\tl\n"
                                     "001f:  GETA\ta\n"
                                     "0022:  CALLX\t#1\n"
                                     "0025:  DROP\n"
                                     "0026:  STR\ts\n"
                                     "0029:  GETG\to [idx=N]\n"
                                     "002c:  PUTF\tp\n"
                                     "002f:  GETL\tl\n"
                                     "0032:  JF\t003b\n"
                                     "0035:  DECL\tl\n"
                                     "0038:  J\t002f\n"
                                     "003b:  GETA\ta\n"
                                     "003e:  GETL\tl\n"
                                     "0041:  GETG\tF [idx=N]\n"
                                     "0044:  NEWA\t#2\n"
                                     "0047:  RET\n"
                                     "0048:  RETU\n"));
  QString program = listing(source);
  EXPECT_TRUE(program.startsWith(QStringLiteral("0000:  CLOSURE\t#0\n0003:  PUTG\tf [idx="))) << program;
}
