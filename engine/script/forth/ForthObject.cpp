#include "ForthObject.h"

namespace {
thread_local ForthArena *activeArena = nullptr;
}

ForthArena::ForthArena() {}

ForthArena::~ForthArena()
{
  if (activeArena == this)
    activeArena = nullptr;
  // Objects refer to each other only by plain pointers, so the order of
  // deletion does not matter.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    delete *it;
}

ForthArena *ForthArena::active()
{
  return activeArena;
}

ForthArena::Scope::Scope(ForthArena *arena) : previous(activeArena)
{
  activeArena = arena;
}

ForthArena::Scope::~Scope()
{
  activeArena = previous;
}

ForthObject::ForthObject()
{
  if (activeArena)
    activeArena->adopt(this);
}

ForthObject::~ForthObject() {}
