#pragma once

#include "CodeBuffer.h"

#include <map>
#include <memory>

// A raw image from address 0 to the highest address written.  Bytes are kept
// in 4 KiB pages; a written page's unwritten bytes read 0xFF, a page never
// written reads 0x00.
class BinaryBuffer : public CodeBuffer
{
public:
  explicit BinaryBuffer(const QString &path);
  ~BinaryBuffer() override;

  void setAddress(uint32_t address) override;
  void putByte(unsigned char byte) override;
  // Writes the image; entry is not used.
  void finish(uint32_t entry) override;

private:
  bool anyWritten = false;
  uint32_t lowest = 0;
  uint32_t highest = 0;
  std::map<uint32_t, std::unique_ptr<unsigned char[]>> pages;
};
