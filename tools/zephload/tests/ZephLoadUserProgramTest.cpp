// The installed zephload serving and debugging programs a user builds with
// arm-none-eabi-gcc against targets/debugio and names on the command line,
// without a solution: input from pipes, files and a terminal with its end,
// printf's digits beside the host's, the simulator's properties and memory
// map, faults outside that map, and breakpoints on functions where gdb puts
// them.
#include "TerminalTestSupport.h"
#include "ZephLoadProgramSupport.h"

#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <iterator>

#include <sys/wait.h>

using namespace zephloadtest;

namespace {

QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString sources = QStringLiteral(MORVALEN_TEST_DATA "/user");
const QString debugio = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/debugio");

// The programs, built once per test process: name.elf for the Cortex-M3
// (at -O0, and name_O2.elf), name for the host.
struct Builds
{
  QTemporaryDir directory;
  QString error;
  QString path(const QString &name) const { return directory.path() + QLatin1Char('/') + name; }
};

QString buildTarget(const QString &directory, const QString &name, const QString &optimisation,
                    const QString &output, const QStringList &cpu = {"-mcpu=cortex-m3", "-mthumb"})
{
  const QString gcc = QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc"));
  if (gcc.isEmpty())
    return QStringLiteral("arm-none-eabi-gcc is not installed");
  // A name with a suffix is the source file itself (members.cpp).
  const QString source = name.contains(QLatin1Char('.')) ? name : name + ".c";
  const ProgramRun run = runProgram(
      gcc,
      cpu + QStringList{QStringLiteral("-g"), optimisation, QStringLiteral("-nostartfiles"),
                        QStringLiteral("--specs=nano.specs"), QStringLiteral("-T") + sources + "/user.ld",
                        QStringLiteral("-I") + debugio, sources + "/" + source, sources + "/startup.c",
                        debugio + "/debugio.c", QStringLiteral("-o"), directory + "/" + output},
      directory, directory + "/user");
  return run.status == 0 ? QString() : QStringLiteral("arm-none-eabi-gcc failed: ") + run.err;
}

struct Multilib
{
  const char *name;
  QStringList cpu;
};

const QList<Multilib> &multilibs()
{
  static const QList<Multilib> list = {
      {"m0", {"-mcpu=cortex-m0"}},
      {"m23", {"-mcpu=cortex-m23"}},
      {"m4_hard", {"-mcpu=cortex-m4", "-mfpu=fpv4-sp-d16", "-mfloat-abi=hard"}},
      {"m4_softfp", {"-mcpu=cortex-m4", "-mfpu=fpv4-sp-d16", "-mfloat-abi=softfp"}},
      {"m7_sp", {"-mcpu=cortex-m7", "-mfpu=fpv5-sp-d16", "-mfloat-abi=hard"}},
      {"m7_dp", {"-mcpu=cortex-m7", "-mfpu=fpv5-d16", "-mfloat-abi=hard"}},
      {"m33_hard", {"-mcpu=cortex-m33", "-mfloat-abi=hard"}},
  };
  return list;
}

Builds &builds()
{
  static Builds built;
  static bool tried = false;
  if (tried)
    return built;
  tried = true;
  const QString dir = built.directory.path();
  for (const char *name : {"input", "formats", "fault", "calls", "reads", "bytes", "binary", "scans", "ends"}) {
    const QString n = QLatin1String(name);
    built.error = buildTarget(dir, n, "-O0", n + ".elf");
    if (built.error.isEmpty())
      built.error = buildTarget(dir, n, "-O2", n + "_O2.elf");
    if (!built.error.isEmpty())
      return built;
    const ProgramRun host = runProgram(QStringLiteral("cc"), {"-O0", "-o", n, sources + "/" + n + ".c"}, dir,
                                       dir + "/user");
    if (host.status != 0) {
      built.error = QStringLiteral("host build failed: ") + host.err;
      return built;
    }
  }
  // Functions that link-time optimisation copies under other names.
  built.error = buildTarget(dir, "clones", "-O2", "clones_lto.elf", {"-mcpu=cortex-m3", "-mthumb", "-flto"});
  if (!built.error.isEmpty())
    return built;
  // C++ member functions (no library of C++ needed).
  built.error = buildTarget(dir, "members.cpp", "-O0", "members.elf",
                            {"-mcpu=cortex-m4", "-mthumb", "-fno-exceptions", "-fno-rtti"});
  if (!built.error.isEmpty())
    return built;
  // Programs built with a 16-bit wchar_t: their wide texts and the wide
  // characters scanf stores are halfwords.  The C library's objects keep
  // 4-byte wchar_t, which the programs never hand them.
  for (const char *name : {"formats", "scans"}) {
    built.error = buildTarget(dir, QLatin1String(name), "-O0", QLatin1String(name) + "_short_wchar.elf",
                              {"-mcpu=cortex-m3", "-mthumb", "-fshort-wchar", "-Wl,--no-wchar-size-warning"});
    if (!built.error.isEmpty())
      return built;
  }
  // The Cortex-M multilibs of the tool chain beyond the Cortex-M3's, with
  // the floating-point unit where the core has one.
  for (const Multilib &m : multilibs()) {
    built.error = buildTarget(dir, "formats", "-O2", QLatin1String("formats_") + m.name + ".elf",
                              QStringList{QStringLiteral("-mthumb")} + m.cpu);
    if (!built.error.isEmpty())
      return built;
  }
  // An ARM-state program for a Cortex-A9.
  built.error = buildTarget(dir, "formats", "-O0", "cortex_a9.elf", {"-mcpu=cortex-a9", "-marm"});
  return built;
}

// A shell command line word.
QString word(const QString &text)
{
  QString t = text;
  return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

class ZephLoadUserProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!builds().error.isEmpty())
      FAIL() << builds().error.toStdString();
    dir = builds().directory.path();
    user = dir + QStringLiteral("/user");
  }
  ProgramRun zephload(const QStringList &arguments, const QByteArray &input = QByteArray())
  {
    ProgramRun run = runProgram(installedProgram("zephload"), arguments, dir, user, 120000, input);
    EXPECT_TRUE(run.finished) << arguments.join(QLatin1Char(' ')).toStdString();
    return run;
  }
  // A shell command's run, its standard input and output as the command
  // line says.
  ProgramRun shell(const QString &command)
  {
    ProgramRun run = runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), command}, dir, user);
    EXPECT_TRUE(run.finished) << command.toStdString();
    return run;
  }
  QString serveCommand(const QString &elf, const QStringList &extra = {})
  {
    QString command = word(installedProgram("zephload")) + " -quiet -target sim " + word(elf);
    for (const QString &e : extra)
      command += QLatin1Char(' ') + word(e);
    return command + " -serve";
  }
  // The program's wchar_t size as readelf -A gives it, 0 when it says none.
  int wideCharacterSize(const QString &elf)
  {
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-readelf"));
    if (readelf.isEmpty())
      return 0;
    const ProgramRun run = runProgram(readelf, {"-A", elf}, dir, user);
    static const QRegularExpression tag(QStringLiteral("Tag_ABI_PCS_wchar_t: (\\d+)"));
    const QRegularExpressionMatch m = tag.match(run.out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
  QString dir, user;
};

TEST_F(ZephLoadUserProgram, PipedAndRedirectedInputReachesTheProgramWithItsEnd)
{
  ASSERT_TRUE(writeFile(dir + "/typed.txt", "12 rest of the line\nmore\nlast line without a newline"));
  const QStringList feeds = {
      QStringLiteral("printf '12 rest\\nmore\\n' | %1"),
      QStringLiteral("%1 < typed.txt"),
      QStringLiteral("%1 < /dev/null"),
      QStringLiteral("printf 'x\\n' | %1"),
      QStringLiteral("printf '' | %1"),
      QStringLiteral("%1 <&-"),  // a closed input is at its end
  };
  for (const QString &feed : feeds) {
    SCOPED_TRACE(feed.toStdString());
    const ProgramRun ours = shell(feed.arg(serveCommand("input.elf")));
    const ProgramRun theirs = shell(feed.arg(QStringLiteral("./input")));
    EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_TRUE(ours.out.startsWith(QStringLiteral("G H\nprompt> "))) << ours.out.toStdString();
    EXPECT_TRUE(ours.out.contains(QStringLiteral("then the end of file\nscanf after the end -1\n")))
        << ours.out.toStdString();
  }
}

// A read of a file gives what the file holds up to the size asked, as the
// host's read does, not a line a request: lines of every length, one longer
// than the buffer, an empty file, a last line without its newline.
TEST_F(ZephLoadUserProgram, AReadOfAFileTakesUpToTheSizeAsked)
{
  QByteArray text;
  for (int i = 0; text.size() < 10000; ++i)
    text += QByteArray(i % 37, char('a' + i % 26)) + '\n';
  text += QByteArray(5000, 'L') + "\nlast line without a newline";
  struct Case
  {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"lines.txt", text},
      {"empty.txt", QByteArray()},
      {"short.txt", "one\ntwo\nthree"},
      {"newlines.txt", QByteArray(300, '\n')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFile(dir + "/" + c.name, c.bytes));
    const QString feed = QStringLiteral("%1 < ") + QLatin1String(c.name);
    const ProgramRun ours = shell(feed.arg(serveCommand("reads.elf")));
    const ProgramRun theirs = shell(feed.arg(QStringLiteral("./reads")));
    EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_TRUE(ours.out.endsWith(QStringLiteral("read 0\ntotal %1\n").arg(c.bytes.size()))) << ours.out.toStdString();
  }
}

// What bytes.c prints for its input: the bytes in hexadecimal, 32 a line,
// then their count.
QString hexDump(const QByteArray &bytes)
{
  QString text;
  for (int i = 0; i < bytes.size(); ++i) {
    text += QStringLiteral("%1").arg(uint(uint8_t(bytes[i])), 2, 16, QLatin1Char('0'));
    text += (i % 32 == 31 || i + 1 == bytes.size()) ? QLatin1Char('\n') : QLatin1Char(' ');
  }
  return text + QStringLiteral("%1 bytes\n").arg(bytes.size());
}

// Piped input reaches the program byte for byte, whatever its encoding:
// every byte value, UTF-8 broken in every way, NULs and carriage returns,
// a long line of bytes above 0x7F without its newline; through fread and
// through getchar, as the host build of the same program reads it.
TEST_F(ZephLoadUserProgram, PipedBytesReachTheProgramUnchanged)
{
  QByteArray everyByte, backwards;
  for (int i = 0; i < 256; ++i) {
    everyByte += char(i);
    backwards += char(255 - i);
  }
  QByteArray high;
  for (int i = 0; i < 20000; ++i)
    high += char(0x80 + i % 128);
  const struct Case
  {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"every byte value", everyByte},
      {"every byte value, then backwards without a newline at the end", everyByte + backwards},
      {"broken UTF-8",
       QByteArray("\x80 lone continuation\n\xc0\xaf overlong\n\xe2\x82 cut short\n\xed\xa0\x80 surrogate\n"
                  "\xf5\xff\xfe\xf8\x88\x80\x80\x80\n\xf0\x9f\x98")},
      {"UTF-8 beside Latin-1", QByteArray("caf\xc3\xa9 caf\xe9\n\xf0\x9f\x98\x80\xe9\n")},
      {"NULs and carriage returns", QByteArray("\0\r\n\r\0\0\nx\0", 9)},
      {"a long line above 0x7F", high},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(writeFile(dir + "/bytes.in", c.bytes));
    for (const char *way : {"fread", "getchar"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + way);
      const QString feed = QStringLiteral("cat bytes.in | %1 ") + QLatin1String(way);
      const ProgramRun ours = shell(feed.arg(serveCommand("bytes.elf")));
      const ProgramRun theirs = shell(feed.arg(QStringLiteral("./bytes")));
      EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
      EXPECT_EQ(theirs.status, 0) << theirs.err.toStdString();
      EXPECT_EQ(theirs.out, hexDump(c.bytes));
      EXPECT_EQ(ours.out, theirs.out);
    }
  }
}

// Standard output carries the program's bytes as the host's C library
// writes them: every byte value, NULs and broken UTF-8 through printf (in
// the format, %s and %c), putchar, puts and fwrite, with printf's counts.
TEST_F(ZephLoadUserProgram, OutputBytesReachStandardOutputUnchanged)
{
  ASSERT_EQ(shell("./binary > binary.host").status, 0);
  const QByteArray theirs = readFile(dir + "/binary.host");
  // Every byte value went out at least once: through putchar and fwrite.
  for (int b = 0; b < 256; ++b)
    ASSERT_GE(theirs.count(char(b)), 2) << b;
  for (const char *elf : {"binary.elf", "binary_O2.elf"}) {
    SCOPED_TRACE(elf);
    const ProgramRun ours = shell(serveCommand(QLatin1String(elf)) + " > binary.out");
    EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
    const QByteArray bytes = readFile(dir + "/binary.out");
    EXPECT_EQ(bytes.size(), theirs.size());
    EXPECT_EQ(bytes.toHex().toStdString(), theirs.toHex().toStdString());
  }
}

// scanf's conversions as the host's C library makes them, one line a case:
// the format, then its input.  Every float conversion reads what strtod
// reads (hexadecimal numbers, infinities and not-a-numbers in any case);
// a sign alone, at the end of the width, is a matching failure.  Wide
// conversions store wchar_t characters, of 4 bytes or, in a program built
// with -fshort-wchar, 2.
TEST_F(ZephLoadUserProgram, ScanfConversionsAreTheHostLibrarys)
{
  const char *const lines[] = {
      "%a 2.5",         "%A 0x1.8p1",     "%A -0X1P-2",    "%a inf",        "%f inf",
      "%f infinity",    "%f -INF",        "%f nan",        "%lf inf",       "%lf infinity",
      "%lf -INF",       "%lf nan",        "%lg inf",       "%lg infinity",  "%lg -INF",
      "%lg NaN",        "%e -Infinity",   "%lg 1.5e3",     "%lf 0x1.8p1",   "%3f infinity",
      "%4lf infinity",  "%lf 1e+x",       "%lf 0x1p-1074", "%1d -5",        "%2lf -.5",
      "%1x +f",         "%d - 5",         "%lf -.x",       "%lf 12",        "%lf nan(12)",
      // Wide characters (wchar_t); a byte past ASCII is none in the C
      // locale: the conversion fails there, the byte taken.
      "%5ls ab\xc3\xa9 x", "%ls abcde", "%*c%2lc x\xc3\xa9 q", "%*c%l[a-z] q\xc3\xa9", "%*c%l[a-z] \xc3\xa9q",
      "%*c%l[^x] abx", "%3lc ab", "%lc \xc3", "%*c%lc \xc3", "%4ls abcdef", "%*c%l[a-c] abcd", "%*c%l[a-c] xyz",
      "%*c%lc z", "%ls x\xa9", "%*c%3lc abc",
  };
  QByteArray input;
  for (const char *line : lines)
    input += QByteArray(line) + '\n';
  ASSERT_TRUE(writeFile(dir + "/scans.in", input));
  const ProgramRun theirs = shell(QStringLiteral("./scans < scans.in"));
  ASSERT_EQ(theirs.status, 0) << theirs.err.toStdString();
  EXPECT_EQ(theirs.out.count(QLatin1Char('\n')), int(std::size(lines))) << theirs.out.toStdString();
  const struct
  {
    const char *elf;
    int wideCharacterSize;
  } programs[] = {{"scans.elf", 4}, {"scans_O2.elf", 4}, {"scans_short_wchar.elf", 2}};
  for (const auto &program : programs) {
    const char *elf = program.elf;
    SCOPED_TRACE(elf);
    EXPECT_EQ(wideCharacterSize(dir + "/" + elf), program.wideCharacterSize);
    const ProgramRun ours = shell(serveCommand(QLatin1String(elf)) + " < scans.in");
    EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
    const QStringList mine = ours.out.split(QLatin1Char('\n'));
    const QStringList host = theirs.out.split(QLatin1Char('\n'));
    EXPECT_EQ(mine.size(), host.size()) << ours.out.toStdString();
    for (int i = 0; i < std::min(mine.size(), host.size()); ++i)
      EXPECT_EQ(mine[i].toStdString(), host[i].toStdString()) << "line " << i + 1;
  }
}

// The memory map of ends.c: 256 bytes of RAM at 0x30000000 end the memory.
const QString endsMemory = QStringLiteral("Memory Simulation Parameter=ROM;0x0;0x100000;RAM;0x20000000;0x100000;"
                                          "RAM;0x30000000;0x100");

// A precision bounds the read of a text: four bytes at the very end of
// memory print as the host prints four bytes before a page it cannot read.
TEST_F(ZephLoadUserProgram, APrecisionBoundsTheReadOfATextAtTheEndOfMemory)
{
  const ProgramRun theirs = runProgram(dir + "/ends", {}, dir, user);
  ASSERT_EQ(theirs.status, 0) << theirs.err.toStdString();
  EXPECT_TRUE(theirs.out.startsWith(QStringLiteral("[wxyz] [yz] [] [xyz   ]\n"))) << theirs.out.toStdString();
  for (const char *elf : {"ends.elf", "ends_O2.elf"}) {
    SCOPED_TRACE(elf);
    const ProgramRun ours = zephload({"-quiet", "-target", "sim", "-setprop", endsMemory, QLatin1String(elf), "-serve"});
    EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_TRUE(ours.err.isEmpty()) << ours.err.toStdString();
  }
}

// A text with no NUL before the end of memory: printf fails, the program
// is told (its printf returns -1, and it exits with 3 for that) and
// zephload says why on standard error, with both addresses.
TEST_F(ZephLoadUserProgram, ATextWithoutItsEndBeforeTheEndOfMemoryIsAnError)
{
  // A text of bytes (%s) and of wide characters (%ls).
  for (const char *argument : {"unterminated", "unterminated-wide"}) {
    SCOPED_TRACE(argument);
    const ProgramRun ours =
        zephload({"-quiet", "-target", "sim", "-setprop", endsMemory, "ends.elf", "-serve", QLatin1String(argument)});
    EXPECT_EQ(ours.status, 3) << ours.err.toStdString();
    EXPECT_TRUE(ours.out.endsWith(QStringLiteral("\nprintf returned -1\n"))) << ours.out.toStdString();
    EXPECT_EQ(ours.err, QStringLiteral("zephload: the string at 0x300000fc is not terminated before the end of "
                                       "readable memory at 0x30000100\n"));
  }
}

TEST_F(ZephLoadUserProgram, ATerminalKeepsTheRestOfTheLineAndCtrlDEndsTheInput)
{
  ProgramOnTerminal terminal({installedProgram("zephload"), "-quiet", "-target", "sim", dir + "/input.elf", "-serve"},
                             dir);
  ASSERT_TRUE(terminal.waitFor("prompt> ", 60)) << terminal.output;
  terminal.type("12 rest\n");
  ASSERT_TRUE(terminal.waitFor("scanf 1 n=12", 60)) << terminal.output;
  // The rest of the typed line is the next scan's.
  ASSERT_TRUE(terminal.waitFor("scanf 1 word=rest", 60)) << terminal.output;
  terminal.type("ab\n");
  // Ctrl-D at the start of a line ends the input: the newline after
  // "rest", then "ab" and its newline were read.
  terminal.type("\x04");
  ASSERT_TRUE(terminal.waitFor("rest 4 characters 2 lines, then the end of file", 60)) << terminal.output;
  // One end of file each: the next scan waits again, and a second Ctrl-D
  // ends it.
  terminal.type("\x04");
  ASSERT_TRUE(terminal.waitFor("scanf after the end -1", 60)) << terminal.output;
  const int status = terminal.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << terminal.output;
}

// printf's output as the host's C library gives it, wide texts and
// characters included, for 4-byte and (-fshort-wchar) 2-byte wchar_t.
TEST_F(ZephLoadUserProgram, PrintfDigitsAreTheHostLibrarys)
{
  struct Program
  {
    QString elf;
    int wideCharacterSize;
  };
  QList<Program> programs = {{"formats.elf", 4}, {"formats_O2.elf", 4}, {"formats_short_wchar.elf", 2}};
  // Every multilib's, with no core given: the simulator takes the one the
  // file was built for (gcc names the architecture alone, "7E-M" for a
  // Cortex-M7), its floating-point unit running the C library's digits.
  for (const Multilib &m : multilibs())
    programs.append({QLatin1String("formats_") + m.name + ".elf", 4});
  for (const auto &program : programs) {
    const QString elf = program.elf;
    SCOPED_TRACE(elf.toStdString());
    EXPECT_EQ(wideCharacterSize(dir + "/" + elf), program.wideCharacterSize);
    const ProgramRun ours = zephload({"-quiet", "-target", "sim", elf, "-serve"});
    const ProgramRun theirs = runProgram(dir + "/formats", {}, dir, user);
    EXPECT_EQ(ours.status, 0) << ours.err.toStdString();
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_TRUE(ours.out.startsWith(QStringLiteral("0.10000000000000001 0.10000000000000000555 0 2 2 0.2\n-1 200 "
                                                   "-2 -3 4\n0x1p+0 ")))
        << ours.out.toStdString();
  }
}

TEST_F(ZephLoadUserProgram, ProgressIntoAPipeIsTheSummaryLineAlone)
{
  const ProgramRun run = zephload({"-target", "sim", "formats.elf", "-serve"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QLatin1Char('\r'))) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("["))) << run.err.toStdString();
  static const QRegularExpression summary(QStringLiteral(
      "^Programming completed in [0-9.]+ (milli|micro)?seconds \\([0-9.]+ bytes/sec\\)\n"
      "Verifying completed in [0-9.]+ (milli|micro)?seconds \\([0-9.]+ bytes/sec\\)\n$"));
  EXPECT_TRUE(summary.match(run.err).hasMatch()) << run.err.toStdString();
}

TEST_F(ZephLoadUserProgram, TheSimulatorsPropertiesAreListedAndSet)
{
  const ProgramRun listed = zephload({"-target", "sim", "-listprops"});
  EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.contains(QStringLiteral("  Name:        Memory Simulation Parameter\n")));
  EXPECT_TRUE(listed.out.contains(QStringLiteral("  Value      : ROM;0x0;0x100000;RAM;0x20000000;0x100000\n\n")))
      << listed.out.toStdString();
  EXPECT_TRUE(listed.out.contains(QStringLiteral("  Name:        Stop On Memory Error\n")));
  EXPECT_TRUE(listed.out.contains(QStringLiteral("  Value      : Do Not Stop\n\n")));

  const ProgramRun set = zephload({"-target", "sim", "-setprop", "Memory Simulation Parameter=ROM;0x0;0x4000;RAM;0x20000000;0x8000",
                                   "-setprop", "Stop On Memory Error=Stop On Write Error", "-listprops"});
  EXPECT_EQ(set.status, 0) << set.err.toStdString();
  EXPECT_TRUE(set.out.contains(QStringLiteral("  Value      : ROM;0x0;0x4000;RAM;0x20000000;0x8000\n\n")))
      << set.out.toStdString();
  EXPECT_TRUE(set.out.contains(QStringLiteral("  Value      : Stop On Write Error\n\n")));

  const ProgramRun wrong = zephload({"-target", "sim", "-setprop", "Stop On Memory Error=Sometimes", "-listprops"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("error: invalid value \"Sometimes\" for property \"Stop On Memory "
                                                  "Error\" (one of: Stop On Read Error, ")))
      << wrong.err.toStdString();
}

TEST_F(ZephLoadUserProgram, ADownloadOutsideTheMemoryMapFailsBeforeTheRunEvenQuietly)
{
  const ProgramRun run =
      zephload({"-quiet", "-target", "sim", "-setprop", "Memory Simulation Parameter=ROM;0x0;0x100;RAM;0x20000000;0x1000",
                "formats.elf", "-serve"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("error: section .text at 0x00000000-0x")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral(" lies outside the simulator's memory (ROM 0x00000000-0x000000ff, RAM "
                                              "0x20000000-0x20000fff); set the memory map with the Memory "
                                              "Simulation Parameter property\n")))
      << run.err.toStdString();
}

TEST_F(ZephLoadUserProgram, AccessesOutsideTheMemoryMapFaultOrStopAsTheyAreSet)
{
  struct Case
  {
    QStringList options;
    const char *argument;
    const char *stop;
  };
  const Case cases[] = {
      // The BusFault, escalated to HardFault: the program's handler stops
      // at its breakpoint, and the stop names the fault.
      {{}, "write",
       "zephload: the program stopped: stopped at 0x* in fault_handler (in the HardFault handler: BusFault: "
       "precise data access error at 0x30000000; escalated to HardFault; CFSR 0x00008200, HFSR 0x40000000)\n"},
      {{}, "read",
       "zephload: the program stopped: stopped at 0x* in fault_handler (in the HardFault handler: BusFault: "
       "precise data access error at 0x30000000; escalated to HardFault; CFSR 0x00008200, HFSR 0x40000000)\n"},
      // Stopping on memory errors is the debugger's: the run stops at the
      // access.
      {{"-setprop", "Stop On Memory Error=Stop On Write Error"}, "write",
       "zephload: the program stopped: Memory simulation error storing word to 0x30000000 at 0x* in main\n"},
      {{"-setprop", "Stop On Memory Error=Stop On Read or Write Error"}, "read",
       "zephload: the program stopped: Memory simulation error loading word from 0x30000000 at 0x* in main\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((c.options.join(' ') + " " + c.argument).toStdString());
    const ProgramRun run = zephload(QStringList{"-quiet", "-target", "sim"} + c.options +
                                    QStringList{"fault.elf", "-serve", QLatin1String(c.argument)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("before\n"));
    // "*" stands for an address.
    const QString pattern =
        QRegularExpression::escape(QLatin1String(c.stop)).replace(QStringLiteral("\\*"), QStringLiteral("[0-9a-f]+"));
    const QString text = run.err;
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch())
        << text.toStdString();
  }
}

TEST_F(ZephLoadUserProgram, CodeTheCoreCannotRunIsRefused)
{
  // A Cortex-A9 program (ARM state) on a Cortex-M3 given for it.
  const ProgramRun m3 =
      zephload({"-quiet", "-target", "sim", "-setprop", "arm_core_type=Cortex-M3", "cortex_a9.elf", "-serve"});
  EXPECT_EQ(m3.status, 1);
  EXPECT_EQ(m3.err, QStringLiteral("error: cortex_a9.elf is built for ARMv7-A and cannot run on the "
                                   "target's core Cortex-M3: it holds ARM-state code\n\n"));
  EXPECT_TRUE(m3.out.isEmpty());
  // A Cortex-M3 program on a Cortex-M0, which lacks its Thumb-2
  // instructions.
  const ProgramRun m0 =
      zephload({"-quiet", "-target", "sim", "-setprop", "arm_core_type=Cortex-M0", "formats.elf", "-serve"});
  EXPECT_EQ(m0.status, 1);
  EXPECT_EQ(m0.err, QStringLiteral("error: formats.elf is built for ARMv7-M and cannot run on the "
                                   "target's core Cortex-M0: it needs a later architecture\n\n"));
  // On the core it was built for, the same as given.
  const ProgramRun same =
      zephload({"-quiet", "-target", "sim", "-setprop", "arm_core_type=Cortex-M4", "formats.elf", "-serve"});
  EXPECT_EQ(same.status, 0) << same.err.toStdString();
  EXPECT_EQ(same.out, runProgram(dir + "/formats", {}, dir, user).out);
}

// gdb's place for a breakpoint on a function of a program: address and line.
bool gdbBreakpoint(const QString &elf, const QString &function, uint32_t &address, int &line)
{
  const ProgramRun run = runProgram(QStringLiteral("gdb-multiarch"),
                                    {"-nx", "-batch", "-ex", "break " + function, elf}, QString(), QString());
  static const QRegularExpression place(QStringLiteral("Breakpoint 1 at 0x([0-9a-f]+): file .+, line (\\d+)\\."));
  const QRegularExpressionMatch m = place.match(run.out);
  if (!m.hasMatch())
    return false;
  address = m.captured(1).toUInt(nullptr, 16);
  line = m.captured(2).toInt();
  return true;
}

TEST_F(ZephLoadUserProgram, BreakpointsOnFunctionsAndStepsStopWhereGdbStops)
{
  if (QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch")).isEmpty())
    FAIL() << "gdb-multiarch is not installed";
  struct Function
  {
    const char *name;
    const char *arguments; // as the call stack shows them at the stop
    bool calledWhenOptimised; // not folded into its caller at -O2
  };
  const Function functions[] = {{"ack", "ack(m=0x00000002, n=0x00000003)", true},
                                {"crc32", "crc32(p=0x*, n=0x00000009)", true},
                                {"triple", "triple(x=0x00000004)", false}};
  for (const char *elf : {"calls.elf", "calls_O2.elf"}) {
    for (const Function &f : functions) {
      if (QLatin1String(elf) == QLatin1String("calls_O2.elf") && !f.calledWhenOptimised)
        continue;
      SCOPED_TRACE(std::string(elf) + " " + f.name);
      uint32_t address = 0;
      int line = 0;
      if (!gdbBreakpoint(dir + "/" + elf, f.name, address, line))
        continue; // a function gdb finds in several places (inlined copies)
      ASSERT_TRUE(writeFile(dir + "/break.js", QStringLiteral("Debug.wait(10000);\n"
                                                               "Debug.breakexpr(\"%1\");\n"
                                                               "Debug.go();\n"
                                                               "Debug.wait(10000);\n"
                                                               "Debug.print(\"$pc\");\n"
                                                               "Debug.echo(\"line \" + Debug.getlinenumber());\n"
                                                               "Debug.where();\n"
                                                               "Debug.quit();\n")
                                                    .arg(QLatin1String(f.name))
                                                    .toUtf8()));
      const ProgramRun run = zephload({"-quiet", "-target", "sim", QLatin1String(elf), "-debug", "-break", "main",
                                       "-script", "break.js"});
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_TRUE(run.out.contains(QStringLiteral("@pc=0x%1\n").arg(address, 8, 16, QLatin1Char('0'))))
          << std::hex << address << "\n" << run.out.toStdString();
      EXPECT_TRUE(run.out.contains(QStringLiteral("\nline %1\n").arg(line))) << run.out.toStdString();
      // At -O0 the arguments are in their places past the prologue.
      if (QLatin1String(elf) == QLatin1String("calls.elf")) {
        const QString shown = QRegularExpression::escape(QStringLiteral("0) ") + QLatin1String(f.arguments))
                                  .replace(QStringLiteral("0x\\*"), QStringLiteral("0x[0-9a-f]+"));
        EXPECT_TRUE(QRegularExpression(shown).match(run.out).hasMatch()) << run.out.toStdString();
      }
    }
  }

  // Into a function of one line and out of it: step into stops past its
  // prologue with its argument, a step over leaves it for the caller.
  const QStringList source = QString::fromUtf8(readFile(sources + "/calls.c")).split(QLatin1Char('\n'));
  int callLine = 0, afterLine = 0;
  for (int i = 0; i < source.size(); ++i) {
    if (source[i].contains(QStringLiteral("/* call: triple */")))
      callLine = i + 1;
    if (source[i].contains(QStringLiteral("/* after: triple */")))
      afterLine = i + 1;
  }
  ASSERT_GT(callLine, 0);
  ASSERT_TRUE(writeFile(dir + "/step.js", QStringLiteral("Debug.wait(10000);\n"
                                                          "Debug.breakline(\"%1\", %2);\n"
                                                          "Debug.go();\n"
                                                          "Debug.wait(10000);\n"
                                                          "Debug.stepinto();\n"
                                                          "Debug.wait(10000);\n"
                                                          "Debug.print(\"@pc\");\n"
                                                          "Debug.where();\n"
                                                          "Debug.stepover();\n"
                                                          "Debug.wait(10000);\n"
                                                          "Debug.where();\n"
                                                          "Debug.quit();\n")
                                               .arg(sources + "/calls.c")
                                               .arg(callLine)
                                               .toUtf8()));
  uint32_t address = 0;
  int line = 0;
  ASSERT_TRUE(gdbBreakpoint(dir + "/calls.elf", "triple", address, line));
  const ProgramRun run =
      zephload({"-quiet", "-target", "sim", "calls.elf", "-debug", "-break", "main", "-script", "step.js"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  const int into = run.out.indexOf(QStringLiteral("@pc=0x%1\n0) triple(x=0x00000004)").arg(address, 8, 16, QLatin1Char('0')));
  EXPECT_GE(into, 0) << run.out.toStdString();
  EXPECT_GT(run.out.indexOf(QStringLiteral("\n0) main()\t") + sources + QStringLiteral("/calls.c:%1\n").arg(afterLine), into),
            into)
      << run.out.toStdString();
}

// walk and total are in the symbol table only as their optimised copies
// (walk.constprop.0), the C++ member functions only by their mangled names:
// a breakpoint on each stops where gdb puts it, and the stop shows the
// function and its data.
TEST_F(ZephLoadUserProgram, BreakpointsOnFunctionsCopiedByOptimisationStopWhereGdbStops)
{
  if (QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch")).isEmpty())
    FAIL() << "gdb-multiarch is not installed";
  struct Function
  {
    const char *name;
    const char *print;  // an expression of its arguments at the stop
    const char *value;
  };
  struct Case
  {
    const char *elf;
    Function function;
  } cases[] = {{"clones_lto.elf", {"walk", "p->next->value", "2"}},
               {"clones_lto.elf", {"total", "p[4]", "50"}},
               // C++ member functions by their qualified names.
               {"members.elf", {"geo::Vec::dot", "o.y", "-6"}},
               {"members.elf", {"geo::Vec::scaled", "k", "7"}}};
  for (const Case &c : cases) {
    const Function &f = c.function;
    const QString elf = QLatin1String(c.elf);
    SCOPED_TRACE(f.name);
    const ProgramRun symbols = runProgram(QStringLiteral("arm-none-eabi-nm"), {dir + "/" + elf}, dir, user);
    ASSERT_EQ(symbols.status, 0) << symbols.err.toStdString();
    // The copy or the mangled name is what the symbol table has; the name
    // itself is not there.
    EXPECT_FALSE(QRegularExpression(QStringLiteral(" %1\n").arg(QRegularExpression::escape(QLatin1String(f.name))))
                     .match(symbols.out)
                     .hasMatch())
        << symbols.out.toStdString();
    uint32_t address = 0;
    int line = 0;
    ASSERT_TRUE(gdbBreakpoint(dir + "/" + elf, f.name, address, line));
    ASSERT_TRUE(writeFile(dir + "/clone.js", QStringLiteral("Debug.wait(10000);\n"
                                                             "Debug.setprintradix(10);\n"
                                                             "Debug.breakexpr(\"%1\");\n"
                                                             "Debug.go();\n"
                                                             "Debug.wait(10000);\n"
                                                             "Debug.print(\"$pc\", \"x\");\n"
                                                             "Debug.echo(\"line \" + Debug.getlinenumber());\n"
                                                             "Debug.where();\n"
                                                             "Debug.print(\"%2\");\n"
                                                             "Debug.quit();\n")
                                                  .arg(QLatin1String(f.name), QLatin1String(f.print))
                                                  .toUtf8()));
    const ProgramRun run = zephload({"-quiet", "-target", "sim", elf, "-debug", "-break", "main", "-script", "clone.js"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("@pc=0x%1\n").arg(address, 8, 16, QLatin1Char('0'))))
        << std::hex << address << "\n" << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nline %1\n").arg(line))) << run.out.toStdString();
    // The frame is named by the function and its class (Vec::dot).
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n0) %1(").arg(QString::fromLatin1(f.name).section(QStringLiteral("::"), -2))))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n%1=%2\n").arg(QLatin1String(f.print), QLatin1String(f.value))))
        << run.out.toStdString();
  }
}

TEST_F(ZephLoadUserProgram, DebugCommandsFromAPipeRunInTurnAndTheirEndEndsTheSession)
{
  // Each line waits for the one before (the wait for the stop at main
  // before the call stack is shown); at the end of the input, stopped, the
  // session ends.
  const ProgramRun run = shell("printf 'Debug.wait(10000)\\nDebug.where()\\nDebug.print(\"$sp\", \"x\")\\n' | " +
                               word(installedProgram("zephload")) + " -quiet -target sim calls.elf -debug -break main");
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("not stopped"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\n0) main()\t"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\n@sp=0x2003ff"))) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("done"))) << run.out.toStdString();
}

TEST_F(ZephLoadUserProgram, TheHelpListsTheDebugCommandsAndRegisterNames)
{
  const ProgramRun help = zephload({"-help"});
  EXPECT_TRUE(help.err.contains(QStringLiteral("  -help debug              List the Debug commands of -script and -debug\n")))
      << help.err.toStdString();
  const ProgramRun page = zephload({"-help", "debug"});
  EXPECT_EQ(page.status, 0);
  for (const char *method : {"breakexpr(", "breakline(", "breaknow(", "deletebreak(", "showbreak(", "showexceptions(",
                             "enableexception(", "stepinto(", "stepover(", "stepout(", "go(", "evaluate(", "print(",
                             "printregisters(", "printlocals(", "printglobals(", "wait(", "stopped(", "quit(",
                             "locate(", "locatepc(", "locateregisters(", "where(", "disassembly(", "source(",
                             "getfilename(", "getlinenumber(", "setprintradix(", "setprintarray(", "setprintstring(",
                             "echo("})
    EXPECT_TRUE(page.out.contains(QStringLiteral("\n  Debug.") + QLatin1String(method))) << method;
  EXPECT_TRUE(page.out.contains(QStringLiteral("  Debug.getlinenumber() return located linenumber.\n")));
  EXPECT_FALSE(page.out.contains(QStringLiteral("getlineumber")));
  EXPECT_FALSE(page.out.contains(QLatin1Char('<'))) << page.out.toStdString();
  EXPECT_TRUE(page.out.contains(QStringLiteral("@pc, @sp, @lr, @r0"))) << page.out.toStdString();
  EXPECT_TRUE(page.out.contains(QStringLiteral("$pc, $sp,\n$r0"))) << page.out.toStdString();
}

// Each method the help page lists is shown with the parameters the
// method reads, in their order (the Debug methods' argument table), and
// breakexpr's second parameter is the temporary flag the page names: a
// temporary breakpoint on the recursive ack is numbered 0, stops once and
// is gone, so the next stop is at triple, which main calls after ack's
// many calls have returned.
TEST_F(ZephLoadUserProgram, TheHelpShowsTheParametersEachDebugMethodTakes)
{
  struct Method {
    const char *name;
    const char *parameters;
  };
  const Method methods[] = {
      {"breakexpr", "expression, temporary, count, hardware"},
      {"breakline", "filename, linenumber, temporary, count, hardware"},
      {"breaknow", ""},
      {"deletebreak", "number"},
      {"showbreak", "number"},
      {"showexceptions", ""},
      {"enableexception", "exception, enable"},
      {"stepinto", ""},
      {"stepover", ""},
      {"stepout", ""},
      {"go", ""},
      {"evaluate", "expression"},
      {"print", "expression, fmt"},
      {"printregisters", "group"},
      {"printlocals", ""},
      {"printglobals", ""},
      {"wait", "ms"},
      {"stopped", ""},
      {"quit", ""},
      {"locate", "frame"},
      {"locatepc", "pc"},
      {"locateregisters", "registers"},
      {"where", ""},
      {"disassembly", "source, labels, before, after"},
      {"source", "before, after"},
      {"getfilename", ""},
      {"getlinenumber", ""},
      {"setprintradix", "radix"},
      {"setprintarray", "elements"},
      {"setprintstring", "c"},
      {"echo", "s"},
  };
  const ProgramRun page = zephload({"-help", "debug"});
  ASSERT_EQ(page.status, 0) << page.err.toStdString();
  static const QRegularExpression signature(QStringLiteral("^  Debug\\.(\\w+)\\(([^)]*)\\)"),
                                            QRegularExpression::MultilineOption);
  // The list ends where the notes on expressions (with their example) begin.
  const QString list = page.out.left(page.out.indexOf(QStringLiteral("\nExpressions")));
  QMap<QString, QString> listed;
  for (auto it = signature.globalMatch(list); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    EXPECT_FALSE(listed.contains(m.captured(1))) << "listed twice: " << m.captured(1).toStdString();
    listed.insert(m.captured(1), m.captured(2));
  }
  EXPECT_EQ(listed.size(), int(std::size(methods))) << page.out.toStdString();
  for (const Method &m : methods) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(listed.contains(QLatin1String(m.name))) << page.out.toStdString();
    EXPECT_EQ(listed.value(QLatin1String(m.name)).toStdString(), std::string(m.parameters));
  }

  ASSERT_TRUE(writeFile(dir + "/temporary.js", "Debug.wait(10000);\n"
                                                "Debug.echo(\"temporary \" + Debug.breakexpr(\"ack\", true));\n"
                                                "Debug.go();\n"
                                                "Debug.wait(10000);\n"
                                                "Debug.where();\n"
                                                "Debug.echo(\"kept \" + Debug.breakexpr(\"triple\", false, 0, false));\n"
                                                "Debug.go();\n"
                                                "Debug.wait(10000);\n"
                                                "Debug.where();\n"
                                                "Debug.quit();\n"));
  const ProgramRun run =
      zephload({"-quiet", "-target", "sim", "calls.elf", "-debug", "-break", "main", "-script", "temporary.js"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("temporary 0\n"))) << run.out.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("kept [1-9]\\d*\n")).match(run.out).hasMatch()) << run.out.toStdString();
  const qsizetype ack = run.out.indexOf(QStringLiteral("\n0) ack("));
  const qsizetype triple = run.out.indexOf(QStringLiteral("\n0) triple("));
  EXPECT_NE(ack, -1) << run.out.toStdString();
  EXPECT_GT(triple, ack) << run.out.toStdString();
  EXPECT_EQ(run.out.count(QStringLiteral("\n0) ack(")), 1) << run.out.toStdString();
}

} // namespace
