#pragma once

#include "ESClass.h"

// The built-in "Object" class.
class ESNativeObject : public ESClass
{
public:
  ESNativeObject() : ESClass("Object") {}
  ~ESNativeObject() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
