#include "DebugObjectEvaluator.h"

#include "EvaluationContext.h"
#include "HException.h"
#include "JavaScriptVariableView.h"
#include "SymbolicDebuggerInterface.h"

DebugObjectEvaluator::DebugObjectEvaluator(DebuggerSource currentDebugger) : currentDebugger(std::move(currentDebugger))
{
}

bool DebugObjectEvaluator::hasDebugger()
{
  return currentDebugger && currentDebugger();
}

int DebugObjectEvaluator::frameCount()
{
  SymbolicDebuggerInterface *debugger = currentDebugger ? currentDebugger() : nullptr;
  return debugger ? debugger->frameCount() : 0;
}

bool DebugObjectEvaluator::evaluate(int frameIndex, const QString &expression, ESContext *context,
                                    std::vector<ESValue> &values)
{
  SymbolicDebuggerInterface *debugger = currentDebugger ? currentDebugger() : nullptr;
  if (!debugger || !context || frameIndex < 0 || frameIndex >= debugger->frameCount())
    return false;
  // The frame's program counter scopes the names.
  EvaluationContext where;
  where.text = expression;
  where.frame = debugger->frame(frameIndex);
  if (!where.frame)
    return false;
  JavaScriptVariableView view(context);
  try {
    if (!debugger->evaluateInto(where, expression, expression, &view))
      return false;
  } catch (const HException &) {
    // Evaluation errors and unreadable target memory alike.
    return false;
  }
  const ESValue result = view.result();
  if (!result.isUndefined())
    values.push_back(result);
  return true;
}
