#pragma once

#include "HIOInterface.h"

// An interface layered over another one; subclasses implement read and
// write on top of inner.
class HTransport : public HIOInterface
{
public:
  HTransport(HIOInterface *inner, bool ownsInner);
  ~HTransport() override;

  HTransport(const HTransport &) = delete;
  HTransport &operator=(const HTransport &) = delete;

protected:
  HIOInterface *inner;
  bool ownsInner;
};
