#pragma once

#include "ESClass.h"

// The built-in "Boolean" class.
class ESNativeBoolean : public ESClass
{
public:
  ESNativeBoolean() : ESClass("Boolean") {}
  ~ESNativeBoolean() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
