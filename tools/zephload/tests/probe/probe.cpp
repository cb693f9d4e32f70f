// Runs the console as zephload's console phase does, for the tests: a
// prompt, lines typed on standard input echoed back as "LINE:<text>", the
// history kept; "quit" ends, "throw" ends with an uncaught exception,
// "hang" waits for a signal, "crash" executes an undefined instruction.  "chars"
// mode reads characters instead; "own" mode has a SIGTERM handler of its
// own, installed before the console, that reports and exits with 3.
#include "TextTargetIOServerTerminal.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

// In a sanitizer build the faults stay the program's, as in a release
// build: the console's handler sees them, then the default action.
extern "C" const char *__asan_default_options()
{
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}

namespace {

void ownHandler(int)
{
  static const char text[] = "\nOWN HANDLER\n";
  (void)!::write(STDOUT_FILENO, text, sizeof text - 1);
  _exit(3);
}

} // namespace

int main(int argc, char **argv)
{
  const bool characters = argc > 1 && std::strcmp(argv[1], "chars") == 0;
  if (argc > 1 && std::strcmp(argv[1], "own") == 0)
    std::signal(SIGTERM, ownHandler);
  TextTargetIOServerTerminal terminal({QString(), QStringLiteral("a")});
  std::printf("interactive=%d\n", terminal.isInteractive() ? 1 : 0);
  std::fflush(stdout);
  terminal.setPrompt(">");
  const int limit = terminal.isInteractive() ? 20000 : 200;
  for (int idle = 0; idle < limit && !terminal.hasEnded(); ++idle) {
    if (characters) {
      // The console loop reads what is typed; the program asks for it.
      terminal.pumpInput();
      if (terminal.charAvailable()) {
        const unsigned short c = terminal.readChar();
        std::printf("CHAR:%d\n", int(c));
        std::fflush(stdout);
        if (c == 'q')
          break;
        idle = 0;
      }
    } else {
      const QString line = terminal.readLine();
      if (!line.isNull()) {
        terminal.printLines({QStringLiteral("LINE:") + line, QString(),
                             QStringLiteral("HISTORY:%1").arg(terminal.historyLines().size())});
        if (line == QLatin1String("quit"))
          break;
        if (line == QLatin1String("throw"))
          throw std::runtime_error("a failing run");
        if (line == QLatin1String("hang"))
          pause();
        if (line == QLatin1String("crash"))
          __builtin_trap();
        idle = 0;
      }
    }
    usleep(1000);
  }
  std::printf("\nEND\n");
  return 0;
}
