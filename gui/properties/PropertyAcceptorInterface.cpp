#include "PropertyAcceptorInterface.h"

PropertyAcceptorInterface::~PropertyAcceptorInterface() = default;
