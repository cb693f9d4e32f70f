#pragma once
// How far a listing of the call stack goes: as a debugger's backtrace, the
// program's frames end at main, the frames of the start-up code that
// called it (the reset handler, the C library's start) shown only when
// asked for.  Shared by the IDE's call stack window and the loader's where.

class SymbolicDebuggerInterface;

class CallStackExtent
{
public:
  // The number of the debugger's frames to list, innermost first: up to
  // and with the first frame of main, or every frame past main too (and
  // every frame when no frame is main's).
  static int frameCount(SymbolicDebuggerInterface *debugger, bool pastMain);
};
