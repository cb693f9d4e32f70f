/* The moved test program: absolute addresses of code, constants and data
   in every form the compiler and the linker make (literal pools, tables
   of function pointers, initialised pointers in .data), so a program run
   away from where it was linked prints the same only when every one of
   them was moved. */
#include <stdio.h>
#include <stdlib.h>

static int twice(int x)
{
  return 2 * x;
}

static int square(int x)
{
  return x * x;
}

int (*const operations[2])(int) = {twice, square};
const int table[4] = {10, 20, 30, 40};
const char *greeting = "hello";
int counter = 3;

int scale(int value)
{
  counter += 1;
  return operations[value & 1](value) + table[value & 3];
}

int main(int argc, char **argv)
{
  printf("argc %d %s\n", argc, greeting);
  int sum = 0;
  for (int i = 0; i < 10; ++i)
    sum += scale(i);
  printf("sum %d counter %d\n", sum, counter);
  exit(sum % 7);
}
