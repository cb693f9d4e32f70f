#include "PtyPair.h"

#include <algorithm>
#include <chrono>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
  {
    master = slave = -1;
    return;
  }
  slavePath = name;
  // Raw on both sides from the start, so nothing the test sends is edited.
  struct termios t;
  if (tcgetattr(slave, &t) == 0)
  {
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
  if (slave >= 0)
    close(slave);
  if (master >= 0)
    close(master);
}

void PtyPair::send(const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size())
  {
    ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      return;
    else
    {
      struct pollfd p = {master, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

std::string PtyPair::receive(int ms, size_t max)
{
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (out.size() < max)
  {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0)
      break;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0)
      break;
    char buffer[4096];
    size_t want = std::min(sizeof buffer, max - out.size());
    ssize_t n = read(master, buffer, want);
    if (n <= 0)
      break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}
