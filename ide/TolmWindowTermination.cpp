// SIGTERM and SIGHUP (a logout, a kill, a closed terminal) end the IDE
// promptly, without asking anything.  The handler only writes to a pipe;
// the window reads it in the event loop, saves what a quit saves (the
// session and the settings) and leaves the loop.

#include "EditorFields.h"
#include "HException.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <functional>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
QSocketNotifier *notifier = nullptr;
QPointer<TolmWindow> target;
std::function<void()> quitAction;
const int handledSignals[] = {SIGTERM, SIGHUP};

extern "C" void onTerminationSignal(int number)
{
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  if (pipeEnds[1] >= 0)
    [[maybe_unused]] ssize_t written = write(pipeEnds[1], &byte, 1);
  errno = saved;
}

void onReadable()
{
  unsigned char byte = 0;
  while (read(pipeEnds[0], &byte, 1) > 0) {
  }
  if (target)
    target->saveForTermination();
  if (quitAction)
    quitAction();
  else
    // Not quit(): that first asks every window to close, and the main
    // window's close asks about unsaved edits, which nobody may be there
    // to answer; what a quit saves has been saved above.
    QApplication::exit(0);
}

} // namespace

void TolmWindow::installTerminationSignals(TolmWindow *window, const std::function<void()> &quit)
{
  target = window;
  quitAction = quit;
  if (pipeEnds[0] < 0) {
    if (pipe(pipeEnds) != 0) {
      pipeEnds[0] = pipeEnds[1] = -1;
      return;
    }
    for (int end : pipeEnds) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { onReadable(); });
  }
  for (int number : handledSignals) {
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
  }
}

void TolmWindow::uninstallTerminationSignals()
{
  for (int number : handledSignals)
    std::signal(number, SIG_DFL);
  target = nullptr;
  quitAction = nullptr;
  delete notifier;
  notifier = nullptr;
  for (int &end : pipeEnds) {
    if (end >= 0)
      ::close(end);
    end = -1;
  }
}

void TolmWindow::saveForTermination()
{
  // Nothing here may stop the quit: a failure to save is reported on
  // standard error only, since nobody may be there to answer.
  try {
    storeSplitterStates();
    const QString solution = editorFields()->solutionPath;
    if (isSolutionLoaded() && !solution.isEmpty() && !writeSessionFile(sessionObjects(), sessionFilePath(solution)))
      qWarning("sarnel: cannot save the session file %s", qPrintable(sessionFilePath(solution)));
    saveSettings();
  } catch (const HException &e) {
    qWarning("sarnel: cannot save before ending: %s", e.text());
  } catch (...) {
    qWarning("sarnel: cannot save before ending");
  }
}
