#pragma once

#include "ScriptQuestionHook.h"

// Asks on the terminal: the question and "[y/n]" on standard error, the
// answer from standard input.  Without a terminal the answer is no.
class TerminalQuestionHook : public ScriptQuestionHook
{
public:
  bool ask(const QString &caption, const QString &text) override;
};
