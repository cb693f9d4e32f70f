#pragma once
// Disassembly of a range of ARM or Thumb code without a debug session: one
// line per instruction, "address  opcode  instruction", from the bytes
// given (the load-file view and the main window's range disassembly).

#include <QStringList>

#include <cstdint>

class ARMRangeDisassembler
{
public:
  // architecture and coreType as the project gives them (ARMArchitecture.h);
  // thumb: the code is Thumb (every M-profile core).
  static void list(int architecture, int coreType, bool thumb, bool bigEndian, uint32_t address, uint32_t size,
                   const unsigned char *bytes, QStringList &lines);
};
