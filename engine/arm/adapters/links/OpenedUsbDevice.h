#ifndef MORVALEN_OPENEDUSBDEVICE_H
#define MORVALEN_OPENEDUSBDEVICE_H

#include <QString>
#include <memory>

#include "UsbBackend.h"

// A device a link has opened: the handle, its description and serial text.
struct OpenedUsbDevice
{
  std::unique_ptr<UsbDeviceHandle> handle;
  UsbDeviceDescription description;
  QString serialNumber;
};

#endif
