// Writes random integer expressions in the debug expression language that are
// also valid C++ with the same meaning for 64-bit signed integers, one table
// row per expression: { "text", (long long)(text) }.  The host compiler then
// computes the reference value of every row when the table is compiled into
// the test.  Expressions whose C value would be undefined (overflow, division
// by zero, shifts out of range) are never written.
//
// usage: ExpressionCaseGenerator <seed> <count> <output file>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A small, portable generator so that a seed gives the same cases on every
// host and standard library.
struct Random {
  uint64_t state;
  uint64_t next()
  {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int below(int n) { return int(next() % uint64_t(n)); }
  bool chance(int percent) { return below(100) < percent; }
};

// How C++ types the value, and whether the debugger's engine keeps it as a
// boolean (comparisons and "!" give booleans there, not int).
enum CType { LongLong, Int, Bool };

struct Node {
  std::string text;
  long long value;
  CType ctype;
  bool engineBoolean;
  int precedence;  // 100 primary, 90 unary, else the binary level 0 to 9
};

struct Operator {
  const char *text;
  int level;
};

const Operator operators[] = {
  {"*", 9},  {"/", 9},  {"%", 9},  {"+", 8},  {"-", 8},  {"<<", 7}, {">>", 7},  {"<", 6},   {"<=", 6},
  {">", 6},  {">=", 6}, {"==", 5}, {"!=", 5}, {"&", 4},  {"^", 3},  {"|", 2},   {"&&", 1},  {"||", 0},
};

class Generator
{
public:
  explicit Generator(uint64_t seed) { random.state = seed ? seed : 1; }

  bool make(int depth, Node &out)
  {
    for (int attempt = 0; attempt < 50; ++attempt)
      if (tryMake(depth, out))
        return true;
    out = literal();
    return true;
  }

private:
  Node literal()
  {
    long long v;
    int kind = random.below(100);
    if (kind < 50)
      v = random.below(17);
    else if (kind < 75)
      v = random.below(1001);
    else if (kind < 90)
      v = (long long)(random.next() % (1ULL << 40));
    else
      v = (long long)(random.next() >> 1);
    char buffer[64];
    int form = random.below(10);
    if (form < 6 || v == 0)
      std::snprintf(buffer, sizeof buffer, "%lldLL", v);
    else if (form < 9)
      std::snprintf(buffer, sizeof buffer, "0x%llxLL", v);
    else
      std::snprintf(buffer, sizeof buffer, "0%lloLL", v);
    return Node{buffer, v, LongLong, false, 100};
  }

  static std::string wrap(const Node &n, bool parenthesize)
  {
    return parenthesize ? "(" + n.text + ")" : n.text;
  }

  bool tryMake(int depth, Node &out)
  {
    if (depth <= 0 || random.chance(20)) {
      out = literal();
      return true;
    }
    if (random.chance(15))
      return unary(depth, out);
    return binary(depth, out);
  }

  bool unary(int depth, Node &out)
  {
    Node operand;
    make(depth - 1, operand);
    bool literalOperand = operand.precedence == 100 && operand.text[0] != '(';
    std::string inner = literalOperand ? operand.text : "(" + operand.text + ")";
    switch (random.below(4)) {
    case 0:  // negation
      if (operand.ctype == LongLong && operand.value == LLONG_MIN)
        return false;
      if (operand.ctype != LongLong && operand.value == INT_MIN)
        return false;
      out = Node{"-" + inner, -operand.value, operand.ctype == Bool ? Int : operand.ctype, false, 90};
      return true;
    case 1:  // complement: the engine has no complement of booleans
      if (operand.engineBoolean)
        return false;
      out = Node{"~" + inner, ~operand.value, operand.ctype == Bool ? Int : operand.ctype, false, 90};
      return true;
    case 2:
      out = Node{"!" + inner, operand.value == 0 ? 1 : 0, Bool, true, 90};
      return true;
    default:
      out = Node{"+" + inner, operand.value, operand.ctype == Bool ? Int : operand.ctype,
                 operand.engineBoolean, 90};
      return true;
    }
  }

  bool binary(int depth, Node &out)
  {
    const Operator &op = operators[random.below(int(sizeof operators / sizeof operators[0]))];
    std::string name = op.text;
    bool shift = name == "<<" || name == ">>";
    bool logical = name == "&&" || name == "||";
    Node left, right;
    make(depth - 1, left);
    make(depth - 1, right);
    // A boolean on the left of arithmetic stays a boolean in the engine; a
    // few such cases are kept on purpose (they sit in the list of intended
    // differences), most are drawn again.
    if (left.engineBoolean && !logical && !random.chance(4))
      return false;
    if (shift && (left.ctype != LongLong || left.engineBoolean || right.engineBoolean))
      return false;

    long long a = left.value, b = right.value, r = 0;
    // C++ arithmetic happens in int when neither side is long long.
    bool narrow = left.ctype != LongLong && right.ctype != LongLong;
    CType type = narrow ? Int : LongLong;
    auto fits = [narrow](long long v) { return !narrow || (v >= INT_MIN && v <= INT_MAX); };
    bool comparison = op.level == 5 || op.level == 6;
    if (name == "+") {
      if (__builtin_add_overflow(a, b, &r) || !fits(r))
        return false;
    } else if (name == "-") {
      if (__builtin_sub_overflow(a, b, &r) || !fits(r))
        return false;
    } else if (name == "*") {
      if (__builtin_mul_overflow(a, b, &r) || !fits(r))
        return false;
    } else if (name == "/" || name == "%") {
      if (b == 0 || (a == LLONG_MIN && b == -1) || (narrow && a == INT_MIN && b == -1))
        return false;
      r = name == "/" ? a / b : a % b;
    } else if (shift) {
      if (b < 0 || b >= 64)
        return false;
      if (name == "<<") {
        if (a < 0 || a > (LLONG_MAX >> b))
          return false;
        r = a << b;
      } else {
        r = a >> b;
      }
    } else if (name == "<") {
      r = a < b;
    } else if (name == "<=") {
      r = a <= b;
    } else if (name == ">") {
      r = a > b;
    } else if (name == ">=") {
      r = a >= b;
    } else if (name == "==") {
      r = a == b;
    } else if (name == "!=") {
      r = a != b;
    } else if (name == "&") {
      r = a & b;
    } else if (name == "^") {
      r = a ^ b;
    } else if (name == "|") {
      r = a | b;
    } else if (name == "&&") {
      r = a && b;
    } else {
      r = a || b;
    }
    if (comparison || logical)
      type = Bool;
    bool engineBoolean = comparison || (!shift && left.engineBoolean);

    bool extra = random.chance(10);
    std::string text = wrap(left, extra || left.precedence < op.level) + " " + name + " " +
                       wrap(right, extra || right.precedence <= op.level);
    out = Node{text, r, type, engineBoolean, op.level};
    return true;
  }

  Random random;
};

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <seed> <count> <output file>\n", argv[0]);
    return 2;
  }
  uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  int count = std::atoi(argv[2]);
  FILE *out = std::fopen(argv[3], "w");
  if (!out) {
    std::fprintf(stderr, "error: cannot write %s\n", argv[3]);
    return 1;
  }
  std::fprintf(out, "// Generated by ExpressionCaseGenerator %s %s; do not edit.\n", argv[1], argv[2]);
  Generator generator(seed);
  for (int i = 0; i < count; ++i) {
    Node node;
    generator.make(2 + i % 5, node);
    std::fprintf(out, "{\"%s\", static_cast<long long>(%s)},\n", node.text.c_str(), node.text.c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
