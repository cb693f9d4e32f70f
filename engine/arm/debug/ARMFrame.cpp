/*
 * Holds a frame's register values and passes each write of r15 made through setReg on to the base
 * frame's program counter.
 */
#include "ARMFrame.h"

ARMFrame::ARMFrame(ElfDwarfFile *file, const uint32_t *registers, bool thumb)
  : ElfDwarfFrame(file, registers ? registers[15] : 0), thumb(thumb)
{
  for (int i = 0; i < registerCount; ++i)
    values[i] = registers ? registers[i] : 0;
}

ARMFrame::~ARMFrame() = default;

void ARMFrame::setReg(int number, uint32_t value)
{
  if (number < 0 || number >= registerCount)
    return;
  values[number] = value;
  known |= 1u << number;
  if (number == 15)
    setPc(value);
}
