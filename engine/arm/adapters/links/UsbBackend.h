// UsbBackend: the one door through which every USB data link and the
// device listing reach USB devices.  The default backend is libusb 0.1;
// tests install a backend of device models in its place, so the links run
// the same code against the fakes as against real adapters.
#ifndef MORVALEN_USBBACKEND_H
#define MORVALEN_USBBACKEND_H

#include <cstdint>
#include <memory>
#include <vector>

struct UsbEndpoint
{
  uint8_t address = 0;
  uint16_t maxPacketSize = 64;
};

// The first alternate setting of one interface of the first configuration.
struct UsbInterface
{
  uint8_t number = 0;
  uint8_t interfaceClass = 0;
  std::vector<UsbEndpoint> endpoints;
};

struct UsbDeviceDescription
{
  uint16_t idVendor = 0;
  uint16_t idProduct = 0;
  uint16_t bcdDevice = 0;
  uint8_t iManufacturer = 0;
  uint8_t iProduct = 0;
  uint8_t iSerialNumber = 0;
  uint8_t numConfigurations = 1;
  // The first configuration: its value and its interfaces; a device
  // without configuration data has hasConfiguration false.
  bool hasConfiguration = true;
  uint8_t configurationValue = 1;
  std::vector<UsbInterface> interfaces;
  // The backend's own reference to the device (libusb's usb_device).
  void *native = nullptr;
};

// An open device.  Transfers answer the count moved or a negative error,
// as libusb does; the other calls answer 0 on success.
class UsbDeviceHandle
{
public:
  virtual ~UsbDeviceHandle() = default;
  // The string descriptor in ASCII into buffer (size bytes, always ended
  // by a zero byte); the length, negative on failure.
  virtual int getStringSimple(int index, char *buffer, int size) = 0;
  virtual int detachKernelDriver(int interfaceNumber) = 0;
  virtual int setConfiguration(int value) = 0;
  virtual int claimInterface(int interfaceNumber) = 0;
  virtual int releaseInterface(int interfaceNumber) = 0;
  virtual int bulkRead(int endpoint, void *buffer, int size, int timeoutMs) = 0;
  virtual int bulkWrite(int endpoint, const void *buffer, int size, int timeoutMs) = 0;
  virtual int controlMsg(int requestType, int request, int value, int index, void *buffer, int size, int timeoutMs) = 0;
  virtual int reset() = 0;
};

// Why the last open failed.
enum class UsbOpenError { None, PermissionDenied, Other };

class UsbBackend
{
public:
  virtual ~UsbBackend() = default;
  // Every device of every bus, in bus order and on each bus in device order
  // (init, find busses, find devices, walk the busses).
  virtual std::vector<UsbDeviceDescription> devices() = 0;
  // Opens a device; null when it does not open (error tells why).
  virtual std::unique_ptr<UsbDeviceHandle> open(const UsbDeviceDescription &device, UsbOpenError *error = nullptr) = 0;
};

// The backend in use: libusb unless a test installed another.
UsbBackend &usbBackend();
// Installs a backend (not owned); null restores libusb.  Returns the one
// installed before.
UsbBackend *setUsbBackend(UsbBackend *backend);

// The message for a device that matched the request but did not open.
const char *usbPermissionHint();

#endif
