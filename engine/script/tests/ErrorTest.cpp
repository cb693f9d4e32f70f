// Script errors: error objects, their kinds and their source positions.
#include "NodeReference.h"
#include "ScriptTestSupport.h"

class Errors : public ScriptFixture
{
};

TEST_F(Errors, RuntimeErrorsCarryTheirPosition)
{
  ESEvalResult r = evaluate(QStringLiteral("var a = 1;\nvar b = 2;\nnull.x = 3"), QStringLiteral("/tmp/prog.js"));
  ASSERT_EQ(r.status, ESEvalException);
  EXPECT_EQ(errorText(r.value), QStringLiteral("TypeError: can't convert null to an object"));
  EXPECT_EQ(propertyText(r.value, "fileName"), QStringLiteral("/tmp/prog.js"));
  EXPECT_EQ(propertyText(r.value, "lineNumber"), QStringLiteral("3"));
  EXPECT_EQ(propertyText(r.value, "sourceLine"), QStringLiteral("null.x = 3"));
  // The kind's name is inherited; the object has the base Error class.
  EXPECT_FALSE(r.value.object->hasOwnProperty(esAtoms().name));
  EXPECT_EQ(r.value.object->esClass, static_cast<ESClass *>(context->errorClass));
}

TEST_F(Errors, SyntaxErrorsCarryTheirPosition)
{
  ESEvalResult r = evaluate(QStringLiteral("var ok = 1;\nvar bad = 1 2;\n"), QStringLiteral("syn.js"));
  ASSERT_EQ(r.status, ESEvalException);
  EXPECT_EQ(errorText(r.value), QStringLiteral("SyntaxError: expected ; found a number"));
  EXPECT_EQ(propertyText(r.value, "lineNumber"), QStringLiteral("2"));
  EXPECT_EQ(propertyText(r.value, "sourceLine"), QStringLiteral("var bad = 1 2;"));
  EXPECT_EQ(propertyText(r.value, "fileName"), QStringLiteral("syn.js"));
}

TEST_F(Errors, PositionsOfEvalAndOfFunctionsDefinedElsewhere)
{
  // Code run by eval reports the eval text's line and no file name.
  ESEvalResult r = evaluate(QStringLiteral("var f = 0;\nvar r; try { eval('1;\\nnull.y'); } catch (e) { r = e; }\nnull.z"),
                            QStringLiteral("main.js"));
  ASSERT_EQ(r.status, ESEvalException);
  EXPECT_EQ(propertyText(r.value, "lineNumber"), QStringLiteral("3"));
  EXPECT_EQ(propertyText(r.value, "sourceLine"), QStringLiteral("null.z"));
  EXPECT_EQ(propertyText(r.value, "fileName"), QStringLiteral("main.js"));

  // A function compiled by eval keeps its own text for later errors.
  evaluate(QStringLiteral("eval('function fromEval() {\\n  return null.q;\\n}')"), QStringLiteral("outer.js"));
  r = evaluate(QStringLiteral("1;\n2;\n3;\nfromEval()"), QStringLiteral("caller.js"));
  ASSERT_EQ(r.status, ESEvalException);
  EXPECT_EQ(propertyText(r.value, "lineNumber"), QStringLiteral("2"));
  EXPECT_EQ(propertyText(r.value, "sourceLine"), QStringLiteral("  return null.q;"));
  EXPECT_EQ(propertyText(r.value, "fileName"), QStringLiteral("<absent>"));
}

TEST_F(Errors, LastLineWithoutLineFeed)
{
  ESEvalResult r = evaluate(QStringLiteral("1;\n2;\nundefinedThing.p"), QStringLiteral("x.js"));
  EXPECT_EQ(propertyText(r.value, "lineNumber"), QStringLiteral("3"));
  EXPECT_EQ(propertyText(r.value, "sourceLine"), QStringLiteral("undefinedThing.p"));
}

// A statement that ends at a line's end without ";" reports its own line,
// not the line of the token after it, which the parser reads to find the
// statement's end: blank lines, a following statement or a function's "}".
TEST_F(Errors, StatementsWithoutSemicolonReportTheirOwnLine)
{
  const QStringList programs = {
    QStringLiteral("var a=1\nthrow new Error(\"x\")\n\n\nvar b=2"),
    QStringLiteral("function f() {\n  throw new Error(\"y\")\n\n}\nf()"),
    QStringLiteral("function g() {\n  return null.q\n\n}\ng()"),
    QStringLiteral("var o = {}\nthrow o.missing.p\n\nvar z"),
    QStringLiteral("var n = null\nvar k = n.x\n\n\nvar b"),
    QStringLiteral("function h() {\n  var t = 1\n  t.call()\n}\nh()"),
    QStringLiteral("var q = 1\nif (q)\n  throw new Error(\"z\")\n\nvar w"),
    QStringLiteral("for (var i = 0; i < 2; i++)\n  if (i == 1) throw new Error(\"w\")\n\n\n"),
    QStringLiteral("function k() {\n  var u\n  return u.v\n}\n\nk()"),
    QStringLiteral("var s = 'a'\nswitch (s) {\ncase 'a':\n  throw new Error(\"c\")\n}\n"),
  };
  QString failure;
  const QList<int> expected = nodeErrorLines(programs, failure);
  ASSERT_EQ(expected.size(), programs.size()) << failure.toStdString();
  for (int i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(programs[i].toStdString());
    ESEvalResult r = evaluate(programs[i], QStringLiteral("program.js"));
    ASSERT_EQ(r.status, ESEvalException);
    EXPECT_EQ(propertyText(r.value, "lineNumber"), QString::number(expected[i]));
  }
}

TEST_F(Errors, ConstructorsAndKinds)
{
  const ProgramCase cases[] = {
    {"new Error().hasOwnProperty('message') + ':' + new Error().message + ':'", "false::"},
    {"new Error(undefined).hasOwnProperty('message')", "false"},
    {"typeof new Error(5).message", "number"},
    {"Error('x').message", "x"},
    {"var e = new RangeError('r'); e.name + e.message + e.hasOwnProperty('name')", "RangeErrorrfalse"},
    {"Error.prototype.isPrototypeOf(new RangeError())", "true"},
    {"Object.prototype.toString.call == undefined", "true"},
    {"var n = ''; for (var k in RangeError.prototype) n += k; n", "name"},
    {"var n = ''; for (var k in EvalError.prototype) n += k; n", ""},
    {"new SyntaxError('s').name + new ReferenceError('r').name + new EvalError('e').name + new TypeError('t').name",
     "SyntaxErrorReferenceErrorEvalErrorTypeError"},
    {"var r; try { Date(); } catch (e) { r = e.name; } r", "Error"},
    {"var r; try { (1).toFixed(25); } catch (e) { r = e.name + ':' + e.message; } r",
     "RangeError:fraction digits should 0 through 20"},
    {"new TypeError('z').toString()", "[object Error]"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Errors, EngineErrorsUseTheBuiltInKinds)
{
  EXPECT_EQ(run(QStringLiteral("TypeError = 5; var r; try { null.x = 1; } catch (e) { r = e.name; } r")),
            QStringLiteral("TypeError"));
}
