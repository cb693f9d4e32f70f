#include "ESNativeRangeError.h"

#include "ESObject.h"

ESObject *ESNativeRangeError::initialise(ESContext *context)
{
  ESObject *result = initialiseKind(context, "RangeError", 0);
  initialiseExtension(context);
  return result;
}
