#pragma once

#include "ESClass.h"

class ThreadListInterface;

// "Threads" in the script context of the Threads window: the methods with
// which a thread-listing script fills the window's list.
class ThreadsWindowScriptObjectClass : public ESClass
{
public:
  enum Method
  {
    Clear = 0,
    NewQueue,
    Add,
    SetColumns,
    SetSortByNumber
  };

  ThreadsWindowScriptObjectClass() : ESClass("Object") {}

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  ThreadListInterface *window = nullptr;
  int currentQueue = 0;
  int lastRow = 0;
};

// Binds "Threads" (not enumerated) in the context for the window, adds the
// installation directory to the context's load path and links a new class
// instance, owned by the caller, to the window.
ThreadsWindowScriptObjectClass *defineThreadsObject(ThreadListInterface *window, ESContext *context);
