#pragma once

#include "RecordCodeBuffer.h"

// Intel hex: extended linear address records as needed, data records that never span a 64 KiB boundary, the end record.
class IntelHexBuffer : public RecordCodeBuffer
{
public:
  explicit IntelHexBuffer(const QString &path);
  ~IntelHexBuffer() override;

  void finish(uint32_t entry) override;

protected:
  void writeRecord(uint32_t address, const unsigned char *bytes, int count) override;
  bool endsRecordAt(uint32_t address) const override;

private:
  void writeSumByte(unsigned char byte);
  unsigned char sum = 0;
  uint32_t upperHalf = 0;
};
