#pragma once

#include "RecordCodeBuffer.h"

// TI-TXT: an '@' line wherever a record does not follow the previous one, data lines, 'q' at the end.
class TIHexBuffer : public RecordCodeBuffer
{
public:
  explicit TIHexBuffer(const QString &path);
  ~TIHexBuffer() override;

  void finish(uint32_t entry) override;

protected:
  void writeRecord(uint32_t address, const unsigned char *bytes, int count) override;

private:
  bool havePreviousEnd = false;
  uint32_t previousEnd = 0;
};
