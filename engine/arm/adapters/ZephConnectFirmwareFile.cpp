#include "ZephConnectFirmwareFile.h"

#include <QFile>

#include "HException.h"

int ZephConnectFirmwareFile::findLast(const QByteArray &data, const QByteArray &pattern)
{
  if (pattern.size() > data.size())
    return -1;
  for (qsizetype at = data.size() - pattern.size(); at >= 0; --at)
    if (std::equal(pattern.begin(), pattern.end(), data.begin() + at))
      return int(at);
  return -1;
}

ZephConnectFirmwareFile::ZephConnectFirmwareFile(const QString &p) : path(p)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open ") + path);
  // Larger files never fit; read no more than one byte beyond the limit.
  image = file.read(4 * (maximumSize + 1));
  const int marker = findLast(image, QByteArray("(@)#"));
  if (marker < 0)
    throw HException("Cannot find serial number");
  if (marker + 6 > image.size())
    throw HException(QStringLiteral("Bad firmware file: serial number descriptor cut off in ") + path);
  serialNumberOffset = marker + 6;
  serialNumberLength = uint8_t(image[marker + 4]) / 2 - 1;
  if (serialNumberLength < 0)
    serialNumberLength = 0;
  if (serialNumberOffset + 2 * serialNumberLength > image.size())
    throw HException(QStringLiteral("Bad firmware file: serial number descriptor cut off in ") + path);
  const int fragment = findLast(image, QByteArray("\x00\x00\x00\x40\xA1\xE7", 6));
  if (fragment < 0 || fragment + 8 > image.size())
    throw HException("Cannot find PID");
  productIdOffset = fragment + 6;
}

ZephConnectFirmwareFile::ZephConnectFirmwareFile(const QString &p, const QString &serial) : ZephConnectFirmwareFile(p)
{
  const QByteArray maker("T\0a\0r\0v\0i\0k\0", 12);
  if (findLast(image, maker) < 0)
    throw HException("Bad firmware file");
  checkFits();
  image.replace(applicationZone, 128, image.left(128));
  if (!serial.isEmpty())
    setSerialNumber(serial);
}

void ZephConnectFirmwareFile::checkFits() const
{
  if (image.size() > maximumSize)
    throw HException("Application to large to fit in appication zone");
  if (image.size() < headerSize)
    throw HException(QStringLiteral("Bad firmware file: %1 holds %2 bytes, fewer than the %3 of its header")
                         .arg(path)
                         .arg(image.size())
                         .arg(int(headerSize)));
}

QString ZephConnectFirmwareFile::serialNumber() const
{
  QString text;
  for (int i = 0; i < serialNumberLength; ++i)
    text += QChar(uchar(image[serialNumberOffset + 2 * i]));
  return text;
}

void ZephConnectFirmwareFile::setSerialNumber(const QString &text)
{
  if (text.size() != serialNumberLength)
    throw HException(QStringLiteral("Cannot set serial number, incorrect size (") + text + QStringLiteral(")"));
  for (int i = 0; i < serialNumberLength; ++i) {
    image[serialNumberOffset + 2 * i] = char(text[i].unicode() & 0xFF);
    image[serialNumberOffset + 2 * i + 1] = 0;
  }
}

uint16_t ZephConnectFirmwareFile::productId() const
{
  return uint16_t(uint8_t(image[productIdOffset]) | uint8_t(image[productIdOffset + 1]) << 8);
}

void ZephConnectFirmwareFile::setProductId(uint16_t value)
{
  image[productIdOffset] = char(value & 0xFF);
  image[productIdOffset + 1] = char(value >> 8);
}
