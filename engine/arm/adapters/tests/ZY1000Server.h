// ZY1000Server: a loopback server in front of the debug wire model that
// answers the ZY1000's register commands as the adapter's JTAG engine
// does (clocks, shifts through register 0x0C, reset lines, reads), run in
// a thread of its own for the tests.
#ifndef MORVALEN_ZY1000SERVER_H
#define MORVALEN_ZY1000SERVER_H

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "HSocketLink.h"

class ZY1000Server : public HSynchronousServer
{
public:
  ZY1000Server() : HSynchronousServer(0, true, 1)
  {
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    const uint16_t loop = 0xE7FE;
    model.writeBytes(0x100, 2, reinterpret_cast<const uint8_t *>(&loop));
    model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
    model.setSystemReset(true);
    model.setSystemReset(false);
  }
  ~ZY1000Server() override { finish(); }
  void start()
  {
    thread = std::thread([this] { run(); });
  }
  void finish()
  {
    quit = true;
    if (thread.joinable())
      thread.join();
  }
  void handle(HServerSocketLink *link) override;
  void idle() override
  {
    if (quit)
      stop();
  }

  CortexMDebugModel model;
  DebugWireModel wire{&model};
  // The device behind the probe's pins: the Cortex-M wire unless a test
  // puts another JTAG model there.
  ARMDPinPort *pins = &wire;
  // What the adapter was sent (read after finish, or under the lock).
  std::mutex lock;
  std::vector<uint32_t> words;
  std::atomic<int> connections{0}, reads{0}, shifts{0};
  // Pieces of the command stream taken from the socket: a client that
  // waits for each answer before it sends on makes at least one a wait.
  std::atomic<int> receives{0};
  uint32_t divider = 0;

private:
  void word(uint32_t w, HServerSocketLink *link);
  std::vector<uint8_t> pending;
  bool haveRegister = false;
  uint32_t reg = 0, tdiBits = 0, tdoBits = 0;
  std::atomic<bool> quit{false};
  std::thread thread;
};

#endif
