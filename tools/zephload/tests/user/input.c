/* Reads its standard input as a C program does: numbers and words with
   scanf, the rest character by character to the end of file, with the
   output of the C library's streams and of printf in between.  Built for
   the host as well, whose output it must equal. */
#include <stdio.h>

int main(void)
{
  int n = 0, r;
  char word[32];
  fputs("G ", stdout);
  printf("H\n");
  fputs("prompt> ", stdout);
  r = scanf("%d", &n);
  printf("scanf %d n=%d\n", r, n);
  r = scanf("%31s", word);
  printf("scanf %d word=%s\n", r, r == 1 ? word : "");
  int c, count = 0, lines = 0;
  while ((c = getchar()) != EOF) {
    ++count;
    lines += c == '\n';
  }
  printf("rest %d characters %d lines, then the end of file\n", count, lines);
  r = scanf("%d", &n);
  printf("scanf after the end %d\n", r);
  return 0;
}
