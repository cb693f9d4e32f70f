#pragma once
// The view of the watch and autos windows: each top-level row is an
// expression, evaluated again in its own context at every update.

#include "VariableView.h"

class WatchVariableView : public VariableView
{
  Q_OBJECT
public:
  WatchVariableView(DebugWindowHost *host, QWidget *parent) : VariableView(host, parent, WatchFlag) {}
  void update(const EvaluationContext &context) override;
  // The watch window's empty row for typing a new expression; none in the
  // autos window.
  void setKeepsEmptyRow(bool on) { keepsEmptyRow_ = on; }
  void ensureEmptyRow();

protected:
  void appendEmptyRow() override { ensureEmptyRow(); }

private:
  bool keepsEmptyRow_ = false;
};
