#pragma once
// The locals window: the debugger's locals of the selected call frame.

#include "VariableWindow.h"

class LocalsWindow : public VariableWindow
{
  Q_OBJECT
public:
  LocalsWindow(DebugWindowHost *host, QWidget *parent);
  void updateDisplay() override;
  void reset() override;
};
