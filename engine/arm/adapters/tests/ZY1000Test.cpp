// The ZY1000 over a loopback server in front of the debug wire model: the
// register command stream of a scan, the reset lines, and the target
// interface connecting, reading and writing memory and running the core.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "HException.h"
#include "TargetTestSupport.h"
#include "TarvikADIv5DebugInterface.h"
#include "TarvikZylinZY1000TargetInterface.h"
#include "ZY1000Operations.h"
#include "ZY1000Server.h"

namespace {

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

class MapHelper : public ttest::RecordingHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x00000000u, 0x0003FFFFu, AddressRange::ReadWrite, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

// The words the server took, once it has taken at least n.
std::vector<uint32_t> wordsWhenThere(ZY1000Server &server, size_t n)
{
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(server.lock);
      if (server.words.size() >= n || clock.elapsed() > 30000)
        return server.words;
    }
    std::this_thread::yield();
  }
}

} // namespace

TEST(ZY1000, AFourBitDataScanIsTheStatedCommandStream)
{
  ZY1000Server server;
  server.start();
  ARMDState s;
  ARMDConfig config; // divider 0 counts as 1
  ARMD_initZY1000Operations(&s, &config, QStringLiteral("127.0.0.1"), server.boundPort());
  ASSERT_EQ(s.operations.ARMD_open(&s, nullptr, &config, nullptr), 1);
  EXPECT_EQ(s.pipelineChunkBytes, 4096);
  EXPECT_EQ(s.pipelineIdleClocks, 480);
  // The wire model's TAP to Run-Test/Idle first.
  s.operations.ARMD_resetTAP(&s);
  s.operations.ARMD_runTestIdle(&s);
  s.operations.ARMD_flush(&s);
  const size_t before = wordsWhenThere(server, 2 + 14).size();
  ASSERT_EQ(before, 16u);
  const uint8_t tdi[1] = {0xA0}; // bits 1, 0, 1, 0
  uint8_t tdo[1] = {0};
  s.operations.ARMD_shiftInOut2(&s, 4, 1, tdi, tdo, 0);
  const std::vector<uint32_t> all = wordsWhenThere(server, before + 20);
  const std::vector<uint32_t> scan(all.begin() + long(before), all.end());
  const std::vector<uint32_t> expected{0x28, 1, 0x28, 0, 0x28, 0, 0x20, 3, 0x0C, 0x5, 0x08, 0x333,
                                       ZY1000_Sync, ZY1000_Read + 0x0C, 0x28, 1, ZY1000_Sync, ZY1000_Read + 0x0C,
                                       0x28, 1};
  EXPECT_EQ(scan, expected);
  EXPECT_EQ(server.reads.load(), 2);
  EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.begin() + 2), (std::vector<uint32_t>{0x1C, 2}));
  EXPECT_EQ(s.operations.ARMD_getTDO(&s), 0);
  // nTRST low goes out at once.
  s.operations.ARMD_setNTRST(&s, 0);
  const std::vector<uint32_t> reset = wordsWhenThere(server, all.size() + 2);
  EXPECT_EQ(std::vector<uint32_t>(reset.end() - 2, reset.end()), (std::vector<uint32_t>{0x10, 2}));
  s.operations.ARMD_setNTRST(&s, 1);
  EXPECT_EQ(s.operations.ARMD_close(&s), 1);
  EXPECT_EQ(s.operations.ARMD_close(&s), 0);
  server.finish();
}

// A box that takes the connection and then never answers: the scan that
// reads its data fails with the link's time-out instead of waiting for
// ever.  (The listener never accepts; closing it at the end resets the
// connection, which also frees a read that does wait.)
TEST(ZY1000, ABoxThatStopsAnsweringIsAnErrorNotAHang)
{
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  std::atomic<int> outcome{0};  // 1 finished, 2 failed
  std::string message;
  ARMDState s;
  std::thread worker([&] {
    try {
      ARMDConfig config;
      ARMD_initZY1000Operations(&s, &config, QStringLiteral("127.0.0.1"), port);
      s.operations.ARMD_open(&s, nullptr, &config, nullptr);
      s.operations.ARMD_resetTAP(&s);
      const uint8_t tdi[1] = {0xA0};
      uint8_t tdo[1] = {0};
      s.operations.ARMD_shiftInOut2(&s, 4, 1, tdi, tdo, 0);
      s.operations.ARMD_flush(&s);
      outcome = 1;
    } catch (const HException &e) {
      message = e.text();
      outcome = 2;
    }
  });
  // The driver's read time-out is 10 s: wait well past it.
  QElapsedTimer clock;
  clock.start();
  while (outcome.load() == 0 && clock.elapsed() < 45000)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int seen = outcome.load();
  close(listener);
  worker.join();
  s.operations.ARMD_close(&s);
  EXPECT_EQ(seen, 2) << "the scan still waited after 45 s";
  EXPECT_NE(message.find("timed out"), std::string::npos) << message;
}

TEST(ZY1000, TheIDCodeScanReadsTheTapModel)
{
  ZY1000Server server;
  server.start();
  ARMDState s;
  ARMDConfig config;
  ARMD_initZY1000Operations(&s, &config, QStringLiteral("127.0.0.1"), server.boundPort());
  ASSERT_EQ(s.operations.ARMD_open(&s, nullptr, &config, nullptr), 1);
  s.operations.ARMD_resetTAP(&s);
  s.operations.ARMD_runTestIdle(&s);
  // 33 bits: one piece of 32 and the last bit on its own clock.
  s.operations.ARMD_scanIR(&s, 14);
  EXPECT_EQ(s.operations.ARMD_readDR32(&s), DebugWireModel::jtagIdcode);
  s.operations.ARMD_close(&s);
  server.finish();
}

TEST(ZY1000, PortTextsAndAMissingHostname)
{
  EXPECT_EQ(TarvikZylinZY1000TargetInterface::portNumber("0x1E61"), 7777);
  EXPECT_EQ(TarvikZylinZY1000TargetInterface::portNumber("017141"), 7777);
  EXPECT_EQ(TarvikZylinZY1000TargetInterface::portNumber(""), 7777);
  EXPECT_EQ(TarvikZylinZY1000TargetInterface::portNumber("port"), 0);
  MapHelper helper;
  CoreHelpers arm;
  TarvikZylinZY1000TargetInterface t(&helper, &arm);
  EXPECT_EQ(t.port(), "7777");
  EXPECT_TRUE(t.fastMemoryAccesses());
  EXPECT_EQ(t.implementation(), "morvalen_hardware");
  try {
    t.connect(QString(), true);
    ADD_FAILURE() << "connected without a hostname";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Hostname not specified, please set hostname target property");
  }
  EXPECT_EQ(t.engine.link, nullptr) << "no network activity";
}

TEST(ZY1000, TheTargetInterfaceConnectsReadsWritesAndRuns)
{
  ZY1000Server server;
  server.start();
  MapHelper helper;
  CoreHelpers arm;
  TarvikZylinZY1000TargetInterface t(&helper, &arm);
  t.setHostname(QStringLiteral("127.0.0.1"));
  t.setPort(QString::number(server.boundPort()));
  t.connect(QString(), true);
  ASSERT_TRUE(t.isConnected());
  EXPECT_FALSE(server.wire.swd());
  EXPECT_TRUE(server.model.halted());
  std::vector<unsigned char> data(600);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<unsigned char>(i * 37 + 1);
  t.writeBytes(0x20000201u, unsigned(data.size()), data.data());
  std::vector<unsigned char> back(data.size());
  t.readBytes(0x20000201u, unsigned(back.size()), back.data());
  EXPECT_EQ(back, data);
  t.go();
  t.stop();
  EXPECT_TRUE(server.model.halted());
  t.disconnect();
  server.finish();
  std::vector<uint8_t> inModel(data.size());
  ASSERT_TRUE(server.model.readBytes(0x20000201u, uint32_t(inModel.size()), inModel.data()));
  EXPECT_EQ(inModel, std::vector<uint8_t>(data.begin(), data.end()));
}

// A block download and its read-back in a pipelined run: the scans go out
// without waiting for their answers (ACKs and data), which are taken
// together later.  Waiting for each scan would take at least one piece of
// the stream from the socket per scan; queued, a 16 KiB write and read
// (8,192 DRW scans) come in a few hundred.  The data lands and reads back.
TEST(ZY1000, APipelinedDownloadQueuesItsScansAndTakesTheAnswersTogether)
{
  ZY1000Server server;
  server.start();
  MapHelper helper;
  CoreHelpers arm;
  TarvikZylinZY1000TargetInterface t(&helper, &arm);
  t.setHostname(QStringLiteral("127.0.0.1"));
  t.setPort(QString::number(server.boundPort()));
  t.connect(QString(), true);
  ASSERT_TRUE(t.isConnected());
  std::vector<unsigned char> data(16384);
  uint32_t seed = 7;
  for (auto &b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 16);
  }
  const int before = server.receives.load(), readsBefore = server.reads.load();
  t.writeBytes(0x20000000u, unsigned(data.size()), data.data());
  std::vector<unsigned char> back(data.size());
  ASSERT_TRUE(t.readBytes(0x20000000u, unsigned(back.size()), back.data()));
  const int receives = server.receives.load() - before;
  EXPECT_EQ(back, data);
  EXPECT_GE(server.reads.load() - readsBefore, 2 * 8192) << "every scan's ACK was read";
  EXPECT_LT(receives, 1000) << "scans waited for their answers";
  t.disconnect();
  server.finish();
  std::vector<uint8_t> inModel(data.size());
  ASSERT_TRUE(server.model.readBytes(0x20000000u, uint32_t(inModel.size()), inModel.data()));
  EXPECT_EQ(inModel, std::vector<uint8_t>(data.begin(), data.end()));
}

// Queued answers still decide: a bus too slow for the run's idle clocks
// answers WAIT inside the run, which is then done again access by access;
// a bus fault inside a run is an error, not a success.
TEST(ZY1000, AQueuedRunSeesItsWaitAnswersAndFaults)
{
  ZY1000Server server;
  const uint32_t words[64] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
  server.model.writeBytes(0x20000400u, sizeof words, reinterpret_cast<const uint8_t *>(words));
  server.wire.setAPLatency(600);
  server.start();
  ARMDState s;
  ARMDConfig config;
  config.configFlags = ARMD_FastMemory;
  ARMD_initZY1000Operations(&s, &config, QStringLiteral("127.0.0.1"), server.boundPort());
  ASSERT_EQ(s.operations.ARMD_open(&s, nullptr, &config, nullptr), 1);
  TarvikADIv5DebugInterface::Host host;
  TarvikADIv5DebugInterface adi(&s, host);
  adi.connect(true, false);
  std::vector<uint32_t> back(64, 0xEEEEEEEEu);
  ASSERT_EQ(s.operations.ARMD_memReadWords(&s, 0x20000400u, 64, back.data()), 64);
  EXPECT_EQ(back, std::vector<uint32_t>(std::begin(words), std::end(words)));
  EXPECT_EQ(s.runFlags & 0xEu, 0u);
  server.wire.injectBusFault();
  EXPECT_EQ(s.operations.ARMD_memWriteWords(&s, 0x20000400u, 64, back.data()), -1);
  EXPECT_EQ(s.runFlags & 0xEu, 0u);
  s.operations.ARMD_close(&s);
  server.finish();
}
