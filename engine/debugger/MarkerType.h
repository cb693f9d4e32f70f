#pragma once

#include <QString>

class ExpressionValue;

// Where a variable of the target lives.  Marker values (ExpressionValue of
// kind Marker) point to one; the creator of a marker owns it.
class MarkerType
{
public:
  virtual ~MarkerType();

  // The location as text; extraOffset is a byte count added to the shown
  // address.
  virtual QString text(int extraOffset) const = 0;
  // The variable's current value.
  virtual ExpressionValue value() = 0;
  virtual bool equals(const MarkerType *other) const = 0;
  // A strict order used to sort variables by location.
  virtual bool lessThan(const MarkerType *other) const = 0;
  // Makes the marker designate the named register.
  virtual void setRegister(const QString &registerName) = 0;
};
