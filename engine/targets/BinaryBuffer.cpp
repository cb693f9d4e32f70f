#include "BinaryBuffer.h"

#include <cstring>

BinaryBuffer::BinaryBuffer(const QString &path) : CodeBuffer(path, true)
{
}

BinaryBuffer::~BinaryBuffer() = default;

void BinaryBuffer::setAddress(uint32_t address)
{
  currentAddress = address;
}

void BinaryBuffer::putByte(unsigned char byte)
{
  if (!anyWritten || currentAddress > highest)
    highest = currentAddress;
  if (currentAddress < lowest)
    lowest = currentAddress;
  anyWritten = true;
  std::unique_ptr<unsigned char[]> &page = pages[currentAddress >> 12];
  if (!page)
  {
    page.reset(new unsigned char[4096]);
    std::memset(page.get(), 0xFF, 4096);
  }
  page[currentAddress & 0xFFF] = byte;
  ++currentAddress;
}

void BinaryBuffer::finish(uint32_t)
{
  // Nothing written gives an empty image.  Otherwise every byte from 0 up to
  // and including the highest address: written pages as stored, the stretches
  // between them as zeros.  Positions are counted in 64 bits so that the walk
  // ends after address 0xFFFFFFFF.
  if (anyWritten)
  {
    static const unsigned char zeros[1 << 16] = {};
    const uint64_t end = uint64_t(highest) + 1;
    uint64_t position = 0;
    auto writeZeros = [&](uint64_t upTo) {
      while (position < upTo && out.good())
      {
        uint64_t n = upTo - position < sizeof zeros ? upTo - position : sizeof zeros;
        out.write(reinterpret_cast<const char *>(zeros), std::streamsize(n));
        position += n;
      }
    };
    for (const auto &page : pages)
    {
      uint64_t start = uint64_t(page.first) << 12;
      writeZeros(start);
      uint64_t length = end - start < 4096 ? end - start : 4096;
      out.write(reinterpret_cast<const char *>(page.second.get()), std::streamsize(length));
      position = start + length;
    }
    writeZeros(end);
  }
  out.flush();
}
