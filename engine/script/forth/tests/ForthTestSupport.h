// Runs Forth text through a fresh interpreter and captures what it writes.
#pragma once

#include "ForthInterpreter.h"
#include "PelliskMessageInterface.h"
#include "Source.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString &s, std::ostream *os)
{
  *os << '"' << s.toStdString() << '"';
}

class CapturingMessages : public PelliskMessageInterface
{
public:
  void printOutput(const QString &text) override { output += text; }
  void printError(const QString &text) override
  {
    output += text + QLatin1Char('\n');
    errors.append(text);
  }
  void printMessage(const MessageLocation &, const QString &text) override { messages.append(text); }
  QString output;
  QStringList errors;
  QStringList messages;
};

class ForthRun
{
public:
  ForthRun() : forth(new ForthInterpreter)
  {
    forth->messages = &messages;
    forth->registerWords();
  }

  // Interprets the text line by line, as the console would.
  QString run(const QString &text)
  {
    messages.output.clear();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
      StringSource source(line.toLatin1());
      forth->source = &source;
      lastError = forth->interpret();
      forth->source = nullptr;
    }
    return messages.output;
  }

  // The data stack, bottom first, in display form.
  QString stack() const
  {
    QStringList items;
    for (int i = 0; i < forth->dataStack.depth(); i++)
      items.append(forth->dataStack.at(i).text());
    return items.join(QLatin1Char(' '));
  }

  CapturingMessages messages;
  std::unique_ptr<ForthInterpreter> forth;
  QString lastError;
};
