#include "SRecordLoadFile.h"

#include "HException.h"
#include "TextLoadFileReader.h"

SRecordLoadFile::SRecordLoadFile(const QString &path)
{
  TextLoadFileReader reader(path, loadFileSections, 530);
  // Data records so far; the count records hold its low 16 (S5) or 24
  // (S6) bits.
  uint32_t dataRecords = 0;
  reader.run(
      [&]() {
        if (reader.peek() != 'S')
          throw HException("no leading 'S' character");
        reader.skip();
        int type = reader.peek();
        reader.skip();
        reader.resetSum();
        unsigned count = reader.readByte();
        int addressBytes = 0;
        switch (type)
        {
        case '0':
          for (unsigned i = 0, n = (count - 1) & 0xFF; i < n; ++i)
            reader.readByte();
          break;
        case '1':
        case '2':
        case '3':
        {
          addressBytes = type - '1' + 2;
          uint32_t address = reader.readBytesBE(addressBytes);
          unsigned n = (count - unsigned(addressBytes) - 1) & 0xFF;
          unsigned char *out = reader.appendData(address, n);
          for (unsigned i = 0; i < n; ++i)
            out[i] = reader.readByte();
          ++dataRecords;
          break;
        }
        case '5':
        case '6':
        {
          const int bytes = type == '5' ? 2 : 3;
          const uint32_t mask = type == '5' ? 0xFFFFu : 0xFFFFFFu;
          if (reader.readBytesBE(bytes) != (dataRecords & mask))
            throw HException("incorrect data record count");
          break;
        }
        case '7':
          setEntryPoint(reader.readBytesBE(4));
          break;
        case '8':
          setEntryPoint(reader.readBytesBE(3));
          break;
        case '9':
          setEntryPoint(reader.readBytesBE(2));
          break;
        default:
          break;
        }
        unsigned char expected = (unsigned char)(reader.checksumBase() ^ 0xFF);
        if (reader.readByte(false) != expected)
          throw HException("invalid checksum");
        return true;
      },
      nullptr);
  sectionsRead = true;
}

SRecordLoadFile::~SRecordLoadFile() = default;
