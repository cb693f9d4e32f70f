/* The variables program of the debug session tests: locals, a structure,
   an array and globals that change from stop to stop.  Each stop line
   carries a marker comment. */
struct pair
{
  int f;
  short g;
};

int counter = 5;
unsigned char flags = 0x81;
struct pair shared = {7, -2};
int table[4] = {10, 20, 30, 40};

__attribute__((noinline)) int combine(int a[], struct pair s)
{
  int x = 0;
  x = a[0] + s.f; /* combine-sum */
  x += a[1];
  return x; /* combine-return */
}

__attribute__((noinline)) int twice(int v)
{
  int doubled = v * 2;
  return doubled;
}

int *cursor = &table[1];
const char *label = "vars";

int main(void)
{
  int base = twice(counter); /* main-first */
  int a[3] = {3, 4, 5};
  struct pair s = {11, 12};
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    total += a[i] * s.f; /* main-loop */
    counter += i;
  }
  shared.f = total; /* main-shared */
  total = combine(a, s); /* main-call */
  table[2] = total + base; /* main-table2 */
  table[3] = *cursor + label[0]; /* main-table3 */
  for (;;) /* main-end */
    ;
}
