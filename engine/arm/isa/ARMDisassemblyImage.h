// ARMDisassemblyImage: what the debugger's disassembler needs of the program
// being shown.  The ELF layer implements it over its loaded image and symbol
// table; tests implement it over a few words.
#ifndef MORVALEN_ARMDISASSEMBLYIMAGE_H
#define MORVALEN_ARMDISASSEMBLYIMAGE_H

#include <cstdint>
#include <string>
#include <vector>

struct ARMDisassemblySymbol
{
  std::string name;
  // The ARM symbol kind of the ELF layer; kind 2 is chosen for printing
  // only when no other symbol stands at the address.
  int armKind = 0;
};

class ARMDisassemblyImage
{
public:
  virtual ~ARMDisassemblyImage() = default;
  // The bytes of the loaded image covering [address, address + length), or
  // null when no segment covers them.
  virtual const uint8_t *readMemory(uint32_t address, uint32_t length) = 0;
  // The byte order in which the image's words are assembled.
  virtual bool isBigEndian() const = 0;
  // Every symbol whose value equals address; false when there is none.
  virtual bool symbolsAtAddress(uint32_t address, std::vector<ARMDisassemblySymbol> &out) = 0;
};

#endif
