#include "LocalsWindow.h"

#include "LocalsVariableView.h"

LocalsWindow::LocalsWindow(DebugWindowHost *host, QWidget *parent)
  : VariableWindow(host, QStringLiteral("&Locals"), QStringLiteral("LocalsWindow"), parent,
                   QStringLiteral("$ide_locals_window"))
{
  auto *v = new LocalsVariableView(host, this);
  v->setSorting(0, true);
  setVariableView(v, QStringLiteral("No locals"));
}

void LocalsWindow::updateDisplay()
{
  showStateText();
  view()->update(view()->frameContext());
}

void LocalsWindow::reset()
{
  VariableWindow::reset();
  view()->clear();
}
