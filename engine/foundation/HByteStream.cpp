#include "HByteStream.h"

HByteStream::HByteStream()
{
  buffer = new unsigned char[blockSize];
  end = position = buffer;
  limit = buffer + blockSize;
}

HByteStream::~HByteStream()
{
  delete[] buffer;
  buffer = end = position = limit = nullptr;
}
