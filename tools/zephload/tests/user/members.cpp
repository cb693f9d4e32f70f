/* C++ member functions, defined outside their classes, that a debugger
   names by their qualified names (geo::Vec::dot); the symbol table has
   them only by their mangled names. */
#include <stdio.h>

namespace geo {
struct Vec {
  int x, y;
  int dot(const Vec &o) const;
  static int scaled(int v, int k);
};

int Vec::dot(const Vec &o) const
{
  int r = x * o.x + y * o.y;
  return r;
}

int Vec::scaled(int v, int k)
{
  return v * k;
}
} // namespace geo

int main(int, char **)
{
  geo::Vec a{3, 4}, b{5, -6};
  printf("%d %d\n", a.dot(b), geo::Vec::scaled(6, 7));
  return 0;
}
