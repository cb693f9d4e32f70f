#include "XScaleHandlerImage.h"

#include <QFile>

#include "HException.h"

namespace {

uint32_t wordAt(const QByteArray &b, int offset)
{
  if (offset + 4 > b.size())
    return 0;
  const auto *p = reinterpret_cast<const uint8_t *>(b.constData()) + offset;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A branch at `from` to `to`; the target must lie within 32 MB.
uint32_t branch(uint32_t from, uint32_t to)
{
  // Addresses wrap: 0xFEFFFC20 lies 16 MB below 0.
  const int32_t offset = int32_t(to - from - 8u);
  if (offset < -(int32_t(1) << 25) || offset >= (int32_t(1) << 25))
    throw HException("Debug handler load address out of range");
  return 0xEA000000u | (uint32_t(offset / 4) & 0xFFFFFFu);
}

} // namespace

XScaleHandlerImage XScaleHandlerImage::fromFile(const QString &path, const QString &addressProperty)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open file: ") + path);
  return fromBytes(file.read(maximumSize), addressProperty);
}

XScaleHandlerImage XScaleHandlerImage::fromBytes(const QByteArray &fileBytes, const QString &addressProperty)
{
  const QByteArray file = fileBytes.left(maximumSize);
  if (file.size() < minimumSize)
    throw HException("XScale debug handler too small");
  XScaleHandlerImage image;
  const QString text = addressProperty.trimmed();
  if (text.isEmpty()) {
    image.loadAddress = defaultLoadAddress;
  } else {
    bool ok = false;
    const uint32_t a = text.toUInt(&ok, 0);
    if (!ok)
      throw HException(QStringLiteral("Invalid debug handler address: ") + text);
    image.loadAddress = (a & ~0xFFFu) + 0x20;
  }
  bool secondTableZero = true;
  for (int i = 0; i < 8; ++i)
    if (wordAt(file, 0x420 + 4 * i) != 0)
      secondTableZero = false;
  if (secondTableZero)
    image.version = wordAt(file, 0x38) != 0 ? 1 : int(wordAt(file, 0x3C));
  image.code = file.mid(64);
  image.cacheLines = (int(file.size()) + 31) / 32 - 2;
  // The load address is where the handler's file offset 0x40 runs; the
  // reset vector branches there.
  image.lowVectors[0] = branch(0, image.loadAddress);
  for (int i = 1; i < 8; ++i)
    image.lowVectors[i] = wordAt(file, 4 * i);
  if (secondTableZero) {
    image.hasHighVectors = true;
    image.highVectors[0] = branch(0xFFFF0000u, image.loadAddress);
    for (int i = 1; i < 8; ++i)
      image.highVectors[i] = image.lowVectors[i];
  }
  return image;
}
