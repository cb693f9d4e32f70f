#include "CountedItem.h"

CountedItem::~CountedItem() = default;
