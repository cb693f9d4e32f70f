#pragma once
// The reverse-Polish calculator of the calculator pad: a stack of 64-bit
// words, an entry mode (16 hexadecimal, 10 decimal, 2 binary, 1 floating
// point), a word width (8, 16, 32, 64) and a tax rate.  A floating-point
// value is kept as its bit pattern: single precision in the low 32 bits at
// width 32, double precision at width 64.  process() interprets one word
// and throws its failure as a message text (CalcpadError).

#include <QList>
#include <QString>

#include <cstdint>

struct CalcpadError
{
  QString message;
};

class CalcpadState
{
public:
  int width = 32;
  int mode = 16;
  QList<uint64_t> stack;  // top first
  double taxRate = 0.175;
  bool displayShown = true;

  // What the console is asked to do by the last word.
  bool clearConsole = false;

  void process(const QString &word);
  // Processes the words of a line; on a failure the state is as before the
  // line and the message is returned.
  QString processLine(const QString &line);

  void push(uint64_t v) { stack.prepend(v); }
  uint64_t pop();
  // A floating value at the current width as its bit pattern, and back.
  uint64_t floating(double v) const;
  double floatingValue(uint64_t bits) const;
  // The text of a stack word as the display shows it.
  QString text(uint64_t word) const;

private:
  void binary(char op);
  void floatingUnary(double (*f)(double));
  void needFloatingMode() const;
};
