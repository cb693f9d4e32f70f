#pragma once

// The formatting engine behind a target program's printf and scanf.  The
// format text comes from the target, the values are fetched one by one from a
// table of callbacks (never from a C variable argument list) and the results
// of a scan are stored back through the same table.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Where formatted characters go: a bounded buffer, a callback, or both.
struct FormatOutput
{
  unsigned length = 0;   // characters produced so far (may pass capacity)
  unsigned capacity = 0;
  char *buffer = nullptr;
  // Called with the character, the context and the current length.
  std::function<void(int, FormatOutput &, unsigned)> callback;

  void push(int c);
};

// Where scanned characters come from: a callback source or a text.
struct ScanInput
{
  enum Kind
  {
    Callback = 0,
    Text = 1
  };
  int kind = Text;
  std::function<int()> read;         // next character or -1
  const char *text = nullptr;        // current position of a text source
  std::function<void(int)> unread;   // gives a character back
  bool lastWasEnd = false;
  bool reachedEnd = false;           // some read found the end
  unsigned consumed = 0;             // characters taken so far

  int next();
  void back(int c);
};

// The value fetches and stores of one formatted request, in table order.
class FormatCallbacks
{
public:
  virtual ~FormatCallbacks() = default;
  virtual int32_t nextInt() = 0;
  virtual int32_t nextLong() = 0;
  virtual int64_t nextLongLong() = 0;
  virtual double nextDouble() = 0;
  virtual uint64_t nextPointer() = 0;
  // Empty for a null pointer.
  virtual std::optional<std::string> nextText() = 0;
  // The next text, of which at most `most` bytes are read (a precision
  // bounds the read, so the text needs no NUL within them); empty for a
  // null pointer.
  virtual std::optional<std::string> nextTextUpTo(unsigned most)
  {
    std::optional<std::string> text = nextText();
    if (text && text->size() > most)
      text->resize(most);
    return text;
  }
  // The size in bytes of the target's wchar_t (2 or 4), as the wide
  // conversions of scanf store their characters.
  virtual int wideCharacterSize() const { return 4; }
  // The next wide text (%ls): its characters up to the first zero one, of
  // which at most `most` are read; empty for a null pointer.  A source of
  // byte texts gives each byte as one character.
  virtual std::optional<std::u32string> nextWideTextUpTo(unsigned most)
  {
    std::optional<std::string> text = nextTextUpTo(most);
    if (!text)
      return std::nullopt;
    std::u32string wide;
    for (unsigned char b : *text)
      wide.push_back(char32_t(b));
    return wide;
  }
  virtual void storeSignedChar(uint64_t address, int64_t value) = 0;
  virtual void storeShort(uint64_t address, int64_t value) = 0;
  virtual void storeInt(uint64_t address, int64_t value) = 0;
  virtual void storeLong(uint64_t address, int64_t value) = 0;
  virtual void storeLongLong(uint64_t address, int64_t value) = 0;
  virtual void storeUnsignedChar(uint64_t address, uint64_t value) = 0;
  virtual void storeUnsignedShort(uint64_t address, uint64_t value) = 0;
  virtual void storeUnsignedInt(uint64_t address, uint64_t value) = 0;
  virtual void storeUnsignedLong(uint64_t address, uint64_t value) = 0;
  virtual void storeUnsignedLongLong(uint64_t address, uint64_t value) = 0;
  virtual void storeFloat(uint64_t address, float value) = 0;
  virtual void storeDouble(uint64_t address, double value) = 0;
  // A long double of the target: on ARM EABI it has the layout of a double.
  virtual void storeLongDouble(uint64_t address, double value) = 0;
};

// Formats into the output; the count of characters produced, or -1 when the
// format ends inside a conversion or a wide character (%lc, %ls) has no
// byte in the target's C locale (only ASCII has one); what came before such
// a character is kept.  A present buffer is NUL-terminated.
int printFormatted(FormatOutput &out, const char *format, FormatCallbacks &values);

// Scans the input; the number of assignments made, or -1 when the input
// ended before any assignment.
int scanFormatted(ScanInput &in, const char *format, FormatCallbacks &values);

// The value of a digit character in a base, -1 when it is no such digit.
int digitValue(int c, int base);
