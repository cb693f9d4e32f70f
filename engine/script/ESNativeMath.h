#pragma once

#include "ESClass.h"

// The built-in "Math" class.
class ESNativeMath : public ESClass
{
public:
  ESNativeMath() : ESClass("Math") {}
  ~ESNativeMath() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
