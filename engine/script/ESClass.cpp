#include "ESClass.h"

#include "ESContext.h"
#include "ESNativeObject.h"
#include "ESObject.h"

ESMethodInfo::ESMethodInfo(const char *name, const char *fullName, int length, int flags, int methodIndex,
                           const char *help)
  : name(internAtom(QString::fromUtf8(name))),
    fullName(internAtom(QString::fromUtf8(fullName))),
    length(length),
    methodIndex(methodIndex),
    flags(flags),
    help(help)
{
}

ESValue ESClass::get(ESContext *, ESObject *object, ESAtom *name)
{
  const ESValue *v = object->findValue(name);
  return v ? *v : ESValue();
}

void ESClass::put(ESContext *, ESObject *object, ESAtom *name, const ESValue &value)
{
  if (name->arrayIndex >= 0 && object->ownElement(uint32_t(name->arrayIndex))) {
    object->elements[size_t(name->arrayIndex)] = value;
    return;
  }
  int i = object->findOwn(name);
  if (i >= 0) {
    ESProperty &p = object->properties[size_t(i)];
    if (!(p.flags & ES_READONLY))
      p.value = value;
    return;
  }
  object->append(name, 0, value);
}

void ESClass::call(ESContext *, ESObject *, ESObject *, int, ESValue *args)
{
  args[0] = ESValue();
}

ESObject *ESClass::construct(ESContext *, ESObject *, int, ESValue *)
{
  return nullptr;
}

ESObject *ESClass::initialise(ESContext *context)
{
  ESObject *object = context->newObject(context->objectPrototype, context->objectClass);
  ESObject *global = context->globalObject;
  global->esClass->put(context, global, internAtom(QString::fromUtf8(className)), ESValue::fromObject(object));
  return object;
}

const ESValue &ESClass::argument(int n, int argc, const ESValue *args)
{
  return n < argc ? args[n] : esUndefined;
}
