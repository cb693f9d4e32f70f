// ParallelPort: the seam between the parallel-port drivers and the Linux
// parallel-port device interface (ppdev).  The system's own instance makes
// the real open, ioctl and close calls; tests install a model of the port
// and its cable in its place.
#ifndef MORVALEN_PARALLELPORT_H
#define MORVALEN_PARALLELPORT_H

#include <cstdint>

class ParallelPort
{
public:
  virtual ~ParallelPort() = default;
  // As open(2): a descriptor, or -1 with errno set.
  virtual int open(const char *path, int flags);
  // As ioctl(2) with the ppdev requests.
  virtual int ioctl(int descriptor, unsigned long request, void *argument);
  virtual int close(int descriptor);
};

// The instance the drivers use; the previous one is answered.
ParallelPort *setParallelPort(ParallelPort *port);
ParallelPort &parallelPort();

#endif
