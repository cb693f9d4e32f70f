#pragma once
// A widget that edits one property value and stores its state into the
// value only when asked (when the dialog that holds it is confirmed).

class PropertyValue;

class PropertyAcceptorInterface
{
public:
  explicit PropertyAcceptorInterface(PropertyValue *value) : value_(value) {}
  virtual ~PropertyAcceptorInterface();
  virtual void apply() = 0;
  PropertyValue *acceptedValue() const { return value_; }

protected:
  PropertyValue *value_;
};
