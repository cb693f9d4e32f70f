#pragma once

#include "ESNativeError.h"

// The error kind "EvalError".
class ESNativeEvalError : public ESNativeError
{
public:
  ESNativeEvalError() = default;
  ~ESNativeEvalError() = default;
  ESObject *initialise(ESContext *context) override;
};
