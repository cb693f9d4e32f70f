#pragma once
// What a window that shows a property grid wants to hear of it: a value set
// or reset through the grid, and a change of the favourites.

class PropertyValue;

class PropertyOperations
{
public:
  virtual ~PropertyOperations();
  virtual void propertyChanged(PropertyValue *value);
  virtual void favoritesChanged(PropertyValue *value);
};
