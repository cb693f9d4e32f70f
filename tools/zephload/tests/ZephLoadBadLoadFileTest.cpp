// Load files spoilt the way downloads and copies spoil them (cut short in a
// record, a digit changed), given to the installed zephload beside a sound
// one: the run fails before anything is downloaded, and the message names
// the spoilt file and its line.  The sound forms are objcopy's conversions
// of the test program.
#include "LoaderTestSupport.h"
#include "ZephLoadProgramSupport.h"

#include <QProcess>

#include <cstdint>
#include <QRegularExpression>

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
  const struct
  {
    const char *address;
    bool taken;
    uint32_t value; // the address, as C reads it
  } cases[] = {
      {"0x20000000", true, 0x20000000u}, {"0x100", true, 0x100u}, {"010", true, 010u}, {"4096", true, 4096u},
      {"zz", false, 0}, {"0x100000000", false, 0}, {"0x1fffffff0", false, 0}, {"12abc", false, 0}, {"-1", false, 0},
      {"0x", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.address);
    // A vector table for the address it is loaded at (initial SP, a Thumb
    // reset handler at +8: b .), so that the core can start from it.
    const uint32_t words[] = {0x20008000u, c.value + 9u, 0xE7FEE7FEu, 0xE7FEE7FEu};
    ASSERT_TRUE(writeFile(image, QByteArray(reinterpret_cast<const char *>(words), sizeof words)));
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

// Relocatable objects (the multilibs' start-up objects, an object compiled
// here) have every section at address 0: zephload refuses them before it
// connects, where it used to program the sections one over the other and then
// fail to verify.  Which files are relocatable is readelf's answer; the linked
// test program is loaded.
TEST(ZephLoadBadLoadFile, RelocatableObjectsAreRefusedBeforeAnythingIsProgrammed)
{
  QTemporaryDir directory;
  // Linked with the C library's start-up code and semihosting, so that its
  // run on the simulator ends.
  const QString source = directory.filePath("exits.c"), program = directory.filePath("exits.elf");
  ASSERT_TRUE(writeFile(source, "int main(void) { return 0; }\n"));
  ASSERT_TRUE(runTool(QStringLiteral("arm-none-eabi-gcc"),
                      {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("--specs=rdimon.specs"),
                       QStringLiteral("-o"), program, source}));
  QStringList files = {program};
  for (const char *multilib : {"thumb/v7-m/nofp", "thumb/v6-m/nofp", "thumb/v7e-m+fp/hard", "arm/v5te/softfp"})
    for (const char *object : {"crt0.o", "rdimon-crt0.o"}) {
      const QString path = QStringLiteral("/usr/lib/arm-none-eabi/lib/%1/%2").arg(QLatin1String(multilib),
                                                                                 QLatin1String(object));
      if (QFile::exists(path))
        files << path;
    }
  const QString compiled = directory.filePath("compiled.o");
  ASSERT_TRUE(runTool(QStringLiteral("arm-none-eabi-gcc"),
                      {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("-c"),
                       QStringLiteral("-o"), compiled, debugSource("program.c")}));
  files << compiled;
  ASSERT_GE(files.size(), 3) << "no start-up object of the ARM C library";
  for (const QString &file : files) {
    SCOPED_TRACE(file.toStdString());
    QProcess readelf;
    readelf.start(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-h"), file});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    const QString header = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    const bool relocatable = header.contains(QRegularExpression(QStringLiteral("Type:\\s+REL ")));
    ASSERT_TRUE(relocatable || header.contains(QRegularExpression(QStringLiteral("Type:\\s+EXEC ")))) << header.toStdString();
    const ProgramRun run = runProgram(installedProgram("zephload"), {"-target", "sim", file}, directory.path(),
                                      directory.filePath("user"));
    ASSERT_TRUE(run.finished);
    if (relocatable) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.toStdString(),
                "error: " + file.toStdString() + " is a relocatable object file, not a program: link it to load it\n\n");
      EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("Programming"))) << run.out.toStdString();
    } else {
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_FALSE(run.err.contains(QStringLiteral("relocatable"))) << run.err.toStdString();
      // The progress messages go to standard error.
      EXPECT_TRUE(run.err.contains(QStringLiteral("Programming completed"))) << run.err.toStdString();
    }
  }
}
