/* A text in the last bytes of readable memory: "%.4s" of its four bytes
   reads no further than its precision.  With the argument "unterminated",
   "%s" of it finds no NUL before the end of memory, and the program exits
   with 3 when printf says it failed; "unterminated-wide" does the same with
   "%ls" of one wide character there.  On the target the memory ends at
   0x30000100 (the memory map the test gives); on the host a page that
   cannot be read follows the text. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#ifdef __arm__
static char *last_bytes(void)
{
  return (char *)0x300000fc;
}
#else
#include <sys/mman.h>
#include <unistd.h>

static char *last_bytes(void)
{
  long page = sysconf(_SC_PAGESIZE);
  char *p = mmap(0, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED || mprotect(p + page, page, PROT_NONE) != 0)
    return 0;
  return p + page - 4;
}
#endif

int main(int argc, char **argv)
{
  char *text = last_bytes();
  if (!text)
    return 2;
  memcpy(text, "wxyz", 4);
  int n = printf("[%.4s] [%.2s] [%.0s] [%-6.3s]\n", text, text + 2, text, text + 1);
  printf("count %d\n", n);
  if (argc > 1 && strcmp(argv[1], "unterminated") == 0) {
    int failed = printf("%s\n", text);
    printf("printf returned %d\n", failed);
    return failed < 0 ? 3 : 0;
  }
  /* The same with one wide character in the last four bytes. */
  wchar_t *wide = (wchar_t *)text;
  *wide = L'q';
  n = printf("[%.1ls] [%.0ls] [%3.1ls]\n", wide, wide, wide);
  printf("count %d\n", n);
  if (argc > 1 && strcmp(argv[1], "unterminated-wide") == 0) {
    int failed = printf("%ls\n", wide);
    printf("printf returned %d\n", failed);
    return failed < 0 ? 3 : 0;
  }
  return 0;
}
