// The HID data link over the fake backend: report size from the report
// descriptor (else the endpoints), whole reports in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "FakeUsbBackend.h"
#include "HException.h"
#include "HIDDataLink.h"

namespace {

class HidDevice : public FakeUsbDevice
{
public:
  std::vector<uint8_t> reportDescriptor;
  std::vector<std::vector<uint8_t>> writes;
  std::deque<std::vector<uint8_t>> reads;
  HidDevice(uint16_t packet, const std::string &serial = "H1")
  {
    setIds(0xC251, 0xF002, serial);
    UsbInterface vendor;
    vendor.number = 0;
    vendor.interfaceClass = 0xFF;
    UsbInterface hid;
    hid.number = 1;
    hid.interfaceClass = 3;
    hid.endpoints = {{0x82, packet}, {0x02, packet}};
    description.interfaces = {vendor, hid};
  }
  int control(int type, int request, int value, int index, uint8_t *data, int n) override
  {
    if (type != 0x81 || request != 6 || value != 0x2200 || index != 1 || reportDescriptor.empty())
      return -32;
    const int k = std::min(n, int(reportDescriptor.size()));
    std::memcpy(data, reportDescriptor.data(), size_t(k));
    return k;
  }
  int bulkWrite(int endpoint, const uint8_t *data, int n) override
  {
    EXPECT_EQ(endpoint, 0x02);
    writes.emplace_back(data, data + n);
    return n;
  }
  int bulkRead(int endpoint, uint8_t *data, int n) override
  {
    EXPECT_EQ(endpoint, 0x82);
    if (reads.empty())
      return -110;
    const std::vector<uint8_t> r = reads.front();
    reads.pop_front();
    const int k = std::min(n, int(r.size()));
    std::memcpy(data, r.data(), size_t(k));
    return k;
  }
};

UsbDeviceInfo cmsisDap(const QString &serial = QString())
{
  UsbDeviceInfo d;
  d.vendorId = 0xC251;
  d.productId = 0xF002;
  d.serialNumber = serial;
  return d;
}

} // namespace

TEST(HIDDataLink, ReportSizeFromTheDescriptorElseTheEndpoints)
{
  // Usage page, usage, collection, a long item, then Report Count 64.
  const unsigned char descriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xFE, 0x02, 0x00, 0x11, 0x22,
                                      0x15, 0x00, 0x95, 0x40, 0x75, 0x08, 0xC0};
  EXPECT_EQ(HIDDataLink::reportCount(descriptor, sizeof descriptor), 64);
  const unsigned char wide[] = {0x96, 0x00, 0x02};
  EXPECT_EQ(HIDDataLink::reportCount(wide, sizeof wide), 512);
  const unsigned char cut[] = {0x96, 0x00};
  EXPECT_EQ(HIDDataLink::reportCount(cut, sizeof cut), 0) << "an item cut off by the end";
  FakeUsbBackend backend;
  HidDevice big(512);
  big.reportDescriptor.assign(descriptor, descriptor + sizeof descriptor);
  backend.add(&big);
  {
    HIDDataLink link(cmsisDap());
    EXPECT_EQ(link.reportSize(), 64) << "the descriptor's count wins over the endpoints' 512";
    EXPECT_EQ(link.inEndpoint(), 0x82);
    EXPECT_EQ(link.outEndpoint(), 0x02);
  }
  EXPECT_EQ(big.releases, 1);
  HidDevice plain(64, "H2");
  backend.add(&plain);
  HIDDataLink byEndpoints(cmsisDap("H2"));
  EXPECT_EQ(byEndpoints.reportSize(), 64);
  try {
    HIDDataLink none(cmsisDap("H3"));
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "cannot find USB device");
  }
}

TEST(HIDDataLink, MovesWholeReports)
{
  FakeUsbBackend backend;
  HidDevice d(64);
  backend.add(&d);
  HIDDataLink link(cmsisDap());
  std::vector<uint8_t> data(130);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = uint8_t(i + 1);
  EXPECT_EQ(link.write(data.data(), 130), 130);
  ASSERT_EQ(d.writes.size(), 2u);
  EXPECT_EQ(d.writes[0].size(), 128u);
  ASSERT_EQ(d.writes[1].size(), 64u) << "a third, padded report";
  EXPECT_EQ(d.writes[1][0], 129);
  EXPECT_EQ(d.writes[1][1], 130);
  EXPECT_EQ(d.writes[1][2], 0);
  d.reads = {std::vector<uint8_t>(64, 7)};
  uint8_t three[3] = {};
  EXPECT_EQ(link.read(three, 3), 3) << "one whole report read, three bytes kept";
  EXPECT_EQ(three[2], 7);
  d.reads = {std::vector<uint8_t>(10, 1)};
  uint8_t report[64];
  EXPECT_EQ(link.read(report, 64), 0) << "a short report";
}
