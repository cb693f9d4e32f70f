/* The small program of the disassembly benchmark: a few lines of C with
   formatted output, linked with newlib and its debug information, so that
   the file is mostly what the libraries bring (about 0.4 MB). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
  char text[64];
  snprintf(text, sizeof text, "%d %f", argc, argc * 1.5);
  printf("%s\n", text);
  return (int)strtol(text, 0, 10) + (int)strlen(argv[0]);
}
