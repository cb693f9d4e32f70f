#include "ESHostObject.h"

#include "ESClass.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeObject.h"
#include "ESObject.h"

#include <QFile>

ESObject *ESHostObject::bindGlobal(ESContext *context, const char *name)
{
  ESObject *object = context->newObject(context->objectPrototype, context->objectClass);
  context->globalObject->defineOwn(internAtom(QString::fromUtf8(name)), ESValue::fromObject(object), ES_DONTENUM);
  return object;
}

void ESHostObject::addMethods(ESContext *context, ESObject *object, const ESHostMethod *methods, int count,
                              ESClass *hostClass)
{
  for (int i = 0; i < count; i++) {
    const ESHostMethod &m = methods[i];
    context->addMethod(object, ESMethodInfo(m.name, m.fullName, m.length, 0, m.index, m.help),
                       context->functionPrototype, hostClass);
  }
}

QByteArray ESHostObject::pathArgument(ESContext *context, const ESValue &value)
{
  return QFile::encodeName(toString(context, value));
}

bool ESHostObject::flagArgument(const ESValue &value)
{
  return value.isUndefined() || toBoolean(value);
}
