#include "IntelHexLoadFile.h"

#include "HException.h"
#include "TextLoadFileReader.h"

IntelHexLoadFile::IntelHexLoadFile(const QString &path)
{
  TextLoadFileReader reader(path, loadFileSections, 530);
  uint32_t segmentBase = 0;
  uint32_t upperLinearBase = 0;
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
          uint32_t address = offset + upperLinearBase * 65536u + segmentBase * 16u;
          unsigned char *out = reader.appendData(address, count);
          for (unsigned i = 0; i < count; ++i)
            out[i] = reader.readByte();
          break;
        }
        case 0x01:
          ended = true;
          break;
        case 0x02:
          segmentBase = reader.readBytesBE(2);
          break;
        case 0x03:
        case 0x05:
          setEntryPoint(reader.readBytesBE(4));
          break;
        case 0x04:
          upperLinearBase = reader.readBytesBE(2);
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
