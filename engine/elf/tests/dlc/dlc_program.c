/* A small program loaded into a DLC region and called by symbol. */
int counter = 5;
const char greeting[] = "DLC greeting";
int scratch[8];

int add(int a, int b, int c, int d)
{
  return a + b + c + d;
}

int bump(void)
{
  scratch[0] = counter;
  return ++counter;
}
