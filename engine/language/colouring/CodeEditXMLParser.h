#pragma once
// XML and HTML: tags and their names, attributes and quoted values, entity
// references and comments.  States: 0 text, 1 comment, 2 inside a tag after
// its name, 4 inside a double-quoted attribute value.

#include "CodeEditColourParser.h"

class CodeEditXMLParser : public CodeEditColourParser {
public:
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
  QString bracketCharacterClass() const override { return QStringLiteral("\\<\\>"); }
};
