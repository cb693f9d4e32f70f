#pragma once
// Whether an expression changes the program when it is evaluated: an
// assignment (=, +=, <<= ...), an increment or decrement, or a function
// call.  A watch is evaluated at every stop and every timer tick, so such
// an expression is refused there rather than silently run again and again.

#include <QString>

class WatchExpressionCheck
{
public:
  // The first operation with a side effect ("x++" gives "++"), or an empty
  // text when the expression has none.  Text in quotes is skipped.
  static QString sideEffect(const QString &expression);
  static bool hasSideEffects(const QString &expression) { return !sideEffect(expression).isEmpty(); }
};
