#include "HSerialLink.h"

#include "HException.h"
#include "SerialSettings.h"
#include "SerialSpeed.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

struct HSerialLink::Device
{
  int fd = -1;
};

namespace {

struct SpeedEntry
{
  int baud;
  speed_t code;
};

const SpeedEntry speedTable[] = {
  {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
  {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
  {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
  {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
  {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
  {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

[[noreturn]] void throwSystemError(const char *step, int error)
{
  char text[128];
  std::snprintf(text, sizeof text, "%s error %s(%d)", step, std::strerror(error), error);
  throw HException(text);
}

long long monotonicMilliseconds()
{
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
    return 0;
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Sets the speed in the settings when the rate has a code; returns false
// when the rate must be set exactly after the settings are applied.
bool setSpeed(struct termios &settings, int baud)
{
  speed_t code = static_cast<speed_t>(HSerialLink::speedCode(baud));
  if (code == 0)
    return false;
  cfsetispeed(&settings, code);
  cfsetospeed(&settings, code);
  return true;
}

void applySpeed(int fd, struct termios &settings, int baud, bool discard)
{
  if (baud <= 0)
  {
    char text[64];
    std::snprintf(text, sizeof text, "unsupported baud rate %d", baud);
    throw HException(text);
  }
  bool coded = setSpeed(settings, baud);
  if (discard && tcflush(fd, TCIFLUSH) != 0)
    throwSystemError("tcflush", errno);
  if (tcsetattr(fd, TCSANOW, &settings) != 0)
    throwSystemError("tcsetattr", errno);
  if (!coded)
  {
    int error = setExactBaudRate(fd, baud);
    if (error != 0)
    {
      char text[128];
      std::snprintf(text, sizeof text, "unsupported baud rate %d: %s(%d)", baud, std::strerror(error), error);
      throw HException(text);
    }
    // A driver may round to the nearest rate it can make; beyond a UART's
    // tolerance of about 2% the line would not work, so refuse it.
    int actual = readExactBaudRate(fd);
    long long difference = static_cast<long long>(actual) - baud;
    if (actual > 0 && (difference < 0 ? -difference : difference) * 50 > baud)
    {
      char text[128];
      std::snprintf(text, sizeof text, "unsupported baud rate %d: the device gives %d", baud, actual);
      throw HException(text);
    }
  }
}

// Waits until fd is ready for events or ms have passed; returns poll's result.
int waitFor(int fd, short events, long long ms)
{
  struct pollfd p;
  p.fd = fd;
  p.events = events;
  p.revents = 0;
  int timeout = ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
  return poll(&p, 1, timeout);
}

// Moves count bytes with io(fd, done, left), waiting for the device to be
// ready (events) while bytes remain, for at most timeout ms in all; returns
// the bytes moved.  A hard device error ends the transfer early.
template <typename Io> int transfer(int fd, int count, short events, long long timeout, Io io)
{
  if (count < 1)
    return 0;
  const long long start = monotonicMilliseconds();
  int done = 0;
  for (;;)
  {
    ssize_t n = io(fd, done, count - done);
    if (n < 0)
    {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return done;
      n = 0;
    }
    done += static_cast<int>(n);
    if (done == count)
      return count;
    long long left = timeout - (monotonicMilliseconds() - start);
    if (left <= 0)
      return done;
    // Wakes as soon as the device is ready.
    if (waitFor(fd, events, left) < 0 && errno != EINTR)
      return done;
  }
}

} // namespace

unsigned HSerialLink::speedCode(int baud)
{
  for (const SpeedEntry &entry : speedTable)
    if (entry.baud == baud)
      return entry.code;
  return 0;
}

HSerialLink::HSerialLink(const char *path, int baud, int dataBits, int parity, bool twoStopBits, int flowControl)
    : device(new Device)
{
  int fd = ::open(path ? path : "", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
  {
    int error = errno;
    delete device;
    throwSystemError("open", error);
  }
  device->fd = fd;
  try
  {
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0)
      throwSystemError("tcgetattr", errno);
    makeSerialSettings(settings, dataBits, parity, twoStopBits, flowControl);
    applySpeed(fd, settings, baud, true);
  }
  catch (...)
  {
    ::close(fd);
    delete device;
    throw;
  }
}

HSerialLink::~HSerialLink()
{
  if (device->fd >= 0)
    ::close(device->fd);
  delete device;
}

int HSerialLink::fileDescriptor() const
{
  return device->fd;
}

int HSerialLink::read(void *buffer, int count)
{
  unsigned char *p = static_cast<unsigned char *>(buffer);
  return transfer(device->fd, count, POLLIN, readTimeout,
                  [p](int fd, int done, int left) { return ::read(fd, p + done, static_cast<size_t>(left)); });
}

int HSerialLink::write(const void *buffer, int count)
{
  const unsigned char *p = static_cast<const unsigned char *>(buffer);
  return transfer(device->fd, count, POLLOUT, readTimeout,
                  [p](int fd, int done, int left) { return ::write(fd, p + done, static_cast<size_t>(left)); });
}

void HSerialLink::flush()
{
  tcflush(device->fd, TCIOFLUSH);
}

void HSerialLink::setTimeouts(int readMs, int writeMs)
{
  HDataLink::setTimeouts(readMs, writeMs);
}

void HSerialLink::setBaudRate(int baud)
{
  struct termios settings;
  if (tcgetattr(device->fd, &settings) != 0)
    throwSystemError("tcgetattr", errno);
  applySpeed(device->fd, settings, baud, true);
}

int HSerialLink::discardInput(int limitMs)
{
  // A device that sends without pause (a target printing in a loop) would
  // otherwise keep this loop going for ever.
  const long long begin = monotonicMilliseconds();
  int count = 0;
  for (;;)
  {
    if (monotonicMilliseconds() - begin >= limitMs)
      return count;
    int ready = waitFor(device->fd, POLLIN, 250);
    if (ready < 0)
    {
      if (errno == EINTR)
        continue;
      return -1;
    }
    if (ready == 0)
      return count;
    unsigned char byte;
    ssize_t n = ::read(device->fd, &byte, 1);
    if (n == 1)
      ++count;
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
      return -1; // readable but nothing to read: the line is gone
  }
}

bool HSerialLink::setDTR(bool on)
{
  int bit = TIOCM_DTR;
  return ioctl(device->fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool HSerialLink::setRTS(bool on)
{
  int bit = TIOCM_RTS;
  return ioctl(device->fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

void HSerialLink::drain()
{
  tcdrain(device->fd);
}
