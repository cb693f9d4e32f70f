#include "Checksums.h"
#include "Encodings.h"
#include "HException.h"
#include "HSerialLink.h"
#include "LoaderProtocol.h"

#include "ExceptionText.h"
#include "FakeLoader.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const timedOut = "hardware error: target JTAG adapter data link read timed out";

std::string bytes(std::initializer_list<int> list)
{
  std::string s;
  for (int b : list)
    s += static_cast<char>(b);
  return s;
}

std::string hexOf(const std::string &s)
{
  std::vector<char> text(s.size() * 3 + 1);
  bytesToHexText(reinterpret_cast<const unsigned char *>(s.data()), text.data(), static_cast<int>(s.size()), true);
  return text.data();
}

// A serial link on a pty with the fake loader on the other side.
class LoaderProtocol : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(pty.ok());
    link = std::make_unique<HSerialLink>(pty.slavePath.c_str(), 115200, 8, 0, false, 0);
    link->setTimeout(300);
    loader = std::make_unique<FakeLoader>(pty.master);
  }
  void TearDown() override
  {
    loader.reset();
    link.reset();
  }

  PtyPair pty;
  std::unique_ptr<HSerialLink> link;
  std::unique_ptr<FakeLoader> loader;
};

class BusyDelay
{
public:
  explicit BusyDelay(int ms) : previous(setLoaderBusyDelay(ms)) {}
  ~BusyDelay() { setLoaderBusyDelay(previous); }

private:
  int previous;
};

} // namespace

TEST_F(LoaderProtocol, RequestLayout)
{
  loaderConnect(*link, true);
  loaderEraseMemory(*link, 0x20000000u, 0x1000u);
  loaderEraseAll(*link);
  loaderDisconnect(*link);
  auto requests = loader->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(hexOf(requests[0].bytes), "01 4D 39 EA F6");
  EXPECT_EQ(hexOf(requests[1].bytes), "05 4D 39 EA F6 00 00 00 20 00 10 00 00");
  EXPECT_EQ(hexOf(requests[2].bytes), "06 4D 39 EA F6");
  EXPECT_EQ(hexOf(requests[3].bytes), "02 4D 39 EA F6");
}

TEST_F(LoaderProtocol, ConnectWithoutReplyOnlySends)
{
  loader->scriptReply(1, std::string()); // a loader that says nothing
  loaderConnect(*link, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(loader->requests().size(), 1u);
}

TEST_F(LoaderProtocol, ConnectRetriesWhileBusy)
{
  for (int i = 0; i < 3; ++i)
    loader->scriptReply(1, bytes({0xFE, 0xFF}));
  auto start = std::chrono::steady_clock::now();
  loaderConnect(*link, true); // the built-in pause of 1000 ms
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  auto requests = loader->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_GE(elapsed.count(), 3000);
  for (size_t i = 1; i < requests.size(); ++i)
  {
    EXPECT_GE(requests[i].atMs - requests[i - 1].atMs, 990) << "request " << i;
    EXPECT_EQ(requests[i].bytes, requests[0].bytes);
  }
}

TEST_F(LoaderProtocol, ConnectGivesUpAfterTenBusyReplies)
{
  BusyDelay delay(20);
  for (int i = 0; i < 12; ++i)
    loader->scriptReply(1, bytes({0xFE, 0xFF}));
  EXPECT_EQ(exceptionText([&] { loaderConnect(*link, true); }), "connect failed");
  EXPECT_EQ(loader->requests().size(), 10u);
}

// Each operation's reply is replaced by a bad one; the operation must fail
// with its own message.
TEST_F(LoaderProtocol, BadRepliesGiveTheirMessages)
{
  unsigned char buffer[16] = {};
  struct Case
  {
    const char *name;
    unsigned char command;
    std::string reply;
    std::function<void(HDataLink &)> call;
    std::string expected;
  };
  auto connect = [](HDataLink &l) { loaderConnect(l, true); };
  auto disconnect = [](HDataLink &l) { loaderDisconnect(l); };
  auto write = [&](HDataLink &l) { loaderWriteMemory(l, FakeLoader::base, 16, buffer); };
  auto read = [&](HDataLink &l) { loaderReadMemory(l, FakeLoader::base, 16, buffer); };
  auto erase = [](HDataLink &l) { loaderEraseMemory(l, FakeLoader::base, 16); };
  auto eraseAll = [](HDataLink &l) { loaderEraseAll(l); };
  auto crc = [](HDataLink &l) { loaderCrc32(l, FakeLoader::base, 16); };
  auto verify = [&](HDataLink &l) { loaderVerify(l, FakeLoader::base, 16, buffer); };
  auto info = [](HDataLink &l) {
    LoaderInfo i;
    loaderGetInfo(l, i);
  };
  std::vector<Case> cases = {
      {"connect tag", 1, bytes({0xFD, 0x01}), connect, "connect failed, unexpected tag returned"},
      {"connect status", 1, bytes({0xFE, 0x00}), connect, "connect failed"},
      {"connect short", 1, bytes({0xFE}), connect, timedOut},
      {"disconnect tag", 2, bytes({0xFE, 0x01}), disconnect, "disconnect failed, unexpected tag returned"},
      {"disconnect status", 2, bytes({0xFD, 0x00}), disconnect, "disconnect failed"},
      {"write tag", 3, bytes({0xFB, 0x01}), write, "memory write failed, unexpected tag returned"},
      {"write status", 3, bytes({0xFC, 0x00}), write, "memory write failed"},
      {"write silent", 3, std::string(), write, timedOut},
      {"read tag", 4, bytes({0xFC, 0x01}) + std::string(16, 0), read, "memory read failed, unexpected tag returned"},
      {"read status", 4, bytes({0xFB, 0x00}), read, "memory read failed"},
      {"read short data", 4, bytes({0xFB, 0x01}) + std::string(15, 0), read, timedOut},
      {"erase tag", 5, bytes({0xF9, 0x01}), erase, "memory erase failed, unexpected tag returned"},
      {"erase status", 5, bytes({0xFA, 0x00}), erase, "memory erase failed"},
      {"erase all tag", 6, bytes({0xFA, 0x01, 0, 0}), eraseAll, "memory erase all failed, unexpected tag returned"},
      {"erase all status", 6, bytes({0xF9, 0x00, 0, 0}), eraseAll, "memory erase all failed"},
      {"erase all short", 6, bytes({0xF9, 0x01}), eraseAll, timedOut},
      {"crc tag", 7, bytes({0xF7, 0x01, 1, 2, 3, 4}), crc, "memory crc failed, unexpected tag returned"},
      {"crc status", 7, bytes({0xF8, 0x00, 1, 2, 3, 4}), crc, "memory crc failed"},
      {"crc short", 7, bytes({0xF8, 0x01, 1, 2}), crc, timedOut},
      {"verify status", 7, bytes({0xF8, 0x00, 0, 0, 0, 0}), verify, "memory crc failed"},
      {"info tag", 8, bytes({0xF8}) + std::string(76, 0), info, "get loader info failed, unexpected tag returned"},
      {"info short", 8, bytes({0xF7}) + std::string(40, 0), info, timedOut},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    loader->scriptReply(c.command, c.reply);
    EXPECT_EQ(exceptionText([&] { c.call(*link); }), c.expected);
    // Let a reply cut short finish arriving, then start clean.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    link->flush();
  }
  // After all of it the link still works.
  loaderConnect(*link, true);
}

TEST_F(LoaderProtocol, WriteReadAndVerifyMemory)
{
  std::string data;
  for (int i = 0; i < 1000; ++i)
    data += static_cast<char>(i * 7 + 1);
  const uint32_t address = FakeLoader::base + 0x100;
  loaderWriteMemory(*link, address, static_cast<uint32_t>(data.size()), data.data());
  auto memory = loader->memory();
  EXPECT_EQ(std::string(reinterpret_cast<char *>(memory.data()) + 0x100, data.size()), data);

  std::string back(data.size(), 0);
  loaderReadMemory(*link, address, static_cast<uint32_t>(back.size()), &back[0]);
  EXPECT_EQ(back, data);

  EXPECT_EQ(loaderCrc32(*link, address, 1000), crc32(data.data(), data.size()));
  EXPECT_TRUE(loaderVerify(*link, address, 1000, data.data()));
  std::string changed = data;
  changed[500] ^= 1;
  EXPECT_FALSE(loaderVerify(*link, address, 1000, changed.data()));

  loaderEraseMemory(*link, address, 10);
  loaderReadMemory(*link, address, 12, &back[0]);
  EXPECT_EQ(back.substr(0, 12), std::string(10, '\xff') + data.substr(10, 2));

  // The write request carries the header, then the data.
  auto requests = loader->requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].bytes.size(), 13u + data.size());
  EXPECT_EQ(hexOf(requests[0].bytes.substr(0, 13)), "03 4D 39 EA F6 00 01 00 20 E8 03 00 00");
  EXPECT_EQ(requests[0].bytes.substr(13), data);
}

TEST_F(LoaderProtocol, ZeroLengthReadReadsNothingMore)
{
  loaderReadMemory(*link, FakeLoader::base, 0, nullptr);
  // A stray byte after the reply would stay unread.
  loader->scriptReply(4, bytes({0xFB, 0x01, 0x55}));
  loaderReadMemory(*link, FakeLoader::base, 0, nullptr);
  char extra = 0;
  EXPECT_EQ(link->read(&extra, 1), 1);
  EXPECT_EQ(extra, 0x55);
  auto requests = loader->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(hexOf(requests[0].bytes), "04 4D 39 EA F6 00 00 00 20 00 00 00 00");
}

TEST_F(LoaderProtocol, FailedRangeLeavesLinkUsable)
{
  unsigned char buffer[4];
  EXPECT_EQ(exceptionText([&] { loaderReadMemory(*link, 0x10, 4, buffer); }), "memory read failed");
  loaderReadMemory(*link, FakeLoader::base, 4, buffer);
}

TEST_F(LoaderProtocol, LoaderInformation)
{
  LoaderInfo info;
  loaderGetInfo(*link, info);
  EXPECT_EQ(info.word0, 0x1234);
  EXPECT_EQ(info.word1, 0xABCD);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(info.words[i], 0x01010101u * static_cast<uint32_t>(i + 1));
  EXPECT_EQ(info.majorVersion, 3);
  EXPECT_EQ(info.minorVersion, 0x11);
  for (int i = 0; i < 36; ++i)
    EXPECT_EQ(info.block[i], 0xC0 + i);
  for (int i = 36; i < 40; ++i)
    EXPECT_EQ(info.block[i], 0);
  EXPECT_EQ(hexOf(loader->requests().at(0).bytes), "08 4D 39 EA F6");
}
