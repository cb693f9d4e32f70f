#include "SRecordBuffer.h"

#include <QFile>

SRecordBuffer::SRecordBuffer(const QString &path) : RecordCodeBuffer(path)
{
  // The header names the file.  The count byte must hold the name's length
  // plus one, so a longer name is cut to 254 bytes.
  QByteArray name = QFile::encodeName(path);
  if (name.size() > 254)
    name.truncate(254);
  sum = 0;
  out << "S0";
  writeSumByte((unsigned char)(name.size() + 1));
  for (char c : name)
    writeSumByte((unsigned char)c);
  writeHexByte((unsigned char)~sum);
  out << '\n';
}

SRecordBuffer::~SRecordBuffer() = default;

void SRecordBuffer::writeSumByte(unsigned char byte)
{
  sum = (unsigned char)(sum + byte);
  writeHexByte(byte);
}

void SRecordBuffer::writeRecord(uint32_t address, const unsigned char *bytes, int count)
{
  int addressBytes;
  if (address < 0x10000)
  {
    out << "S1";
    addressBytes = 2;
  }
  else if (address < 0xFFFFFF)
  {
    out << "S2";
    addressBytes = 3;
  }
  else
  {
    out << "S3";
    addressBytes = 4;
  }
  sum = 0;
  writeSumByte((unsigned char)(count + addressBytes + 1));
  for (int i = addressBytes - 1; i >= 0; --i)
    writeSumByte((unsigned char)(address >> (8 * i)));
  for (int i = 0; i < count; ++i)
    writeSumByte(bytes[i]);
  writeHexByte((unsigned char)~sum);
  out << '\n';
}

void SRecordBuffer::finish(uint32_t entry)
{
  flush();
  sum = 0;
  out << "S9";
  writeSumByte(3);
  writeSumByte((unsigned char)(entry >> 8));
  writeSumByte((unsigned char)entry);
  writeHexByte((unsigned char)~sum);
  out << '\n';
  out.flush();
}
