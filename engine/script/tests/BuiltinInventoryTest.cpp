// Every method of every built-in class is there, with its length, and is
// neither enumerated nor able to be made another length.
#include "ScriptTestSupport.h"

namespace {
struct Holder
{
  const char *holder;
  const char *methods;  // name:length pairs
};

const Holder holders[] = {
  {"Object.prototype", "toString:0 toLocaleString:0 valueOf:0 hasOwnProperty:1 isPrototypeOf:1 propertyIsEnumerable:1"},
  {"Function.prototype", "toString:0"},
  {"Array.prototype", "toString:0 toLocaleString:0 concat:0 join:1 pop:0 push:0 reverse:0 shift:0 slice:2 sort:1"},
  {"String", "fromCharCode:0"},
  {"String.prototype",
   "toString:0 valueOf:0 charAt:1 charCodeAt:1 concat:0 indexOf:2 lastIndexOf:2 localeCompare:1 match:1 replace:2 "
   "search:1 slice:2 split:2 substring:2 toLowerCase:0 toLocaleLowerCase:0 toUpperCase:0 toLocaleUpperCase:0 trim:0"},
  {"Number.prototype", "toString:1 toFixed:1 valueOf:0"},
  {"Boolean.prototype", "toString:0 valueOf:0"},
  {"Math", "abs:1 acos:1 asin:1 atan:1 atan2:2 ceil:1 cos:1 exp:1 floor:1 log:1 max:0 min:0 pow:2 random:0 round:1 "
           "sin:1 sqrt:1 tan:1"},
  {"Date.prototype",
   "toString:0 toDateString:0 toTimeString:0 toLocaleString:0 toLocaleDateString:0 toLocaleTimeString:0 valueOf:0 "
   "getTime:0 getFullYear:0 getUTCFullYear:0 getMonth:0 getUTCMonth:0 getDate:0 getUTCDate:0 getDay:0 getUTCDay:0 "
   "getHours:0 getUTCHours:0 getMinutes:0 getUTCMinutes:0 getSeconds:0 getUTCSeconds:0 getMilliseconds:0 "
   "getUTCMilliseconds:0 getTimezoneOffset:0 setTime:1 setMilliseconds:1 setUTCMilliseconds:1 setSeconds:2 "
   "setUTCSeconds:2 setMinutes:2 setUTCMinutes:3 setHours:4 setUTCHours:4 setDate:1 setUTCDate:1 setMonth:2 "
   "setUTCMonth:2 setFullYear:3 setUTCFullYear:3 toUTCString:0"},
  {"this", "eval:1 parseInt:2 parseFloat:1 isNaN:1 isFinite:1 load:1"},
  {"this", "Object:1 Function:1 Array:0 String:1 Number:1 Boolean:1 Date:1 Error:1 EvalError:1 RangeError:1 "
           "ReferenceError:1 SyntaxError:1 TypeError:1"},
};
} // namespace

class BuiltinInventory : public ScriptFixture
{
};

TEST_F(BuiltinInventory, MethodsAndLengths)
{
  int methods = 0;
  for (const Holder &h : holders) {
    for (const QString &pair : QString::fromLatin1(h.methods).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      QString name = pair.section(QLatin1Char(':'), 0, 0);
      QString length = pair.section(QLatin1Char(':'), 1, 1);
      QString program = QStringLiteral("var h = %1; var f = h.%2; typeof f + ':' + f.length").arg(QLatin1String(h.holder), name);
      EXPECT_EQ(run(program), QStringLiteral("function:") + length) << h.holder << "." << name;
      methods++;
    }
  }
  EXPECT_EQ(methods, 120);
  // Built-in methods are not enumerated; their lengths are read-only.
  const ProgramCase cases[] = {
    {"var n = 0; for (var k in Array.prototype) n++; for (var k in Math) n++; for (var k in String.prototype) n++; n", "0"},
    {"Array.prototype.join.length = 9; delete Array.prototype.join.length; Array.prototype.join.length", "1"},
    {"var n = ''; for (var k in this) if (k == 'Math' || k == 'Object' || k == 'NaN') n += k; n", "NaN"},
    {"Math.PI = 3; delete Math.PI; Math.PI > 3.14", "true"},
    {"Array.prototype = 5; typeof Array.prototype", "object"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}
