#pragma once
// The disassembly of one executable section of an ARM ELF file for its
// read-only editor: the file's build attributes give the architecture, its
// mapping symbols ("$a", "$t", "$d") which ranges are ARM code, Thumb code
// or data (words).  One line per instruction or data word, each entered in
// the line-address table.

#include <QStringList>

class ElfSection;
class LineAddressTable;

class ARMElfSectionDisassembler
{
public:
  static void disassemble(ElfSection *section, QStringList &lines, LineAddressTable &table);
};
