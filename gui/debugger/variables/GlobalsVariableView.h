#pragma once
// The view of the globals window: the debugger's globals of the frame.

#include "VariableView.h"

class GlobalsVariableView : public VariableView
{
  Q_OBJECT
public:
  GlobalsVariableView(DebugWindowHost *host, QWidget *parent) : VariableView(host, parent, 0) {}
  void update(const EvaluationContext &context) override;
};
