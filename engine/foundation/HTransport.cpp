#include "HTransport.h"

HTransport::HTransport(HIOInterface *inner, bool ownsInner) : inner(inner), ownsInner(ownsInner)
{
}

HTransport::~HTransport()
{
  if (ownsInner && inner)
    delete inner;
}
