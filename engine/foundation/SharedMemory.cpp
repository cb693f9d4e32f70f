#include "SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

SharedMemory::SharedMemory() : descriptor(0), mapping(nullptr), size(0), created(false)
{
}

SharedMemory::~SharedMemory()
{
  if (mapping)
    munmap(mapping, size_t(size));
  if (created) {
    close(descriptor);
    shm_unlink(name.c_str());
  }
}

bool SharedMemory::create(const char *objectName, int blockSize)
{
  if (!objectName || blockSize <= 0 || created)
    return false;
  int fd = shm_open(objectName, O_CREAT | O_RDWR, 0600);
  if (fd < 0)
    return false;
  // The second side opens the existing object: grow it when needed, never
  // shrink what the first side made.
  struct stat st;
  if (fstat(fd, &st) != 0 || (st.st_size < blockSize && ftruncate(fd, blockSize) != 0)) {
    close(fd);
    return false;
  }
  void *block = mmap(nullptr, size_t(blockSize), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (block == MAP_FAILED) {
    close(fd);
    return false;
  }
  descriptor = fd;
  mapping = static_cast<unsigned char *>(block);
  size = blockSize;
  name = objectName;
  created = true;
  return true;
}
