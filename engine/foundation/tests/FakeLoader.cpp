/*
 * Plays the device end of a serial loader on a file descriptor, with an array as its memory. A
 * worker thread polls the descriptor, gathers bytes in pending, cuts whole requests out of them,
 * and answers each from a scripted reply or by acting on the array. Test code calls in from its
 * own thread, so one lock guards pending, the log, the scripts and the memory.
 */
#include "FakeLoader.h"

#include "Checksums.h"
#include "Encodings.h"
#include "LoaderProtocol.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

long long nowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// These commands carry an address and a length after the 5-byte head, which makes 13 bytes.
bool hasRange(unsigned char command)
{
  return command == 3 || command == 4 || command == 5 || command == 7;
}

} // namespace

FakeLoader::FakeLoader(int masterFd) : fd(masterFd), mem(memorySize, 0)
{
  // Started in the body, when all members that run() uses have been built.
  worker = std::thread([this] { run(); });
}

FakeLoader::~FakeLoader()
{
  // The worker looks at this flag between polls of at most 10 ms, so the join is short; it must
  // finish before the members go away.
  stopping = true;
  worker.join();
}

void FakeLoader::scriptReply(unsigned char command, const std::string &reply)
{
  std::lock_guard<std::mutex> guard(lock);
  scripted[command].push_back(reply);
}

std::vector<FakeLoader::Request> FakeLoader::requests()
{
  std::lock_guard<std::mutex> guard(lock);
  return log;
}

std::vector<unsigned char> FakeLoader::memory()
{
  std::lock_guard<std::mutex> guard(lock);
  return mem;
}

void FakeLoader::setMemory(uint32_t offset, const std::string &bytes)
{
  std::lock_guard<std::mutex> guard(lock);
  // The offset counts from the start of the array and is not checked: offset plus size must stay
  // within memorySize.
  std::memcpy(mem.data() + offset, bytes.data(), bytes.size());
}

std::string FakeLoader::infoReply() const
{
  // The fields fill the reply without gaps: 1 + 2 * 2 + 7 * 4 + 2 * 4 + 36 = 77 bytes, numbers
  // little-endian.
  std::string reply(77, 0);
  reply[0] = static_cast<char>(0xF7);
  writeUint16(&reply[0], 1, 0x1234, false);
  writeUint16(&reply[0], 3, 0xABCD, false);
  for (int i = 0; i < 7; ++i)
    writeUint32(&reply[0], 5 + 4 * i, 0x01010101u * static_cast<uint32_t>(i + 1), false);
  writeUint32(&reply[0], 33, 0xDEAD0003u, false);
  writeUint32(&reply[0], 37, 0xBEEF0011u, false);
  for (int i = 0; i < 36; ++i)
    reply[41 + i] = static_cast<char>(0xC0 + i);
  return reply;
}

void FakeLoader::run()
{
  while (!stopping)
  {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0)
      continue;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      continue;
    std::string request;
    {
      std::lock_guard<std::mutex> guard(lock);
      pending.append(buffer, static_cast<size_t>(n));
    }
    // One read may bring several requests or only part of one; a partial one waits in pending for
    // the next read.
    while (takeRequest(request))
    {
      std::string reply = answer(request);
      // The lock is free again here, so a slow reader does not block test code that asks for the
      // log.
      send(reply);
    }
  }
}

bool FakeLoader::takeRequest(std::string &request)
{
  std::lock_guard<std::mutex> guard(lock);
  if (pending.size() < 5)
    return false;
  unsigned char command = static_cast<unsigned char>(pending[0]);
  size_t need = hasRange(command) ? 13 : 5;
  if (pending.size() < need)
    return false;
  // Only command 3 is followed by data: a length of 16 makes the request 13 + 16 = 29 bytes.
  if (command == 3)
    need += readUint32(pending.data(), 9, false);
  if (pending.size() < need)
    return false;
  request = pending.substr(0, need);
  pending.erase(0, need);
  // Logged before it is answered, so a test that has the reply will also find the request.
  log.push_back({request, nowMs()});
  return true;
}

std::string FakeLoader::answer(const std::string &request)
{
  std::lock_guard<std::mutex> guard(lock);
  unsigned char command = static_cast<unsigned char>(request[0]);
  auto script = scripted.find(command);
  // A script goes before the signature and range checks and is used up in order; an empty string
  // plays a silent device.
  if (script != scripted.end() && !script->second.empty())
  {
    std::string reply = script->second.front();
    script->second.pop_front();
    return reply;
  }
  std::string tag(1, static_cast<char>(loaderReplyTag(command)));
  if (std::memcmp(request.data() + 1, loaderRequestSignature, 4) != 0)
    return std::string(); // not a request: a loader stays silent
  uint32_t address = 0, length = 0;
  bool inRange = true;
  if (hasRange(command))
  {
    address = readUint32(request.data(), 5, false);
    length = readUint32(request.data(), 9, false);
    // Comparing by subtraction avoids address + length, which could wrap past 32 bits and seem to
    // fit.
    inRange = address >= base && address - base <= memorySize && length <= memorySize - (address - base);
  }
  const char ok = inRange ? 1 : 0;
  // Meaningful only for a range that passed the check; the cases below use it under inRange alone.
  uint32_t offset = address - base;
  switch (command)
  {
  case 1:
  case 2:
    return tag + ok;
  case 3:
    if (inRange)
      std::memcpy(mem.data() + offset, request.data() + 13, length);
    return tag + ok;
  case 4:
    if (!inRange)
      return tag + ok;
    return tag + ok + std::string(reinterpret_cast<const char *>(mem.data()) + offset, length);
  case 5:
    if (inRange)
      std::memset(mem.data() + offset, 0xFF, length);
    return tag + ok;
  case 6:
    std::fill(mem.begin(), mem.end(), 0xFF);
    return tag + ok + std::string(2, 0);
  case 7: {
    // A refused range still gets all six bytes, with the checksum left at zero.
    std::string reply = tag + ok + std::string(4, 0);
    if (inRange)
      writeUint32(&reply[0], 2, crc32(mem.data() + offset, length), false);
    return reply;
  }
  case 8:
    return infoReply();
  default:
    return std::string();
  }
}

void FakeLoader::send(const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size() && !stopping)
  {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      return;
    else
    {
      // The descriptor can't take more yet, so wait up to 10 ms for room and go on from done.
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 10);
    }
  }
}
