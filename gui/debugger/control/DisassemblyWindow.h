#pragma once
// The disassembly dock window: the debugger's listing of the machine code
// around an address, with the source lines interleaved where the debugger
// places them, and a locate field that takes any debug expression.

#include "DisassemblyCodeEdit.h"
#include "TolmDockWindow.h"

#include <QPointer>

#include <cstdint>

class BreakpointList;
class DebugWindowHost;
class QLineEdit;
class QMenu;

class DisassemblyWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  DisassemblyWindow(DebugWindowHost *host, QWidget *parent = nullptr);

  QString defaultDockSite(const QString &perspective) const override;
  DisassemblyCodeEdit *view() const { return view_; }
  QLineEdit *locateField() const { return locate_; }
  // Shows the address in the view (the program counter when pcKnown); a
  // hidden view fetches its text only when it is shown.
  void showAddress(DisassemblyCodeEdit *view, uint32_t address, bool pcKnown);
  // The listing's popup (the caller owns it): toggle breakpoint, and while
  // the program is stopped run to the caret line and set the next
  // statement there; the debugger's disassembly modes; Refresh.  Null
  // without a debugger.
  QMenu *contextMenu(QWidget *parent);
  // The list whose breakpoints the listing's margin shows and sets: each
  // by the address of its line, as the expression "0x" and the address in
  // hexadecimal.
  void setBreakpointList(BreakpointList *list);
  // A line's (1-based) breakpoint state: 1 without a debugger, -1 on a line
  // without an address, else the list's state of the line's address.
  int breakpointState(int line, bool *trace = nullptr) const;
  // Sets (2), disables (3) or clears (1) the breakpoint at the line's
  // address, making one when asked for 2 and there is none.
  void setBreakpointState(int line, int state);

public slots:
  void updateLocation();
  void locate();
  // Lists the debugger's mode of that index at the shown address.
  void changeMode(int index);
  // Lists the shown address again.
  void refreshDisassembly();
  // Lists more code above (up) or below the range shown, the caret staying
  // on its instruction.
  void extendListing(bool up);
  // Toggle Breakpoint on the caret line (the command's key and menus reach
  // it while the listing has the focus), and on a line clicked in the
  // margin.
  void toggleBreakpoint();
  void toggleBreakpoint(int line);

private:
  QPointer<DebugWindowHost> host_;
  QPointer<BreakpointList> breakpoints_;
  DisassemblyCodeEdit *view_;
  QLineEdit *locate_;
};
