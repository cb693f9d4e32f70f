// Where the Forth interpreter sends program output, errors and messages.
#pragma once

#include "MessageLocation.h"

#include <QString>

class PelliskMessageInterface
{
public:
  virtual ~PelliskMessageInterface() {}
  virtual void printOutput(const QString &text) = 0;
  virtual void printError(const QString &text) = 0;
  virtual void printMessage(const MessageLocation &location, const QString &text) = 0;
};
