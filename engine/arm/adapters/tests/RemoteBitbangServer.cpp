#include "RemoteBitbangServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "ARMDState.h"

RemoteBitbangServer::RemoteBitbangServer(ARMDPinPort *m) : model(m)
{
  listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  ::listen(listenFd, 1);
  socklen_t length = sizeof address;
  ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length);
  listenPort = ntohs(address.sin_port);
  thread = std::thread([this] { serve(); });
}

RemoteBitbangServer::~RemoteBitbangServer()
{
  stopping = true;
  thread.join();
  ::close(listenFd);
}

void RemoteBitbangServer::serve()
{
  while (!stopping) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0)
      continue;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0)
      continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    handle(fd);
    ::close(fd);
  }
}

void RemoteBitbangServer::handle(int fd)
{
  int tck = 0, tms = 1, tdi = 1, swclk = 0, swdio = 1;
  bool driving = true;
  char in[4096];
  std::string out;
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready == 0)
      continue;
    const ssize_t n = ::recv(fd, in, sizeof in, 0);
    if (n <= 0)
      return;
    out.clear();
    for (ssize_t i = 0; i < n; ++i) {
      const char c = in[i];
      if (c >= '0' && c <= '7') {
        const int newTck = (c - '0') >> 2 & 1;
        tms = (c - '0') >> 1 & 1;
        tdi = (c - '0') & 1;
        if (newTck && !tck) {
          model->clock(tms, tdi, false);
          ++clockCount;
        }
        tck = newTck;
      } else if (c == 'R' || c == 'c') {
        out += model->level() ? '1' : '0';
      } else if (c >= 'r' && c <= 'u') {
        const int bits = c - 'r';
        model->setNTRST(!(bits & 2)); // the letters give the asserted lines
        model->setNSRST(!(bits & 1));
      } else if (c == 'O' || c == 'o') {
        driving = c == 'O';
      } else if (c >= 'd' && c <= 'g') {
        const int newClk = (c - 'd') >> 1 & 1;
        swdio = (c - 'd') & 1;
        if (newClk && !swclk) {
          model->clock(driving ? swdio : 1, 0, !driving);
          ++clockCount;
        }
        swclk = newClk;
      } else if (c == 'Q') {
        if (!out.empty())
          ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        return;
      }
      // 'B'/'b' (the LED) and anything else: nothing to do.
    }
    if (!out.empty() && ::send(fd, out.data(), out.size(), MSG_NOSIGNAL) < 0)
      return;
  }
}
