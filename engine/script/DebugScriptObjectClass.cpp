#include "DebugScriptObjectClass.h"

#include "DebugEvaluatorInterface.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESObject.h"

void DebugScriptObjectClass::call(ESContext *context, ESObject *function, ESObject *, int, ESValue *args)
{
  if (function->methodIndex != Evaluate)
    context->throwPlainError(QStringLiteral("Not supported"));
  args[0] = evaluate(context, args[0]);
}

ESValue DebugScriptObjectClass::evaluate(ESContext *context, const ESValue &expression)
{
  const QString text = toString(context, expression);
  collected.clear();
  if (!evaluator || !evaluator->hasDebugger() || evaluator->frameCount() == 0)
    return ESValue();
  const bool ok = evaluator->evaluate(0, text, context, collected);
  ESValue result = ok && !collected.empty() ? collected.front() : ESValue();
  collected.clear();
  return result;
}
