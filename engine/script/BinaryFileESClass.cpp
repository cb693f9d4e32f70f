#include "BinaryFileESClass.h"

#include "Checksums.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"
#include "FileReplacement.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ESHostMethod binaryFileMethods[] = {
    {"load", "BinaryFile.prototype.load", 1, 0, "<b>BinaryFile.load(path)</b> loads binary file from <i>path</i>."},
    {"save", "BinaryFile.prototype.save", 1, 1, "<b>BinaryFile.save(path)</b> saves binary file to <i>path</i>."},
    {"saveRange", "BinaryFile.prototype.saveRange", 3, 2, "<b>BinaryFile.saveRange(path, offset, length)</b> saves part of the binary file to <i>path</i>. The <i>offset</i> argument specifies the byte offset to start from. The <i>length</i> argument specifies the maximum number of bytes that should be saved."},
    {"peekUint32", "BinaryFile.prototype.peekUint32", 2, 3, "<b>BinaryFile.peekUint32(offset, littleEndian)</b> returns a 32-bit word peeked from <i>offset</i>. The <i>littleEndian</i> argument specifies the endianness of the access, if true or undefined it will be little endian, otherwise it will be big endian."},
    {"pokeUint32", "BinaryFile.prototype.pokeUint32", 3, 4, "<b>BinaryFile.pokeUint32(offset, value, littleEndian)</b> poke a <i>value</i> to 32-bit word located at <i>offset</i>. The <i>littleEndian</i> argument specifies the endianness of the access, if true or undefined it will be little endian, otherwise it will be big endian."},
    {"peekBytes", "BinaryFile.prototype.peekBytes", 2, 5, "<b>BinaryFile.peekBytes(offset, length)</b> returns byte array containing <i>length</i> bytes peeked from <i>offset</i>."},
    {"pokeBytes", "BinaryFile.prototype.pokeBytes", 2, 6, "<b>BinaryFile.pokeBytes(offset, byteArray)</b> poke byte array <i>byteArray</i> to <i>offset</i>."},
    {"crc32", "BinaryFile.prototype.crc32", 2, 7, "<b>BinaryFile.crc32(offset, length)</b> returns the CRC-32 checksum of an address range <i>length</i> bytes long, starting at <i>offset</i>. This function computes a CRC-32 checksum on a block of data using the standard CRC-32 polynomial (0x04C11DB7) with an initial value of 0xFFFFFFFF. Note that this implementation doesn't reflect the input or the output and the result is inverted."},
    {"length", "BinaryFile.prototype.length", 0, 8, "<b>BinaryFile.length()</b> returns the length of the binary file in bytes."},
    {"resize", "BinaryFile.prototype.resize", 2, 9, "<b>BinaryFile.resize(length, fill)</b> resizes the binary image to <i>length</i> bytes. If the operation extends the size, the binary image will be padded with bytes of value <i>fill</i>."},
};

} // namespace

ESObject *BinaryFileESClass::initialise(ESContext *context)
{
  return ESHostObject::define(context, className, binaryFileMethods, this);
}

uint32_t BinaryFileESClass::available(uint32_t offset, uint32_t wanted) const
{
  const uint64_t size = bytes.size();
  if (offset >= size)
    return 0;
  return uint32_t(std::min<uint64_t>(wanted, size - offset));
}

void BinaryFileESClass::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  const uint64_t size = bytes.size();
  switch (function->methodIndex) {
  case Load:
    args[0] = ESValue::fromBool(load(ESHostObject::pathArgument(c, args[0])));
    return;
  case Save:
    if (present)
      args[0] = ESValue::fromBool(write(ESHostObject::pathArgument(c, args[0]), 0, uint32_t(size)));
    return;
  case SaveRange: {
    const QByteArray path = ESHostObject::pathArgument(c, args[0]);
    const uint32_t offset = toUint32(c, args[1]);
    const uint32_t length = toUint32(c, args[2]);
    if (present && offset < size)
      args[0] = ESValue::fromBool(write(path, offset, available(offset, length)));
    return;
  }
  case PeekUint32: {
    const uint64_t offset = toUint32(c, args[0]);
    if (offset + 4 > size) {
      args[0] = ESValue();
      return;
    }
    const uint8_t *p = bytes.data() + offset;
    const uint32_t word = ESHostObject::flagArgument(args[1]) ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                                : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    args[0] = ESValue::fromNumber(word);
    return;
  }
  case PokeUint32: {
    const uint64_t offset = toUint32(c, args[0]);
    const uint32_t value = toUint32(c, args[1]);
    const bool little = ESHostObject::flagArgument(args[2]);
    if (offset + 4 > size) {
      args[0] = ESValue::fromBool(false);
      return;
    }
    uint8_t *p = bytes.data() + offset;
    for (int i = 0; i < 4; i++)
      p[i] = uint8_t(value >> (little ? 8 * i : 24 - 8 * i));
    args[0] = ESValue::fromBool(true);
    return;
  }
  case PeekBytes:
  case Crc32: {
    const uint32_t offset = toUint32(c, args[0]);
    const uint32_t count = available(offset, toUint32(c, args[1]));
    if (count == 0)
      args[0] = ESValue();
    else if (function->methodIndex == PeekBytes)
      args[0] = c->byteArrayValue(bytes.data() + offset, int(std::min<uint32_t>(count, 0x7FFFFFFF)));
    else
      args[0] = ESValue::fromNumber(crc32(bytes.data() + offset, count));
    return;
  }
  case PokeBytes: {
    const uint32_t offset = toUint32(c, args[0]);
    int length = 0;
    std::unique_ptr<uint8_t[]> data(c->toByteArray(args[1], length));
    const uint32_t count = available(offset, uint32_t(length));
    if (count > 0)
      std::copy(data.get(), data.get() + count, bytes.begin() + offset);
    args[0] = ESValue::fromBool(count > 0);
    return;
  }
  case Length:
    args[0] = ESValue::fromNumber(double(size));
    return;
  case Resize: {
    const uint32_t length = toUint32(c, args[0]);
    const uint8_t fill = args[1].isUndefined() ? 0xFF : toUint8(c, args[1]);
    try {
      bytes.resize(length, fill);
      present = true;
    } catch (const std::bad_alloc &) {
      // No memory for the new size: the image stays as it was.
    }
    args[0] = ESValue();
    return;
  }
  default:
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
}

bool BinaryFileESClass::load(const QByteArray &path)
{
  bytes.clear();
  bytes.shrink_to_fit();
  present = false;
  // Only a regular file has an end to read to (a device such as /dev/zero
  // has none), and opening does not wait for a FIFO's writer.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat status;
  bool complete = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
      uint64_t(status.st_size) <= 0xFFFFFFFFu) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    try {
      bytes.resize(size_t(status.st_size));
      present = true;
      // A read may deliver less than asked (a pipe, a network or special
      // file): read on until the size is reached or the file ends, and keep
      // only the bytes that arrived.
      size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
          continue;
        if (n <= 0)
          break;
        done += size_t(n);
      }
      complete = done == bytes.size();
      bytes.resize(done);
    } catch (const std::bad_alloc &) {
      bytes.clear();
      present = false;
    }
  }
  ::close(fd);
  return complete;
}

bool BinaryFileESClass::write(const QByteArray &path, uint32_t offset, uint32_t count) const
{
  // Written beside the old file and renamed over it: a write that fails (a
  // full disk) leaves the old file, which may be the one this image came from.
  FileReplacement file(QFile::decodeName(path));
  return file.open() && file.write(reinterpret_cast<const char *>(bytes.data()) + offset, count) && file.commit();
}
