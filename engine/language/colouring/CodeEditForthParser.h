#pragma once
// Forth: words separated by white space, control words, colon and other
// defining words (the defined name is shown as a keyword), strings, and
// brace, backslash and parenthesis comments.  After a quoting word the next
// token is taken as a word whatever it looks like.  State 1: inside a brace
// comment.

#include "CodeEditColourParser.h"

class CodeEditForthParser : public CodeEditColourParser {
public:
  CodeEditForthParser();
  // Word-list forms: the lists are shown as control words; no word quotes
  // the next token or starts a definition.
  CodeEditForthParser(const QStringList &first, const QStringList &third);
  explicit CodeEditForthParser(const QStringList &first);

  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
  QString bracketCharacterClass() const override { return QStringLiteral("\\:\\;"); }

private:
  QStringList quoting_;
  QStringList defining_;
};
