#pragma once
// The view of the locals window: the debugger's locals of the frame.

#include "VariableView.h"

class LocalsVariableView : public VariableView
{
  Q_OBJECT
public:
  LocalsVariableView(DebugWindowHost *host, QWidget *parent) : VariableView(host, parent, 0) {}
  void update(const EvaluationContext &context) override;
  // "Environment/Debugger/Locals Display Registers": the list shows the
  // frame's core registers too.
  static bool displaysRegisters();
};
