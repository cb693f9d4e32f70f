#include "ParallelPort.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int ParallelPort::open(const char *path, int flags) { return ::open(path, flags); }
int ParallelPort::ioctl(int descriptor, unsigned long request, void *argument)
{
  return ::ioctl(descriptor, request, argument);
}
int ParallelPort::close(int descriptor) { return ::close(descriptor); }

namespace {
ParallelPort systemPort;
ParallelPort *current = &systemPort;
} // namespace

ParallelPort *setParallelPort(ParallelPort *port)
{
  ParallelPort *before = current;
  current = port ? port : &systemPort;
  return before;
}

ParallelPort &parallelPort() { return *current; }
