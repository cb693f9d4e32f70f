#include "BaseType.h"

BaseType::~BaseType() = default;
