/* Functions that optimisation copies under other names: each is called
   with a constant argument, which link-time optimisation folds into a copy
   (walk.constprop.0, total.constprop.0).  A debugger finds them through
   their debugging information, by the names in the source. */
#include <stdio.h>

struct node {
  int value;
  struct node *next;
};

static struct node second = {2, 0};
static struct node first = {1, &second};
struct node *head = &first;
int table[5] = {10, 20, 30, 40, 50};
volatile int sink;

__attribute__((noinline)) int walk(struct node *p, int depth)
{
  int sum = 0;
  while (p) {
    sum += p->value * depth;
    p = p->next;
  }
  sink = sum;
  return sum;
}

__attribute__((noinline)) int total(const int *p, int n)
{
  int sum = 0;
  for (int i = 0; i < n; ++i)
    sum += p[i];
  sink = sum;
  return sum;
}

int main(int argc, char **argv)
{
  (void)argc;
  (void)argv;
  printf("%d\n", walk(head, 4));
  printf("%d\n", total(table, 5));
  return 0;
}
