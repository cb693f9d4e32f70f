#pragma once

#include <cstdint>

class HDataLink;

// The host side of the target loader protocol: each operation sends one
// request on the link the loader listens on and checks its reply.  Numbers
// on the wire are little-endian.  Failures throw HException; the link stays
// open.

// The loader's information record.
struct LoaderInfo
{
  uint16_t word0 = 0;
  uint16_t word1 = 0;
  uint32_t words[7] = {};
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  // The reply's 36 bytes, then four zero bytes.
  unsigned char block[40] = {};
};

// The four bytes after the command code of every request.
extern const unsigned char loaderRequestSignature[4];

// Command codes and the reply tags the host expects.
enum LoaderCommand : unsigned char
{
  LoaderConnect = 1,
  LoaderDisconnect = 2,
  LoaderWriteMemory = 3,
  LoaderReadMemory = 4,
  LoaderEraseMemory = 5,
  LoaderEraseAll = 6,
  LoaderCrc32 = 7,
  LoaderGetInfo = 8,
};
// A reply's tag is 0xFF minus the command code.
inline unsigned char loaderReplyTag(unsigned char command)
{
  return static_cast<unsigned char>(0xFF - command);
}

void loaderConnect(HDataLink &link, bool waitForReply);
void loaderDisconnect(HDataLink &link);
void loaderWriteMemory(HDataLink &link, uint32_t address, uint32_t length, const void *data);
void loaderReadMemory(HDataLink &link, uint32_t address, uint32_t length, void *buffer);
void loaderEraseMemory(HDataLink &link, uint32_t address, uint32_t length);
void loaderEraseAll(HDataLink &link);
// The loader's CRC-32 of the range; its reply's tag and status are checked
// first ("memory crc failed, unexpected tag returned", "memory crc failed").
uint32_t loaderCrc32(HDataLink &link, uint32_t address, uint32_t length);
// True when the loader's CRC-32 of the range equals crc32 of data.
bool loaderVerify(HDataLink &link, uint32_t address, uint32_t length, const void *data);
void loaderGetInfo(HDataLink &link, LoaderInfo &info);

// The pause between busy replies to connect, 1000 ms unless changed; returns
// the previous value.
int setLoaderBusyDelay(int ms);

// The short names that the target layer uses.
inline void loaderWrite(HDataLink &link, uint32_t address, uint32_t length, const void *data)
{
  loaderWriteMemory(link, address, length, data);
}
inline void loaderRead(HDataLink &link, uint32_t address, uint32_t length, void *buffer)
{
  loaderReadMemory(link, address, length, buffer);
}
inline void loaderErase(HDataLink &link, uint32_t address, uint32_t length)
{
  loaderEraseMemory(link, address, length);
}
inline uint32_t loaderCrc(HDataLink &link, uint32_t address, uint32_t length)
{
  return loaderCrc32(link, address, length);
}
