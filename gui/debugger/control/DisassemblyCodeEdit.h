#pragma once
// The live disassembly listing: a read-only code editor holding the
// debugger's listing lines, coloured by the disassembly colouring, with
// each instruction's address in the editor's own margin (address
// line-number mode) beside its breakpoint mark and the execution arrow.
// Breakpoints, run to cursor and set next statement work by the address
// of a line; what the listing holds is decided by the dock window around
// it.

#include "TolmCodeEdit.h"

#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class DisassemblyCodeEditParser;

class DisassemblyCodeEdit : public TolmCodeEdit
{
  Q_OBJECT
public:
  static constexpr uint32_t noAddress = 0xFFFFFFFFu;
  explicit DisassemblyCodeEdit(QWidget *parent = nullptr, const QString &name = QString());
  ~DisassemblyCodeEdit() override;

  const QString &name() const { return name_; }

  // The debugger's lines with the address of each (noAddress for a line
  // without one), the line (1-based; 0 none) of the located address, where
  // the caret goes when asked, and that of the execution point.  An
  // unchanged text keeps the buffer.
  void setListing(const QStringList &lines, const QVector<uint32_t> &addresses, int locatedLine, int executionLine,
                  bool moveCaret = true);
  // The listing's line (1-based) of the located address, 0 when none.
  int locatedLine() const { return located_; }
  uint32_t location() const { return address_; }
  bool isLocationSet() const { return locationSet_; }
  void setLocation(uint32_t address, int line);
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

signals:
  void contextMenuWanted(const QPoint &globalPosition);
  // The caret was asked to go above the first line (up) or below the last.
  void edgeReached(bool up);
  // The caret went to another line.
  void caretLineChanged();

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void noteCaretLine();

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
};
