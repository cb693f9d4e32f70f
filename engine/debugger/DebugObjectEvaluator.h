#pragma once

#include "DebugEvaluatorInterface.h"

#include <functional>

class SymbolicDebuggerInterface;

// The "Debug" object's way to the debugger: the current debugger (asked
// anew at every call, since the host switches debuggers) evaluates the
// expression in a frame of the stopped program and the listing becomes a
// script value through a JavaScriptVariableView.  A failure to parse or to
// evaluate delivers no value; nothing is raised into the script.
class DebugObjectEvaluator : public DebugEvaluatorInterface
{
public:
  using DebuggerSource = std::function<SymbolicDebuggerInterface *()>;

  explicit DebugObjectEvaluator(DebuggerSource currentDebugger);

  bool hasDebugger() override;
  int frameCount() override;
  bool evaluate(int frame, const QString &expression, ESContext *context, std::vector<ESValue> &values) override;

private:
  DebuggerSource currentDebugger;
};
