#pragma once

#include "BaseType.h"

// A pointer to another type, which it owns.
class PointerType : public BaseType
{
public:
  explicit PointerType(BaseType *target);
  ~PointerType() override;
  PointerType(const PointerType &) = delete;
  PointerType &operator=(const PointerType &) = delete;

  QString text() const override;
  BaseType *target() const { return m_target; }

private:
  BaseType *m_target;
};
