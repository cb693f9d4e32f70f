#pragma once
// Pindle mark-up: the DocGen scanner's sibling without entity references
// and tags, with its own section commands, and braced arguments for every
// other command.  State: 0 in text, 4 inside a code block.

#include "CodeEditDocGenParser.h"

class CodeEditPindleParser : public CodeEditDocGenParser {
public:
  CodeEditPindleParser() : CodeEditDocGenParser(PindleMode) {}
};
