// SWO capture of the FT2232 adapters through a UART: a socat pseudo-terminal
// pair stands for the cable; ITM packets written at the target's end are
// captured by the thread and decoded by the ITM decoder.  Stopping the
// capture waits for the thread, whatever it is doing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "FT2232SWOCapture.h"
#include "GenericFT2232TargetInterface.h"
#include "ITMDecoder.h"
#include "MPSSEDeviceModel.h"
#include "TargetTestSupport.h"
#include "TraceHost.h"

namespace {

// A socat pair of pseudo-terminals: the capture's end and the target's.
struct PtyPair
{
  QTemporaryDir dir;
  QProcess socat;
  QString captureEnd, targetEnd;
  bool start()
  {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (program.isEmpty())
      return false;
    captureEnd = dir.filePath(QStringLiteral("swo"));
    targetEnd = dir.filePath(QStringLiteral("target"));
    socat.start(program, {QStringLiteral("pty,raw,echo=0,link=") + captureEnd,
                          QStringLiteral("pty,raw,echo=0,link=") + targetEnd});
    if (!socat.waitForStarted(30000))
      return false;
    QElapsedTimer clock;
    clock.start();
    while (!(QFileInfo::exists(captureEnd) && QFileInfo::exists(targetEnd))) {
      if (clock.elapsed() > 30000)
        return false;
      std::this_thread::yield();
    }
    return true;
  }
  ~PtyPair()
  {
    socat.terminate();
    if (!socat.waitForFinished(30000))
      socat.kill();
  }
};

class ConsoleHost : public TraceHost
{
public:
  bool fetchInstruction(uint32_t, bool, uint32_t &) override { return false; }
  TraceRecordList &traceList() override { return list; }
  void traceMessage(const QString &) override {}
  void consoleOutput(const QString &text) override { console += text; }
  TraceRecordList list;
  QString console;
};

bool writeAll(const QString &path, const std::vector<uint8_t> &bytes)
{
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY);
  if (fd < 0)
    return false;
  // Raw here too: socat makes its links before it sets its terminals raw,
  // and a line end written before that would go out as CR LF.
  struct termios t;
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  return n == ssize_t(bytes.size());
}

std::vector<uint8_t> waitForBytes(FT2232SWOCapture &capture, size_t n)
{
  QElapsedTimer clock;
  clock.start();
  std::vector<uint8_t> got;
  while ((got = capture.bytes()).size() < n && clock.elapsed() < 30000)
    std::this_thread::yield();
  return got;
}

// ITM port-0 characters of the text.
std::vector<uint8_t> itmText(const std::string &text)
{
  std::vector<uint8_t> out;
  for (char c : text) {
    out.push_back(0x01);
    out.push_back(uint8_t(c));
  }
  return out;
}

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

} // namespace

TEST(FT2232SWO, CapturesThroughAPtyPairAndDecodesITMText)
{
  PtyPair pty;
  ASSERT_TRUE(pty.start()) << "socat pty pair";
  FT2232SWOCapture capture(pty.captureEnd);
  capture.start();
  EXPECT_TRUE(capture.isCapturing());
  const std::vector<uint8_t> packets = itmText("SWO over a UART\n");
  ASSERT_TRUE(writeAll(pty.targetEnd, packets));
  const std::vector<uint8_t> got = waitForBytes(capture, packets.size());
  ASSERT_EQ(got, packets);
  capture.stop();
  EXPECT_FALSE(capture.isCapturing());
  ConsoleHost host;
  SWOITMDecoder decoder(host, got.data(), got.size());
  decoder.decode();
  EXPECT_EQ(host.console, "SWO over a UART\n");
}

TEST(FT2232SWO, DeletingAStreamingCaptureWaitsForItsThread)
{
  PtyPair pty;
  ASSERT_TRUE(pty.start()) << "socat pty pair";
  for (int round = 0; round < 3; ++round) {
    auto capture = std::make_unique<FT2232SWOCapture>(pty.captureEnd);
    capture->start();
    const std::vector<uint8_t> packets = itmText(std::string(400, char('a' + round)));
    ASSERT_TRUE(writeAll(pty.targetEnd, packets));
    const std::vector<uint8_t> got = waitForBytes(*capture, 2);
    EXPECT_GE(got.size(), 2u);
    // Deleted while the bytes still stream in: the destructor returns only
    // once the thread has ended; the next capture opens the port afresh.
    capture.reset();
  }
}

TEST(FT2232SWO, TheAdapterOpensTheUARTPortAndDropsItAtDisconnect)
{
  PtyPair pty;
  ASSERT_TRUE(pty.start()) << "socat pty pair";
  FakeUsbBackend backend;
  MPSSEDeviceModel chip(0x0403, 0x6010, "SWO1");
  backend.add(&chip);
  ttest::RecordingHelper helper;
  CoreHelpers arm;
  GenericFT2232TargetInterface t(&helper, &arm);
  t.setOption("UARTSWOPort", pty.captureEnd);
  t.connect(QString(), true);
  ASSERT_TRUE(t.isConnected());
  ASSERT_NE(t.swoCapture(), nullptr);
  t.swoCapture()->start();
  const std::vector<uint8_t> packets = itmText("hi\n");
  ASSERT_TRUE(writeAll(pty.targetEnd, packets));
  EXPECT_EQ(waitForBytes(*t.swoCapture(), packets.size()), packets);
  t.disconnect();
  EXPECT_EQ(t.swoCapture(), nullptr);
}
