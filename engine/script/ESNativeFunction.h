#pragma once

#include "ESClass.h"

// The built-in "Function" class.
class ESNativeFunction : public ESClass
{
public:
  ESNativeFunction() : ESClass("Function") {}
  ~ESNativeFunction() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
