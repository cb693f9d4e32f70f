#include "PropertyOperations.h"

PropertyOperations::~PropertyOperations() = default;
void PropertyOperations::propertyChanged(PropertyValue *) {}
void PropertyOperations::favoritesChanged(PropertyValue *) {}
