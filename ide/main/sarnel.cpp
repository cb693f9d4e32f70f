// sarnel: the IDE.
#include "QTxProcess.h"
#include "SarnelArgParse.h"
#include "SarnelStartup.h"
#include "TolmWindow.h"

#include <QDir>
#include <QStringList>

int main(int argc, char **argv)
{
  // The words are kept before Qt sees them: a restart runs these, with
  // paths made absolute, from the directory the IDE started in (a session
  // moves the working directory).
  QStringList words;
  for (int i = 0; i < argc; ++i)
    words << QString::fromLocal8Bit(argv[i]);
  const QString start = QDir::currentPath();
  TolmWindow *window = nullptr;
  const int status = ideMain(argc, argv, &window);
  if (window && window->isRestartRequested())
    runProcess(SarnelArgParse::restartWords(words, start), false, start);
  return status;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, D-Bus, GLib and xcb keep their caches until the process ends,
// and so does the C library's resolver (a name looked up for a download);
// they are not leaks of this program.
extern "C" const char *__lsan_default_suppressions()
{
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libgio-2.0.so\nleak:libxcb\n"
         "leak:__res_context_send\nleak:libresolv.so\n";
}
#endif
