#include "WScriptESClass.h"

#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"

namespace {
const ESHostMethod wscriptMethods[] = {{"Echo", "WScript.prototype.Echo", 1, 0, nullptr}};
}

ESObject *WScriptESClass::initialise(ESContext *context)
{
  return ESHostObject::define(context, className, wscriptMethods, this);
}

void WScriptESClass::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  if (function->methodIndex != 0) {
    ESClass::call(context, function, thisObject, argc, args);
    return;
  }
  const QByteArray text = toString(context, args[0]).toLocal8Bit();
  std::fwrite(text.constData(), 1, size_t(text.size()), output);
  args[0] = ESValue();
}
