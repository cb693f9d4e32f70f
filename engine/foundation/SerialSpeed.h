#pragma once

// Line speeds that have no termios speed code, set through the kernel's
// termios2 interface (BOTHER).  Kept apart from <termios.h>, whose struct
// termios clashes with the kernel's.

// Sets the exact input and output speed of an open terminal; returns 0, or
// the errno of the failed call.
int setExactBaudRate(int fd, int baud);

// The output speed that the kernel holds for the terminal, in bits per
// second, or -1 when it cannot be read.
int readExactBaudRate(int fd);
