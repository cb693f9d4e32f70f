#include "TIHexLoadFile.h"

#include "HException.h"
#include "TextLoadFileReader.h"

TIHexLoadFile::TIHexLoadFile(const QString &path)
{
  TextLoadFileReader reader(path, loadFileSections, 64);
  uint32_t address = 0;
  reader.run(
      [&]() {
        int first = reader.peek();
        if (first == '@')
        {
          // An address of up to eight hex digits, ended by a blank, a control
          // character or the end of the line.
          reader.skip();
          uint32_t value = 0;
          int digits = 0;
          while (reader.peek() > 32)
          {
            int d = TextLoadFileReader::hexValue(reader.peek());
            if (d < 0 || ++digits > 8)
              throw HException("invalid address");
            value = value << 4 | uint32_t(d);
            reader.skip();
          }
          if (digits == 0)
            throw HException("invalid address");
          address = value;
          return true;
        }
        if (first == 'q')
          return false;
        // A data line: every byte takes three characters, the pair and one
        // separator; a carriage return before the newline is not counted.
        int length = reader.length();
        if (length >= 2 && reader.text()[length - 2] == '\r' && reader.text()[length - 1] == '\n')
          --length;
        uint32_t n = uint32_t(length + 1) / 3;
        unsigned char *out = reader.appendData(address, n);
        for (uint32_t i = 0; i < n; ++i)
        {
          out[i] = reader.readByte(false);
          reader.skip();
        }
        address += n;
        return true;
      },
      []() { throw HException("unexpected end of file"); });
  sectionsRead = true;
}

TIHexLoadFile::~TIHexLoadFile() = default;
