#include "ForthObject.h"

ForthArena::ForthArena() {}

ForthArena::~ForthArena()
{
  if (current == this)
    current = nullptr;
  // Objects refer to each other only by plain pointers, so the order of
  // deletion does not matter.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    delete *it;
}

ForthObject::ForthObject()
{
  if (ForthArena *arena = ForthArena::active())
    arena->adopt(this);
}

ForthObject::~ForthObject() {}
