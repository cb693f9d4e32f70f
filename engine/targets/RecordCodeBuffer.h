#pragma once

#include "CodeBuffer.h"

// Base of the text record writers: collects up to 16 bytes from the record's
// start address and writes them as one record.
class RecordCodeBuffer : public CodeBuffer
{
public:
  ~RecordCodeBuffer() override;

  void setAddress(uint32_t address) override;
  void putByte(unsigned char byte) override;

protected:
  explicit RecordCodeBuffer(const QString &path);

  // Writes the pending record, if any, and starts the next at the current
  // address.
  void flush();
  // The format's data record for count bytes from address.
  virtual void writeRecord(uint32_t address, const unsigned char *bytes, int count) = 0;
  // Whether putByte ends the record at the new current address.
  virtual bool endsRecordAt(uint32_t address) const;

  void writeHexByte(unsigned char byte);

  unsigned char record[16];
  uint32_t startAddress = 0;
};
