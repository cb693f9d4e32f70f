#include "UsbZephConnectDataLink.h"

#include <cstring>

#include "HException.h"
#include "OpenedUsbDevice.h"
#include "UsbBackend.h"

int UsbZephConnectDataLink::readFromEndpoint(int, void *, int) { return 0; }
int UsbZephConnectDataLink::traceQuery() { return 0; }
int UsbZephConnectDataLink::readTrace(void *, int) { return 0; }

// ---- Over the USB backend -------------------------------------------------------

UsbZephConnectLibusbDataLink::UsbZephConnectLibusbDataLink(const UsbDeviceInfo &device)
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
  const UsbDeviceDescription &d = opened.description;
  if (!d.hasConfiguration)
    throw HException("cannot get USB descriptors"); // the handle closes with `opened`
  if (opened.handle->setConfiguration(d.configurationValue) < 0)
    throw HException("cannot set USB configuration");
  if (opened.handle->claimInterface(0) < 0)
    throw HException("cannot claim USB interface");
  bool haveIn = false, haveOut = false;
  for (const UsbInterface &itf : d.interfaces) {
    if (itf.number != 0)
      continue;
    for (const UsbEndpoint &e : itf.endpoints) {
      if ((e.address & 0x80) && !haveIn) {
        in = e.address;
        haveIn = true;
      } else if (!(e.address & 0x80) && !haveOut) {
        out = e.address;
        haveOut = true;
      }
    }
    break;
  }
  trace = 0x83;
  serial = opened.serialNumber;
  handle = std::move(opened.handle);
  setTimeout(10000);
}

UsbZephConnectLibusbDataLink::~UsbZephConnectLibusbDataLink()
{
  if (handle)
    handle->releaseInterface(0);
}

int UsbZephConnectLibusbDataLink::read(void *buffer, int n)
{
  const int r = handle->bulkRead(in, buffer, n, readTimeout);
  if (r < 0)
    throw HException("read operation failed");
  return r;
}

int UsbZephConnectLibusbDataLink::write(const void *buffer, int n)
{
  const int r = handle->bulkWrite(out, buffer, n, readTimeout);
  if (r < 0)
    throw HException("write operation failed");
  return r;
}

int UsbZephConnectLibusbDataLink::readRaw(void *buffer, int n) { return handle->bulkRead(in, buffer, n, readTimeout); }
int UsbZephConnectLibusbDataLink::writeRaw(const void *buffer, int n) { return handle->bulkWrite(out, buffer, n, readTimeout); }
int UsbZephConnectLibusbDataLink::resetDevice() { return handle->reset(); }
int UsbZephConnectLibusbDataLink::readFromEndpoint(int endpoint, void *buffer, int n)
{
  return handle->bulkRead(endpoint | 0x80, buffer, n, readTimeout);
}
int UsbZephConnectLibusbDataLink::readTrace(void *buffer, int n) { return readFromEndpoint(trace, buffer, n); }

// ---- Pseudo zero-length packets ----------------------------------------------------

ConnectDataLinkWithPseudoZLP::ConnectDataLinkWithPseudoZLP(UsbZephConnectDataLink *link) : wrappedLink(link) {}
ConnectDataLinkWithPseudoZLP::~ConnectDataLinkWithPseudoZLP() { delete wrappedLink; }

int ConnectDataLinkWithPseudoZLP::write(const void *buffer, int n)
{
  const int r = wrappedLink->write(buffer, n);
  lastWriteLength = n;
  return r;
}

int ConnectDataLinkWithPseudoZLP::writeRaw(const void *buffer, int n)
{
  const int r = wrappedLink->writeRaw(buffer, n);
  lastWriteLength = n;
  return r;
}

int ConnectDataLinkWithPseudoZLP::read(void *buffer, int n)
{
  if ((lastWriteLength & 0x3F) == 0 && pseudoZLPEnabled) {
    const unsigned char zlp = 0xFF;
    wrappedLink->write(&zlp, 1);
  }
  lastWriteLength = 1;
  return wrappedLink->read(buffer, n);
}

int ConnectDataLinkWithPseudoZLP::readRaw(void *buffer, int n)
{
  if ((lastWriteLength & 0x3F) == 0) {
    const unsigned char zlp = 0xFF;
    wrappedLink->writeRaw(&zlp, 1);
  }
  lastWriteLength = 1;
  return wrappedLink->readRaw(buffer, n);
}

int ConnectDataLinkWithPseudoZLP::resetDevice() { return wrappedLink->resetDevice(); }

// ---- Write combining ----------------------------------------------------------------------

WriteCombiningLink::WriteCombiningLink(HDataLink *l) : link(l) {}

WriteCombiningLink::~WriteCombiningLink()
{
  try {
    flush();
  } catch (const HException &) {
    // The link failed while closing; nothing is left to tell.
  }
  delete link;
}

bool WriteCombiningLink::flush()
{
  if (pending == 0)
    return true;
  const int r = link->write(buffer, pending);
  if (r == pending) {
    pending = 0;
    return true;
  }
  if (r > 0) {
    std::memmove(buffer, buffer + r, size_t(pending - r));
    pending -= r;
  }
  return false;
}

int WriteCombiningLink::write(const void *data, int n)
{
  if (n < 1)
    return 0;
  if (pending + n >= 8192 && !flush())
    return 0;
  if (n >= 8192)
    return link->write(data, n);
  std::memcpy(buffer + pending, data, size_t(n));
  pending += n;
  return n;
}

int WriteCombiningLink::read(void *data, int n)
{
  if (!flush())
    throw HException(QStringLiteral("write operation failed: %1 buffered bytes not sent").arg(pending));
  return link->read(data, n);
}
