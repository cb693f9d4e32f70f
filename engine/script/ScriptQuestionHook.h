#pragma once

#include <QString>

// Asks the user a yes/no question for a script.  The window layer answers it
// with a message box, a command-line program on its terminal.
class ScriptQuestionHook
{
public:
  virtual ~ScriptQuestionHook() = default;
  // True for yes.
  virtual bool ask(const QString &caption, const QString &text) = 0;
};
