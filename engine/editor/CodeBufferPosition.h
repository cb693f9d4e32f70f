#pragma once
// A place in an editor's text: line and column, both from 0; the column
// counts UTF-16 code units.  A selection is two positions in either order.

struct CodeBufferPosition {
  int line = 0;
  int column = 0;
  CodeBufferPosition() = default;
  CodeBufferPosition(int l, int c) : line(l), column(c) {}
  bool operator==(const CodeBufferPosition &o) const { return line == o.line && column == o.column; }
  bool operator!=(const CodeBufferPosition &o) const { return !(*this == o); }
  bool operator<(const CodeBufferPosition &o) const { return line < o.line || (line == o.line && column < o.column); }
  bool operator<=(const CodeBufferPosition &o) const { return !(o < *this); }
};

struct CodeEditSelection {
  CodeBufferPosition anchor;
  CodeBufferPosition caret;
  CodeEditSelection() = default;
  CodeEditSelection(const CodeBufferPosition &a, const CodeBufferPosition &c) : anchor(a), caret(c) {}
  CodeBufferPosition first() const { return caret < anchor ? caret : anchor; }
  CodeBufferPosition last() const { return caret < anchor ? anchor : caret; }
};
