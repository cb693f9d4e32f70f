#pragma once

#include <semaphore.h>
#include <string>
#include <time.h>

// A named POSIX semaphore shared between processes.
class Semaphore
{
public:
  // The timeout of wait that never ends.
  static const unsigned waitForever = ~0u;

  Semaphore();
  // Closes the semaphore and removes its name when it was opened.
  virtual ~Semaphore();

  Semaphore(const Semaphore &) = delete;
  Semaphore &operator=(const Semaphore &) = delete;

  // Opens (creating when absent, mode 0600, with the initial value) the
  // named semaphore.
  bool open(const char *name, unsigned initialValue);
  // Takes the semaphore: timeout 0 only tries, waitForever waits without limit,
  // otherwise waits up to that many milliseconds.  False on time-out or error.
  bool wait(unsigned timeoutMs);
  bool post();

  bool isOpen() const { return handle != nullptr; }
  const char *semaphoreName() const { return handle ? name.c_str() : nullptr; }

  // The CLOCK_REALTIME deadline timeoutMs after now, nanoseconds normalised.
  static timespec deadline(const timespec &now, unsigned timeoutMs);

private:
  sem_t *handle;
  std::string name;
};
