#pragma once

#include <cstdint>
#include <vector>

class ElfFile;

// Where the sections of an object file (ET_REL) are placed for reading its
// debugging information, and that information with its relocations
// applied.  An object file's sections all start at 0 and its debugging
// sections hold only addends: the addresses of its line table and ranges
// come from its REL relocations against the section symbols.  Applied with
// every section at 0, the addresses are offsets into their sections, as
// the GNU dumpers show them.  Placing the allocated sections one after the
// other instead, each at its alignment, keeps the code of every section
// (one per function with -ffunction-sections) apart; the first stays at 0.
class ElfObjectPlacement
{
public:
  // The address of every section by index: for an object file the layout
  // above (0 for sections not allocated), for a linked file sh_addr.
  static std::vector<uint32_t> sectionAddresses(const ElfFile &file);

  // The contents of the section at index with every REL relocation that
  // targets it applied against the symbols' values: with placeSections at
  // the addresses above, else with every section at 0;
  // false (bytes left empty) when the file is not an object file or no
  // relocation section targets the section.  A relocation of a type not
  // understood, whose place runs past the section or whose symbol is not
  // in the symbol table leaves the bytes as they are.
  static bool relocatedContents(const ElfFile &file, int index, std::vector<unsigned char> &bytes,
                                bool placeSections);
};
