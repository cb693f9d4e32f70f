/*
 * Settles the two ARM-specific symbol types itself and leaves every other type, and the verdict on
 * it, to the base class.
 */
#include "ARMElfDwarfObjectFileInterface.h"

#include "SymbolInformation.h"

bool ARMElfDwarfObjectFileInterface::symbolKind(unsigned elfType, int &kind) const
{
  switch (elfType) {
  case 13: // STT_ARM_TFUNC
    kind = SymbolInformation::Function;
    return true;
  case 15: // STT_ARM_16BIT
    kind = SymbolInformation::OtherSymbol;
    return true;
  default:
    return ElfDwarfObjectFileInterface::symbolKind(elfType, kind);
  }
}
