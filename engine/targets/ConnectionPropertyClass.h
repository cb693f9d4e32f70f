#pragma once

#include "PropertyClass.h"

class TargetInterface;

// The "Connection" property of a target interface: an editable enumeration
// whose choices and default come from the interface it belongs to.
class ConnectionPropertyClass : public PropertyClass
{
public:
  ConnectionPropertyClass(TargetInterface *target, const QString &page);
  ~ConnectionPropertyClass() override;

  // The interface's connection help text (empty when it has none).
  QString connectionDefault() const;
  // The interface's host connections when it offers a choice, else none.
  QStringList enumerates() const override;

  TargetInterface *targetInterface() const { return target; }

private:
  TargetInterface *target;
};
