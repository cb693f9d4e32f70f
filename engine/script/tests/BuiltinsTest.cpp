// The built-in classes Object, Function, Array, String, Number, Boolean and Math.
#include "ScriptTestSupport.h"

class Builtins : public ScriptFixture
{
protected:
  void check(const ProgramCase *cases, size_t count)
  {
    for (size_t i = 0; i < count; i++)
      EXPECT_EQ(run(QString::fromLatin1(cases[i].source)), QString::fromLatin1(cases[i].expected)) << cases[i].source;
  }
};

#define CHECK_CASES(cases) check(cases, sizeof(cases) / sizeof(cases[0]))

TEST_F(Builtins, ObjectAndFunction)
{
  const ProgramCase cases[] = {
    {"({}).toString()", "[object Object]"},
    {"Math.toString()", "[object Object]"},
    {"Object.prototype.toString.length", "0"},
    {"var a = []; a.toLocaleString == Array.prototype.toString", "false"},
    {"var f = Object.prototype.toString; var a = [1]; a.t = f; a.t()", "[object Array]"},
    {"var o = {}; o.t = Object.prototype.toString; o.t.length + typeof o.t", "0function"},
    {"Object(null) == Object(null)", "false"},
    {"typeof Object()", "object"},
    {"var o = {}; new Object(o) == o", "true"},
    {"Object(5).valueOf() + 1", "6"},
    {"typeof new Object('s')", "object"},
    {"new Object(true).valueOf()", "true"},
    {"({}).hasOwnProperty('toString') + ':' + Object.prototype.hasOwnProperty('toString')", "false:true"},
    {"[].propertyIsEnumerable('length') + ':' + [].hasOwnProperty('length')", "false:true"},
    {"({a: 1}).propertyIsEnumerable('a')", "true"},
    {"Object.prototype.isPrototypeOf({}) + ':' + ({}).isPrototypeOf({})", "true:false"},
    {"var o = {}; o.isPrototypeOf(o) + ':' + Object.prototype.isPrototypeOf(5)", "false:false"},
    {"var add = Function('a', 'b', 'return a + b'); add(2, 3) + ':' + add.length", "5:2"},
    {"typeof Function()()", "undefined"},
    {"new Function('return 7')()", "7"},
    {"Function('x', 'return function(y) { return x * y; }')(6)(7)", "42"},
    {"var r; try { Function('return (') } catch (e) { r = e.name; } r", "SyntaxError"},
    {"(function() {}).toString() + Math.sin.toString()", "<<function>><<function>>"},
    {"Function.prototype.length", "1"},
    {"Object.length + Function.length + Array.length + String.length + Number.length + Boolean.length + Date.length",
     "6"},
    {"Object.prototype.constructor == Object", "true"},
    {"String.fromCharCode.length + ':' + String.prototype.charAt.length", "0:1"},
    {"delete Object.prototype; typeof Object.prototype", "object"},
  };
  CHECK_CASES(cases);
}

TEST_F(Builtins, Array)
{
  const ProgramCase cases[] = {
    {"var a = new Array(3); a.length + ':' + a.hasOwnProperty('0')", "3:false"},
    {"var r; try { new Array(2.5); } catch (e) { r = e.name + ':' + e.message; } r",
     "RangeError:bad length in array constructor"},
    {"var r; try { new Array(-1); } catch (e) { r = e.message; } r", "bad length in array constructor"},
    {"var r; try { Array(NaN); } catch (e) { r = e.message; } r", "bad length in array constructor"},
    {"var a = new Array('3'); a.length + ':' + a[0]", "1:3"},
    {"var a = []; a[5] = 1; a.length", "6"},
    {"var a = []; a['05'] = 1; a['4294967295'] = 1; a.length", "0"},
    {"var a = [1, 2, 3]; a.length = 1; a.length + ':' + typeof a[1]", "1:undefined"},
    {"var a = [1, 2, 3]; a.length = 10; a.length + ':' + a[2]", "10:3"},
    {"var a = [1, 2]; a.length = 4294967295; a.length = 0; a.length + ':' + typeof a[0]", "0:undefined"},
    {"[1, , 3].toString()", "1,undefined,3"},
    {"[1, , 3].join()", "1,3"},
    {"[null].toString() + '|' + [].toString()", "|"},
    {"[1, null, 3].join('-')", "1-3"},
    {"[null, 2].join('-')", "-2"},
    {"var r; try { Array.prototype.toString.call2 = 1; var o = {t: Array.prototype.toString}; o.t(); } catch (e) { r = e.message; } r",
     "Array.prototype.toString requires an array"},
    {"var o = {length: 2, 0: 'a', 1: 'b', j: Array.prototype.join}; o.j('+')", "a+b"},
    {"[1].concat([2, , 4], 5).join()", "1,2,4,5"},
    {"[1].concat([2, , 4], 5).length", "4"},
    {"var a = []; a.pop() + ':' + a.length + ':' + a.shift()", "undefined:0:undefined"},
    {"var a = [1, 2]; a.push(3) + ':' + a.push() + ':' + a.join()", "3:3:1,2,3"},
    {"var a = [1, 2, 3]; delete a[1]; a.reverse(); a.join() + ':' + a.hasOwnProperty('1')", "3,1:false"},
    {"var a = [1, , 3]; a.reverse(); a.hasOwnProperty('1')", "true"},
    {"var a = [1, 2, 3]; a.reverse() == a", "true"},
    {"[1, 2, 3].slice(-2).join()", "2,3"},
    {"[1, 2, 3].slice(2, 1).length", "0"},
    {"[1, 2, 3, 4, 5].slice(1, -1).join()", "2,3,4"},
    {"[1, , 3].slice(0).length", "3"},
    {"[10, 9, 1].sort().join()", "1,10,9"},
    {"[10, 9, 1].sort(function(a, b) { return a - b; }).join()", "1,9,10"},
    {"[3, undefined, 1, , 2].sort().join()", "1,2,3"},
    {"var a = [3, undefined, 1]; a.sort(); a.length + ':' + typeof a[2]", "3:undefined"},
    {"var r; try { [2, 1].sort(5); } catch (e) { r = e.name + ':' + e.message; } r",
     "Error:Array.prototype.sort argument is not a function"},
    {"[2, 1].sort(undefined).join()", "1,2"},
    {"['b', null, 'a', 'o'].sort().toString()", "a,b,,o"},
    {"var a = []; for (var i = 0; i < 200; i++) a[i] = (i * 37) % 101; a.sort(function(x, y) { return x - y; }); var ok = true; for (var i = 1; i < 200; i++) if (a[i - 1] > a[i]) ok = false; ok",
     "true"},
    {"[5, 1, 4].sort(function(a, b) { return b - a; }).join()", "5,4,1"},
    {"Array.prototype.length + ':' + Array.prototype.toString()", "0:"},
    {"var big = []; big.length = 1e9; var r; try { big.join(); } catch (e) { r = e.name; } r", "RangeError"},
  };
  CHECK_CASES(cases);
}

TEST_F(Builtins, String)
{
  const ProgramCase cases[] = {
    {"var s = new String('abc'); s.length = 10; s.length", "3"},
    {"String.prototype.length", "0"},
    {"String() + ':' + new String().valueOf()", "undefined:undefined"},
    {"String.fromCharCode(72, 105) + String.fromCharCode(65601) + String.fromCharCode().length", "HiA0"},
    {"'abc'.charAt(-1) + '|' + 'abc'.charAt(3) + '|' + 'abc'.charAt(NaN)", "||a"},
    {"isNaN('abc'.charCodeAt(-1)) + ':' + 'abc'.charCodeAt(NaN)", "true:97"},
    {"'abcb'.indexOf('b', 2) + ':' + 'abcb'.indexOf('b', -5) + ':' + 'abcb'.lastIndexOf('b') + ':' + 'abcb'.lastIndexOf('b', 2)",
     "3:1:3:1"},
    {"'abcdef'.slice(-2) + ':' + 'abcdef'.substring(4, 1) + ':' + 'abcdef'.slice(2, -2) + ':' + 'abc'.substring(-5, 99)",
     "ef:bcd:cd:abc"},
    {"'a,,b'.split(',').length + ':' + ''.split(',').length + ':' + 'abc'.split('').join('-')", "2:0:a-b-c"},
    {"'a,b,c'.split(',', 1).length", "3"},
    {"'  a   b '.trim()", "a b"},
    {"typeof 'abc'.match('a') + typeof 'abc'.replace('a', 'b') + typeof 'abc'.search('a')", "undefinedundefinedundefined"},
    {"'ab'.concat('c', 1)", "abc1"},
    {"'Hello'.toUpperCase() + 'Hello'.toLowerCase() + 'x'.toLocaleUpperCase()", "HELLOhelloX"},
    {"('a'.localeCompare('b') < 0) + ':' + 'a'.localeCompare('a') + ':' + ('' .localeCompare('a') < 0)", "true:0:true"},
    {"var r; try { var o = {t: String.prototype.toString}; o.t(); } catch (e) { r = e.message; } r",
     "String.prototype.toString called on non-String object"},
    {"var r; try { var o = {t: String.prototype.valueOf}; o.t(); } catch (e) { r = e.message; } r",
     "String.prototype.valueOf called on non-String object"},
    {"var o = {toString: function() { return 'xyz'; }, c: String.prototype.charAt}; o.c(1)", "y"},
    {"new String('q') + 'r'", "qr"},
  };
  CHECK_CASES(cases);
}

TEST_F(Builtins, NumberBooleanMath)
{
  const ProgramCase cases[] = {
    {"isNaN(Number()) + ':' + Number('12') + ':' + (Number.NaN == Number.NaN)", "true:12:false"},
    {"(255).toString(16) + ':' + (255).toString(2) + ':' + (0.5).toString(2) + ':' + (1 / 3).toString()",
     "ff:11111111:0.1:0.3333333333333333"},
    {"var r; try { (5).toString(1); } catch (e) { r = e.name; } r", "RangeError"},
    {"(5).toString(0)", "5"},
    {"(1.005).toFixed(2) + ':' + (1e21).toFixed(2) + ':' + (2.5).toFixed(20.9).length + ':' + (2.5).toFixed()",
     "1.00:1000000000000000000000.00:22:3"},
    {"var r; try { (1).toFixed(-1); } catch (e) { r = e.message; } r", "fraction digits should 0 through 20"},
    {"var o = {f: Number.prototype.toFixed}; o.f(2)", "nan"},
    {"var r; try { var o = {v: Number.prototype.valueOf}; o.v(); } catch (e) { r = e.message; } r",
     "Number.prototype.valueOf called on non-Number object"},
    {"var r; try { var o = {v: Number.prototype.toString}; o.v(); } catch (e) { r = e.message; } r",
     "Number.prototype.toString called on non-Number object"},
    {"Number.MAX_VALUE + ':' + Number.MIN_VALUE + ':' + Number.NEGATIVE_INFINITY + ':' + Number.POSITIVE_INFINITY",
     "1.7976931348623157e+308:5e-324:-Infinity:Infinity"},
    {"Number.MAX_VALUE = 1; Number.MAX_VALUE > 1", "true"},
    {"Boolean() + ':' + Boolean('x') + ':' + new Boolean(0).valueOf() + ':' + true.length", "false:true:false:1"},
    {"var r; try { var o = {v: Boolean.prototype.valueOf}; o.v(); } catch (e) { r = e.message; } r",
     "Boolean.prototype.toString called on non-Boolean object"},
    {"true.toString() + false.toString()", "truefalse"},
    {"Math.max(1, NaN, 3) + ':' + (1 / Math.max(-0, 0)) + ':' + (1 / Math.min(0, -0)) + ':' + Math.max() + ':' + Math.min()",
     "NaN:Infinity:-Infinity:-Infinity:Infinity"},
    {"Math.round(2.5) + ':' + Math.round(-2.5) + ':' + (1 / Math.round(-0.4)) + ':' + Math.round(0.2)", "3:-2:-Infinity:0"},
    {"(1 / Math.abs(-0)) + ':' + Math.sqrt(-1) + ':' + Math.abs(-3)", "Infinity:NaN:3"},
    {"Math.floor(Math.PI * 1e6) + ':' + Math.floor(Math.E * 1e6) + ':' + Math.floor(Math.SQRT2 * 1e6)",
     "3141592:2718281:1414213"},
    {"Math.pow(2, 0.5) == Math.SQRT2", "true"},
    {"(Math.E == 2.718281828459045) + ':' + (Math.LN10 == 2.302585092994046) + ':' + (Math.LN2 == 0.6931471805599453) + ':' + "
     "(Math.LOG2E == 1.4426950408889634) + ':' + (Math.LOG10E == 0.4342944819032518) + ':' + "
     "(Math.PI == 3.141592653589793) + ':' + (Math.SQRT1_2 == 0.7071067811865476) + ':' + (Math.SQRT2 == 1.4142135623730951)",
     "true:true:true:true:true:true:true:true"},
    {"(Number.MAX_VALUE == 1.7976931348623157e308) + ':' + (Number.MIN_VALUE == 4.9406564584124654e-324) + ':' + "
     "(Number.MIN_VALUE / 2) + ':' + isNaN(Number.NaN)",
     "true:true:0:true"},
    {"var n = 0; for (var k in Number) n++; for (var k in Math) n++; Math.E = 1; delete Math.LN2; delete Number.NaN; "
     "n + ':' + (Math.E > 2) + ':' + (Math.LN2 > 0) + ':' + isNaN(Number.NaN)",
     "0:true:true:true"},
    {"Math.atan2(1, 1) * 4 == Math.PI", "true"},
    {"var ok = true; for (var i = 0; i < 50; i++) { var r = Math.random(); if (r < 0 || r >= 1) ok = false; } ok", "true"},
    {"var r; try { new Math.cos(0); } catch (e) { r = e.name; } r", "TypeError"},
    {"isNaN(Math.sin()) + ':' + Math.cos(0) + ':' + Math.exp(0) + ':' + Math.log(1) + ':' + Math.ceil(-0.5)", "true:1:1:0:0"},
    {"Math.abs.length + Math.max.length + Math.atan2.length", "3"},
  };
  CHECK_CASES(cases);
}
