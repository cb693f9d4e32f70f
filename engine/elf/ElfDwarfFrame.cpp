/*
 * Defines the frame's virtual destructor out of line.
 */
#include "ElfDwarfFrame.h"

ElfDwarfFrame::~ElfDwarfFrame() = default;
