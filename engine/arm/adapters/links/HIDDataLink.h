// HIDDataLink: a data link over a USB HID interface, reached through the
// USB backend without the kernel's HID driver; it moves whole reports.
#ifndef MORVALEN_HIDDATALINK_H
#define MORVALEN_HIDDATALINK_H

#include <memory>
#include <vector>

#include "HDataLink.h"
#include "UsbDeviceSelection.h"

class UsbDeviceHandle;

class HIDDataLink : public HDataLink
{
public:
  // Opens the first device with the ids (and the serial number when the
  // request names one) and claims its HID interface; throws on failure.
  explicit HIDDataLink(const UsbDeviceInfo &device);
  ~HIDDataLink() override;

  int read(void *buffer, int n) override;
  int write(const void *buffer, int n) override;

  int reportSize() const { return size; }
  int inEndpoint() const { return in; }
  int outEndpoint() const { return out; }

  // The first Report Count of a report descriptor, 0 when there is none.
  static int reportCount(const unsigned char *descriptor, int length);

private:
  std::unique_ptr<UsbDeviceHandle> handle;
  int interfaceNumber = 0;
  int in = 0x81, out = 0x01;
  int size = 0;
  std::vector<unsigned char> staging;
};

#endif
