/* Host files: written, read back, renamed and removed in the directory
   given as the first argument. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
  for (int i = 0; i < argc; ++i)
    printf("argv[%d] = %s\n", i, argv[i]);
  if (argc < 2)
    return 1;
  char a[200], b[200], c[200];
  snprintf(a, sizeof a, "%s/a.txt", argv[1]);
  snprintf(b, sizeof b, "%s/b.txt", argv[1]);
  snprintf(c, sizeof c, "%s/c.txt", argv[1]);

  FILE *f = fopen(a, "w");
  if (!f)
    return 2;
  const char text[] = "hello files\n";
  printf("fwrite %d\n", (int)fwrite(text, 1, strlen(text), f));
  fprintf(f, "%d\n", 42);
  fclose(f);

  f = fopen(a, "r");
  if (!f)
    return 4;
  fseek(f, 6, SEEK_SET);
  printf("ftell %ld\n", ftell(f));
  char got[16] = {0};
  printf("fread %d [%s]\n", (int)fread(got, 1, 5, f), got);
  fseek(f, 0, SEEK_END);
  printf("length %ld\n", ftell(f));
  fclose(f);

  printf("rename %d\n", rename(a, b));
  f = fopen(c, "w");
  fputs("temporary", f);
  fclose(f);
  printf("remove %d\n", remove(c));
  printf("open missing %s\n", fopen(a, "r") ? "yes" : "no");
  return 3;
}
