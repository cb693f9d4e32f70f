#pragma once

#include "HByteStream.h"

// A byte stream holding the whole contents of one file.
class HFileInputByteStream : public HByteStream
{
public:
  // Reads the file; throws HException "can't open file <path>" or "can't
  // read file <path>".
  explicit HFileInputByteStream(const char *path);
};
