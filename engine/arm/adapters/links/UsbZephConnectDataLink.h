// The USB bulk transport to an adapter: the byte stream of a data link,
// raw packet transfers, a device reset and the trace endpoint.
// UsbZephConnectLibusbDataLink implements it through the USB backend;
// ConnectDataLinkWithPseudoZLP follows writes of a multiple of 64 bytes
// by a one-byte packet before the next read; WriteCombiningLink gathers
// small writes into transfers of up to 8191 bytes.
#ifndef MORVALEN_USBZEPHCONNECTDATALINK_H
#define MORVALEN_USBZEPHCONNECTDATALINK_H

#include <memory>

#include "HDataLink.h"
#include "UsbDeviceSelection.h"

class UsbDeviceHandle;

class UsbZephConnectDataLink : public HDataLink
{
public:
  virtual int readRaw(void *buffer, int n) = 0;
  virtual int writeRaw(const void *buffer, int n) = 0;
  virtual int resetDevice() = 0;
  virtual int readFromEndpoint(int endpoint, void *buffer, int n);
  virtual int traceQuery();
  virtual int readTrace(void *buffer, int n);
};

class UsbZephConnectLibusbDataLink : public UsbZephConnectDataLink
{
public:
  // Opens the first device with the ids (and the serial number when the
  // request has one); throws HException on failure.
  explicit UsbZephConnectLibusbDataLink(const UsbDeviceInfo &device);
  ~UsbZephConnectLibusbDataLink() override;

  int read(void *buffer, int n) override;
  int write(const void *buffer, int n) override;
  int readRaw(void *buffer, int n) override;
  int writeRaw(const void *buffer, int n) override;
  int resetDevice() override;
  int readFromEndpoint(int endpoint, void *buffer, int n) override;
  int readTrace(void *buffer, int n) override;

  int inEndpoint() const { return in; }
  int outEndpoint() const { return out; }
  int traceEndpoint() const { return trace; }
  QString serialNumber() const { return serial; }

private:
  std::unique_ptr<UsbDeviceHandle> handle;
  int in = 0x81, out = 0x02, trace = 0x83;
  QString serial;
};

class ConnectDataLinkWithPseudoZLP : public UsbZephConnectDataLink
{
public:
  explicit ConnectDataLinkWithPseudoZLP(UsbZephConnectDataLink *link);
  ~ConnectDataLinkWithPseudoZLP() override;

  int read(void *buffer, int n) override;
  int write(const void *buffer, int n) override;
  int readRaw(void *buffer, int n) override;
  int writeRaw(const void *buffer, int n) override;
  int resetDevice() override;
  void disablePseudoZLP() { pseudoZLPEnabled = false; }

private:
  UsbZephConnectDataLink *wrappedLink;
  int lastWriteLength = 1;
  bool pseudoZLPEnabled = true;
};

// Gathers small writes to a link.  A write answers n only when every byte
// it handed on went out: a short write of the link (of buffered bytes or of
// a large request) is reported as a short count and the bytes not sent
// stay buffered at the front.  The destructor sends what is still buffered.
class WriteCombiningLink
{
public:
  explicit WriteCombiningLink(HDataLink *link);
  ~WriteCombiningLink();

  int write(const void *buffer, int n);
  // Sends the buffered bytes; false when the link took fewer.
  bool flush();
  int read(void *buffer, int n);
  int pendingBytes() const { return pending; }

private:
  HDataLink *link;
  unsigned char buffer[8192];
  int pending = 0;
};

#endif
