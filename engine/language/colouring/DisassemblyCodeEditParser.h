#pragma once
// The colouring of a disassembly listing, one line at a time and without
// state: label lines ("<name>") as keywords, rule lines (three '-' or more
// at the start) as markup with every '-' drawn as a solid dash, instruction
// lines (four blanks, the opcode column, the instruction) with the opcode
// column in the disassembly style and symbol references "<name+0x10>" as a
// keyword with a literal offset, and every other line (source text mixed
// into the listing) as a comment.

#include "CodeEditColourParser.h"

class DisassemblyCodeEditParser : public CodeEditColourParser {
public:
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
  QString bracketCharacterClass() const override { return QString(); }

  // The text a listing line is shown as (rule lines drawn solid), and the
  // style of each of its characters.
  static QString displayText(const QString &line, QVector<int> *styles = nullptr);
};
