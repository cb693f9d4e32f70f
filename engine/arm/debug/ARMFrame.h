#pragma once

#include "ElfDwarfFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

class ElfDwarfFile;

// One call frame of a stopped ARM program: its registers r0-r15 and the
// status register (numbers 0-16), which of them are known, the canonical
// frame address that the frame's rules gave and the instruction set it runs.
class ARMFrame : public ElfDwarfFrame
{
public:
  enum { registerCount = 17 };

  ARMFrame(ElfDwarfFile *file, const uint32_t *registers, bool thumb);
  ~ARMFrame() override;

  uint32_t reg(int number) const { return number >= 0 && number < registerCount ? values[number] : 0; }
  void setReg(int number, uint32_t value);
  bool isKnown(int number) const { return number >= 0 && number < registerCount && (known & (1u << number)); }
  void setUnknown(int number) { known &= ~(1u << number); }
  bool isThumb() const { return thumb; }
  void setThumb(bool on) { thumb = on; }
  uint32_t cfa() const { return frameAddress; }
  void setCfa(uint32_t address) { frameAddress = address; }
  // An exception frame: the core stacked this frame's registers on entry
  // to the handler of the frame above it.
  bool isExceptionFrame() const { return exception; }
  // A caller's frame sits at its call instruction; the call's length in
  // bytes (0 in the innermost frame and where an exception interrupted).
  int callLength() const { return call; }
  void setCallLength(int bytes) { call = bytes; }
  void setExceptionFrame(bool on) { exception = on; }

private:
  uint32_t values[registerCount];
  uint32_t known = (1u << registerCount) - 1;
  bool thumb;
  uint32_t frameAddress = 0xFFFFFFFFu;
  bool exception = false;
  int call = 0;
};

using Frames = std::vector<std::unique_ptr<ARMFrame>>;
