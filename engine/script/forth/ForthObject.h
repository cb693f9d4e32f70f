// Base of every object the Forth interpreter creates while it runs (words,
// code-list elements, labels, control-flow entries). Such objects are never
// freed while their interpreter lives: each registers itself with the
// interpreter that is active in the thread, which frees them all when it is
// destroyed.
#pragma once

#include <vector>

class ForthObject;

class ForthArena
{
public:
  ForthArena();
  ~ForthArena();
  ForthArena(const ForthArena &) = delete;
  ForthArena &operator=(const ForthArena &) = delete;

  static ForthArena *active() { return current; }
  void adopt(ForthObject *object) { objects.push_back(object); }

  // Makes an arena the active one for the lifetime of the scope.
  class Scope
  {
  public:
    explicit Scope(ForthArena *arena) : previous(current) { current = arena; }
    ~Scope() { current = previous; }

  private:
    ForthArena *previous;
  };

private:
  // The active arena of the thread.
  static inline thread_local ForthArena *current = nullptr;
  std::vector<ForthObject *> objects;
};

class ForthObject
{
public:
  ForthObject();
  virtual ~ForthObject();
  ForthObject(const ForthObject &) = delete;
  ForthObject &operator=(const ForthObject &) = delete;
};
