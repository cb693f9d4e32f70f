#pragma once

#include "ESClass.h"

// The built-in "Number" class.
class ESNativeNumber : public ESClass
{
public:
  ESNativeNumber() : ESClass("Number") {}
  ~ESNativeNumber() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
