#pragma once

#include "ESClass.h"

// The built-in "String" class.
class ESNativeString : public ESClass
{
public:
  ESNativeString() : ESClass("String") {}
  ~ESNativeString() = default;
  ESValue get(ESContext *context, ESObject *object, ESAtom *name) override;
  void put(ESContext *context, ESObject *object, ESAtom *name, const ESValue &value) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
