// RemoteBitbangServer: serves a wire model over the remote bit-bang
// protocol on 127.0.0.1, so that a debugger's bit-bang driver drives the
// model as it would drive the pins of a board: '0'-'7' set TCK, TMS and
// TDI, 'R' reads TDO, 'r'-'u' drive the reset lines, 'O'/'o' take and
// release SWDIO, 'd'-'g' set SWCLK and SWDIO, 'c' reads SWDIO, 'Q' ends.
#ifndef MORVALEN_REMOTEBITBANGSERVER_H
#define MORVALEN_REMOTEBITBANGSERVER_H

#include <atomic>
#include <cstdint>
#include <thread>

class ARMDPinPort;

class RemoteBitbangServer
{
public:
  // Listens at once on an unused port; serves connections one after the
  // other from its own thread until destroyed.
  explicit RemoteBitbangServer(ARMDPinPort *model);
  ~RemoteBitbangServer();
  int port() const { return listenPort; }
  uint64_t clocks() const { return clockCount; }

private:
  void serve();
  void handle(int fd);
  ARMDPinPort *model;
  int listenFd = -1;
  int listenPort = 0;
  std::atomic<bool> stopping{false};
  std::atomic<uint64_t> clockCount{0};
  std::thread thread;
};

#endif
