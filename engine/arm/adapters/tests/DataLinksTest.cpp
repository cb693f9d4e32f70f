// The data links over the fake USB backend and loopback sockets: device
// listing and filters, the USB bulk link and its two wrappers, the FTDI
// link's packets and EEPROM, the socket links and the polling server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "FakeUsbBackend.h"
#include "Ftd2xxDataLink.h"
#include "HException.h"
#include "HSocketLink.h"
#include "UsbDeviceSelection.h"
#include "UsbZephConnectDataLink.h"

namespace {

// A device that records bulk writes and answers reads from a queue.
class RecordingDevice : public FakeUsbDevice
{
public:
  std::vector<std::pair<int, std::vector<uint8_t>>> writes;
  std::deque<std::vector<uint8_t>> reads;
  int writeLimit = -1; // a short write takes at most this many bytes
  int bulkWrite(int endpoint, const uint8_t *data, int n) override
  {
    const int k = writeLimit >= 0 && n > writeLimit ? writeLimit : n;
    writes.push_back({endpoint, std::vector<uint8_t>(data, data + k)});
    return k;
  }
  int bulkRead(int, uint8_t *data, int n) override
  {
    if (reads.empty())
      return -110;
    std::vector<uint8_t> r = reads.front();
    reads.pop_front();
    const int k = std::min(n, int(r.size()));
    std::memcpy(data, r.data(), size_t(k));
    return k;
  }
};

// An FTDI chip: every control request recorded; EEPROM words kept.
class FtdiDevice : public RecordingDevice
{
public:
  struct Control
  {
    int type, request, value, index;
  };
  std::vector<Control> controls;
  uint16_t eeprom[64];
  int failRequest = -1;
  bool corruptEEPROM = false;
  FtdiDevice(uint16_t bcd, bool serial = true)
  {
    setIds(0x0403, 0x6010, serial ? "FT1" : "");
    description.bcdDevice = bcd;
    std::fill(std::begin(eeprom), std::end(eeprom), 0x1234);
  }
  int control(int type, int request, int value, int index, uint8_t *data, int n) override
  {
    controls.push_back({type, request, value, index});
    if (request == failRequest)
      return -5;
    if (request == 0x92)
      std::fill(std::begin(eeprom), std::end(eeprom), 0xFFFF);
    if (request == 0x91 && index < 64)
      eeprom[index] = uint16_t(corruptEEPROM && index == 7 ? value ^ 1 : value);
    if (request == 0x90 && type == 0xC0 && n >= 2 && index < 64) {
      data[0] = uint8_t(eeprom[index]);
      data[1] = uint8_t(eeprom[index] >> 8);
      return 2;
    }
    return 0;
  }
};

UsbDeviceInfo request(uint16_t vendor, uint16_t product, const QString &serial = QString())
{
  UsbDeviceInfo d;
  d.vendorId = vendor;
  d.productId = product;
  d.serialNumber = serial;
  return d;
}

} // namespace

// ---- Listing --------------------------------------------------------------------------------------

TEST(UsbDeviceSelection, ListsInBusOrderAndFilters)
{
  FakeUsbBackend backend;
  FakeUsbDevice a, b, c, locked;
  a.setIds(0xE7A1, 4, "L1", "Tarvik", "ZephConnect Lite");
  b.setIds(0xE7A1, 16, "P1", "Tarvik", "ZephConnect Pro");
  c.setIds(0x0403, 0x6010, "F1", "FTDI", "Dual RS232");
  locked.setIds(0xE7A1, 4, "L2");
  locked.permissionDenied = true;
  // A string of 300 bytes is cut to 255.
  a.strings[2] = std::string(300, 'x');
  for (FakeUsbDevice *d : {&a, &b, &c, &locked})
    backend.add(d);
  const UsbDeviceInfoList all = listUsbDevices(3);
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[0].product.size(), 255);
  EXPECT_EQ(all[1].serialNumber, "P1");
  EXPECT_EQ(all[2].manufacturer, "FTDI");
  EXPECT_EQ(all[3].tag, 3);
  EXPECT_TRUE(all[3].serialNumber.isEmpty()) << "a device that does not open keeps empty texts";
  EXPECT_TRUE(all[3].permissionDenied);
  EXPECT_EQ(filterUsbDevicesById(all, -1, -1).size(), 4);
  const UsbDeviceInfoList ours = filterUsbDevicesById(all, 0xE7A1, -1);
  ASSERT_EQ(ours.size(), 3);
  EXPECT_EQ(ours[2].productId, 4);
  EXPECT_EQ(filterUsbDevicesById(all, 0xE7A1, 4).size(), 2);
  EXPECT_EQ(filterUsbDevicesBySerialNumber(all, "P1").size(), 1);
  EXPECT_EQ(filterUsbDevicesBySerialNumber(all, "").size(), 0) << "the locked device is never selected";
  EXPECT_EQ(filterUsbDevicesByProduct(all, "ZephConnect Pro").size(), 1);
  EXPECT_EQ(filterUsbDevicesByManufacturer(all, "Tarvik").size(), 2);
  EXPECT_EQ(filterUsbDevicesByManufacturer(all, "FTDI").size(), 1);
  EXPECT_EQ(a.opens, a.closes) << "nothing stays open after listing";
}

// ---- USB bulk link ----------------------------------------------------------------------------------

TEST(UsbZephConnectDataLink, OpensTheFirstMatchAndFindsItsEndpoints)
{
  FakeUsbBackend backend;
  RecordingDevice first, second;
  first.setIds(0xE7A1, 4, "A");
  first.setEndpoints({0x81, 0x02, 0x83});
  second.setIds(0xE7A1, 4, "B");
  second.setEndpoints({0x02, 0x86});
  backend.add(&first);
  backend.add(&second);
  {
    UsbZephConnectLibusbDataLink link(request(0xE7A1, 4));
    EXPECT_EQ(link.serialNumber(), "A");
    EXPECT_EQ(link.inEndpoint(), 0x81);
    EXPECT_EQ(link.outEndpoint(), 0x02);
    EXPECT_EQ(link.traceEndpoint(), 0x83);
    EXPECT_EQ(link.getReadTimeout(), 10000);
    uint8_t b[4];
    try {
      link.read(b, 4);
      FAIL();
    } catch (const HException &e) {
      EXPECT_EQ(e.message, "read operation failed");
    }
    EXPECT_LT(link.readRaw(b, 4), 0);
  }
  EXPECT_EQ(first.releases, 1);
  UsbZephConnectLibusbDataLink byNumber(request(0xE7A1, 4, "B"));
  EXPECT_EQ(byNumber.inEndpoint(), 0x86);
  try {
    UsbZephConnectLibusbDataLink none(request(0xE7A1, 4, "C"));
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "cannot find USB device");
  }
  RecordingDevice locked;
  locked.setIds(0xE7A1, 6, "X");
  locked.permissionDenied = true;
  backend.add(&locked);
  try {
    UsbZephConnectLibusbDataLink none(request(0xE7A1, 6));
    FAIL();
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("permission denied"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("udev"), std::string::npos) << e.message;
  }
  RecordingDevice busy;
  busy.setIds(0xE7A1, 7, "Y");
  busy.claimFails = true;
  backend.add(&busy);
  EXPECT_THROW(UsbZephConnectLibusbDataLink(request(0xE7A1, 7)), HException);
  EXPECT_EQ(busy.opens, busy.closes) << "closed before the throw";
}

TEST(UsbZephConnectDataLink, PseudoZeroLengthPackets)
{
  FakeUsbBackend backend;
  RecordingDevice d;
  d.setIds(0xE7A1, 4, "A");
  d.setEndpoints({0x81, 0x02});
  backend.add(&d);
  ConnectDataLinkWithPseudoZLP link(new UsbZephConnectLibusbDataLink(request(0xE7A1, 4)));
  uint8_t data[128] = {};
  d.reads = {{1}, {2}, {3}, {4}, {5}};
  link.read(data, 1);
  EXPECT_TRUE(d.writes.empty()) << "a new wrapper sends nothing before its first read";
  link.write(data, 128);
  link.read(data, 1);
  link.read(data, 1);
  ASSERT_EQ(d.writes.size(), 2u);
  EXPECT_EQ(d.writes[1].second, std::vector<uint8_t>{0xFF});
  link.write(data, 100);
  link.read(data, 1);
  EXPECT_EQ(d.writes.size(), 3u) << "no byte after 100";
  link.disablePseudoZLP();
  link.write(data, 64);
  link.read(data, 1);
  EXPECT_EQ(d.writes.size(), 4u);
  link.writeRaw(data, 64);
  link.readRaw(data, 1);
  ASSERT_EQ(d.writes.size(), 6u);
  EXPECT_EQ(d.writes[5].second, std::vector<uint8_t>{0xFF}) << "readRaw still sends it";
}

TEST(WriteCombiningLink, GathersWritesAndReportsShortOnes)
{
  FakeUsbBackend backend;
  RecordingDevice d;
  d.setIds(0xE7A1, 4, "A");
  d.setEndpoints({0x81, 0x02});
  backend.add(&d);
  std::vector<uint8_t> data(9000, 0x11);
  {
    WriteCombiningLink link(new UsbZephConnectLibusbDataLink(request(0xE7A1, 4)));
    EXPECT_EQ(link.write(data.data(), 5000), 5000);
    EXPECT_EQ(link.write(data.data(), 3191), 3191);
    EXPECT_TRUE(d.writes.empty());
    EXPECT_TRUE(link.flush());
    ASSERT_EQ(d.writes.size(), 1u);
    EXPECT_EQ(d.writes[0].second.size(), 8191u);
    link.write(data.data(), 5000);
    link.write(data.data(), 3192);
    ASSERT_EQ(d.writes.size(), 2u);
    EXPECT_EQ(d.writes[1].second.size(), 5000u);
    link.write(data.data(), 9000);
    ASSERT_EQ(d.writes.size(), 4u);
    EXPECT_EQ(d.writes[2].second.size(), 3192u);
    EXPECT_EQ(d.writes[3].second.size(), 9000u);
    link.write(data.data(), 10);
  }
  ASSERT_EQ(d.writes.size(), 5u) << "bytes still buffered go out when the link closes";
  EXPECT_EQ(d.writes[4].second.size(), 10u);
  // A link that takes fewer bytes: the short count reaches the caller and
  // the bytes not sent stay buffered.
  d.writes.clear();
  WriteCombiningLink link(new UsbZephConnectLibusbDataLink(request(0xE7A1, 4)));
  EXPECT_EQ(link.write(data.data(), 5000), 5000);
  d.writeLimit = 100;
  EXPECT_EQ(link.write(data.data(), 5000), 0) << "the buffered bytes did not go out";
  EXPECT_EQ(link.pendingBytes(), 4900);
  EXPECT_FALSE(link.flush());
  EXPECT_EQ(link.pendingBytes(), 4800);
  EXPECT_EQ(link.write(data.data(), 9000), 0);
  d.writeLimit = -1;
  EXPECT_TRUE(link.flush());
  EXPECT_EQ(link.pendingBytes(), 0);
  d.writeLimit = 100;
  EXPECT_EQ(link.write(data.data(), 9000), 100) << "a large request's short count";
  d.writeLimit = -1;
}

// ---- FTDI ------------------------------------------------------------------------------------------------

TEST(Ftd2xxDataLink, StripsTheStatusBytesOfEveryPacket)
{
  FakeUsbBackend backend;
  FtdiDevice hi(0x0700);
  backend.add(&hi);
  hi.reads = {{0x31, 0x60}}; // the start-up read: status only
  LibusbFtd2xxDataLink link(request(0x0403, 0x6010), 0);
  EXPECT_EQ(link.chipType, 6);
  EXPECT_EQ(link.packetSize, 512);
  EXPECT_EQ(link.serialNumber(), "FT1");
  // Start-up: reset, purge TX, purge RX, two zero blocks, latency 1 ms.
  ASSERT_GE(hi.controls.size(), 4u);
  EXPECT_EQ(hi.controls[0].request, 0);
  EXPECT_EQ(hi.controls[0].value, 0);
  EXPECT_EQ(hi.controls[1].value, 2);
  EXPECT_EQ(hi.controls[2].value, 1);
  EXPECT_EQ(hi.controls[3].request, 9);
  EXPECT_EQ(hi.controls[3].value, 1);
  EXPECT_EQ(hi.controls[3].index, 1);
  ASSERT_EQ(hi.writes.size(), 2u);
  EXPECT_EQ(hi.writes[0].second, std::vector<uint8_t>(64, 0));
  // 1000 bytes in packets of 512: 510 of data each.
  std::vector<uint8_t> raw;
  for (int p = 0; p < 2; ++p) {
    raw.push_back(0x31);
    raw.push_back(0x60);
    for (int i = 0; i < 510; ++i)
      raw.push_back(uint8_t(p * 510 + i));
  }
  hi.reads = {raw};
  std::vector<uint8_t> got(1000);
  EXPECT_EQ(link.read(got.data(), 1000), 1000);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(got[size_t(i)], uint8_t(i)) << i;
  // The 20 bytes left over are served next.
  EXPECT_EQ(link.read(got.data(), 20), 20);
  EXPECT_EQ(got[0], uint8_t(1000));
  link.setBitMode(0x0B, 2);
  EXPECT_EQ(hi.controls.back().request, 11);
  EXPECT_EQ(hi.controls.back().value, 0x020B);
}

TEST(Ftd2xxDataLink, ChannelsChipsAndFailures)
{
  FakeUsbBackend backend;
  FtdiDevice h(0x0900); // FT232H: no zero blocks
  backend.add(&h);
  LibusbFtd2xxDataLink link(request(0x0403, 0x6010), 1);
  EXPECT_EQ(link.interfaceNumber, 1);
  EXPECT_EQ(link.outEndpoint, 0x04);
  EXPECT_EQ(link.inEndpoint, 0x83);
  EXPECT_EQ(link.requestIndex, 2);
  EXPECT_EQ(link.chipType, 8);
  EXPECT_TRUE(h.writes.empty());
  try {
    LibusbFtd2xxDataLink none(request(0x0403, 0x6011, "Q"), 2);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "cannot find LibUSB driver for USB device (vid=0x0403, pid=0x6011, serial=Q, channel=2)");
  }
  FtdiDevice old(0x0200, false);
  old.description.idProduct = 0x6001;
  old.failRequest = 9;
  backend.add(&old);
  try {
    LibusbFtd2xxDataLink l(request(0x0403, 0x6001), 0);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot set latency timer");
  }
  EXPECT_EQ(old.opens, old.closes);
}

TEST(Ftd2xxDataLink, EEPROMImageChecksumAndWrites)
{
  const unsigned char zeros[128] = {};
  EXPECT_EQ(Ftd2xxDataLink::eepromChecksum(zeros), 0x5555);
  const QByteArray image = Ftd2xxDataLink::eepromImage(0xE7A1, 3, 50, "1", "abc", "");
  ASSERT_EQ(image.size(), 128);
  EXPECT_EQ(uint8_t(image[14]), 0x94);
  EXPECT_EQ(uint8_t(image[15]), 8);
  EXPECT_EQ(uint8_t(image[16]), 0x9C);
  EXPECT_EQ(uint8_t(image[17]), 2);
  EXPECT_EQ(uint8_t(image[18]), 0x9E);
  EXPECT_EQ(uint8_t(image[19]), 4);
  EXPECT_EQ(image.mid(20, 8), QByteArray("\x08\x03" "a\0b\0c\0", 8));
  EXPECT_EQ(uint8_t(image[9]), 50);
  EXPECT_EQ(uint8_t(image[10]), 0x18);
  const unsigned char *b = reinterpret_cast<const unsigned char *>(image.constData());
  EXPECT_EQ(b[126] | b[127] << 8, Ftd2xxDataLink::eepromChecksum(b));
  // 50 bytes fill the image up to the checksum; 51 are refused.
  const QByteArray full = Ftd2xxDataLink::eepromImage(1, 2, 0, QByteArray(10, 's'), QByteArray(20, 'm'), QByteArray(20, 'p'));
  EXPECT_EQ(uint8_t(full[18]) & 0x7F, 20 + 42 + 42);
  EXPECT_THROW(Ftd2xxDataLink::eepromImage(1, 2, 0, QByteArray(11, 's'), QByteArray(20, 'm'), QByteArray(20, 'p')),
               HException);

  FakeUsbBackend backend;
  FtdiDevice chip(0x0500);
  backend.add(&chip);
  LibusbFtd2xxDataLink link(request(0x0403, 0x6010), 0);
  chip.controls.clear();
  try {
    link.writeEEPROM(1, 2, 0, QByteArray(11, 's'), QByteArray(20, 'm'), QByteArray(20, 'p'));
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "EEPROM strings too long");
  }
  EXPECT_TRUE(chip.controls.empty()) << "the EEPROM is left as it was";
  EXPECT_TRUE(link.writeEEPROM(0xE7A1, 3, 50, "1", "abc", ""));
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(chip.eeprom[i], b[2 * i] | b[2 * i + 1] << 8) << i;
  EXPECT_EQ(chip.controls[0].request, 0x92);
  // A chip that keeps other data than it was sent fails the read-back.
  chip.corruptEEPROM = true;
  try {
    link.writeEEPROM(0xE7A1, 3, 50, "1", "abc", "");
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "EEPROM verify failed at word 7");
  }
  chip.failRequest = 0x91;
  EXPECT_THROW(link.writeEEPROM(0xE7A1, 3, 50, "1", "abc", ""), HException);
}

// ---- Sockets -------------------------------------------------------------------------------------------------

namespace {

// A server in a thread of its own whose handler is given per test.
class TestServer : public HSynchronousServer
{
public:
  explicit TestServer(int idle) : HSynchronousServer(0, true, idle) {}
  ~TestServer() override { join(); }
  void start() { thread = std::thread([this] { run(); }); }
  void join()
  {
    if (thread.joinable())
      thread.join();
  }
  std::function<void(TestServer &, HServerSocketLink *)> onData;
  std::function<void(TestServer &)> onIdle;
  void handle(HServerSocketLink *link) override { onData(*this, link); }
  void idle() override
  {
    ++idles;
    if (onIdle)
      onIdle(*this);
  }
  void error(const QString &t) override { errors.push_back(t.toStdString()); }
  std::atomic<int> idles{0};
  std::vector<std::string> errors;
  std::thread thread;
};

} // namespace

TEST(HSocketLink, ReadsWholeCountsLinesAndDrains)
{
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  HSocketLink a(fds[0]), b(fds[1]);
  EXPECT_FALSE(a.waitReadable(0)) << "a poll without waiting";
  EXPECT_TRUE(a.waitWritable(0));
  std::thread writer([&] {
    b.write("abc", 3);
    b.write("defghij", 7);
    b.write("abc\r\nxy\n", 8);
  });
  char buffer[16] = {};
  EXPECT_EQ(a.read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
  EXPECT_EQ(readLine(a, buffer, 16), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(readLine(a, buffer, 2), 1);
  EXPECT_STREQ(buffer, "x");
  EXPECT_EQ(readLine(a, buffer, 0), 0);
  writer.join();
  std::thread sender([&] {
    std::vector<char> more(3000, 'z');
    b.write(more.data(), 3000);
    ::shutdown(fds[1], SHUT_WR);
  });
  char rest[8];
  EXPECT_EQ(a.read(rest, 2), 2); // "y\n"
  EXPECT_EQ(a.shutdownAndDrain(), 0);
  sender.join();
  try {
    a.read(rest, 1);
    FAIL();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "network link read connection closed");
  }
  EXPECT_TRUE(a.setReceiveTimeout(1));
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(HSynchronousServer, ServesClosesOnRequestOrErrorAndStops)
{
  TestServer server(0);
  std::atomic<int> served{0};
  server.onData = [&](TestServer &s, HServerSocketLink *link) {
    char c;
    link->read(&c, 1);
    ++served;
    if (c == 'q')
      link->requestClose();
    else if (c == 'e')
      throw HException("bad request");
    else if (c == 's')
      s.stop();
    else
      link->write(&c, 1);
  };
  server.start();
  HClientSocketLink one(server.boundPort(), QStringLiteral("127.0.0.1"));
  HClientSocketLink two(server.boundPort(), QStringLiteral("localhost"));
  char c = 'a';
  one.write(&c, 1);
  EXPECT_EQ(one.read(&c, 1), 1);
  EXPECT_EQ(c, 'a');
  c = 'e';
  two.write(&c, 1);
  EXPECT_THROW(two.read(&c, 1), HException) << "the failing connection is closed";
  c = 'b';
  one.write(&c, 1);
  EXPECT_EQ(one.read(&c, 1), 1) << "the other connection stays";
  c = 's';
  one.write(&c, 1);
  server.join();
  EXPECT_EQ(server.connectionCount(), 0) << "every link deleted when run ends";
  ASSERT_EQ(server.errors.size(), 1u);
  EXPECT_EQ(server.errors[0], "bad request");
  EXPECT_EQ(server.idles.load(), 0) << "no idle calls without an idle time";
  EXPECT_THROW(one.read(&c, 1), HException);
}

TEST(HSynchronousServer, IdleStopsAndConnectionsAreBounded)
{
  TestServer server(1);
  server.setMaximumConnections(2);
  // The idle hook ends the server once the test is done with it, however
  // long the test takes between its requests.
  std::atomic<bool> done{false};
  server.onIdle = [&](TestServer &s) {
    if (done)
      s.stop();
  };
  std::atomic<int> served{0};
  server.onData = [&](TestServer &, HServerSocketLink *link) {
    char c;
    link->read(&c, 1);
    ++served;
    link->write(&c, 1);
  };
  // Connections made before the server runs wait in the backlog.
  HClientSocketLink a(server.boundPort(), QStringLiteral("127.0.0.1"));
  HClientSocketLink b(server.boundPort(), QStringLiteral("127.0.0.1"));
  HClientSocketLink c3(server.boundPort(), QStringLiteral("127.0.0.1"));
  server.start();
  char c = 'x';
  a.write(&c, 1);
  EXPECT_EQ(a.read(&c, 1), 1);
  b.write(&c, 1);
  EXPECT_EQ(b.read(&c, 1), 1);
  c3.write(&c, 1);
  EXPECT_THROW(c3.read(&c, 1), HException) << "the third connection is closed at once";
  done = true;
  server.join(); // the idle hook stops the server once the traffic ends
  EXPECT_GE(server.idles.load(), 1);
  EXPECT_EQ(served.load(), 2);
}

TEST(HSynchronousServer, ServesDescriptorsAbove1023)
{
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 1100)
    GTEST_SKIP() << "the descriptor limit is below 1100";
  rlimit raised = limit;
  raised.rlim_cur = std::max<rlim_t>(limit.rlim_cur, 1100);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
  // Take every descriptor below 1030 so the server's come after it.
  std::vector<int> filler;
  for (;;) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      break;
    if (fd >= 1030) {
      ::close(fd);
      break;
    }
    filler.push_back(fd);
  }
  {
    TestServer server(0);
    server.onData = [](TestServer &s, HServerSocketLink *link) {
      char c;
      link->read(&c, 1);
      EXPECT_GE(link->descriptor(), 1024);
      link->write(&c, 1);
      s.stop();
    };
    server.start();
    HClientSocketLink client(server.boundPort(), QStringLiteral("127.0.0.1"));
    EXPECT_GE(client.descriptor(), 1024);
    char c = 'k';
    client.write(&c, 1);
    EXPECT_EQ(client.read(&c, 1), 1);
    EXPECT_EQ(c, 'k');
    server.join();
  }
  for (int fd : filler)
    ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}
