#pragma once

#include "MVSysESClass.h"

// zephscript's "MVSys": the system object's methods and exit, which ends the
// program at once with a status.
class ZephScriptMVSysESClass : public MVSysESClass
{
public:
  enum
  {
    Exit = MethodCount
  };

  ESObject *initialise(ESContext *context) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
};

// Flushes standard output at the end of a run: when any of it was lost, says
// so on standard error and turns a status of 0 into 1.
int zephScriptOutputStatus(int status);
