/*
 * Stands in for the USB layer with devices that live in memory, so adapter drivers can run without
 * hardware. A backend lists the attached devices and opens handles on them; a handle passes bulk
 * and control transfers to its device and counts opens, closes, claims, releases and resets there.
 * One device model hands the raw byte stream to a protocol object. The other decodes 64-byte
 * command packets itself, runs them on its own engine and queues the answers until a bulk read
 * collects them. A command that carries data is held back and runs on the write that follows it.
 */
#include "FakeUsbBackend.h"

#include <algorithm>
#include <cstring>

namespace {

// The counters live in the device, not in the handle, so they can still be read after the handle
// is deleted. The handle holds a plain pointer; the device must outlive it.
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
    // At most size - 1 bytes are copied, and the buffer was zeroed first, so the text ends in a
    // zero even when cut: "FT000042" into 5 bytes gives "FT00" and returns 4.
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

// Defaults for a device without its own protocol: writes are swallowed whole, reads time out and
// control requests succeed.
int FakeUsbDevice::bulkWrite(int, const uint8_t *, int n) { return n; }
int FakeUsbDevice::bulkRead(int, uint8_t *, int) { return -110; }
int FakeUsbDevice::control(int, int, int, int, uint8_t *, int) { return 0; }

void FakeUsbDevice::setIds(uint16_t vendor, uint16_t product, const std::string &serial, const std::string &manufacturer,
                           const std::string &productText)
{
  description.idVendor = vendor;
  description.idProduct = product;
  // A descriptor index of 0 means "no such string" in USB. The text is still stored under its
  // index below, so a direct request for an empty string returns length 0, not -1.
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
  // Replaces the interface list, so a second call does not add to the first.
  description.interfaces = {itf};
}

// Installs itself on construction and keeps the backend it displaced for the destructor to put
// back. Nested backends must therefore be destroyed in reverse order.
FakeUsbBackend::FakeUsbBackend() { before = setUsbBackend(this); }
FakeUsbBackend::~FakeUsbBackend() { setUsbBackend(before); }

std::vector<UsbDeviceDescription> FakeUsbBackend::devices()
{
  std::vector<UsbDeviceDescription> out;
  for (FakeUsbDevice *d : devicesAttached) {
    UsbDeviceDescription desc = d->description;
    // The description handed out is a copy; native carries the device's address, which open()
    // casts back. Only descriptions from this list may be passed there.
    desc.native = d;
    out.push_back(desc);
  }
  return out;
}

std::unique_ptr<UsbDeviceHandle> FakeUsbBackend::open(const UsbDeviceDescription &device, UsbOpenError *error)
{
  FakeUsbDevice *d = static_cast<FakeUsbDevice *>(device.native);
  // Checked before a handle exists, so a refused open does not count in the device's opens.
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
  // With 100 bytes waiting and n = 512, the first packet takes 2 + 62 and the second 2 + 38, which
  // returns 104. With nothing waiting the loop still runs once and returns the 2 status bytes, so
  // this branch does not time out.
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
  // Logged before the type is judged, so refused requests appear in the list too.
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

namespace {
uint32_t be32(const uint8_t *b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }
void putBE32(uint8_t *b, uint32_t v)
{
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}
// Rounds up to whole 64-byte packets: 0 stays 0, 1 and 64 give 64, 65 gives 128.
size_t padded(size_t n) { return (n + 63) / 64 * 64; }
} // namespace

void AncientZephConnectDevice::reply64(const uint8_t *r) { replies.insert(replies.end(), r, r + 64); }

// The data phase of the command waiting for it, run on the device's engine.
void AncientZephConnectDevice::dataPhase(const uint8_t *p, int n)
{
  // Copied and cleared before anything runs, so the next bulk write is taken as a new command
  // again.
  const std::vector<uint8_t> c = pendingCommand;
  pendingCommand.clear();
  ARMDState *s = &device.engine;
  ARMDOperations &o = s->operations;
  // The header is big-endian: bytes 1 and 2 of 0x01 0x2C mean a count of 300.
  const int count = c[1] << 8 | c[2];
  const uint32_t address = be32(&c[4]);
  auto words = [&](int k) {
    // Words the payload does not fully hold stay 0: with k = 3 and n = 10, two are read and the
    // third is 0. The extra element keeps data() pointing at storage when k is 0.
    std::vector<uint32_t> w(size_t(k) + 1);
    for (int i = 0; i < k && 4 * i + 3 < n; ++i)
      w[size_t(i)] = be32(p + 4 * i);
    return w;
  };
  uint8_t r[64] = {};
  switch (c[0]) {
  case 19: case 21: {
    std::vector<uint8_t> bytes(p, p + std::min(n, count));
    if (c[0] == 19) {
      o.ARMD_writeBlock(s, address, count, bytes.data(), 0);
    } else {
      putBE32(r, uint32_t(o.ARMD_verifyBlock(s, address, count, bytes.data(), 0)));
      reply64(r);
    }
    break;
  }
  case 25: {
    std::vector<uint8_t> bytes(p, p + std::min(n, count));
    o.ARMD_writeBytes(s, address, count, bytes.data());
    break;
  }
  case 26: o.ARMD_writeWords(s, address, count, words(count).data()); break;
  case 27: {
    std::vector<uint16_t> h(size_t(count) + 1);
    for (int i = 0; i < count && 2 * i + 1 < n; ++i)
      h[size_t(i)] = uint16_t(p[2 * i] << 8 | p[2 * i + 1]);
    o.ARMD_writeHalfwords(s, address, count, h.data());
    break;
  }
  case 28: case 35: {
    const std::vector<uint32_t> w = words(count);
    const int taken = c[0] == 28 ? o.ARMD_dccWriteWords(s, count, w.data()) : o.ARMD_xscaleWriteRX(s, count, w.data());
    putBE32(r, uint32_t(taken));
    reply64(r);
    break;
  }
  case 29: o.ARMD_dccWriteWordsFast(s, count, words(count).data()); break;
  case 36: o.ARMD_xscaleWriteRXFast(s, count, words(count).data()); break;
  case 33: {
    // Here the count is in lines of eight words, taken from byte 2 alone; 2 lines need 16 words,
    // or 64 bytes.
    const int lines = c[2];
    o.ARMD_xscaleLoadICache(s, address, words(8 * lines).data(), lines);
    break;
  }
  default: break;
  }
}

int AncientZephConnectDevice::bulkWrite(int endpoint, const uint8_t *p, int n)
{
  if (endpoint != 0x02)
    return -32;
  ARMDState *s = &device.engine;
  ARMDOperations &o = s->operations;
  // Must come before the length check and the switch: a payload may have any length, and its first
  // byte is data, not a command number.
  if (!pendingCommand.empty()) {
    dataPhase(p, n);
    return n;
  }
  if (n != 64)
    return -5;
  packets.emplace_back(p, p + 64);
  commands.push_back(p[0]);
  uint8_t r[64] = {};
  bool reply = false;
  const int count = p[1] << 8 | p[2];
  const uint32_t address = be32(p + 4);
  // Data the adapter sends back in a padded transfer.
  auto sendData = [this](const std::vector<uint8_t> &data) {
    std::vector<uint8_t> out(data);
    out.resize(padded(out.size()), 0);
    replies.insert(replies.end(), out.begin(), out.end());
  };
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
    // 0xFF leaves a line as it is. TCK goes last, so TMS and TDI already stand at their new levels
    // when the clock moves.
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
  case 6: o.ARMD_selectScanChain(s, p[3]); break;
  case 7: o.ARMD_scanIR(s, p[3]); break;
  case 8: putBE32(r, o.ARMD_readDR32(s)); reply = true; break;
  // For this command, as for 14 and 15, bytes 4 to 7 hold the value to write, although the
  // variable is called address.
  case 9: o.ARMD_writeICERegister(s, p[3], address); break;
  case 10: putBE32(r, o.ARMD_readICERegister(s, p[3])); reply = true; break;
  case 11: o.ARMD_scanChain1(s, address, p[3]); break;
  case 12: o.ARMD_restartCore(s, address, p[3]); break;
  case 13: putBE32(r, o.ARMD_readDataBus(s)); reply = true; break;
  case 14: o.ARMD_writeDataBus(s, address); break;
  case 15: o.ARMD_writeCoreRegister(s, p[3], address); break;
  case 16: putBE32(r, o.ARMD_readCoreRegister(s, p[3])); reply = true; break;
  case 17: {
    if (p[4] > 14)
      return -5; // more words than the packet holds
    uint32_t values[14] = {};
    for (int i = 0; i < p[4]; ++i)
      values[i] = be32(p + 8 + 4 * i);
    o.ARMD_writeCoreRegisters(s, p[3], uint32_t(p[6] << 8 | p[7]), p[4], values);
    break;
  }
  case 18: {
    if (p[4] > 16)
      return -5;
    uint32_t values[16] = {};
    o.ARMD_readCoreRegisters(s, p[3], uint32_t(p[6] << 8 | p[7]), p[4], values);
    for (int i = 0; i < p[4]; ++i)
      putBE32(r + 4 * i, values[i]);
    reply = true;
    break;
  }
  case 20: {
    std::vector<uint8_t> data(size_t(count) + 4);
    o.ARMD_readBlock(s, address, count, data.data(), 0);
    data.resize(size_t(count));
    sendData(data);
    break;
  }
  case 22: case 23: case 24: {
    const int size = p[0] == 22 ? 4 : p[0] == 23 ? 1 : 2;
    std::vector<uint32_t> w(size_t(count) + 1);
    std::vector<uint16_t> h(size_t(count) + 1);
    std::vector<uint8_t> b(size_t(count) + 1);
    if (size == 4)
      o.ARMD_readWords(s, address, count, w.data());
    else if (size == 2)
      o.ARMD_readHalfwords(s, address, count, h.data());
    else
      o.ARMD_readBytes(s, address, count, b.data());
    std::vector<uint8_t> data(size_t(count) * size_t(size));
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < size; ++k) {
        const uint32_t v = size == 4 ? w[size_t(i)] : size == 2 ? h[size_t(i)] : b[size_t(i)];
        // Most significant byte first, whatever the item size: the halfword 0x1234 goes out as
        // 0x12, 0x34.
        data[size_t(i * size + k)] = uint8_t(v >> (8 * (size - 1 - k)));
      }
    sendData(data);
    break;
  }
  case 30: case 34: {
    std::vector<uint32_t> w(size_t(count) + 1);
    const int got = p[0] == 30 ? o.ARMD_dccReadWords(s, count, w.data()) : o.ARMD_xscaleReadTX(s, count, w.data());
    std::vector<uint8_t> data(size_t(4 * count), 0);
    for (int i = 0; i < got; ++i)
      putBE32(&data[size_t(4 * i)], w[size_t(i)]);
    sendData(data);
    // The shortfall follows the padded data in a packet of its own. For 20 words asked and 17 got,
    // 128 bytes go out with the last three words 0, then a reply starting 0, 3.
    const int missing = count - got;
    r[0] = uint8_t(missing >> 8);
    r[1] = uint8_t(missing);
    reply = true;
    break;
  }
  case 31: o.ARMD_scanIRLong(s, p[3]); break;
  case 32: o.ARMD_xscaleWriteDCSR(s, p[3], p[4], be32(p + 8)); break;
  case 19: case 21: case 25: case 26: case 27: case 28: case 29: case 33: case 35: case 36:
    // The whole packet is kept, since the data phase needs its number, count and address. Nothing
    // runs or replies until then.
    pendingCommand.assign(p, p + 64);
    break;
  default: return -5;
  }
  if (reply)
    reply64(r);
  return n;
}

int AncientZephConnectDevice::bulkRead(int endpoint, uint8_t *data, int n)
{
  if (endpoint != 0x81 || replies.empty())
    return -110;
  // Replies form one byte stream without packet borders: a short read leaves the rest for the
  // next, and a long one can run across several replies.
  int k = 0;
  for (; k < n && !replies.empty(); ++k) {
    data[k] = replies.front();
    replies.pop_front();
  }
  return k;
}
