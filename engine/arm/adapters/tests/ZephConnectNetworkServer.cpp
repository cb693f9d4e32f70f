#include "ZephConnectNetworkServer.h"

#include <sys/socket.h>

#include "HException.h"

void ZephConnectNetworkServer::handle(HServerSocketLink *link)
{
  if (quit)
    stop();
  uint8_t buffer[4096];
  const ssize_t r = ::recv(link->descriptor(), buffer, sizeof buffer, 0);
  if (r <= 0) {
    link->requestClose();
    return;
  }
  if (!device->receive(buffer, size_t(r))) {
    ++refusedConnections;
    throw HException("request refused: " + device->refusal);
  }
  while (device->pending()) {
    const size_t n = device->take(buffer, sizeof buffer);
    link->write(buffer, int(n));
  }
}
