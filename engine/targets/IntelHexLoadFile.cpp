#include "IntelHexLoadFile.h"

#include "HException.h"
#include "TextLoadFileReader.h"

#include <algorithm>

IntelHexLoadFile::IntelHexLoadFile(const QString &path)
{
  TextLoadFileReader reader(path, loadFileSections, 530);
  uint32_t segmentBase = 0;
  uint32_t upperLinearBase = 0;
  // Set by an 02 record, cleared by an 04 record: segment addresses wrap
  // within their 64 KiB segment, linear ones run on.
  bool segmented = false;
  bool ended = false;
  reader.run(
      [&]() {
        if (reader.peek() != ':')
          throw HException("missing record mark in hex file");
        reader.skip();
        reader.resetSum();
        unsigned count = reader.readByte();
        uint32_t offset = reader.readBytesBE(2);
        unsigned type = reader.readByte();
        switch (type)
        {
        case 0x00:
        {
          const uint32_t base = upperLinearBase * 65536u + segmentBase * 16u;
          const unsigned first = segmented ? std::min(count, 0x10000u - offset) : count;
          unsigned char *out = reader.appendData(base + offset, first);
          for (unsigned i = 0; i < first; ++i)
            out[i] = reader.readByte();
          if (first < count)
          {
            out = reader.appendData(base, count - first);
            for (unsigned i = 0; i < count - first; ++i)
              out[i] = reader.readByte();
          }
          break;
        }
        case 0x01:
          ended = true;
          break;
        case 0x02:
          segmentBase = reader.readBytesBE(2);
          segmented = true;
          break;
        case 0x03:
        {
          // Start segment address: CS then IP, a real-mode address, as
          // objcopy writes a start address below 1 MiB.
          const uint32_t cs = reader.readBytesBE(2);
          const uint32_t ip = reader.readBytesBE(2);
          setEntryPoint(cs * 16 + ip);
          break;
        }
        case 0x05:
          setEntryPoint(reader.readBytesBE(4));
          break;
        case 0x04:
          upperLinearBase = reader.readBytesBE(2);
          segmented = false;
          break;
        default:
          break;
        }
        unsigned char expected = (unsigned char)(0 - reader.checksumBase());
        if (reader.readByte(false) != expected)
          throw HException("invalid checksum");
        return !ended;
      },
      [&]() {
        if (!ended)
          throw HException("invalid end of file in hex file");
      });
  sectionsRead = true;
}

IntelHexLoadFile::~IntelHexLoadFile() = default;
