#include "ZephScriptMVSysESClass.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"

#include <cstdio>
#include <unistd.h>

namespace {
const ESHostMethod exitMethod[] = {
    {"exit", "MVSys.prototype.exit", 1, ZephScriptMVSysESClass::Exit,
     "<b>MVSys.exit(status)</b> terminates ZephScript with exit code <i>status</i>."}};
}

ESObject *ZephScriptMVSysESClass::initialise(ESContext *context)
{
  ESObject *object = MVSysESClass::initialise(context);
  ESHostObject::addMethods(context, object, exitMethod, this);
  return object;
}

void ZephScriptMVSysESClass::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                  ESValue *args)
{
  if (function->methodIndex != Exit) {
    MVSysESClass::call(context, function, thisObject, argc, args);
    return;
  }
  const int status = int(toUint32(context, args[0]) & 0xFF);
  // Text the script wrote reaches its pipe or file; nothing else of the
  // run (later files, the script text, clean-up) happens.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}
