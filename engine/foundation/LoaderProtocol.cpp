#include "LoaderProtocol.h"

#include "Checksums.h"
#include "Encodings.h"
#include "HDataLink.h"
#include "HException.h"

#include <chrono>
#include <climits>
#include <string>
#include <thread>

const unsigned char loaderRequestSignature[4] = {0x4D, 0x39, 0xEA, 0xF6};

namespace {

int busyDelayMs = 1000;

void sendShort(HDataLink &link, unsigned char command)
{
  unsigned char request[5] = {command};
  for (int i = 0; i < 4; ++i)
    request[1 + i] = loaderRequestSignature[i];
  link.writeAll(request, sizeof request);
}

void sendRange(HDataLink &link, unsigned char command, uint32_t address, uint32_t length)
{
  unsigned char request[13] = {command};
  for (int i = 0; i < 4; ++i)
    request[1 + i] = loaderRequestSignature[i];
  writeUint32(request, 5, address, false);
  writeUint32(request, 9, length, false);
  link.writeAll(request, sizeof request);
}

// Checks a reply's tag, then its status.
void checkReply(const unsigned char *reply, unsigned char command, const char *operation)
{
  if (reply[0] != loaderReplyTag(command))
    throw HException(std::string(operation) + " failed, unexpected tag returned");
  if (reply[1] == 0)
    throw HException(std::string(operation) + " failed");
}

void checkLength(uint32_t length, const char *operation)
{
  if (length > static_cast<uint32_t>(INT_MAX))
    throw HException(std::string(operation) + " failed, length too large");
}

// Reads the CRC reply; its tag and status are checked before the value is used.
uint32_t readCrcReply(HDataLink &link)
{
  unsigned char reply[6];
  link.readAll(reply, sizeof reply);
  checkReply(reply, LoaderCrc32, "memory crc");
  return readUint32(reply, 2, false);
}

} // namespace

int setLoaderBusyDelay(int ms)
{
  int previous = busyDelayMs;
  busyDelayMs = ms < 0 ? 0 : ms;
  return previous;
}

void loaderConnect(HDataLink &link, bool waitForReply)
{
  link.flush();
  sendShort(link, LoaderConnect);
  if (!waitForReply)
    return;
  for (int attempt = 1;; ++attempt)
  {
    unsigned char reply[2];
    link.readAll(reply, sizeof reply);
    if (reply[0] != loaderReplyTag(LoaderConnect))
      throw HException("connect failed, unexpected tag returned");
    if (reply[1] == 0)
      throw HException("connect failed");
    if (reply[1] != 0xFF)
      return;
    if (attempt == 10)
      throw HException("connect failed");
    std::this_thread::sleep_for(std::chrono::milliseconds(busyDelayMs));
    link.flush();
    sendShort(link, LoaderConnect);
  }
}

void loaderDisconnect(HDataLink &link)
{
  sendShort(link, LoaderDisconnect);
  unsigned char reply[2];
  link.readAll(reply, sizeof reply);
  link.flush();
  checkReply(reply, LoaderDisconnect, "disconnect");
}

void loaderWriteMemory(HDataLink &link, uint32_t address, uint32_t length, const void *data)
{
  checkLength(length, "memory write");
  sendRange(link, LoaderWriteMemory, address, length);
  if (length)
    link.writeAll(data, static_cast<int>(length));
  unsigned char reply[2];
  link.readAll(reply, sizeof reply);
  checkReply(reply, LoaderWriteMemory, "memory write");
}

void loaderReadMemory(HDataLink &link, uint32_t address, uint32_t length, void *buffer)
{
  checkLength(length, "memory read");
  sendRange(link, LoaderReadMemory, address, length);
  unsigned char reply[2];
  link.readAll(reply, sizeof reply);
  checkReply(reply, LoaderReadMemory, "memory read");
  if (length)
    link.readAll(buffer, static_cast<int>(length));
}

void loaderEraseMemory(HDataLink &link, uint32_t address, uint32_t length)
{
  sendRange(link, LoaderEraseMemory, address, length);
  unsigned char reply[2];
  link.readAll(reply, sizeof reply);
  checkReply(reply, LoaderEraseMemory, "memory erase");
}

void loaderEraseAll(HDataLink &link)
{
  sendShort(link, LoaderEraseAll);
  unsigned char reply[4];
  link.readAll(reply, sizeof reply);
  checkReply(reply, LoaderEraseAll, "memory erase all");
}

uint32_t loaderCrc32(HDataLink &link, uint32_t address, uint32_t length)
{
  sendRange(link, LoaderCrc32, address, length);
  return readCrcReply(link);
}

bool loaderVerify(HDataLink &link, uint32_t address, uint32_t length, const void *data)
{
  sendRange(link, LoaderCrc32, address, length);
  // The host's CRC is computed while the loader works on its own.
  uint32_t expected = crc32(data, length);
  return readCrcReply(link) == expected;
}

void loaderGetInfo(HDataLink &link, LoaderInfo &info)
{
  sendShort(link, LoaderGetInfo);
  unsigned char reply[77];
  link.readAll(reply, sizeof reply);
  if (reply[0] != loaderReplyTag(LoaderGetInfo))
    throw HException("get loader info failed, unexpected tag returned");
  LoaderInfo result;
  result.word0 = readUint16(reply, 1, false);
  result.word1 = readUint16(reply, 3, false);
  for (int i = 0; i < 7; ++i)
    result.words[i] = readUint32(reply, 5 + 4 * i, false);
  result.majorVersion = static_cast<uint16_t>(readUint32(reply, 33, false));
  result.minorVersion = static_cast<uint16_t>(readUint32(reply, 37, false));
  for (int i = 0; i < 36; ++i)
    result.block[i] = reply[41 + i];
  info = result;
}
