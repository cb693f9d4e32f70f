#pragma once

#include <string>

// A named POSIX shared-memory block mapped readable and writable.  Both
// processes call create with the same name; the second opens the existing
// object (its size request never shrinks it).  Each side removes the name
// when it is destroyed.
class SharedMemory
{
public:
  SharedMemory();
  virtual ~SharedMemory();

  SharedMemory(const SharedMemory &) = delete;
  SharedMemory &operator=(const SharedMemory &) = delete;

  // Opens (creating when absent, mode 0600) and maps the named object; false
  // when it cannot be opened, sized or mapped.
  bool create(const char *name, int size);

  unsigned char *data() const { return mapping; }
  int blockSize() const { return size; }
  const char *blockName() const { return created ? name.c_str() : nullptr; }

private:
  int descriptor;
  unsigned char *mapping;
  int size;
  std::string name;
  bool created;
};
