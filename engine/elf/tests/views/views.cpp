/* Containers of the C++ library and small structures, listed through the
   type views in views.xml.  The program brings the few system calls the
   library's heap needs. */
#include <list>
#include <map>
#include <string>
#include <vector>
#include <cstddef>
#include <cerrno>

extern "C" {
static unsigned char arena[24 * 1024];
static size_t used;
void *_sbrk(ptrdiff_t n)
{
  // A negative n wraps in the unsigned sum, so shrinking works as well. A sum past 24576 leaves
  // used alone and reports ENOMEM with the (void *)-1 that callers of sbrk test for.
  if (used + n > sizeof arena) { errno = ENOMEM; return (void *)-1; }
  void *p = arena + used;
  used += n;
  return p;
}
void _exit(int) { for (;;) {} }
int _kill(int, int) { return -1; }
int _getpid(void) { return 1; }
// Claims that the whole buffer went out, so the library sees no error; the text is dropped.
int _write(int, const char *, int n) { return n; }
int _read(int, char *, int) { return 0; }
int _close(int) { return -1; }
int _lseek(int, int, int) { return 0; }
int _isatty(int) { return 1; }
struct stat;
void *__dso_handle = 0;
int getentropy(void *, size_t) { return -1; }
// No unwinding tables: exceptions are not used.
char __exidx_start[1], __exidx_end[1];
int _fstat(int, struct stat *) { return -1; }
}

// Volatile, so that each store to it survives optimisation and leaves a place to stop.
volatile int rig_sink;

struct celsius
{
  int tenths;
};

struct int_pair
{
  int first, second;
};

struct raw_pair
{
  unsigned char bytes[8];
};

struct plain
{
  int kept;
};

typedef std::vector<int> int_vector;

struct base_counter
{
  int offset_by;
};

// A member function reaches its members through "this".
struct counter : base_counter
{
  int count;
  static int instances;
  __attribute__((noinline)) int bump(int by)
  {
    // With count 40, offset_by 1 and by 1 this makes 42, and with instances 2 the call returns 44.
    count += by + offset_by;
    rig_sink = count; /* stop: member */
    return count + instances;
  }
};

int counter::instances = 2;

__attribute__((noinline)) int show(std::string &name, std::vector<int> &numbers, std::list<int> &items,
                                   std::map<int, int> &squares)
{
  // For the containers of rig_main: 8 + 5 + 3 + 5 = 21.
  int total = int(name.size() + numbers.size() + items.size() + squares.size());
  rig_sink = total;
  return total;
}

// Keeps the variables in memory at every optimisation.
__attribute__((noinline)) int use(int_vector &more, std::string &empty, std::vector<int> &none, celsius &warm,
                                  raw_pair &raw, plain &kept, int_pair &pair)
{
  int bytes = 0;
  for (unsigned char b : raw.bytes)
    bytes += b;
  // For the values of rig_main: 2 + 215 + 3 + 9 + 5 + 6 = 240.
  return int(more.size() + empty.size() + none.size()) + warm.tenths + bytes + kept.kept + pair.first + pair.second;
}

extern "C" int rig_main(void)
{
  std::string name("morvalen");
  std::vector<int> numbers = {3, 1, 4, 1, 5};
  std::list<int> items = {10, 20, 30};
  std::map<int, int> squares;
  // The keys come out as 3, 6, 2, 5, 1, all distinct, so five entries stay; the map walks them as
  // 1, 2, 3, 5, 6 with the values 25, 9, 1, 16, 4.
  for (int i = 1; i <= 5; ++i)
    squares[i * 3 % 7] = i * i;
  int_vector more = {7, 8};
  std::string empty;
  std::vector<int> none;
  celsius warm = {215};
  raw_pair raw = {{1, 0, 0, 0, 2, 0, 0, 0}};
  plain kept = {9};
  int_pair pair = {5, 6};
  counter tally;
  tally.offset_by = 1;
  tally.count = 40;
  int total = show(name, numbers, items, squares) + use(more, empty, none, warm, raw, kept, pair);
  // 261 so far; use adds 240 again and bump 44, which makes 545.
  total += use(more, empty, none, warm, raw, kept, pair) + tally.bump(1);
  rig_sink = total; /* stop: views */
  return total;
}
