// Runs small programs through the engine and through node (Debian's nodejs)
// and compares the texts of their completion values.  Where the engine
// deliberately differs, the expected text is kept in deviations.txt beside
// this test, with the reason.
#include "NodeReference.h"
#include "ScriptTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char *const agreeing[] = {
  // arithmetic and number conversions
  "1 + 2 * 3 - 4 / 2",
  "7 % 3 + (-7 % 3) * 10",
  "5 / 0",
  "-5 / 0",
  "0 / 0",
  "1 - -1",
  "2 * (3 + 4)",
  "100 - 1e2",
  "0x1F + 010",
  "0x",
  "0X",
  "var h = 0x; h",
  "[0x, 1].length",
  "0x + 1",
  "0x G",
  "eval('0xA') + eval('0Xf')",
  "typeof eval('0x0')",
  "~5 + (5 & 3) + (5 | 3) * 10 + (5 ^ 3) * 100",
  "-16 >> 2",
  "-16 >>> 28",
  "1 << 31",
  "4294967296 | 0",
  "4294967295 | 0",
  "'3' * '4'",
  "'3' + 4",
  "3 + '4'",
  "'10' - 3",
  "true + 1",
  "null + 1",
  "undefined + 1",
  "+' 12 '",
  "+'0x10'",
  "+'abc'",
  "1e21 + ''",
  "123456789012 + ''",
  "-0 + ''",
  "Number('42') + Number(true)",
  "Number(String(Infinity)) + ':' + Number('-Infinity') + ':' + Number('1e400')",
  "String(null) + String(undefined) + String(false)",
  // equality and relations
  "null == undefined",
  "null == 0",
  "'1' == 1",
  "true == 1",
  "NaN == NaN",
  "'abc' == 'abc'",
  "({}) == ({})",
  "var o = {}; o == o",
  "NaN < 1",
  "1 < NaN",
  "'10' < '9'",
  "10 < '9'",
  "'a' < 'b'",
  "'B' < 'a'",
  "2 >= 2",
  "3 > 2 > 1",
  "!0 + '' + !'' + !null + !'a' + !1 + !{}",
  // typeof
  "typeof null",
  "typeof undefined",
  "typeof 1",
  "typeof 'x'",
  "typeof {}",
  "typeof []",
  "typeof function(){}",
  "typeof Math.sin",
  "typeof new String('s')",
  // closures and functions
  "function add(a) { return function(b) { return a + b; }; } add(3)(4)",
  "function counter() { var n = 0; return function() { n++; return n; }; } var c = counter(); c(); c(); c()",
  "var fs = []; for (var i = 0; i < 3; i++) fs[i] = (function(k) { return function() { return k * 10; }; })(i); fs[0]() + fs[1]() + fs[2]()",
  "function f(a, b, c) { return typeof c; } f(1, 2)",
  "function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); } fact(10)",
  "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(15)",
  "(function() { return 42; })()",
  "var f = function g(x) { return x + 1; }; f(1)",
  "function outer() { var x = 1; function inner() { x = x + 1; return x; } inner(); return inner(); } outer()",
  "function P(x) { this.x = x; } P.prototype.get = function() { return this.x * 2; }; new P(21).get()",
  "function Q() { return {a: 5}; } new Q().a",
  "function R() {} R.prototype.k = 3; var r = new R(); r.k + (r.hasOwnProperty('k') ? 1 : 0)",
  "var o = {f: function() { return this.v; }, v: 9}; o.f()",
  "var s = 0; function h() { s += 1; } h(); h(); s",
  // with, switch, labels, loops
  "var o = {a: 1, b: 2}; with (o) { a = a + b; } o.a",
  "var o = {p: 1}; var p = 5; with (o) { p = 7; } p + o.p * 10",
  "var r = ''; for (var i = 0; i < 5; i++) { switch (i) { case 0: r += 'z'; break; case 1: case 2: r += 'o'; break; default: r += 'x'; } } r",
  "var r = ''; switch ('b') { case 'a': r += 'a'; case 'b': r += 'b'; case 'c': r += 'c'; } r",
  "var r = 0; switch (5) { default: r = 1; case 1: r += 10; } r",
  "var n = 0; outer: for (var i = 0; i < 5; i++) { for (var j = 0; j < 5; j++) { if (j == 2) continue outer; if (i == 3) break outer; n++; } } n",
  "var n = 0; blk: { n = 1; if (n) break blk; n = 2; } n",
  "var i = 0; do { i += 3; } while (i < 10); i",
  "var i = 0, s = 0; while (true) { if (++i > 10) break; if (i % 2) continue; s += i; } s",
  "var s = 0; for (var i = 10; i > 0; i -= 3) s += i; s",
  "var a = [3, 4, 5], t = 0; for (var k in a) t += a[k]; t",
  "var o = {x: 1, y: 2, z: 3}, n = 0; for (var k in o) n++; n",
  // exceptions
  "var r; try { throw 'oops'; } catch (e) { r = e + '!'; } r",
  "var r; try { var v = null.x; } catch (e) { r = e.name; } r",
  "var r = ''; try { try { throw 1; } finally { r += 'f'; } } catch (e) { r += e; } r",
  "function f() { try { return 'try'; } finally { g = 'fin'; } } f() + g",
  "var n = 0; for (var i = 0; i < 3; i++) { try { if (i == 1) continue; n += 10; } finally { n += 1; } } n",
  "var e = new RangeError('bad'); e.name + ':' + e.message",
  "var r; try { var u; u(); } catch (e) { r = e.name; } r",
  "var r; try { throw new TypeError('t'); } catch (x) { r = x.message + x.name; } r",
  "function thrower() { throw {code: 7}; } var r; try { thrower(); } catch (e) { r = e.code; } r",
  "var e = 'outer'; try { throw 'inner'; } catch (e) { } e",
  "var r = 0; try { r = 1; } catch (e) { r = 2; } r",
  "try { throw 'oops'; } catch (e) { e + '!'; }",
  "try { 'plain'; } finally { 'not this'; }",
  // strings
  "'hello'.charAt(1) + 'hello'.charCodeAt(1) + 'hello'.length",
  "'abcabc'.indexOf('c') + ',' + 'abcabc'.lastIndexOf('c') + ',' + 'abc'.indexOf('z')",
  "'abcdef'.substring(4, 1) + 'abcdef'.slice(-2) + 'abcdef'.slice(1, 3)",
  "'Hello'.toUpperCase() + 'Hello'.toLowerCase()",
  "'a,b,c'.split(',').length",
  "String.fromCharCode(72, 105)",
  "'x'.concat('y', 1, null)",
  "var s = ''; for (var i = 0; i < 10; i++) s += String.fromCharCode(97 + i); s",
  // arrays
  "[1, 2, 3].join('-')",
  "[1, [2, 3]].toString()",
  "var a = [1, 2]; a.push(3, 4); a.length + ':' + a.join()",
  "var a = [1, 2, 3]; a.pop() + a.length * 10",
  "var a = [1, 2, 3]; a.shift() + ':' + a.join()",
  "[1, 2, 3].reverse().join()",
  "[1, 2, 3, 4].slice(1, 3).join()",
  "[1, 2, 3].slice(-2).join()",
  "[3, 1, 2].sort().join()",
  "[10, 9, 1].sort(function(a, b) { return a - b; }).join()",
  "[1].concat([2, 3], 4).join()",
  "var a = []; a[5] = 1; a.length",
  "var a = [1, 2, 3]; a.length = 1; a.join() + a.length",
  "new Array(3).length",
  "new Array(1, 2).length",
  // objects
  "var o = {a: 1}; o.b = 2; o['c'] = 3; o.a + o.b + o.c",
  "var o = {'x y': 1, 5: 2}; o['x y'] + o[5]",
  "var o = {a: 1}; delete o.a; typeof o.a",
  "({}).toString()",
  "var o = new Object(); o.hasOwnProperty('x')",
  "Math.max(1, 3, 2) + Math.min(4, -1) + Math.abs(-5) + Math.floor(2.7) + Math.ceil(2.1)",
  "Math.round(2.5) + Math.round(-2.5) + Math.pow(2, 10) + Math.sqrt(16)",
  "isNaN('abc') + ',' + isFinite('12') + ',' + isFinite(Infinity)",
  "parseInt('42px') + parseInt('-0x1A') + parseInt('z', 36) + parseInt('101', 2)",
  "isNaN(parseInt('abc'))",
  "parseFloat('3.25abc') * 4",
  "(255).toString(16) + (255).toString(2)",
  "(1.005).toFixed(2) + (12).toFixed() + (0.5).toFixed(3)",
  "new Boolean(false) ? 'truthy' : 'falsy'",
  "var b = new Boolean(true); b.toString() + b.valueOf()",
  "eval('1 + 2') + eval(5)",
  "var x = 1; eval('x = 7'); x",
};

struct Deviation
{
  QString source;
  QString expected;
  QString reason;
};

QList<Deviation> readDeviations()
{
  QList<Deviation> list;
  QFile file(QStringLiteral(MORVALEN_TEST_DATA "/deviations.txt"));
  if (!file.open(QIODevice::ReadOnly))
    return list;
  Deviation current;
  QTextStream in(&file);
  while (!in.atEnd()) {
    QString line = in.readLine();
    if (line.startsWith(QLatin1String("program: "))) {
      current = Deviation();
      current.source = line.mid(9);
    } else if (line.startsWith(QLatin1String("expected: "))) {
      current.expected = line.mid(10);
    } else if (line.startsWith(QLatin1String("reason: "))) {
      current.reason = line.mid(8);
      list.append(current);
    }
  }
  return list;
}

// The engine's text for a program: the completion value, or "error: " and the
// error's name.
QString engineText(const QString &source)
{
  std::unique_ptr<ESContext> c(ESContext::createGlobals());
  try {
    ESEvalResult r = c->evaluate(QStringLiteral("case.js"), source);
    if (r.status == ESEvalException) {
      if (r.value.isObject() && c->isInstance(c->errorClass->prototype(), r.value))
        return QStringLiteral("error: ") +
               toString(c.get(), c->getProperty(r.value.object, esAtoms().name));
      return QStringLiteral("error: ") + toString(c.get(), r.value);
    }
    return toString(c.get(), r.value);
  } catch (const ESFatalError &e) {
    return QStringLiteral("fatal: ") + e.message;
  } catch (const ESException &) {
    return QStringLiteral("error: in conversion");
  }
}

} // namespace

TEST(Differential, ProgramsAgreeWithNode)
{
  QStringList programs;
  for (const char *p : agreeing)
    programs.append(QString::fromUtf8(p));
  QString failure;
  QStringList reference = nodeTexts(programs, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure;
  ASSERT_EQ(reference.size(), programs.size());
  for (int i = 0; i < programs.size(); i++)
    EXPECT_EQ(engineText(programs[i]), reference[i]) << "program: " << programs[i];
}

TEST(Differential, DeliberateDeviationsGiveTheirExpectedTexts)
{
  QList<Deviation> deviations = readDeviations();
  ASSERT_GE(deviations.size(), 5) << "deviations.txt missing or short";
  QStringList programs;
  for (const Deviation &d : deviations)
    programs.append(d.source);
  QString failure;
  QStringList reference = nodeTexts(programs, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure;
  for (int i = 0; i < deviations.size(); i++) {
    const Deviation &d = deviations[i];
    EXPECT_EQ(engineText(d.source), d.expected) << "program: " << d.source << " (" << d.reason << ")";
    // A deviation that node shares is no deviation: keep the list honest.
    EXPECT_NE(reference.value(i), d.expected) << "node agrees on: " << d.source;
  }
}

// Number to text in every radix, against node, on generated numbers: random
// bit patterns, integers of every magnitude (1e19 and above among them),
// short decimals and the edges of the exponent form.  Each number's literal
// is written with 17 significant digits, which both readers take to the
// same double.
TEST(Differential, NumbersPrintAsNodePrintsThem)
{
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<double> numbers = {123456789012345680000.0, 1e21, 1e21 - 65536, 999999999999999900000.0, 1e-6, 1e-7,
                                 1.5e-7, 9007199254740992.0, 9007199254740993.0, 18446744073709551616.0, 1e19,
                                 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 0.1, 0.5, 1.0 / 3, 100, 255};
  while (numbers.size() < 700) {
    uint64_t bits = next();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d))
      numbers.push_back(d);
  }
  for (int i = 0; i < 500; ++i) {
    const int digits = 1 + int(next() % 25);
    const double scale = std::pow(10.0, digits);
    numbers.push_back(std::floor(double(next() >> 11) / 9007199254740992.0 * scale) * (next() & 1 ? 1 : -1));
  }
  for (int i = 0; i < 300; ++i)
    numbers.push_back(double(next() % 100000) / std::pow(10.0, int(next() % 12)));
  QString list;
  for (double d : numbers) {
    char literal[40];
    std::snprintf(literal, sizeof literal, "%.17g", d);
    list += (list.isEmpty() ? "" : ",") + QString::fromLatin1(literal);
  }
  // Radix 10 and one other radix for each number, the radixes in turn.
  const QString program = "var a = [" + list +
                          "]; var s = ''; for (var i = 0; i < a.length; i++) s += a[i] + ' ' + (-a[i]) + ' ' + "
                          "a[i].toString(2 + i % 35) + '\\n'; s";
  QString failure;
  const QStringList reference = nodeTexts({program}, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure;
  ASSERT_EQ(reference.size(), 1);
  const QStringList expected = reference[0].split('\n');
  const QStringList got = engineText(program).split('\n');
  ASSERT_EQ(got.size(), expected.size()) << got.value(0).toStdString();
  int differences = 0;
  for (int i = 0; i < expected.size(); ++i)
    if (got[i] != expected[i] && ++differences <= 20)
      ADD_FAILURE() << "radix " << (2 + i % 35) << ": node " << expected[i].toStdString() << ", engine "
                    << got[i].toStdString();
  EXPECT_EQ(differences, 0);
}
