#pragma once
// The disassembly listing: a read-only, fixed-pitch view of the debugger's
// listing lines, coloured by the disassembly colouring, with a margin that
// shows each instruction's address, the breakpoint set at it and the arrow
// of the program's execution point.  The caret line is banded; so is the
// execution line, in the colour scheme's execution colour.

#include <QPlainTextEdit>
#include <QVector>

#include <cstdint>
#include <functional>

class DisassemblyMargin;

class DisassemblyView : public QPlainTextEdit
{
  Q_OBJECT
public:
  static constexpr uint32_t noAddress = 0xFFFFFFFFu;

  explicit DisassemblyView(QWidget *parent = nullptr);

  // The debugger's lines with the address of each (noAddress for a line
  // without one), the line (1-based; 0 none) of the located address, where
  // the caret goes, and that of the execution point.
  void setListing(const QStringList &lines, const QVector<uint32_t> &addresses, int locatedLine, int executionLine);
  // The listing's line (1-based) of the located address, 0 when none.
  int locatedLine() const { return located_; }
  uint32_t location() const { return address_; }
  bool isLocationSet() const { return locationSet_; }
  void setLocation(uint32_t address, int line);
  // Each row as it reads on the screen: the margin's address (eight hex
  // digits, blanks on a line without one), two blanks and the text.
  QStringList lines() const;
  // The text of each line, without the margin.
  QStringList textLines() const;
  // The address a line (1-based) shows in the margin; noAddress for none.
  uint32_t lineAddress(int line) const;
  // The execution line (1-based), 0 for none.
  int executionLine() const { return executionLine_; }
  void setExecutionLine(int line);
  // The colour-scheme text style of each character of a line (0-based).
  QVector<int> lineStyles(int line) const { return styles_.value(line); }

  // The breakpoint state of a line (1-based) as the margin shows it: 2
  // enabled, 3 disabled, 4 failed, anything else no mark; *trace asks for
  // the trace-point mark.
  using BreakpointStates = std::function<int(int line, bool *trace)>;
  void setBreakpointStates(BreakpointStates states);
  int breakpointState(int line, bool *trace) const;

  DisassemblyMargin *margin() const { return margin_; }
  int marginWidth() const;
  // The line (1-based) of a point of the view's viewport; 0 past the text.
  int lineAt(int y) const;
  // Where a line (1-based) is in the viewport (and in the margin, which
  // lines up with it); empty for no line.
  QRect lineRect(int line) const;

signals:
  void finished();
  void contextMenuWanted(const QPoint &globalPosition);
  // The caret was asked to go above the first line (up) or below the last.
  void edgeReached(bool up);
  // A click in the margin beside a line (1-based).
  void marginClicked(int line);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  friend class DisassemblyMargin;
  void paintMargin(QPaintEvent *event);
  void updateBands();

  DisassemblyMargin *margin_;
  QVector<uint32_t> addresses_;
  QVector<QVector<int>> styles_;
  BreakpointStates states_;
  int located_ = 0;
  int executionLine_ = 0;
  uint32_t address_ = 0;
  bool locationSet_ = false;
};
