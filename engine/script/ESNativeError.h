#pragma once

#include "ESClass.h"

// The base error class ("Error"); the five error kinds derive from it.
class ESNativeError : public ESClass
{
public:
  ESNativeError() : ESClass("Error") {}
  ~ESNativeError() = default;

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
  // Run last by initialise; does nothing in the engine's kinds.
  virtual void initialiseExtension(ESContext *context);

  ESObject *prototype() const { return errorPrototype; }
  ESObject *constructor() const { return errorConstructor; }

protected:
  // Makes a kind's prototype (inheriting the Error prototype) and constructor.
  ESObject *initialiseKind(ESContext *context, const char *kindName, uint32_t nameFlags);

  ESObject *errorPrototype = nullptr;
  ESObject *errorConstructor = nullptr;
};
