#include "ESNativeError.h"

#include "ESContext.h"

ESObject *ESNativeError::initialise(ESContext *c)
{
  const ESAtoms &atoms = esAtoms();
  errorPrototype = c->newObject(c->objectPrototype, this);
  errorPrototype->defineOwn(atoms.name, ESValue::fromAtom(internAtom(QStringLiteral("Error"))), ES_DONTENUM);
  errorPrototype->defineOwn(atoms.message, ESValue::fromAtom(internAtom(QString())), ES_DONTENUM);
  errorConstructor = c->defineBuiltinConstructor(ESMethodInfo("Error", "Error", 1, 1, 0), errorPrototype, this);
  initialiseExtension(c);
  return errorConstructor;
}

ESObject *ESNativeError::initialiseKind(ESContext *c, const char *kindName, uint32_t nameFlags)
{
  errorPrototype = c->newObject(c->errorClass->prototype(), this);
  errorPrototype->defineOwn(esAtoms().name, ESValue::fromAtom(internAtom(QString::fromLatin1(kindName))), nameFlags);
  errorConstructor = c->defineBuiltinConstructor(ESMethodInfo(kindName, "Error", 1, 1, 0), errorPrototype, this);
  return errorConstructor;
}

void ESNativeError::initialiseExtension(ESContext *)
{
}

ESObject *ESNativeError::construct(ESContext *c, ESObject *function, int argc, ESValue *args)
{
  if (function->methodIndex != 0)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  // Every kind's objects have the base Error class.
  ESObject *error = c->newObject(errorPrototype, c->errorClass);
  if (argc >= 1 && !args[0].isUndefined())
    error->esClass->put(c, error, esAtoms().message, args[0]);
  return error;
}

void ESNativeError::call(ESContext *c, ESObject *function, ESObject *, int argc, ESValue *args)
{
  if (function->methodIndex != 0)
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  args[0] = ESValue::fromObject(construct(c, function, argc, args));
}
