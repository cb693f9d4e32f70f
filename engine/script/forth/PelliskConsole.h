// The engine side of the Forth console: it owns one interpreter, takes one
// input line at a time and answers with the text the console shows after
// the input (the output, errors and " OK"), offers the IDE words and
// completes word names. The console window appends what process returns
// to its log and starts the next input with prompt().
#pragma once

#include "AutocompleteInterface.h"
#include "ForthInterpreter.h"
#include "PelliskMessageInterface.h"
#include "ScriptEngine.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class MethodWrapper;
class PelliskIdeInterface;

class PelliskConsole : public PelliskMessageInterface, public ScriptEngine, public AutocompleteInterface
{
public:
  // The setting that keeps the console's input history.
  static const char *const historySetting;

  explicit PelliskConsole(PelliskIdeInterface *ide = nullptr);
  ~PelliskConsole() override;

  // The text the console starts with.
  QString banner() const;
  // Interprets one input line; returns what the console appends after it.
  QString process(const QString &line);
  // The prompt for the next input line: ">" while a definition continues.
  QString prompt() const;

  ForthInterpreter &interpreter() { return *forth; }
  // The error text that ended the last line, empty when it ran to its end.
  const QString &lastError() const { return lastErrorText; }

  void printOutput(const QString &text) override;
  void printError(const QString &text) override;
  void printMessage(const MessageLocation &location, const QString &text) override;

  void addMethod(const QString &name, MethodWrapper *wrapper) override;
  void pushString(const QString &text) override;
  void pushInteger(qint32 value) override;
  QString popString() override;
  qint64 popInteger() override;
  void print(const QString &text) override;

  QStringList completions(const QString &prefix) override;

private:
  void registerIdeWords();

  PelliskIdeInterface *ide;
  std::unique_ptr<ForthInterpreter> forth;
  std::vector<std::unique_ptr<MethodWrapper>> wrappers;
  QString log;
  QString lastErrorText;
};
