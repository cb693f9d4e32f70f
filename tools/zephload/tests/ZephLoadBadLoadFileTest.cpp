// Load files spoilt the way downloads and copies spoil them (cut short in a
// record, a digit changed), given to the installed zephload beside a sound
// one: the run fails before anything is downloaded, and the message names
// the spoilt file and its line.  The sound forms are objcopy's conversions
// of the test program.
#include "LoaderTestSupport.h"
#include "ZephLoadProgramSupport.h"

using namespace loadertest;
using namespace zephloadtest;

namespace {

// The text with its line 'line' (from 1) changed by 'change'.
QByteArray withLine(const QByteArray &text, int line, const std::function<QByteArray(const QByteArray &)> &change,
                    bool cutAfter = false)
{
  QList<QByteArray> lines = text.split('\n');
  lines[line - 1] = change(lines[line - 1]);
  if (cutAfter)
    lines = lines.mid(0, line);
  return lines.join('\n');
}

// A record's checksum (its last two digits, before objcopy's carriage
// return) made wrong.
QByteArray wrongChecksum(const QByteArray &record)
{
  QByteArray r = record;
  const int last = int(r.size()) - (r.endsWith('\r') ? 2 : 1);
  r[last] = r[last] == '0' ? '1' : '0';
  return r;
}

} // namespace

TEST(ZephLoadBadLoadFile, TheMessageNamesTheFileAndTheLine)
{
  const QString ihex = converted(QStringLiteral("sound-unmoved.hex"), {QStringLiteral("-O"), QStringLiteral("ihex")});
  const QString srec = converted(QStringLiteral("sound-unmoved.srec"), {QStringLiteral("-O"), QStringLiteral("srec")});
  ASSERT_FALSE(ihex.isEmpty());
  ASSERT_FALSE(srec.isEmpty());
  QFile hexFile(ihex), srecFile(srec);
  ASSERT_TRUE(hexFile.open(QIODevice::ReadOnly));
  ASSERT_TRUE(srecFile.open(QIODevice::ReadOnly));
  const QByteArray hexText = hexFile.readAll(), srecText = srecFile.readAll();
  ASSERT_GE(hexText.count('\n'), 4);
  ASSERT_GE(srecText.count('\n'), 4);
  auto half = [](const QByteArray &record) { return record.left(record.size() / 2); };

  QTemporaryDir directory;
  const struct
  {
    const char *name;
    const char *type;
    QByteArray text;
    const char *message;
  } cases[] = {
      // A record cut short is read up to where its digits end.
      {"cut download.hex", "ihex", withLine(hexText, 3, half, true), "invalid ASCII encoded byte : line 3"},
      {"checksum.hex", "ihex", withLine(hexText, 2, wrongChecksum), "invalid checksum : line 2"},
      // A file that ends before its end-of-file record.
      {"no end.hex", "ihex", withLine(hexText, 2, [](const QByteArray &r) { return r; }, true),
       "invalid end of file in hex file : line 3"},
      {"cut download.srec", "srec", withLine(srecText, 3, half, true), "invalid ASCII encoded byte : line 3"},
      {"checksum.srec", "srec", withLine(srecText, 2, wrongChecksum), "invalid checksum : line 2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString spoilt = directory.filePath(QLatin1String(c.name));
    ASSERT_TRUE(writeFile(spoilt, c.text));
    // The sound file first, so that the message must tell the two apart.
    const QString sound = QLatin1String(c.type) == QLatin1String("ihex") ? ihex : srec;
    const ProgramRun run = runProgram(installedProgram("zephload"),
                                      {"-quiet", "-target", "sim", "-setprop", "arm_core_type=Cortex-M3", "-filetype",
                                       c.type, sound, spoilt},
                                      directory.path(), directory.filePath("user"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(), "error: " + spoilt.toStdString() + ": " + c.message + "\n\n");
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }
}

// -loadaddress is a C integer of 32 bits (decimal, 0x hexadecimal, a leading
// 0 octal, as strtoul with base 0 reads it): anything else is refused before
// anything is loaded, where it used to load the image at what strtoul made
// of it (0 for "zz", the address cut to 32 bits for one too big).
TEST(ZephLoadBadLoadFile, ALoadAddressThatIsNoAddressIsRefused)
{
  QTemporaryDir directory;
  const QString image = directory.filePath("image.bin");
  ASSERT_TRUE(writeFile(image, QByteArray(16, '\x5a')));
  const struct
  {
    const char *address;
    bool taken;
  } cases[] = {
      {"0x20000000", true}, {"0x100", true}, {"010", true}, {"4096", true},
      {"zz", false}, {"0x100000000", false}, {"0x1fffffff0", false}, {"12abc", false}, {"-1", false}, {"0x", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.address);
    const ProgramRun run = runProgram(installedProgram("zephload"),
                                      {"-quiet", "-target", "sim", "-setprop", "arm_core_type=Cortex-M3", "-filetype",
                                       "bin", "-loadaddress", c.address, image},
                                      directory.path(), directory.filePath("user"));
    ASSERT_TRUE(run.finished);
    if (c.taken) {
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.toStdString(),
                std::string("error: invalid load address \"") + c.address + "\" (-loadaddress option)\n\n");
    }
  }
}
