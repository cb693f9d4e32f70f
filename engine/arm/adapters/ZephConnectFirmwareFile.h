// A ZephConnect firmware file: the image as read, where its serial-number
// descriptor and its product id lie, and the checks that a file fits the
// adapter before anything is sent.
#ifndef MORVALEN_ZEPHCONNECTFIRMWAREFILE_H
#define MORVALEN_ZEPHCONNECTFIRMWAREFILE_H

#include <QByteArray>
#include <QString>
#include <cstdint>

class ZephConnectFirmwareFile
{
public:
  // The smallest file the update takes: the application zone starts at
  // 512 and the first 128 bytes of the file are copied to 512-639.
  enum { headerSize = 640, applicationZone = 512, maximumSize = 13311 };

  explicit ZephConnectFirmwareFile(const QString &path);
  // Checks the maker's name and the size, copies bytes 0-127 over 512-639
  // and sets the serial number when one is given.
  ZephConnectFirmwareFile(const QString &path, const QString &serialNumber);

  QString serialNumber() const;
  void setSerialNumber(const QString &text);
  uint16_t productId() const;
  void setProductId(uint16_t value);
  // Throws unless the image fits the adapter's application zone and holds
  // the whole header (see the source for the texts).
  void checkFits() const;

  int serialNumberOffset = 0;
  int serialNumberLength = 0;
  int productIdOffset = 0;
  QByteArray image;
  QString path;

  // The last position of pattern in data, -1 when absent.
  static int findLast(const QByteArray &data, const QByteArray &pattern);
};

#endif
