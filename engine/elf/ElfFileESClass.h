#pragma once

#include "ESClass.h"
#include "ElfFile.h"

// The script object "ElfFile": one ELF file that scripts load, read and patch
// by address, search for symbols, segments and sections, and save.  Every
// context the instance is initialised in shares the one file.
class ElfFileESClass : public ESClass
{
public:
  enum Method
  {
    Load = 0,
    Save,
    PeekUint32,
    PokeUint32,
    PeekBytes,
    PokeBytes,
    Crc32,
    SymbolValue,
    IsLittleEndian,
    GetEntryPoint,
    FindProgram,
    GetSection
  };

  ElfFileESClass();

  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;

  ElfFile &file() { return elfFile; }

private:
  ESValue readBytes(ESContext *context, ESValue *args, bool checksum);

  ElfFile elfFile;
};
