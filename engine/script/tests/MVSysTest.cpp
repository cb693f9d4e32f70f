// The system object: files, byte arrays, CRC-32, packing, running programs,
// the question and the approval hook.
#include "HostObjectTestSupport.h"

#include "MVSysESClass.h"
#include "ScriptApprovalHook.h"
#include "ScriptQuestionHook.h"

#include <QDir>
#include <QFileInfo>

#include <random>
#include <sys/stat.h>

namespace {

// Records what was asked and answers with one fixed decision.
class RecordingApproval : public ScriptApprovalHook
{
public:
  // Refused requests are recorded too, so a test can count the questions whatever the decision. An
  // entry is the operation, a space, and the arguments joined by commas.
  bool approve(const QString &operation, const QStringList &arguments) override
  {
    asked.append(operation + QLatin1Char(' ') + arguments.join(QLatin1Char(',')));
    return allow;
  }
  // Permission is the default, so that tests about something else get through; the test of
  // refusals sets it to false.
  bool allow = true;
  QStringList asked;
};

class FixedAnswer : public ScriptQuestionHook
{
public:
  // Caption and text are joined by a bar, so one string comparison covers both.
  bool ask(const QString &caption, const QString &text) override
  {
    questions.append(caption + QLatin1Char('|') + text);
    return answer;
  }
  bool answer = true;
  QStringList questions;
};

class MVSys : public ScriptFixture
{
protected:
  void SetUp() override
  {
    ScriptFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    // Without a hook the operations that change something are refused, as
    // RefusedOperationsTouchNothing shows, so each test starts with one in place.
    mvsys.setApprovalHook(&approval);
    mvsys.initialise(context.get());
  }

  QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
  // path() gives the bare name for the C++ side, q() the same name as a literal to paste into
  // script source. Mixing them up would put an unquoted path into the program.
  QString q(const QString &name) const { return quoted(path(name)); }
  QString runText(const QString &source) { return run(source); }

  // Members are destroyed in reverse order: mvsys goes before the approval hook it points to, and
  // the directory is removed last.
  QTemporaryDir dir;
  RecordingApproval approval;
  MVSysESClass mvsys;
};

TEST_F(MVSys, FilesAndDirectories)
{
  writeBytes(path(QStringLiteral("a.txt")), "hello");
  // The rows build on each other and must stay in this order: b.txt is copied from a.txt, renamed
  // to c.txt and removed, and the second removal fails because the file is gone. A missing file
  // has size 0 but reads as undefined. makeDirectory creates the whole chain x/y/z and also gives
  // true when it exists, while removeDirectory refuses x/y as long as z is in it.
  const TextCase cases[] = {
    {QStringLiteral("MVSys.fileExists(%1)").arg(quoted(dir.path())), "true"},
    {QStringLiteral("MVSys.fileExists(%1)").arg(q("a.txt")), "true"},
    {QStringLiteral("MVSys.fileExists(%1)").arg(q("none")), "false"},
    {QStringLiteral("MVSys.fileSize(%1)").arg(q("a.txt")), "5"},
    {QStringLiteral("MVSys.fileSize(%1)").arg(q("none")), "0"},
    {QStringLiteral("typeof MVSys.readStringFromFile(%1)").arg(q("none")), "undefined"},
    {QStringLiteral("typeof MVSys.readByteArrayFromFile(%1)").arg(q("none")), "undefined"},
    {QStringLiteral("MVSys.copyFile(%1, %2)").arg(q("a.txt"), q("b.txt")), "true"},
    {QStringLiteral("MVSys.readStringFromFile(%1)").arg(q("b.txt")), "hello"},
    {QStringLiteral("MVSys.copyFile(%1, %2)").arg(q("a.txt"), q("no/dir/c.txt")), "false"},
    {QStringLiteral("MVSys.renameFile(%1, %2)").arg(q("b.txt"), q("c.txt")), "true"},
    {QStringLiteral("MVSys.fileExists(%1) + ' ' + MVSys.fileExists(%2)").arg(q("b.txt"), q("c.txt")), "false true"},
    {QStringLiteral("MVSys.renameFile(%1, %2)").arg(q("none"), q("d.txt")), "false"},
    {QStringLiteral("MVSys.removeFile(%1)").arg(q("c.txt")), "true"},
    {QStringLiteral("MVSys.removeFile(%1)").arg(q("c.txt")), "false"},
    {QStringLiteral("MVSys.makeDirectory(%1)").arg(q("x/y/z")), "true"},
    {QStringLiteral("MVSys.makeDirectory(%1)").arg(q("x/y/z")), "true"},
    {QStringLiteral("MVSys.makeDirectory(%1)").arg(q("a.txt/sub")), "false"},
    {QStringLiteral("MVSys.removeDirectory(%1)").arg(q("x/y")), "false"},
    {QStringLiteral("MVSys.removeDirectory(%1)").arg(q("x/y/z")), "true"},
    {QStringLiteral("MVSys.fileExists(%1)").arg(q("x/y/z")), "false"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(run(c.source), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(MVSys, FileSizeAndBytesMatchStatAndOd)
{
  // The fixed seed produces the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  QByteArray bytes;
  for (int i = 0; i < 3000; i++)
    bytes.append(char(random() & 0xFF));
  // The random bytes are followed by valid UTF-8 sequences; a reader that decoded text would merge
  // several bytes into one element here.
  bytes.append(QStringLiteral("Grüße, 日本").toUtf8());
  const QString file = path(QStringLiteral("bytes.bin"));
  writeBytes(file, bytes);

  const QString size = QString::fromLatin1(toolOutput(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%s"), file})).trimmed();
  EXPECT_EQ(run(QStringLiteral("MVSys.fileSize(%1)").arg(quoted(file))), size);

  // The options drop the address column, print bytes as unsigned decimals and write repeated lines
  // in full; without -v, od would shorten them to an asterisk. simplified() reduces the padding
  // and line ends to single spaces, so that split gives one entry per byte.
  const QStringList od = QString::fromLatin1(toolOutput(QStringLiteral("od"), {QStringLiteral("-An"), QStringLiteral("-tu1"), QStringLiteral("-v"), file}))
                             .simplified()
                             .split(QLatin1Char(' '));
  ASSERT_EQ(od.size(), bytes.size());
  // Elements must be unsigned: a byte 0xFF has to read 255, not -1, to match od.
  EXPECT_EQ(run(QStringLiteral("MVSys.readByteArrayFromFile(%1).join(' ')").arg(quoted(file))), od.join(QLatin1Char(' ')));
}

TEST_F(MVSys, NonAsciiTextAndNamesRoundTrip)
{
  const QString text = QStringLiteral("Grüße aus Zürich — 日本語\nzweite Zeile");
  const QString more = QStringLiteral(" · ünd mehr ✓");
  const QString file = path(QStringLiteral("dïr ñame.txt"));
  EXPECT_EQ(run(QStringLiteral("MVSys.writeStringToFile(%1, %2)").arg(quoted(file), quoted(text))), QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("MVSys.appendStringToFile(%1, %2)").arg(quoted(file), quoted(more))), QStringLiteral("true"));
  // The file must hold plain UTF-8, with nothing between the written and the appended part.
  EXPECT_EQ(fileBytes(file), (text + more).toUtf8());
  EXPECT_EQ(run(QStringLiteral("MVSys.readStringFromFile(%1)").arg(quoted(file))), text + more);
  // fileSize counts bytes, not characters: the letter ü alone takes two.
  EXPECT_EQ(run(QStringLiteral("MVSys.fileSize(%1)").arg(quoted(file))), QString::number((text + more).toUtf8().size()));
  // Line ends are read as they stand.
  writeBytes(path(QStringLiteral("crlf.txt")), "a\r\nb\n");
  // The five characters are a, CR, LF, b and LF. Translating line ends would drop the CR and give
  // 4.
  EXPECT_EQ(run(QStringLiteral("MVSys.readStringFromFile(%1).length").arg(q(QStringLiteral("crlf.txt")))), QStringLiteral("5"));
  // Appending creates a missing file.
  const QString fresh = path(QStringLiteral("nеw.txt"));
  EXPECT_EQ(run(QStringLiteral("MVSys.appendStringToFile(%1, 'x')").arg(quoted(fresh))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(fresh), QByteArray("x"));
}

TEST_F(MVSys, ByteArraysAreConvertedBeforeTheFileIsOpened)
{
  const QString file = path(QStringLiteral("b.bin"));
  // Several arrays are written one after the other, so [1, 2] and [3] make three bytes.
  EXPECT_EQ(run(QStringLiteral("MVSys.writeByteArrayToFile(%1, [1, 2], [3])").arg(quoted(file))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(file), QByteArray("\x01\x02\x03"));
  EXPECT_EQ(run(QStringLiteral("MVSys.readByteArrayFromFile(%1).join(',')").arg(quoted(file))), QStringLiteral("1,2,3"));
  // Each element is reduced to its low eight bits: 256 + 65 becomes 65, the letter A, and -1
  // becomes 0xFF.
  EXPECT_EQ(run(QStringLiteral("MVSys.writeByteArrayToFile(%1, [256 + 65, -1])").arg(quoted(file))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(file), QByteArray("A\xff"));

  // A path alone, or a non-array among the arrays, leaves the file intact.
  EXPECT_EQ(run(QStringLiteral("MVSys.writeByteArrayToFile(%1)").arg(quoted(file))), QStringLiteral("error: Error: array argument expected"));
  // The valid [9] comes before the bad argument, yet it must not reach the file. All arguments
  // therefore have to be converted before the file is touched.
  EXPECT_EQ(run(QStringLiteral("MVSys.writeByteArrayToFile(%1, [9], 'x')").arg(quoted(file))),
            QStringLiteral("error: Error: array argument expected"));
  // Still the two bytes of the last successful write.
  EXPECT_EQ(fileBytes(file), QByteArray("A\xff"));
  EXPECT_EQ(run(QStringLiteral("MVSys.crc32('123')")), QStringLiteral("error: Error: array argument expected"));
}

TEST_F(MVSys, WritesThatFailGiveFalse)
{
  if (!QFileInfo::exists(QStringLiteral("/dev/full")))
    GTEST_SKIP() << "no /dev/full";
  // /dev/full can be opened, but writing to it fails for lack of space. The failure appears only
  // when the data is really written out, so a result based on opening alone, or on filling a
  // buffer, would wrongly be true.
  const QString full = quoted(QStringLiteral("/dev/full"));
  EXPECT_EQ(run(QStringLiteral("MVSys.writeStringToFile(%1, 'text')").arg(full)), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("MVSys.appendStringToFile(%1, 'text')").arg(full)), QStringLiteral("false"));
  // Appending to a device is a plain write, without a word from Qt about
  // seeking.
  static QStringList messages;
  // The list is static because a lambda passed as a plain function pointer can't capture a local.
  // It is cleared since a static keeps its contents when the test is repeated in one process.
  messages.clear();
  QtMessageHandler previous = qInstallMessageHandler(
    [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
  const QString appended = run(QStringLiteral("MVSys.appendStringToFile('/dev/null', 'text')"));
  const QString failed = run(QStringLiteral("MVSys.appendStringToFile(%1, 'text')").arg(full));
  // The old handler is put back before the results are checked, so messages from later code go
  // their usual way.
  qInstallMessageHandler(previous);
  EXPECT_EQ(appended, QStringLiteral("true"));
  EXPECT_EQ(failed, QStringLiteral("false"));
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(run(QStringLiteral("MVSys.writeByteArrayToFile(%1, [1, 2, 3])").arg(full)), QStringLiteral("false"));
  // This case fails earlier than the others: the parent directory is missing, so no file can be
  // created.
  EXPECT_EQ(run(QStringLiteral("MVSys.writeStringToFile(%1, 'text')").arg(q("missing/dir/f"))), QStringLiteral("false"));
}

// A whole-file write that fails keeps the old file: the new contents go to
// a file beside it that replaces it only when complete.
TEST_F(MVSys, FailedWritesKeepTheOldFile)
{
  const QString file = path(QStringLiteral("keep.txt"));
  // 500 bytes lie below the limit of 1000 set further down, and the contents differ from those of
  // all three failing writes.
  const QByteArray old(500, 'o');
  writeBytes(file, old);
  // The source of the copy has to be written before the limit applies, as it is three times as
  // large.
  writeBytes(path(QStringLiteral("big.bin")), QByteArray(3000, 'b'));
  {
    // The limit holds for this block; the copy of 3000 bytes after it must succeed.
    FileSizeLimit limit(1000);
    // Each call tries to write more than 1000 bytes: s doubles from 1 to 2048 characters, the
    // array has 2000 elements and big.bin has 3000 bytes.
    const QString calls[] = {
      QStringLiteral("var s = 'n'; while (s.length < 2000) s += s; MVSys.writeStringToFile(%1, s)").arg(quoted(file)),
      QStringLiteral("var a = []; for (var i = 0; i < 2000; i++) a[i] = 110; MVSys.writeByteArrayToFile(%1, a)").arg(quoted(file)),
      QStringLiteral("MVSys.copyFile(%1, %2)").arg(q(QStringLiteral("big.bin")), quoted(file)),
    };
    for (const QString &call : calls) {
      EXPECT_EQ(run(call), QStringLiteral("false")) << call;
      EXPECT_EQ(fileBytes(file), old) << call;
    }
  }
  // Hidden entries are listed as well, so a partial file left beside the target by a failed write
  // would show up here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("big.bin"), QStringLiteral("keep.txt")}));
  // Written whole, the new contents replace the old; a copy keeps the mode.
  ASSERT_EQ(chmod(QFile::encodeName(path(QStringLiteral("big.bin"))).constData(), 0640), 0);
  EXPECT_EQ(run(QStringLiteral("MVSys.copyFile(%1, %2)").arg(q(QStringLiteral("big.bin")), quoted(file))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(file), QByteArray(3000, 'b'));
  // Mode 0640 is read and write for the owner and read for the group. Qt reports the rights of the
  // current user as separate flags, and as that user owns the file they repeat the owner's.
  EXPECT_EQ(QFileInfo(file).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser | QFileDevice::ReadGroup);
  EXPECT_EQ(run(QStringLiteral("MVSys.writeStringToFile(%1, 'new')").arg(quoted(file))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(file), QByteArray("new"));
}

// Devices and FIFOs have no end: whole-file reads refuse them (and do not
// wait for a FIFO's writer), fileSize does not open them, and writes go to
// them rather than replacing them by a file.
TEST_F(MVSys, FilesWithoutAnEnd)
{
  const QString fifo = path(QStringLiteral("pipe"));
  // Nothing holds the other end of this FIFO, so an ordinary blocking open would wait without end,
  // for reading and for writing alike.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The two kinds of write differ: the FIFO has no reader, so writing gives false at once, while
  // /dev/null takes the text and gives true.
  const TextCase cases[] = {
    {QStringLiteral("typeof MVSys.readByteArrayFromFile('/dev/zero')"), "undefined"},
    {QStringLiteral("typeof MVSys.readStringFromFile('/dev/zero')"), "undefined"},
    {QStringLiteral("typeof MVSys.readByteArrayFromFile(%1)").arg(quoted(fifo)), "undefined"},
    {QStringLiteral("typeof MVSys.readStringFromFile(%1)").arg(quoted(fifo)), "undefined"},
    {QStringLiteral("MVSys.fileSize(%1)").arg(quoted(fifo)), "0"},
    {QStringLiteral("MVSys.fileSize('/dev/zero')"), "0"},
    {QStringLiteral("MVSys.copyFile('/dev/zero', %1)").arg(q(QStringLiteral("zero"))), "false"},
    {QStringLiteral("MVSys.writeStringToFile(%1, 'x')").arg(quoted(fifo)), "false"},
    {QStringLiteral("MVSys.writeStringToFile('/dev/null', 'x')"), "true"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(run(c.source), QString::fromLatin1(c.expected)) << c.source;
  // A write that put a new file in place of its target would have turned the FIFO or the device
  // into a regular file, so the types are looked up again.
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  // The refused copy must not leave an empty or partial target.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("zero"))));

  // A file above the read limit: an Error that names it.
  mvsys.maximumReadSize = 100;
  writeBytes(path(QStringLiteral("large.txt")), QByteArray(101, 'l'));
  const QString expected = QStringLiteral("error: Error: file too large: %1 (more than 100 bytes)").arg(path(QStringLiteral("large.txt")));
  EXPECT_EQ(run(QStringLiteral("MVSys.readStringFromFile(%1)").arg(q(QStringLiteral("large.txt")))), expected);
  EXPECT_EQ(run(QStringLiteral("MVSys.readByteArrayFromFile(%1)").arg(q(QStringLiteral("large.txt")))), expected);
  writeBytes(path(QStringLiteral("large.txt")), QByteArray(100, 'l'));
  EXPECT_EQ(run(QStringLiteral("MVSys.readStringFromFile(%1).length").arg(q(QStringLiteral("large.txt")))), QStringLiteral("100"));
}

TEST_F(MVSys, Crc32MatchesTheCheckValueAndBzip2)
{
  // The result is the published check value of the CRC-32 variant that bzip2 uses, 0xFC891918 for
  // the digits 1 to 9. The variant used by zlib and gzip gives 0xCBF43926 for the same input, so
  // this row tells them apart.
  EXPECT_EQ(run(QStringLiteral("var a = []; var s = '123456789'; for (var i = 0; i < s.length; i++) a[i] = s.charCodeAt(i); MVSys.crc32(a)")),
            QStringLiteral("4236843288"));
  // Empty input gives undefined and not a number, so a caller has to allow for both.
  EXPECT_EQ(run(QStringLiteral("typeof MVSys.crc32([])")), QStringLiteral("undefined"));

  // bzip2 stores the CRC of the block's data after the block magic.
  std::mt19937 random(2026);
  QByteArray bytes;
  // 102400 bytes fit into a single bzip2 block at the default block size. With more blocks the
  // first stored CRC would cover just a part of the file.
  for (int i = 0; i < 100 * 1024; i++)
    bytes.append(char(random() & 0xFF));
  const QString file = path(QStringLiteral("random.bin"));
  writeBytes(file, bytes);
  const QByteArray packed = toolOutput(QStringLiteral("bzip2"), {QStringLiteral("-c"), file});
  // The stream header takes 4 bytes, the block magic 6 and the CRC 4, so at least 14 bytes are
  // needed before the indexes below may be used.
  ASSERT_GE(packed.size(), 14);
  ASSERT_EQ(packed.mid(4, 6), QByteArray("\x31\x41\x59\x26\x53\x59"));
  // The CRC is stored with its highest byte first. The cast to uint8_t comes before the widening
  // because char may be signed, and a byte such as 0x80 would otherwise set all the higher bits.
  const uint32_t stored = uint32_t(uint8_t(packed[10])) << 24 | uint32_t(uint8_t(packed[11])) << 16 |
                          uint32_t(uint8_t(packed[12])) << 8 | uint32_t(uint8_t(packed[13]));
  EXPECT_EQ(run(QStringLiteral("MVSys.crc32(MVSys.readByteArrayFromFile(%1))").arg(quoted(file))), QString::number(stored));
}

TEST_F(MVSys, PackAndUnpack)
{
  // The highest byte comes first unless the last argument is true. Packing at index 2 fills
  // elements 2 to 5, so the length becomes 6 and a[1] stays undefined. Missing elements count as 0
  // when unpacking: [1, 2] read low byte first is 1 + 2 * 256 = 513, and [1, 2, 3, 4] from index 2
  // is 3 * 2^24 + 4 * 2^16 = 50593792. The result is unsigned, as 2147483649 shows. A first
  // argument that isn't an array comes back unchanged.
  const ProgramCase cases[] = {
    {"var a = []; MVSys.packU32(a, 0, 0x11223344); a.join(',')", "17,34,51,68"},
    {"var a = []; MVSys.packU32(a, 0, 0x11223344, true); a.join(',')", "68,51,34,17"},
    {"var a = [9]; MVSys.packU32(a, 2, 0xFFFFFFFF, false); a.length + ':' + a[0] + ' ' + typeof a[1] + ' ' + a[2] + ' ' + a[5]", "6:9 undefined 255 255"},
    {"var a = []; MVSys.packU32(a, 0, 0x11223344); MVSys.unpackU32(a, 0)", "287454020"},
    {"var a = []; MVSys.packU32(a, 0, 0x11223344, true); MVSys.unpackU32(a, 0, true)", "287454020"},
    {"MVSys.unpackU32([0x80, 0, 0, 1], 0, false)", "2147483649"},
    {"MVSys.unpackU32([1, 2], 0, true)", "513"},
    {"MVSys.unpackU32([1, 2, 3, 4], 2, false)", "50593792"},
    {"MVSys.packU32(7, 0, 1)", "7"},
    {"typeof MVSys.packU32([], 0, 1)", "undefined"},
    {"MVSys.unpackU32('s', 0)", "s"},
    {"MVSys.packU32(-1, 1, 2, 3) ", "-1"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(MVSys, RunCapturesBothStreamsAndTheStatus)
{
  // The quoted part reaches the shell as one argument. The child alternates between the two
  // streams, which must still arrive apart, each in its own order.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('/bin/sh -c \"echo out1; echo err1 >&2; echo out2; echo err2 >&2; exit 3\"', true)")),
            QStringLiteral("3"));
  EXPECT_EQ(run(QStringLiteral("MVSys.getRunStdout()")), QStringLiteral("out1\nout2\n"));
  EXPECT_EQ(run(QStringLiteral("MVSys.getRunStderr()")), QStringLiteral("err1\nerr2\n"));
  // Without capture the lines stay from the last captured run.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('/bin/sh -c \"exit 0\"', false)")), QStringLiteral("0"));
  EXPECT_EQ(run(QStringLiteral("MVSys.getRunStdout()")), QStringLiteral("out1\nout2\n"));
  // A quoted argument arrives as one word, unchanged: no shell sees it.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('printf [%s] \"a b $(id); `id` *\"', true)")), QStringLiteral("0"));
  EXPECT_EQ(run(QStringLiteral("MVSys.getRunStdout()")), QStringLiteral("[a b $(id); `id` *]"));
  // After the C++ and the script escapes the command reads printf %s \"q\", and a backslash before
  // a quote makes the quote part of the word. The left operand runs first, so the output read on
  // the right belongs to this very run.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('printf %s \\\\\"q\\\\\"', true) + MVSys.getRunStdout()")), QStringLiteral("0\"q\""));
  // A program that isn't there can't be started.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('no-such-program-here x', true)")), QStringLiteral("-1"));
  EXPECT_EQ(run(QStringLiteral("MVSys.run('/no/such/program', true)")), QStringLiteral("-1"));
  EXPECT_EQ(run(QStringLiteral("MVSys.run('', true)")), QStringLiteral("-1"));
  // The three failed starts left the output of the last program that ran.
  EXPECT_EQ(run(QStringLiteral("MVSys.getRunStdout()")), QStringLiteral("\"q\""));
  // The output as the child wrote it: NULs, carriage returns, long lines and
  // the final line end included.
  const QString bytesOut = path(QStringLiteral("out.bin"));
  // QByteArrayLiteral takes its length from the array, so the NUL stays inside; the constructor
  // from a C string would stop at it.
  QByteArray written = QByteArrayLiteral("a\0b\r\nc\rd\n\n");
  // More than 3 MB is far beyond what a pipe buffers. The output has to be read while the child is
  // writing, or both sides would wait for each other.
  written += QByteArray(3 * 1024 * 1024 + 3, 'x');
  written += "\n";
  writeBytes(bytesOut, written);
  // The path goes into the command without quotes, so it must not contain spaces.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('cat %1', true)").arg(bytesOut)), QStringLiteral("0"));
  ESEvalResult output = evaluate(QStringLiteral("MVSys.getRunStdout()"));
  ASSERT_TRUE(output.value.isString());
  EXPECT_EQ(output.value.text().toLocal8Bit(), written);
  // The same amount goes to the other stream: a runner that drained standard output first and
  // standard error afterwards would hang here.
  EXPECT_EQ(run(QStringLiteral("MVSys.run('/bin/sh -c \"cat %1 >&2\"', true)").arg(bytesOut)), QStringLiteral("0"));
  output = evaluate(QStringLiteral("MVSys.getRunStderr()"));
  ASSERT_TRUE(output.value.isString());
  EXPECT_EQ(output.value.text().toLocal8Bit(), written);
}

TEST_F(MVSys, PopupAsksTheQuestionHook)
{
  // With no question hook set, popup has nobody to ask and gives false.
  EXPECT_EQ(run(QStringLiteral("MVSys.popup('Go on?')")), QStringLiteral("false"));
  FixedAnswer answer;
  mvsys.setQuestionHook(&answer);
  EXPECT_EQ(run(QStringLiteral("MVSys.popup('Go on?')")), QStringLiteral("true"));
  answer.answer = false;
  EXPECT_EQ(run(QStringLiteral("MVSys.popup('Again?')")), QStringLiteral("false"));
  EXPECT_EQ(answer.questions, QStringList({QStringLiteral("MVSys.popup|Go on?"), QStringLiteral("MVSys.popup|Again?")}));
}

TEST_F(MVSys, RefusedOperationsTouchNothing)
{
  writeBytes(path(QStringLiteral("keep.txt")), "keep");
  QDir(dir.path()).mkdir(QStringLiteral("empty"));
  // touch would create this file, so its absence proves that the program didn't run.
  const QString marker = path(QStringLiteral("ran"));
  // Each of these eight operations would succeed if allowed, so a false, or -1 for run, comes from
  // the refusal and not from a bad argument.
  const TextCase cases[] = {
    {QStringLiteral("MVSys.run('touch %1', true)").arg(marker), "-1"},
    {QStringLiteral("MVSys.removeFile(%1)").arg(q("keep.txt")), "false"},
    {QStringLiteral("MVSys.removeDirectory(%1)").arg(q("empty")), "false"},
    {QStringLiteral("MVSys.renameFile(%1, %2)").arg(q("keep.txt"), q("moved.txt")), "false"},
    {QStringLiteral("MVSys.copyFile(%1, %2)").arg(q("keep.txt"), q("copy.txt")), "false"},
    {QStringLiteral("MVSys.writeStringToFile(%1, 'x')").arg(q("keep.txt")), "false"},
    {QStringLiteral("MVSys.appendStringToFile(%1, 'x')").arg(q("keep.txt")), "false"},
    {QStringLiteral("MVSys.writeByteArrayToFile(%1, [1])").arg(q("keep.txt")), "false"},
  };
  // The first round has a hook that refuses, the second has no hook at all. Both must give the
  // same results, so a missing hook means refusal.
  for (bool withHook : {true, false}) {
    approval.allow = false;
    approval.asked.clear();
    mvsys.setApprovalHook(withHook ? &approval : nullptr);
    for (const auto &c : cases)
      EXPECT_EQ(run(c.source), QString::fromLatin1(c.expected)) << c.source;
    // One question per row in the first round. In the second the hook isn't attached, and the
    // count stays at 0 after the clear above.
    EXPECT_EQ(approval.asked.size(), withHook ? 8 : 0);
    // The command line is shown to the hook whole, as a single argument; split into words it would
    // have a comma after touch.
    if (withHook)
      EXPECT_EQ(approval.asked.value(0), QStringLiteral("MVSys.run touch ") + marker);
    EXPECT_EQ(fileBytes(path(QStringLiteral("keep.txt"))), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("empty"))).isDir());
    for (const char *name : {"moved.txt", "copy.txt", "ran"})
      EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(name)))) << name;
  }
  mvsys.setApprovalHook(&approval);
  // Reading is never asked about.
  approval.asked.clear();
  // allow is still false here, so the text comes back only because the hook isn't consulted.
  EXPECT_EQ(run(QStringLiteral("MVSys.readStringFromFile(%1)").arg(q("keep.txt"))), QStringLiteral("keep"));
  EXPECT_TRUE(approval.asked.isEmpty());
}

} // namespace
