#pragma once

#include "ESClass.h"

// The class of activation objects: the variable objects of function calls.
class ESActivation : public ESClass
{
public:
  ESActivation() : ESClass("activation") {}
  ~ESActivation() = default;
};
