#pragma once

#include "ESClass.h"

#include <vector>

class DebugEvaluatorInterface;

// The IDE's class of the "Debug" object: evaluate asks the current debugger
// for the value of a debug expression; every other method raises "Not
// supported".
class DebugScriptObjectClass : public ESClass
{
public:
  enum
  {
    Evaluate = 12
  };

  explicit DebugScriptObjectClass(DebugEvaluatorInterface *evaluator = nullptr)
    : ESClass("Object"), evaluator(evaluator)
  {
  }

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  void setEvaluator(DebugEvaluatorInterface *debugEvaluator) { evaluator = debugEvaluator; }

private:
  ESValue evaluate(ESContext *context, const ESValue &expression);

  DebugEvaluatorInterface *evaluator;
  // The values the last evaluation delivered.
  std::vector<ESValue> collected;
};
