#pragma once

#include "BaseType.h"

// A type known to the symbol source by name ("struct point", "Foo<int>").
class UserType : public BaseType
{
public:
  explicit UserType(const QString &name);
  QString text() const override;

  const QString &name() const { return m_name; }

private:
  QString m_name;
};
