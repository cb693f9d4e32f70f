#include "TextLoadFileReader.h"

#include "ExpandingLoadFileSection.h"
#include "HException.h"
#include "LoadFileSections.h"

#include <cctype>
#include <new>
#include <string>
#include <cstring>
#include <vector>

TextLoadFileReader::TextLoadFileReader(const QString &path, LoadFileSections &sections, int size)
    : filePath(path), sections(sections), bufferSize(size)
{
  file = std::fopen(QFile::encodeName(path).constData(), "rt");
  if (!file)
    throw HException("cannot open " + path.toStdString());
  buffer = new char[bufferSize];
  buffer[0] = 0;
}

TextLoadFileReader::~TextLoadFileReader()
{
  if (file)
    std::fclose(file);
  delete[] buffer;
}

bool TextLoadFileReader::nextLine()
{
  if (!std::fgets(buffer, bufferSize, file))
  {
    buffer[0] = 0;
    lineLength = 0;
    cursor = 0;
    return false;
  }
  // fgets stops at a NUL byte of the file too; the line then ends there.
  lineLength = int(std::strlen(buffer));
  cursor = 0;
  return true;
}

void TextLoadFileReader::run(const std::function<bool()> &lineHandler, const std::function<void()> &endHandler)
{
  try
  {
    for (;;)
    {
      if (!nextLine())
      {
        if (std::ferror(file))
          throw HException("cannot read " + filePath.toStdString());
        if (endHandler)
          endHandler();
        break;
      }
      if (isBlank() && onlyBlankLinesFollow())
      {
        // Editors and tools leave empty lines at the end of a file: they
        // end it like the end of the file itself.
        if (endHandler)
          endHandler();
        break;
      }
      bool more = lineHandler();
      if (!more)
        break;
      ++lineNumber;
    }
  }
  catch (const HException &e)
  {
    std::fclose(file);
    file = nullptr;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " : line %d", lineNumber);
    throw HException(e.message + suffix);
  }
  catch (const std::bad_alloc &)
  {
    std::fclose(file);
    file = nullptr;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " : line %d", lineNumber);
    throw HException("out of memory reading load file" + std::string(suffix));
  }
  std::fclose(file);
  file = nullptr;
}

bool TextLoadFileReader::isBlank() const
{
  for (int i = 0; i < lineLength; ++i)
    if (!std::isspace((unsigned char)buffer[i]))
      return false;
  return true;
}

bool TextLoadFileReader::onlyBlankLinesFollow()
{
  // Reads ahead over blank lines; when something else follows, the reading
  // goes back to the current line, which is then handled (and refused) as
  // it stands.
  const long here = std::ftell(file);
  if (here < 0 || here < nonBlankUpTo)
    return false;
  std::vector<char> saved(buffer, buffer + lineLength + 1);
  const int savedLength = lineLength;
  int blankLines = 0;
  bool onlyBlank = true;
  while (nextLine())
  {
    ++blankLines;
    if (!isBlank())
    {
      onlyBlank = false;
      // Blank lines before this one need no second look ahead.
      nonBlankUpTo = std::ftell(file);
      break;
    }
  }
  if (onlyBlank && !std::ferror(file))
  {
    lineNumber += blankLines + 1;
    return true;
  }
  std::clearerr(file);
  std::fseek(file, here, SEEK_SET);
  std::memcpy(buffer, saved.data(), saved.size());
  lineLength = savedLength;
  cursor = 0;
  return false;
}

int TextLoadFileReader::hexValue(int c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

unsigned char TextLoadFileReader::readByte(bool addToSum)
{
  int high = hexValue(peek());
  if (high < 0)
    throw HException("invalid ASCII encoded byte");
  skip();
  int low = hexValue(peek());
  if (low < 0)
    throw HException("invalid ASCII encoded byte");
  skip();
  unsigned char byte = (unsigned char)(high << 4 | low);
  if (addToSum)
    sum = (unsigned char)(sum + byte);
  return byte;
}

uint32_t TextLoadFileReader::readBytesBE(int n)
{
  uint32_t value = 0;
  for (int i = 0; i < n; ++i)
    value = value << 8 | readByte();
  return value;
}

unsigned char *TextLoadFileReader::appendData(uint32_t address, uint32_t n)
{
  if (uint64_t(address) + n > 0x100000000ull)
    throw HException("data beyond the end of the address space");
  if (n == 0)
    return nullptr;
  if (current && uint64_t(current->address()) + current->size() == address)
    return current->grow(n);
  auto *section = new ExpandingLoadFileSection("", address);
  sections.append(section);
  current = section;
  return section->grow(n);
}
