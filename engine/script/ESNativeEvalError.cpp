#include "ESNativeEvalError.h"

#include "ESObject.h"

ESObject *ESNativeEvalError::initialise(ESContext *context)
{
  ESObject *result = initialiseKind(context, "EvalError", ES_DONTENUM | ES_DONTDELETE);
  initialiseExtension(context);
  return result;
}
