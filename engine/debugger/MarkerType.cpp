#include "MarkerType.h"

MarkerType::~MarkerType() = default;
