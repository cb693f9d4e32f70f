#pragma once

#include "Frame.h"

#include <cstdint>

class ElfDwarfFile;

// A call frame of a program known through its ELF file: the program file
// its code belongs to and the frame's program counter.  The processor's
// debugger derives its frames from it and keeps their registers.
class ElfDwarfFrame : public Frame
{
public:
  ElfDwarfFrame(ElfDwarfFile *file, uint32_t pc) : loadFile(file), programCounter(pc) {}
  ~ElfDwarfFrame() override;

  ElfDwarfFile *file() const { return loadFile; }
  void setFile(ElfDwarfFile *file) { loadFile = file; }
  uint32_t pc() const { return programCounter; }
  void setPc(uint32_t pc) { programCounter = pc; }

private:
  ElfDwarfFile *loadFile;
  uint32_t programCounter;
};
