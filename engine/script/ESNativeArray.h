#pragma once

#include "ESClass.h"

// The built-in "Array" class.
class ESNativeArray : public ESClass
{
public:
  ESNativeArray() : ESClass("Array") {}
  ~ESNativeArray() = default;
  void put(ESContext *context, ESObject *object, ESAtom *name, const ESValue &value) override;
  // True when the name is an array index; the index is stored.
  static bool isArrayIndex(const ESAtom *name, uint32_t &index);
  // Stores element i of an array as put does: in the dense storage unless
  // the index is far past its end, then "length" follows.
  static void putIndex(ESContext *context, ESObject *array, uint32_t index, const ESValue &value);
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
