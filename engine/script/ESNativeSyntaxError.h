#pragma once

#include "ESNativeError.h"

// The error kind "SyntaxError".
class ESNativeSyntaxError : public ESNativeError
{
public:
  ESNativeSyntaxError() = default;
  ~ESNativeSyntaxError() = default;
  ESObject *initialise(ESContext *context) override;
};
