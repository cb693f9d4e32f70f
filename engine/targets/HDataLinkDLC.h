#pragma once

// The request-reply protocol of a DLC region: code on the target answers
// requests to describe its region, write and read memory, call a function,
// and do a write, a call and a read in one exchange.  All integers on the
// wire are 32-bit little-endian.

#include <cstdint>

class HIOInterface;

class HDataLinkDLC
{
public:
  explicit HDataLinkDLC(HIOInterface *link);
  virtual ~HDataLinkDLC();

  // True when the region is not empty.
  bool queryRegion(uint32_t &start, uint32_t &size);
  // The status byte; non-zero is success.
  unsigned poke(uint32_t address, uint32_t length, const unsigned char *data);
  unsigned peek(uint32_t address, uint32_t length, unsigned char *buffer);
  uint32_t callAddress(uint32_t address, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4);
  // One exchange; a reply is read when any output is given.
  void transact(uint32_t writeAddress, uint32_t writeLength, const unsigned char *writeData, unsigned *status,
                uint32_t callAddress, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t *result,
                uint32_t readAddress, uint32_t readLength, unsigned char *readBuffer, unsigned *extra);

private:
  HIOInterface *link;
};
