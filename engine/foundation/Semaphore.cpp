#include "Semaphore.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

Semaphore::Semaphore() : handle(nullptr)
{
}

Semaphore::~Semaphore()
{
  if (handle) {
    sem_close(handle);
    sem_unlink(name.c_str());
  }
}

bool Semaphore::open(const char *semaphoreName, unsigned initialValue)
{
  if (!semaphoreName)
    return false;
  if (handle) {
    sem_close(handle);
    handle = nullptr;
  }
  name = semaphoreName;
  sem_t *s = sem_open(semaphoreName, O_CREAT, 0600, initialValue);
  if (s == SEM_FAILED)
    return false;
  handle = s;
  return true;
}

timespec Semaphore::deadline(const timespec &now, unsigned timeoutMs)
{
  timespec at = now;
  at.tv_sec += time_t(timeoutMs / 1000);
  at.tv_nsec += long(timeoutMs % 1000) * 1000000L;
  if (at.tv_nsec >= 1000000000L) {
    at.tv_sec += 1;
    at.tv_nsec -= 1000000000L;
  }
  return at;
}

bool Semaphore::wait(unsigned timeoutMs)
{
  if (!handle)
    return false;
  if (timeoutMs == 0) {
    if (sem_trywait(handle) == 0)
      return true;
    if (errno != EAGAIN)
      perror("sem_trywait");
    return false;
  }
  if (timeoutMs == waitForever) {
    while (sem_wait(handle) != 0) {
      if (errno != EINTR) {
        perror("sem_wait");
        return false;
      }
    }
    return true;
  }
  timespec now{0, 0};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    perror("clock_gettime");
    now = timespec{0, 0};
  }
  const timespec at = deadline(now, timeoutMs);
  while (sem_timedwait(handle, &at) != 0) {
    if (errno == EINTR)
      continue;
    if (errno != ETIMEDOUT)
      perror("sem_timedwait");
    return false;
  }
  return true;
}

bool Semaphore::post()
{
  if (!handle)
    return false;
  if (sem_post(handle) != 0) {
    perror("sem_post");
    return false;
  }
  return true;
}
