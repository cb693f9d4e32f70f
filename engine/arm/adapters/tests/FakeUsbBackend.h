// FakeUsbBackend: a USB backend of device models for the tests.  While one
// lives it is the backend every USB link and the listing use.
#ifndef MORVALEN_FAKEUSBBACKEND_H
#define MORVALEN_FAKEUSBBACKEND_H

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UsbBackend.h"
#include "ZephConnectDeviceModel.h"

class FakeUsbDevice
{
public:
  virtual ~FakeUsbDevice() = default;
  UsbDeviceDescription description;
  std::map<int, std::string> strings;
  bool permissionDenied = false;
  bool claimFails = false;
  int opens = 0, closes = 0, claims = 0, releases = 0, resets = 0;
  std::vector<std::string> log;

  // Transfers, as the device sees them.
  virtual int bulkWrite(int endpoint, const uint8_t *data, int n);
  virtual int bulkRead(int endpoint, uint8_t *data, int n);
  virtual int control(int requestType, int request, int value, int index, uint8_t *data, int n);

  // A device with a string for each index that is not 0.
  void setIds(uint16_t vendor, uint16_t product, const std::string &serial, const std::string &manufacturer = "Tarvik",
              const std::string &productText = "ZephConnect");
  // Interface 0 with these endpoints.
  void setEndpoints(const std::vector<uint8_t> &addresses, uint16_t maxPacket = 64);
};

class FakeUsbBackend : public UsbBackend
{
public:
  FakeUsbBackend();
  ~FakeUsbBackend() override;
  void add(FakeUsbDevice *device) { devicesAttached.push_back(device); }
  std::vector<UsbDeviceDescription> devices() override;
  std::unique_ptr<UsbDeviceHandle> open(const UsbDeviceDescription &device, UsbOpenError *error) override;

private:
  std::vector<FakeUsbDevice *> devicesAttached;
  UsbBackend *before;
};

// A ZephConnect of the command protocol on a USB bulk link (product ids 4,
// 6, 7 and 16) or, with ftdi set, behind an FTDI chip (product id 3).
class ZephConnectUsbDevice : public FakeUsbDevice
{
public:
  ZephConnectUsbDevice(uint16_t product, const std::string &serial, int major, int minor, bool ftdi = false);
  int bulkWrite(int endpoint, const uint8_t *data, int n) override;
  int bulkRead(int endpoint, uint8_t *data, int n) override;
  int control(int requestType, int request, int value, int index, uint8_t *data, int n) override;
  ZephConnectDeviceModel device;
  bool ftdi;
  std::vector<int> controlRequests;
};

// The oldest ZephConnect (product id 2): 64-byte command packets run on its
// engine's pins in front of the wire model.  Its information record is
// firmware kind, major, minor and the feature mask.
class AncientZephConnectDevice : public FakeUsbDevice
{
public:
  AncientZephConnectDevice(const std::string &serial, uint16_t kind = 2, uint16_t features = 0x1B);
  int bulkWrite(int endpoint, const uint8_t *data, int n) override;
  int bulkRead(int endpoint, uint8_t *data, int n) override;
  ZephConnectDeviceModel device{1, 0};
  uint16_t information[4];
  std::vector<uint8_t> commands;
  uint32_t configFlags = 0;
  bool rtckFollows = true;
  // A command with a data phase waits for it: its packet is kept.
  std::vector<uint8_t> pendingCommand;
  std::vector<std::vector<uint8_t>> packets;

private:
  void dataPhase(const uint8_t *data, int n);
  void reply64(const uint8_t *r);
  std::deque<uint8_t> replies;
};

#endif
