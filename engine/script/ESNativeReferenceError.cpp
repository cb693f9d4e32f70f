#include "ESNativeReferenceError.h"

#include "ESObject.h"

ESObject *ESNativeReferenceError::initialise(ESContext *context)
{
  ESObject *result = initialiseKind(context, "ReferenceError", 0);
  initialiseExtension(context);
  return result;
}
