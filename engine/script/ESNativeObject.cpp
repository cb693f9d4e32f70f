#include "ESNativeObject.h"

#include "ESContext.h"
#include "ESConversions.h"

namespace {
enum { Constructor = 0, ToString = 2, ToLocaleString = 3, ValueOf = 4, HasOwnProperty = 5, IsPrototypeOf = 6,
       PropertyIsEnumerable = 7 };
}

ESObject *ESNativeObject::initialise(ESContext *c)
{
  ESObject *p = c->objectPrototype;
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("Object", "Object", 1, 1, Constructor), p, this);
  c->addBuiltinMethod(p, ESMethodInfo("toString", "Object.prototype.toString", 0, 0, ToString), this);
  c->addBuiltinMethod(p, ESMethodInfo("toLocaleString", "Object.prototype.toLocaleString", 0, 0, ToLocaleString), this);
  c->addBuiltinMethod(p, ESMethodInfo("valueOf", "Object.prototype.valueOf", 0, 0, ValueOf), this);
  c->addBuiltinMethod(p, ESMethodInfo("hasOwnProperty", "Object.prototype.hasOwnProperty", 1, 0, HasOwnProperty), this);
  c->addBuiltinMethod(p, ESMethodInfo("isPrototypeOf", "Object.prototype.isPrototypeOf", 1, 0, IsPrototypeOf), this);
  c->addBuiltinMethod(p, ESMethodInfo("propertyIsEnumerable", "Object.prototype.propertyIsEnumerable", 1, 0,
                                      PropertyIsEnumerable), this);
  return ctor;
}

void ESNativeObject::call(ESContext *c, ESObject *function, ESObject *self, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Constructor: {
    const ESValue &v = argument(0, argc, args);
    if (v.isUndefined() || v.isNull()) {
      args[0] = ESValue::fromObject(c->newPlainObject());
    } else {
      ESValue o = v;
      toObject(c, o);
      args[0] = o;
    }
    return;
  }
  case ToString:
  case ToLocaleString:
    args[0] = ESValue::fromText(QStringLiteral("[object ") + QString::fromUtf8(self->esClass->className) +
                                QStringLiteral("]"));
    return;
  case ValueOf:
    if (c->isBooleanObject(self) || c->isNumberObject(self) || c->isStringObject(self))
      args[0] = self->value;
    else
      args[0] = ESValue::fromObject(self);
    return;
  case HasOwnProperty:
    args[0] = ESValue::fromBool(self->hasOwnProperty(toAtom(c, argument(0, argc, args))));
    return;
  case IsPrototypeOf:
    args[0] = ESValue::fromBool(c->isInstance(self, argument(0, argc, args)));
    return;
  case PropertyIsEnumerable:
    args[0] = ESValue::fromBool(self->hasOwnEnumerableProperty(toAtom(c, argument(0, argc, args))));
    return;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}

ESObject *ESNativeObject::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  ESValue v = argument(0, argc, args);
  switch (v.tag) {
  case ES_UNDEFINED:
  case ES_NULL:
    return c->newPlainObject();
  case ES_BOOLEAN:
  case ES_NUMBER:
  case ES_STRING:
  case ES_ATOM:
    c->wrapPrimitive(v);
    return v.object;
  case ES_OBJECT:
    return v.object;
  default:
    break;
  }
  c->throwPlainError(QStringLiteral("unknown type in Object constructor"));
}
