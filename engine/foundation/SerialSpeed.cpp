#include "SerialSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

int setExactBaudRate(int fd, int baud)
{
  struct termios2 settings;
  if (ioctl(fd, TCGETS2, &settings) != 0)
    return errno;
  settings.c_cflag &= ~CBAUD;
  settings.c_cflag |= BOTHER;
  settings.c_cflag &= ~(CBAUD << IBSHIFT);
  settings.c_cflag |= BOTHER << IBSHIFT;
  settings.c_ispeed = static_cast<speed_t>(baud);
  settings.c_ospeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &settings) != 0)
    return errno;
  return 0;
}

int readExactBaudRate(int fd)
{
  struct termios2 settings;
  if (ioctl(fd, TCGETS2, &settings) != 0)
    return -1;
  return static_cast<int>(settings.c_ospeed);
}
