#pragma once

// A target loader as a test fixture: answers the loader protocol on the
// master side of a pseudo-terminal over a flash memory of sectors.  An erase
// sets whole sectors to 0xFF and a write only clears bits, so a download
// without its erase shows as wrong bytes.  Replies can be replaced per
// command to play a busy, confused, short or silent loader.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ttest {

class LoaderEmulator
{
public:
  LoaderEmulator(int masterFd, uint32_t base, uint32_t size, uint32_t sectorSize);
  ~LoaderEmulator();
  LoaderEmulator(const LoaderEmulator &) = delete;
  LoaderEmulator &operator=(const LoaderEmulator &) = delete;

  struct Request
  {
    unsigned char command;
    uint32_t address;
    uint32_t length;
  };

  // The next request with this command gets these bytes as its whole reply
  // (an empty text: no reply at all).
  void scriptReply(unsigned char command, const std::string &reply);
  std::vector<Request> requests();
  // The requests of one command, as their lengths.
  std::vector<uint32_t> lengthsOf(unsigned char command);
  void clearRequests();
  std::vector<unsigned char> memory();
  // Fills the memory with a pattern that no download leaves by chance.
  void dirty();
  std::string infoReply() const;

  const uint32_t base;
  const uint32_t sectorSize;

private:
  void run();
  bool takeRequest(std::string &request);
  std::string answer(const std::string &request);
  void send(const std::string &bytes);

  int fd;
  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::string pending;
  std::map<unsigned char, std::deque<std::string>> scripted;
  std::vector<Request> log;
  std::vector<unsigned char> flash;
  std::thread worker;
};

} // namespace ttest
