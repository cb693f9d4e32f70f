// MyARMInstructionSetDisassembler: the debugger's disassembler.  Literal
// words come from the program image and branch targets are followed by the
// symbol at that address, when the debugger asked for symbolic output and
// the image has symbols.
#ifndef MORVALEN_MYARMINSTRUCTIONSETDISASSEMBLER_H
#define MORVALEN_MYARMINSTRUCTIONSETDISASSEMBLER_H

#include <vector>

#include "ARMDisassemblyImage.h"
#include "ARMInstructionSetDisassembler.h"

class MyARMInstructionSetDisassembler : public ARMInstructionSetDisassembler
{
public:
  MyARMInstructionSetDisassembler(int architecture, int coreType);

  // Set by the debugger before each range it disassembles.  The image is
  // not owned; it may be null.
  void setImage(ARMDisassemblyImage *image, int section, bool symbolicOutput, bool imageHasSymbols);

  void printAddress() override;
  bool readWord(uint32_t address, uint32_t &value) override;

private:
  ARMDisassemblyImage *image;
  int section;
  bool symbolicOutput;
  bool imageHasSymbols;
  std::vector<ARMDisassemblySymbol> symbols; // reused between lines
};

#endif
