/* The program the reference runs stop in: variables of every kind C has,
   in functions called a few levels deep.  A comment "stop: NAME" marks a
   line the runs break at. */
#include <stddef.h>

typedef enum { RED = 1, GREEN = 2, BLUE = -3 } colour_t;
typedef unsigned short word_t;
typedef const double real_t;
typedef int (*binary_fn)(int, int);

struct point
{
  int x, y;
};

struct node
{
  int value;
  struct node *next;
};

struct flags
{
  unsigned int low : 3;
  unsigned int mid : 7;
  signed int high : 5;
  unsigned char tail;
};

union word
{
  unsigned int whole;
  unsigned short halves[2];
  unsigned char bytes[4];
};

struct shape
{
  colour_t colour;
  union
  {
    struct point centre;
    int corner[2];
  };
  struct
  {
    word_t width, height;
  } size;
  const char *label;
  struct point *origin;
  binary_fn combine;
  float scale;
  double area;
  long long serial;
  char tag[6];
  int grid[2][3];
};

double g_double = -2.718281828459045;
float g_float = 1.5f;
real_t g_real = 6.02214076e23;
long long g_long_long = -81985529216486896LL;
unsigned long long g_ulong_long = 0x8877665544332211ULL;
signed char g_char = -5;
unsigned char g_uchar = 250;
short g_short = -12345;
unsigned short g_ushort = 54321;
int g_int = -100000;
unsigned int g_uint = 0xDEADBEEFu;
_Bool g_bool = 1;
colour_t g_colour = BLUE;
const char *g_text = "text";
char g_name[8] = "rig";
struct node g_ring = {7, &g_ring};
struct flags g_flags = {5, 99, -7, 0xAB};
union word g_word = {0x11223344u};
int g_matrix[2][3] = {{1, 2, 3}, {4, 5, 6}};
volatile int g_volatile = 42;
const int g_const = 17;
struct point g_origin = {-1, 2};
struct shape g_shape;
struct point *g_path[3] = {&g_origin, 0, &g_origin};
int g_zeroed;
static int s_file_static = 99;
volatile int rig_sink;

__attribute__((noinline)) static int add(int a, int b)
{
  return a + b;
}

__attribute__((noinline)) static int mul(int a, int b)
{
  return a * b;
}

__attribute__((noinline)) int leaf(int depth, const struct point *p, struct shape *s)
{
  static int calls = 3;
  int local = depth * 3 + p->x;
  calls += local;
  s->serial += calls;
  rig_sink = local; /* stop: leaf */
  return local + calls;
}

__attribute__((noinline)) int blocks(int n, register int r)
{
  int total = n;
  {
    int inner = n * 2;
    total += inner;
    {
      int total = inner + r; /* stop: nested */
      rig_sink = total;
    }
    for (int i = 0; i < n; ++i) {
      int step = i * r;
      total += step;
    }
  }
  rig_sink = total; /* stop: blocks-end */
  return total;
}

__attribute__((noinline)) double floats(float f, double d, long long big)
{
  double sum = f + d;
  long long twice = big * 2;
  unsigned long long mask = ~0ULL >> 3;
  rig_sink = (int)sum; /* stop: floats */
  return sum + (double)(twice & (long long)mask);
}

__attribute__((noinline)) int walk(struct node *list, int limit)
{
  int count = 0;
  for (struct node *n = list; n && count < limit; n = n->next)
    count += n->value;
  rig_sink = count; /* stop: walk */
  return count;
}

__attribute__((noinline)) int middle(int depth, struct shape *s)
{
  struct point p = {depth, depth + 1};
  int r = leaf(depth + 1, &p, s);
  s->centre = p;
  return r + s->combine(depth, r);
}

int rig_main(void)
{
  struct shape local_shape = {GREEN, {{3, 4}}, {10, 20}, "square", &g_origin, mul, 0.5f, 12.25, 1LL << 40,
                              "abcde", {{1, 2, 3}, {4, 5, 6}}};
  struct node chain[3] = {{1, &chain[1]}, {2, &chain[2]}, {3, 0}};
  union word w;
  struct flags f = {2, 64, -3, 'z'};
  char buffer[16] = "hello, rig";
  colour_t c = RED;
  binary_fn fn = add;
  w.whole = 0xCAFEF00Du;
  g_shape = local_shape;
  g_shape.combine = add;
  g_zeroed = s_file_static;
  int result = middle(2, &local_shape);
  result += blocks(3, result & 7);
  result += (int)floats(g_float, g_double, g_long_long);
  result += walk(chain, 10);
  result += fn(w.bytes[0], f.mid) + buffer[1] + c + g_word.halves[1] + g_flags.high + g_path[2]->x;
  rig_sink = result; /* stop: main-end */
  return result;
}
