#pragma once

#include "ESClass.h"

#include <cstdio>

// "WScript" of the command-line runner: Echo writes its text, without a line
// end, to standard output in the locale's encoding.
class WScriptESClass : public ESClass
{
public:
  explicit WScriptESClass(FILE *output = stdout) : ESClass("WScript"), output(output) {}

  ESObject *initialise(ESContext *context) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

private:
  FILE *output;
};
