#pragma once
// The scanner of the C-like languages: block, line and documentation
// comments (the last coloured by the DocGen scanner), strings and character
// literals that a backslash continues over the line end, preprocessor
// words, numbers, punctuation, and names looked up in the word lists
// (first and second list: keywords; third: preprocessor-style words).  A
// name followed by "(" is shown as a function unless a list holds it.
//
// States at a line end: 0 nothing open, 1 block comment, 3 documentation
// comment, 4 code block of a documentation comment, 34 / 39 a string /
// character literal continued by a backslash.

#include "CodeEditColourParser.h"

class CodeEditStandardParser : public CodeEditColourParser {
public:
  explicit CodeEditStandardParser(bool caseSensitive);
  // The word-list forms: first and third list, or first list only; they
  // compare case-sensitively.
  CodeEditStandardParser(const QStringList &first, const QStringList &third);
  explicit CodeEditStandardParser(const QStringList &first);

  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
  bool caseSensitive() const { return caseSensitive_; }

protected:
  // The scan of one line, from p on, with the writer's current style.
  unsigned short *scan(const unsigned short *p, ColourWriter &w, int *depth);
  int wordStyle(const QString &word) const;

  QStringList fourthList_;
  bool caseSensitive_ = true;
};
