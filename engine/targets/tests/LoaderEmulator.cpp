#include "LoaderEmulator.h"

#include "Checksums.h"
#include "Encodings.h"
#include "LoaderProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace ttest {

namespace {

bool carriesRange(unsigned char command)
{
  return command == LoaderWriteMemory || command == LoaderReadMemory || command == LoaderEraseMemory ||
         command == LoaderCrc32;
}

} // namespace

LoaderEmulator::LoaderEmulator(int masterFd, uint32_t base, uint32_t size, uint32_t sectorSize)
    : base(base), sectorSize(sectorSize), fd(masterFd), flash(size, 0xFF)
{
  worker = std::thread([this] { run(); });
}

LoaderEmulator::~LoaderEmulator()
{
  stopping = true;
  worker.join();
}

void LoaderEmulator::scriptReply(unsigned char command, const std::string &reply)
{
  std::lock_guard<std::mutex> guard(lock);
  scripted[command].push_back(reply);
}

std::vector<LoaderEmulator::Request> LoaderEmulator::requests()
{
  std::lock_guard<std::mutex> guard(lock);
  return log;
}

std::vector<uint32_t> LoaderEmulator::lengthsOf(unsigned char command)
{
  std::vector<uint32_t> out;
  for (const Request &r : requests())
    if (r.command == command)
      out.push_back(r.length);
  return out;
}

void LoaderEmulator::clearRequests()
{
  std::lock_guard<std::mutex> guard(lock);
  log.clear();
}

std::vector<unsigned char> LoaderEmulator::memory()
{
  std::lock_guard<std::mutex> guard(lock);
  return flash;
}

void LoaderEmulator::dirty()
{
  std::lock_guard<std::mutex> guard(lock);
  for (size_t i = 0; i < flash.size(); i++)
    flash[i] = static_cast<unsigned char>(0x5A ^ (i * 7));
}

std::string LoaderEmulator::infoReply() const
{
  std::string reply(77, 0);
  reply[0] = static_cast<char>(0xF7);
  writeUint16(&reply[0], 1, 3, false);
  writeUint16(&reply[0], 3, 7, false);
  for (int i = 0; i < 7; ++i)
    writeUint32(&reply[0], 5 + 4 * i, 0x10000000u + static_cast<uint32_t>(i), false);
  writeUint32(&reply[0], 5, base, false);
  writeUint32(&reply[0], 9, static_cast<uint32_t>(flash.size()), false);
  writeUint16(&reply[0], 33, 2, false);
  writeUint16(&reply[0], 37, 5, false);
  const char text[] = "sector flash emulator";
  std::memcpy(&reply[41], text, sizeof text - 1);
  return reply;
}

void LoaderEmulator::run()
{
  while (!stopping) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0)
      continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      continue;
    {
      std::lock_guard<std::mutex> guard(lock);
      pending.append(buffer, static_cast<size_t>(n));
    }
    std::string request;
    while (takeRequest(request))
      send(answer(request));
  }
}

bool LoaderEmulator::takeRequest(std::string &request)
{
  std::lock_guard<std::mutex> guard(lock);
  // A loader resynchronises on the request signature: bytes before it are
  // dropped.
  while (pending.size() >= 5 && std::memcmp(pending.data() + 1, loaderRequestSignature, 4) != 0)
    pending.erase(0, 1);
  if (pending.size() < 5)
    return false;
  const unsigned char command = static_cast<unsigned char>(pending[0]);
  size_t need = carriesRange(command) ? 13 : 5;
  if (pending.size() < need)
    return false;
  uint32_t address = 0, length = 0;
  if (carriesRange(command)) {
    address = readUint32(pending.data(), 5, false);
    length = readUint32(pending.data(), 9, false);
  }
  if (command == LoaderWriteMemory)
    need += length;
  if (pending.size() < need)
    return false;
  request = pending.substr(0, need);
  pending.erase(0, need);
  log.push_back({command, address, length});
  return true;
}

std::string LoaderEmulator::answer(const std::string &request)
{
  std::lock_guard<std::mutex> guard(lock);
  const unsigned char command = static_cast<unsigned char>(request[0]);
  auto script = scripted.find(command);
  if (script != scripted.end() && !script->second.empty()) {
    std::string reply = script->second.front();
    script->second.pop_front();
    return reply;
  }
  const std::string tag(1, static_cast<char>(loaderReplyTag(command)));
  uint32_t address = 0, length = 0;
  bool inside = true;
  if (carriesRange(command)) {
    address = readUint32(request.data(), 5, false);
    length = readUint32(request.data(), 9, false);
    inside = address >= base && uint64_t(address) - base + length <= flash.size();
  }
  const char status = inside ? 1 : 0;
  const size_t offset = address - base;
  switch (command) {
  case LoaderConnect:
  case LoaderDisconnect:
    return tag + status;
  case LoaderWriteMemory:
    if (inside)
      for (uint32_t i = 0; i < length; i++)
        flash[offset + i] &= static_cast<unsigned char>(request[13 + i]);
    return tag + status;
  case LoaderReadMemory:
    if (!inside)
      return tag + status;
    return tag + status + std::string(reinterpret_cast<const char *>(flash.data()) + offset, length);
  case LoaderEraseMemory:
    if (inside && length > 0) {
      const size_t first = offset / sectorSize * sectorSize;
      const size_t end = std::min(flash.size(), (offset + length + sectorSize - 1) / sectorSize * sectorSize);
      std::fill(flash.begin() + long(first), flash.begin() + long(end), 0xFF);
    }
    return tag + status;
  case LoaderEraseAll:
    std::fill(flash.begin(), flash.end(), 0xFF);
    // The erase-all reply carries two further bytes.
    return tag + status + std::string(2, 0);
  case LoaderCrc32: {
    std::string reply = tag + status + std::string(4, 0);
    if (inside)
      writeUint32(&reply[0], 2, crc32(flash.data() + offset, length), false);
    return reply;
  }
  case LoaderGetInfo:
    return infoReply();
  default:
    return std::string();
  }
}

void LoaderEmulator::send(const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size() && !stopping) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 10);
    }
  }
}

} // namespace ttest
