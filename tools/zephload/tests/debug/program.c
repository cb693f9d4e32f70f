/* The program the debugger tests stop, step and inspect: globals of the
   usual kinds, a call chain three deep with arguments and locals.  The
   tests find lines by the marker comments. */
struct point {
  int x;
  int y;
};

int counter = 3;
unsigned int mask = 0xF0u;
struct point origin = {1, -2};
int table[4] = {10, 20, 30, 40};
const char *greeting = "hello";
float ratio = 1.5f;
char letter = 'A';
int sink;

__attribute__((noinline)) int scale(int value, int factor)
{
  int product = value * factor; /* scale-body */
  return product + 1;           /* scale-return */
}

__attribute__((noinline)) int accumulate(int n)
{
  int total = 0; /* accumulate-start */
  for (int i = 0; i < n; ++i)
    total += scale(table[i], counter); /* accumulate-call */
  return total;                        /* accumulate-return */
}

int main(void)
{
  int result = accumulate(4); /* main-call */
  counter = result;           /* main-store */
  /* Every global is used, so that no link drops one. */
  sink = origin.y + (int)mask + letter + greeting[0];
  {
    volatile float copy = ratio;
    (void)copy;
  }
  for (;;)
    ;
}
