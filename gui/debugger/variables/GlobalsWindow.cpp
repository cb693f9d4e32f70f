/*
 * Lists the globals of the selected frame in a view sorted by its first column; an update writes
 * the state text before it relists, and a reset empties the rows.
 */
#include "GlobalsWindow.h"

#include "GlobalsVariableView.h"

GlobalsWindow::GlobalsWindow(DebugWindowHost *host, QWidget *parent)
  : VariableWindow(host, QStringLiteral("&Globals"), QStringLiteral("GlobalsWindow"), parent,
                   QStringLiteral("$ide_globals_window"))
{
  auto *v = new GlobalsVariableView(host, this);
  v->setSorting(0, true);
  setVariableView(v, QStringLiteral("No globals"));
}

void GlobalsWindow::updateDisplay()
{
  showStateText();
  view()->update(view()->frameContext());
}

void GlobalsWindow::reset()
{
  VariableWindow::reset();
  view()->clear();
}
