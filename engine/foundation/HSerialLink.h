#pragma once

#include "HDataLink.h"

// A data link over a serial device of the host, through the POSIX terminal
// interface.  Reads and writes are bounded by the link's read time-out.
class HSerialLink : public HDataLink
{
public:
  // Opens and configures the device (raw, receiver on, modem lines ignored):
  // dataBits 5, 6 or 7, any other value 8; parity 0 none, 1 even, 2 odd,
  // another value leaves it; flowControl 0 none, 1 XON/XOFF, 2 RTS/CTS,
  // another value leaves it.  Throws HException "open error %s(%d)",
  // "tcgetattr error %s(%d)", "tcflush error %s(%d)", "tcsetattr error %s(%d)"
  // or "unsupported baud rate %d".
  HSerialLink(const char *device, int baud, int dataBits, int parity, bool twoStopBits, int flowControl);
  ~HSerialLink() override;

  HSerialLink(const HSerialLink &) = delete;
  HSerialLink &operator=(const HSerialLink &) = delete;

  int read(void *buffer, int count) override;
  int write(const void *buffer, int count) override;
  // Discards unread input and unsent output.
  void flush() override;
  void setTimeouts(int readMs, int writeMs) override;

  // Changes only the line speed; discards unread input.  Throws as the
  // constructor does.
  void setBaudRate(int baud);
  // Reads and drops input until the line has been quiet for 250 ms, or until
  // limitMs have passed on a line that never goes quiet; returns the number
  // of bytes dropped, or -1 when waiting fails.
  int discardInput(int limitMs = 10000);
  // Raise or drop a modem line; false when the device refuses.
  bool setDTR(bool on);
  bool setRTS(bool on);
  // Waits until all written output has been sent.
  void drain();

  // The open device, for callers that wait on it.
  int fileDescriptor() const;

  // The termios speed code of a rate, or 0 when the rate has none (such a
  // rate is set exactly through the kernel's termios2 interface).
  static unsigned speedCode(int baud);

private:
  struct Device;
  Device *device;
};
