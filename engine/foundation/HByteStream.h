#pragma once

// Bytes held in memory and read through a position.
class HByteStream
{
public:
  HByteStream();
  virtual ~HByteStream();

  HByteStream(const HByteStream &) = delete;
  HByteStream &operator=(const HByteStream &) = delete;

  const unsigned char *data() const { return buffer; }
  const unsigned char *getPosition() const { return position; }
  const unsigned char *getEnd() const { return end; }
  const unsigned char *getLimit() const { return limit; }
  // Bytes of data in the stream.
  long size() const { return static_cast<long>(end - buffer); }
  // Bytes left to read.
  long remaining() const { return static_cast<long>(end - position); }

protected:
  int blockSize = 1024;
  unsigned char *buffer = nullptr;
  unsigned char *end = nullptr;
  unsigned char *position = nullptr;
  unsigned char *limit = nullptr;
};
