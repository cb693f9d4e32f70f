#include "ESQObject.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"
#include "HException.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

namespace {

const ESHostMethod qobjectMethods[] = {
    {"SetProperty", "ESQObject.prototype.SetProperty", 2, 0, nullptr},
    {"GetProperty", "ESQObject.prototype.GetProperty", 1, 1, nullptr},
};

QMetaProperty findProperty(const QObject *object, const QString &name)
{
  const QMetaObject *meta = object->metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  if (index < 0)
    throw HException(QStringLiteral("unknown property: ") + QString::fromLatin1(name.toLatin1()));
  return meta->property(index);
}

} // namespace

ESQObject::ESQObject() : QObject(nullptr), ESClass(QObject::staticMetaObject.className()) {}

ESObject *ESQObject::scriptInitialise(ESContext *context)
{
  return ESHostObject::define(context, className, qobjectMethods, this);
}

void ESQObject::scriptCall(ESContext *c, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  const int index = function->methodIndex;
  if (index != SetProperty && index != GetProperty) {
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
  const QString name = toString(c, args[0]);
  const QMetaProperty property = findProperty(this, name);
  const QVariant current = property.read(this);
  const int type = current.metaType().id();

  if (index == GetProperty) {
    if (property.isEnumType())
      args[0] = ESValue::fromText(QString::fromLatin1(property.enumerator().valueToKey(current.toInt())));
    else if (type == QMetaType::QStringList)
      args[0] = ESValue::fromText(current.toStringList().join(QLatin1Char('\n')));
    else if (type == QMetaType::Int)
      args[0] = ESValue::fromNumber(current.toInt());
    else if (type == QMetaType::UInt)
      args[0] = ESValue::fromNumber(current.toUInt());
    else if (type == QMetaType::Bool)
      args[0] = ESValue::fromBool(current.toString() == QLatin1String("true"));
    else
      args[0] = ESValue::fromText(current.toString());
    return;
  }

  const ESValue &value = args[1];
  QVariant stored;
  if (property.isEnumType()) {
    const QString text = toString(c, value);
    const QMetaEnum enumerator = property.enumerator();
    const QByteArray key = text.toLatin1();
    const int number = enumerator.keyToValue(key.constData());
    const char *back = enumerator.valueToKey(number);
    if (!back || key != back)
      throw HException(QStringLiteral("invalid enum value: ") + text);
    stored = number;
  } else if (type == QMetaType::QStringList) {
    stored = toString(c, value).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  } else if (type == QMetaType::Int) {
    stored = toInt32(c, value);
  } else if (type == QMetaType::UInt) {
    stored = toUint32(c, value);
  } else if (type == QMetaType::Bool) {
    stored = int(toString(c, value) == QLatin1String("true"));
  } else {
    stored = toString(c, value);
  }
  setProperty(property.name(), stored);
}
