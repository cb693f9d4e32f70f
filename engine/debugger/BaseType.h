#pragma once

#include <QString>

// A type named by a cast, by sizeof of a type name or by a declaration.  A
// type owns the types it refers to.
class BaseType
{
public:
  // The C form of the type.
  virtual QString text() const = 0;
  virtual ~BaseType();
};
