#include "HException.h"
#include "HSerialLink.h"
#include "SerialSettings.h"
#include "SerialSpeed.h"

#include "ExceptionText.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <termios.h>

namespace {

long long elapsedMs(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

struct termios settingsOf(const HSerialLink &link)
{
  struct termios t;
  std::memset(&t, 0, sizeof t);
  EXPECT_EQ(tcgetattr(link.fileDescriptor(), &t), 0);
  return t;
}

speed_t outputSpeed(const HSerialLink &link)
{
  struct termios t = settingsOf(link);
  return cfgetospeed(&t);
}

speed_t inputSpeed(const HSerialLink &link)
{
  struct termios t = settingsOf(link);
  return cfgetispeed(&t);
}

} // namespace

TEST(SerialLink, MissingDeviceThrowsOpenError)
{
  std::string expected = std::string("open error ") + std::strerror(ENOENT) + "(" + std::to_string(ENOENT) + ")";
  EXPECT_EQ(exceptionText([] { HSerialLink link("/dev/no-such-serial-device", 115200, 8, 0, false, 0); }), expected);
}

TEST(SerialLink, NotATerminalThrowsTcgetattrError)
{
  std::string expected = std::string("tcgetattr error ") + std::strerror(ENOTTY) + "(" + std::to_string(ENOTTY) + ")";
  EXPECT_EQ(exceptionText([] { HSerialLink link("/dev/null", 9600, 8, 0, false, 0); }), expected);
}

TEST(SerialLink, LineSettings)
{
  struct Case
  {
    int dataBits;
    int parity;
    bool twoStop;
    int flow;
    tcflag_t size;
    tcflag_t parityFlags;
  };
  const Case cases[] = {
      {8, 0, false, 0, CS8, 0},
      {5, 1, false, 0, CS5, PARENB},
      {6, 2, true, 1, CS6, PARENB | PARODD},
      {7, 0, true, 2, CS7, 0},
      {9, 2, false, 0, CS8, PARENB | PARODD},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "bits " << c.dataBits << " parity " << c.parity << " flow " << c.flow);
    // Cooked settings with every flag the link must clear.
    struct termios t;
    std::memset(&t, 0, sizeof t);
    t.c_iflag = ICRNL | IXON | IXOFF | IXANY | INPCK | ISTRIP;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | HUPCL | CSTOPB | CRTSCTS | PARENB;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    makeSerialSettings(t, c.dataBits, c.parity, c.twoStop, c.flow);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parityFlags);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.flow == 1);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.flow == 1);
    EXPECT_EQ((t.c_iflag & IXANY) != 0, c.flow == 1);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.flow == 2);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_cflag & HUPCL, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INPCK | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }

  // Values outside the table leave parity and flow control as they were.
  struct termios t;
  std::memset(&t, 0, sizeof t);
  t.c_iflag = IXON;
  t.c_cflag = CS8 | PARENB | CRTSCTS;
  makeSerialSettings(t, 8, 7, false, 9);
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD), static_cast<tcflag_t>(PARENB));
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(t.c_iflag & IXON, 0u);
}

// A pty keeps 8 bits and no parity whatever it is told, but it keeps the
// rest of what the link applies.
TEST(SerialLink, AppliesSettingsToTheDevice)
{
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  HSerialLink link(pty.slavePath.c_str(), 115200, 7, 1, true, 1);
  EXPECT_EQ(link.getReadTimeout(), 1000);
  EXPECT_EQ(link.getWriteTimeout(), 1000);
  struct termios t = settingsOf(link);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_iflag & IXON, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_cc[VMIN], 0);
}

TEST(SerialLink, BaudRates)
{
  struct Case
  {
    int baud;
    speed_t code; // 0: set exactly through termios2
  };
  const Case cases[] = {
      {9600, B9600}, {115200, B115200}, {921600, B921600}, {4000000, B4000000}, {12345, 0}, {250000, 0}, {13, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.baud);
    EXPECT_EQ(HSerialLink::speedCode(c.baud), c.code);
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    HSerialLink link(pty.slavePath.c_str(), c.baud, 8, 0, false, 0);
    if (c.code)
    {
      EXPECT_EQ(outputSpeed(link), c.code);
    }
    EXPECT_EQ(readExactBaudRate(link.fileDescriptor()), c.baud);
  }

  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  HSerialLink link(pty.slavePath.c_str(), 9600, 8, 0, false, 0);
  link.setBaudRate(57600);
  EXPECT_EQ(outputSpeed(link), static_cast<speed_t>(B57600));
  EXPECT_EQ(inputSpeed(link), static_cast<speed_t>(B57600));
  link.setBaudRate(31250);
  EXPECT_EQ(readExactBaudRate(link.fileDescriptor()), 31250);
  EXPECT_EQ((settingsOf(link).c_cflag & CSIZE), static_cast<tcflag_t>(CS8)) << "only the speed changes";

  for (int bad : {0, -9600})
  {
    EXPECT_EQ(exceptionText([&] { link.setBaudRate(bad); }), "unsupported baud rate " + std::to_string(bad));
    EXPECT_EQ(exceptionText([&] { HSerialLink other(pty.slavePath.c_str(), bad, 8, 0, false, 0); }),
              "unsupported baud rate " + std::to_string(bad));
  }
}

TEST(SerialLink, ReadAndWriteMoveBytesBothWays)
{
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  HSerialLink link(pty.slavePath.c_str(), 115200, 8, 0, false, 0);
  link.setTimeout(500);

  std::string out(3000, 0);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(i * 13);
  EXPECT_EQ(link.write(out.data(), static_cast<int>(out.size())), 3000);
  EXPECT_EQ(pty.receive(500, out.size()), out);

  pty.send(std::string("\x00\x11\r\n\x7f", 5));
  char in[5] = {};
  EXPECT_EQ(link.read(in, 5), 5);
  EXPECT_EQ(std::string(in, 5), std::string("\x00\x11\r\n\x7f", 5)) << "bytes arrive untranslated";
  EXPECT_EQ(link.read(in, 0), 0);
  EXPECT_EQ(link.write(in, -1), 0);
}

TEST(SerialLink, ReadTimeouts)
{
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  HSerialLink link(pty.slavePath.c_str(), 115200, 8, 0, false, 0);
  char in[8];

  link.setTimeout(0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.read(in, 8), 0);
  EXPECT_LT(elapsedMs(start), 100);

  // Part of the count arrives: the read returns it when the time-out ends.
  link.setTimeout(300);
  pty.send("abc");
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.read(in, 8), 3);
  EXPECT_GE(elapsedMs(start), 290);
  EXPECT_EQ(std::string(in, 3), "abc");

  // readAll turns the shortfall into the link's failure.
  pty.send("xy");
  try
  {
    link.readAll(in, 4);
    ADD_FAILURE() << "no exception";
  }
  catch (const HException &e)
  {
    EXPECT_STREQ(e.text(), "hardware error: target JTAG adapter data link read timed out");
  }
}

TEST(SerialLink, FlushAndDiscardInput)
{
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  HSerialLink link(pty.slavePath.c_str(), 115200, 8, 0, false, 0);
  link.setTimeout(100);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.discardInput(), 0);
  EXPECT_GE(elapsedMs(start), 245);

  pty.send("0123456789");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(link.discardInput(), 10);

  // A line that never goes quiet ends the discarding at the limit.
  std::atomic<bool> sending(true);
  std::thread chatter([&] {
    while (sending) {
      pty.send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  start = std::chrono::steady_clock::now();
  int dropped = link.discardInput(400);
  long long took = elapsedMs(start);
  sending = false;
  chatter.join();
  EXPECT_GT(dropped, 5);
  // The link and this test read the clock in whole milliseconds apart.
  EXPECT_GE(took, 399);
  EXPECT_LT(took, 1500);
  link.discardInput();

  pty.send("stale");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  link.flush();
  char in[8];
  EXPECT_EQ(link.read(in, 8), 0);
  pty.send("ok");
  EXPECT_EQ(link.read(in, 2), 2);
  link.drain();
}
