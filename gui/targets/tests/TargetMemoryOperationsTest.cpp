/*
 * Runs the programming, verifying, upload and JTAG scan functions against emulated hardware. The
 * fixture puts a loader emulator on one end of a pty pair and a serial target on the other, so an
 * action travels over the serial line into the emulator's memory, which the tests then inspect.
 * Messages and questions go to a recording interface in place of dialogs. Hex files are made by an
 * external tool, and the tests that depend on it are skipped where it is not installed.
 */
#include "HException.h"
#include "LoadFileFactory.h"
#include "LoadFileSections.h"
#include "LoaderEmulator.h"
#include "PtyPair.h"
#include "SerialLoaderTargetInterface.h"
#include "SoftwareTAPChain.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetMemoryOperations.h"
#include "TargetTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

const uint32_t flashBase = 0x08000000;

// Returns the program's exit code. A program that cannot start, crashes or runs past 60 seconds
// gives -1, so comparing with 0 catches these cases as well.
int run(const QString &program, const QStringList &args, QString *output = nullptr)
{
  QProcess p;
  // Error output is merged into standard output, so one readAll() picks up both for the failure
  // message.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000))
    return -1;
  if (output)
    *output = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class RecordingUI : public TargetOperationsInterface
{
public:
  void report(int kind, const QString &, const QString &heading, const QString &) override
  {
    // Kind and heading are joined into one string, such as "5:Verify complete", so a test can
    // compare whole lists; the other two texts are dropped.
    reports << QString::number(kind) + ":" + heading;
  }
  bool askCompare() override
  {
    ++questions;
    return compare;
  }
  void showDifferences(const QString &, LoadFileSections &fileSections, const QString &, LoadFileSections &targetSections,
                       int digits) override
  {
    // Only the section counts are kept. Both start at -1, which tells "never shown" apart from
    // "shown with no sections".
    shownFile = fileSections.count();
    shownTarget = targetSections.count();
    shownDigits = digits;
  }
  void invalidateMemoryWindows() override { ++invalidations; }

  QStringList reports;
  int questions = 0;
  bool compare = true;
  int shownFile = -1, shownTarget = -1, shownDigits = 0, invalidations = 0;
};

struct LoaderProgramming : ::testing::Test
{
  void SetUp() override
  {
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(tmp.isValid());
    // The emulator takes the master end of the pty and the target opens the slave by its path, so
    // the emulator has to be there before a test connects.
    loader.reset(new LoaderEmulator(pty.master, flashBase, 0x40000, 0x400));
    target.reset(new SerialLoaderTargetInterface(&helper));
    helper.target = target.get();
    target->portValue()->setValue(QString::fromStdString(pty.slavePath));
    target->baudRateValue()->setValue(QStringLiteral("115200"));
    target->timeoutValue()->setValue(QStringLiteral("5000"));
  }
  void TearDown() override
  {
    // The target goes first, while the emulator it talks to still exists at the other end of the
    // line.
    target.reset();
    loader.reset();
  }

  PtyPair pty;
  QTemporaryDir tmp;
  std::unique_ptr<LoaderEmulator> loader;
  RecordingHelper helper;
  std::unique_ptr<SerialLoaderTargetInterface> target;
  LoadFileFactory factory;
  RecordingUI ui;
};

// "Erase, Program and Verify" of an Intel hex file made by srec_cat, then
// the same range uploaded as Intel hex: srec_cat turns both into the same
// binary image.
TEST_F(LoaderProgramming, EraseProgramVerifyThenUploadAsIntelHex)
{
  if (QStandardPaths::findExecutable("srec_cat").isEmpty())
    GTEST_SKIP() << "srec_cat missing";
  QByteArray image(3000, '\0');
  // The fixed seed gives the same 3000 bytes on every run, so a failure can be repeated.
  QRandomGenerator random(69);
  for (char &c : image)
    c = char(random.bounded(256));
  const QString bin = tmp.filePath("image.bin"), hex = tmp.filePath("image.hex");
  {
    // The inner scope destroys the QFile, which flushes and closes it before srec_cat reads it.
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
  }
  // The offset places the image 0x100 bytes into flash, so it does not begin at the start of the
  // memory.
  ASSERT_EQ(run("srec_cat", {bin, "-binary", "-offset", "0x08000100", "-o", hex, "-intel"}), 0);

  loader->dirty();
  target->connect(QString());
  ASSERT_TRUE(target->isConnected());
  TargetMemoryOperations::runProgrammingAction(target.get(), &factory, QString(), hex, "ihex", QString(), QString(),
                                               "Erase, Program and Verify", &ui);
  // The combined action is silent when it succeeds, unlike "Verify Only" further down, which
  // reports completion.
  EXPECT_TRUE(ui.reports.isEmpty()) << ui.reports.join(",").toStdString();
  EXPECT_EQ(ui.questions, 0);
  EXPECT_EQ(ui.invalidations, 1);
  // Only the sectors the file covers were erased.
  for (uint32_t length : loader->lengthsOf(LoaderEraseMemory))
    EXPECT_LE(length, 0xC00u);
  const std::vector<unsigned char> memory = loader->memory();
  // Index 0 of the emulator's memory is flashBase, so the file's address 0x08000100 is found at
  // index 0x100.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(memory.data()) + 0x100, image.size()), image);

  const QString uploaded = tmp.filePath("upload.hex");
  TargetMemoryOperations::runUpload(target.get(), QString(), uploaded, "Intel Hex", "0x08000100", "3000");
  const QString a = tmp.filePath("a.bin"), b = tmp.filePath("b.bin");
  // The negative offset moves the data back to address 0. A binary file has no addresses, so
  // without it srec_cat would put about 128 MB of fill before the image.
  ASSERT_EQ(run("srec_cat", {uploaded, "-intel", "-offset", "-0x08000100", "-o", a, "-binary"}), 0);
  ASSERT_EQ(run("srec_cat", {hex, "-intel", "-offset", "-0x08000100", "-o", b, "-binary"}), 0);
  QString diff;
  // cmp exits with 0 only when the files are identical; otherwise its output names the first
  // difference for the failure message.
  EXPECT_EQ(run("cmp", {a, b}, &diff), 0) << diff.toStdString();

  // "Verify Only" reports success; after the target's memory changed it
  // asks to compare and shows the file beside what was read back.
  TargetMemoryOperations::runProgrammingAction(target.get(), &factory, QString(), hex, "ihex", QString(), QString(),
                                               "Verify Only", &ui);
  EXPECT_EQ(ui.reports, QStringList{"5:Verify complete"});
  // Flash offset 0x200 holds image byte 0x100, since the image starts at 0x100. XOR with 0xFF
  // flips every bit, so the byte differs whatever the random value was.
  target->pokeUint8(flashBase + 0x200, uint8_t(image[0x100] ^ 0xFF));
  TargetMemoryOperations::runProgrammingAction(target.get(), &factory, QString(), hex, "ihex", QString(), QString(),
                                               "Verify Only", &ui);
  // The recorder answers yes by default, so the question is followed by showDifferences(), which
  // fills in the two counts checked next.
  EXPECT_EQ(ui.questions, 1);
  EXPECT_GT(ui.shownFile, 0);
  EXPECT_EQ(ui.shownTarget, ui.shownFile);
  target->disconnect();
}

// Range and upload texts that do not evaluate are refused before the target
// is touched; a read-only upload file is named.
TEST_F(LoaderProgramming, BadTextsAreRefused)
{
  target->connect(QString());
  // Turns a thrown HException into its text. A call that does not throw gives "no error", which
  // fails the comparisons instead of passing unnoticed.
  const auto message = [](const std::function<void()> &f) {
    try {
      f();
    } catch (const HException &e) {
      return std::string(e.text());
    }
    return std::string("no error");
  };
  // The start address is good and the size is empty, so the message has to be about the size; the
  // next case turns this round.
  EXPECT_EQ(message([&] {
              TargetMemoryOperations::runProgrammingAction(target.get(), &factory, QString(), QString(), QString(),
                                                           "0x08000000", "", "Erase Range", &ui);
            }),
            "invalid size");
  EXPECT_EQ(message([&] {
              TargetMemoryOperations::runProgrammingAction(target.get(), &factory, QString(), QString(), QString(),
                                                           "nowhere", "16", "Erase Range", &ui);
            }),
            "invalid start address");
  EXPECT_NE(message([&] {
              TargetMemoryOperations::runProgrammingAction(target.get(), &factory, QString(), tmp.filePath("none.hex"),
                                                           "ihex", QString(), QString(), "Program Only", &ui);
            }).find("does not exist"),
            std::string::npos);
  // The sum is an acceptable start address, so the empty length is what gets refused.
  EXPECT_EQ(message([&] { TargetMemoryOperations::runUpload(target.get(), QString(), tmp.filePath("x.bin"), "Binary", "0x1000+0x100", ""); }),
            "invalid length");
  // The file has to exist before its write permission can be taken away.
  QFile readOnly(tmp.filePath("ro.bin"));
  ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
  readOnly.close();
  readOnly.setPermissions(QFileDevice::ReadOwner);
  // A user such as root can write the file whatever its permissions say, and then there is no
  // refusal to test.
  if (!QFileInfo(readOnly.fileName()).isWritable())
    EXPECT_EQ(message([&] { TargetMemoryOperations::runUpload(target.get(), QString(), readOnly.fileName(), "Binary", "0x08000000", "16"); }),
              (QFileInfo(readOnly.fileName()).absoluteFilePath() + " read-only").toStdString());
  // A binary upload holds exactly the bytes read.
  const QString binary = tmp.filePath("sixteen.bin");
  TargetMemoryOperations::runUpload(target.get(), QString(), binary, "Binary", "0x08000000", "16");
  EXPECT_EQ(QFileInfo(binary).size(), 16);
  target->disconnect();
}

// A memory that cannot erase offers only programming, verifying and the
// lock and unlock actions it supports.
TEST(TargetActions, ByMemoryAbilities)
{
  // With canUnlockAll() false, "Unlock All" is missing from the list while "Lock All" stays: the
  // two are decided separately.
  struct NoErase : FakeMemory
  {
    NoErase() : FakeMemory(0, 16) {}
    bool canErase() override { return false; }
    bool canEraseAll() override { return false; }
    bool canUnlockAll() override { return false; }
  } memory;
  EXPECT_EQ(TargetMemoryOperations::actionsFor(&memory),
            (QStringList{"Program Only", "Verify Only", "Lock All", "Lock", "Lock Range", "Unlock", "Unlock Range"}));
  FakeMemory full(0, 16);
  // The unmodified fake has every ability, so its actions must equal the complete list, in the
  // same order.
  EXPECT_EQ(TargetMemoryOperations::actionsFor(&full), TargetMemoryOperations::allActions());
}

// The chains of the edge cases: an ARM7 nearest TDO with an unknown 5-bit
// device; a first device without IDCODE; 300 devices.
TEST(JTAGScan, PaddingOfEachDevice)
{
  const QString table = QStringLiteral(MORVALEN_SOURCE_DIR "/resources/targets/devices.xml");
  RecordingHelper helper;
  FakeMemory ram(0, 16);
  {
    // devices[0] is nearest TDI: the unknown device, then the ARM7.
    SoftwareTAPChain chain({SoftwareTAPDevice(5, 0x12345679, 0x1E), SoftwareTAPDevice(4, 0x3F0F0F0F, 0xE)});
    QList<JTAGDeviceRecord> devices;
    int total = 0;
    ASSERT_EQ(TargetMemoryOperations::scanChain(chain, devices, total, table), 2);
    // The total is the sum of the instruction register lengths: 4 for the ARM7 and 5 for the
    // unknown device.
    EXPECT_EQ(total, 9);
    EXPECT_EQ(devices[0].idcode, 0x3F0F0F0Fu);
    EXPECT_EQ(devices[0].name, "ARM7TDMI");
    EXPECT_EQ(devices[0].irLength, 4);
    // The ARM7's length is not a guess because the device is recognised; the unknown IDCODE below
    // has its length marked as guessed.
    EXPECT_FALSE(devices[0].irLengthGuessed);
    EXPECT_EQ(devices[0].irBitsAfter, 0);
    // "Before" counts what lies towards TDI and "after" what lies towards TDO. The ARM7 is nearest
    // TDO, so it has the other device's 5 bits before it and none after.
    EXPECT_EQ(devices[0].irBitsBefore, 5);
    EXPECT_EQ(devices[0].devicesBefore, 1);
    EXPECT_EQ(devices[0].devicesAfter, 0);
    EXPECT_EQ(devices[0].irCapture, 1u);
    EXPECT_EQ(devices[1].idcode, 0x12345679u);
    EXPECT_EQ(devices[1].irLength, 5);
    EXPECT_TRUE(devices[1].irLengthGuessed);
    EXPECT_EQ(devices[1].irBitsAfter, 4);
    EXPECT_EQ(devices[1].irBitsBefore, 0);
    EXPECT_EQ(devices[1].devicesBefore, 0);
    EXPECT_EQ(devices[1].devicesAfter, 1);
    // Each pair reads before/after. In data scans the other device adds one bit, in instruction
    // scans its full register length: 1 and 5 for the ARM7.
    EXPECT_EQ(TargetMemoryOperations::paddingText(devices[0]), "DR=1/0   IR=5/0");
    EXPECT_EQ(TargetMemoryOperations::paddingText(devices[1]), "DR=0/1   IR=0/4");
  }
  {
    SoftwareTAPChain chain({SoftwareTAPDevice(4, 0x3F0F0F0F, 0xE), SoftwareTAPDevice(4, 0, 0xE)});
    QList<JTAGDeviceRecord> devices;
    int total = 0;
    ASSERT_EQ(TargetMemoryOperations::scanChain(chain, devices, total, table), 2);
    // A device without IDCODE is listed with idcode 0 and still takes its place, so the ARM7
    // behind it moves to index 1.
    EXPECT_EQ(devices[0].idcode, 0u);
    EXPECT_EQ(devices[1].idcode, 0x3F0F0F0Fu);
    EXPECT_EQ(devices[0].irLength, 4); // guessed from the capture bits
    EXPECT_TRUE(devices[0].irLengthGuessed);
  }
  {
    std::vector<SoftwareTAPDevice> many(300, SoftwareTAPDevice(2, 0, 0x2));
    SoftwareTAPChain chain(many, 8192);
    QList<JTAGDeviceRecord> devices;
    int total = 0;
    // The scan stops at 256 devices, and both the return value and the list have that size
    // although the chain holds 300.
    EXPECT_EQ(TargetMemoryOperations::scanChain(chain, devices, total, table), 256);
    EXPECT_EQ(devices.size(), 256);
  }
}

} // namespace

namespace {

// Programming a project: two load files, given out of address order, are
// both programmed and verified without a message; "Verify" alone reports
// success, and a difference asks to compare and goes on.
TEST_F(LoaderProgramming, ProgramProjectFilesInAddressOrder)
{
  if (QStandardPaths::findExecutable("srec_cat").isEmpty())
    GTEST_SKIP() << "srec_cat missing";
  QByteArray low(1024, '\0'), high(512, '\0');
  // The products wrap at 256, so i = 100 gives 300, stored as 44. The two files hold different
  // patterns, so swapped contents would be noticed.
  for (int i = 0; i < low.size(); ++i)
    low[i] = char(i * 3);
  for (int i = 0; i < high.size(); ++i)
    high[i] = char(255 - i);
  // Writes the bytes as a binary file and converts it to Intel hex at the offset. The checks
  // inside are EXPECT because ASSERT returns without a value, which a lambda returning a path
  // cannot do.
  auto hexFile = [&](const QString &name, const QByteArray &bytes, const char *offset) {
    const QString bin = tmp.filePath(name + ".bin"), hex = tmp.filePath(name + ".hex");
    QFile f(bin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the data to disk before srec_cat opens the file.
    f.close();
    EXPECT_EQ(run("srec_cat", {bin, "-binary", "-offset", offset, "-o", hex, "-intel"}), 0);
    return hex;
  };
  const QString app = hexFile("app", high, "0x08002000");
  const QString boot = hexFile("boot", low, "0x08000000");
  loader->dirty();
  target->connect(QString());
  auto open = [&](const QString &path) { return factory.openLoadFile(path, "ihex"); };
  // The file for 0x08002000 comes before the one for 0x08000000, so the list is deliberately out
  // of address order. Opened files are given back with release() at the end.
  QList<LoadFileInterface *> files{open(app), open(boot)};
  TargetMemoryOperations::programProject(target.get(), files, TargetMemoryOperations::ProgramAll, &ui);
  EXPECT_TRUE(ui.reports.isEmpty());
  const std::vector<unsigned char> memory = loader->memory();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(memory.data()), low.size()), low);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(memory.data()) + 0x2000, high.size()), high);

  TargetMemoryOperations::programProject(target.get(), files, TargetMemoryOperations::VerifyBit, &ui);
  // Each file gives its own report, hence two equal entries.
  EXPECT_EQ(ui.reports, (QStringList{"5:Verify complete", "5:Verify complete"}));
  // Offset 0x10 lies in the low file, where the byte is 16 * 3 = 0x30; XOR with 0x55 makes it
  // 0x65. The high file is untouched.
  target->pokeUint8(flashBase + 0x10, uint8_t(low[0x10] ^ 0x55));
  ui.reports.clear();
  // Answering no to the comparison must not end the run: the remaining file is still verified.
  ui.compare = false;
  TargetMemoryOperations::programProject(target.get(), files, TargetMemoryOperations::VerifyBit, &ui);
  EXPECT_EQ(ui.questions, 1);
  EXPECT_EQ(ui.reports, QStringList{"5:Verify complete"}); // the second file still verifies
  // An empty file list is an error, not a silent success.
  EXPECT_THROW(TargetMemoryOperations::programProject(target.get(), {}, TargetMemoryOperations::ProgramAll, &ui),
               HException);
  for (LoadFileInterface *f : files)
    factory.release(f);
  target->disconnect();
}

} // namespace
