#pragma once

// A call frame of a stopped program.  Debuggers derive their own frames; the
// front end only passes them along.
class Frame
{
public:
  virtual ~Frame();
};
