#include "TargetIOServer.h"

#include "Encodings.h"
#include "HException.h"
#include "TargetIOServerHelperFunctions.h"
#include "TargetIOServerTerminalInterface.h"
#include "TargetMemoryInterface.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

const char *const nullFormat = "(null-format-string-pointer)";

int64_t signExtend(uint64_t value, int bytes)
{
  if (bytes >= 8)
    return int64_t(value);
  unsigned bits = unsigned(bytes) * 8;
  uint64_t sign = uint64_t(1) << (bits - 1);
  value &= (uint64_t(1) << bits) - 1;
  return int64_t((value ^ sign) - sign);
}

} // namespace

// The value fetches and stores of the formatting engine, on target memory.
class TargetIOServer::Values : public FormatCallbacks
{
public:
  explicit Values(TargetIOServer &server) : s(server) {}

  int32_t nextInt() override
  {
    // A 2-byte int is zero-extended; a 4-byte one keeps its sign.
    return int32_t(uint32_t(s.argInt()));
  }
  int32_t nextLong() override { return s.argLong(); }
  int64_t nextLongLong() override { return s.argLongLong(); }
  double nextDouble() override { return s.argDouble(); }
  uint64_t nextPointer() override { return s.argPointer(); }
  std::optional<std::string> nextText() override { return s.argText(); }
  std::optional<std::string> nextTextUpTo(unsigned most) override
  {
    const uint64_t address = s.argPointer();
    return s.textAt(address, nullptr, std::min<unsigned>(most, TextLimit));
  }
  int wideCharacterSize() const override { return s.wideBytes; }
  std::optional<std::u32string> nextWideTextUpTo(unsigned most) override
  {
    // wchar_t is an unsigned integer of the program's wide-character size.
    const int size = s.wideBytes;
    uint64_t address = s.argPointer();
    if (!address)
      return std::nullopt;
    const uint64_t start = address;
    std::u32string text;
    for (unsigned n = std::min<unsigned>(most, TextLimit); text.size() < n; address += unsigned(size)) {
      char32_t c = 0;
      try {
        c = char32_t(s.memory->peekValue(unsigned(address), size));
      } catch (const HException &) {
        // A text that runs into the end of readable memory, as for a
        // text of bytes.
        if (text.empty())
          throw;
        throw HException(QStringLiteral("the string at 0x%1 is not terminated before the end of readable memory at 0x%2")
                             .arg(start, 8, 16, QLatin1Char('0'))
                             .arg(address, 8, 16, QLatin1Char('0')));
      }
      if (!c)
        break;
      text.push_back(c);
    }
    return text;
  }
  void put(uint64_t address, int size, uint64_t value) { s.memory->pokeValue(unsigned(address), size, value); }
  int intSize() const { return s.memory->wordSizeInBytes(); }
  void storeSignedChar(uint64_t a, int64_t v) override { put(a, 1, uint64_t(v)); }
  void storeShort(uint64_t a, int64_t v) override { put(a, 2, uint64_t(v)); }
  void storeInt(uint64_t a, int64_t v) override { put(a, intSize(), uint64_t(v)); }
  void storeLong(uint64_t a, int64_t v) override { put(a, 4, uint64_t(v)); }
  void storeLongLong(uint64_t a, int64_t v) override { put(a, 8, uint64_t(v)); }
  void storeUnsignedChar(uint64_t a, uint64_t v) override { put(a, 1, v); }
  void storeUnsignedShort(uint64_t a, uint64_t v) override { put(a, 2, v); }
  void storeUnsignedInt(uint64_t a, uint64_t v) override { put(a, intSize(), v); }
  void storeUnsignedLong(uint64_t a, uint64_t v) override { put(a, 4, v); }
  void storeUnsignedLongLong(uint64_t a, uint64_t v) override { put(a, 8, v); }
  void storeFloat(uint64_t a, float v) override
  {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put(a, 4, bits);
  }
  void storeDouble(uint64_t a, double v) override
  {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put(a, 8, bits);
  }
  void storeLongDouble(uint64_t a, double v) override { storeDouble(a, v); }

private:
  TargetIOServer &s;
};

TargetIOServer::TargetIOServer(TargetIOServerHelperFunctions *host, TargetIOServerTerminalInterface *term)
    : helpers(host), terminal(term), values(std::make_unique<Values>(*this))
{
}

TargetIOServer::~TargetIOServer()
{
  reset(QStringList());
}

void TargetIOServer::reset(const QStringList &newArguments)
{
  for (int i = FirstFileSlot; i < FileSlots; ++i)
    if (files[i]) {
      std::fclose(files[i]);
      files[i] = nullptr;
    }
  currentFile = nullptr;
  arguments = newArguments;
  utf8CodePoint = 0;
  utf8Remaining = 0;
  pendingInput.clear();
}

FILE *TargetIOServer::file(int handle) const
{
  return (handle >= FirstFileSlot && handle < FileSlots) ? files[handle] : nullptr;
}

int64_t TargetIOServer::argInt()
{
  int n = memory->wordSizeInBytes();
  uint64_t v = memory->peekValue(unsigned(argumentPointer), n);
  argumentPointer += unsigned(n);
  return n == 2 ? int64_t(v) : signExtend(v, n);
}

int32_t TargetIOServer::argLong()
{
  uint64_t v = memory->peekValue(unsigned(argumentPointer), 4);
  argumentPointer += 4;
  return int32_t(uint32_t(v));
}

void TargetIOServer::alignFor8()
{
  if (alignment && argumentPointer % 8)
    argumentPointer += 4;
}

int64_t TargetIOServer::argLongLong()
{
  alignFor8();
  uint64_t v = memory->peekValue(unsigned(argumentPointer), 8);
  argumentPointer += 8;
  return int64_t(v);
}

double TargetIOServer::argDouble()
{
  if (floatValues) {
    uint32_t bits = uint32_t(memory->peekValue(unsigned(argumentPointer), 4));
    argumentPointer += 4;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  alignFor8();
  uint64_t bits = memory->peekValue(unsigned(argumentPointer), 8);
  argumentPointer += 8;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

uint64_t TargetIOServer::argPointer()
{
  int n = memory->wordSizeInBytes();
  uint64_t v = memory->peekValue(unsigned(argumentPointer), n);
  argumentPointer += unsigned(n);
  return v;
}

std::optional<std::string> TargetIOServer::textAt(uint64_t address, TargetMemoryInterface *from, unsigned most)
{
  if (!address)
    return std::nullopt;
  // The memory interface gives each byte as one Latin-1 character: this
  // gives back the target's bytes unchanged, whatever their encoding.
  QString text = (from ? from : memory)->readString(unsigned(address), most);
  return std::string(text.toLatin1().constData());
}

std::optional<std::string> TargetIOServer::argText(TargetMemoryInterface *from)
{
  return textAt(argPointer(), from);
}

void TargetIOServer::reply(int64_t value)
{
  memory->pokeWord(blockAddress, uint64_t(value));
}

void TargetIOServer::writeTerminal(const QString &text)
{
  if (text.isEmpty())
    return;
  terminal->writeText(text);
  helpers->outputWritten();
}

void TargetIOServer::writeTerminalBytes(const std::string &bytes)
{
  if (bytes.empty())
    return;
  // A console of bytes gets the program's output byte for byte, NULs and
  // bytes that are no UTF-8 as well.
  if (terminal->writeBytes(QByteArray(bytes.data(), qsizetype(bytes.size())))) {
    helpers->outputWritten();
    return;
  }
  // A console of text is given the text up to the first NUL.
  QString text;
  for (unsigned char b : bytes) {
    if (b == 0)
      break;
    if (utf8Remaining) {
      if ((b & 0xc0) == 0x80) {
        utf8CodePoint = (utf8CodePoint << 6) | (b & 0x3f);
        if (--utf8Remaining == 0) {
          if (utf8CodePoint > 0xffff) {
            unsigned v = utf8CodePoint - 0x10000;
            text += QChar(char16_t(0xd800 + ((v >> 10) & 0x3ff)));
            text += QChar(char16_t(0xdc00 + (v & 0x3ff)));
          } else {
            text += QChar(char16_t(utf8CodePoint));
          }
        }
        continue;
      }
      // A broken sequence is dropped; the byte that broke it starts afresh,
      // so a newline or a character after a stray lead byte still shows.
      utf8Remaining = 0;
    }
    if (b < 0x80) {
      text += QChar(char16_t(b));
    } else if ((b & 0xe0) == 0xc0) {
      utf8CodePoint = b & 0x1f;
      utf8Remaining = 1;
    } else if ((b & 0xf0) == 0xe0) {
      utf8CodePoint = b & 0x0f;
      utf8Remaining = 2;
    } else if ((b & 0xf8) == 0xf0) {
      utf8CodePoint = b & 0x07;
      utf8Remaining = 3;
    }
  }
  writeTerminal(text);
}

int TargetIOServer::openSlot(FILE *f)
{
  if (!f) {
    errorNumber = errno;
    return -1;
  }
  for (int i = FirstFileSlot; i < FileSlots; ++i)
    if (!files[i]) {
      files[i] = f;
      return i;
    }
  std::fclose(f);
  return -1;
}

bool TargetIOServer::badHandle(int handle)
{
  if (file(handle))
    return false;
  errorNumber = EBADF;
  return true;
}

bool TargetIOServer::rejectHandle(int handle)
{
  if (!badHandle(handle))
    return false;
  reply(-1);
  return true;
}

void TargetIOServer::takeUnendedLine()
{
  while (terminal->lineAvailable() <= 0 && terminal->charAvailable()) {
    const QByteArray c = terminal->readCharBytes();
    if (c.isEmpty() || c == "\n")
      break;
    pendingInput.append(c.constData(), size_t(c.size()));
  }
}

bool TargetIOServer::atEndOfInput(bool *inputEnded)
{
  const bool ended = terminal->inputEnded();
  if (inputEnded)
    *inputEnded = ended;
  if (ended)
    takeUnendedLine();
  if (!pendingInput.empty() || terminal->lineAvailable() > 0 || !ended)
    return false;
  terminal->takeInputEnd();
  return true;
}

std::optional<QByteArray> TargetIOServer::terminalLine()
{
  const size_t newline = pendingInput.find('\n');
  if (newline != std::string::npos) {
    QByteArray line = QByteArray::fromStdString(pendingInput.substr(0, newline));
    pendingInput.erase(0, newline + 1);
    return line;
  }
  bool ended = false;
  if (atEndOfInput(&ended)) {
    reply(-1);
    return std::nullopt;
  }
  QByteArray typed;
  if (terminal->readLineBytes(typed)) {
    QByteArray line = QByteArray::fromStdString(pendingInput) + typed;
    pendingInput.clear();
    return line;
  }
  if (!ended) {
    helpers->inputWanted();
    reply(-2);
    return std::nullopt;
  }
  // The last line of the input, without a newline.
  QByteArray line = QByteArray::fromStdString(pendingInput);
  pendingInput.clear();
  return line;
}

int TargetIOServer::terminalByte()
{
  if (pendingInput.empty()) {
    const QByteArray character = terminal->readCharBytes();
    if (character.isEmpty())
      return 0;
    pendingInput.assign(character.constData(), size_t(character.size()));
  }
  const unsigned char b = uint8_t(pendingInput.front());
  pendingInput.erase(0, 1);
  return b;
}

void TargetIOServer::readTerminalItems(unsigned buffer, unsigned size, unsigned total)
{
  // What the terminal holds, up to the size asked and to the end of the
  // first line, in one request: a terminal gives a read one line at most.
  // Piped input gives every complete line there is, up to the size asked.
  const bool byLine = terminal->readsByLine();
  QByteArray line;
  if (pendingInput.find('\n') == std::string::npos && terminal->readLineBytes(line)) {
    pendingInput.append(line.constData(), size_t(line.size()));
    pendingInput.push_back('\n');
  }
  if (!byLine)
    while (pendingInput.size() < total && terminal->readLineBytes(line)) {
      pendingInput.append(line.constData(), size_t(line.size()));
      pendingInput.push_back('\n');
    }
  // At the end of piped input its last line, without a newline, goes too.
  const bool lastLineToo = !byLine && pendingInput.size() < total && terminal->lineAvailable() <= 0 &&
                           terminal->inputEnded();
  if (lastLineToo)
    takeUnendedLine();
  if (pendingInput.empty()) {
    bool ended = false;
    if (atEndOfInput(&ended)) {
      reply(0);
      return;
    }
    if (pendingInput.empty()) {
      helpers->inputWanted();
      reply(-2);
      return;
    }
  }
  const size_t newline = pendingInput.find('\n');
  if (newline == std::string::npos && !terminal->inputEnded()) {
    // Part of a line without its end: the rest is still being typed.
    helpers->inputWanted();
    reply(-2);
    return;
  }
  const size_t lastNewline = byLine ? newline : lastLineToo ? std::string::npos : pendingInput.rfind('\n');
  const size_t available = lastNewline == std::string::npos ? pendingInput.size() : lastNewline + 1;
  const unsigned n = unsigned(std::min<size_t>(total, available));
  memory->writeBlock(buffer, n, reinterpret_cast<const unsigned char *>(pendingInput.data()));
  pendingInput.erase(0, n);
  reply(n / size);
}

void TargetIOServer::storeLine(unsigned address, const QByteArray &line, int limit, bool terminate)
{
  QByteArray bytes = line;
  if (limit >= 0 && bytes.size() > limit) {
    // A character that does not fit is left out whole.
    int cut = limit;
    while (cut > 0 && (uint8_t(bytes[cut]) & 0xc0) == 0x80)
      --cut;
    bytes.truncate(cut);
  }
  if (terminate)
    bytes.append('\0');
  if (!bytes.isEmpty())
    memory->writeBlock(address, unsigned(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()));
}

void TargetIOServer::formattedOutput(int handle, const std::optional<std::string> &format)
{
  const char *f = format ? format->c_str() : nullFormat;
  if (handle == 1 || handle == 2) {
    FormatOutput out;
    out.buffer = outputBuffer;
    out.capacity = sizeof outputBuffer;
    int count = printFormatted(out, f, *values);
    // Every byte the buffer kept, a NUL of %c among them; the last place
    // holds the terminator.
    writeTerminalBytes(std::string(outputBuffer, std::min<size_t>(out.length, sizeof outputBuffer - 1)));
    reply(count);
    return;
  }
  if (badHandle(handle)) {
    reply(-1);
    return;
  }
  currentFile = files[handle];
  FormatOutput out;
  out.capacity = 0x7fffffff;
  FILE *target = currentFile;
  out.callback = [target](int c, FormatOutput &, unsigned) { std::fputc(c, target); };
  reply(printFormatted(out, f, *values));
}

void TargetIOServer::formattedInput(int handle, const std::optional<std::string> &format)
{
  const char *f = format ? format->c_str() : nullFormat;
  if (handle == 0) {
    // The scan reads a stream: it runs over all the input there is, what
    // it leaves unread stays for the next read, and a scan that reaches
    // the end of what was typed waits for more unless the input has ended.
    QByteArray line;
    while (terminal->readLineBytes(line)) {
      pendingInput.append(line.constData(), size_t(line.size()));
      pendingInput.push_back('\n');
    }
    const bool ended = terminal->inputEnded();
    if (ended)
      takeUnendedLine();
    const std::string text = pendingInput;
    ScanInput in;
    in.kind = ScanInput::Text;
    in.text = text.c_str();
    const int count = scanFormatted(in, f, *values);
    if (in.reachedEnd && !ended) {
      helpers->inputWanted();
      reply(-2);
      return;
    }
    pendingInput.erase(0, std::min<size_t>(in.consumed, pendingInput.size()));
    if (count < 0 && pendingInput.empty())
      terminal->takeInputEnd();
    reply(count);
    return;
  }
  if (badHandle(handle)) {
    reply(-1);
    return;
  }
  currentFile = files[handle];
  FILE *source = currentFile;
  ScanInput in;
  in.kind = ScanInput::Callback;
  in.read = [source]() { return std::fgetc(source); };
  in.unread = [source](int c) { std::ungetc(c, source); };
  reply(scanFormatted(in, f, *values));
}

void TargetIOServer::serveRequest(TargetIOServerHelperFunctions *host, TargetMemoryInterface *primary,
                                  TargetMemoryInterface *alternate, int code, unsigned block, bool align64,
                                  int wideCharacterSize)
{
  wideBytes = wideCharacterSize == 2 ? 2 : 4;
  if (!primary)
    throw HException("The debug I/O request has no target memory.");
  if (host)
    helpers = host;
  memory = primary;
  alternateMemory = alternate ? alternate : primary;
  blockAddress = block;
  alignment = align64;
  floatValues = false;
  argumentPointer = 0;
  try {
    serve(code & 0x7f);
  } catch (const HException &) {
    // The program learns that its request failed, and the caller reports why.
    try {
      reply(-1);
    } catch (const HException &) {
    }
    throw;
  }
}

void TargetIOServer::serve(int code)
{
  // Requests whose block holds their only argument.
  static const int wordRequests[] = {5, 7, 8, 17, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                     37, 38, 39, 40, 41, 46, 47, 77};
  bool word = std::find(std::begin(wordRequests), std::end(wordRequests), code) != std::end(wordRequests);
  bool noArguments = code <= 4 || code == 21 || code == 42 || code == 43 || code == 44 || code == 80;
  bool known = (code >= 1 && code <= 84 && code != 45) || code == 120 || code == 121;
  if (!known)
    return;
  uint64_t wordValue = 0;
  if (word) {
    wordValue = memory->peekWord(blockAddress);
  } else if (!noArguments) {
    argumentPointer = memory->peekWord(blockAddress);
  }
  auto wordInt = [&]() { return signExtend(wordValue, memory->wordSizeInBytes()); };

  // The formatted groups: base, base + 2 (floats), + 40 (alternate format
  // memory), + 42 (both).
  auto group = [&](int base) {
    for (int offset : {0, 2, 40, 42})
      if (code == base + offset) {
        floatValues = offset == 2 || offset == 42;
        return offset >= 40 ? alternateMemory : memory;
      }
    return static_cast<TargetMemoryInterface *>(nullptr);
  };
  auto groupOf = [&](std::initializer_list<int> bases, int &base) -> TargetMemoryInterface * {
    for (int b : bases)
      if (TargetMemoryInterface *m = group(b)) {
        base = b;
        return m;
      }
    return nullptr;
  };
  int base = 0;
  if (TargetMemoryInterface *formatMemory = groupOf({9, 10, 13, 14}, base)) {
    int handle = (base == 9 || base == 13) ? int(argInt()) : (base == 10 ? 1 : 0);
    std::optional<std::string> format = argText(formatMemory);
    if (base == 9 || base == 10)
      formattedOutput(handle, format);
    else
      formattedInput(handle, format);
    return;
  }
  if (TargetMemoryInterface *formatMemory = groupOf({57, 58, 65, 66}, base)) {
    int handle = (base == 57 || base == 65) ? int(argInt()) : (base == 58 ? 1 : 0);
    std::optional<std::string> format = argText(formatMemory);
    argumentPointer = argPointer();
    if (base == 57 || base == 58)
      formattedOutput(handle, format);
    else
      formattedInput(handle, format);
    return;
  }

  switch (code) {
  case 1:
    helpers->reportError(QStringLiteral("divide by zero"), true);
    return;
  case 2:
    helpers->reportError(QStringLiteral("stack overflow"), true);
    return;
  case 3:
    helpers->reportError(QStringLiteral("stack underflow"), true);
    return;
  case 4:
    helpers->reportError(QStringLiteral("assert() failed"), true);
    return;
  case 5: {
    std::optional<std::string> text = textAt(wordValue);
    helpers->reportError(QString::fromUtf8(text ? text->c_str() : ""), true);
    return;
  }
  case 6: {
    std::optional<std::string> path = argText(), mode = argText();
    if (!path || !mode) {
      reply(-1);
      return;
    }
    errno = 0;
    reply(openSlot(std::fopen(path->c_str(), mode->c_str())));
    return;
  }
  case 7:
  case 8:
  case 37:
  case 38:
  case 39:
  case 40:
  case 41: {
    int handle = int(wordInt());
    if (rejectHandle(handle))
      return;
    FILE *f = files[handle];
    errno = 0;
    int64_t result = 0;
    if (code == 7) {
      result = std::fflush(f);
    } else if (code == 8) {
      result = std::fclose(f);
      files[handle] = nullptr;
      if (currentFile == f)
        currentFile = nullptr;
    } else if (code == 37) {
      std::rewind(f);
    } else if (code == 38) {
      if (std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        result = length;
      } else {
        result = -1;
      }
    } else if (code == 39) {
      std::clearerr(f);
    } else if (code == 40) {
      result = std::feof(f);
    } else {
      result = std::ferror(f);
    }
    errorNumber = errno;
    reply(result);
    return;
  }
  case 17:
  case 21: {
    int handle = code == 21 ? 0 : int(wordInt());
    if (handle == 0) {
      if (atEndOfInput()) {
        reply(-1);
        return;
      }
      // Whole lines only, as a terminal gives them; a last line without its
      // newline is unread input once the input has ended.
      if (pendingInput.empty() && terminal->lineAvailable() <= 0) {
        helpers->inputWanted();
        reply(-2);
        return;
      }
      reply(terminalByte());
      return;
    }
    if (rejectHandle(handle))
      return;
    int c = std::fgetc(files[handle]);
    reply(c == EOF ? -1 : c);
    return;
  }
  case 18: {
    uint64_t buffer = argPointer();
    int64_t size = argInt();
    int handle = int(argInt());
    if (size <= 0 || size > TransferLimit) {
      reply(-1);
      return;
    }
    if (handle == 0) {
      std::optional<QByteArray> line = terminalLine();
      if (!line)
        return;  // replied -2
      storeLine(unsigned(buffer), *line, int(size - 1), true);
      reply(0);
      return;
    }
    if (rejectHandle(handle))
      return;
    std::vector<char> host(size_t(size), '\0');
    if (!std::fgets(host.data(), int(size), files[handle])) {
      errorNumber = errno;
      reply(-1);
      return;
    }
    // Only the line and its NUL go back, never host bytes past them.
    size_t length = strnlen(host.data(), size_t(size) - 1);
    memory->writeBlock(unsigned(buffer), unsigned(length + 1), reinterpret_cast<unsigned char *>(host.data()));
    reply(0);
    return;
  }
  case 19: {
    int c = int(argInt());
    int handle = int(argInt());
    if (handle == 1 || handle == 2) {
      writeTerminal(QString(QChar(char16_t(c & 0xffff))));
      reply(-1);
      return;
    }
    if (rejectHandle(handle))
      return;
    reply(std::fputc(c, files[handle]));
    return;
  }
  case 20: {
    std::optional<std::string> text = argText();
    int handle = int(argInt());
    if (handle == 1 || handle == 2) {
      writeTerminalBytes(text ? *text : std::string());
      reply(1);
      return;
    }
    if (badHandle(handle) || !text) {
      reply(-1);
      return;
    }
    reply(std::fputs(text->c_str(), files[handle]));
    return;
  }
  case 22: {
    std::optional<QByteArray> line = terminalLine();
    if (!line)
      return;  // replied -2
    storeLine(unsigned(wordValue), *line, TextLimit - 1, true);
    reply(0);
    return;
  }
  case 23: {
    writeTerminalBytes(std::string(1, char(uint8_t(wordValue))));
    reply(0);
    return;
  }
  case 24: {
    std::optional<std::string> text = textAt(wordValue);
    writeTerminalBytes((text ? *text : std::string()) + "\n");
    reply(0);
    return;
  }
  case 25:
  case 26:
  case 27:
  case 28:
  case 29:
  case 30:
  case 31:
  case 32: {
    std::optional<QByteArray> line = terminalLine();
    if (!line)
      return;  // replied -2
    QByteArray text = *line;
    unsigned destination = unsigned(wordValue);
    if (code == 29 || code == 30) {
      double d = stringToDouble(text.constData());
      if (code == 29)
        values->storeFloat(destination, float(d));
      else
        values->storeDouble(destination, d);
    } else {
      uint64_t v = (code == 26 || code == 28) ? stringToUInt64(text.constData())
                                              : uint64_t(stringToInt64(text.constData()));
      int size = (code == 25 || code == 26) ? memory->wordSizeInBytes() : (code == 27 || code == 28) ? 4 : 8;
      memory->pokeValue(destination, size, v);
    }
    reply(0);
    return;
  }
  case 33:
  case 34: {
    uint64_t buffer = argPointer();
    int64_t size = argInt();
    int64_t count = argInt();
    int handle = int(argInt());
    if (size <= 0 || count < 0 || size > TransferLimit || count > TransferLimit || size * count > TransferLimit) {
      reply(-1);
      return;
    }
    unsigned total = unsigned(size * count);
    if (code == 33) {
      if (handle == 0) {
        readTerminalItems(unsigned(buffer), unsigned(size), total);
        return;
      }
      if (rejectHandle(handle))
        return;
      std::vector<unsigned char> host(total);
      size_t got = total ? std::fread(host.data(), size_t(size), size_t(count), files[handle]) : 0;
      if (got)
        memory->writeBlock(unsigned(buffer), unsigned(got * size_t(size)), host.data());
      errorNumber = errno;
      reply(int64_t(got));
      return;
    }
    std::vector<unsigned char> host(total);
    if (total && !memory->readBlock(unsigned(buffer), total, host.data()))
      throw HException(QStringLiteral("Cannot read %1 bytes of target memory at 0x%2.")
                           .arg(total)
                           .arg(unsigned(buffer), 8, 16, QLatin1Char('0')));
    if (handle == 1 || handle == 2) {
      writeTerminalBytes(std::string(reinterpret_cast<char *>(host.data()), total));
      reply(count);
      return;
    }
    if (rejectHandle(handle))
      return;
    reply(int64_t(total ? std::fwrite(host.data(), size_t(size), size_t(count), files[handle]) : 0));
    return;
  }
  case 35: {
    int handle = int(argInt());
    int32_t offset = argLong();
    int origin = int(argInt());
    if (rejectHandle(handle))
      return;
    errno = 0;
    int result = std::fseek(files[handle], offset, origin);
    errorNumber = errno;
    reply(result);
    return;
  }
  case 36:
  case 74: {
    int handle = int(argInt());
    uint64_t destination = argPointer();
    if (rejectHandle(handle))
      return;
    long position = std::ftell(files[handle]);
    if (position < 0) {
      errorNumber = errno;
      reply(-1);
      return;
    }
    memory->pokeValue(unsigned(destination), 4, uint64_t(position));
    reply(0);
    return;
  }
  case 42:
    helpers->programExited();
    return;
  case 43:
    reply(!pendingInput.empty() || terminal->charAvailable() ? 1 : 0);
    return;
  case 44: {
    if (atEndOfInput()) {
      reply(-1);
      return;
    }
    if (pendingInput.empty() && !terminal->charAvailable()) {
      helpers->inputWanted();
      reply(-2);
      return;
    }
    reply(terminalByte());
    return;
  }
  case 46:
    helpers->breakRequested(int(wordInt()));
    return;
  case 47:
    memory->pokeValue(unsigned(wordValue), 4, uint64_t(std::time(nullptr)));
    reply(0);
    return;
  case 48: {
    // Neither a zero divisor nor the one overflowing quotient traps the
    // host: they give 0 and INT64_MIN.
    int64_t dividend = argLongLong();
    int64_t divisor = argLongLong();
    int64_t quotient;
    if (divisor == 0)
      quotient = 0;
    else if (divisor == -1)
      quotient = int64_t(uint64_t(0) - uint64_t(dividend));
    else
      quotient = dividend / divisor;
    alignFor8();
    memory->pokeValue(unsigned(argumentPointer), 8, uint64_t(quotient));
    reply(0);
    return;
  }
  case 73: {
    int c = int(argInt());
    int handle = int(argInt());
    if (rejectHandle(handle))
      return;
    reply(std::ungetc(c, files[handle]));
    return;
  }
  case 75: {
    int handle = int(argInt());
    uint64_t pointer = argPointer();
    if (rejectHandle(handle))
      return;
    long position = long(memory->peekValue(unsigned(pointer), 4));
    errno = 0;
    int result = std::fseek(files[handle], position, SEEK_SET);
    errorNumber = errno;
    reply(result);
    return;
  }
  case 76: {
    std::optional<std::string> path = argText(), mode = argText();
    int handle = int(argInt());
    if (badHandle(handle) || !path || !mode) {
      reply(-1);
      return;
    }
    errno = 0;
    FILE *f = std::freopen(path->c_str(), mode->c_str(), files[handle]);
    files[handle] = f;
    if (!f) {
      errorNumber = errno;
      reply(-1);
      return;
    }
    reply(handle);
    return;
  }
  case 77: {
    std::optional<std::string> text = textAt(wordValue);
    writeTerminalBytes((text ? *text : std::string()) + ": " + std::strerror(errorNumber) + "\n");
    reply(0);
    return;
  }
  case 78:
  case 79: {
    std::optional<std::string> first = argText();
    std::optional<std::string> second = code == 79 ? argText() : std::nullopt;
    if (!first || (code == 79 && !second)) {
      reply(-1);
      return;
    }
    errno = 0;
    int result = code == 78 ? std::remove(first->c_str()) : std::rename(first->c_str(), second->c_str());
    errorNumber = errno;
    reply(result);
    return;
  }
  case 80:
    errno = 0;
    reply(openSlot(std::tmpfile()));
    return;
  case 81:
  case 82: {
    std::optional<std::string> name;
    if (code == 82)
      name = argText();
    uint64_t buffer = argPointer();
    int64_t size = argInt();
    std::string text;
    if (code == 81) {
      // The file is made at once, so no other program can take the name.
      QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
      std::vector<char> name81(pattern.begin(), pattern.end());
      name81.push_back('\0');
      int fd = mkstemp(name81.data());
      if (fd < 0) {
        errorNumber = errno;
        reply(-1);
        return;
      }
      ::close(fd);
      text = name81.data();
    } else {
      const char *value = name ? std::getenv(name->c_str()) : nullptr;
      if (!value) {
        reply(-1);
        return;
      }
      text = value;
    }
    if (size <= 0 || size > TransferLimit || uint64_t(size) < text.size() + 1) {
      if (code == 81)
        std::remove(text.c_str());
      reply(-1);
      return;
    }
    memory->writeBlock(unsigned(buffer), unsigned(text.size() + 1), reinterpret_cast<const unsigned char *>(text.c_str()));
    reply(0);
    return;
  }
  case 83: {
    std::optional<std::string> command = argText();
    if (!command || !helpers->allowsHostCommands()) {
      reply(-1);
      return;
    }
    reply(std::system(command->c_str()));
    return;
  }
  case 84: {
    uint64_t buffer = argPointer();
    int64_t size = argInt();
    int64_t n = memory->wordSizeInBytes();
    if (size < n) {
      reply(-1);
      return;
    }
    if (size == n || arguments.isEmpty()) {
      memory->pokeWord(unsigned(buffer), 0);
      reply(0);
      return;
    }
    std::vector<QByteArray> placed;
    int64_t used = n;
    for (const QString &argument : arguments) {
      QByteArray text = argument.toUtf8();
      int64_t need = n + text.size() + 1;
      if (used + need > size)
        break;
      used += need;
      placed.push_back(text);
    }
    uint64_t textAddress = buffer + uint64_t(n) * (placed.size() + 1);
    for (size_t i = 0; i < placed.size(); ++i) {
      memory->pokeWord(unsigned(buffer + uint64_t(n) * i), textAddress);
      QByteArray text = placed[i];
      text.append('\0');
      memory->writeBlock(unsigned(textAddress), unsigned(text.size()), reinterpret_cast<const unsigned char *>(text.constData()));
      textAddress += uint64_t(text.size());
    }
    memory->pokeWord(unsigned(buffer + uint64_t(n) * placed.size()), 0);
    reply(int64_t(placed.size()));
    return;
  }
  case 120: {
    std::optional<std::string> path = argText();
    uint64_t address = argPointer();
    std::optional<std::string> expression = argText();
    helpers->loadSymbols(QFile::decodeName(path ? path->c_str() : ""), unsigned(address),
                         expression ? QString::fromUtf8(expression->c_str()) : QString());
    reply(0);
    return;
  }
  case 121: {
    std::optional<std::string> path = argText();
    helpers->unloadSymbols(QFile::decodeName(path ? path->c_str() : ""));
    reply(0);
    return;
  }
  default:
    // Codes without an operation of their own are left alone.
    return;
  }
}

namespace {
std::unique_ptr<TargetIOServer> theServer;
}

void initTargetIOServer(TargetIOServerHelperFunctions *host, TargetIOServerTerminalInterface *terminal)
{
  theServer = std::make_unique<TargetIOServer>(host, terminal);
}

void resetTargetIOServer(const QStringList &arguments)
{
  if (theServer)
    theServer->reset(arguments);
}

void serveTargetIORequest(TargetIOServerHelperFunctions *host, TargetMemoryInterface *primary,
                          TargetMemoryInterface *alternate, int code, unsigned block, bool align64,
                          int wideCharacterSize)
{
  if (!theServer)
    throw HException("The debug I/O server is not set up.");
  theServer->serveRequest(host, primary, alternate, code, block, align64, wideCharacterSize);
}

TargetIOServer *targetIOServer()
{
  return theServer.get();
}
