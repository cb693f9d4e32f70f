#include "TerminalQuestionHook.h"

#include <cstdio>
#include <unistd.h>

bool TerminalQuestionHook::ask(const QString &, const QString &text)
{
  if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO))
    return false;
  std::fflush(stdout);
  for (;;) {
    std::fprintf(stderr, "%s [y/n] ", text.toLocal8Bit().constData());
    std::fflush(stderr);
    char line[256];
    if (!std::fgets(line, sizeof line, stdin))
      return false;
    const char c = line[0];
    if (c == 'y' || c == 'Y')
      return true;
    if (c == 'n' || c == 'N')
      return false;
  }
}
