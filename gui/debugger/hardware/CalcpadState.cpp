/*
 * Interprets calculator words against a stack of raw 64-bit words, whose meaning is settled by
 * mode and width at the time of use. process tries a word as a command first and as a number only
 * after that; the operations take their operands with pop and put the result back with push.
 * Errors travel as a thrown CalcpadError, which processLine catches to restore the copy it took
 * before the line. Changing mode or width converts nothing on the stack, it only changes how the
 * words are read.
 */
#include "CalcpadState.h"

#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
[[noreturn]] void fail(const QString &message)
{
  throw CalcpadError{message};
}

uint32_t singleBits(float f)
{
  // memcpy takes over the bit pattern without breaking the aliasing rules: 1.0f gives 0x3F800000.
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float singleOf(uint32_t b)
{
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

uint64_t doubleBits(double d)
{
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

double doubleOf(uint64_t b)
{
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}
}

uint64_t CalcpadState::pop()
{
  if (stack.isEmpty())
    fail(QStringLiteral("Not enough inputs"));
  return stack.takeFirst();
}

uint64_t CalcpadState::floating(double v) const
{
  // Any width other than 32 is treated as 64, so the callers here check the width first.
  return width == 32 ? uint64_t(singleBits(float(v))) : doubleBits(v);
}

double CalcpadState::floatingValue(uint64_t bits) const
{
  return width == 32 ? double(singleOf(uint32_t(bits))) : doubleOf(bits);
}

void CalcpadState::needFloatingMode() const
{
  // The tax words call this before they pop, so a wrong mode leaves the stack untouched.
  if (mode != 1 || (width != 32 && width != 64))
    fail(QStringLiteral("Bad mode"));
}

void CalcpadState::floatingUnary(double (*f)(double))
{
  // Depends on the width alone, so sin also works in hexadecimal mode, taking the word as a
  // floating-point bit pattern.
  if (width != 32 && width != 64)
    fail(QStringLiteral("Bad width for floating operation"));
  const uint64_t v = pop();
  push(floating(f(floatingValue(v))));
}

void CalcpadState::binary(char op)
{
  // The top word is the right operand: 7 2 - pops b = 2, then a = 7, and pushes 5.
  const uint64_t b = pop();
  const uint64_t a = pop();
  if (mode == 1) {
    if (width != 32 && width != 64)
      fail(QStringLiteral("Bad mode"));
    const double x = floatingValue(a), y = floatingValue(b);
    double r = 0;
    switch (op) {
    case '+':
      r = x + y;
      break;
    case '-':
      r = x - y;
      break;
    case '*':
      r = x * y;
      break;
    default:
      r = x / y;
    }
    // Single precision works in single precision.
    push(width == 32 ? uint64_t(singleBits(op == '+'   ? float(x) + float(y)
                                           : op == '-' ? float(x) - float(y)
                                           : op == '*' ? float(x) * float(y)
                                                       : float(x) / float(y)))
                     : floating(r));
    return;
  }
  // Unsigned 64-bit arithmetic wraps around: 1 2 - gives FFFFFFFFFFFFFFFF in hexadecimal.
  switch (op) {
  case '+':
    push(a + b);
    break;
  case '-':
    push(a - b);
    break;
  case '*':
    push(a * b);
    break;
  default:
    // The "/" word refuses a zero integer divisor before it calls, so this test only keeps the
    // division itself defined.
    push(b ? a / b : 0);
  }
}

void CalcpadState::process(const QString &input)
{
  // Commands match in any letter case, while input keeps the typed spelling for the messages.
  const QString w = input.toLower();
  clearConsole = false;
  auto constant = [this](double v) {
    if (width != 32 && width != 64)
      fail(QStringLiteral("Bad width for floating constant"));
    push(floating(v));
  };
  if (w == QLatin1String(":nodisp"))
    displayShown = false;
  else if (w == QLatin1String(":disp"))
    displayShown = true;
  else if (w == QLatin1String(":flt"))
    mode = 1;
  else if (w == QLatin1String(":hex"))
    mode = 16;
  else if (w == QLatin1String(":dec"))
    mode = 10;
  else if (w == QLatin1String(":bin"))
    mode = 2;
  else if (w == QLatin1String(":64"))
    width = 64;
  else if (w == QLatin1String(":32"))
    width = 32;
  else if (w == QLatin1String(":16"))
    width = 16;
  else if (w == QLatin1String(":8"))
    width = 8;
  else if (w == QLatin1String("ac"))
    stack.clear();
  else if (w == QLatin1String("drop")) {
    // drop on an empty stack does nothing, where a bare pop would throw.
    if (!stack.isEmpty())
      pop();
  } else if (w == QLatin1String("new")) {
    clearConsole = true;
    stack.clear();
  } else if (w == QLatin1String("cls"))
    clearConsole = true;
  else if (w == QLatin1String("neg") || w == QLatin1String("chs"))
    push(uint64_t(0) - pop());
  else if (w == QLatin1String("not"))
    push(~pop());
  else if (w == QLatin1String("sin"))
    floatingUnary([](double x) { return std::sin(x); });
  else if (w == QLatin1String("cos"))
    floatingUnary([](double x) { return std::cos(x); });
  else if (w == QLatin1String("tan"))
    floatingUnary([](double x) { return std::tan(x); });
  else if (w == QLatin1String("asin"))
    floatingUnary([](double x) { return std::asin(x); });
  else if (w == QLatin1String("acos"))
    floatingUnary([](double x) { return std::acos(x); });
  else if (w == QLatin1String("atan"))
    floatingUnary([](double x) { return std::atan(x); });
  else if (w == QLatin1String("sinh"))
    floatingUnary([](double x) { return std::sinh(x); });
  else if (w == QLatin1String("cosh"))
    floatingUnary([](double x) { return std::cosh(x); });
  else if (w == QLatin1String("tanh"))
    floatingUnary([](double x) { return std::tanh(x); });
  else if (w == QLatin1String("exp"))
    floatingUnary([](double x) { return std::exp(x); });
  else if (w == QLatin1String("log"))
    floatingUnary([](double x) { return std::log10(x); });
  else if (w == QLatin1String("ln"))
    floatingUnary([](double x) { return std::log(x); });
  else if (w == QLatin1String("pi"))
    constant(3.141592653589793);
  else if (w == QLatin1String("+inf") || w == QLatin1String("inf"))
    constant(std::numeric_limits<double>::infinity());
  else if (w == QLatin1String("-inf"))
    constant(-std::numeric_limits<double>::infinity());
  else if (w == QLatin1String("dup") || w == QLatin1String("enter")) {
    // Popping, rather than looking at the top, makes an empty stack fail with the usual message.
    const uint64_t v = pop();
    push(v);
    push(v);
  } else if (w == QLatin1String("x") || w == QLatin1String("swap")) {
    // a was on top; pushing it back first leaves it below b.
    const uint64_t a = pop();
    const uint64_t b = pop();
    push(a);
    push(b);
  } else if (w == QLatin1String("+") || w == QLatin1String("-") || w == QLatin1String("*"))
    binary(char(w[0].unicode()));
  else if (w == QLatin1String("/")) {
    // The divisor is looked at without being popped, so both operands stay on the stack when this
    // fails. Mode 1 is let through because floating-point division by zero gives an infinity or
    // NaN, and an empty stack is left for pop to report.
    if (mode != 1 && !stack.isEmpty() && stack.first() == 0)
      fail(QStringLiteral("Division by zero"));
    binary('/');
  } else if (w == QLatin1String("mod")) {
    // The top word divides the one below it: in decimal mode 17 5 mod gives 2.
    const uint64_t divisor = pop();
    const uint64_t dividend = pop();
    if (divisor == 0)
      fail(QStringLiteral("Division by zero"));
    push(dividend % divisor);
  } else if (w == QLatin1String("and") || w == QLatin1String("&"))
    push(pop() & pop());
  else if (w == QLatin1String("or") || w == QLatin1String("|"))
    push(pop() | pop());
  else if (w == QLatin1String("xor") || w == QLatin1String("^"))
    push(pop() ^ pop());
  else if (w == QLatin1String("^2") || w == QLatin1String("^3")) {
    const int power = w == QLatin1String("^2") ? 2 : 3;
    const uint64_t v = pop();
    if (mode == 1) {
      if (width != 32 && width != 64)
        fail(QStringLiteral("Bad mode"));
      // Computed in double precision, then rounded once by floating at width 32.
      const double x = floatingValue(v);
      push(floating(power == 2 ? x * x : x * x * x));
    } else {
      push(power == 2 ? v * v : v * v * v);
    }
  } else if (w == QLatin1String("=tax")) {
    needFloatingMode();
    // The rate is a fraction kept as a double outside the stack, so it outlasts a change of width;
    // 0.2 =tax sets 20 percent.
    taxRate = floatingValue(pop());
  } else if (w == QLatin1String("tax")) {
    needFloatingMode();
    // The rate goes on the stack as the right operand of binary. At 0.175, 200 tax gives 35, 200
    // +tax gives 235 and 235 -tax gives 200 again, apart from rounding.
    push(floating(taxRate));
    binary('*');
  } else if (w == QLatin1String("+tax")) {
    needFloatingMode();
    push(floating(taxRate + 1));
    binary('*');
  } else if (w == QLatin1String("-tax")) {
    needFloatingMode();
    push(floating(taxRate + 1));
    binary('/');
  } else {
    bool ok = false;
    // A prefix fixes the base whatever the mode. The size tests keep a bare prefix out: a lone $
    // falls through to the last branches and ends as a bad command.
    if (w.size() > 1 && w.startsWith(QLatin1Char('$'))) {
      const uint64_t v = w.mid(1).toULongLong(&ok, 16);
      if (!ok)
        fail(QStringLiteral("Bad hex '%1'").arg(input));
      push(v);
    } else if (w.size() > 2 && w.startsWith(QLatin1String("0x"))) {
      const uint64_t v = w.mid(2).toULongLong(&ok, 16);
      if (!ok)
        fail(QStringLiteral("Bad hex '%1'").arg(input));
      push(v);
    } else if (w.size() > 1 && w.startsWith(QLatin1Char('%'))) {
      const uint64_t v = w.mid(1).toULongLong(&ok, 2);
      if (!ok)
        fail(QStringLiteral("Bad binary '%1'").arg(input));
      push(v);
    } else if (w.size() > 1 && w.startsWith(QLatin1Char('#'))) {
      const uint64_t v = w.mid(1).toULongLong(&ok, 10);
      if (!ok)
        fail(QStringLiteral("Bad decimal '%1'").arg(input));
      push(v);
    } else if (!w.isEmpty() && w[0].isDigit() && w.contains(QLatin1Char('.')) && (width == 32 || width == 64)) {
      // A leading digit and a point make a floating value in every mode, given a width that can
      // hold one: 1.5 at width 32 pushes 0x3FC00000.
      const double d = w.toDouble(&ok);
      if (!ok)
        fail(QStringLiteral("Bad decimal '%1'").arg(input));
      push(floating(d));
    } else if (mode == 1 && (width == 32 || width == 64)) {
      const double d = w.toDouble(&ok);
      if (!ok)
        fail(QStringLiteral("Bad command '%1'").arg(input));
      push(floating(d));
    } else {
      // mode doubles as the number base, except that floating mode, which gets here only at widths
      // 8 and 16, reads decimal. In hexadecimal mode 10 pushes 16, but ac was already taken as a
      // command, so that number has to be typed as $ac.
      const uint64_t v = w.toULongLong(&ok, mode == 1 ? 10 : mode);
      if (!ok)
        fail(QStringLiteral("Bad command '%1'").arg(input));
      push(v);
    }
  }
}

QString CalcpadState::processLine(const QString &line)
{
  // The copy makes a line all or nothing: in decimal mode 5 0 / pushes both numbers, fails, and
  // leaves neither.
  const CalcpadState before = *this;
  for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    try {
      process(word);
    } catch (const CalcpadError &e) {
      // before may still hold the clear request of an earlier line that ended in cls. Carrying the
      // current flag over the restore keeps the window from clearing again.
      const bool clear = clearConsole;
      *this = before;
      clearConsole = clear;
      return e.message;
    }
  }
  return QString();
}

QString CalcpadState::text(uint64_t word) const
{
  // The same word reads differently by mode: 0x3F800000 shows as 1 in floating mode at width 32
  // and as 3F800000 in hexadecimal.
  if (mode == 1 && width == 32)
    return QString::number(double(singleOf(uint32_t(word))), 'g', 7);
  if (mode == 1 && width == 64)
    return QString::number(doubleOf(word), 'g', 13);
  const int base = mode == 1 ? 10 : mode;
  return QString::number(word, base).toUpper();
}
