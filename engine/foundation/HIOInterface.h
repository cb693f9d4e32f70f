#pragma once

// An abstract byte pipe: the bottom of every link to target hardware.
class HIOInterface
{
public:
  virtual ~HIOInterface();

  // Reads up to count bytes; returns the number read (0 for a count below 1).
  virtual int read(void *buffer, int count) = 0;
  // Writes up to count bytes; returns the number written.
  virtual int write(const void *buffer, int count) = 0;

  // Reads exactly count bytes or throws HException "hardware error: target
  // JTAG adapter data link read timed out".  Returns count.
  int readAll(void *buffer, int count);
  // Writes exactly count bytes or throws HException "write timed out".
  int writeAll(const void *buffer, int count);
};

// The exact-count operations as free functions over any interface.
int readExact(HIOInterface &link, void *buffer, int count);
int writeExact(HIOInterface &link, const void *buffer, int count);
