#pragma once
// The locals window: the debugger's locals of the selected call frame.

#include "VariableWindow.h"

class LocalsWindow : public VariableWindow
{
  Q_OBJECT
public:
  LocalsWindow(DebugWindowHost *host, QWidget *parent);
  ~LocalsWindow() override;
  void updateDisplay() override;
  void reset() override;

public slots:
  // Lists the window again when whether it shows registers changes.
  void settingChanged(const QString &key);

private:
  int settingConnection_ = 0;
  bool showsRegisters_ = false;
};
