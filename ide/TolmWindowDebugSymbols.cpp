// The symbol browser during a debug session: it lists the programs the
// debugger has loaded (the project's executable and any loaded later),
// and lets go of them before the debugger releases them.
#include "TolmWindow.h"

#include "SymbolicDebuggerInterface.h"
#include "SymbolsWindow.h"
#include "TolmDebugSession.h"

#include <QFileInfo>

void TolmWindow::attachSymbolBrowserToDebugger()
{
  SymbolsWindow *symbols = findChild<SymbolsWindow *>();
  if (!symbols)
    return;
  symbols->setDebuggerObjectFileProvider([this]() -> SymbolsWindow::ObjectFiles {
    SymbolsWindow::ObjectFiles programs;
    SymbolicDebuggerInterface *d = currentDebugger();
    if (!d || (state() != Running && state() != Stopped))
      return programs;
    for (const QString &path : d->loadedFiles())
      if (ObjectFileInterface *object = d->symbolInformation(path))
        programs.append({QFileInfo(path).fileName(), object});
    return programs;
  });
  connect(this, &TolmWindow::stoppingDebugger, symbols, [this, symbols] {
    debugFields()->listedPrograms.clear();
    symbols->forgetObjectFiles();
    // Once the session has ended: the project's executable again.
    QMetaObject::invokeMethod(symbols, &SymbolsWindow::invalidate, Qt::QueuedConnection);
  });
}

void TolmWindow::noteLoadedPrograms()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  const QStringList loaded = d ? d->loadedFiles() : QStringList();
  DebugFields *f = debugFields();
  if (loaded == f->listedPrograms)
    return;
  f->listedPrograms = loaded;
  if (SymbolsWindow *symbols = findChild<SymbolsWindow *>())
    symbols->invalidate();
}
