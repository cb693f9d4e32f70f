#pragma once

#include <termios.h>

// Makes the termios settings of a serial line raw and applies the line
// settings of HSerialLink (data bits, parity, stop bits, flow control) to
// them.  Speed is not touched.
void makeSerialSettings(struct termios &settings, int dataBits, int parity, bool twoStopBits, int flowControl);
