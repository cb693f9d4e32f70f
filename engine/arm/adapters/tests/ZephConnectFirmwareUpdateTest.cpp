// The bootloader query and the firmware update against a fake adapter that
// restarts into its bootloader (product id 255) on command 0x83 and keeps
// what it is programmed with.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "FakeUsbBackend.h"
#include "HException.h"
#include "UsbZephConnectDataLink.h"
#include "ZephConnectBootloader.h"
#include "ZephConnectFirmwareFile.h"

namespace {

class FakeBootloader : public FakeUsbDevice
{
public:
  explicit FakeBootloader(const std::string &serial, int answerAtOpen = 1) : answerAt(answerAtOpen)
  {
    setIds(0xE7A1, 2, serial);
    setEndpoints({0x81, 0x02, 0x83});
    memory.assign(13312, 0xFF);
  }
  int bulkWrite(int, const uint8_t *p, int n) override
  {
    ++packets;
    if (shortWriteAt && packets == shortWriteAt)
      return n / 2;
    if (n != 64)
      return -5;
    commands.push_back(p[0]);
    const int address = p[3] << 8 | p[4], count = p[5];
    switch (p[0]) {
    case 0x83: description.idProduct = 255; inBootloader = true; break;
    case 0x84: {
      uint8_t r[64] = {};
      const uint16_t first = inBootloader && ++bootQueries >= answerAt ? 255 : 2;
      r[0] = uint8_t(first >> 8);
      r[1] = uint8_t(first);
      r[7] = 9;
      reply.assign(r, r + 64);
      break;
    }
    case 0x81:
      if (address + count <= int(memory.size()))
        std::memcpy(memory.data() + address, p + 6, size_t(count));
      programmed += count;
      break;
    case 0x85: {
      ++verifies;
      uint8_t r[64] = {};
      r[0] = (failVerifyAt && verifies == failVerifyAt) || std::memcmp(memory.data() + address, p + 6, size_t(count)) ? 1 : 0;
      reply.assign(r, r + 64);
      break;
    }
    default: break;
    }
    return n;
  }
  int bulkRead(int, uint8_t *data, int n) override
  {
    if (reply.empty())
      return -110;
    const int k = std::min(n, int(reply.size()));
    std::memcpy(data, reply.data(), size_t(k));
    reply.clear();
    return k;
  }
  int answerAt;
  bool inBootloader = false;
  int bootQueries = 0, packets = 0, shortWriteAt = 0, verifies = 0, failVerifyAt = 0, programmed = 0;
  std::vector<uint8_t> commands, memory, reply;
};

// A firmware image: maker's name, the serial descriptor and the device
// descriptor fragment, the rest counting bytes.
QByteArray firmware(int size, const QByteArray &serial = "ABCD", bool maker = true, bool marker = true)
{
  QByteArray image(size, '\0');
  for (int i = 0; i < size; ++i)
    image[i] = char(i * 7);
  int at = 600 < size - 64 ? 600 : 16;
  if (marker) {
    image.replace(at, 4, "(@)#");
    image[at + 4] = char((serial.size() + 1) * 2);
    image[at + 5] = 3;
    for (int i = 0; i < serial.size(); ++i) {
      image[at + 6 + 2 * i] = serial[i];
      image[at + 7 + 2 * i] = 0;
    }
  }
  image.replace(at + 20, 8, QByteArray("\x00\x00\x00\x40\xA1\xE7\x02\x00", 8));
  if (maker)
    image.replace(at + 30, 12, QByteArray("T\0a\0r\0v\0i\0k\0", 12));
  return image;
}

struct Files
{
  QTemporaryDir dir;
  QString write(const QByteArray &bytes, const char *name = "fw.bin")
  {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
};

struct Reports
{
  std::vector<std::pair<int, int>> steps;
  std::vector<std::string> texts;
  void watch(ZephConnectBootloader &b)
  {
    QObject::connect(&b, &ZephConnectBootloader::progress, [this](int step, int steps_, const char *t, const char *) {
      steps.push_back({step, steps_});
      texts.push_back(t ? t : "");
    });
  }
};

} // namespace

TEST(ZephConnectBootloader, QueryReadsFourBigEndianValues)
{
  FakeBootloader device("S1");
  FakeUsbBackend only;
  only.add(&device);
  UsbDeviceInfo want;
  want.vendorId = 0xE7A1;
  want.productId = 2;
  UsbZephConnectLibusbDataLink link(want);
  ZephConnectBootloader b;
  uint16_t v[4];
  b.query(&link, v);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[3], 9);
  EXPECT_EQ(device.commands, std::vector<uint8_t>{0x84});
}

TEST(ZephConnectBootloader, A1000ByteFileGoesAs16PacketsAndIsVerified)
{
  Files files;
  FakeUsbBackend backend;
  FakeBootloader device("ABCD", 3);
  backend.add(&device);
  ZephConnectBootloader b;
  int waits = 0;
  b.wait = [&](int ms) {
    EXPECT_EQ(ms, 1000);
    ++waits;
  };
  Reports reports;
  reports.watch(b);
  ZephConnectFirmwareFile file(files.write(firmware(1000)), QString());
  b.update(file, true);
  EXPECT_EQ(device.programmed, 488);
  EXPECT_EQ(std::count(device.commands.begin(), device.commands.end(), 0x81), 16);
  EXPECT_EQ(std::count(device.commands.begin(), device.commands.end(), 0x85), 16);
  EXPECT_EQ(device.commands.back(), 0x82);
  EXPECT_EQ(std::memcmp(device.memory.data() + 512, file.image.constData() + 512, 488), 0);
  // The bootloader answered at the third attempt: 1, 2, 3, then 60.
  EXPECT_EQ(waits, 3);
  std::vector<std::pair<int, int>> expected = {{0, 60}, {1, -1}, {2, -1}, {3, -1}, {60, -1}, {0, 488}};
  for (int s = 32; s <= 480; s += 32)
    expected.push_back({s, -1});
  expected.push_back({488, -1});
  expected.push_back({0, 488});
  for (int s = 32; s <= 480; s += 32)
    expected.push_back({s, -1});
  expected.push_back({488, -1});
  EXPECT_EQ(reports.steps, expected);
  EXPECT_EQ(reports.texts[5], "Programming");
  EXPECT_EQ(reports.texts[22], "Verifying");
}

TEST(ZephConnectBootloader, BadFilesAreRefusedBeforeTheAdapterLeavesItsApplication)
{
  Files files;
  struct Case
  {
    QByteArray image;
    const char *message;
  } cases[] = {
    {firmware(1000, "ABCD", true, false), "Cannot find serial number"},
    {firmware(1000, "ABCD", false), "Bad firmware file"},
    {firmware(600), "Bad firmware file: "},
    {firmware(13312), "Application to large to fit in appication zone"},
  };
  for (const Case &c : cases) {
    FakeUsbBackend backend;
    FakeBootloader device("ABCD");
    backend.add(&device);
    ZephConnectBootloader b;
    b.wait = [](int) {};
    try {
      ZephConnectFirmwareFile file(files.write(c.image), QString());
      b.update(file, false);
      ADD_FAILURE() << c.message;
    } catch (const HException &e) {
      EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
    }
    EXPECT_TRUE(device.commands.empty()) << c.message << ": nothing sent";
    EXPECT_FALSE(device.inBootloader);
  }
  // 13311 bytes fit.
  FakeUsbBackend backend;
  FakeBootloader device("ABCD");
  backend.add(&device);
  ZephConnectBootloader b;
  b.wait = [](int) {};
  ZephConnectFirmwareFile file(files.write(firmware(13311)), QString());
  b.update(file, false);
  EXPECT_EQ(device.programmed, 13311 - 512);
  // A serial number of the wrong length for the file's field.
  FakeBootloader other("ABCDE");
  FakeUsbBackend second;
  second.add(&other);
  ZephConnectFirmwareFile again(files.write(firmware(1000)), QString());
  EXPECT_THROW(b.update(again, true), HException);
  EXPECT_TRUE(other.commands.empty());
}

TEST(ZephConnectBootloader, FailuresMidWayAreReportedNeverSuccess)
{
  Files files;
  {
    FakeUsbBackend backend;
    FakeBootloader device("ABCD");
    device.failVerifyAt = 2;
    backend.add(&device);
    ZephConnectBootloader b;
    b.wait = [](int) {};
    ZephConnectFirmwareFile file(files.write(firmware(1000)), QString());
    try {
      b.update(file, false);
      FAIL();
    } catch (const HException &e) {
      EXPECT_EQ(e.message, "Application download verify failed");
    }
    EXPECT_NE(device.commands.back(), 0x82) << "no end of programming after a failed verify";
  }
  {
    FakeUsbBackend backend;
    FakeBootloader device("ABCD");
    device.shortWriteAt = 8; // a program packet that does not go out whole
    backend.add(&device);
    ZephConnectBootloader b;
    b.wait = [](int) {};
    ZephConnectFirmwareFile file(files.write(firmware(1000)), QString());
    EXPECT_THROW(b.update(file, false), HException);
    EXPECT_EQ(std::count(device.commands.begin(), device.commands.end(), 0x82), 0);
  }
  {
    FakeUsbBackend backend;
    FakeBootloader device("ABCD", 1000); // never answers as the bootloader
    backend.add(&device);
    ZephConnectBootloader b;
    int waits = 0;
    b.wait = [&](int) { ++waits; };
    ZephConnectFirmwareFile file(files.write(firmware(1000)), QString());
    try {
      b.update(file, false);
      FAIL();
    } catch (const HException &e) {
      EXPECT_EQ(e.message, "Bootloader restore failed");
    }
    EXPECT_EQ(waits, 60);
  }
  {
    FakeUsbBackend backend;
    ZephConnectBootloader b;
    ZephConnectFirmwareFile file(files.write(firmware(1000)), QString());
    try {
      b.update(file, false);
      FAIL();
    } catch (const HException &e) {
      EXPECT_EQ(e.message, "No devices connected");
    }
  }
}

TEST(ZephConnectFirmwareFile, SerialNumberAndProductId)
{
  Files files;
  QByteArray image = firmware(1000, "WXYZ");
  // An earlier marker: the later one wins.
  image.replace(100, 4, "(@)#");
  image[104] = 4;
  ZephConnectFirmwareFile f(files.write(image));
  EXPECT_EQ(f.serialNumberLength, 4);
  EXPECT_EQ(f.serialNumber(), "WXYZ");
  EXPECT_EQ(f.productId(), 2);
  const QByteArray before = f.image;
  EXPECT_THROW(f.setSerialNumber("ABCDE"), HException);
  EXPECT_EQ(f.image, before);
  f.setSerialNumber("AB12");
  EXPECT_EQ(f.image.mid(f.serialNumberOffset, 8), QByteArray("A\0B\0" "1\0" "2\0", 8));
  // A descriptor length that runs past the end of the file.
  QByteArray cut = firmware(700);
  cut.replace(690, 4, "(@)#");
  cut[694] = char(200);
  EXPECT_THROW(ZephConnectFirmwareFile(files.write(cut, "cut.bin")), HException);
  EXPECT_THROW(ZephConnectFirmwareFile(QStringLiteral("/nonexistent/fw.bin")), HException);
}
