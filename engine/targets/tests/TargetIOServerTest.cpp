// The debug I/O server on a RAM-backed target memory: 2- and 4-byte ints in
// both byte orders, requests laid out as a run-time library lays them out.
#include "TargetIOServer.h"
#include "TargetIOServerHelperFunctions.h"
#include "TargetIOServerTerminalModel.h"
#include "TargetTestSupport.h"

#include "HException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using ttest::FakeMemory;

namespace {

class RecordingHost : public TargetIOServerHelperFunctions
{
public:
  QStringList calls;
  bool commands = false;
  void reportError(const QString &m, bool) override { calls << "error " + m; }
  void programExited() override { calls << "exited"; }
  void inputWanted() override { calls << "input"; }
  void outputWritten() override { calls << "output"; }
  void breakRequested(int v) override { calls << QStringLiteral("break %1").arg(v); }
  void loadSymbols(const QString &p, unsigned a, const QString &e) override
  {
    calls << QStringLiteral("load %1 %2 %3").arg(p).arg(a, 0, 16).arg(e.isNull() ? "null" : e);
  }
  void unloadSymbols(const QString &p) override { calls << "unload " + p; }
  bool allowsHostCommands() override { return commands; }
};

struct Layout
{
  bool bigEndian;
  int intSize;
};

std::string name(const testing::TestParamInfo<Layout> &info)
{
  return std::string(info.param.bigEndian ? "Big" : "Little") + std::to_string(info.param.intSize);
}

const unsigned Block = 0x100, Args = 0x200, Strings = 0x1000, Buffers = 0x3000;

// A terminal whose input can end: for good (a file or a pipe), or once for
// each end typed at the start of a line.
class EndingTerminal : public TargetIOServerTerminalModel
{
public:
  bool closed = false;
  int typedEnds = 0;
  // An end typed while a request is served: the terminal's input shows it
  // from this many questions on (0: not at all).
  int endTypedAtQuestion = 0;
  bool inputEnded() override
  {
    if (endTypedAtQuestion > 0 && --endTypedAtQuestion == 0)
      ++typedEnds;
    return closed || typedEnds > 0;
  }
  void takeInputEnd() override
  {
    if (typedEnds > 0)
      --typedEnds;
  }
};

// A console that holds its input as the bytes that came, as a pipe gives
// them, and counts the reads of its text path, which a server that passes
// bytes on never needs.
class ByteTerminal : public TargetIOServerTerminalInterface
{
public:
  QList<QByteArray> lines{QByteArray()};
  bool closed = false;
  int textReads = 0;
  void add(const QByteArray &bytes)
  {
    for (char b : bytes)
      if (b == '\n')
        lines.append(QByteArray());
      else
        lines.last() += b;
  }
  QByteArray written;
  void writeText(const QString &) override {}
  bool writeBytes(const QByteArray &bytes) override
  {
    written += bytes;
    return true;
  }
  QString readLine() override
  {
    ++textReads;
    QByteArray line;
    return readLineBytes(line) ? QString::fromUtf8(line) : QString();
  }
  int lineAvailable() override { return int(lines.size()) - 1; }
  unsigned short readChar() override
  {
    ++textReads;
    const QByteArray c = readCharBytes();
    return c.isEmpty() ? 0 : uint8_t(c[0]);
  }
  bool charAvailable() override { return lines.size() > 1 || !lines.first().isEmpty(); }
  bool inputEnded() override { return closed; }
  bool readsByLine() override { return false; }
  bool readLineBytes(QByteArray &line) override
  {
    if (lines.size() <= 1)
      return false;
    line = lines.takeFirst();
    return true;
  }
  QByteArray readCharBytes() override
  {
    if (!lines.first().isEmpty()) {
      const QByteArray c = lines.first().left(1);
      lines.first().remove(0, 1);
      return c;
    }
    if (lines.size() > 1) {
      lines.removeFirst();
      return QByteArrayLiteral("\n");
    }
    return QByteArray();
  }
};

class TargetIOServerTest : public testing::TestWithParam<Layout>
{
protected:
  TargetIOServerTest()
      : memory(0, 0x8000, GetParam().bigEndian, GetParam().intSize), server(&host, &terminal)
  {
  }

  int n() const { return GetParam().intSize; }

  // Argument area building.
  void start()
  {
    cursor = Args;
    stringCursor = Strings;
    memory.pokeWord(Block, Args);
  }
  void putInt(int64_t v)
  {
    memory.pokeValue(cursor, n(), uint64_t(v));
    cursor += unsigned(n());
  }
  void putLong(int64_t v)
  {
    memory.pokeValue(cursor, 4, uint64_t(v));
    cursor += 4;
  }
  void putLongLong(int64_t v, bool align = true)
  {
    if (align && cursor % 8)
      cursor += 4;
    memory.pokeValue(cursor, 8, uint64_t(v));
    cursor += 8;
  }
  void putDouble(double d)
  {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    putLongLong(int64_t(bits));
  }
  unsigned string(const std::string &s)
  {
    unsigned at = stringCursor;
    memory.writeBlock(at, unsigned(s.size() + 1), reinterpret_cast<const unsigned char *>(s.c_str()));
    stringCursor += unsigned(s.size() + 16);
    return at;
  }
  void putString(const std::string &s) { putInt(string(s)); }
  void putPointer(unsigned p) { putInt(p); }

  int64_t serve(int code, bool align = true)
  {
    server.serveRequest(&host, &memory, &memory, code, Block, align);
    return replyValue();
  }
  int64_t replyValue()
  {
    uint64_t v = memory.peekWord(Block);
    return n() == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v));
  }
  int64_t word(int code, int64_t value)
  {
    memory.pokeWord(Block, uint64_t(value));
    return serve(code);
  }
  std::string textAt(unsigned address)
  {
    return memory.readString(address, 4096).toStdString();
  }
  int64_t open(const std::string &path, const std::string &mode)
  {
    start();
    putString(path);
    putString(mode);
    return serve(6);
  }

  // A scan of the terminal with one destination.
  int64_t scan(const std::string &format, unsigned destination)
  {
    start();
    putString(format);
    putPointer(destination);
    return serve(14);
  }

  RecordingHost host;
  EndingTerminal terminal;
  FakeMemory memory;
  TargetIOServer server;
  unsigned cursor = Args, stringCursor = Strings;
  QTemporaryDir dir;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Layouts, TargetIOServerTest,
                         testing::Values(Layout{false, 4}, Layout{true, 4}, Layout{false, 2}, Layout{true, 2}), name);

TEST_P(TargetIOServerTest, FileTableGivesOut197HandlesAndRejectsBadOnes)
{
  ASSERT_TRUE(dir.isValid());
  std::string base = dir.path().toStdString();
  for (int i = 0; i < 197; ++i)
    ASSERT_EQ(open(base + "/f" + std::to_string(i), "w"), 3 + i);
  EXPECT_EQ(open(base + "/one-more", "w"), -1);
  EXPECT_EQ(open(base + "/missing/dir/x", "r"), -1);

  for (int handle : {200, 0, 1, 2, -1, 1000})
    EXPECT_EQ(word(8, handle), -1) << handle;
  EXPECT_EQ(server.lastError(), 9);
  EXPECT_EQ(word(7, 1), -1);

  // Closing frees the slot; slot 3 is given out again first.
  EXPECT_EQ(word(8, 3), 0);
  EXPECT_EQ(word(8, 3), -1);
  EXPECT_EQ(open(base + "/again", "w"), 3);
  server.reset({});
  EXPECT_EQ(server.file(3), nullptr);
  EXPECT_EQ(open(base + "/after-reset", "w"), 3);
}

TEST_P(TargetIOServerTest, TerminalOutputRepliesTheFullCountAndShows1023)
{
  start();
  putString("%1500d");
  putInt(7);
  EXPECT_EQ(serve(10), 1500);
  QString shown = terminal.displayText();
  EXPECT_EQ(shown.size(), 1023);
  EXPECT_TRUE(host.calls.contains("output"));

  // A text without its NUL in target memory is cut at 1024 characters.
  terminal.clear();
  memory.fillBytes(0x5000, 0x2000, 'x');
  start();
  putString("%s|");
  putInt(0x5000);
  EXPECT_EQ(serve(10), 1025);
  EXPECT_EQ(terminal.displayText().size(), 1023);

  // A null format pointer prints the stand-in text.
  terminal.clear();
  start();
  putInt(0);
  EXPECT_EQ(serve(10), 28);
  EXPECT_EQ(terminal.displayText(), "(null-format-string-pointer)");
}

TEST_P(TargetIOServerTest, PrintfAndScanfFromArgumentLists)
{
  // 58: format, then a pointer to the values.
  start();
  putString("%d|%lld|%.2f|%s|%c|%x");
  unsigned list = 0x600;
  putPointer(list);
  cursor = list;
  putInt(-5);
  putLongLong(1234567890123LL);
  putDouble(2.5);
  putString("t\xc3\xa9xt");
  putInt('Z');
  putInt(0xbeef);
  int64_t count = serve(58);
  std::string expected = (n() == 2 ? "65531" : "-5") + std::string("|1234567890123|2.50|t\xc3\xa9xt|Z|beef");
  EXPECT_EQ(count, int64_t(expected.size()));
  EXPECT_EQ(terminal.displayText(), QString::fromUtf8(expected.c_str()));

  // 66: scan a terminal line into the pointers.
  terminal.addText("  42 word 2.5 0x1f\n");
  start();
  putString("%d %s %lf %x");
  putPointer(0x600);
  cursor = 0x600;
  putPointer(Buffers);
  putPointer(Buffers + 0x40);
  putPointer(Buffers + 0x80);
  putPointer(Buffers + 0xc0);
  EXPECT_EQ(serve(66), 4);
  EXPECT_EQ(memory.peekValue(Buffers, n()), 42u);
  EXPECT_EQ(textAt(Buffers + 0x40), "word");
  uint64_t bits = memory.peekValue(Buffers + 0x80, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(memory.peekValue(Buffers + 0xc0, n()), 31u);

  // Without a line: -2, input wanted, nothing consumed.
  host.calls.clear();
  start();
  putString("%d");
  putPointer(0x600);
  EXPECT_EQ(serve(66), -2);
  EXPECT_EQ(host.calls, QStringList{"input"});

  // Float variant 12: the values are 4-byte floats.
  terminal.clear();
  start();
  putString("%g");
  float f = 0.75f;
  uint32_t fbits;
  std::memcpy(&fbits, &f, 4);
  putLong(fbits);
  EXPECT_EQ(serve(12), 4);
  EXPECT_EQ(terminal.displayText(), "0.75");
}

TEST_P(TargetIOServerTest, TerminalInputWaitsForReturn)
{
  terminal.keyPressed('a', "a");
  terminal.keyPressed('b', "b");
  EXPECT_EQ(word(17, 0), -2);
  EXPECT_EQ(word(21, 0), -2);
  terminal.keyPressed(TargetIOServerTerminalModel::KeyReturn, "\r");
  EXPECT_EQ(word(17, 0), 'a');
  EXPECT_EQ(word(17, 0), 'b');
  EXPECT_EQ(word(17, 0), '\n');
  EXPECT_EQ(word(17, 0), -2);

  // 44 takes a typed character before the line is complete; 43 tells.
  EXPECT_EQ(serve(43), 0);
  EXPECT_EQ(serve(44), -2);
  terminal.addText("q");
  EXPECT_EQ(serve(43), 1);
  EXPECT_EQ(serve(44), 'q');

  // 22 copies the whole line, 18 at most size - 1 characters.
  terminal.addText("\nhello world\n");
  EXPECT_EQ(word(22, Buffers), 0);
  EXPECT_EQ(textAt(Buffers), "");
  EXPECT_EQ(word(22, Buffers), 0);
  EXPECT_EQ(textAt(Buffers), "hello world");
  terminal.addText("abcdef\n");
  start();
  putPointer(Buffers);
  putInt(4);
  putInt(0);
  EXPECT_EQ(serve(18), 0);
  EXPECT_EQ(textAt(Buffers), "abc");

  // 25 to 32: a number per line, by the integer text rules.
  terminal.addText("0x7f\n-3\n1.5\n");
  EXPECT_EQ(word(25, Buffers), 0);
  EXPECT_EQ(memory.peekValue(Buffers, n()), 0x7fu);
  EXPECT_EQ(word(31, Buffers), 0);
  EXPECT_EQ(int64_t(memory.peekValue(Buffers, 8)), -3);
  EXPECT_EQ(word(30, Buffers), 0);
  uint64_t bits = memory.peekValue(Buffers, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  EXPECT_EQ(d, 1.5);

  // 33 from the terminal: whole items of the line.
  terminal.addText("abcdefg\n");
  start();
  putPointer(Buffers);
  putInt(3);
  putInt(4);
  putInt(0);
  EXPECT_EQ(serve(33), 2);
  EXPECT_EQ(memory.at(Buffers, 7), QByteArray("abcdefg"));
}

TEST_P(TargetIOServerTest, ScansReadAStreamAndTheInputEnds)
{
  // A scan takes what it converts; the rest of the line stays for the
  // next read, and a scan that needs more than there is waits for it.
  terminal.addText("12 rest\n");
  EXPECT_EQ(scan("%d", Buffers), 1);
  EXPECT_EQ(memory.peekValue(Buffers, n()), 12u);
  EXPECT_EQ(scan("%s", Buffers), 1);
  EXPECT_EQ(textAt(Buffers), "rest");
  EXPECT_EQ(scan("%d", Buffers), -2);
  terminal.addText("  7 8\n");
  EXPECT_EQ(scan("%d", Buffers), 1);
  EXPECT_EQ(memory.peekValue(Buffers, n()), 7u);
  EXPECT_EQ(word(17, 0), ' ');
  EXPECT_EQ(word(17, 0), '8');
  EXPECT_EQ(word(17, 0), '\n');
  // A literal that does not match ends the scan without waiting.
  terminal.addText("x\n");
  EXPECT_EQ(scan("%d", Buffers), 0);
  EXPECT_EQ(word(17, 0), 'x');
  EXPECT_EQ(word(17, 0), '\n');

  // Input that ends: its last line without a newline is read, then every
  // read gives the end of file, and keeps giving it.
  terminal.addText("tail");
  EXPECT_EQ(word(17, 0), -2);
  terminal.closed = true;
  for (char c : std::string("tail"))
    EXPECT_EQ(word(17, 0), c);
  EXPECT_EQ(word(17, 0), -1);
  EXPECT_EQ(word(21, 0), -1);
  EXPECT_EQ(serve(44), -1);
  EXPECT_EQ(scan("%d", Buffers), -1);
  EXPECT_EQ(word(22, Buffers), -1);
  terminal.closed = false;

  // A scan at the end of input converts what there is.
  terminal.addText("42");
  terminal.closed = true;
  EXPECT_EQ(scan("%d", Buffers), 1);
  EXPECT_EQ(memory.peekValue(Buffers, n()), 42u);
  EXPECT_EQ(scan("%d", Buffers), -1);
  terminal.closed = false;

  // An end typed on a terminal is one end of file; later reads wait again.
  terminal.typedEnds = 1;
  EXPECT_EQ(word(17, 0), -1);
  EXPECT_EQ(word(17, 0), -2);
  terminal.typedEnds = 1;
  EXPECT_EQ(scan("%d", Buffers), -1);
  EXPECT_EQ(scan("%d", Buffers), -2);
}

TEST_P(TargetIOServerTest, AnEndTypedWhileAReadIsServedIsOneEndOfFile)
{
  // The program waits at an empty line, asking again while the answer is
  // "no input yet"; the end is typed at any moment, also between two looks
  // at the terminal within one request.  Each read ends with the end of
  // file, never with a character or an empty line that was not typed, and
  // the next read waits again.
  struct Read
  {
    const char *name;
    std::function<int64_t()> run;
  };
  const std::vector<Read> reads = {
      {"read a character", [&] { return word(17, 0); }},
      {"read a character of standard input", [&] { return word(21, 0); }},
      {"read a character as typed", [&] { return serve(44); }},
      {"read a line", [&] { return word(22, Buffers); }},
      {"read a line into a buffer",
       [&] {
         start();
         putPointer(Buffers);
         putInt(16);
         putInt(0);
         return serve(18);
       }},
      {"scan", [&] { return scan("%d", Buffers); }},
  };
  for (const Read &read : reads)
    for (int question = 1; question <= 4; ++question) {
      SCOPED_TRACE(std::string(read.name) + ", the end seen at question " + std::to_string(question));
      memory.fillBytes(Buffers, 16, 0xee);
      terminal.endTypedAtQuestion = question;
      int64_t answer = -2;
      for (int ask = 0; ask < 8 && answer == -2; ++ask)
        answer = read.run();
      EXPECT_EQ(answer, -1);
      EXPECT_EQ(memory.peekValue(Buffers, 1), 0xeeu);
      EXPECT_EQ(terminal.typedEnds, 0);
      EXPECT_EQ(read.run(), -2);
      terminal.endTypedAtQuestion = 0;
    }
}

TEST_P(TargetIOServerTest, CommandArgumentsFitTheBuffer)
{
  server.reset({"a", "bc"});
  auto ask = [&](int size) {
    memory.fillBytes(Buffers, 64, 0xee);
    start();
    putPointer(Buffers);
    putInt(size);
    return serve(84);
  };
  // Two pointers, the null one, then the texts.
  int bytesFor2 = 3 * n() + 2 + 3;
  EXPECT_EQ(ask(32), 2);
  unsigned texts = Buffers + 3 * unsigned(n());
  EXPECT_EQ(memory.peekWord(Buffers), texts);
  EXPECT_EQ(memory.peekWord(Buffers + n()), texts + 2);
  EXPECT_EQ(memory.peekWord(Buffers + 2 * n()), 0u);
  EXPECT_EQ(textAt(texts), "a");
  EXPECT_EQ(textAt(texts + 2), "bc");
  EXPECT_EQ(ask(bytesFor2), 2);
  EXPECT_EQ(ask(bytesFor2 - 1), 1);
  if (n() == 4) {
    EXPECT_EQ(ask(14), 1);
    EXPECT_EQ(memory.peekWord(Buffers + 4), 0u);
    EXPECT_EQ(textAt(Buffers + 8), "a");
  }
  EXPECT_EQ(ask(n()), 0);
  EXPECT_EQ(memory.peekWord(Buffers), 0u);
  EXPECT_EQ(ask(n() - 1), -1);
  if (n() == 4) {
    EXPECT_EQ(ask(-5), -1);  // a 2-byte int is zero-extended
  }
  server.reset({});
  EXPECT_EQ(ask(32), 0);
}

TEST_P(TargetIOServerTest, Utf8BytesAndIgnoredCodes)
{
  EXPECT_EQ(word(23, 0xc3), 0);
  EXPECT_EQ(terminal.displayText(), "");
  EXPECT_EQ(word(23, 0xa9), 0);
  EXPECT_EQ(terminal.displayText(), QString(QChar(0xe9)));
  // A broken sequence is dropped, not the byte that broke it; a 4-byte one
  // becomes a surrogate pair.
  terminal.clear();
  for (int b : {0xe2, 0x41, 0xf0, 0x9f, 0x98, 0x80, 0x00, 0xff})
    word(23, b);
  EXPECT_EQ(terminal.displayText(), QString::fromUtf8("A\xf0\x9f\x98\x80"));
  terminal.clear();
  for (int b : {0x6f, 0xc3, 0x0a, 0xe2, 0x82, 0x6b, 0xf0, 0x9f, 0xc3, 0xa9, 0x0a})
    word(23, b);
  EXPECT_EQ(terminal.displayText(), QString::fromUtf8("o\nk\xc3\xa9\n"));

  for (int code : {0, 45, 85, 100, 119, 122, 127}) {
    memory.pokeWord(Block, 0x1234);
    server.serveRequest(&host, &memory, &memory, code, Block, false);
    EXPECT_EQ(memory.peekWord(Block), 0x1234u) << code;
  }
}

// Console text in both directions is UTF-8: what the program reads of a
// typed line is the line's UTF-8 bytes, and those bytes written back show
// the same text, even one byte per request or cut inside a character.
TEST_P(TargetIOServerTest, NonAsciiConsoleTextIsUtf8BothWays)
{
  const char *const lines[] = {"hello wörld Straße", "Καλημέρα κόσμε", "漢字かな交じり文", "emoji 😀 🎉 end"};
  for (const char *line : lines) {
    SCOPED_TRACE(line);
    const QByteArray bytes(line);
    const QString text = QString::fromUtf8(bytes);
    const QByteArray firstWord = bytes.left(bytes.indexOf(' ') < 0 ? bytes.size() : bytes.indexOf(' '));
    int lead = 0;
    while (uint8_t(bytes[lead]) < 0xc0)
      ++lead;

    // 22: the whole line.
    terminal.addText(text + "\n");
    EXPECT_EQ(word(22, Buffers), 0);
    EXPECT_EQ(memory.at(Buffers, unsigned(bytes.size() + 1)), bytes + QByteArray(1, '\0'));
    // 17: one byte per request, then the newline.
    terminal.addText(text + "\n");
    QByteArray read;
    for (int i = 0; i < 200; ++i) {
      const int64_t c = word(17, 0);
      ASSERT_GE(c, 0);
      if (c == '\n')
        break;
      read += char(c);
    }
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(word(17, 0), -2);
    // 44 before Return, byte by byte, and 43 until the last byte is taken.
    terminal.addText(text);
    read.clear();
    while (serve(43) == 1)
      read += char(serve(44));
    EXPECT_EQ(read, bytes);
    terminal.addText("\n");
    EXPECT_EQ(word(17, 0), '\n');
    // 14: the scanner sees the bytes.
    terminal.addText(text + "\n");
    start();
    putString("%s");
    putPointer(Buffers);
    EXPECT_EQ(serve(14), 1);
    EXPECT_EQ(memory.at(Buffers, unsigned(firstWord.size() + 1)), firstWord + QByteArray(1, '\0'));
    // What the scan left of the line is read next, as from a stream.
    const QByteArray rest = bytes.mid(firstWord.size());
    EXPECT_EQ(word(22, Buffers), 0);
    EXPECT_EQ(memory.at(Buffers, unsigned(rest.size() + 1)), rest + QByteArray(1, '\0'));
    // 18 with room that ends inside a character leaves it out whole.
    terminal.addText(text + "\n");
    memory.fillBytes(Buffers, 64, 0xee);
    start();
    putPointer(Buffers);
    putInt(lead + 2);
    putInt(0);
    EXPECT_EQ(serve(18), 0);
    EXPECT_EQ(memory.at(Buffers, unsigned(lead + 1)), bytes.left(lead) + QByteArray(1, '\0'));
    // A line request after a single-character read of half a character
    // gets the rest of that character first.
    terminal.addText(text + "\n");
    for (int i = 0; i <= lead; ++i)
      EXPECT_EQ(word(17, 0), uint8_t(bytes[i]));
    EXPECT_EQ(word(22, Buffers), 0);
    EXPECT_EQ(memory.at(Buffers, unsigned(bytes.size() - lead)), bytes.mid(lead + 1) + QByteArray(1, '\0'));

    // Output: one byte per request through 23 and through 34.
    terminal.clear();
    for (char b : bytes)
      word(23, uint8_t(b));
    EXPECT_EQ(terminal.displayText(), text);
    terminal.clear();
    for (char b : bytes) {
      memory.pokeValue(Buffers, 1, uint8_t(b));
      start();
      putPointer(Buffers);
      putInt(1);
      putInt(1);
      putInt(1);
      EXPECT_EQ(serve(34), 1);
    }
    EXPECT_EQ(terminal.displayText(), text);
    // Texts (20) and formatted output (10) cut inside a character.
    terminal.clear();
    for (const QByteArray &half : {bytes.left(lead + 1), bytes.mid(lead + 1)}) {
      start();
      putString(half.toStdString());
      putInt(1);
      EXPECT_EQ(serve(20), 1);
    }
    for (const QByteArray &half : {bytes.left(lead + 1), bytes.mid(lead + 1)}) {
      start();
      putString("%s");
      putString(half.toStdString());
      EXPECT_EQ(serve(10), half.size());
    }
    EXPECT_EQ(terminal.displayText(), text + text);

    // A program argument reaches the program as its UTF-8 bytes.
    server.reset({text});
    memory.fillBytes(Buffers, 64, 0xee);
    start();
    putPointer(Buffers);
    putInt(64);
    EXPECT_EQ(serve(84), 1);
    const unsigned at = unsigned(memory.peekWord(Buffers));
    EXPECT_EQ(memory.at(at, unsigned(bytes.size() + 1)), bytes + QByteArray(1, '\0'));
    server.reset({});
    terminal.clear();
  }
}

// Input that is not UTF-8 (bytes of no character, broken and overlong
// sequences, NULs) reaches the program as the console holds it, through
// every request that reads the terminal: lines (22, 18), single bytes (17,
// 44), blocks (33) and scans (14), and a last line without its newline.
// A console of bytes is given the program's output byte for byte, every
// byte value and NULs among them, through each output request; printf's
// reply counts every byte.
TEST_P(TargetIOServerTest, OutputBytesReachAByteConsoleUnchanged)
{
  ByteTerminal bytes;
  TargetIOServer byteServer(&host, &bytes);
  auto serveBytes = [&](int code) {
    byteServer.serveRequest(&host, &memory, &memory, code, Block, true);
    return replyValue();
  };
  QByteArray every;
  for (int b = 0; b < 256; ++b)
    every += char(b);
  // 23: one byte a request.
  for (char b : every) {
    memory.pokeWord(Block, uint8_t(b));
    EXPECT_EQ(serveBytes(23), 0);
  }
  EXPECT_EQ(bytes.written, every);
  // 34: a block, NULs and all.
  bytes.written.clear();
  memory.writeBlock(Buffers, 256, reinterpret_cast<const unsigned char *>(every.constData()));
  start();
  putPointer(Buffers);
  putInt(1);
  putInt(256);
  putInt(1);
  EXPECT_EQ(serveBytes(34), 256);
  EXPECT_EQ(bytes.written, every);
  // 24 and 20: texts of bytes that are no UTF-8.
  bytes.written.clear();
  const std::string broken = "\x80 caf\xe9 \xc3 \xed\xa0\x80 \xff\xfe";
  memory.pokeWord(Block, string(broken));
  EXPECT_EQ(serveBytes(24), 0);
  start();
  putString(broken);
  putInt(2);
  EXPECT_EQ(serveBytes(20), 1);
  EXPECT_EQ(bytes.written, QByteArray::fromStdString(broken + "\n" + broken));
  // 10: the format's bytes, %s and %c, a NUL of %c too.
  bytes.written.clear();
  start();
  putString("\xfe%s%c%c\x80");
  putString(broken);
  putInt(0);
  putInt(0xe9);
  EXPECT_EQ(serveBytes(10), int64_t(broken.size() + 4));
  EXPECT_EQ(bytes.written, QByteArray::fromStdString("\xfe" + broken + std::string(1, '\0') + "\xe9\x80"));
}

// A precision bounds the read of a text: its bytes up to the end of
// memory are enough.  Without one the text must end before the end of
// memory; a text that does not is an error naming both addresses, and the
// program is answered -1.
TEST_P(TargetIOServerTest, APrecisionBoundsTheReadOfAText)
{
  const unsigned last = 0x8000 - 4;
  memory.writeBlock(last, 4, reinterpret_cast<const unsigned char *>("wxyz"));
  start();
  putString("[%.4s][%.2s][%.0s]");
  putPointer(last);
  putPointer(last + 2);
  putPointer(0x9000);
  EXPECT_EQ(serve(10), 12);
  EXPECT_EQ(terminal.displayText(), QStringLiteral("[wxyz][yz][]"));
  start();
  putString("[%s]");
  putPointer(last);
  try {
    serve(10);
    ADD_FAILURE() << "no error";
  } catch (const HException &e) {
    EXPECT_STREQ(e.text(), "the string at 0x00007ffc is not terminated before the end of readable memory at 0x00008000");
  }
  EXPECT_EQ(replyValue(), -1);
}

TEST_P(TargetIOServerTest, InputBytesReachTheProgramUnchanged)
{
  ByteTerminal bytes;
  TargetIOServer byteServer(&host, &bytes);
  auto serveBytes = [&](int code) {
    byteServer.serveRequest(&host, &memory, &memory, code, Block, true);
    return replyValue();
  };
  auto wordBytes = [&](int code, int64_t value) {
    memory.pokeWord(Block, uint64_t(value));
    return serveBytes(code);
  };
  const QByteArray lines[] = {
      QByteArray("\x80\xbf lone continuations \xc0\xaf\xe0\x80\xaf overlong"),
      QByteArray("\xe2\x82 cut \xed\xa0\x80 surrogate \xf5\xf8\xfe\xff"),
      QByteArray("Latin-1 caf\xe9 \xa3\xb5 beside UTF-8 caf\xc3\xa9"),
      QByteArray("\x01\x7f\x1b[A \x04\x1a\r", 9),
      QByteArray("NUL\0inside\0", 11),
  };
  for (const QByteArray &line : lines) {
    SCOPED_TRACE(line.toHex().toStdString());
    // 22: the whole line, NULs and all.
    bytes.add(line + '\n');
    EXPECT_EQ(wordBytes(22, Buffers), 0);
    EXPECT_EQ(memory.at(Buffers, unsigned(line.size() + 1)), line + QByteArray(1, '\0'));
    // 18 with room for all of it.
    bytes.add(line + '\n');
    start();
    putPointer(Buffers);
    putInt(200);
    putInt(0);
    EXPECT_EQ(serveBytes(18), 0);
    EXPECT_EQ(memory.at(Buffers, unsigned(line.size() + 1)), line + QByteArray(1, '\0'));
    // 17 byte by byte, then the newline; 44 and 43 the same.
    for (int code : {17, 44}) {
      bytes.add(line + '\n');
      QByteArray read;
      for (int i = 0; i < 200; ++i) {
        const int64_t c = code == 17 ? wordBytes(17, 0) : serveBytes(44);
        ASSERT_GE(c, 0) << code;
        if (c == '\n')
          break;
        read += char(c);
      }
      EXPECT_EQ(read, line) << code;
    }
    // 33: a block of bytes with the newline.
    bytes.add(line + '\n');
    start();
    putPointer(Buffers);
    putInt(1);
    putInt(200);
    putInt(0);
    EXPECT_EQ(serveBytes(33), line.size() + 1);
    EXPECT_EQ(memory.at(Buffers, unsigned(line.size() + 1)), line + '\n');
    // 14: %s takes the first word's bytes (a scan sees a text up to a NUL).
    if (!line.contains('\0')) {
      bytes.add(line + '\n');
      start();
      putString("%s");
      putPointer(Buffers);
      EXPECT_EQ(serveBytes(14), 1);
      const QByteArray first = line.left(line.indexOf(' '));
      EXPECT_EQ(memory.at(Buffers, unsigned(first.size() + 1)), first + QByteArray(1, '\0'));
      EXPECT_EQ(wordBytes(22, Buffers), 0);
      const QByteArray rest = line.mid(first.size());
      EXPECT_EQ(memory.at(Buffers, unsigned(rest.size() + 1)), rest + QByteArray(1, '\0'));
    }
  }
  // The input's end: a last line without its newline, then the end.
  bytes.add(lines[0]);
  bytes.closed = true;
  start();
  putPointer(Buffers);
  putInt(1);
  putInt(200);
  putInt(0);
  EXPECT_EQ(serveBytes(33), lines[0].size());
  EXPECT_EQ(memory.at(Buffers, unsigned(lines[0].size())), lines[0]);
  start();
  putPointer(Buffers);
  putInt(1);
  putInt(200);
  putInt(0);
  EXPECT_EQ(serveBytes(33), 0);
  EXPECT_EQ(bytes.textReads, 0);
}

TEST_P(TargetIOServerTest, DivisionNeverTrapsTheHost)
{
  struct Row
  {
    int64_t dividend, divisor, quotient;
  };
  for (Row r : {Row{100, 7, 14}, Row{-100, 7, -14}, Row{5, 0, 0}, Row{INT64_MIN, -1, INT64_MIN},
                Row{INT64_MIN, 1, INT64_MIN}, Row{0, 0, 0}}) {
    start();
    putLongLong(r.dividend);
    putLongLong(r.divisor);
    unsigned result = cursor;
    EXPECT_EQ(serve(48), 0);
    EXPECT_EQ(int64_t(memory.peekValue(result, 8)), r.quotient) << r.dividend << "/" << r.divisor;
  }
}

TEST_P(TargetIOServerTest, HostCommandsOnlyWhenTheHostAllows)
{
  QString marker = dir.path() + "/ran";
  start();
  putString("touch '" + marker.toStdString() + "'");
  EXPECT_EQ(serve(83), -1);
  EXPECT_FALSE(QFile::exists(marker));
  host.commands = true;
  start();
  putString("touch '" + marker.toStdString() + "'");
  EXPECT_EQ(serve(83), 0);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST_P(TargetIOServerTest, TemporaryNamesAndEnvironment)
{
  start();
  putPointer(Buffers);
  putInt(256);
  EXPECT_EQ(serve(81), 0);
  std::string made = textAt(Buffers);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(made))) << made;
  QFile::remove(QString::fromStdString(made));
  start();
  putPointer(Buffers);
  putInt(4);
  EXPECT_EQ(serve(81), -1);

  qputenv("MORVALEN_IO_TEST", "value");
  start();
  putString("MORVALEN_IO_TEST");
  putPointer(Buffers);
  putInt(6);
  EXPECT_EQ(serve(82), 0);
  EXPECT_EQ(textAt(Buffers), "value");
  start();
  putString("MORVALEN_IO_TEST");
  putPointer(Buffers);
  putInt(5);
  EXPECT_EQ(serve(82), -1);
  start();
  putString("MORVALEN_IO_TEST_UNSET_NAME");
  putPointer(Buffers);
  putInt(64);
  EXPECT_EQ(serve(82), -1);
}

TEST_P(TargetIOServerTest, HostFilesThroughTheRequests)
{
  std::string path = dir.path().toStdString() + "/data.txt";
  int64_t h = open(path, "w+");
  ASSERT_EQ(h, 3);
  // 9: fprintf; 34: fwrite; 19 and 20: characters and texts.
  start();
  putInt(h);
  putString("n=%d;");
  putInt(12);
  EXPECT_EQ(serve(9), 5);
  memory.writeBlock(Buffers, 6, reinterpret_cast<const unsigned char *>("ABCDEF"));
  start();
  putPointer(Buffers);
  putInt(2);
  putInt(3);
  putInt(h);
  EXPECT_EQ(serve(34), 3);
  start();
  putInt('!');
  putInt(h);
  EXPECT_EQ(serve(19), '!');
  start();
  putString("end");
  putInt(h);
  EXPECT_GE(serve(20), 0);
  EXPECT_EQ(word(38, h), 15);  // length, position back at the start
  start();
  putInt(h);
  putPointer(Buffers + 0x100);
  EXPECT_EQ(serve(36), 0);
  EXPECT_EQ(memory.peekValue(Buffers + 0x100, 4), 0u);
  // 35 seek, 33 fread, 17 fgetc, 40 feof.
  start();
  putInt(h);
  putLong(5);
  putInt(SEEK_SET);
  EXPECT_EQ(serve(35), 0);
  start();
  putPointer(Buffers + 0x200);
  putInt(1);
  putInt(6);
  putInt(h);
  EXPECT_EQ(serve(33), 6);
  EXPECT_EQ(memory.at(Buffers + 0x200, 6), QByteArray("ABCDEF"));
  EXPECT_EQ(word(17, h), '!');
  start();
  putPointer(Buffers + 0x300);
  putInt(64);
  putInt(h);
  EXPECT_EQ(serve(18), 0);
  EXPECT_EQ(textAt(Buffers + 0x300), "end");
  EXPECT_EQ(word(17, h), -1);
  EXPECT_NE(word(40, h), 0);
  EXPECT_EQ(word(39, h), 0);
  EXPECT_EQ(word(40, h), 0);
  // 13: fscanf after a rewind.
  EXPECT_EQ(word(37, h), 0);
  start();
  putInt(h);
  putString("n=%d");
  putPointer(Buffers + 0x400);
  EXPECT_EQ(serve(13), 1);
  EXPECT_EQ(memory.peekValue(Buffers + 0x400, n()), 12u);
  EXPECT_EQ(word(8, h), 0);

  // 79 rename, 78 remove.
  std::string moved = dir.path().toStdString() + "/moved.txt";
  start();
  putString(path);
  putString(moved);
  EXPECT_EQ(serve(79), 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(moved)));
  start();
  putString(moved);
  EXPECT_EQ(serve(78), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(moved)));
  start();
  putString(moved);
  EXPECT_EQ(serve(78), -1);

  // 77: the last error's text on the terminal.
  memory.pokeWord(Block, string("remove"));
  serve(77);
  EXPECT_EQ(terminal.displayText(), QString("remove: ") + std::strerror(ENOENT) + "\n");
}

TEST_P(TargetIOServerTest, SizesAndCountsFromTheTargetAreBounded)
{
  std::string path = dir.path().toStdString() + "/bounded";
  int64_t h = open(path, "w+");
  struct Row
  {
    int code;
    int64_t size, count;
  };
  int64_t big = n() == 2 ? 0x7fff : 0x7fffffff;
  for (Row r : {Row{33, big, big}, Row{34, big, big}, Row{33, -1, 4}, Row{34, 4, -1}, Row{34, 0x10000, 0x10000},
                Row{33, 0, 4}}) {
    if (n() == 2 && (r.size < 0 || r.count < 0 || r.size > 0xffff))
      continue;  // 2-byte ints are zero-extended
    start();
    putPointer(Buffers);
    putInt(r.size);
    putInt(r.count);
    putInt(h);
    EXPECT_EQ(serve(r.code), -1) << r.code << " " << r.size << " x " << r.count;
  }
  for (int64_t size : {int64_t(0), int64_t(-3), big}) {
    if (size == big && n() == 2)
      continue;  // 32767 fits the bound
    start();
    putPointer(Buffers);
    putInt(size);
    putInt(h);
    EXPECT_EQ(serve(18), -1) << size;
  }
  // A block or a text outside target memory ends the request with a message.
  EXPECT_THROW(server.serveRequest(&host, &memory, &memory, 24, 0x9000, false), HException);
  memory.pokeWord(Block, 0x7fff);
  EXPECT_THROW(server.serveRequest(&host, &memory, &memory, 10, Block, false), HException);
  EXPECT_THROW(server.serveRequest(&host, &memory, &memory, 10, 0x9000, false), HException);
}

TEST_P(TargetIOServerTest, ReportsStopsAndSymbols)
{
  serve(1);
  serve(4);
  memory.pokeWord(Block, string("custom"));
  serve(5);
  word(46, 3);
  serve(42);
  start();
  putString("/tmp/x.elf");
  putPointer(0x2000);
  putInt(0);
  EXPECT_EQ(serve(120), 0);
  start();
  putString("/tmp/x.elf");
  EXPECT_EQ(serve(121), 0);
  EXPECT_EQ(host.calls, (QStringList{"error divide by zero", "error assert() failed", "error custom", "break 3",
                                     "exited", "load /tmp/x.elf 2000 null", "unload /tmp/x.elf"}));
  memory.pokeWord(Block, 0);
  EXPECT_EQ(serve(47), 0);  // a null destination is outside nothing here: address 0 is RAM
}

TEST_P(TargetIOServerTest, ForgedBlocksNeverCrash)
{
  unsigned seed = 7;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int i = 0; i < 3000; ++i) {
    int code = int(next() % 128);
    if (code == 83 || code == 6 || code == 76 || code == 78 || code == 79 || code == 80 || code == 81)
      continue;  // these touch host files
    for (unsigned a = Args; a < Args + 64; a += 4)
      memory.pokeUint32(a, next() % 4 == 0 ? next() : next() % 0x8000);
    memory.pokeWord(Block, next() % 4 ? Args : next());
    try {
      server.serveRequest(&host, &memory, &memory, code, Block, next() & 1);
    } catch (const HException &) {
    }
  }
  SUCCEED();
}

TEST(TargetIOServerGlobal, InitResetAndServe)
{
  RecordingHost host;
  TargetIOServerTerminalModel terminal;
  FakeMemory memory(0, 0x1000);
  initTargetIOServer(&host, &terminal);
  ASSERT_NE(targetIOServer(), nullptr);
  resetTargetIOServer({"x"});
  memory.pokeWord(0x100, 0x200);
  memory.pokeWord(0x200, 0x300);
  memory.pokeWord(0x204, 64);
  serveTargetIORequest(&host, &memory, &memory, 84, 0x100, false);
  EXPECT_EQ(memory.peekWord(0x100), 1u);
  EXPECT_EQ(memory.readString(0x308, 8), "x");
}

TEST(TargetIOServerTerminalModel, TypingPastingAndReading)
{
  using M = TargetIOServerTerminalModel;
  M t;
  t.keyPressed('a', "a");
  t.keyPressed('b', "b");
  t.keyPressed(M::KeyBackspace, "\b");
  t.keyPressed('c', "c");
  t.keyPressed(M::KeyReturn, "\r");
  EXPECT_EQ(t.inputLines(), (QStringList{"ac", ""}));
  EXPECT_EQ(t.lineAvailable(), 1);
  EXPECT_EQ(t.readLine(), "ac");
  EXPECT_EQ(t.lineAvailable(), 0);
  EXPECT_TRUE(t.readLine().isNull());

  // Backspace on an empty line being typed changes nothing.
  t.addText("done\n");
  t.keyPressed(M::KeyBackspace, "\b");
  EXPECT_EQ(t.inputLines(), (QStringList{"done", ""}));

  // Pasted text.
  M p;
  p.addText("x\ny");
  EXPECT_TRUE(p.charAvailable());
  EXPECT_EQ(p.lineAvailable(), 1);
  EXPECT_EQ(p.readChar(), 'x');
  EXPECT_EQ(p.readChar(), '\n');
  EXPECT_EQ(p.readChar(), 'y');
  EXPECT_EQ(p.readChar(), 0);
  EXPECT_FALSE(p.charAvailable());

  // Return twice: two empty lines, never null.
  M r;
  r.keyPressed(M::KeyEnter, "\r");
  r.keyPressed(M::KeyReturn, "\r");
  QString first = r.readLine(), second = r.readLine();
  EXPECT_FALSE(first.isNull());
  EXPECT_TRUE(first.isEmpty());
  EXPECT_FALSE(second.isNull());
  EXPECT_TRUE(r.readLine().isNull());

  // Modifier keys and non-ASCII characters add nothing.
  M k;
  for (int key = 0x1020; key <= 0x1026; ++key)
    k.keyPressed(key, "");
  k.keyPressed(0xe9, QString(QChar(0xe9)));
  k.keyPressed(0x20ac, QString(QChar(0x20ac)));
  k.keyPressed(9, "\t");
  EXPECT_FALSE(k.charAvailable());
  k.keyPressed('~', "~");
  EXPECT_TRUE(k.charAvailable());

  // Output comes before the echo of unread input; clear empties both.
  M d;
  d.addText("typed");
  d.writeText("out ");
  d.writeText("");
  EXPECT_EQ(d.displayText(), "out typed");
  d.clear();
  EXPECT_EQ(d.displayText(), "");
  EXPECT_EQ(d.inputLines(), QStringList{""});
}
