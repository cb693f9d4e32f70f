#include "HSocketLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

#include "HException.h"

namespace {
bool waitFor(int fd, short events, int seconds)
{
  pollfd p{fd, events, 0};
  int r;
  do
    r = ::poll(&p, 1, seconds < 0 ? -1 : seconds * 1000);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
}
} // namespace

HSocketLink::HSocketLink(int descriptor) : socketDescriptor(descriptor) {}
HSocketLink::~HSocketLink() = default;

int HSocketLink::read(void *buffer, int n)
{
  char *b = static_cast<char *>(buffer);
  int got = 0;
  while (got < n) {
    const ssize_t r = ::recv(socketDescriptor, b + got, size_t(n - got), 0);
    if (r == 0)
      throw HException("network link read connection closed");
    if (r < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        throw HException("network link read timed out");
      throw HException("network link read error");
    }
    got += int(r);
  }
  return n;
}

int HSocketLink::write(const void *buffer, int n)
{
  const char *b = static_cast<const char *>(buffer);
  int sent = 0;
  while (sent < n) {
    const ssize_t r = ::send(socketDescriptor, b + sent, size_t(n - sent), MSG_NOSIGNAL);
    if (r == 0)
      throw HException("network link write connection closed");
    if (r < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EPIPE || errno == ECONNRESET)
        throw HException("network link write connection closed");
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        throw HException("network link write timed out");
      throw HException("network link write error");
    }
    sent += int(r);
  }
  return n;
}

bool HSocketLink::waitReadable(int seconds) { return waitFor(socketDescriptor, POLLIN, seconds); }
bool HSocketLink::waitWritable(int seconds) { return waitFor(socketDescriptor, POLLOUT, seconds); }

int HSocketLink::shutdownAndDrain()
{
  ::shutdown(socketDescriptor, SHUT_WR);
  char drop[1024];
  for (;;) {
    const ssize_t r = ::recv(socketDescriptor, drop, sizeof drop, 0);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      return int(r);
  }
}

static bool setTimeoutOption(int fd, int option, int seconds)
{
  timeval tv{seconds, 0};
  return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}
void HSocketLink::setTimeouts(int readMs, int writeMs)
{
  HDataLink::setTimeouts(readMs, writeMs);
  auto set = [this](int option, int ms) {
    timeval tv{ms > 0 ? ms / 1000 : 0, ms > 0 ? (ms % 1000) * 1000 : 0};
    ::setsockopt(socketDescriptor, SOL_SOCKET, option, &tv, sizeof tv);
  };
  set(SO_RCVTIMEO, readMs);
  set(SO_SNDTIMEO, writeMs);
}

bool HSocketLink::setSendTimeout(int seconds) { return setTimeoutOption(socketDescriptor, SO_SNDTIMEO, seconds); }
bool HSocketLink::setReceiveTimeout(int seconds) { return setTimeoutOption(socketDescriptor, SO_RCVTIMEO, seconds); }

// ---- Client ----------------------------------------------------------------------------------

HClientSocketLink::HClientSocketLink(int port, const QString &host) : HSocketLink(-1)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw HException("cannot create socket");
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) {
    ::close(fd);
    throw HException(QStringLiteral("unknown host ") + host);
  }
  sockaddr_in address = *reinterpret_cast<sockaddr_in *>(found->ai_addr);
  ::freeaddrinfo(found);
  address.sin_port = htons(uint16_t(port));
  int r;
  do
    r = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  while (r < 0 && errno == EINTR);
  if (r < 0) {
    const int error = errno;
    ::close(fd);
    throw HException(QStringLiteral("unable to connect to %1 port %2 (%3)")
                         .arg(host)
                         .arg(port)
                         .arg(QString::fromLocal8Bit(std::strerror(error))));
  }
  socketDescriptor = fd;
}

HClientSocketLink::~HClientSocketLink()
{
  if (socketDescriptor != -1)
    ::close(socketDescriptor);
}

// ---- Server ------------------------------------------------------------------------------------

HServerSocketLink::HServerSocketLink(int descriptor) : HSocketLink(descriptor) {}
HServerSocketLink::~HServerSocketLink()
{
  if (socketDescriptor != -1)
    ::close(socketDescriptor);
}

HSynchronousServer::HSynchronousServer(int p, bool nd, int idle, const QString &bindAddress)
    : port(p), noDelay(nd), idleSeconds(idle)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw HException("cannot create accept socket");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  if (bindAddress.isEmpty())
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  else if (::inet_pton(AF_INET, bindAddress.toLatin1().constData(), &address.sin_addr) != 1) {
    ::close(fd);
    throw HException("cannot bind socket");
  }
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
    ::close(fd);
    throw HException("cannot bind socket");
  }
  if (::listen(fd, 128) < 0) {
    ::close(fd);
    throw HException("cannot listen on socket");
  }
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  listenDescriptor = fd;
}

HSynchronousServer::~HSynchronousServer()
{
  if (listenDescriptor != -1)
    ::close(listenDescriptor);
  qDeleteAll(links);
}

void HSynchronousServer::error(const QString &) {}
void HSynchronousServer::idle() {}
HServerSocketLink *HSynchronousServer::createLink(int descriptor) { return new HServerSocketLink(descriptor); }

void HSynchronousServer::run()
{
  running = true;
  while (running) {
    // poll has no limit on descriptor numbers, unlike select's sets.
    std::vector<pollfd> watch;
    watch.push_back({listenDescriptor, POLLIN, 0});
    for (HServerSocketLink *l : links)
      watch.push_back({l->descriptor(), POLLIN, 0});
    const int r = ::poll(watch.data(), nfds_t(watch.size()), idleSeconds > 0 ? idleSeconds * 1000 : -1);
    if (r == 0)
      idle();
    if (r <= 0)
      continue;
    // Links of this pass, before a new connection joins.
    const QList<HServerSocketLink *> served = links;
    if (watch[0].revents & POLLIN) {
      const int fd = ::accept4(listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        if (int(links.size()) >= maximumConnections) {
          ::close(fd);
        } else {
          if (noDelay) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          }
          links.append(createLink(fd));
        }
      }
    }
    for (int i = 0; i < served.size(); ++i) {
      HServerSocketLink *l = served[i];
      if (!(watch[size_t(i) + 1].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      bool close = false;
      try {
        handle(l);
        close = l->isCloseRequested();
      } catch (const HException &e) {
        error(QString::fromStdString(e.message));
        close = true;
      }
      if (close) {
        links.removeOne(l);
        delete l;
      }
    }
  }
  qDeleteAll(links);
  links.clear();
}

int readLine(HIOInterface &interface, char *buffer, int size)
{
  if (size < 1)
    return 0;
  int length = 0;
  while (length < size - 1) {
    char c;
    if (interface.read(&c, 1) != 1)
      return -1;
    if (c == '\n') {
      if (length > 0 && buffer[length - 1] == '\r')
        --length;
      break;
    }
    buffer[length++] = c;
  }
  buffer[length] = 0;
  return length;
}
