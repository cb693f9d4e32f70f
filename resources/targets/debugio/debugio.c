/* Host services for programs run under the debugger: the trap, printf and
   scanf formatted on the host, and the system calls of the C library. */
#include "debugio.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

/* Request codes. */
enum {
  DEBUGIO_OPEN = 6,
  DEBUGIO_CLOSE = 8,
  DEBUGIO_READ_CHAR = 17,
  DEBUGIO_READ_ITEMS = 33,
  DEBUGIO_WRITE_ITEMS = 34,
  DEBUGIO_SEEK = 35,
  DEBUGIO_TELL = 36,
  DEBUGIO_BREAK = 46,
  DEBUGIO_TIME = 47,
  DEBUGIO_PRINT_LIST = 58,
  DEBUGIO_SCAN_LIST = 66,
  DEBUGIO_REMOVE = 78,
  DEBUGIO_RENAME = 79,
  DEBUGIO_ARGUMENTS = 84,
  DEBUGIO_ALIGNED = 0x80,
  DEBUGIO_NO_INPUT_YET = -2
};

/* BKPT 9 (0xBE09 in Thumb state); the debugger advances past it. */
__asm__(".text\n"
        ".align 2\n"
        ".global __do_debug_operation\n"
        ".global __do_debug_operation_bkpt\n"
#if defined(__thumb__)
        ".thumb_func\n"
#endif
        ".type __do_debug_operation, %function\n"
        ".type __do_debug_operation_bkpt, %function\n"
        "__do_debug_operation:\n"
        "__do_debug_operation_bkpt:\n"
#if __ARM_ARCH >= 5
        "  bkpt 9\n"
#elif defined(__thumb__)
        /* Cores before v5 have no BKPT; its encoding still stops the
           simulator, and on hardware the debugger's breakpoint here does. */
        "  .inst.n 0xbe09\n"
#else
        "  .inst 0xe1200079\n"
#endif
        "  bx lr\n"
        ".size __do_debug_operation, . - __do_debug_operation\n"
        ".size __do_debug_operation_bkpt, . - __do_debug_operation_bkpt\n");

int debugio_request(int op, void *arguments)
{
  volatile int block = (int)arguments;
  __do_debug_operation(op, (void *)&block);
  return block;
}

int debugio_word(int op, int value)
{
  volatile int block = value;
  __do_debug_operation(op, (void *)&block);
  return block;
}

/* The C library's own stream output (fputs, fwrite, putc on stdout) waits in
   stdout's buffer, while printf, puts and putchar go to the host at once:
   what is buffered is written before them, so the text keeps its order.  A
   program that never uses the library's streams does not link fflush. */
#pragma weak fflush
static void flush_stdout(void)
{
  if (fflush)
    fflush(stdout);
}

/* The stacked values of a variable argument list. */
static void *stacked(va_list values)
{
  return *(void **)&values;
}

int vprintf(const char *format, va_list values)
{
  volatile struct {
    const char *format;
    void *values;
  } arguments = {format, stacked(values)};
  flush_stdout();
  return debugio_request(DEBUGIO_PRINT_LIST | DEBUGIO_ALIGNED, (void *)&arguments);
}

int printf(const char *format, ...)
{
  va_list values;
  va_start(values, format);
  int count = vprintf(format, values);
  va_end(values);
  return count;
}

int vscanf(const char *format, va_list pointers)
{
  /* A prompt written before the read shows first. */
  flush_stdout();
  for (;;) {
    volatile struct {
      const char *format;
      void *pointers;
    } arguments = {format, stacked(pointers)};
    int count = debugio_request(DEBUGIO_SCAN_LIST | DEBUGIO_ALIGNED, (void *)&arguments);
    if (count != DEBUGIO_NO_INPUT_YET)
      return count;
  }
}

int scanf(const char *format, ...)
{
  va_list pointers;
  va_start(pointers, format);
  int count = vscanf(format, pointers);
  va_end(pointers);
  return count;
}

/* Straight to the terminal, in order with printf. */
int puts(const char *text)
{
  flush_stdout();
  debugio_word(24, (int)text);
  return 1;
}

int putchar(int c)
{
  flush_stdout();
  debugio_word(23, c & 0xff);
  return c & 0xff;
}

int debugio_arguments(void *buffer, int size)
{
  volatile struct {
    void *buffer;
    int size;
  } arguments = {buffer, size};
  return debugio_request(DEBUGIO_ARGUMENTS, (void *)&arguments);
}

void debugio_exit(int status)
{
  for (;;)
    debugio_word(DEBUGIO_BREAK, status);
}

/* The C library's system calls. */

static int items(int op, void *buffer, int size, int count, int handle)
{
  volatile struct {
    void *buffer;
    int size, count, handle;
  } arguments = {buffer, size, count, handle};
  return debugio_request(op, (void *)&arguments);
}

int _write(int fd, const void *data, size_t length)
{
  if (length == 0)
    return 0;
  int written = items(DEBUGIO_WRITE_ITEMS, (void *)data, 1, (int)length, fd);
  if (written < 0) {
    errno = EBADF;
    return -1;
  }
  return written;
}

int _read(int fd, void *data, size_t length)
{
  if (length == 0)
    return 0;
  if (fd == 0) {
    /* The terminal gives what it holds up to the end of a line, in one
       request; 0 at the end of the input. */
    for (;;) {
      int got = items(DEBUGIO_READ_ITEMS, data, 1, length > (1u << 24) ? 1 << 24 : (int)length, 0);
      if (got != DEBUGIO_NO_INPUT_YET)
        return got < 0 ? 0 : got;
    }
  }
  int got = items(DEBUGIO_READ_ITEMS, data, 1, (int)length, fd);
  if (got < 0) {
    errno = EBADF;
    return -1;
  }
  return got;
}

int _open(const char *path, int flags, ...)
{
  const char *mode;
  int access = flags & O_ACCMODE;
  if (flags & O_APPEND)
    mode = access == O_RDWR ? "a+b" : "ab";
  else if (flags & O_TRUNC)
    mode = access == O_RDWR ? "w+b" : "wb";
  else if (access == O_WRONLY)
    mode = (flags & O_CREAT) ? "wb" : "r+b";
  else if (access == O_RDWR)
    mode = "r+b";
  else
    mode = "rb";
  volatile struct {
    const char *path, *mode;
  } arguments = {path, mode};
  int handle = debugio_request(DEBUGIO_OPEN, (void *)&arguments);
  if (handle < 0) {
    errno = ENOENT;
    return -1;
  }
  return handle;
}

int _close(int fd)
{
  if (fd < 3)
    return 0;
  return debugio_word(DEBUGIO_CLOSE, fd) == 0 ? 0 : -1;
}

off_t _lseek(int fd, off_t offset, int whence)
{
  if (fd < 3) {
    errno = ESPIPE;
    return -1;
  }
  volatile struct {
    int handle;
    long offset;
    int origin;
  } seek = {fd, (long)offset, whence};
  if (debugio_request(DEBUGIO_SEEK, (void *)&seek) != 0) {
    errno = EINVAL;
    return -1;
  }
  volatile long position = 0;
  volatile struct {
    int handle;
    volatile long *position;
  } tell = {fd, &position};
  if (debugio_request(DEBUGIO_TELL, (void *)&tell) != 0)
    return -1;
  return (off_t)position;
}

int _fstat(int fd, struct stat *status)
{
  status->st_mode = fd < 3 ? S_IFCHR : S_IFREG;
  status->st_blksize = 0;
  return 0;
}

int _isatty(int fd)
{
  return fd < 3;
}

int _unlink(const char *path)
{
  volatile struct {
    const char *path;
  } arguments = {path};
  return debugio_request(DEBUGIO_REMOVE, (void *)&arguments) == 0 ? 0 : -1;
}

int rename(const char *from, const char *to)
{
  volatile struct {
    const char *from, *to;
  } arguments = {from, to};
  return debugio_request(DEBUGIO_RENAME, (void *)&arguments) == 0 ? 0 : -1;
}

int _gettimeofday(struct timeval *now, void *zone)
{
  (void)zone;
  volatile unsigned seconds = 0;
  debugio_word(DEBUGIO_TIME, (int)&seconds);
  if (now) {
    now->tv_sec = seconds;
    now->tv_usec = 0;
  }
  return 0;
}

clock_t _times(struct tms *buffer)
{
  if (buffer)
    buffer->tms_utime = buffer->tms_stime = buffer->tms_cutime = buffer->tms_cstime = 0;
  return 0;
}

void _exit(int status)
{
  debugio_exit(status);
}

int _kill(int pid, int signal)
{
  (void)pid;
  debugio_exit(128 + signal);
}

int _getpid(void)
{
  return 1;
}

/* The heap runs from the end of the program's data up to the stack. */
extern char end;
void *_sbrk(ptrdiff_t increment)
{
  static char *top = &end;
  uintptr_t stack = (uintptr_t)__builtin_frame_address(0);
  if ((uintptr_t)top + (uintptr_t)increment + 1024 > stack) {
    errno = ENOMEM;
    return (void *)-1;
  }
  char *previous = top;
  top += increment;
  return previous;
}
