#pragma once

#include "ESClass.h"

#include <QObject>

// A host class that is also a Qt object: scripts read and write its Qt
// properties (those of its meta-object and its superclasses) through
// "GetProperty" and "SetProperty".  A base for exposing QObject subclasses.
// Unknown names and enumeration texts that are no key raise HException.
class ESQObject : public QObject, public ESClass
{
public:
  enum Method
  {
    SetProperty = 0,
    GetProperty = 1
  };

  ESQObject();

  virtual ESObject *scriptInitialise(ESContext *context);
  virtual void scriptCall(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args);

  ESObject *initialise(ESContext *context) override { return scriptInitialise(context); }
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override
  {
    scriptCall(context, function, thisObject, argc, args);
  }
};
