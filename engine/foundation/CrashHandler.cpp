#include "CrashHandler.h"

#include "CrashDump.h"
#include "FileUtilities.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

CrashHandlerData *activeData = nullptr;
// The thread that is writing the dump, 0 before a crash.
volatile long crashingThread = 0;

// Room the handler uses after the crash, reserved in advance.
alignas(16) char alternateStack[256 * 1024];
char objectMapBuffer[1024 * 1024];
char dumpPathBuffer[4096 + 64];
char buildIdBuffer[64 * 1024];
char taskBuffer[16 * 1024];

// The other threads' registers are taken by a signal to each in turn: its
// handler leaves the context here and parks the thread for good.
int snapshotSignal = 0;
volatile long snapshotThread = 0;
volatile int snapshotTaken = 0;
uint64_t snapshotRegisters[64];
size_t snapshotCount = 0;
unsigned char noteBuffer[4096];

char *copyText(const QString &text)
{
  const QByteArray bytes = text.toUtf8();
  char *copy = new char[bytes.size() + 1];
  std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
  return copy;
}

// Writes all of it, or fails.  The system call is made directly: a checked
// build's write() wrapper would take the guard zones between the frames of
// the stack being saved for a fault of its own.
bool writeAll(int fd, const void *data, size_t size)
{
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t n = ssize_t(syscall(SYS_write, fd, p, size));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool writeRecord(int fd, uint32_t kind, const void *data, uint64_t size, uint64_t address)
{
  CrashDumpFormat::RecordHeader header;
  std::memset(&header, 0, sizeof header);
  header.kind = kind;
  header.size = size;
  header.address = address;
  return writeAll(fd, &header, sizeof header) && (size == 0 || writeAll(fd, data, size_t(size)));
}

size_t appendText(char *to, size_t at, size_t capacity, const char *text)
{
  while (*text && at + 1 < capacity)
    to[at++] = *text++;
  to[at] = 0;
  return at;
}

// A random dump name in the 8-4-4-4-12 form of a GUID.
size_t appendDumpName(char *to, size_t at, size_t capacity)
{
  unsigned char bytes[16];
  std::memset(bytes, 0, sizeof bytes);
  long got = syscall(SYS_getrandom, bytes, sizeof bytes, 1 /* GRND_NONBLOCK */);
  if (got != long(sizeof bytes)) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix[2] = {uint64_t(now.tv_sec) * 1000000007u ^ uint64_t(now.tv_nsec),
                       uint64_t(getpid()) << 32 ^ uint64_t(syscall(SYS_gettid))};
    std::memcpy(bytes, mix, sizeof bytes);
  }
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 16 && at + 3 < capacity; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      to[at++] = '-';
    to[at++] = hex[bytes[i] >> 4];
    to[at++] = hex[bytes[i] & 15];
  }
  to[at] = 0;
  return appendText(to, at, capacity, ".dmp");
}

uint64_t parseHex(const char *&p, const char *end)
{
  uint64_t value = 0;
  while (p < end) {
    const char c = *p;
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    value = value << 4 | uint64_t(digit);
    ++p;
  }
  return value;
}

// The part of the object map's mapping around sp worth saving: from just
// below sp (the red zone) to the end of the stack's mapping, at most limit
// bytes.  An overflowed stack has sp below its mapping; the mapping just
// above then holds the frames.
void stackRange(const char *map, size_t size, uint64_t sp, uint64_t &from, uint64_t &to, uint64_t limit)
{
  from = to = 0;
  const char *p = map;
  const char *end = map + size;
  uint64_t bestStart = 0, bestEnd = 0;
  while (p < end) {
    const uint64_t start = parseHex(p, end);
    if (p < end && *p == '-')
      ++p;
    const uint64_t stop = parseHex(p, end);
    // "start-end perms ...": a mapping that cannot be read (a thread
    // stack's guard, where an overflowed thread's sp ends) holds no frames.
    const bool readable = p + 1 < end && *p == ' ' && p[1] == 'r';
    if (sp >= start && sp < stop && readable) {
      bestStart = start;
      bestEnd = stop;
      break;
    }
    if (readable && start > sp && start - sp < 65536 && (bestEnd == 0 || start < bestStart)) {
      bestStart = start;
      bestEnd = stop;
    }
    while (p < end && *p != '\n')
      ++p;
    if (p < end)
      ++p;
  }
  if (bestEnd == 0)
    return;
  from = sp >= bestStart + 256 ? sp - 256 : bestStart;
  if (from < bestStart)
    from = bestStart;
  to = std::min<uint64_t>(bestEnd, from + limit);
}

void registersOf(const ucontext_t *context, uint64_t *out, size_t &count)
{
  count = 0;
#if defined(__x86_64__)
  const greg_t *g = context->uc_mcontext.gregs;
  out[count++] = uint64_t(g[REG_RIP]);
  out[count++] = uint64_t(g[REG_RSP]);
  out[count++] = uint64_t(g[REG_RBP]);
  for (int i = 0; i < NGREG; ++i)
    out[count++] = uint64_t(g[i]);
#elif defined(__aarch64__)
  out[count++] = context->uc_mcontext.pc;
  out[count++] = context->uc_mcontext.sp;
  out[count++] = context->uc_mcontext.regs[29];
  for (int i = 0; i < 31; ++i)
    out[count++] = context->uc_mcontext.regs[i];
#elif defined(__arm__)
  const mcontext_t &m = context->uc_mcontext;
  out[count++] = m.arm_pc;
  out[count++] = m.arm_sp;
  out[count++] = m.arm_fp;
  const unsigned long r[] = {m.arm_r0, m.arm_r1, m.arm_r2, m.arm_r3, m.arm_r4, m.arm_r5, m.arm_r6, m.arm_r7,
                             m.arm_r8, m.arm_r9, m.arm_r10, m.arm_fp, m.arm_ip, m.arm_sp, m.arm_lr, m.arm_pc,
                             m.arm_cpsr};
  for (unsigned long v : r)
    out[count++] = v;
#else
  (void)context;
  out[count++] = 0;
  out[count++] = 0;
  out[count++] = 0;
#endif
}

// Copies size bytes of this process's memory at address; false when any of
// it cannot be read.  The kernel does the reading, so an unmapped or
// protected address fails instead of faulting the handler.
bool readOwnMemory(uint64_t address, void *to, size_t size)
{
  struct iovec local = {to, size};
  struct iovec remote = {reinterpret_cast<void *>(uintptr_t(address)), size};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

size_t appendHex(char *to, size_t at, size_t capacity, uint64_t value)
{
  static const char hex[] = "0123456789abcdef";
  char digits[16];
  int n = 0;
  do {
    digits[n++] = hex[value & 15];
    value >>= 4;
  } while (value && n < 16);
  while (n > 0 && at + 1 < capacity)
    to[at++] = digits[--n];
  to[at] = 0;
  return at;
}

// The build id of the ELF object whose headers are mapped at start, from
// its GNU build-id note in memory, as lower-case hex into to; 0 when the
// mapping holds no such object.
size_t appendBuildId(uint64_t start, char *to, size_t at, size_t capacity)
{
  ElfW(Ehdr) header;
  if (!readOwnMemory(start, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > 64)
    return 0;
  ElfW(Phdr) programHeaders[64];
  if (!readOwnMemory(start + header.e_phoff, programHeaders, header.e_phnum * sizeof(ElfW(Phdr))))
    return 0;
  // The load bias: where the first segment (the one holding the headers)
  // was placed, less the address it asks for.
  uint64_t bias = 0;
  bool haveBias = false;
  for (int i = 0; i < header.e_phnum && !haveBias; ++i)
    if (programHeaders[i].p_type == PT_LOAD && programHeaders[i].p_offset == 0) {
      bias = start - (uint64_t(programHeaders[i].p_vaddr) & ~uint64_t(4095));
      haveBias = true;
    }
  if (!haveBias)
    return 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    const ElfW(Phdr) &note = programHeaders[i];
    if (note.p_type != PT_NOTE)
      continue;
    const size_t size = std::min<size_t>(note.p_filesz, sizeof noteBuffer);
    if (!readOwnMemory(bias + note.p_vaddr, noteBuffer, size))
      continue;
    size_t p = 0;
    while (p + 12 <= size) {
      uint32_t nameSize, descSize, type;
      std::memcpy(&nameSize, noteBuffer + p, 4);
      std::memcpy(&descSize, noteBuffer + p + 4, 4);
      std::memcpy(&type, noteBuffer + p + 8, 4);
      const size_t nameAt = p + 12;
      const size_t descAt = nameAt + ((size_t(nameSize) + 3) & ~size_t(3));
      const size_t next = descAt + ((size_t(descSize) + 3) & ~size_t(3));
      if (nameSize > size || descSize > size || next > size || next <= p)
        break;
      if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(noteBuffer + nameAt, "GNU", 4) == 0 &&
          descSize > 0 && at + 2 * descSize + 1 < capacity) {
        static const char hex[] = "0123456789abcdef";
        for (size_t k = 0; k < descSize; ++k) {
          to[at++] = hex[noteBuffer[descAt + k] >> 4];
          to[at++] = hex[noteBuffer[descAt + k] & 15];
        }
        to[at] = 0;
        return at;
      }
      p = next;
    }
  }
  return 0;
}

// The build ids of the objects of the map, a line "<start> <build id>" (hex)
// for each mapping that holds an object's headers.
size_t collectBuildIds(const char *map, size_t size, char *to, size_t capacity)
{
  size_t at = 0;
  const char *p = map;
  const char *end = map + size;
  while (p < end) {
    const char *line = p;
    const uint64_t start = parseHex(p, end);
    while (p < end && *p != '\n')
      ++p;
    // "start-end perms offset dev inode path": the offset is the third word.
    const char *q = line;
    int word = 0;
    while (q < p && word < 2) {
      if (*q == ' ')
        ++word;
      ++q;
    }
    const uint64_t offset = parseHex(q, p);
    if (offset == 0 && line < p && *(p - 1) != ' ' && std::memchr(line, '/', size_t(p - line))) {
      const size_t lineAt = at;
      at = appendHex(to, at, capacity, start);
      at = appendText(to, at, capacity, " ");
      const size_t idAt = appendBuildId(start, to, at, capacity);
      if (idAt == 0 || idAt + 2 > capacity) {
        at = lineAt;
        to[at] = 0;
      } else {
        at = appendText(to, idAt, capacity, "\n");
      }
    }
    if (p < end)
      ++p;
  }
  return at;
}

uint32_t hostMachine()
{
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__aarch64__)
  return EM_AARCH64;
#elif defined(__arm__)
  return EM_ARM;
#elif defined(__i386__)
  return EM_386;
#else
  return EM_NONE;
#endif
}

void snapshotSignalHandler(int, siginfo_t *, void *context)
{
  const long self = syscall(SYS_gettid);
  if (crashingThread == 0 || crashingThread == self || __atomic_load_n(&snapshotThread, __ATOMIC_SEQ_CST) != self)
    return;
  registersOf(static_cast<const ucontext_t *>(context), snapshotRegisters, snapshotCount);
  __atomic_store_n(&snapshotTaken, 1, __ATOMIC_SEQ_CST);
  // The stack stays as it is until the process ends.
  for (;;)
    pause();
}

uint64_t nanosecondsNow()
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// The registers and stack of each thread of the process but the crashing
// one, a thread-register record (its address the thread id) followed by the
// thread's stack record; a thread that does not answer within 200 ms (the
// signal blocked, or the thread ending) is left out.
bool writeOtherThreads(int fd, const char *map, size_t mapSize)
{
  const long self = syscall(SYS_gettid);
  const int task = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (task < 0)
    return true;
  bool ok = true;
  int written = 0;
  for (;;) {
    const long n = syscall(SYS_getdents64, task, taskBuffer, sizeof taskBuffer);
    if (n <= 0)
      break;
    for (long at = 0; at < n && ok;) {
      const struct dirent64 *entry = reinterpret_cast<const struct dirent64 *>(taskBuffer + at);
      at += entry->d_reclen;
      long tid = 0;
      const char *p = entry->d_name;
      if (*p < '0' || *p > '9')
        continue;
      for (; *p >= '0' && *p <= '9'; ++p)
        tid = tid * 10 + (*p - '0');
      if (tid == self || written >= CrashDumpFormat::maxThreads)
        continue;
      __atomic_store_n(&snapshotTaken, 0, __ATOMIC_SEQ_CST);
      __atomic_store_n(&snapshotThread, tid, __ATOMIC_SEQ_CST);
      if (syscall(SYS_tgkill, getpid(), tid, snapshotSignal) != 0)
        continue;
      const uint64_t until = nanosecondsNow() + 200000000u;
      while (!__atomic_load_n(&snapshotTaken, __ATOMIC_SEQ_CST) && nanosecondsNow() < until) {
        struct timespec pause = {0, 100000};
        nanosleep(&pause, nullptr);
      }
      const bool taken = __atomic_load_n(&snapshotTaken, __ATOMIC_SEQ_CST);
      __atomic_store_n(&snapshotThread, 0, __ATOMIC_SEQ_CST);
      if (!taken)
        continue;
      ++written;
      uint64_t stackFrom = 0, stackTo = 0;
      stackRange(map, mapSize, snapshotRegisters[1], stackFrom, stackTo, 1u << 20);
      ok = writeRecord(fd, CrashDumpFormat::ThreadRegisters, snapshotRegisters, snapshotCount * sizeof(uint64_t),
                       uint64_t(tid)) &&
           writeRecord(fd, CrashDumpFormat::ThreadStack, reinterpret_cast<const void *>(uintptr_t(stackFrom)),
                       stackTo - stackFrom, stackFrom);
    }
    if (!ok)
      break;
  }
  ::close(task);
  return ok;
}

// Writes the dump of the crash to dumpPathBuffer's file; false when it
// could not be written whole.
bool writeDump(int signal, siginfo_t *info, void *contextPointer)
{
  const CrashHandlerData *data = activeData;
  size_t at = appendText(dumpPathBuffer, 0, sizeof dumpPathBuffer, data->dumpDirectoryText);
  at = appendText(dumpPathBuffer, at, sizeof dumpPathBuffer, "/");
  appendDumpName(dumpPathBuffer, at, sizeof dumpPathBuffer);
  const int fd = ::open(dumpPathBuffer, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;

  CrashDumpFormat::Header header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.magic, CrashDumpFormat::magic, sizeof header.magic);
  header.version = CrashDumpFormat::version;
  header.machine = hostMachine();
  header.signal = signal;
  header.code = info ? info->si_code : 0;
  header.faultAddress = info ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
  header.processId = int32_t(getpid());
  header.threadId = int32_t(syscall(SYS_gettid));
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  header.time = uint64_t(now.tv_sec);

  uint64_t registers[64];
  size_t registerCount = 0;
  registersOf(static_cast<const ucontext_t *>(contextPointer), registers, registerCount);

  size_t mapSize = 0;
  const int mapFd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (mapFd >= 0) {
    for (;;) {
      const ssize_t n = ::read(mapFd, objectMapBuffer + mapSize, sizeof objectMapBuffer - mapSize);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      mapSize += size_t(n);
    }
    ::close(mapFd);
  }
  uint64_t stackFrom = 0, stackTo = 0;
  // The crashed thread's stack whole, up to what a reader takes: a runaway
  // recursion's depth is then known (only the used part is ever saved).
  stackRange(objectMapBuffer, mapSize, registers[1], stackFrom, stackTo, CrashDumpFormat::maxStackBytes);

  bool ok = writeAll(fd, &header, sizeof header) &&
            writeRecord(fd, CrashDumpFormat::Registers, registers, registerCount * sizeof(uint64_t), 0);
  // The kernel copies the stack for write() and reports a page it cannot
  // read as EFAULT, so a broken stack cannot fault the handler.
  if (ok && stackTo > stackFrom)
    ok = writeRecord(fd, CrashDumpFormat::Stack, reinterpret_cast<const void *>(uintptr_t(stackFrom)),
                     stackTo - stackFrom, stackFrom);
  ok = ok && writeOtherThreads(fd, objectMapBuffer, mapSize);
  ok = ok && writeRecord(fd, CrashDumpFormat::ObjectMap, objectMapBuffer, mapSize, 0) &&
       writeRecord(fd, CrashDumpFormat::BuildIds, buildIdBuffer,
                   collectBuildIds(objectMapBuffer, mapSize, buildIdBuffer, sizeof buildIdBuffer), 0) &&
       writeRecord(fd, CrashDumpFormat::End, nullptr, 0, 0);
  ok = ::close(fd) == 0 && ok;
  return ok;
}

void handOnToDefault(int signal, siginfo_t *info)
{
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // A fault the processor raised comes again when the handler returns;
  // one that was sent (abort(), kill) has to be sent again.
  if (!info || info->si_code <= 0) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signal);
  }
}

// Ends the process by the system call itself: a call the compiler knows
// never returns, _exit() among them, may be wrapped (a sanitizer's runtime
// first looks up the thread's stack through the allocator), and a lock
// another, stopped thread holds is never given back. Not marked noreturn
// for that reason.
void endProcess(int status)
{
  syscall(SYS_exit_group, long(status));
}

void crashSignalHandler(int signal, siginfo_t *info, void *context)
{
  const long self = syscall(SYS_gettid);
  long expected = 0;
  if (activeData && !__atomic_compare_exchange_n(&crashingThread, &expected, self, false, __ATOMIC_SEQ_CST,
                                                 __ATOMIC_SEQ_CST)) {
    // A second thread crashing meanwhile waits for the first to end the
    // process; the handler faulting in its own thread gives up.
    if (expected != self)
      for (;;)
        pause();
  }
  if (!activeData || expected != 0) {
    handOnToDefault(signal, info);
    return;
  }
  const bool written = writeDump(signal, info, context);
  if (!written || activeData->doNotReport) {
    handOnToDefault(signal, info);
    return;
  }
  if (activeData->reportProgramText) {
    // The other threads are stopped wherever the snapshot found them, maybe
    // holding the allocator's or the C library's locks: the report program
    // is started by the bare system calls, as fork() would first take those
    // locks (its fork handlers) and could wait for ever.
    const long child = syscall(SYS_clone, long(SIGCHLD), 0L, 0L, 0L, 0L);
    if (child == 0) {
      char *const arguments[] = {activeData->reportProgramText, dumpPathBuffer, nullptr};
      syscall(SYS_execve, activeData->reportProgramText, arguments, environ);
      endProcess(127);
    }
  }
  endProcess(1);
}

void installSignalHandlers()
{
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  snapshotSignal = SIGRTMAX - 3;
  {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = snapshotSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    sigaction(snapshotSignal, &action, nullptr);
  }
  for (int signal : crashSignals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = crashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int other : crashSignals)
      sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

// The alternate signal stack of a thread the program started: the crash
// handler runs on it when the thread has run out of its own stack.  It is
// given back, and the thread's previous one restored, when the thread ends
// (also by pthread_exit or cancellation, which unwind through here).
class ThreadAlternateStack
{
public:
  ThreadAlternateStack()
  {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_ = sizeof alternateStack + page;
    void *mapping = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                         -1, 0);
    if (mapping == MAP_FAILED)
      return;
    // A guard page below it: a handler that overruns faults instead of
    // writing over whatever lies there.
    mprotect(mapping, page, PROT_NONE);
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = static_cast<char *>(mapping) + page;
    stack.ss_size = sizeof alternateStack;
    if (sigaltstack(&stack, &previous_) != 0) {
      munmap(mapping, size_);
      return;
    }
    mapping_ = mapping;
  }
  ~ThreadAlternateStack()
  {
    if (!mapping_)
      return;
    stack_t off;
    std::memset(&off, 0, sizeof off);
    off.ss_flags = SS_DISABLE;
    sigaltstack((previous_.ss_flags & SS_DISABLE) ? &off : &previous_, nullptr);
    munmap(mapping_, size_);
  }
  ThreadAlternateStack(const ThreadAlternateStack &) = delete;
  ThreadAlternateStack &operator=(const ThreadAlternateStack &) = delete;

private:
  void *mapping_ = nullptr;
  size_t size_ = 0;
  stack_t previous_{};
};

struct ThreadStart
{
  void *(*routine)(void *);
  void *argument;
};

} // namespace

// Outside the unnamed namespace: a debugger names the frame by this name.
static void *crashHandlerThreadStart(void *given)
{
  const ThreadStart start = *static_cast<ThreadStart *>(given);
  delete static_cast<ThreadStart *>(given);
  ThreadAlternateStack stack;
  return start.routine(start.argument);
}

namespace {

using ThreadCreate = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

ThreadCreate nextThreadCreate()
{
  static const ThreadCreate next = reinterpret_cast<ThreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

} // namespace

// Every thread of a program that has the crash handler, whoever starts it
// (std::thread, QThread, a library's own threads), starts here and gets its
// alternate signal stack before its own function runs: the handler may be
// installed after the thread started, and a thread that overflows its stack
// can only be handled on a stack of its own.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t *thread,
                                                                    const pthread_attr_t *attributes,
                                                                    void *(*routine)(void *), void *argument)
{
  const ThreadCreate next = nextThreadCreate();
  if (!next)
    return EAGAIN;
  auto *start = new (std::nothrow) ThreadStart{routine, argument};
  if (!start)
    return EAGAIN;
  const int result = next(thread, attributes, crashHandlerThreadStart, start);
  if (result != 0)
    delete start;
  return result;
}

CrashHandler::CrashHandler(int, char **, const char *, const QDir &dumpDirectory, const QString &reportProgram,
                           bool doNotReport)
    : data_(new CrashHandlerData)
{
  data_->doNotReport = doNotReport;
  data_->dumpDirectory = dumpDirectory;
  data_->dumpDirectoryText = copyText(dumpDirectory.absolutePath());
  data_->reportProgramText = reportProgram.isEmpty() ? nullptr : copyText(reportProgram);
  activeData = data_;
  installSignalHandlers();
}

CrashHandler::~CrashHandler()
{
  if (activeData == data_)
    activeData = nullptr;
  delete[] data_->dumpDirectoryText;
  delete[] data_->reportProgramText;
  delete data_;
}

QString crashDumpDirectory()
{
  const QString fromEnvironment = qEnvironmentVariable("MORVALEN_ROOT_USER_DIR");
  const QString root = !fromEnvironment.isEmpty() ? fromEnvironment : homeDotDirectory(QString::fromUtf8(companyName()));
  return root + QLatin1Char('/') + QString::fromUtf8(productName()) + QStringLiteral("/v") +
         QString::number(majorVersion()) + QStringLiteral("/dumps");
}

void removeOldCrashDumps()
{
  removeOldCrashDumps(crashDumpDirectory());
}

void removeOldCrashDumps(const QString &directory)
{
  QDir dir(directory);
  QFileInfoList dumps = dir.entryInfoList(QStringList() << QStringLiteral("*.dmp"), QDir::Files | QDir::Hidden);
  std::stable_sort(dumps.begin(), dumps.end(), [](const QFileInfo &a, const QFileInfo &b) {
    return a.lastModified() < b.lastModified();
  });
  qint64 total = 0;
  for (const QFileInfo &dump : dumps)
    total += dump.size();
  const QDate today = QDate::currentDate();
  for (const QFileInfo &dump : dumps) {
    if (!dump.isFile() || dump.isSymLink())
      continue;
    const QDate date = dump.lastModified().date();
    const bool old = date.daysTo(today) > 14 || date > today;
    if (total > 16777216 || old) {
      if (QFile::remove(dump.absoluteFilePath()))
        total -= dump.size();
    }
  }
}

CrashHandler *installCrashHandlerIn(const QString &dumpDirectory, const QString &reportProgram, bool doNotReport)
{
  createDirectoryPath(dumpDirectory);
  return new CrashHandler(0, nullptr, nullptr, QDir(dumpDirectory), reportProgram, doNotReport);
}

void installCrashHandler(int, char **, bool doNotReport, bool withReportProgram)
{
  static CrashHandler *handler = nullptr;
  if (handler)
    return;
  const QString program =
      withReportProgram ? installDirectory() + QStringLiteral("/bin/faultpost") : QString();
  handler = installCrashHandlerIn(crashDumpDirectory(), program, doNotReport);
}
