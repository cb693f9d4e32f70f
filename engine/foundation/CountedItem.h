#pragma once

#include <QString>

// What a list row tells countLabel: how many matches it holds, how many
// items, and what kind of item it is.
class CountedItem
{
public:
  virtual ~CountedItem();
  virtual int matchCount() const = 0;
  virtual int count() const = 0;
  virtual QString kindName() const = 0;
};
