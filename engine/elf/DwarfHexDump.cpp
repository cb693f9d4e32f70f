/*
 * Formats a block of bytes line by line in a local buffer, padding past the end so that the text
 * column stays aligned.
 */
#include "DwarfHexDump.h"

#include <cstdio>

void printHexLines(int count, const unsigned char *data)
{
  for (int line = 0; line <= count / 16; ++line) {
    // 48 + 2 + 16 characters and the terminator take 67.
    char text[80];
    int n = 0;
    for (int i = 0; i < 16; ++i) {
      const int k = line * 16 + i;
      n += k < count ? snprintf(text + n, sizeof text - size_t(n), " %02X", data[k])
                     : snprintf(text + n, sizeof text - size_t(n), "   ");
    }
    text[n++] = ' ';
    text[n++] = ' ';
    for (int i = 0; i < 16; ++i) {
      const int k = line * 16 + i;
      text[n++] = k < count ? (data[k] >= 0x20 && data[k] < 0x7F ? char(data[k]) : '.') : ' ';
    }
    text[n] = 0;
    puts(text);
  }
}
