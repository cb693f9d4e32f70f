#pragma once
// "Debug Locate": the values of the processor registers from which the
// debugger builds the call stack (for example from a saved exception
// frame), one editable row per register the debugger names for locating.

#include <QDialog>

#include <cstdint>
#include <vector>

class SymbolicDebuggerInterface;
class TolmListView;

class DebugLocateDialog : public QDialog
{
  Q_OBJECT
public:
  DebugLocateDialog(SymbolicDebuggerInterface *debugger, QWidget *parent);

  TolmListView *list() const { return list_; }
  // The register values the rows give (strtoul with base 0; what is no
  // number counts as its leading digits, or 0).
  std::vector<uint32_t> values() const;

public slots:
  void accept() override;

private:
  SymbolicDebuggerInterface *debugger_;
  TolmListView *list_;
};
