#include "ZephScriptMVSysESClass.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int zephScriptOutputStatus(int status)
{
  // Output that never reached its file (a full disk, /dev/full) is a failed
  // run, whatever the script said.
  errno = 0;
  const int error = std::fflush(stdout) != 0 ? errno : 0;
  if (error || std::ferror(stdout)) {
    std::fprintf(stderr, "error: cannot write standard output: %s\n", error ? std::strerror(error) : "write failed");
    if (status == 0)
      status = 1;
  }
  std::fflush(stderr);
  return status;
}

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
  _exit(zephScriptOutputStatus(status));
}
