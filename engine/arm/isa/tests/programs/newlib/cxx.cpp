// C++: exceptions through several frames, the standard containers and
// algorithms, virtual calls and static constructors.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Throws exceptions through nested frames, then exercises containers, algorithms, virtual calls
// and std::function, printing each result. Objects at namespace scope are set up before main: the
// counter has a constant initialiser, so it is already 0 when the constructor of early raises it
// to 1. Guards add their letter to a shared string as they are destroyed, which is how main can
// show the unwinding order.
int constructed = 0;
struct Counter
{
  Counter() { ++constructed; }
};
Counter early;

std::string order;

struct Guard
{
  char name;
  explicit Guard(char n) : name(n) {}
  // Unwinding destroys the deepest guard first, so after thrower(0) the string reads "edcba".
  ~Guard() { order += name; }
};

struct Failure : std::runtime_error
{
  int code;
  Failure(const char *what, int c) : std::runtime_error(what), code(c) {}
};

// Recurses from the starting depth to 4, with one guard per frame, and throws there with code 40.
// From a start of 0 the additions after the recursive calls are never reached, because each call
// leaves by the exception.
int thrower(int depth)
{
  Guard g(char('a' + depth));
  if (depth == 4)
    throw Failure("deep", depth * 10);
  return thrower(depth + 1) + 1;
}

struct Shape
{
  // Being virtual, this lets unique_ptr<Shape> destroy a Square or Triangle through the base
  // pointer.
  virtual ~Shape() = default;
  virtual double area() const = 0;
  virtual const char *name() const = 0;
};
struct Square : Shape
{
  double side;
  explicit Square(double s) : side(s) {}
  double area() const override { return side * side; }
  const char *name() const override { return "square"; }
};
struct Triangle : Shape
{
  double base, height;
  Triangle(double b, double h) : base(b), height(h) {}
  double area() const override { return base * height / 2; }
  const char *name() const override { return "triangle"; }
};

} // namespace

int main()
{
  std::printf("static constructors %d\n", constructed);
  try {
    thrower(0);
  } catch (const Failure &f) {
    std::printf("caught %s code %d unwound %s\n", f.what(), f.code, order.c_str());
  }
  try {
    try {
      throw std::out_of_range("inner");
    } catch (const std::logic_error &e) {
      std::printf("logic_error %s\n", e.what());
      // A bare throw passes on the same exception object, so the outer handler still prints
      // "inner".
      throw;
    }
  } catch (const std::exception &e) {
    std::printf("rethrown %s\n", e.what());
  }
  try {
    std::vector<int> v(3);
    (void)v.at(10);
  } catch (const std::out_of_range &) {
    std::printf("vector::at threw\n");
  }
  try {
    throw 42;
  } catch (int value) {
    std::printf("int %d\n", value);
  }
  try {
    // Position 9 lies past the length of 3, so substr throws out_of_range.
    std::string("abc").substr(9);
  } catch (...) {
    std::printf("catch all\n");
  }

  std::vector<int> values;
  unsigned state = 1;
  for (int i = 0; i < 400; ++i) {
    state = state * 1103515245u + 12345u;
    // The shift leaves 16 bits, so the int is not negative and the remainder is 0 to 999.
    values.push_back(int(state >> 16) % 1000);
  }
  std::sort(values.begin(), values.end());
  // unique drops only adjacent duplicates, so the sort must come first. It moves the kept values
  // to the front and erase cuts off the rest.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::printf("unique %u sum %d median %d\n", unsigned(values.size()), std::accumulate(values.begin(), values.end(), 0),
              values[values.size() / 2]);
  std::map<std::string, int> counts;
  const char *words[] = {"alpha", "beta", "gamma", "beta", "alpha", "beta", "delta"};
  for (const char *w : words)
    ++counts[w];
  // A map iterates in key order: alpha=2 beta=3 delta=1 gamma=1.
  for (const auto &entry : counts)
    std::printf("%s=%d ", entry.first.c_str(), entry.second);
  std::printf("\n");
  std::unordered_map<int, int> squares;
  for (int i = 0; i < 100; ++i)
    squares[i] = i * i;
  long total = 0;
  // The iteration order is unspecified here, so only the sum, 328350, is printed and not the
  // entries.
  for (const auto &entry : squares)
    total += entry.second;
  std::printf("unordered %u %ld\n", unsigned(squares.size()), total);
  std::vector<std::unique_ptr<Shape>> shapes;
  shapes.push_back(std::make_unique<Square>(3));
  shapes.push_back(std::make_unique<Triangle>(4, 5));
  for (const auto &s : shapes)
    std::printf("%s %g\n", s->name(), s->area());
  std::function<int(int)> twice = [](int x) { return 2 * x; };
  // to_string writes a double with six decimals, giving "value=42 pi=3.250000" before the
  // reversal.
  std::string text = "value=" + std::to_string(twice(21)) + " pi=" + std::to_string(3.25);
  std::reverse(text.begin(), text.end());
  std::printf("%s\n", text.c_str());
  return 0;
}
