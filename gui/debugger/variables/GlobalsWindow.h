#pragma once
// The globals window: the debugger's globals of the selected call frame.

#include "VariableWindow.h"

class GlobalsWindow : public VariableWindow
{
  Q_OBJECT
public:
  GlobalsWindow(DebugWindowHost *host, QWidget *parent);
  void updateDisplay() override;
  void reset() override;
};
