#pragma once

#include "ESNativeError.h"

// The error kind "ReferenceError".
class ESNativeReferenceError : public ESNativeError
{
public:
  ESNativeReferenceError() = default;
  ~ESNativeReferenceError() = default;
  ESObject *initialise(ESContext *context) override;
};
