#include "ESNativeBoolean.h"

#include "ESContext.h"
#include "ESConversions.h"

namespace {
enum { Constructor = 0, ToString = 1, ValueOf = 2 };
}

ESObject *ESNativeBoolean::initialise(ESContext *c)
{
  ESObject *p = c->booleanPrototype;
  p->defineOwn(esAtoms().length, ESValue::fromNumber(1), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("Boolean", "Boolean", 1, 1, Constructor), p, this);
  c->addBuiltinMethod(p, ESMethodInfo("toString", "Boolean.prototype.toString", 0, 0, ToString), this);
  c->addBuiltinMethod(p, ESMethodInfo("valueOf", "Boolean.prototype.valueOf", 0, 0, ValueOf), this);
  return ctor;
}

ESObject *ESNativeBoolean::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  return c->newObject(c->booleanPrototype, this, ESValue::fromBool(toBoolean(argument(0, argc, args))));
}

void ESNativeBoolean::call(ESContext *c, ESObject *function, ESObject *self, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Constructor:
    args[0] = ESValue::fromBool(toBoolean(argument(0, argc, args)));
    return;
  case ToString:
  case ValueOf:
    // Both checks name toString, as the error texts always have.
    if (!c->isBooleanObject(self))
      c->throwTypeError(QStringLiteral("Boolean.prototype.toString called on non-Boolean object"));
    if (function->methodIndex == ToString)
      args[0] = ESValue::fromAtom(internAtom(toBoolean(self->value) ? QStringLiteral("true") : QStringLiteral("false")));
    else
      args[0] = ESValue::fromBool(toBoolean(self->value));
    return;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}
