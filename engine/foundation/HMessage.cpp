#include "HMessage.h"

#include "Encodings.h"
#include "HIOInterface.h"

#include <QString>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

// A new buffer with n bytes of source; none for no source.
unsigned char *copyOf(const unsigned char *source, uint32_t n)
{
  if (!source)
    return nullptr;
  unsigned char *p = new unsigned char[n ? n : 1];
  if (n)
    std::memcpy(p, source, n);
  return p;
}

// Decodes a LEB128 number of at most 4 bytes at offset, never reading past
// the buffer's end; used is the bytes it covers.  False when the number does
// not end within 4 bytes or within the buffer.
bool readLeb128(const unsigned char *bytes, uint32_t length, int offset, bool isSigned, uint32_t &value,
                int &used)
{
  value = 0;
  used = 0;
  if (!bytes || offset < 0)
    return false;
  for (int i = 0; i < 4; ++i)
  {
    if (static_cast<uint32_t>(offset) + static_cast<uint32_t>(i) >= length)
      return false;
    unsigned char b = bytes[offset + i];
    value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    used = i + 1;
    if (!(b & 0x80))
    {
      if (isSigned && (b & 0x40))
        value |= 0xFFFFFFFFu << (7 * (i + 1));
      return true;
    }
  }
  return false;
}

} // namespace

HMessage::HMessage(int size)
{
  length = size > 0 ? static_cast<uint32_t>(size) : 0;
  bytes = new unsigned char[length ? length : 1];
}

HMessage::HMessage(const unsigned char *source, int size)
{
  length = source && size > 0 ? static_cast<uint32_t>(size) : 0;
  bytes = copyOf(source, length);
}

HMessage::HMessage(unsigned char *buffer, int size, bool owned, bool copy)
{
  length = buffer && size > 0 ? static_cast<uint32_t>(size) : 0;
  if (copy || !buffer)
  {
    // A copy is the message's own, whatever the flag says, so it is freed.
    bytes = copyOf(buffer, length);
    this->owned = true;
  }
  else
  {
    bytes = buffer;
    this->owned = owned;
  }
}

HMessage::HMessage(const char *hexText, int textLength)
{
  if (!hexText)
    return;
  int n = hexTextToBytes(hexText, nullptr, textLength, -1);
  length = static_cast<uint32_t>(n);
  bytes = new unsigned char[length ? length : 1];
  if (n)
    hexTextToBytes(hexText, bytes, textLength, -1);
}

HMessage::HMessage(const HMessage &first, const HMessage &second)
{
  length = first.length + second.length;
  bytes = new unsigned char[length ? length : 1];
  if (first.length)
    std::memcpy(bytes, first.bytes, first.length);
  if (second.length)
    std::memcpy(bytes + first.length, second.bytes, second.length);
}

HMessage::HMessage(const HMessage &other)
    : length(other.length), owned(other.owned), start(other.start), trailer(other.trailer), cursor(other.cursor)
{
  bytes = other.owned ? copyOf(other.bytes, other.length) : other.bytes;
}

HMessage &HMessage::operator=(const HMessage &other)
{
  if (this == &other)
    return *this;
  unsigned char *next = other.owned ? copyOf(other.bytes, other.length) : other.bytes;
  release();
  bytes = next;
  length = other.length;
  owned = other.owned;
  start = other.start;
  trailer = other.trailer;
  cursor = other.cursor;
  return *this;
}

HMessage::~HMessage()
{
  release();
}

void HMessage::release()
{
  if (owned)
    delete[] bytes;
  bytes = nullptr;
}

int HMessage::readFrom(HIOInterface &io)
{
  return io.read(bytes, static_cast<int>(length));
}

int HMessage::writeTo(HIOInterface &io)
{
  return io.write(bytes, static_cast<int>(length));
}

int HMessage::putUint32(uint32_t value, bool bigEndian)
{
  return advance(putUint32At(value, cursor, bigEndian));
}

int HMessage::putUint32At(uint32_t value, int offset, bool bigEndian)
{
  writeUint32(bytes, offset, value, bigEndian);
  return 4;
}

int HMessage::getUint32(uint32_t &out, bool bigEndian)
{
  return advance(getUint32At(out, cursor, bigEndian));
}

int HMessage::getUint32At(uint32_t &out, int offset, bool bigEndian)
{
  out = readUint32(bytes, offset, bigEndian);
  return 4;
}

int HMessage::putInt32(int32_t value, bool bigEndian)
{
  return putUint32(static_cast<uint32_t>(value), bigEndian);
}

int HMessage::putInt32At(int32_t value, int offset, bool bigEndian)
{
  return putUint32At(static_cast<uint32_t>(value), offset, bigEndian);
}

int HMessage::getInt32(int32_t &out, bool bigEndian)
{
  uint32_t v = 0;
  int n = getUint32(v, bigEndian);
  out = static_cast<int32_t>(v);
  return n;
}

int HMessage::getInt32At(int32_t &out, int offset, bool bigEndian)
{
  uint32_t v = 0;
  int n = getUint32At(v, offset, bigEndian);
  out = static_cast<int32_t>(v);
  return n;
}

int HMessage::putUint16(uint32_t value, bool bigEndian)
{
  return advance(putUint16At(value, cursor, bigEndian));
}

int HMessage::putUint16At(uint32_t value, int offset, bool bigEndian)
{
  writeUint16(bytes, offset, static_cast<uint16_t>(value), bigEndian);
  return 2;
}

int HMessage::getUint16(uint16_t &out, bool bigEndian)
{
  return advance(getUint16At(out, cursor, bigEndian));
}

int HMessage::getUint16At(uint16_t &out, int offset, bool bigEndian)
{
  out = readUint16(bytes, offset, bigEndian);
  return 2;
}

int HMessage::putInt16(int32_t value, bool bigEndian)
{
  return putUint16(static_cast<uint32_t>(value) & 0xFFFF, bigEndian);
}

int HMessage::putInt16At(int32_t value, int offset, bool bigEndian)
{
  return putUint16At(static_cast<uint32_t>(value) & 0xFFFF, offset, bigEndian);
}

int HMessage::getInt16(int16_t &out, bool bigEndian)
{
  uint16_t v = 0;
  int n = getUint16(v, bigEndian);
  out = static_cast<int16_t>(v);
  return n;
}

int HMessage::getInt16At(int16_t &out, int offset, bool bigEndian)
{
  uint16_t v = 0;
  int n = getUint16At(v, offset, bigEndian);
  out = static_cast<int16_t>(v);
  return n;
}

int HMessage::putUint8(uint8_t value)
{
  return advance(putUint8At(value, cursor));
}

int HMessage::putUint8At(uint8_t value, int offset)
{
  bytes[offset] = value;
  return 1;
}

int HMessage::getUint8(uint8_t &out)
{
  return advance(getUint8At(out, cursor));
}

int HMessage::getUint8At(uint8_t &out, int offset)
{
  out = bytes[offset];
  return 1;
}

int HMessage::putInt8(int8_t value)
{
  return putUint8(static_cast<uint8_t>(value));
}

int HMessage::putInt8At(int8_t value, int offset)
{
  return putUint8At(static_cast<uint8_t>(value), offset);
}

int HMessage::getInt8(int8_t &out)
{
  uint8_t v = 0;
  int n = getUint8(v);
  out = static_cast<int8_t>(v);
  return n;
}

int HMessage::getInt8At(int8_t &out, int offset)
{
  uint8_t v = 0;
  int n = getUint8At(v, offset);
  out = static_cast<int8_t>(v);
  return n;
}

int HMessage::putBlock(const void *source, int n)
{
  return advance(putBlockAt(source, n, cursor));
}

int HMessage::putBlockAt(const void *source, int n, int offset)
{
  if (n > 0)
    std::memmove(bytes + offset, source, static_cast<size_t>(n));
  return n;
}

int HMessage::getBlock(void *destination, int n)
{
  return advance(getBlockAt(destination, n, cursor));
}

int HMessage::getBlockAt(void *destination, int n, int offset)
{
  if (n > 0)
    std::memmove(destination, bytes + offset, static_cast<size_t>(n));
  return n;
}

int HMessage::putString(const char *text)
{
  return advance(putStringAt(text, cursor));
}

int HMessage::putStringAt(const char *text, int offset)
{
  if (!text)
    text = "";
  size_t n = std::strlen(text) + 1;
  std::memcpy(bytes + offset, text, n);
  return static_cast<int>(n);
}

int HMessage::getString(char *destination, int maxLength)
{
  return advance(getStringAt(destination, maxLength, cursor));
}

int HMessage::getStringAt(char *destination, int maxLength, int offset)
{
  if (offset < 0 || static_cast<uint32_t>(offset) >= length)
  {
    if (destination && maxLength > 0)
      destination[0] = 0;
    return 0;
  }
  const unsigned char *p = bytes + offset;
  size_t room = length - static_cast<uint32_t>(offset);
  const void *zero = std::memchr(p, 0, room);
  size_t stored = zero ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - p) + 1 : room;
  if (destination && maxLength > 0)
  {
    size_t copy = stored < static_cast<size_t>(maxLength) ? stored : static_cast<size_t>(maxLength);
    std::memcpy(destination, p, copy);
    if (!zero && copy < static_cast<size_t>(maxLength))
      destination[copy] = 0; // a string cut by the buffer's end still ends
  }
  return static_cast<int>(stored);
}

int HMessage::putULEB128(uint32_t)
{
  return 0;
}

int HMessage::putULEB128At(uint32_t, int)
{
  return 0;
}

int HMessage::getULEB128(uint32_t &out)
{
  return advance(getULEB128At(out, cursor));
}

int HMessage::getULEB128At(uint32_t &out, int offset)
{
  uint32_t value = 0;
  int used = 0;
  out = readLeb128(bytes, length, offset, false, value, used) ? value : 0xFFFFFFFFu;
  return used;
}

int HMessage::putSLEB128(int32_t)
{
  return 0;
}

int HMessage::putSLEB128At(int32_t, int)
{
  return 0;
}

int HMessage::getSLEB128(int32_t &out)
{
  return advance(getSLEB128At(out, cursor));
}

int HMessage::getSLEB128At(int32_t &out, int offset)
{
  uint32_t value = 0;
  int used = 0;
  out = readLeb128(bytes, length, offset, true, value, used) ? static_cast<int32_t>(value) : 0x7FFFFFFF;
  return used;
}

void HMessage::setCursor(int position)
{
  cursor = position == -1 ? start : position;
}

void HMessage::setStart(int n)
{
  start = n;
}

void HMessage::setTrailer(int n)
{
  trailer = n;
}

bool HMessage::fits(int offset, int n) const
{
  return static_cast<int64_t>(offset) + n <= static_cast<int64_t>(length);
}

bool HMessage::canGet(int n) const
{
  return cursor >= start &&
         static_cast<int64_t>(cursor) + n <= static_cast<int64_t>(length) - static_cast<int64_t>(trailer);
}

void HMessage::dump() const
{
  hexDump(static_cast<int>(length), bytes);
}

void HMessage::toHexText(QString &text) const
{
  std::vector<char> out(static_cast<size_t>(length) * 3 + 1);
  bytesToHexText(bytes, out.data(), static_cast<int>(length), true);
  text = QString::fromLatin1(out.data());
}

std::ostream &operator<<(std::ostream &stream, const HMessage &message)
{
  if (!message.data())
  {
    stream.setstate(std::ios::failbit);
    return stream;
  }
  const unsigned char *p = message.data();
  const void *zero = std::memchr(p, 0, message.size());
  size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - p) : message.size();
  stream.write(reinterpret_cast<const char *>(p), static_cast<std::streamsize>(n));
  return stream;
}
