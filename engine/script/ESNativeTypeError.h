#pragma once

#include "ESNativeError.h"

// The error kind "TypeError".
class ESNativeTypeError : public ESNativeError
{
public:
  ESNativeTypeError() = default;
  ~ESNativeTypeError() = default;
  ESObject *initialise(ESContext *context) override;
};
