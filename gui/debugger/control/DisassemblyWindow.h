#pragma once
// The disassembly dock window: the debugger's listing of the machine code
// around an address, with the source lines interleaved where the debugger
// places them, and a locate field that takes any debug expression.

#include "TolmDockWindow.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <cstdint>

class DebugWindowHost;
class QLineEdit;
class QMenu;

// The listing: read-only, fixed pitch, the located instruction marked.
class DisassemblyView : public QPlainTextEdit
{
  Q_OBJECT
public:
  explicit DisassemblyView(QWidget *parent = nullptr);
  void setListing(const QStringList &lines, int locatedLine);
  // The listing's line (1-based) of the located address, 0 when none.
  int locatedLine() const { return located_; }
  uint32_t location() const { return address_; }
  bool isLocationSet() const { return locationSet_; }
  void setLocation(uint32_t address, int line);
  QStringList lines() const;

signals:
  void finished();
  void contextMenuWanted(const QPoint &globalPosition);
  // The caret was asked to go above the first line (up) or below the last.
  void edgeReached(bool up);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  int located_ = 0;
  uint32_t address_ = 0;
  bool locationSet_ = false;
};

class DisassemblyWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  DisassemblyWindow(DebugWindowHost *host, QWidget *parent = nullptr);

  QString defaultDockSite(const QString &perspective) const override;
  DisassemblyView *view() const { return view_; }
  QLineEdit *locateField() const { return locate_; }
  void showAddress(DisassemblyView *view, uint32_t address, int line);
  // The listing's popup (the caller owns it): toggle breakpoint, and while
  // the program is stopped run to the caret line and set the next
  // statement there; the debugger's disassembly modes; Refresh.  Null
  // without a debugger.
  QMenu *contextMenu(QWidget *parent);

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

private:
  // Lists the debugger's current range in the view, the address located.
  void list(DisassemblyView *view, uint32_t address);
  QPointer<DebugWindowHost> host_;
  DisassemblyView *view_;
  QLineEdit *locate_;
};
