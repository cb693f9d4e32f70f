#pragma once
// The colouring parser a buffer drives: the buffer sets the state at the
// start of a line, calls parse with the line's zero-terminated UTF-16 text
// (null for an empty line), an output buffer of at least 5 * length + 10
// units and a place for the line's nesting delta, then reads the state at
// the end of the line.  The output is the coloured line format: the display
// text with (0xFDD0, code) pairs selecting colour-scheme entries, ended by 0.
//
// The base class colours nothing: it copies the text, keeps state 0 and
// reports no nesting.  Language scanners derive from it.

#include <QString>

class CodeEditParser {
public:
  virtual ~CodeEditParser() = default;
  virtual void setState(int state) { state_ = state; }
  virtual int state() const { return state_; }
  virtual void parse(const unsigned short *text, unsigned short *out, int *nestingDelta);
  // Characters that mate matching pairs up; empty: none.
  virtual const char *bracketCharacters() const { return ""; }
  // The pairs that mate matching and the delimiter search use, as groups of
  // four characters: a backslash, the opening character, a backslash, the
  // closing one (so the list between "[" and "]" is a regular expression).
  virtual QString bracketList() const { return QStringLiteral("\\{\\}\\[\\]\\(\\)"); }

protected:
  int state_ = 0;
};
