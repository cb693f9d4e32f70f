#include "UsbBackend.h"

#include <cerrno>
#include <cstring>
#include <usb.h>

namespace {

class LibusbHandle : public UsbDeviceHandle
{
public:
  explicit LibusbHandle(usb_dev_handle *h) : handle(h) {}
  ~LibusbHandle() override { usb_close(handle); }
  int getStringSimple(int index, char *buffer, int size) override
  {
    std::memset(buffer, 0, size_t(size));
    const int r = usb_get_string_simple(handle, index, buffer, size_t(size));
    buffer[size - 1] = 0;
    return r;
  }
  int detachKernelDriver(int i) override
  {
#ifdef LIBUSB_HAS_DETACH_KERNEL_DRIVER_NP
    return usb_detach_kernel_driver_np(handle, i);
#else
    (void)i;
    return -1;
#endif
  }
  int setConfiguration(int v) override { return usb_set_configuration(handle, v); }
  int claimInterface(int i) override { return usb_claim_interface(handle, i); }
  int releaseInterface(int i) override { return usb_release_interface(handle, i); }
  int bulkRead(int ep, void *b, int n, int t) override { return usb_bulk_read(handle, ep, static_cast<char *>(b), n, t); }
  int bulkWrite(int ep, const void *b, int n, int t) override
  {
    return usb_bulk_write(handle, ep, static_cast<const char *>(b), n, t);
  }
  int controlMsg(int type, int request, int value, int index, void *b, int n, int t) override
  {
    return usb_control_msg(handle, type, request, value, index, static_cast<char *>(b), n, t);
  }
  int reset() override { return usb_reset(handle); }

private:
  usb_dev_handle *handle;
};

class LibusbBackend : public UsbBackend
{
public:
  std::vector<UsbDeviceDescription> devices() override
  {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<UsbDeviceDescription> out;
    for (usb_bus *bus = usb_get_busses(); bus; bus = bus->next)
      for (struct usb_device *dev = bus->devices; dev; dev = dev->next) {
        UsbDeviceDescription d;
        d.idVendor = dev->descriptor.idVendor;
        d.idProduct = dev->descriptor.idProduct;
        d.bcdDevice = dev->descriptor.bcdDevice;
        d.iManufacturer = dev->descriptor.iManufacturer;
        d.iProduct = dev->descriptor.iProduct;
        d.iSerialNumber = dev->descriptor.iSerialNumber;
        d.numConfigurations = dev->descriptor.bNumConfigurations;
        d.hasConfiguration = dev->config != nullptr;
        if (dev->config) {
          d.configurationValue = dev->config[0].bConfigurationValue;
          for (int i = 0; i < dev->config[0].bNumInterfaces; ++i) {
            const usb_interface &itf = dev->config[0].interface[i];
            if (itf.num_altsetting < 1)
              continue;
            const usb_interface_descriptor &alt = itf.altsetting[0];
            UsbInterface u;
            u.number = alt.bInterfaceNumber;
            u.interfaceClass = alt.bInterfaceClass;
            for (int e = 0; e < alt.bNumEndpoints; ++e)
              u.endpoints.push_back({alt.endpoint[e].bEndpointAddress, alt.endpoint[e].wMaxPacketSize});
            d.interfaces.push_back(u);
          }
        }
        d.native = dev;
        out.push_back(d);
      }
    return out;
  }
  std::unique_ptr<UsbDeviceHandle> open(const UsbDeviceDescription &device, UsbOpenError *error) override
  {
    errno = 0;
    usb_dev_handle *h = usb_open(static_cast<struct usb_device *>(device.native));
    if (error)
      *error = h ? UsbOpenError::None : (errno == EACCES || errno == EPERM) ? UsbOpenError::PermissionDenied : UsbOpenError::Other;
    if (!h)
      return nullptr;
    return std::make_unique<LibusbHandle>(h);
  }
};

UsbBackend *installed = nullptr;

} // namespace

UsbBackend &usbBackend()
{
  static LibusbBackend libusb;
  return installed ? *installed : libusb;
}

UsbBackend *setUsbBackend(UsbBackend *backend)
{
  UsbBackend *before = installed;
  installed = backend;
  return before;
}

const char *usbPermissionHint()
{
  return "permission denied - give your user access to the device with a udev rule "
         "(for example a file in /etc/udev/rules.d with MODE=\"0666\" for its vendor and product id), "
         "then unplug and plug it in again";
}
