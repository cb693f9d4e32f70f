// index: runs libclang for the IDE, outside the IDE's process.  Requests and
// replies pass through a shared block and two semaphores that the IDE made.

// Before any Qt header, which defines "forever".
#include "Semaphore.h"

#include "ClangDLL.h"
#include "CrashHandler.h"
#include "HException.h"
#include "HostPlatform.h"
#include "IndexBlock.h"
#include "IndexServer.h"
#include "SharedMemory.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char usage[] = "index is the code index server of the IDE (sarnel), which starts it; it is not run by hand.\n"
                     "usage: index libclang.so shared_memory_name call_semaphore_name return_semaphore_name parent_pid\n";

// The block and the semaphores belong to the IDE: they must exist already.
// The size of the IDE's block, 0 when there is none.
int existingBlockSize(const char *name)
{
  const int fd = shm_open(name, O_RDWR, 0);
  if (fd < 0)
    return 0;
  struct stat st;
  const int size = fstat(fd, &st) == 0 && st.st_size > IndexBlock::areaOffset && st.st_size <= 0x40000000
                       ? int(st.st_size)
                       : 0;
  close(fd);
  return size;
}

bool semaphoreExists(const char *name)
{
  sem_t *s = sem_open(name, 0);
  if (s == SEM_FAILED)
    return false;
  sem_close(s);
  return true;
}

int fail(const char *what, const char *name)
{
  fprintf(stderr, "error: can't open %s %s\n", what, name);
  return 1;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc != 6) {
    fputs(usage, stderr);
    return 1;
  }
  initInstallDirectories(argv[0], 1);
  // A crash inside libclang leaves a dump and ends the server with status 1;
  // no report program is started for it.
  installCrashHandler(argc, argv, false, false);

  ClangDLL bridge{QByteArray(argv[1])};
  bridge.setByteColumns(true);

  const int size = existingBlockSize(argv[2]);
  if (!size)
    return fail("shared memory", argv[2]);
  if (!semaphoreExists(argv[3]))
    return fail("call semaphore", argv[3]);
  if (!semaphoreExists(argv[4]))
    return fail("return semaphore", argv[4]);

  int status = 1;
  {
    SharedMemory block;
    if (!block.create(argv[2], size))
      return fail("shared memory", argv[2]);
    Semaphore call, ret;
    if (!call.open(argv[3], 0))
      return fail("call semaphore", argv[3]);
    if (!ret.open(argv[4], 0))
      return fail("return semaphore", argv[4]);
    const int parent = int(strtoul(argv[5], nullptr, 0));

    IndexServer server(bridge, block.data(), block.blockSize());
    for (;;) {
      if (!call.wait(1000)) {
        if (isParentProcess(parent))
          continue;
        status = 1;
        break;
      }
      bool goOn;
      try {
        goOn = server.serve();
      } catch (const HException &failure) {
        fprintf(stderr, "error: %s\n", failure.text());
        status = 1;
        break;
      } catch (const std::exception &failure) {
        fprintf(stderr, "error: %s\n", failure.what());
        status = 1;
        break;
      }
      ret.post();
      if (!goOn) {
        status = 0;
        break;
      }
    }
  }
  // libclang, its index and its units are left to the end of the process.
  fflush(stderr);
  _exit(status);
}
