/* Console text beyond ASCII: the arguments, a host file named by the first
   one, typed lines read with fgets and echoed with their byte counts, a word
   read with scanf, and one text written a byte per request three ways. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char text[] = "\xc3\xb6\xe2\x82\xac\xf0\x9f\x98\x80"; /* U+00F6 U+20AC U+1F600 */

int main(int argc, char **argv)
{
  for (int i = 1; i < argc; ++i)
    printf("argv[%d] = [%s] %d\n", i, argv[i], (int)strlen(argv[i]));
  char line[256];
  FILE *file = argc > 1 ? fopen(argv[1], "w") : NULL;
  while (fgets(line, sizeof line, stdin) && strcmp(line, ".\n") != 0) {
    size_t length = strlen(line);
    if (length && line[length - 1] == '\n')
      line[--length] = 0;
    printf("[%s] %d\n", line, (int)length);
    if (file)
      fprintf(file, "%s\n", line);
  }
  if (file)
    fclose(file);
  char word[64];
  if (scanf("%63s%*c", word) == 1)
    printf("word [%s] %d\n", word, (int)strlen(word));
  for (const char *p = text; *p; ++p)
    putchar(*p);
  putchar('\n');
  for (const char *p = text; *p; ++p)
    write(1, p, 1);
  write(1, "\n", 1);
  for (const char *p = text; *p; ++p)
    printf("%c", *p);
  printf("\n");
  return 0;
}
