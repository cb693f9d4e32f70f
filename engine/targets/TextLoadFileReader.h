#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>

class ExpandingLoadFileSection;
class LoadFileSections;

// Shared machinery of the text hex readers: reads a file line by line with a
// fixed-size buffer (a longer line comes in chunks, each counting as a line),
// decodes byte pairs through a bounds-checked cursor over the current line,
// keeps the running checksum and appends data to the current section or
// starts a new one.  Errors inside a line are rethrown with " : line N".
class TextLoadFileReader
{
public:
  // Opens the file ("cannot open " + path on failure).
  TextLoadFileReader(const QString &path, LoadFileSections &sections, int bufferSize);
  ~TextLoadFileReader();

  TextLoadFileReader(const TextLoadFileReader &) = delete;
  TextLoadFileReader &operator=(const TextLoadFileReader &) = delete;

  // Calls lineHandler for each line until it returns false or the file ends;
  // then endHandler (when given) runs with the line number one past the last.
  // Blank lines at the end of the file end it: they reach neither handler.
  // Any HException from either becomes message + " : line N".
  void run(const std::function<bool()> &lineHandler, const std::function<void()> &endHandler);

  // The current line: its text and length (newline included).
  const char *text() const { return buffer; }
  int length() const { return lineLength; }
  // The character at the cursor, or 0 at the end of the line.
  int peek() const { return cursor < lineLength ? (unsigned char)buffer[cursor] : 0; }
  // Advances over one character without looking at it (no-op at the end).
  void skip() { if (cursor < lineLength) ++cursor; }

  // Two hex digits, high nibble first; "invalid ASCII encoded byte" when
  // either is missing or not a hex digit.  Adds the byte to the sum when
  // asked.
  unsigned char readByte(bool addToSum = true);
  // n bytes, most significant first.
  uint32_t readBytesBE(int n);
  void resetSum() { sum = 0; }
  unsigned char checksumBase() const { return sum; }

  // The value of a hex digit character, -1 for any other character.
  static int hexValue(int character);

  // Appends n bytes at address: continues the current section when address is
  // its end, otherwise starts a new section.  Returns where to store them
  // (null when n is 0: nothing is appended and no section is started).
  // Throws when the data would pass the end of the 32-bit address space.
  unsigned char *appendData(uint32_t address, uint32_t n);

private:
  bool nextLine();
  // The current line holds nothing but white space.
  bool isBlank() const;
  // True when the rest of the file is blank lines (the line number then
  // counts them); otherwise the file is back after the current line.
  bool onlyBlankLinesFollow();

  QString filePath;
  LoadFileSections &sections;
  FILE *file = nullptr;
  char *buffer = nullptr;
  int bufferSize = 0;
  int lineLength = 0;
  int cursor = 0;
  int lineNumber = 1;
  long nonBlankUpTo = -1;
  unsigned char sum = 0;
  ExpandingLoadFileSection *current = nullptr;
};
