#pragma once

#include <string>

// A pseudo-terminal pair for driving serial code without hardware: the code
// under test opens slavePath as its device, the test talks on master.
struct PtyPair
{
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair &) = delete;
  PtyPair &operator=(const PtyPair &) = delete;

  bool ok() const { return master >= 0; }
  // Writes all bytes to the master side.
  void send(const std::string &bytes);
  // Reads what arrives on the master side within ms milliseconds, up to max bytes.
  std::string receive(int ms, size_t max = 65536);

  int master = -1;
  int slave = -1;
  std::string slavePath;
};
