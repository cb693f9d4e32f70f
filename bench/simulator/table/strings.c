/* String handling with newlib: building, copying, searching, comparing
   and tokenising lines of text. */
#include <string.h>

#include "table_common.h"

static char text[8192], copy[8192], line[128];
static const char *const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                                    "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};

int main(void)
{
  uint32_t sum = 0, seed = 7;
  for (int round = 0; round < ROUNDS; ++round) {
    text[0] = 0;
    size_t length = 0;
    while (length < sizeof text - 64) {
      seed = seed * 1664525u + 1013904223u;
      const char *w = words[seed >> 28];
      const size_t n = strlen(w);
      memcpy(text + length, w, n);
      length += n;
      text[length++] = (seed >> 20) % 7 == 0 ? '\n' : ' ';
      text[length] = 0;
    }
    strcpy(copy, text);
    memmove(copy + 1, copy, length / 2);
    uint32_t found = 0;
    for (const char *p = text; (p = strstr(p, "echo")) != 0; ++p)
      ++found;
    for (const char *p = text; (p = strchr(p, '\n')) != 0; ++p) {
      const char *end = strchr(p + 1, '\n');
      const size_t n = end ? (size_t)(end - p - 1) : strlen(p + 1);
      if (n < sizeof line) {
        memcpy(line, p + 1, n);
        line[n] = 0;
        char *save = 0;
        for (char *t = strtok_r(line, " ", &save); t; t = strtok_r(0, " ", &save))
          sum = mix(sum, (uint32_t)strcmp(t, "lima") + (uint32_t)strlen(t));
      }
    }
    sum = mix(mix(sum, found), (uint32_t)memcmp(text, copy, length));
  }
  finish(sum);
}
