#pragma once

#include <QString>

#include <cstdint>
#include <fstream>

// Writes a stream of bytes at target addresses to an image file.  The output
// file is created or truncated by the constructor; a path that cannot be
// opened leaves the stream failed and output is silently dropped.
class CodeBuffer
{
public:
  virtual ~CodeBuffer();

  CodeBuffer(const CodeBuffer &) = delete;
  CodeBuffer &operator=(const CodeBuffer &) = delete;

  virtual void setAddress(uint32_t address) = 0;
  virtual void putByte(unsigned char byte) = 0;
  // Writes what is pending and the format's end; entry is the start address.
  virtual void finish(uint32_t entry) = 0;

  // False when the file could not be opened or a write failed.
  bool good() const { return out.good(); }

protected:
  CodeBuffer(const QString &path, bool binary);

  uint32_t currentAddress = 0;
  std::ofstream out;
};

// "hex" Intel hex, "lst" hex listing, "srec" S-records, "bin" binary image,
// "txt" TI-TXT; null for any other key.
CodeBuffer *createCodeBuffer(const QString &key, const QString &path);
