/*
 * Shows the locals of the selected frame and follows the setting that adds registers to them. The
 * last known state of that setting is kept, so the window relists only when it really changes.
 */
#include "LocalsWindow.h"

#include "EnvironmentSettings.h"
#include "LocalsVariableView.h"

LocalsWindow::LocalsWindow(DebugWindowHost *host, QWidget *parent)
  : VariableWindow(host, QStringLiteral("&Locals"), QStringLiteral("LocalsWindow"), parent,
                   QStringLiteral("$ide_locals_window"))
{
  auto *v = new LocalsVariableView(host, this);
  v->setSorting(0, true);
  setVariableView(v, QStringLiteral("No locals"));
  showsRegisters_ = LocalsVariableView::displaysRegisters();
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
}

LocalsWindow::~LocalsWindow()
{
  // The connected function holds this window's pointer, so it has to be disconnected before the
  // window is gone.
  if (settingConnection_)
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      settings->disconnectSettingChanged(settingConnection_);
}

void LocalsWindow::settingChanged(const QString &key)
{
  if (key != QLatin1String("Environment/Debugger/Locals Display Registers"))
    return;
  const bool shown = LocalsVariableView::displaysRegisters();
  // A notice that leaves the value as it was must not relist.
  if (shown == showsRegisters_)
    return;
  showsRegisters_ = shown;
  updateDisplay();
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
