#pragma once

#include "RecordCodeBuffer.h"

// Extended Tektronix hex: type 6 data records and a type 8 termination record.
class TekHexBuffer : public RecordCodeBuffer
{
public:
  explicit TekHexBuffer(const QString &path);
  ~TekHexBuffer() override;

  void finish(uint32_t entry) override;

protected:
  void writeRecord(uint32_t address, const unsigned char *bytes, int count) override;

private:
  void writeTekRecord(int type, uint32_t address, const unsigned char *bytes, int count);
};
