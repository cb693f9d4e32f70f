#include "ZephConnectBootloader.h"

#include <cstring>
#include <memory>

#include "HException.h"
#include "HostPlatform.h"
#include "UsbZephConnectDataLink.h"
#include "ZephConnectFirmwareFile.h"

namespace {
void packet(uint8_t p[64], uint8_t command, int address = 0, int count = 0, const uint8_t *data = nullptr)
{
  std::memset(p, 0, 64);
  p[0] = command;
  p[3] = uint8_t(address >> 8);
  p[4] = uint8_t(address);
  p[5] = uint8_t(count);
  if (data)
    std::memcpy(p + 6, data, size_t(count));
}
} // namespace

// Every command packet must leave whole: a short transfer means the
// adapter did not take it, and the update must not go on as if it had.
void ZephConnectBootloader::send(HDataLink *link, const uint8_t p[64])
{
  const int r = link->write(p, 64);
  if (r != 64)
    throw HException(QString::asprintf("bootloader command 0x%02X not sent: %d of 64 bytes written", p[0], r));
}

int ZephConnectBootloader::query(HDataLink *link, uint16_t values[4])
{
  uint8_t p[64];
  packet(p, 0x84);
  send(link, p);
  std::memset(p, 0, sizeof p);
  const int got = link->read(p, 64);
  if (got < 8)
    throw HException(QString::asprintf("bootloader query: reply of %d bytes", got));
  for (int i = 0; i < 4; ++i)
    values[i] = uint16_t(p[2 * i] << 8 | p[2 * i + 1]);
  return values[3];
}

void ZephConnectBootloader::beginProgramming(HDataLink *link)
{
  uint8_t p[64];
  packet(p, 0x80);
  send(link, p);
}
void ZephConnectBootloader::endProgramming(HDataLink *link)
{
  uint8_t p[64];
  packet(p, 0x82);
  send(link, p);
}
void ZephConnectBootloader::startBootloader(HDataLink *link)
{
  uint8_t p[64];
  packet(p, 0x83);
  send(link, p);
}

void ZephConnectBootloader::program(HDataLink *link, int address, int count, const uint8_t *data)
{
  emit progress(0, count, "Programming", "Bytes");
  int sent = 0;
  while (sent < count) {
    const int n = std::min(count - sent, 32);
    uint8_t p[64];
    packet(p, 0x81, address, n, data + sent);
    send(link, p);
    sent += n;
    emit progress(sent, -1, nullptr, nullptr);
    address += n;
  }
}

bool ZephConnectBootloader::verify(HDataLink *link, int address, int count, const uint8_t *data)
{
  emit progress(0, count, "Verifying", "Bytes");
  int done = 0;
  while (done < count) {
    const int n = std::min(count - done, 32);
    uint8_t p[64];
    packet(p, 0x85, address, n, data + done);
    send(link, p);
    if (link->read(p, 64) < 1)
      throw HException(QString::asprintf("bootloader verify: no reply at address 0x%04X", address));
    if (p[0] != 0)
      return false;
    done += n;
    emit progress(done, -1, nullptr, nullptr);
    address += n;
  }
  return true;
}

bool ZephConnectBootloader::verifyErased(HDataLink *link, int address, int count)
{
  std::vector<uint8_t> erased(size_t(count > 0 ? count : 0), 0xFF);
  return verify(link, address, count, erased.data());
}

UsbDeviceInfoList ZephConnectBootloader::listAdapters()
{
  const UsbDeviceInfoList all = listUsbDevices(0);
  return filterUsbDevicesById(all, vendorId, applicationProductId) +
         filterUsbDevicesById(all, vendorId, bootloaderProductId);
}

static const UsbDeviceInfo &theOneAdapter(const UsbDeviceInfoList &list)
{
  if (list.isEmpty())
    throw HException("No devices connected");
  if (list.size() > 1)
    throw HException("Multiple devices connected");
  return list.first();
}

UsbZephConnectDataLink *ZephConnectBootloader::openBootloader()
{
  const UsbDeviceInfo device = theOneAdapter(listAdapters());
  std::unique_ptr<UsbZephConnectDataLink> link(new UsbZephConnectLibusbDataLink(device));
  uint16_t values[4];
  query(link.get(), values);
  if (values[0] != 255)
    throw HException("Bootloader not running");
  return link.release();
}

void ZephConnectBootloader::update(ZephConnectFirmwareFile &file, bool keepSerialNumber)
{
  const UsbDeviceInfo device = theOneAdapter(listAdapters());
  // Everything that can refuse the file does so before the adapter leaves
  // its application: size, header and the serial number's length.
  file.checkFits();
  if (keepSerialNumber)
    file.setSerialNumber(device.serialNumber);
  {
    std::unique_ptr<UsbZephConnectDataLink> link(new UsbZephConnectLibusbDataLink(device));
    startBootloader(link.get());
  }
  emit progress(0, 60, "Waiting for bootloader to start", nullptr);
  std::unique_ptr<UsbZephConnectDataLink> link;
  for (int attempt = 1; attempt <= 60 && !link; ++attempt) {
    if (wait)
      wait(1000);
    else
      sleepMilliseconds(1000);
    try {
      link.reset(openBootloader());
    } catch (const HException &) {
      if (attempt == 60)
        throw HException("Bootloader restore failed");
    }
    emit progress(attempt, -1, nullptr, nullptr);
  }
  emit progress(60, -1, nullptr, nullptr);
  const int count = int(file.image.size()) - ZephConnectFirmwareFile::applicationZone;
  const uint8_t *data = reinterpret_cast<const uint8_t *>(file.image.constData()) + ZephConnectFirmwareFile::applicationZone;
  beginProgramming(link.get());
  program(link.get(), ZephConnectFirmwareFile::applicationZone, count, data);
  if (!verify(link.get(), ZephConnectFirmwareFile::applicationZone, count, data))
    throw HException("Application download verify failed");
  endProgramming(link.get());
}
