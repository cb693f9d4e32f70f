#pragma once
// The text of an ELF file in its read-only editor: every executable section
// disassembled (by the processor's main window), every other loaded data
// section as a listing of 16 bytes a line in hexadecimal and characters.
// Each listing line goes into the line-address table with its address.

#include <QStringList>

#include <functional>

class ElfFile;
class ElfSection;
class LineAddressTable;

namespace ElfDisassemblyText
{
// Appends the disassembly lines of one executable section and enters their
// addresses in the table.
using SectionDisassembler = std::function<void(ElfSection *section, QStringList &lines, LineAddressTable &table)>;
// The header lines the main window puts first.
using HeaderWriter = std::function<void(ElfFile &file, QStringList &lines)>;

// The text of the file; the first line the table gets is the first line
// appended.  The table is emptied first.
void build(ElfFile &file, const HeaderWriter &header, const SectionDisassembler &disassemble, QStringList &lines,
           LineAddressTable &table);
// The listing lines of a data section's bytes.
QStringList listing(const unsigned char *bytes, uint32_t size);
}
