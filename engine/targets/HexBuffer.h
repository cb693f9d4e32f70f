#pragma once

#include "RecordCodeBuffer.h"

// The hex listing: per record the address in 8 digits and the bytes, each after a space.
class HexBuffer : public RecordCodeBuffer
{
public:
  explicit HexBuffer(const QString &path);
  ~HexBuffer() override;

  void finish(uint32_t entry) override;

protected:
  void writeRecord(uint32_t address, const unsigned char *bytes, int count) override;
};
