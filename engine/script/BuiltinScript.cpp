#include "BuiltinScript.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"
#include "ScriptTextSink.h"

namespace {
const ESHostMethod scriptMethods[] = {
    {"Echo", "Script.prototype.Echo", 0, 1, "<b>WScript.Echo(s)</b> echos string <i>s</i> to the output terminal."}};
}

ESObject *BuiltinScript::defineScriptObject(ESContext *context, const QStringList &strings)
{
  ESObject *object = ESHostObject::define(context, "Script", scriptMethods, this);
  context->globalObject->defineOwn(internAtom(QStringLiteral("WScript")), ESValue::fromObject(object), ES_DONTENUM);
  ESValue array = context->stringArrayValue(strings);
  arguments = array.object;
  // Kept by this class too: the collector leaves it while the context lives.
  context->pin(arguments);
  context->putProperty(object, internAtom(QStringLiteral("Arguments")), array);
  return object;
}

void BuiltinScript::call(ESContext *context, ESObject *function, ESObject *, int, ESValue *args)
{
  if (function->methodIndex != 1)
    context->throwPlainError(QStringLiteral("bad signature in BuiltinScript::call"));
  const QString text = toString(context, args[0]);
  args[0] = ESValue();
  if (!sink)
    return;
  for (const QString &line : text.split(QLatin1Char('\n')))
    sink->appendLine(line);
}
