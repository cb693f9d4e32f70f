#pragma once
// The text of one editor as a list of lines.  Each line keeps, besides its
// text (never with a terminator), the marks drawn in the margins, the
// colouring parser's state at its start, its block nesting level and a
// cached target address.  The buffer knows nothing of carets, undo or files.
//
// Lines are held in an array, so indexed access is O(1); the sequential
// reader (firstLine/nextLine/previousLine/line) is kept for bulk readers.
// Colouring is incremental: reparse re-runs the parser only from lines
// whose start state is unknown and stops where a computed state equals the
// stored one.

#include "CodeBufferPosition.h"

#include <QList>
#include <QString>
#include <vector>

class CodeEditParser;

struct CodeEditLine {
  QString text;
  int flags = 0;
  int startState = -1;
  int level = 0;
  int address = -1;
};

class CodeEditBuffer {
public:
  enum LineFlag {
    Bookmarked = 0x1,
    BuildError = 0x2,
    BuildWarning = 0x4,
    StructureMask = 0x38,
    BlockOpens = 0x10,
    BlockCloses = 0x18,
    InsideBlock = 0x20,
    BookmarkColourMask = 0x1F0000
  };

  CodeEditBuffer() = default;

  void setParser(CodeEditParser *parser);
  CodeEditParser *parser() const { return parser_; }

  int lineCount() const { return int(lines_.size()); }
  CodeEditLine *line(int i);
  CodeEditLine *peekLine(int i);
  const CodeEditLine *peekLine(int i) const;
  QString lineText(int i) const;
  int lineLength(int i) const;
  int lineFlags(int i) const;
  void setLineFlags(int i, int flags);
  void setLine(int i, const QString &text);
  void appendLine(const QString &text);
  void reserve(int lines) { lines_.reserve(size_t(lines)); }

  CodeBufferPosition insert(CodeBufferPosition at, const QString &text);
  void remove(CodeBufferPosition begin, CodeBufferPosition end);
  void remove(const CodeEditSelection &selection);
  QString text(CodeBufferPosition begin, CodeBufferPosition end) const;
  QString text(const CodeEditSelection &selection) const;
  // All lines joined by "\n", no terminator after the last one.
  QString wholeText() const;

  CodeEditLine *firstLine();
  CodeEditLine *nextLine();
  CodeEditLine *previousLine();

  void clear();
  bool parsePending() const { return parsePending_; }
  void reparse();
  // The coloured form of line i (zero-terminated), valid until the next
  // call; null out of range.
  const unsigned short *styledLine(int i);

  CodeBufferPosition nextPosition(CodeBufferPosition p, bool wrap) const;
  CodeBufferPosition previousPosition(CodeBufferPosition p, bool wrap) const;

  // The output buffer the parsers write into, shared by every buffer and
  // grown (never shrunk) to hold at least units code units.
  static unsigned short *sharedOutput(int units);

private:
  CodeEditParser *parser_ = nullptr;
  std::vector<CodeEditLine> lines_;
  int current_ = 0;
  bool parsePending_ = false;
};
