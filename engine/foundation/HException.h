#pragma once

#include <string>

class QString;

// The one failure that every subsystem throws when an operation cannot be
// completed.  It carries a single message text: short, lower case, naming the
// failed operation first ("write timed out", "can't open file /x").
class HException
{
public:
  HException(const char *message);
  HException(const std::string &message);
  HException(const QString &message);
  HException(const HException &other) = default;
  HException &operator=(const HException &other) = default;
  virtual ~HException();

  // The message, as the catch site shows it.
  const char *text() const { return message.c_str(); }

  std::string message;
};

// Thrown to abandon an operation that the user cancelled; carries nothing.
class TolmCancelException
{
};
