#pragma once
// The live disassembly listing: a read-only code editor holding the
// debugger's listing lines, coloured by the disassembly colouring, with
// each instruction's address in the editor's own margin (address
// line-number mode) beside its breakpoint mark and the execution arrow.
// Breakpoints, run to cursor and set next statement work by the address
// of a line.
//
// The editor fetches its text from the current debugger itself: a change
// of the address shown only marks the text pending while the editor is
// hidden, and the next show fetches it, so that a hidden listing costs the
// debugger nothing at a stop.

#include "TolmCodeEdit.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class DebugWindowHost;
class EnvironmentSettings;
class DisassemblyCodeEditParser;
class SymbolicDebuggerInterface;

class DisassemblyCodeEdit : public TolmCodeEdit
{
  Q_OBJECT
public:
  static constexpr uint32_t noAddress = 0xFFFFFFFFu;
  explicit DisassemblyCodeEdit(QWidget *parent = nullptr, const QString &name = QString());
  ~DisassemblyCodeEdit() override;

  const QString &name() const { return name_; }

  // The main window's debug state and current debugger; none: every
  // operation that needs the debugger does nothing.
  void setHost(DebugWindowHost *host) { host_ = host; }

  // Shows the address (the program counter when pcKnown, which the
  // execution line then marks): the debugger's range is moved over it and
  // the text fetched when the editor is visible, else marked pending.
  void showAddress(uint32_t address, bool pcKnown);
  // Fetches at once when visible, else only marks the text pending.
  void refreshText();
  // Asks the debugger for its lines; replaces the buffer only when they
  // differ from those shown.
  void fetchText();
  // The execution line on the pc and the caret on the address shown;
  // nothing while the text is pending.
  void showPositions();
  bool isRefreshPending() const { return refreshPending_; }
  uint32_t programCounter() const { return pc_; }
  bool isProgramCounterKnown() const { return pcKnown_; }
  // The program runs on or the session ends: no execution point.
  void forgetProgramCounter();
  // Lists more code above (up) or below the lines shown; the caret stays
  // on its instruction, or moves one line on past the old edge when
  // stepOver is set.  False when there was nothing more to list.
  bool extendListing(bool up, bool stepOver);

  // The listing's line (1-based) of the located address, 0 when none.
  int locatedLine() const { return located_; }
  uint32_t location() const { return address_; }
  bool isLocationSet() const { return locationSet_; }
  // Each row as it reads on the screen: the margin's address (eight hex
  // digits, blanks on a line without one), two blanks and the text.
  QStringList rows() const;
  // The address of a line (0-based), -1 for a line without one.
  qint64 lineAddress(int line) const override;
  // The raw listing line (0-based) as the debugger gave it.
  QString listingLine(int line) const { return raw_.value(line); }
  // The colours of a line's characters (0-based), from the disassembly
  // colouring of its listing line and the colour scheme.
  QVector<QRgb> colours(int line) const;

  // Breakpoints by line (1-based): the window answers and sets them by the
  // line's address.
  using BreakpointStates = std::function<int(int line, bool *trace)>;
  using BreakpointSetter = std::function<void(int line, int state)>;
  void setBreakpointHandlers(BreakpointStates states, BreakpointSetter setter);
  int breakpointState(int line, bool *trace = nullptr) override;
  void setBreakpointState(int line, int state) override;

  // The area (in the editor's coordinates) of a line (0-based) shown, empty
  // for a line out of view.
  QRect lineRect(int line) const;

public slots:
  // The debugger lists the range again (memory or settings changed).
  void refreshDisassembly();
  // The debugger's disassembly mode of that index.
  void changeMode(int index);
  // More code above when the view shows the first line at its top with
  // the caret there; below when the view is scrolled to the end.
  void prevLine();
  void nextLine();
  void settingChanged(const QString &key);

signals:
  void contextMenuWanted(const QPoint &globalPosition);
  // The caret was asked to go above the first line (up) or below the last.
  void edgeReached(bool up);
  // The caret went to another line.
  void caretLineChanged();

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void viewPastEnd() override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void noteCaretLine();
  // Puts the debugger's lines into the buffer when they differ from those
  // shown (no undo); true when they did.
  bool replaceLines(const QStringList &lines, const QVector<uint32_t> &addresses);
  void centreLocatedLine();
  // The listing's line (1-based) of an address, 0 when it lists none.
  int listedLine(uint32_t address) const;
  SymbolicDebuggerInterface *debugger() const;

  QString name_;
  std::unique_ptr<DisassemblyCodeEditParser> parser_;
  QStringList raw_;
  QVector<uint32_t> addresses_;
  BreakpointStates states_;
  BreakpointSetter setter_;
  int located_ = 0;
  int caretLine_ = -1;
  uint32_t address_ = 0;
  bool locationSet_ = false;
  QPointer<DebugWindowHost> host_;
  uint32_t pc_ = 0;
  bool pcKnown_ = false;
  bool refreshPending_ = true;
  // Growth at the end asked from painting: queued once, and not asked
  // again after the debugger had nothing more until the range changes.
  bool growthQueued_ = false;
  bool endReached_ = false;
  // The located line stays in the middle of the view while the editor is
  // laid out (a listing shown a moment ago gets its height later), until
  // the user moves the view.
  bool keepCentred_ = false;
  EnvironmentSettings *listingSettings_ = nullptr;
  int settingConnection_ = -1;
};
