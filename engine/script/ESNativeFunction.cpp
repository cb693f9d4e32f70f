#include "ESNativeFunction.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ScriptCompiler.h"

namespace {
enum { Constructor = 0, ToString = 1 };

ESObject *compileFromArguments(ESContext *c, int argc, ESValue *args)
{
  QString parameters;
  QString body;
  if (argc <= 1) {
    body = toString(c, ESClass::argument(0, argc, args));
  } else {
    for (int i = 0; i < argc - 1; i++) {
      if (i > 0)
        parameters += QLatin1Char(',');
      parameters += toString(c, args[i]);
    }
    body = toString(c, args[argc - 1]);
  }
  ScriptCompiler compiler(c);
  return compiler.compileFunction(parameters, body);
}
} // namespace

ESObject *ESNativeFunction::initialise(ESContext *c)
{
  ESObject *p = c->functionPrototype;
  // The prototype's "length" is read-only, so later assignments leave it 1.
  p->defineOwn(esAtoms().length, ESValue::fromNumber(1), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("Function", "Function", 1, 1, Constructor), p, this);
  c->addBuiltinMethod(p, ESMethodInfo("toString", "Function.prototype.toString", 0, 0, ToString), this);
  return ctor;
}

void ESNativeFunction::call(ESContext *c, ESObject *function, ESObject *, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Constructor:
    args[0] = ESValue::fromObject(compileFromArguments(c, argc, args));
    return;
  case ToString:
    args[0] = ESValue::fromAtom(internAtom(QStringLiteral("<<function>>")));
    return;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}

ESObject *ESNativeFunction::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  return compileFromArguments(c, argc, args);
}
