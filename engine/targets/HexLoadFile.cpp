#include "HexLoadFile.h"

#include "HException.h"
#include "TextLoadFileReader.h"

HexLoadFile::HexLoadFile(const QString &path)
{
  TextLoadFileReader reader(path, loadFileSections, 64);
  reader.run(
      [&]() {
        if (reader.length() < 8)
          throw HException("invalid address");
        uint32_t address = reader.readBytesBE(4);
        int length = reader.length();
        if (length >= 2 && reader.text()[length - 2] == '\r' && reader.text()[length - 1] == '\n')
          --length;
        uint32_t n = uint32_t(length - 8) / 3;
        unsigned char *out = reader.appendData(address, n);
        for (uint32_t i = 0; i < n; ++i)
        {
          if (reader.peek() != ' ')
            throw HException("invalid seperator");
          reader.skip();
          out[i] = reader.readByte(false);
        }
        return true;
      },
      nullptr);
  sectionsRead = true;
}

HexLoadFile::~HexLoadFile() = default;
