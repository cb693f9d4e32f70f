#include "ESNativeTypeError.h"

#include "ESObject.h"

ESObject *ESNativeTypeError::initialise(ESContext *context)
{
  ESObject *result = initialiseKind(context, "TypeError", 0);
  initialiseExtension(context);
  return result;
}
