#pragma once

#include "RecordCodeBuffer.h"

// Motorola S-records: an S0 header naming the file, S1/S2/S3 data records, S9 at the end.
class SRecordBuffer : public RecordCodeBuffer
{
public:
  explicit SRecordBuffer(const QString &path);
  ~SRecordBuffer() override;

  void finish(uint32_t entry) override;

protected:
  void writeRecord(uint32_t address, const unsigned char *bytes, int count) override;

private:
  void writeSumByte(unsigned char byte);
  unsigned char sum = 0;
};
