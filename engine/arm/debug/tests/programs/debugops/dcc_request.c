/* Requests over the ARM9 debug communications channel: the operation and
   the parameter block's address go to the host, then the program serves the
   host's memory accesses in its port-server loop until the host ends it
   (5, answered 1) or reports the program's end (10).  Each command word
   carries its opcode in bits 0-3 and a byte count in bits 4-31; bytes move
   packed into words, least significant byte first.  Linked in place of the
   library's trap; ARM state (the channel is coprocessor 14). */
#include <stdint.h>

static uint32_t dcc_status(void)
{
  uint32_t status;
  __asm__ volatile("mrc p14, 0, %0, c0, c0, 0" : "=r"(status));
  return status;
}

static void dcc_put(uint32_t word)
{
  while (dcc_status() & 2)
    ;
  __asm__ volatile("mcr p14, 0, %0, c1, c0, 0" : : "r"(word));
}

static uint32_t dcc_get(void)
{
  uint32_t word;
  while (!(dcc_status() & 1))
    ;
  __asm__ volatile("mrc p14, 0, %0, c1, c0, 0" : "=r"(word));
  return word;
}

enum { WRITE = 0, READ = 1, TERMINATE = 5, PROGRAM_ENDED = 10, OK = 1, NOT_IMPLEMENTED = -3 };

void libarm_run_dcc_port_server(void)
{
  for (;;) {
    const uint32_t command = dcc_get();
    const uint32_t length = command >> 4;
    switch (command & 15) {
    case WRITE: {
      unsigned char *to = (unsigned char *)dcc_get();
      for (uint32_t i = 0; i < length; i += 4) {
        const uint32_t word = dcc_get();
        for (uint32_t k = 0; k < 4 && i + k < length; ++k)
          to[i + k] = (unsigned char)(word >> (8 * k));
      }
      dcc_put(OK);
      break;
    }
    case READ: {
      const unsigned char *from = (const unsigned char *)dcc_get();
      for (uint32_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (uint32_t k = 0; k < 4 && i + k < length; ++k)
          word |= (uint32_t)from[i + k] << (8 * k);
        dcc_put(word);
      }
      dcc_put(OK);
      break;
    }
    case TERMINATE:
      dcc_put(OK);
      return;
    case PROGRAM_ENDED:
      return;
    default:
      dcc_put((uint32_t)NOT_IMPLEMENTED);
      break;
    }
  }
}

void __do_debug_operation_dcc(int op, void *block)
{
  dcc_put((uint32_t)op);
  dcc_put((uint32_t)block);
  libarm_run_dcc_port_server();
}

void __do_debug_operation(int op, void *block) __attribute__((alias("__do_debug_operation_dcc")));
