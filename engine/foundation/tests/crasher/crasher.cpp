// A program that crashes on purpose, for the crash handler's tests.
//
//   crasher <how>                      the handler as a program installs it
//   crasher <how> <dump-dir> <report>  the handler for that directory and
//                                      report program ("-" for none)
//   crasher -disable-crash-handler <how>
//
// <how>: segv, bus, fpe, ill, abrt, thread-segv, overflow, thread-overflow
// (a thread of the program runs out of its stack), two-threads,
// parked-threads (two threads wait in their own functions while the main
// thread faults).
#include "CrashHandler.h"
#include "HostPlatform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

volatile int zero = 0;
volatile int sink = 0;

__attribute__((noinline)) void crashNow(const char *how)
{
  if (!std::strcmp(how, "segv")) {
    volatile int *address = reinterpret_cast<volatile int *>(uintptr_t(0x10));
    *address = 1;
  } else if (!std::strcmp(how, "bus")) {
    // A page of a file beyond the file's end.
    FILE *file = tmpfile();
    volatile char *page = static_cast<volatile char *>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(file), 0));
    sink = page[0];
  } else if (!std::strcmp(how, "fpe")) {
    sink = 7 / zero;
  } else if (!std::strcmp(how, "ill")) {
    __builtin_trap();
  } else if (!std::strcmp(how, "abrt")) {
    std::abort();
  }
}

__attribute__((noinline)) void middleFrame(const char *how)
{
  crashNow(how);
  sink = sink + 1;
}

__attribute__((noinline)) void outerFrame(const char *how)
{
  middleFrame(how);
  sink = sink + 2;
}

__attribute__((noinline)) int recurse(int depth)
{
  volatile char block[1024];
  block[0] = char(depth);
  if (zero == 0)
    return recurse(depth + 1) + block[0];
  return block[0];
}

void *threadMain(void *)
{
  outerFrame("segv");
  return nullptr;
}

void *overflowThreadMain(void *)
{
  sink = recurse(0);
  return nullptr;
}

volatile int parked = 0;

__attribute__((noinline)) void waitForever(int which)
{
  __atomic_add_fetch(&parked, 1, __ATOMIC_SEQ_CST);
  for (;;)
    sink = sink + pause() + which;
}

__attribute__((noinline)) void parkedFrame(int which)
{
  waitForever(which);
  sink = sink + 3;
}

void *parkedThreadMain(void *which)
{
  parkedFrame(int(reinterpret_cast<uintptr_t>(which)));
  return nullptr;
}

int main(int argc, char **argv)
{
  if (argc < 2)
    return 2;
  const bool disabled = !std::strcmp(argv[1], "-disable-crash-handler");
  const char *how = disabled ? (argc > 2 ? argv[2] : "segv") : argv[1];
  if (!disabled) {
    if (argc >= 4) {
      installCrashHandlerIn(QString::fromLocal8Bit(argv[2]),
                            std::strcmp(argv[3], "-") ? QString::fromLocal8Bit(argv[3]) : QString(), false);
    } else {
      initInstallDirectories(executablePath().toLocal8Bit().constData(), 1);
      removeOldCrashDumps();
      installCrashHandler(argc, argv, false, true);
    }
  }
  if (!std::strcmp(how, "two-threads")) {
    // Two threads crash at about the same time.
    pthread_t thread;
    pthread_create(&thread, nullptr, threadMain, nullptr);
    outerFrame("fpe");
    pthread_join(thread, nullptr);
  } else if (!std::strcmp(how, "thread-segv")) {
    pthread_t thread;
    pthread_create(&thread, nullptr, threadMain, nullptr);
    pthread_join(thread, nullptr);
  } else if (!std::strcmp(how, "parked-threads")) {
    pthread_t threads[2];
    for (uintptr_t i = 0; i < 2; ++i)
      pthread_create(&threads[i], nullptr, parkedThreadMain, reinterpret_cast<void *>(i + 1));
    while (__atomic_load_n(&parked, __ATOMIC_SEQ_CST) < 2)
      usleep(1000);
    usleep(20000);
    outerFrame("segv");
  } else if (!std::strcmp(how, "thread-overflow")) {
    pthread_t thread;
    pthread_create(&thread, nullptr, overflowThreadMain, nullptr);
    pthread_join(thread, nullptr);
  } else if (!std::strcmp(how, "overflow")) {
    sink = recurse(0);
  } else {
    outerFrame(how);
  }
  std::puts("survived");
  return 0;
}
