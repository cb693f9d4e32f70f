#pragma once

#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeError.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

// A context with the built-in globals, for running small programs.
class ScriptFixture : public ::testing::Test
{
protected:
  void SetUp() override { context.reset(ESContext::createGlobals()); }

  ESEvalResult evaluate(const QString &source, const QString &file = QStringLiteral("test.js"))
  {
    return context->evaluate(file, source);
  }

  // The completion value as text, or "error: " and the error's text.
  QString run(const QString &source)
  {
    ESEvalResult r = evaluate(source);
    if (r.status == ESEvalException)
      return QStringLiteral("error: ") + errorText(r.value);
    if (r.status == ESEvalStopped)
      return QStringLiteral("stopped");
    return toString(context.get(), r.value);
  }

  // name: message of an error object, or the thrown value's text.
  QString errorText(const ESValue &value)
  {
    ESContext *c = context.get();
    if (value.isObject() && c->isInstance(c->errorClass->prototype(), value))
      return toString(c, property(value, "name")) + QStringLiteral(": ") + toString(c, property(value, "message"));
    return toString(c, value);
  }

  ESValue property(const ESValue &object, const char *name)
  {
    if (!object.isObject())
      return ESValue();
    return context->getProperty(object.object, internAtom(QString::fromLatin1(name)));
  }

  QString propertyText(const ESValue &object, const char *name)
  {
    ESValue v = property(object, name);
    return v.isUndefined() ? QStringLiteral("<absent>") : toString(context.get(), v);
  }

  std::unique_ptr<ESContext> context;
};

// One program and the text its completion value must print as.
struct ProgramCase
{
  const char *source;
  const char *expected;
};

inline std::ostream &operator<<(std::ostream &os, const ProgramCase &c)
{
  return os << c.source;
}

inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
  return os << s.toStdString();
}

inline void PrintTo(const QString &s, std::ostream *os)
{
  *os << '"' << s.toStdString() << '"';
}
