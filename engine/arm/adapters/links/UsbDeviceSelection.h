// The USB device listing and its filters: every USB adapter interface
// lists the attached devices with their identifying strings and narrows
// the list by ids and serial number.  Lists are plain values.
#ifndef MORVALEN_USBDEVICESELECTION_H
#define MORVALEN_USBDEVICESELECTION_H

#include <QList>
#include <QString>
#include <cstdint>

struct UsbDeviceInfo
{
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  QString serialNumber;
  QString manufacturer;
  QString product;
  int tag = 0;
  // The listing could not open the device (its texts are empty).
  bool openFailed = false;
  bool permissionDenied = false;
};

using UsbDeviceInfoList = QList<UsbDeviceInfo>;

UsbDeviceInfoList listUsbDevices(int tag);
// A negative id matches any.
UsbDeviceInfoList filterUsbDevicesById(const UsbDeviceInfoList &list, int vendorId, int productId);
UsbDeviceInfoList filterUsbDevicesBySerialNumber(const UsbDeviceInfoList &list, const QString &serial);
UsbDeviceInfoList filterUsbDevicesByProduct(const UsbDeviceInfoList &list, const QString &product);
UsbDeviceInfoList filterUsbDevicesByManufacturer(const UsbDeviceInfoList &list, const QString &manufacturer);

class UsbDeviceHandle;
struct UsbDeviceDescription;
// A string descriptor as a link reads it: a 256-byte buffer cleared first,
// the text up to its first zero byte; empty for index 0.
QString readUsbString(UsbDeviceHandle &handle, int index);

#endif

#include <memory>

// The first device whose ids equal the request's and whose serial number
// equals it (any when the request's is empty), opened.  False when none
// opened; permissionDenied tells that a device with the ids was refused.
struct OpenedUsbDevice;
bool openUsbDevice(const UsbDeviceInfo &request, OpenedUsbDevice &out, bool &permissionDenied);
