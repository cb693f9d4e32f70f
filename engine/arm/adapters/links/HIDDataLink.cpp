#include "HIDDataLink.h"

#include <cstring>

#include "HException.h"
#include "OpenedUsbDevice.h"
#include "UsbBackend.h"

int HIDDataLink::reportCount(const unsigned char *d, int length)
{
  int at = 0;
  while (at < length) {
    const unsigned char prefix = d[at];
    if (prefix >= 0xF0) {
      // A long item: its data size is the next byte.
      if (at + 1 >= length)
        break;
      at += d[at + 1] + 3;
      continue;
    }
    const int sizeCode = prefix & 3;
    const int dataSize = sizeCode == 3 ? 4 : sizeCode;
    if ((prefix & 0xFC) == 0x94) {
      if (at + dataSize >= length)
        break;
      int value = 0;
      for (int i = 0; i < dataSize; ++i)
        value |= d[at + 1 + i] << (8 * i);
      return value;
    }
    at += 1 + dataSize;
  }
  return 0;
}

HIDDataLink::HIDDataLink(const UsbDeviceInfo &device)
{
  OpenedUsbDevice opened;
  bool permissionDenied = false;
  if (!openUsbDevice(device, opened, permissionDenied)) {
    if (permissionDenied)
      throw HException(QStringLiteral("cannot open USB device (vid=0x%1, pid=0x%2): %3")
                           .arg(device.vendorId, 4, 16, QChar('0'))
                           .arg(device.productId, 4, 16, QChar('0'))
                           .arg(QString::fromLatin1(usbPermissionHint())));
    throw HException("cannot find USB device");
  }
  const UsbInterface *hid = nullptr;
  for (const UsbInterface &itf : opened.description.interfaces)
    if (itf.interfaceClass == 3) {
      hid = &itf;
      break;
    }
  if (!hid)
    throw HException("cannot find USB device");
  interfaceNumber = hid->number;
  opened.handle->detachKernelDriver(interfaceNumber);
  opened.handle->setConfiguration(1);
  if (opened.handle->claimInterface(interfaceNumber) < 0)
    throw HException("cannot claim USB interface - check you have permission to access the USB device and that "
                     "the device is not in use");
  int provisional = 0;
  bool haveIn = false;
  for (const UsbEndpoint &e : hid->endpoints)
    if (e.address & 0x80) {
      in = e.address;
      provisional = e.maxPacketSize;
      haveIn = true;
      break;
    }
  bool haveOut = false;
  for (const UsbEndpoint &e : hid->endpoints)
    if (!(e.address & 0x80)) {
      out = e.address;
      if (!haveIn || e.maxPacketSize < provisional)
        provisional = e.maxPacketSize;
      haveOut = true;
      break;
    }
  if (!haveIn && !haveOut && !hid->endpoints.empty()) {
    out = hid->endpoints.front().address;
    provisional = hid->endpoints.front().maxPacketSize;
  }
  unsigned char descriptor[256] = {};
  const int got = opened.handle->controlMsg(0x81, 6, 0x2200, interfaceNumber, descriptor, sizeof descriptor, 5000);
  size = got > 0 ? reportCount(descriptor, got) : 0;
  if (size < 1)
    size = provisional;
  if (size < 1) {
    opened.handle->releaseInterface(interfaceNumber);
    throw HException("cannot get HID report count");
  }
  staging.assign(size_t(size), 0);
  handle = std::move(opened.handle);
}

HIDDataLink::~HIDDataLink()
{
  if (handle)
    handle->releaseInterface(interfaceNumber);
}

int HIDDataLink::read(void *buffer, int n)
{
  unsigned char *b = static_cast<unsigned char *>(buffer);
  const int whole = n / size * size;
  if (whole > 0) {
    const int r = handle->bulkRead(in, b, whole, readTimeout);
    if (r < whole)
      return 0;
  }
  const int rest = n - whole;
  if (rest == 0)
    return n;
  const int r = handle->bulkRead(in, staging.data(), size, readTimeout);
  if (r < size)
    return whole;
  std::memcpy(b + whole, staging.data(), size_t(rest));
  return n;
}

int HIDDataLink::write(const void *buffer, int n)
{
  const unsigned char *b = static_cast<const unsigned char *>(buffer);
  const int whole = n / size * size;
  if (whole > 0) {
    const int r = handle->bulkWrite(out, b, whole, readTimeout);
    if (r < whole)
      return 0;
  }
  const int rest = n - whole;
  if (rest == 0)
    return n;
  // The padding after the data is zero.
  std::fill(staging.begin(), staging.end(), 0);
  std::memcpy(staging.data(), b + whole, size_t(rest));
  const int r = handle->bulkWrite(out, staging.data(), size, readTimeout);
  return r < size ? whole : n;
}
