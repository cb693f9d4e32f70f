// ZephConnectNetworkServer: a loopback server that speaks the ZephConnect
// command protocol over TCP in front of a device model, run in a thread
// of its own for the tests.  A connection whose stream the model refuses
// is closed.
#ifndef MORVALEN_ZEPHCONNECTNETWORKSERVER_H
#define MORVALEN_ZEPHCONNECTNETWORKSERVER_H

#include <atomic>
#include <memory>
#include <thread>

#include "HSocketLink.h"
#include "ZephConnectDeviceModel.h"

class ZephConnectNetworkServer : public HSynchronousServer
{
public:
  // Port 0 takes any free port (boundPort).
  ZephConnectNetworkServer(ZephConnectDeviceModel *device, int port = 0)
      : HSynchronousServer(port, true, 1), device(device)
  {
  }
  ~ZephConnectNetworkServer() override { finish(); }
  void start()
  {
    thread = std::thread([this] { run(); });
  }
  // Ends the serving thread: it looks at the flag after each pass and at
  // least once a second.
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
  void error(const QString &text) override { lastError = text.toStdString(); }
  std::string lastError;
  std::atomic<int> refusedConnections{0};

private:
  ZephConnectDeviceModel *device;
  std::atomic<bool> quit{false};
  std::thread thread;
};

#endif
