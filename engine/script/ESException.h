#pragma once

#include "ESValue.h"

#include <QString>

// A script error: carries the thrown value (normally an error object with its
// message and source position).  Scripts catch it with try/catch; uncaught it
// ends the evaluation with status 4.
class ESException
{
public:
  explicit ESException(const ESValue &value) : value(value) {}
  ESValue value;
};

// An engine failure that scripts cannot catch; the host catches it around the
// evaluation and reports the message.
class ESFatalError
{
public:
  explicit ESFatalError(const QString &message) : message(message) {}
  QString message;
};
