// The generic interface through which IDE operations are offered to a
// script engine as named methods that exchange values with its stack.
#pragma once

#include <QString>

class MethodWrapper;

class ScriptEngine
{
public:
  virtual ~ScriptEngine() {}
  virtual void addMethod(const QString &name, MethodWrapper *wrapper) = 0;
  virtual void pushString(const QString &text) = 0;
  virtual void pushInteger(qint32 value) = 0;
  virtual QString popString() = 0;
  virtual qint64 popInteger() = 0;
  virtual void print(const QString &text) = 0;
};
