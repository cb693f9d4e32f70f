#include "UsbDeviceSelection.h"

#include "UsbBackend.h"

QString readUsbString(UsbDeviceHandle &handle, int index)
{
  if (index == 0)
    return QString();
  char buffer[256] = {};
  if (handle.getStringSimple(index, buffer, sizeof buffer) < 0)
    return QString();
  buffer[sizeof buffer - 1] = 0;
  return QString::fromLatin1(buffer);
}

UsbDeviceInfoList listUsbDevices(int tag)
{
  UsbDeviceInfoList out;
  UsbBackend &backend = usbBackend();
  for (const UsbDeviceDescription &d : backend.devices()) {
    UsbDeviceInfo info;
    info.vendorId = d.idVendor;
    info.productId = d.idProduct;
    info.tag = tag;
    UsbOpenError error = UsbOpenError::None;
    if (std::unique_ptr<UsbDeviceHandle> h = backend.open(d, &error)) {
      info.serialNumber = readUsbString(*h, d.iSerialNumber);
      info.manufacturer = readUsbString(*h, d.iManufacturer);
      info.product = readUsbString(*h, d.iProduct);
    } else {
      info.openFailed = true;
      info.permissionDenied = error == UsbOpenError::PermissionDenied;
    }
    out.append(info);
  }
  return out;
}

UsbDeviceInfoList filterUsbDevicesById(const UsbDeviceInfoList &list, int vendorId, int productId)
{
  UsbDeviceInfoList out;
  for (const UsbDeviceInfo &d : list)
    if ((vendorId < 0 || d.vendorId == vendorId) && (productId < 0 || d.productId == productId))
      out.append(d);
  return out;
}

UsbDeviceInfoList filterUsbDevicesBySerialNumber(const UsbDeviceInfoList &list, const QString &serial)
{
  UsbDeviceInfoList out;
  for (const UsbDeviceInfo &d : list)
    if (!d.openFailed && d.serialNumber == serial)
      out.append(d);
  return out;
}

UsbDeviceInfoList filterUsbDevicesByProduct(const UsbDeviceInfoList &list, const QString &product)
{
  UsbDeviceInfoList out;
  for (const UsbDeviceInfo &d : list)
    if (d.product == product)
      out.append(d);
  return out;
}

UsbDeviceInfoList filterUsbDevicesByManufacturer(const UsbDeviceInfoList &list, const QString &manufacturer)
{
  UsbDeviceInfoList out;
  for (const UsbDeviceInfo &d : list)
    if (d.manufacturer == manufacturer)
      out.append(d);
  return out;
}

#include "OpenedUsbDevice.h"

bool openUsbDevice(const UsbDeviceInfo &request, OpenedUsbDevice &out, bool &permissionDenied)
{
  permissionDenied = false;
  UsbBackend &backend = usbBackend();
  for (const UsbDeviceDescription &d : backend.devices()) {
    if (d.idVendor != request.vendorId || d.idProduct != request.productId)
      continue;
    UsbOpenError error = UsbOpenError::None;
    std::unique_ptr<UsbDeviceHandle> h = backend.open(d, &error);
    if (!h) {
      permissionDenied |= error == UsbOpenError::PermissionDenied;
      continue;
    }
    const QString serial = readUsbString(*h, d.iSerialNumber);
    if (!request.serialNumber.isEmpty() && serial != request.serialNumber)
      continue;
    out.handle = std::move(h);
    out.description = d;
    out.serialNumber = serial;
    return true;
  }
  return false;
}
