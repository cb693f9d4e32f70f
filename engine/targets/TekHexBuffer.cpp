#include "TekHexBuffer.h"

#include <string>

TekHexBuffer::TekHexBuffer(const QString &path) : RecordCodeBuffer(path)
{
}

TekHexBuffer::~TekHexBuffer() = default;

void TekHexBuffer::writeTekRecord(int type, uint32_t address, const unsigned char *bytes, int count)
{
  static const char digits[] = "0123456789ABCDEF";
  int addressDigits = 1;
  while (addressDigits < 8 && (address >> (4 * addressDigits)) != 0)
    ++addressDigits;
  int length = 6 + addressDigits + 2 * count;

  // Everything after the checksum field, and the digits that precede it.
  std::string body;
  body += digits[(length >> 4) & 15];
  body += digits[length & 15];
  body += digits[type & 15];
  std::string tail;
  tail += digits[addressDigits & 15];
  for (int i = addressDigits - 1; i >= 0; --i)
    tail += digits[(address >> (4 * i)) & 15];
  for (int i = 0; i < count; ++i)
  {
    tail += digits[bytes[i] >> 4];
    tail += digits[bytes[i] & 15];
  }
  unsigned sum = 0;
  for (char c : body + tail)
    sum += unsigned(c <= '9' ? c - '0' : c - 'A' + 10);
  out << '%' << body << digits[(sum >> 4) & 15] << digits[sum & 15] << tail << '\n';
}

void TekHexBuffer::writeRecord(uint32_t address, const unsigned char *bytes, int count)
{
  writeTekRecord(6, address, bytes, count);
}

void TekHexBuffer::finish(uint32_t entry)
{
  flush();
  writeTekRecord(8, entry, nullptr, 0);
  out.flush();
}
