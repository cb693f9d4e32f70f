#include "FakeUsbBackend.h"

#include <algorithm>
#include <cstring>

namespace {

class FakeHandle : public UsbDeviceHandle
{
public:
  explicit FakeHandle(FakeUsbDevice *d) : device(d) { ++device->opens; }
  ~FakeHandle() override { ++device->closes; }
  int getStringSimple(int index, char *buffer, int size) override
  {
    std::memset(buffer, 0, size_t(size));
    auto it = device->strings.find(index);
    if (it == device->strings.end())
      return -1;
    const int n = std::min(int(it->second.size()), size - 1);
    std::memcpy(buffer, it->second.data(), size_t(n));
    return n;
  }
  int detachKernelDriver(int) override { return -1; }
  int setConfiguration(int) override { return 0; }
  int claimInterface(int) override
  {
    ++device->claims;
    return device->claimFails ? -16 : 0;
  }
  int releaseInterface(int) override
  {
    ++device->releases;
    return 0;
  }
  int bulkRead(int ep, void *b, int n, int) override { return device->bulkRead(ep, static_cast<uint8_t *>(b), n); }
  int bulkWrite(int ep, const void *b, int n, int) override
  {
    return device->bulkWrite(ep, static_cast<const uint8_t *>(b), n);
  }
  int controlMsg(int type, int request, int value, int index, void *b, int n, int) override
  {
    return device->control(type, request, value, index, static_cast<uint8_t *>(b), n);
  }
  int reset() override
  {
    ++device->resets;
    return 0;
  }

private:
  FakeUsbDevice *device;
};

} // namespace

int FakeUsbDevice::bulkWrite(int, const uint8_t *, int n) { return n; }
int FakeUsbDevice::bulkRead(int, uint8_t *, int) { return -110; }
int FakeUsbDevice::control(int, int, int, int, uint8_t *, int) { return 0; }

void FakeUsbDevice::setIds(uint16_t vendor, uint16_t product, const std::string &serial, const std::string &manufacturer,
                           const std::string &productText)
{
  description.idVendor = vendor;
  description.idProduct = product;
  description.iManufacturer = manufacturer.empty() ? 0 : 1;
  description.iProduct = productText.empty() ? 0 : 2;
  description.iSerialNumber = serial.empty() ? 0 : 3;
  strings[1] = manufacturer;
  strings[2] = productText;
  strings[3] = serial;
}

void FakeUsbDevice::setEndpoints(const std::vector<uint8_t> &addresses, uint16_t maxPacket)
{
  UsbInterface itf;
  itf.number = 0;
  itf.interfaceClass = 0xFF;
  for (uint8_t a : addresses)
    itf.endpoints.push_back({a, maxPacket});
  description.interfaces = {itf};
}

FakeUsbBackend::FakeUsbBackend() { before = setUsbBackend(this); }
FakeUsbBackend::~FakeUsbBackend() { setUsbBackend(before); }

std::vector<UsbDeviceDescription> FakeUsbBackend::devices()
{
  std::vector<UsbDeviceDescription> out;
  for (FakeUsbDevice *d : devicesAttached) {
    UsbDeviceDescription desc = d->description;
    desc.native = d;
    out.push_back(desc);
  }
  return out;
}

std::unique_ptr<UsbDeviceHandle> FakeUsbBackend::open(const UsbDeviceDescription &device, UsbOpenError *error)
{
  FakeUsbDevice *d = static_cast<FakeUsbDevice *>(device.native);
  if (d->permissionDenied) {
    if (error)
      *error = UsbOpenError::PermissionDenied;
    return nullptr;
  }
  if (error)
    *error = UsbOpenError::None;
  return std::make_unique<FakeHandle>(d);
}

// ---- ZephConnect ------------------------------------------------------------------------------

ZephConnectUsbDevice::ZephConnectUsbDevice(uint16_t product, const std::string &serial, int major, int minor, bool f)
    : device(major, minor), ftdi(f)
{
  setIds(0xE7A1, product, serial);
  if (ftdi) {
    description.bcdDevice = 0x0500;
    setEndpoints({0x81, 0x02, 0x83, 0x04});
  } else {
    setEndpoints({0x81, 0x02, 0x83});
  }
}

int ZephConnectUsbDevice::bulkWrite(int endpoint, const uint8_t *data, int n)
{
  if (endpoint != 0x02)
    return -32;
  if (!device.receive(data, size_t(n)))
    return -5;
  return n;
}

int ZephConnectUsbDevice::bulkRead(int endpoint, uint8_t *data, int n)
{
  if (endpoint != 0x81)
    return -32;
  if (!ftdi) {
    if (!device.pending())
      return -110; // the time-out of a read with nothing to send
    return int(device.take(data, size_t(n)));
  }
  // FTDI: packets of 64 bytes, each two modem-status bytes and 62 of data;
  // only the status when nothing waits.
  int at = 0;
  do {
    if (n - at < 2)
      break;
    data[at] = 0x31;
    data[at + 1] = 0x60;
    const size_t room = size_t(std::min(62, n - at - 2));
    const size_t k = device.take(data + at + 2, room);
    at += 2 + int(k);
    if (k < 62)
      break;
  } while (at < n && device.pending());
  return at;
}

int ZephConnectUsbDevice::control(int type, int request, int, int, uint8_t *, int)
{
  controlRequests.push_back(request);
  return type == 0x40 ? 0 : -1;
}

// ---- The oldest model -----------------------------------------------------------------------

AncientZephConnectDevice::AncientZephConnectDevice(const std::string &serial, uint16_t kind, uint16_t features)
{
  setIds(0xE7A1, 2, serial);
  setEndpoints({0x81, 0x02});
  information[0] = kind;
  information[1] = 3;
  information[2] = 7;
  information[3] = features;
}

int AncientZephConnectDevice::bulkWrite(int endpoint, const uint8_t *p, int n)
{
  if (endpoint != 0x02)
    return -32;
  ARMDState *s = &device.engine;
  ARMDOperations &o = s->operations;
  if (pendingWriteWords) {
    std::vector<uint32_t> words(static_cast<size_t>(pendingWriteWords));
    for (int i = 0; i < pendingWriteWords && 4 * i + 3 < n; ++i)
      words[size_t(i)] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    o.ARMD_memWriteWords(s, pendingAddress, pendingWriteWords, words.data());
    pendingWriteWords = 0;
    return n;
  }
  if (n != 64)
    return -5;
  packets.emplace_back(p, p + 64);
  commands.push_back(p[0]);
  auto be32 = [](const uint8_t *b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; };
  uint8_t r[64] = {};
  bool reply = false;
  const int count = p[1] << 8 | p[2];
  switch (p[0]) {
  case 0x84:
    for (int i = 0; i < 4; ++i) {
      r[2 * i] = uint8_t(information[i] >> 8);
      r[2 * i + 1] = uint8_t(information[i]);
    }
    reply = true;
    break;
  case 0: break;
  case 1: {
    configFlags = be32(p + 4);
    ARMDConfig c;
    c.configFlags = configFlags;
    o.ARMD_open(s, "model", &c, nullptr);
    break;
  }
  case 3:
    if (p[3] != 0xFF) o.ARMD_setTMS(s, p[3]);
    if (p[5] != 0xFF) o.ARMD_setTDI(s, p[5]);
    if (p[7] != 0xFF) o.ARMD_setNSRST(s, p[7]);
    if (p[4] != 0xFF) o.ARMD_setTCK(s, p[4]);
    break;
  case 4:
    r[3] = uint8_t(o.ARMD_getTDO(s));
    r[4] = rtckFollows ? uint8_t(s->tckLevel) : 0;
    reply = true;
    break;
  case 5: o.ARMD_cycleTCK(s, count); break;
  case 7: o.ARMD_scanIR(s, p[3]); break;
  case 8: {
    const uint32_t v = o.ARMD_readDR32(s);
    r[0] = uint8_t(v >> 24); r[1] = uint8_t(v >> 16); r[2] = uint8_t(v >> 8); r[3] = uint8_t(v);
    reply = true;
    break;
  }
  case 22: {
    std::vector<uint32_t> words(size_t(count) + 16);
    o.ARMD_memReadWords(s, be32(p + 4), count, words.data());
    std::vector<uint8_t> data(size_t((4 * count + 63) / 64 * 64));
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < 4; ++k)
        data[size_t(4 * i + k)] = uint8_t(words[size_t(i)] >> (24 - 8 * k));
    replies.insert(replies.end(), data.begin(), data.end());
    break;
  }
  case 26:
    pendingWriteWords = count;
    pendingAddress = be32(p + 4);
    break;
  default: return -5;
  }
  if (reply)
    replies.insert(replies.end(), r, r + 64);
  return n;
}

int AncientZephConnectDevice::bulkRead(int endpoint, uint8_t *data, int n)
{
  if (endpoint != 0x81 || replies.empty())
    return -110;
  int k = 0;
  for (; k < n && !replies.empty(); ++k) {
    data[k] = replies.front();
    replies.pop_front();
  }
  return k;
}
