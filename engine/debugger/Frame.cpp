#include "Frame.h"

Frame::~Frame() = default;
