#pragma once
// The main window's script object "Tolm": Delay(ms) waits while the IDE
// goes on handling its events, SetError(text) ends the running script with
// that error.

#include "ESClass.h"

#include <cstdint>

class TolmScriptObject : public ESClass
{
public:
  enum Method { Delay = 0, SetError = 1 };

  TolmScriptObject() : ESClass("Tolm") {}

  ESObject *initialise(ESContext *context) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  // The wait of Delay in microseconds: 1000 times the milliseconds, in 64
  // bits so that no count above 4294967 ms wraps.
  static uint64_t delayMicroseconds(uint32_t milliseconds) { return uint64_t(milliseconds) * 1000u; }
  // Waits that long, handling events, until done or the script is stopped.
  static void wait(ESContext *context, uint64_t microseconds);
};
