#include "Ftd2xxDataLink.h"

#include <cstring>

#include "HException.h"
#include "HostPlatform.h"
#include "OpenedUsbDevice.h"
#include "UsbBackend.h"

namespace {
struct Channel
{
  int interfaceNumber, requestIndex, outEndpoint, inEndpoint;
};
Channel channelOf(int channel)
{
  switch (channel) {
  case 1:
    return {1, 2, 0x04, 0x83};
  case 2:
    return {2, 3, 0x06, 0x85};
  case 3:
    return {3, 4, 0x08, 0x87};
  default:
    return {0, 1, 0x02, 0x81};
  }
}
} // namespace

Ftd2xxDataLink::Ftd2xxDataLink(int channel)
{
  const Channel c = channelOf(channel);
  interfaceNumber = c.interfaceNumber;
  requestIndex = c.requestIndex;
  outEndpoint = c.outEndpoint;
  inEndpoint = c.inEndpoint;
}

void Ftd2xxDataLink::setChip(uint16_t bcdDevice, bool hasSerialIndex)
{
  packetSize = 64;
  switch (bcdDevice) {
  case 0x0200: chipType = hasSerialIndex ? 2 : 1; break;
  case 0x0400: chipType = 1; break;
  case 0x0500: chipType = 4; break;
  case 0x0600: chipType = 5; break;
  case 0x0700: chipType = 6; packetSize = 512; break;
  case 0x0800: chipType = 7; packetSize = 512; break;
  case 0x0900: chipType = 8; packetSize = 512; break;
  default: chipType = 0; break;
  }
}

int Ftd2xxDataLink::read(void *buffer, int n)
{
  unsigned char *outBytes = static_cast<unsigned char *>(buffer);
  const uint32_t start = millisecondClock();
  int delivered = 0;
  while (delivered < n) {
    if (unread > 0) {
      const int take = std::min(unread, n - delivered);
      std::memcpy(outBytes + delivered, receive + position, size_t(take));
      delivered += take;
      position += take;
      unread -= take;
      continue;
    }
    unsigned char raw[4096];
    const int r = readRaw(raw, sizeof raw);
    if (r < 0)
      return r;
    position = 0;
    unread = 0;
    for (int at = 0; at < r; at += packetSize) {
      const int length = std::min(packetSize, r - at);
      if (length <= 2)
        continue;
      std::memcpy(receive + unread, raw + at + 2, size_t(length - 2));
      unread += length - 2;
    }
    if (unread == 0 && int(millisecondClock() - start) > readTimeout)
      break;
  }
  return delivered;
}

void Ftd2xxDataLink::request(int r, int value, const char *failure)
{
  if (!controlRequest(r, value, requestIndex))
    throw HException(failure);
}

void Ftd2xxDataLink::flush()
{
  request(0, 1, "cannot purge RX");
  request(0, 2, "cannot purge TX");
  unread = 0;
  position = 0;
}

void Ftd2xxDataLink::setBitMode(int mask, int mode) { request(11, (mask & 0xFF) | (mode << 8), "cannot set bit mode"); }
void Ftd2xxDataLink::setLatencyTimer(int ms) { request(9, ms, "Cannot set latency timer"); }

bool Ftd2xxDataLink::eraseEEPROM()
{
  if (!controlRequest(0x92, 0, 1))
    throw HException("Cannot erase EEPROM");
  return true;
}

uint16_t Ftd2xxDataLink::eepromChecksum(const unsigned char *image)
{
  uint16_t value = 0xAAAA;
  for (int i = 0; i < 63; ++i) {
    value ^= uint16_t(image[2 * i] | (image[2 * i + 1] << 8));
    value = uint16_t((value << 1) | (value >> 15));
  }
  return value;
}

QByteArray Ftd2xxDataLink::eepromImage(uint16_t vendorId, uint16_t productId, uint8_t maxPower,
                                       const QByteArray &serialNumber, const QByteArray &manufacturer,
                                       const QByteArray &product)
{
  if (serialNumber.size() + manufacturer.size() + product.size() > 50)
    throw HException("EEPROM strings too long");
  QByteArray image(128, '\0');
  auto put16 = [&](int at, uint16_t v) {
    image[at] = char(v & 0xFF);
    image[at + 1] = char(v >> 8);
  };
  put16(2, vendorId);
  put16(4, productId);
  put16(6, 0x0400);
  image[9] = char(maxPower);
  image[10] = 0x18;
  put16(12, 0x0200);
  int at = 20;
  const QByteArray *texts[3] = {&manufacturer, &product, &serialNumber};
  for (int i = 0; i < 3; ++i) {
    const QByteArray &t = *texts[i];
    const int length = (int(t.size()) + 1) * 2;
    image[14 + 2 * i] = char(at | 0x80);
    image[15 + 2 * i] = char(length);
    image[at] = char(length);
    image[at + 1] = 3;
    for (int k = 0; k < t.size(); ++k) {
      image[at + 2 + 2 * k] = t[k];
      image[at + 3 + 2 * k] = 0;
    }
    at += length;
  }
  put16(126, eepromChecksum(reinterpret_cast<const unsigned char *>(image.constData())));
  return image;
}

bool Ftd2xxDataLink::writeEEPROM(uint16_t vendorId, uint16_t productId, uint8_t maxPower, const QByteArray &serialNumber,
                                 const QByteArray &manufacturer, const QByteArray &product)
{
  const QByteArray image = eepromImage(vendorId, productId, maxPower, serialNumber, manufacturer, product);
  eraseEEPROM();
  const unsigned char *b = reinterpret_cast<const unsigned char *>(image.constData());
  for (int i = 0; i < 64; ++i)
    if (!controlRequest(0x91, b[2 * i] | (b[2 * i + 1] << 8), i))
      throw HException("EEPROM write failed");
  // Read every word back: a chip that took the requests but kept other
  // data must not pass for programmed.
  for (int i = 0; i < 64; ++i) {
    const int word = readEEPROMWord(i);
    if (word != (b[2 * i] | (b[2 * i + 1] << 8)))
      throw HException(QString::asprintf("EEPROM verify failed at word %d", i));
  }
  return true;
}

int Ftd2xxDataLink::readEEPROMWord(int number)
{
  unsigned char word[2] = {};
  if (controlReadRequest(0x90, 0, number, word, 2) != 2)
    return -1;
  return word[0] | (word[1] << 8);
}

// ---- Over the USB backend -------------------------------------------------------------

LibusbFtd2xxDataLink::LibusbFtd2xxDataLink(const UsbDeviceInfo &device, int channel) : Ftd2xxDataLink(channel)
{
  OpenedUsbDevice opened;
  bool permissionDenied = false;
  if (!openUsbDevice(device, opened, permissionDenied)) {
    const QString reason = QString::asprintf("cannot find LibUSB driver for USB device (vid=0x%04X, pid=0x%04X, serial=%s, channel=%d)",
                                             device.vendorId, device.productId,
                                             device.serialNumber.toLatin1().constData(), channel);
    throw HException(permissionDenied ? reason + QStringLiteral(": ") + QString::fromLatin1(usbPermissionHint()) : reason);
  }
  opened.handle->detachKernelDriver(interfaceNumber);
  if (opened.description.numConfigurations > 0)
    opened.handle->setConfiguration(1);
  if (opened.handle->claimInterface(interfaceNumber) < 0)
    throw HException("cannot claim USB interface - check you have permission to access the USB device and that "
                     "the device is not in use");
  serialNumberText = opened.serialNumber;
  setChip(opened.description.bcdDevice, opened.description.iSerialNumber != 0);
  handle = std::move(opened.handle);
  request(0, 0, "cannot reset FTDI device");
  unsigned char drop[2];
  read(drop, 2);
  request(0, 2, "cannot purge TX");
  request(0, 1, "cannot purge RX");
  if (chipType != 8) {
    const unsigned char zeros[64] = {};
    write(zeros, 64);
    write(zeros, 64);
  }
  setLatencyTimer(1);
}

LibusbFtd2xxDataLink::~LibusbFtd2xxDataLink()
{
  if (handle)
    handle->releaseInterface(interfaceNumber);
}

int LibusbFtd2xxDataLink::write(const void *buffer, int n) { return handle->bulkWrite(outEndpoint, buffer, n, readTimeout); }
int LibusbFtd2xxDataLink::readRaw(void *buffer, int n) { return handle->bulkRead(inEndpoint, buffer, n, readTimeout); }
bool LibusbFtd2xxDataLink::controlRequest(int r, int value, int index)
{
  return handle->controlMsg(0x40, r, value, index, nullptr, 0, 1000) == 0;
}
int LibusbFtd2xxDataLink::controlReadRequest(int r, int value, int index, void *buffer, int n)
{
  return handle->controlMsg(0xC0, r, value, index, buffer, n, 1000);
}
