#pragma once
// The DocGen mark-up scanner: backslash commands with their arguments,
// entity references and tags, table rows, review notes, conditional text,
// directive lines and code blocks.  It colours DocGen files (document
// mode), the rest of a line of a documentation comment (comment mode,
// stopping before "*/") and, with a few differences, Pindle mark-up.
// State: 0 in text, 4 inside a code block.  A code block with a known
// language name is coloured by that language's parser; the language's
// number (bits 4..7) and that parser's own state (bits 8 up) are kept in the
// state too, so that a line's colouring depends only on the state at its
// start and the editor may colour lines in any order.

#include "CodeEditColourParser.h"

#include <memory>

class CodeEditDocGenParser : public CodeEditColourParser {
public:
  enum Mode { DocumentMode, CommentMode, PindleMode };

  CodeEditDocGenParser();
  ~CodeEditDocGenParser() override;

  // Returns null.
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;

  // Scans from p, writing at out (both advanced), until the end of the text
  // or, in comment mode, just before "*/"; then writes a 0 at out without
  // advancing.  owner (document and Pindle mode) holds the code-block
  // parser; state is the caller's.
  static void scanDocGenMarkup(const unsigned short *&p, unsigned short *&out, Mode mode, int &state,
                               CodeEditDocGenParser *owner);

  // A new parser for a code block's language name, or null.
  static CodeEditColourParser *parserForLanguage(const QString &name);

  // The parser of the code block the state is in, or null.
  CodeEditColourParser *codeBlockParser();

protected:
  explicit CodeEditDocGenParser(Mode mode);
  CodeEditColourParser *codeParserFor(int number);
  Mode mode_ = DocumentMode;
  std::unique_ptr<CodeEditColourParser> codeParsers_[6];
};
