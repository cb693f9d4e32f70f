/* The string and memory functions at every alignment. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "newlib_test.h"

static unsigned hash(const unsigned char *p, size_t n)
{
  unsigned h = 2166136261u;
  for (size_t i = 0; i < n; ++i)
    h = (h ^ p[i]) * 16777619u;
  return h;
}

int main(void)
{
  static unsigned char source[300], target[300];
  uint32_t state = 7;
  for (int i = 0; i < 300; ++i)
    source[i] = (unsigned char)test_random(&state);
  unsigned h = 0;
  for (int from = 0; from < 8; ++from)
    for (int to = 0; to < 8; ++to)
      for (int length = 0; length < 70; length += 3) {
        /* The refill lets the hash show bytes written outside the copy. The furthest copy ends at
           7 + 69 = 76, inside the 100 bytes hashed. */
        memset(target, 0xA5, sizeof target);
        memcpy(target + to, source + from, (size_t)length);
        h = h * 3 + hash(target, 100);
      }
  printf("memcpy %08x\n", h);
  h = 0;
  for (int shift = -9; shift <= 9; ++shift) {
    memcpy(target, source, sizeof target);
    /* Source and destination overlap at each shift, so both copy directions are needed; shift 0
       copies the block onto itself. */
    memmove(target + 20 + shift, target + 20, 150);
    h = h * 5 + hash(target, 200);
  }
  printf("memmove %08x\n", h);
  h = 0;
  for (int offset = 0; offset < 8; ++offset)
    for (int length = 0; length < 40; ++length) {
      memset(target, 0, 64);
      /* The value changes with the length, and the last byte reached is below 7 + 39 = 46 of the
         64 hashed. */
      memset(target + offset, 0x30 + length, (size_t)length);
      h = h * 7 + hash(target, 64);
    }
  printf("memset %08x\n", h);
  char text[64];
  strcpy(text + 1, "The quick brown fox jumps over the lazy dog");
  const char *s = text + 1;
  /* The expected figures are 43, 4, 41, 35, 4 and 18; the last stops at the x of "fox". */
  printf("strlen %u strchr %d strrchr %d strstr %d strspn %u strcspn %u\n", (unsigned)strlen(s),
         (int)(strchr(s, 'q') - s), (int)(strrchr(s, 'o') - s), (int)(strstr(s, "lazy") - s),
         (unsigned)strspn(s, "ehT "), (unsigned)strcspn(s, "xyz"));
  /* memcmp compares unsigned bytes, so 0x80 ranks above 0x01 even where char is signed. */
  printf("compare %d %d %d %d %d\n", strcmp("abc", "abd") < 0, strcmp("b", "a") > 0, strncmp("abcx", "abcy", 3),
         memcmp("\x80", "\x01", 1) > 0, strcasecmp("HeLLo", "hello"));
  char tokens[] = "one, two;;three , four";
  int count = 0;
  /* strtok writes terminators into its argument, hence the array. Runs of delimiters count as one,
     so four tokens come out and none is empty. */
  for (char *t = strtok(tokens, " ,;"); t; t = strtok(0, " ,;"))
    printf("token%d %s\n", count++, t);
  char upper[64];
  size_t i = 0;
  for (; s[i]; ++i)
    upper[i] = (char)toupper((unsigned char)s[i]);
  upper[i] = 0;
  printf("upper %s\n", upper);
  char joined[40] = "left";
  /* Ten characters are appended and then a terminator, giving "left-right-and" of length 14. */
  strncat(joined, "-right-and-more", 10);
  printf("strncat %s %u\n", joined, (unsigned)strlen(joined));
  printf("memchr %d strnlen %u\n", (int)((const char *)memchr(s, 'z', 43) - s), (unsigned)strnlen(s, 10));
  return 0;
}
