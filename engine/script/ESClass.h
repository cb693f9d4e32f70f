#pragma once

#include "ESValue.h"

class ESContext;
class ESObject;

// Descriptor of one native function.
class ESMethodInfo
{
public:
  ESMethodInfo(const char *name, const char *fullName, int length, int flags, int methodIndex,
               const char *help = nullptr);

  ESAtom *name;
  ESAtom *fullName;
  int length;
  int methodIndex;
  int flags;  // 1 on constructor descriptors
  const char *help;
};

// The base of every class through which the engine reaches objects: the
// built-in classes, the global and activation classes and the host classes.
class ESClass
{
public:
  explicit ESClass(const char *className) : className(className) {}

  virtual ESValue get(ESContext *context, ESObject *object, ESAtom *name);
  virtual void put(ESContext *context, ESObject *object, ESAtom *name, const ESValue &value);
  virtual int reservedQuery1() { return 0; }
  virtual int reservedQuery2() { return 0; }
  virtual int reservedQuery3() { return 0; }
  virtual ESValue reservedValue() { return ESValue(); }
  // Native call: the result is written into args[0]; argc is at least the
  // method's length (the caller pads with undefined).
  virtual void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args);
  // Construction: argc is the count as written; null means no object.
  virtual ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args);
  // Binds the class's script object in the global object and returns it.
  virtual ESObject *initialise(ESContext *context);

  // Argument n, or undefined beyond the count.
  static const ESValue &argument(int n, int argc, const ESValue *args);

  const char *className;

  virtual ~ESClass() = default;
};
