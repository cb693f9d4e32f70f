#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loader that answers the loader protocol on the master side of a pty, as
// the program on the target would, over a small memory.  Replies can be
// replaced per command to play a busy, confused or silent loader.
class FakeLoader
{
public:
  static const uint32_t base = 0x20000000u;
  static const uint32_t memorySize = 0x10000u;

  explicit FakeLoader(int masterFd);
  ~FakeLoader();

  // The next request with this command code gets these bytes as its whole
  // reply instead of the normal one.
  void scriptReply(unsigned char command, const std::string &reply);

  struct Request
  {
    std::string bytes; // header and any data
    long long atMs;    // steady clock, when it was complete
  };
  std::vector<Request> requests();
  std::vector<unsigned char> memory();
  void setMemory(uint32_t offset, const std::string &bytes);

  // The information record the loader reports.
  std::string infoReply() const;

private:
  void run();
  // Takes one complete request from pending, if there is one.
  bool takeRequest(std::string &request);
  std::string answer(const std::string &request);
  void send(const std::string &bytes);

  int fd;
  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::string pending;
  std::map<unsigned char, std::deque<std::string>> scripted;
  std::vector<Request> log;
  std::vector<unsigned char> mem;
  std::thread worker;
};
