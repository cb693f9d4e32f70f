// A TCP port on the loopback interface that nothing listens on now, for a
// board or server a test starts (0 when none could be had).  Another
// process may still take it before the test's own does; callers that
// start a peer on it try again with another.
#ifndef MORVALEN_LOOPBACKPORT_H
#define MORVALEN_LOOPBACKPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

inline int freePort()
{
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0)
    return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(s);
  return port;
}

} // namespace testsupport

#endif
