#pragma once

#include "ESValue.h"

#include <QByteArray>
#include <QString>

class ESClass;
class ESContext;
class ESObject;

// One row of a host object's method table.
struct ESHostMethod
{
  const char *name;
  const char *fullName;
  int length;
  int index;
  const char *help;  // null when the method has none
};

// What the host objects share: their plain object in the global object (not
// enumerated), their method tables, and the argument conversions of paths.
class ESHostObject
{
public:
  // A plain object (Object prototype) stored in the global object under the
  // name, flagged not to be enumerated.
  static ESObject *bindGlobal(ESContext *context, const char *name);
  // Adds every method of the table to the object, each calling hostClass.
  static void addMethods(ESContext *context, ESObject *object, const ESHostMethod *methods, int count,
                         ESClass *hostClass);
  template <int N>
  static void addMethods(ESContext *context, ESObject *object, const ESHostMethod (&methods)[N], ESClass *hostClass)
  {
    addMethods(context, object, methods, N, hostClass);
  }
  // bindGlobal, then addMethods on the new object.
  template <int N>
  static ESObject *define(ESContext *context, const char *name, const ESHostMethod (&methods)[N], ESClass *hostClass)
  {
    ESObject *object = bindGlobal(context, name);
    addMethods(context, object, methods, N, hostClass);
    return object;
  }
  // A flag whose default is true: true when undefined, else the value's
  // truth.
  static bool flagArgument(const ESValue &value);
  // A path argument in the file system's encoding.
  static QByteArray pathArgument(ESContext *context, const ESValue &value);
};
