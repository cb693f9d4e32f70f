#pragma once

#include "ESNativeError.h"

// The error kind "RangeError".
class ESNativeRangeError : public ESNativeError
{
public:
  ESNativeRangeError() = default;
  ~ESNativeRangeError() = default;
  ESObject *initialise(ESContext *context) override;
};
