/* The C++ program of the debug session tests: a class derived from a
   base with a virtual function, called through a reference to the base.
   The stop lines carry marker comments. */
namespace geo
{
struct Shape
{
  virtual int area() const { return 0; }
  int id;
};

struct Rect : Shape
{
  int w, h;
  Rect(int w_, int h_) : w(w_), h(h_) { id = 3; }
  int area() const override
  {
    int a = w * h; /* rect-area */
    return a; /* rect-return */
  }
};
} // namespace geo

int result;

__attribute__((noinline)) int measure(const geo::Shape &s) { return s.area(); }

int main()
{
  geo::Rect local(4, 5);
  local.id = 9;
  geo::Rect other(6, 7);
  result = measure(local) + measure(other); /* main-measure */
  for (;;) /* main-end */
    ;
}
