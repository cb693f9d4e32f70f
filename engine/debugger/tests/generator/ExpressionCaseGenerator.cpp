// Writes random integer expressions in the debug expression language that are
// also valid C++ with the same meaning for 64-bit signed and unsigned
// integers, one table row per expression: { "text", (long long)(text) }.  The
// host compiler then computes the reference value of every row when the table
// is compiled into the test.  Constants are long long (suffix L or LL) or
// unsigned long long (a U suffix in any of C's spellings, or a hexadecimal or
// octal constant of 2^63 and above), so that the usual arithmetic conversions
// between signed and unsigned operands are exercised.  Expressions whose C
// value would be undefined (signed overflow, division by zero, shifts out of
// range) are never written.
//
// usage: ExpressionCaseGenerator <seed> <count> <output file>
//        ExpressionCaseGenerator --listed <differences file> <output file>
// The second form writes the expressions of the list of intended differences
// (expression, tab, reason) as a source file of the table listedCases, so
// that the host compiler gives their C values too.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
enum CType { LongLong, ULongLong, Int, Bool };

struct Node {
  std::string text;
  long long value;
  CType ctype;
  bool engineBoolean;
  int precedence;  // 100 primary, 90 unary, else the binary level 0 to 9
  // A result of && or || after an unsigned left operand: the engine gives an
  // unsigned 0 or 1 there, C an int (a listed difference), so such a node is
  // only used where its truth alone counts.
  bool unsignedTruth = false;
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
    // A third of the constants are unsigned; a few of those are written
    // without a suffix, as a hexadecimal or octal constant of 2^63 and above.
    const bool isUnsigned = random.chance(33);
    uint64_t v;
    int kind = random.below(100);
    if (kind < 50)
      v = uint64_t(random.below(17));
    else if (kind < 75)
      v = uint64_t(random.below(1001));
    else if (kind < 90)
      v = random.next() % (1ULL << 40);
    else
      v = isUnsigned ? random.next() : random.next() >> 1;
    static const char *const signedSuffixes[] = {"LL", "ll", "L", "l"};
    static const char *const unsignedSuffixes[] = {"ULL", "ull", "uLL", "Ull", "LLU", "llu", "LLu",
                                                   "llU", "UL", "ul", "uL",  "Ul",  "LU",  "lu"};
    const char *suffix = isUnsigned ? unsignedSuffixes[random.below(14)] : signedSuffixes[random.below(4)];
    if (isUnsigned && v >> 63 && random.chance(30))
      suffix = "";
    char buffer[96];
    int form = random.below(20);
    if ((form < 11 || v == 0) && *suffix)
      std::snprintf(buffer, sizeof buffer, "%llu%s", (unsigned long long)v, suffix);
    else if (form < 16 || (v == 0 && !*suffix))
      std::snprintf(buffer, sizeof buffer, "%s%llx%s", random.chance(20) ? "0X" : "0x", (unsigned long long)v, suffix);
    else if (form < 18 || v >= 1024)
      std::snprintf(buffer, sizeof buffer, "0%llo%s", (unsigned long long)v, suffix);
    else {
      std::string bits;
      for (uint64_t b = v; b; b >>= 1)
        bits.insert(bits.begin(), char('0' + (b & 1)));
      std::snprintf(buffer, sizeof buffer, "%s%s%s", random.chance(30) ? "0B" : "0b", bits.c_str(), suffix);
    }
    return Node{buffer, (long long)v, isUnsigned ? ULongLong : LongLong, false, 100};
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
    const int which = random.below(4);
    if (operand.unsignedTruth && which != 2)
      return false;
    switch (which) {
    case 0:  // negation; an unsigned value wraps
      if (operand.ctype == LongLong && operand.value == LLONG_MIN)
        return false;
      if ((operand.ctype == Int || operand.ctype == Bool) && operand.value == INT_MIN)
        return false;
      out = Node{"-" + inner, (long long)(0 - (unsigned long long)operand.value),
                 operand.ctype == Bool ? Int : operand.ctype, false, 90};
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
    // Near the leaves a third of the operators are comparisons, so that
    // their int results meet 64-bit operands above them.
    const int operatorCount = int(sizeof operators / sizeof operators[0]);
    const Operator &op = depth == 1 && random.chance(33) ? operators[7 + random.below(6)]
                                                         : operators[random.below(operatorCount)];
    std::string name = op.text;
    bool shift = name == "<<" || name == ">>";
    bool logical = name == "&&" || name == "||";
    Node left, right;
    make(depth - 1, left);
    make(depth - 1, right);
    // A comparison's result is an int in arithmetic, bitwise operations
    // and comparisons, and takes the usual conversions beside 64-bit
    // operands: ((1<2) + (1<2)) + 4294967296 is 4294967298.
    if ((left.unsignedTruth || right.unsignedTruth) && !logical)
      return false;
    const bool wide = left.ctype == LongLong || left.ctype == ULongLong;
    if (shift && (!wide || left.engineBoolean || right.engineBoolean))
      return false;

    long long a = left.value, b = right.value, r = 0;
    // The usual arithmetic conversions: unsigned long long when either side
    // is (the other converted modulo 2^64), else long long when either side
    // is, else int.
    const bool isUnsigned = left.ctype == ULongLong || right.ctype == ULongLong;
    const unsigned long long ua = (unsigned long long)a, ub = (unsigned long long)b;
    bool narrow = !isUnsigned && left.ctype != LongLong && right.ctype != LongLong;
    CType type = isUnsigned ? ULongLong : narrow ? Int : LongLong;
    auto fits = [narrow](long long v) { return !narrow || (v >= INT_MIN && v <= INT_MAX); };
    bool comparison = op.level == 5 || op.level == 6;
    auto compare = [&](int less, int equal, int greater) {
      const bool lt = isUnsigned ? ua < ub : a < b;
      const bool eq = isUnsigned ? ua == ub : a == b;
      return (long long)(lt ? less : eq ? equal : greater);
    };
    if (isUnsigned && !shift && op.level >= 8) {
      // Unsigned arithmetic wraps; only a zero divisor is undefined.
      if (name == "+")
        r = (long long)(ua + ub);
      else if (name == "-")
        r = (long long)(ua - ub);
      else if (name == "*")
        r = (long long)(ua * ub);
      else if (ub == 0)
        return false;
      else
        r = (long long)(name == "/" ? ua / ub : ua % ub);
    } else if (name == "+") {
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
      // The count may be of either kind; the result has the left's type.
      if (right.ctype == ULongLong ? ub >= 64 : (b < 0 || b >= 64))
        return false;
      type = left.ctype;
      if (left.ctype == ULongLong) {
        r = (long long)(name == "<<" ? ua << b : ua >> b);
      } else if (name == "<<") {
        if (a < 0 || a > (LLONG_MAX >> b))
          return false;
        r = a << b;
      } else {
        r = a >> b;
      }
    } else if (name == "<") {
      r = compare(1, 0, 0);
    } else if (name == "<=") {
      r = compare(1, 1, 0);
    } else if (name == ">") {
      r = compare(0, 0, 1);
    } else if (name == ">=") {
      r = compare(0, 1, 1);
    } else if (name == "==") {
      r = compare(0, 1, 0);
    } else if (name == "!=") {
      r = compare(1, 0, 1);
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
    // Two booleans give a boolean in the bitwise operations; a boolean
    // beside an integer becomes an int.
    const bool bitwise = op.level >= 2 && op.level <= 4;
    bool engineBoolean = comparison || (bitwise && left.engineBoolean && right.engineBoolean);

    bool extra = random.chance(10);
    std::string text = wrap(left, extra || left.precedence < op.level) + " " + name + " " +
                       wrap(right, extra || right.precedence <= op.level);
    out = Node{text, r, type, engineBoolean, op.level};
    out.unsignedTruth = logical && (left.ctype == ULongLong || left.unsignedTruth);
    return true;
  }

  Random random;
};

}  // namespace

// A C string literal of the text.
std::string quoted(const std::string &text)
{
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

// The expressions of the list of intended differences as a table compiled by
// the host compiler.  The constructs in it are ones C reads otherwise (or the
// engine refuses), so the compiler's warnings about them are not wanted here.
int writeListed(const char *listPath, const char *outputPath)
{
  FILE *list = std::fopen(listPath, "r");
  if (!list) {
    std::fprintf(stderr, "error: cannot read %s\n", listPath);
    return 1;
  }
  FILE *out = std::fopen(outputPath, "w");
  if (!out) {
    std::fclose(list);
    std::fprintf(stderr, "error: cannot write %s\n", outputPath);
    return 1;
  }
  std::fprintf(out, "// Generated by ExpressionCaseGenerator --listed from %s; do not edit.\n", listPath);
  std::fprintf(out, "struct ListedCase {\n  const char *text;\n  long long reference;\n};\n");
  std::fprintf(out, "extern const ListedCase listedCases[];\nextern const int listedCaseCount;\n");
  std::fprintf(out, "const ListedCase listedCases[] = {\n");
  char line[4096];
  int count = 0;
  while (std::fgets(line, sizeof line, list)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    if (text.empty() || text[0] == '#')
      continue;
    const size_t tab = text.find('\t');
    if (tab == std::string::npos || tab == 0)
      continue;
    const std::string expression = text.substr(0, tab);
    std::fprintf(out, "  {%s, static_cast<long long>(%s)},\n", quoted(expression).c_str(), expression.c_str());
    ++count;
  }
  std::fprintf(out, "  {nullptr, 0}\n};\nconst int listedCaseCount = %d;\n", count);
  std::fclose(list);
  return std::fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
  if (argc == 4 && std::strcmp(argv[1], "--listed") == 0)
    return writeListed(argv[2], argv[3]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <seed> <count> <output file>\n       %s --listed <list> <output file>\n",
                 argv[0], argv[0]);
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
