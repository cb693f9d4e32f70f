#pragma once

#include "ESValue.h"

#include <QString>

#include <vector>

class ESContext;

// How the "Debug" object reaches the current debugger: its stopped frames
// and the evaluation of a debug expression in one of them.
class DebugEvaluatorInterface
{
public:
  virtual ~DebugEvaluatorInterface() = default;
  // False when no program is being debugged.
  virtual bool hasDebugger() = 0;
  // 0 while the program runs.
  virtual int frameCount() = 0;
  // Evaluates the expression in the frame (0 the innermost), appending the
  // values it delivers, made in the context, to values.  False when the
  // expression does not parse or cannot be evaluated.
  virtual bool evaluate(int frame, const QString &expression, ESContext *context, std::vector<ESValue> &values) = 0;
};
