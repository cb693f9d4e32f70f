#include "TargetMemoryInterface.h"

#include "Encodings.h"
#include "HException.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

const unsigned typedBlock = 256;
const unsigned stringBlock = 64;
const unsigned compareBlock = 1024;

// Values of one width moved through a 256-byte buffer in target byte order.
template <typename T> void writeValues(TargetMemoryInterface &m, unsigned address, unsigned count, const T *values)
{
  unsigned char buffer[typedBlock];
  const unsigned perBlock = typedBlock / sizeof(T);
  while (count > 0) {
    const unsigned n = std::min(count, perBlock);
    for (unsigned i = 0; i < n; i++)
      writeUintN(buffer, long(i * sizeof(T)), values[i], int(sizeof(T)), m.isBigEndian());
    m.writeBytes(address, n * unsigned(sizeof(T)), buffer);
    address += n * unsigned(sizeof(T));
    values += n;
    count -= n;
  }
}

template <typename T> bool readValues(TargetMemoryInterface &m, unsigned address, unsigned count, T *values)
{
  unsigned char buffer[typedBlock];
  const unsigned perBlock = typedBlock / sizeof(T);
  while (count > 0) {
    const unsigned n = std::min(count, perBlock);
    if (!m.readBytes(address, n * unsigned(sizeof(T)), buffer))
      return false;
    for (unsigned i = 0; i < n; i++)
      values[i] = T(readUintN(buffer, long(i * sizeof(T)), int(sizeof(T)), m.isBigEndian()));
    address += n * unsigned(sizeof(T));
    values += n;
    count -= n;
  }
  return true;
}

template <typename T> void fillValues(TargetMemoryInterface &m, unsigned address, unsigned count, T value)
{
  unsigned char buffer[typedBlock];
  const unsigned perBlock = typedBlock / sizeof(T);
  for (unsigned i = 0; i < perBlock; i++)
    writeUintN(buffer, long(i * sizeof(T)), value, int(sizeof(T)), m.isBigEndian());
  while (count > 0) {
    const unsigned n = std::min(count, perBlock);
    m.writeBytes(address, n * unsigned(sizeof(T)), buffer);
    address += n * unsigned(sizeof(T));
    count -= n;
  }
}

} // namespace

TargetMemoryInterface::TargetMemoryInterface(bool bigEndian, int wordSize, bool canErase)
    : bigEndian(bigEndian), wordSize(wordSize), ranges(new AddressRangeList), canEraseValue(canErase),
      hexDigits(2 * wordSize)
{
}

TargetMemoryInterface::~TargetMemoryInterface()
{
  delete ranges;
}

bool TargetMemoryInterface::supportsDifferentialDownload() { return false; }
bool TargetMemoryInterface::canEraseAll() { return true; }
bool TargetMemoryInterface::canErase() { return true; }
bool TargetMemoryInterface::needsEraseBeforeProgramming() { return true; }
bool TargetMemoryInterface::canLockAll() { return true; }
bool TargetMemoryInterface::canLock() { return true; }
bool TargetMemoryInterface::canUnlockAll() { return true; }
bool TargetMemoryInterface::canUnlock() { return true; }
bool TargetMemoryInterface::canVerify() { return true; }
bool TargetMemoryInterface::furtherCapability() { return true; }

QString TargetMemoryInterface::readFailedText(unsigned address)
{
  return QStringLiteral("cannot read target memory at 0x%1").arg(address, 8, 16, QLatin1Char('0'));
}

void TargetMemoryInterface::readOrThrow(unsigned address, unsigned length, unsigned char *data)
{
  if (!readBytes(address, length, data))
    throw HException(readFailedText(address));
}

QString TargetMemoryInterface::readString(unsigned address, unsigned maxLength)
{
  const unsigned start = address;
  QString text;
  unsigned char buffer[stringBlock];
  while (maxLength > 0) {
    unsigned n = std::min(maxLength, stringBlock);
    // A target may report unreadable memory by failing or by throwing.
    auto readable = [this](unsigned at, unsigned length, unsigned char *into) {
      try {
        return readBlock(at, length, into);
      } catch (const HException &) {
        return false;
      }
    };
    if (!readable(address, n, buffer)) {
      // The block runs past the end of readable memory: the string may
      // still end before it, so the bytes up to the end are read one by one.
      unsigned got = 0;
      while (got < n && readable(address + got, 1, buffer + got))
        ++got;
      if (got == 0)
        throw HException(readFailedText(address));
      if (std::memchr(buffer, 0, got) == nullptr)
        throw HException(QStringLiteral("the string at 0x%1 is not terminated before the end of readable memory at 0x%2")
                             .arg(start, 8, 16, QLatin1Char('0'))
                             .arg(address + got, 8, 16, QLatin1Char('0')));
      n = got;
    }
    for (unsigned i = 0; i < n; i++) {
      if (buffer[i] == 0)
        return text;
      text += QChar::fromLatin1(char(buffer[i]));
    }
    address += n;
    maxLength -= n;
  }
  return text;
}

void TargetMemoryInterface::writeBlock(unsigned address, unsigned length, const unsigned char *data)
{
  writeBytes(address, length, data);
}

void TargetMemoryInterface::writeBlock(unsigned address, unsigned length, const unsigned char *data, bool)
{
  writeBlock(address, length, data);
}

bool TargetMemoryInterface::readBlock(unsigned address, unsigned length, unsigned char *data)
{
  return readBytes(address, length, data);
}

void TargetMemoryInterface::fillBytes(unsigned address, unsigned length, unsigned char value)
{
  unsigned char buffer[typedBlock];
  std::memset(buffer, value, sizeof buffer);
  while (length > 0) {
    const unsigned n = std::min(length, typedBlock);
    writeBytes(address, n, buffer);
    address += n;
    length -= n;
  }
}

bool TargetMemoryInterface::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
  unsigned char buffer[compareBlock];
  while (length > 0) {
    const unsigned n = std::min(length, compareBlock);
    if (!readBlock(address, n, buffer) || std::memcmp(buffer, data, n) != 0)
      return false;
    address += n;
    data += n;
    length -= n;
  }
  return true;
}

void TargetMemoryInterface::beginErase() {}
void TargetMemoryInterface::endErase() {}

void TargetMemoryInterface::erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength)
{
  if (erasedAddress)
    *erasedAddress = address;
  if (erasedLength)
    *erasedLength = length;
}

void TargetMemoryInterface::eraseAll() {}
bool TargetMemoryInterface::canEraseFlag() { return canEraseValue; }

void TargetMemoryInterface::blankCheck(unsigned, unsigned)
{
  throw HException("Blank check not possible on this target interface");
}

void TargetMemoryInterface::lock(unsigned, unsigned) {}
void TargetMemoryInterface::lockAll() {}
void TargetMemoryInterface::unlock(unsigned, unsigned) {}
void TargetMemoryInterface::unlockAll() {}

void TargetMemoryInterface::writeUint16s(unsigned address, unsigned count, const uint16_t *values)
{
  writeValues(*this, address, count, values);
}

bool TargetMemoryInterface::readUint16s(unsigned address, unsigned count, uint16_t *values)
{
  return readValues(*this, address, count, values);
}

void TargetMemoryInterface::fillUint16(unsigned address, unsigned count, uint16_t value)
{
  fillValues(*this, address, count, value);
}

void TargetMemoryInterface::writeUint32s(unsigned address, unsigned count, const uint32_t *values)
{
  writeValues(*this, address, count, values);
}

bool TargetMemoryInterface::readUint32s(unsigned address, unsigned count, uint32_t *values)
{
  return readValues(*this, address, count, values);
}

void TargetMemoryInterface::fillUint32(unsigned address, unsigned count, uint32_t value)
{
  fillValues(*this, address, count, value);
}

void TargetMemoryInterface::pokeUint8(unsigned address, unsigned value)
{
  const unsigned char byte = static_cast<unsigned char>(value);
  writeBytes(address, 1, &byte);
}

unsigned TargetMemoryInterface::peekUint8(unsigned address)
{
  unsigned char byte = 0;
  readOrThrow(address, 1, &byte);
  return byte;
}

void TargetMemoryInterface::pokeUint16(unsigned address, unsigned value)
{
  const uint16_t v = static_cast<uint16_t>(value);
  writeUint16s(address, 1, &v);
}

unsigned TargetMemoryInterface::peekUint16(unsigned address)
{
  uint16_t v = 0;
  if (!readUint16s(address, 1, &v))
    throw HException(readFailedText(address));
  return v;
}

void TargetMemoryInterface::pokeUint32(unsigned address, unsigned value)
{
  const uint32_t v = value;
  writeUint32s(address, 1, &v);
}

unsigned TargetMemoryInterface::peekUint32(unsigned address)
{
  uint32_t v = 0;
  if (!readUint32s(address, 1, &v))
    throw HException(readFailedText(address));
  return v;
}

void TargetMemoryInterface::pokeWord(unsigned address, uint64_t value)
{
  pokeValue(address, wordSize, value);
}

uint64_t TargetMemoryInterface::peekWord(unsigned address)
{
  return peekValue(address, wordSize);
}

void TargetMemoryInterface::pokeValue(unsigned address, int size, uint64_t value)
{
  if (size <= 0)
    return;
  unsigned char buffer[8] = {};
  if (size <= 8) {
    writeUintN(buffer, 0, value, size, bigEndian);
    writeBlock(address, unsigned(size), buffer);
    return;
  }
  // Wider than a 64-bit value: the value in the low bytes, zeros above.
  QByteArray bytes(size, 0);
  for (int i = 0; i < 8; i++) {
    const int at = bigEndian ? size - 1 - i : i;
    bytes[at] = char((value >> (8 * i)) & 0xFF);
  }
  writeBlock(address, unsigned(size), reinterpret_cast<const unsigned char *>(bytes.constData()));
}

uint64_t TargetMemoryInterface::peekValue(unsigned address, int size)
{
  if (size <= 0)
    return 0;
  QByteArray bytes(size, 0);
  unsigned char *data = reinterpret_cast<unsigned char *>(bytes.data());
  if (!readBlock(address, unsigned(size), data))
    throw HException(readFailedText(address));
  if (size <= 8)
    return readUintN(data, 0, size, bigEndian);
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--)
    value = (value << 8) | data[bigEndian ? size - 1 - i : i];
  return value;
}

bool TargetMemoryInterface::isBigEndian() { return bigEndian; }

bool TargetMemoryInterface::isAccessible(unsigned address, unsigned length)
{
  const AddressRange *range = ranges->find(address);
  if (!range)
    return false;
  if (length == 0)
    return true;
  const uint64_t last = uint64_t(address) + length - 1;
  return last <= range->last();
}

AddressRangeList &TargetMemoryInterface::accessibleRanges() { return *ranges; }

uint64_t TargetMemoryInterface::readableLength(unsigned address) const
{
  const AddressRange *range = ranges->find(address);
  return range ? uint64_t(range->last()) - address + 1 : 0;
}

void TargetMemoryInterface::flush() {}
unsigned TargetMemoryInterface::furtherBlockLimitA() { return unlimited; }
unsigned TargetMemoryInterface::furtherBlockLimitB() { return unlimited; }
unsigned TargetMemoryInterface::writeBlockLimit() { return unlimited; }
unsigned TargetMemoryInterface::readBlockLimit() { return unlimited; }
unsigned TargetMemoryInterface::furtherBlockLimitC() { return unlimited; }
unsigned TargetMemoryInterface::fillBlockLimit() { return unlimited; }
unsigned TargetMemoryInterface::eraseBlockLimit() { return unlimited; }
unsigned TargetMemoryInterface::lockBlockLimit() { return unlimited; }
unsigned TargetMemoryInterface::unlockBlockLimit() { return unlimited; }
unsigned TargetMemoryInterface::verifyBlockLimit() { return unlimited; }
