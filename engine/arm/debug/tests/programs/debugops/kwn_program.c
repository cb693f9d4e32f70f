/* Text both ways through a real-time transfer control block while the
   program runs: a line up, the host's answer down, the answer echoed up;
   then the program waits until the host has taken everything and ends. */
#include <string.h>

#include "debugio.h"

struct kwn_buffer {
  const char *name;
  char *buffer;
  unsigned size;
  volatile unsigned write;
  volatile unsigned read;
  unsigned flags;
};

struct kwn_block {
  char id[16];
  int up_count, down_count;
  struct kwn_buffer up[2];
  struct kwn_buffer down[2];
};

static char up_data[64], down_data[32];

struct kwn_block _DRUVAN_KWN = {
    "_DRUVAN_KWN", 2, 2, {{"Terminal", up_data, sizeof up_data, 0, 0, 0}}, {{"Terminal", down_data, sizeof down_data, 0, 0, 0}}};

static void up(const char *text)
{
  struct kwn_buffer *b = &_DRUVAN_KWN.up[0];
  for (; *text; ++text) {
    unsigned next = (b->write + 1) % b->size;
    while (next == b->read)
      ;
    b->buffer[b->write] = *text;
    b->write = next;
  }
}

/* One line from the host, without its end. */
static void down(char *line, unsigned size)
{
  struct kwn_buffer *b = &_DRUVAN_KWN.down[0];
  unsigned n = 0;
  for (;;) {
    while (b->read == b->write)
      ;
    char c = b->buffer[b->read];
    b->read = (b->read + 1) % b->size;
    if (c == '\n')
      break;
    if (n + 1 < size)
      line[n++] = c;
  }
  line[n] = 0;
}

int main(void)
{
  char line[32];
  up("ready\n");
  down(line, sizeof line);
  up("got [");
  up(line);
  up("]\n");
  while (_DRUVAN_KWN.up[0].read != _DRUVAN_KWN.up[0].write)
    ;
  return (int)strlen(line);
}
