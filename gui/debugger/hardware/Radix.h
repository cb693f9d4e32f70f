#pragma once
// A row that can show its value in another radix: 16 hexadecimal, 10
// decimal, 11 unsigned decimal, 8 octal, 2 binary, 1 character.

class Radix
{
public:
  virtual ~Radix() = default;
  virtual void setRadix(int radix) = 0;
  int radix() const { return radix_; }

protected:
  int radix_ = 16;
};
