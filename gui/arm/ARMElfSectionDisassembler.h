#pragma once
// The disassembly of one executable section of an ARM ELF file for its
// read-only editor: the file's build attributes give the architecture, its
// mapping symbols ("$a", "$t", "$d") which ranges are ARM code, Thumb code
// or data (words).  One line per instruction or data word (four blanks,
// the opcode, the instruction), each entered with its address in the
// line-address table, and a label line ("<name>") before the first
// line of each of the section's functions when "Show Labels In
// Disassembly" is on.  An executable is listed by a debugger over its
// debugging information, with source lines as "Show Source In
// Disassembly" asks.

#include <QStringList>

class ElfSection;
class LineAddressTable;

class ARMElfSectionDisassembler
{
public:
  static void disassemble(ElfSection *section, QStringList &lines, LineAddressTable &table);
};
