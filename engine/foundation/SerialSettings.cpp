#include "SerialSettings.h"

void makeSerialSettings(struct termios &settings, int dataBits, int parity, bool twoStopBits, int flowControl)
{
  const tcflag_t oldFlowInput = settings.c_iflag & (IXON | IXOFF | IXANY);
  const tcflag_t oldFlowControl = settings.c_cflag & CRTSCTS;
  const tcflag_t oldParity = settings.c_cflag & (PARENB | PARODD);

  cfmakeraw(&settings);
  settings.c_cflag |= CREAD | CLOCAL;
  settings.c_cflag &= ~(HUPCL | CSTOPB | CRTSCTS);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;

  settings.c_cflag &= ~CSIZE;
  switch (dataBits)
  {
  case 5:
    settings.c_cflag |= CS5;
    break;
  case 6:
    settings.c_cflag |= CS6;
    break;
  case 7:
    settings.c_cflag |= CS7;
    break;
  default:
    settings.c_cflag |= CS8;
    break;
  }

  settings.c_cflag &= ~(PARENB | PARODD);
  if (parity == 1)
    settings.c_cflag |= PARENB;
  else if (parity == 2)
    settings.c_cflag |= PARENB | PARODD;
  else if (parity != 0)
    settings.c_cflag |= oldParity; // as the device had it

  if (twoStopBits)
    settings.c_cflag |= CSTOPB;

  if (flowControl == 1)
    settings.c_iflag |= IXON | IXOFF | IXANY;
  else if (flowControl == 2)
    settings.c_cflag |= CRTSCTS;
  else if (flowControl != 0)
  {
    // as the device had it
    settings.c_iflag |= oldFlowInput;
    settings.c_cflag |= oldFlowControl;
  }
}
