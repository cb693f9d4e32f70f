// The interpreter: operators, calls, scopes, enumeration, exceptions, the
// stack limit and the keep-running check.
#include "NodeReference.h"
#include "ScriptTestSupport.h"

// Runs small script programs in the fixture's context and compares the text of the completion
// value, or of the error, with an expected string. Most tests are tables of source and expected
// text, and an uncaught throw shows up there as text that starts with "error: ". Other tests look
// into the context after a run, where stackTop and callDepth must be back at 0 and scopeChain at
// null, because the next program runs in the same context. Long literals are checked against texts
// from nodeTexts. The stop test makes a context of its own, whose keepRunning gives out after a
// set number of calls.
class Interpreter : public ScriptFixture
{
};

TEST_F(Interpreter, Operators)
{
  // Several rows fix the order of evaluation. In x += x *= 2 the left x is read as 3 before the
  // right side stores 6, so the sum is 9. In o.c++ + ++o.c the operands are 0 and 2. A shift count
  // is taken modulo 32, so 1 << 33 shifts by 1. The g++ row adds 300 globals while g is being
  // converted to a number, so the update has to find g again in a global object that has grown: 4
  // + 1 must land in g, and grown299 must still read 7.
  const ProgramCase cases[] = {
    {"'a' + 1", "a1"},
    {"1 + 'a'", "1a"},
    {"true + 1", "2"},
    {"null + 1", "1"},
    {"undefined + 1", "NaN"},
    {"0.1 + 0.2", "0.30000000000000004"},
    {"null == undefined", "true"},
    {"null == 0", "false"},
    {"'' == 0", "false"},
    {"NaN <= 1", "false"},
    {"'10' < '9'", "true"},
    {"10 < '9'", "false"},
    {"!0 && !'' && !null", "true"},
    {"!'a' || !1 || !{}", "false"},
    {"-0 + ''", "0"},
    {"1 / -0", "-Infinity"},
    {"7 % -3", "1"},
    {"-7 % 3", "-1"},
    {"5 % 0", "NaN"},
    {"1 << 33", "2"},
    {"-1 >>> 0", "4294967295"},
    {"var s = '5'; s++; typeof s + s", "number6"},
    {"var s = '5'; var t = s++; typeof t", "number"},
    {"var o = {v: '2'}; o.v *= '3'; o.v", "6"},
    {"var o = {n: 1}; o.n <<= 4; o.n", "16"},
    {"var a = [1]; a[0] += 'x'; a[0]", "1x"},
    {"var o = {c: 0}; var r = o.c++ + ++o.c; r + ':' + o.c", "2:2"},
    {"var o = {c: 5}; o['c']--; --o['c']", "3"},
    {"typeof typeof 1", "string"},
    {"void 'x'", "undefined"},
    {"var x = 3; x += x *= 2; x", "9"},
    {"var g = {valueOf: function() { for (var i = 0; i < 300; i++) eval('var grown' + i + ' = 7'); return 4; }}; g++; g + ':' + grown299",
     "5:7"},
    {"function f() { var v = {valueOf: function() { return 9; }}; v--; return v; } f()", "8"},
  };
  // The source is streamed into the message, so that a failing row names itself.
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Interpreter, CallsScopesAndEnumeration)
{
  // An assignment inside with picks o because the name is found through its prototype, yet the
  // write creates an own property and leaves p at 1. A for-in loop behaves as if its names were
  // fixed at the start: b is still visited after its deletion, and z, added in the body, is not.
  // An own x hides the x of the prototype, so x and y count as 2. The continue in the do loop goes
  // to the condition: i runs to 5 and n counts 3, 4 and 5.
  const ProgramCase cases[] = {
    {"function f(a, b, c) { return typeof c; } f(1, 2)", "undefined"},
    {"function f(a) { return a; } f(1, 2, 3)", "1"},
    {"function f(a) { var x = a; function g() { return x * 2; } return g(); } f(4, 5, 6)", "8"},
    {"var p = {inherited: 1}; function C() {} C.prototype = p; var o = new C(); with (o) { inherited = 2; } o.hasOwnProperty('inherited') + ':' + p.inherited",
     "true:1"},
    {"var p = {inherited: 7}; function C() {} C.prototype = p; var o = new C(); var r; with (o) { r = inherited; } r", "7"},
    {"undeclared = 3; delete undeclared", "false"},
    {"var o = {a: 1}; with (o) { delete a; } typeof o.a", "undefined"},
    {"function B() {} B.prototype.x = 1; var o = new B(); o.x = 2; o.y = 3; var n = 0; for (var k in o) n++; n", "2"},
    {"var o = {a: 1, b: 2}; var seen = ''; for (var k in o) { delete o.b; seen += k; } seen", "ab"},
    {"var o = {a: 1}; var n = 0; for (var k in o) { o.z = 1; n++; } n", "1"},
    {"var r = ''; for (var k in 'ab') r += k; r", ""},
    {"function f() { return this; } f() == this", "true"},
    {"function outer() { function inner() { return this; } return inner(); } outer() == this", "true"},
    {"var o = {m: function() { return this; }}; o.m() == o", "true"},
    {"(5).toString() + 'x'.toString()", "5x"},
    {"var k = 1; var o = {1: 'one'}; o[k]", "one"},
    {"function F() { this.v = 1; return 5; } new F().v", "1"},
    {"var i = 0, n = 0; do { i++; if (i < 3) continue; n++; } while (i < 5); n", "3"},
    {"with ({a: 1}) { var f = function() { return a; }; } f()", "1"},
    {"var r = 0; try { throw 2; } catch (e) { var g = function() { return e * 10; }; r = g(); } r", "20"},
    {"function F() {} F.prototype = 3; var o = new F(); typeof o + o.hasOwnProperty", "object<<function>>"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Interpreter, ErrorsOfCallsAndConstruction)
{
  // Calling and constructing are checked separately and give different messages. Math.sin can be
  // called but is refused by new, and the number x fails both ways. Date() without new reaches the
  // builtin and fails there, with a plain Error and not a TypeError.
  const ProgramCase cases[] = {
    {"var x = 1; x()", "error: TypeError: not a function object"},
    {"var o = {}; o.nothing()", "error: TypeError: not a function object"},
    {"(1)()", "error: TypeError: not a function object"},
    {"var x = 1; new x", "error: TypeError: new must be given a constructor object"},
    {"new Math.sin(1)", "error: TypeError: new must be given a constructor object"},
    {"Date()", "error: Error: bad signature in builtin call"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

// A finally block must run however its try block is left: at the end, by throw, return, break, or
// continue to an outer label. A return inside finally replaces the pending one, but the completion
// value of a finally block that ends normally is dropped, so 'body' wins over 'final'. The catch
// variable lives in a scope of its own, which leaves an outer e at 1.
TEST_F(Interpreter, ThrowAndTry)
{
  // Worked rows: with i % 2 and continue, four passes add 10 each and the passes for 0 and 2 add 1
  // each, which gives 42. In the while loop n goes 1, 101, 102, and the break at 102 still passes
  // through finally, so the result is 202. In the labelled loop the inner finally writes a dot for
  // each j, also when continue L leaves the inner loop, hence 00..10.. as the text.
  const ProgramCase cases[] = {
    {"var r; try { throw 'x'; } catch (e) { r = e; } r", "x"},
    {"throw 'uncaught'", "error: uncaught"},
    {"throw new Error('boom')", "error: Error: boom"},
    {"var r = ''; try { r += 'a'; } finally { r += 'b'; } r", "ab"},
    {"var r = ''; try { try { throw 1; } catch (e) { r += 'c' + e; throw 2; } finally { r += 'f'; } } catch (e) { r += e; } r",
     "c1f2"},
    {"function f() { for (var i = 0; i < 5; i++) { try { if (i == 2) return i; } finally { log += i; } } } var log = ''; f() + ':' + log",
     "2:012"},
    {"var r = 0; for (var i = 0; i < 4; i++) { try { if (i % 2) continue; r += 1; } finally { r += 10; } } r", "42"},
    {"var r = ''; L: for (var i = 0; i < 2; i++) { for (var j = 0; j < 2; j++) { try { if (j == 1) continue L; r += i + '' + j; } finally { r += '.'; } } } r",
     "00..10.."},
    {"function f() { throw {n: 3}; } function g() { return f(); } var r; try { g(); } catch (e) { r = e.n; } r", "3"},
    {"var r; try { [].sort(5); } catch (e) { r = e.message; } r", "Array.prototype.sort argument is not a function"},
    {"var e = 1; try { throw 2; } catch (e) { e = 5; } e", "1"},
    {"var r = ''; with ({a: 'w'}) { try { throw 1; } catch (e) { r = a; } } r", "w"},
    {"var o = {a: 1}; var r; try { with (o) { throw 0; } } catch (x) { r = typeof a; } r", "undefined"},
    {"function f() { try { return 'x'; } finally { return 'y'; } } f()", "y"},
    {"var n = 0; while (true) { try { n++; if (n > 3) break; } finally { n += 100; } } n", "202"},
    {"var s = 0; try { for (var i = 0; i < 3; i++) s += i; throw s; } catch (v) { s = v * 2; } s", "6"},
    {"try { 'tried'; } catch (e) { 'caught'; }", "tried"},
    {"try { throw 1; } catch (e) { 'caught ' + e; }", "caught 1"},
    {"try { 'body'; } finally { 'final'; }", "body"},
    {"try { throw 2; } catch (e) { e * 3; } finally { 'ignored'; }", "6"},
    {"var r = 0; for (var i = 0; i < 3; i++) { try { r += i; } catch (e) { } } r", "3"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Interpreter, BreakAndContinueRestoreTheScopeChain)
{
  // The first program leaves the with block both ways: by continue when i is 0 and by break when i
  // is 1. A jump out of the block has to drop the with object, or the later read of v or x would
  // find the object's property.
  const ProgramCase cases[] = {
    {"var v = 'global'; var r = ''; for (var i = 0; i < 2; i++) { with ({v: 'inner'}) { if (i == 0) continue; break; } } v", "global"},
    {"var x = 'g'; var o = {x: 'o'}; while (true) { with (o) { break; } } x", "g"},
    {"var x = 'g'; L: with ({x: 'o'}) { break L; } x", "g"},
    {"function f() { var x = 'local'; for (;;) { with ({x: 'o'}) { break; } } return x; } f()", "local"},
  };
  for (const ProgramCase &c : cases) {
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
    // The value can come out right although an entry stayed behind, for instance when the
    // left-over object lacks the name that is read. The chain itself is therefore checked, and
    // after global code it must be empty.
    EXPECT_EQ(context->scopeChain, nullptr) << c.source;
  }
}

TEST_F(Interpreter, CallsOfAnyCallee)
{
  // The callee may be any expression, not just a name or a property: a function literal, the
  // result of another call, an element or a conditional. In curry(1)(2)(3) each returned function
  // keeps the scope it was made in, so a and b are still there for 1 + 2 + 3.
  const ProgramCase cases[] = {
    {"(function() { return 42; })()", "42"},
    {"(function(a, b) { return a * b; })(6, 7)", "42"},
    {"function make() { return function(x) { return x + 1; }; } make()(1)", "2"},
    {"var fs = [function() { return 'first'; }]; fs[0]()", "first"},
    {"(1 ? function() { return 'cond'; } : 0)()", "cond"},
    {"function curry(a) { return function(b) { return function(c) { return a + b + c; }; }; } curry(1)(2)(3)", "6"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Interpreter, StackExhaustionIsAFatalErrorTheHostCatches)
{
  // Each program recurses without end by another route: plain calls, operands pending on the
  // stack, array items, native methods, eval, string conversion and new. In h the catch block
  // would call h again, so the row passes only if script code can't catch the fatal error.
  const char *const programs[] = {
    "function f(n) { return f(n + 1) + 1; } f(0)",
    "function g(n) { return 1 + (2 + (3 + g(n + 1))); } g(0)",
    "function h() { try { h(); } catch (e) { h(); } } h()",
    "function deep(n) { return deep2(n) } function deep2(n) { return [n, n, n, deep(n + 1)] } deep(0)",
    // Through native methods that call back into script code.
    "function s() { return [2, 1].sort(function(a, b) { return s(); }); } s()",
    "function t() { return 'x'.concat({toString: function() { return t(); }}); } t()",
    "function v() { return eval('v()'); } v()",
    "var o = {}; o.toString = function() { return '' + o; }; '' + o",
    "function F() { new F(); } new F()",
  };
  // All programs share one context, so each also starts from the state that the failure before it
  // left behind.
  for (const char *p : programs) {
    try {
      evaluate(QString::fromLatin1(p));
      ADD_FAILURE() << "no failure for " << p;
    } catch (const ESFatalError &e) {
      EXPECT_EQ(e.message, QStringLiteral("virtual machine stack too small")) << p;
    }
    // The exception has passed through many script and native frames by now, and both counters
    // must be unwound with them.
    EXPECT_EQ(context->stackTop, 0);
    EXPECT_EQ(context->callDepth, 0);
    EXPECT_EQ(run(QStringLiteral("1 + 1")), QStringLiteral("2")) << "context unusable after " << p;
  }
}

namespace {
// The items 0, 1, ... n-1 separated by commas.
QString items(int n, const char *form = "%1")
{
  // A form without %1, such as f(), is repeated as it stands, because arg() returns such a string
  // unchanged. For n = 0 the result is empty.
  QStringList list;
  for (int i = 0; i < n; i++)
    list.append(QString::fromLatin1(form).arg(i));
  return list.join(QLatin1Char(','));
}
} // namespace

// Literals of any length are built within the stack's bound; a call passes
// at most maximumArguments arguments and one with more raises a RangeError
// the script can catch.
TEST_F(Interpreter, LongLiteralsAndArgumentLists)
{
  // The first row gives "1030 0 255 256 1029". The f() row shows that items are evaluated once
  // each and in order: t[2999] is 2999 and n ends at 3000. In the nested row a single arg() call
  // fills both lists.
  const QStringList programs = {
    // Data tables longer than the stack, with every kind of item.
    QStringLiteral("var t = [%1]; t.length + ' ' + t[0] + ' ' + t[255] + ' ' + t[256] + ' ' + t[1029]").arg(items(1030)),
    QStringLiteral("var t = [%1]; var s = 0; for (var i = 0; i < t.length; i++) s += t[i].v; s").arg(items(5000, "{v: %1}")),
    QStringLiteral("var n = 0; function f() { return n++; } var t = [%1]; t[2999] + ' ' + n").arg(items(3000, "f()")),
    QStringLiteral("[[%1], [%1]][1].join('').length").arg(items(1200, "'x'")),
    QStringLiteral("function g() { return [%1].length; } g() + g()").arg(items(2000)),
    // The longest argument lists that fit.
    QStringLiteral("Math.max(%1)").arg(items(1000)),
    QStringLiteral("new Array(%1).length").arg(items(1000)),
  };
  QString failure;
  const QStringList reference = nodeTexts(programs, failure);
  // Without the reference there is nothing to compare with, so the test ends here and doesn't
  // report a mismatch for each program.
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  for (int i = 0; i < programs.size(); i++) {
    // The message is cut to 80 characters because a program can hold thousands of items. If the
    // reference list is short, value(i) gives an empty string and doesn't read past the end.
    EXPECT_EQ(run(programs[i]), reference.value(i)) << programs[i].left(80).toStdString();
    EXPECT_EQ(context->stackTop, 0);
  }

  // One argument more, in each kind of call: a RangeError naming the limit,
  // raised after the arguments were evaluated.
  const QString message = QStringLiteral("RangeError: too many arguments in a call (at most 1000)");
  // The limit has to hold for a builtin reached by name and by index, a plain and a parenthesised
  // function, a constructor and a method.
  const char *const calls[] = {"Math.max(%1)", "Math['max'](%1)", "f(%1)", "(f)(%1)", "new Array(%1)", "o.f(%1)"};
  for (const char *call : calls) {
    // a() counts its own calls. With 1001 arguments the message must end in 1001, which proves
    // that the check comes after the last argument was evaluated.
    const QString program = QStringLiteral("var n = 0; function f() { return 1; } var o = {f: f}; function a() { return n++; }"
                                           "var r; try { r = %1; } catch (e) { r = e.name + ': ' + e.message + ' ' + n; } r")
                                .arg(QString::fromLatin1(call).arg(items(1001, "a()")));
    EXPECT_EQ(run(program), message + QStringLiteral(" 1001")) << call;
    // The evaluated arguments must be off the stack again although the call didn't take place.
    EXPECT_EQ(context->stackTop, 0);
  }
  // A count too large for 16 bits gives the same error, here uncaught.
  EXPECT_EQ(run(QStringLiteral("Math.max(%1)").arg(items(70000))), QStringLiteral("error: ") + message);
  EXPECT_EQ(run(QStringLiteral("1 + 1")), QStringLiteral("2"));
}

namespace {
// A context that stops after a number of instructions.
class CountingContext : public ESContext
{
public:
  // With a limit of 1000 the first 1000 calls return true and the 1001st returns false. It goes on
  // returning false until polls is set back or limit is raised, so code that asks again while
  // unwinding gets the same answer.
  bool keepRunning() override { return ++polls <= limit; }
  long polls = 0;
  long limit = 1000;
};
} // namespace

TEST(InterpreterStop, StoppedScriptsReportTheirStatus)
{
  // c keeps the derived type, so that the test can reach polls and limit. owner holds the context
  // that createGlobals returns.
  CountingContext *c = new CountingContext();
  std::unique_ptr<ESContext> owner(ESContext::createGlobals(c));
  ESEvalResult r = c->evaluate(QStringLiteral("loop.js"), QStringLiteral("function spin() { for (;;) {} } spin(); 'done'"));
  // A stop is reported through the status of the result and not as an exception.
  EXPECT_EQ(r.status, ESEvalStopped);
  EXPECT_EQ(r.message, QStringLiteral("script stopped"));
  EXPECT_EQ(c->stackTop, 0);
  EXPECT_EQ(c->callDepth, 0);
  // The check stops nested evaluations too, and the next run starts afresh.
  c->polls = 0;
  // The endless loop sits inside eval. If the stop ended just the inner program, 'after' would run
  // and the status would be normal.
  r = c->evaluate(QString(), QStringLiteral("eval('while (true) {}'); 'after'"));
  EXPECT_EQ(r.status, ESEvalStopped);
  c->polls = 0;
  // The limit is raised so that this loop can finish; it adds 0 to 9, which is 45.
  c->limit = 1000000;
  r = c->evaluate(QString(), QStringLiteral("var n = 0; for (var i = 0; i < 10; i++) n += i; n"));
  EXPECT_EQ(r.status, ESEvalNormal);
  EXPECT_EQ(toString(c, r.value), QStringLiteral("45"));
}

TEST_F(Interpreter, MethodsOnPrimitivesNeedNoObjectPerCall)
{
  // Counts the objects on the context's allocation list by walking it from allObjects to the null
  // link.
  auto objects = [this]() {
    int n = 0;
    for (ESObject *o = context->allObjects; o; o = o->nextAllocated)
      n++;
    return n;
  };
  // The character codes 97, 98 and 99 add up to 294 in three passes: 6666 rounds plus 97 and 98
  // make 1959999. toFixed(0) adds a length of 1 per pass, 20000 in all.
  EXPECT_EQ(run(QStringLiteral("var s = 'abc'; var t = 0; for (var i = 0; i < 20000; i++) t += s.charCodeAt(i % 3) + (5).toFixed(0).length; t")),
            QStringLiteral("1979999"));
  // The count is taken after a first run of the same kind, so objects made once on first use don't
  // enter the difference.
  int before = objects();
  EXPECT_EQ(run(QStringLiteral("for (var i = 0; i < 20000; i++) t += s.charCodeAt(i % 3) + (5).toFixed(0).length + true.toString().length; t")),
            QStringLiteral("4039998"));
  // The second run makes 60000 method calls on primitives, so a bound of 200 leaves no room for an
  // object per call.
  EXPECT_LT(objects() - before, 200);
  // A method that keeps `this` still gets an object of its own.
  EXPECT_EQ(run(QStringLiteral("String.prototype.self = function() { return this; }; var a = 'x'.self(), b = 'y'.self(); a + b")),
            QStringLiteral("xy"));
  // Re-entrant use: a conversion inside a string method calls another one.
  EXPECT_EQ(run(QStringLiteral("var o = {toString: function() { return 'zz'.charAt(1) + 'b'; }}; 'abcb'.indexOf(o)")),
            QStringLiteral("-1"));
  // o converts to 116 - 100 = 16 while toString is already at work on 255. The inner call on 't'
  // must not disturb that receiver, or the result would not be ff.
  EXPECT_EQ(run(QStringLiteral("var o = {valueOf: function() { return 't'.charCodeAt(0) - 100; }}; (255).toString(o)")),
            QStringLiteral("ff"));
}
