// Times parsing and evaluating debug expressions of 20 operators, the size of
// a long watch or breakpoint condition, and prints the time of one parse and
// evaluation beside the goal of 10 microseconds.  Each figure is the best of
// ten rounds, so that other work on the machine does not count against it.
//
// usage: bench_expressions [iterations per round]

#include "Expression.h"
#include "ParserException.h"
#include "SimpleExpressionParser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Sample {
  const char *name;
  const char *text;
};

// Each has 20 binary or unary operators.
const Sample samples[] = {
  {"address arithmetic", "0x20000000 + (4 * 1024) - 16 + (3 << 2) + (1 << 8) - 0x40 + 12 * 4 + 7 - 3 + 0x100 * 2 - 1 + 2 + 3 + 4 + 5 + 6 + 7"},
  {"bit masks", "((0xDEADBEEF >> 4) & 0xFFF) | (1 << 31) ^ ~0x55 & (0x0F0F << 3) | (7 & 3) ^ (0x80 >> 2) | 0b1010 & 0x3C ^ 0x11 | 1"},
  {"condition", "(3 > 2) && (10 <= 0x10) || !(5 == 6) && (7 != 8) || (1 < 2) && (4 >= 4) || 9 > 3 && 2 < 5 || 0"},
  {"mixed", "-(12 / 5) + 17 % 4 * 3 - (100 - 99) * (8 >> 1) + (2 + 3) * (4 - 1) / 5 + 1.5 * 4 - 2"},
};

double nowMicroseconds()
{
  using namespace std::chrono;
  return double(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

const int Rounds = 10;

// The best time of one call of body, in microseconds.
template <typename Body> double bestTime(long iterations, Body body)
{
  double best = 1e300;
  for (int round = 0; round < Rounds; ++round) {
    double start = nowMicroseconds();
    for (long i = 0; i < iterations; ++i)
      body();
    double each = (nowMicroseconds() - start) / double(iterations);
    if (each < best)
      best = each;
  }
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  long iterations = argc > 1 ? std::atol(argv[1]) : 20000;
  if (iterations <= 0)
    iterations = 20000;
  SimpleExpressionParser parser;
  std::printf("%-20s %14s %14s %14s   %s\n", "expression", "parse+eval us", "parse us", "eval us", "goal");
  double worst = 0;
  for (const Sample &sample : samples) {
    QString text = QString::fromLatin1(sample.text);
    volatile int64_t sink = 0;
    try {
      // Warm up, and check that the expression evaluates.
      sink = sink + parser.evaluate(text).toInt64();

      double whole = bestTime(iterations, [&] { sink = sink + parser.evaluate(text).toInt64(); });
      double parseOnly = bestTime(iterations, [&] {
        std::unique_ptr<Expression> tree(parser.parse(text));
        sink = sink + (tree ? 1 : 0);
      });
      std::unique_ptr<Expression> tree(parser.parse(text));
      double evaluateOnly = bestTime(iterations, [&] { sink = sink + tree->evaluate().toInt64(); });

      if (whole > worst)
        worst = whole;
      std::printf("%-20s %14.3f %14.3f %14.3f   < 10 us\n", sample.name, whole, parseOnly, evaluateOnly);
    } catch (const ParserException &e) {
      std::printf("error: %s\n", e.detailedText().toLocal8Bit().constData());
      return 1;
    }
  }
  std::printf("worst parse+eval: %.3f us (goal: well under 10 us) -> %s\n", worst, worst < 10.0 ? "met" : "MISSED");
  return 0;
}
