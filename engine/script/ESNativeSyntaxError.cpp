#include "ESNativeSyntaxError.h"

#include "ESObject.h"

ESObject *ESNativeSyntaxError::initialise(ESContext *context)
{
  ESObject *result = initialiseKind(context, "SyntaxError", 0);
  initialiseExtension(context);
  return result;
}
