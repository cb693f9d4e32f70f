#include "HDataLinkDLC.h"

#include "HException.h"
#include "HIOInterface.h"
#include "LoaderTargetInterface.h"

#include <vector>

namespace {

enum Request
{
  QueryRegion = 11,
  Poke = 12,
  Peek = 13,
  CallAddress = 14,
  Transact = 15
};

void put32(std::vector<unsigned char> &out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back((unsigned char)(v >> (8 * i)));
}

uint32_t get32(const unsigned char *p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Requests longer than this are refused before anything is sent.
const uint32_t transferLimit = 64u * 1024 * 1024;

void checkLength(uint32_t length)
{
  if (length > transferLimit)
    throw HException("DLC transfer too large");
}

} // namespace

HDataLinkDLC::HDataLinkDLC(HIOInterface *l) : link(l) {}

HDataLinkDLC::~HDataLinkDLC() = default;

bool HDataLinkDLC::queryRegion(uint32_t &start, uint32_t &size)
{
  unsigned char request = QueryRegion;
  LoaderTargetInterface::writeAll(*link, &request, 1);
  unsigned char reply[8];
  LoaderTargetInterface::readAll(*link, reply, 8);
  start = get32(reply);
  size = get32(reply + 4);
  return size != 0;
}

unsigned HDataLinkDLC::poke(uint32_t address, uint32_t length, const unsigned char *data)
{
  checkLength(length);
  std::vector<unsigned char> request{Poke};
  put32(request, address);
  put32(request, length);
  request.insert(request.end(), data, data + length);
  LoaderTargetInterface::writeAll(*link, request.data(), int(request.size()));
  unsigned char status = 0;
  LoaderTargetInterface::readAll(*link, &status, 1);
  return status;
}

unsigned HDataLinkDLC::peek(uint32_t address, uint32_t length, unsigned char *buffer)
{
  checkLength(length);
  std::vector<unsigned char> request{Peek};
  put32(request, address);
  put32(request, length);
  LoaderTargetInterface::writeAll(*link, request.data(), int(request.size()));
  std::vector<unsigned char> reply(size_t(length) + 1);
  LoaderTargetInterface::readAll(*link, reply.data(), int(reply.size()));
  if (length)
    std::copy(reply.begin() + 1, reply.end(), buffer);
  return reply[0];
}

uint32_t HDataLinkDLC::callAddress(uint32_t address, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4)
{
  std::vector<unsigned char> request{CallAddress};
  for (uint32_t v : {address, a1, a2, a3, a4})
    put32(request, v);
  LoaderTargetInterface::writeAll(*link, request.data(), int(request.size()));
  unsigned char reply[4];
  LoaderTargetInterface::readAll(*link, reply, 4);
  return get32(reply);
}

void HDataLinkDLC::transact(uint32_t writeAddress, uint32_t writeLength, const unsigned char *writeData,
                            unsigned *status, uint32_t call, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                            uint32_t *result, uint32_t readAddress, uint32_t readLength, unsigned char *readBuffer,
                            unsigned *extra)
{
  checkLength(writeLength);
  checkLength(readLength);
  bool wanted = status || result || readBuffer || extra;
  std::vector<unsigned char> request{Transact, (unsigned char)(wanted ? 0 : 1)};
  for (uint32_t v : {writeAddress, writeLength, call, a1, a2, a3, a4, readAddress, readLength})
    put32(request, v);
  if (writeLength)
    request.insert(request.end(), writeData, writeData + writeLength);
  LoaderTargetInterface::writeAll(*link, request.data(), int(request.size()));
  if (!wanted)
    return;
  std::vector<unsigned char> reply(size_t(readLength) + 6);
  LoaderTargetInterface::readAll(*link, reply.data(), int(reply.size()));
  if (status)
    *status = reply[0];
  if (result)
    *result = get32(reply.data() + 1);
  if (extra)
    *extra = reply[5];
  if (readBuffer && readLength)
    std::copy(reply.begin() + 6, reply.end(), readBuffer);
}
