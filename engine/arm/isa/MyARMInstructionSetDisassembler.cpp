/*
 * Ties the base disassembler to a program image: readWord fetches words from it, and printAddress
 * appends a symbol to the address the base class prints. Both work on what the last setImage call
 * stored; with a null image, readWord fails and printAddress adds nothing.
 */
#include "MyARMInstructionSetDisassembler.h"

#include "Encodings.h"

MyARMInstructionSetDisassembler::MyARMInstructionSetDisassembler(int architecture_, int coreType_)
  : ARMInstructionSetDisassembler(architecture_, coreType_), image(nullptr), section(0), symbolicOutput(false),
    imageHasSymbols(false)
{
}

void MyARMInstructionSetDisassembler::setImage(ARMDisassemblyImage *image_, int section_, bool symbolicOutput_,
                                               bool imageHasSymbols_)
{
  image = image_;
  section = section_;
  symbolicOutput = symbolicOutput_;
  imageHasSymbols = imageHasSymbols_;
}

bool MyARMInstructionSetDisassembler::readWord(uint32_t address, uint32_t &value)
{
  if (!image)
    return false;
  const uint8_t *p = image->readMemory(address, 4);
  if (!p)
    return false;
  value = readUint32(p, 0, image->isBigEndian());
  return true;
}

void MyARMInstructionSetDisassembler::printAddress()
{
  ARMInstructionSetDisassembler::printAddress();
  if (!image || !symbolicOutput || !imageHasSymbols)
    return;
  symbols.clear();
  if (!image->symbolsAtAddress(targetAddress, symbols) || symbols.empty())
    return;
  // A kind-2 symbol is printed only when nothing else stands there.
  const ARMDisassemblySymbol *chosen = &symbols.front();
  // The first symbol of another kind wins: kinds 2, 2, 0 pick the third, while 2 alone keeps the
  // front one.
  for (const ARMDisassemblySymbol &s : symbols) {
    if (s.armKind != 2) {
      chosen = &s;
      break;
    }
  }
  // Symbol names are outside data: keep the line inside its buffer.
  const size_t room = 64;
  put(" <");
  size_t n = 0;
  for (char c : chosen->name) {
    // Tested before the increment takes effect, so 64 characters are printed and a 65th ends the
    // loop.
    if (n++ == room)
      break;
    putChar(c);
  }
  putChar('>');
}
