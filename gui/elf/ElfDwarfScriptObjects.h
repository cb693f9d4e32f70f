#pragma once
// The script objects the main window of ELF debugging gives every script
// context: one "ElfFile" object over one ELF file, shared by the contexts.

#include "ElfFileESClass.h"

class ESContext;

class ElfDwarfScriptObjects
{
public:
  // Binds "ElfFile" in the context's global object.
  void initialise(ESContext *context);
  ElfFileESClass &elfFile() { return elfFile_; }

private:
  ElfFileESClass elfFile_;
};
