// The "ElfFile" script object on the ARM fixtures, against binutils.
#include "../../script/tests/HostObjectTestSupport.h"

#include "ElfFileESClass.h"
#include "ElfTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <set>
#include <sys/stat.h>

namespace {

using elftest::fixture;
using elftest::runTool;

// Puts an ElfFile script object into the context that ScriptFixture provides. The parameter is a
// fixture name and is read through GetParam in the TEST_P cases; the TEST_F cases use the same
// class and must not call GetParam.
class ElfFileScript : public ScriptFixture, public ::testing::WithParamInterface<const char *>
{
protected:
  // The base class has to be set up first, since initialise needs its script context.
  void SetUp() override
  {
    ScriptFixture::SetUp();
    elf.initialise(context.get());
  }

  // Gives the script result as text: "undefined" after a successful load, or a text starting with
  // "error: " if the script threw.
  QString load(const QString &path) { return run(QStringLiteral("ElfFile.load(%1)").arg(quoted(path))); }

  ElfFileESClass elf;
};

TEST_F(ElfFileScript, MethodTable)
{
  expectMethodTable(context.get(), "ElfFile",
                    expectedMethods(QStringLiteral(MORVALEN_TEST_DATA "/elf-method-table.txt"), QStringLiteral("ElfFile")));
}

TEST_P(ElfFileScript, AnswersAsBinutilsDo)
{
  const QString path = fixture(GetParam());
  ASSERT_EQ(load(path), QStringLiteral("undefined"));
  // The expected byte order is taken from the fixture's name, so a big-endian fixture must have a
  // name that starts with "big".
  const bool big = QString::fromLatin1(GetParam()).startsWith(QLatin1String("big"));
  EXPECT_EQ(run(QStringLiteral("ElfFile.isLittleEndian()")), big ? QStringLiteral("false") : QStringLiteral("true"));

  // Symbols: every (demangled) name nm lists once, mapping symbols aside.
  const QStringList nm = runTool(QStringLiteral("arm-none-eabi-nm"), {QStringLiteral("-C"), path})
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Counts how often a name occurs. values keeps just the last address for a name, so names with
  // more than one use are skipped below.
  std::map<QString, int> uses;
  std::map<QString, QString> values;
  for (const QString &line : nm) {
    // Empty parts are kept on purpose: the line of an undefined symbol starts with blanks, so its
    // f[0] is empty and the line is skipped.
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() < 3 || f[0].isEmpty())
      continue;
    // A demangled name may contain blanks. "geometry::combine(int, int, int)" arrives as three
    // parts from f[2] on and is joined again here.
    const QString name = f.mid(2).join(QLatin1Char(' '));
    if (!name.startsWith(QLatin1Char('$'))) {
      uses[name]++;
      // nm prints hexadecimal, while the script result is compared as decimal text.
      values[name] = QString::number(f[0].toUInt(nullptr, 16));
    }
  }
  int compared = 0;
  for (const auto &[name, count] : uses) {
    if (count != 1)
      continue;
    EXPECT_EQ(run(QStringLiteral("ElfFile.symbolValue(%1)").arg(quoted(name))), values[name]) << name.toStdString();
    compared++;
  }
  // Guards against a loop that compared next to nothing, for example after a change in nm's output
  // format.
  EXPECT_GT(compared, 5);
  EXPECT_EQ(run(QStringLiteral("typeof ElfFile.symbolValue('no_such_symbol_here')")), QStringLiteral("undefined"));

  // The entry point.
  const QRegularExpression entry(QStringLiteral("Entry point address:\\s+0x([0-9a-f]+)"));
  const auto match = entry.match(runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-h"), path}));
  ASSERT_TRUE(match.hasMatch());
  EXPECT_EQ(run(QStringLiteral("ElfFile.getEntryPoint()")), QString::number(match.captured(1).toUInt(nullptr, 16)));

  // Each loaded segment with file bytes, found by its start and its last byte.
  const QString segments = runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-l"), QStringLiteral("-W"), path});
  const QRegularExpression load(QStringLiteral("^\\s*LOAD\\s+0x(\\S+)\\s+0x(\\S+)\\s+0x(\\S+)\\s+0x(\\S+)\\s+0x(\\S+)"),
                                QRegularExpression::MultilineOption);
  int found = 0;
  for (auto it = load.globalMatch(segments); it.hasNext();) {
    const auto m = it.next();
    const uint32_t vaddr = m.captured(2).toUInt(nullptr, 16), paddr = m.captured(3).toUInt(nullptr, 16);
    const uint32_t filesz = m.captured(4).toUInt(nullptr, 16), memsz = m.captured(5).toUInt(nullptr, 16);
    if (filesz == 0)
      continue;
    // The lookup goes by virtual address, but the reported start is the physical one. With vaddr
    // 0x20000000, paddr 0x08000400, filesz 0x10 and memsz 0x30, both 0x20000000 and 0x2000002F
    // must give "134218752 48 16". The last address may lie in the zero-filled tail, past the
    // bytes in data.
    for (uint32_t address : {vaddr, vaddr + memsz - 1}) {
      const QString expected = QStringLiteral("%1 %2 %3").arg(paddr).arg(memsz).arg(filesz);
      EXPECT_EQ(run(QStringLiteral("var p = ElfFile.findProgram('%1'); p.start + ' ' + p.size + ' ' + p.data.length").arg(address)),
                expected);
    }
    found++;
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(run(QStringLiteral("typeof ElfFile.findProgram(0xFFFFFFF0)")), QStringLiteral("undefined"));

  // .text as objcopy extracts it.
  const QTemporaryDir dir;
  const QString text = dir.path() + QStringLiteral("/text.bin");
  runTool(QStringLiteral("arm-none-eabi-objcopy"), {QStringLiteral("-O"), QStringLiteral("binary"),
                                                    QStringLiteral("--only-section=.text"), path, text});
  const QByteArray bytes = elftest::readFile(text);
  ASSERT_FALSE(bytes.isEmpty());
  QStringList numbers;
  // char may be signed, so the cast is needed to print the byte 0xB5 as 181 and not as -75, which
  // is how the script's number would never look.
  for (char b : bytes)
    numbers.append(QString::number(uint8_t(b)));
  EXPECT_EQ(run(QStringLiteral("ElfFile.getSection('.text').data.join(',')")), numbers.join(QLatin1Char(',')));
  EXPECT_EQ(run(QStringLiteral("typeof ElfFile.getSection('.no.such')")), QStringLiteral("undefined"));
}

TEST_P(ElfFileScript, PokeThenSaveChangesExactlyFourBytes)
{
  const QString path = fixture(GetParam());
  ASSERT_EQ(load(path), QStringLiteral("undefined"));
  const QString start = run(QStringLiteral("ElfFile.getSection('.text').start"));
  // Both %1 markers are replaced by the same start address, so the word is read back from where it
  // was written.
  EXPECT_EQ(run(QStringLiteral("ElfFile.pokeUint32(%1, 0x11223344); ElfFile.peekUint32(%1).toString(16)").arg(start)),
            QStringLiteral("11223344"));
  const QTemporaryDir dir;
  const QString saved = dir.path() + QStringLiteral("/patched.elf");
  EXPECT_EQ(run(QStringLiteral("ElfFile.save(%1)").arg(quoted(saved))), QStringLiteral("true"));

  // cmp ends with a non-zero status when the files differ, which is the wanted outcome here. So
  // the test checks that it finished and what it listed, not its exit status.
  QProcess cmp;
  cmp.start(QStringLiteral("cmp"), {QStringLiteral("-l"), path, saved});
  ASSERT_TRUE(cmp.waitForFinished(60000));
  const QStringList lines = QString::fromLatin1(cmp.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // cmp -l prints one line for each differing byte. Four lines therefore also need the first four
  // bytes of .text to differ from the bytes poked over them; a fixture that already had one of
  // them would give fewer.
  ASSERT_EQ(lines.size(), 4);
  // cmp -l: 1-based offset, old and new byte in octal; the new bytes are the
  // word in the file's byte order.
  const bool big = QString::fromLatin1(GetParam()).startsWith(QLatin1String("big"));
  // Listed in little-endian order; the index 3 - i turns it round to 11 22 33 44 for a big-endian
  // file.
  const int expected[4] = {0x44, 0x33, 0x22, 0x11};
  for (int i = 0; i < 4; i++) {
    const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[2].toInt(nullptr, 8), expected[big ? 3 - i : i]) << lines[i].toStdString();
    // The four offsets must follow one another, so the change is a single word.
    if (i > 0)
      EXPECT_EQ(f[0].toInt(), lines[0].simplified().split(QLatin1Char(' '))[0].toInt() + i);
  }
}

// The values apply to the TEST_P cases; the TEST_F cases of the same class run once, without a
// parameter.
INSTANTIATE_TEST_SUITE_P(Fixtures, ElfFileScript,
                         ::testing::Values("thumb-o0-dwarf5", "arm-o2-dwarf5", "big-endian-dwarf4", "cpp-thumb-o0"));

TEST_F(ElfFileScript, ReadsAndPatchesByAddress)
{
  ASSERT_EQ(load(fixture("thumb-o2-dwarf4")), QStringLiteral("undefined"));
  // The programs run in this order on one loaded file. The first pokes 0x61, 0x62, 0x63 at the
  // start of .text, and the checksum and the "97,98,99" result after it depend on those bytes. A
  // padding of 0x1FF comes back as 255, its low byte.
  const ProgramCase cases[] = {
    {"var t = ElfFile.getSection('.text').start; ElfFile.pokeBytes(t, [0x61, 0x62, 0x63])", "true"},
    {"ElfFile.crc32(ElfFile.getSection('.text').start, 3).toString(16)", "648cbb73"},
    {"ElfFile.peekBytes(ElfFile.getSection('.text').start, 3).join(',')", "97,98,99"},
    {"typeof ElfFile.peekBytes(0, 0) + ' ' + typeof ElfFile.crc32(0, 0) + ' ' + typeof ElfFile.peekBytes(0, -1)",
     "undefined undefined undefined"},
    // Outside every segment: the padding byte, or 0 without one.
    {"ElfFile.peekBytes(0xFFFFFF00, 3, true, 0x1FF).join(',')", "255,255,255"},
    {"ElfFile.peekBytes(0xFFFFFF00, 2).join(',')", "0,0"},
    {"typeof ElfFile.peekUint32(0xFFFFFF00)", "undefined"},
    {"ElfFile.pokeBytes(0xFFFFFF00, [1])", "false"},
    {"ElfFile.pokeBytes(ElfFile.getSection('.text').start, [])", "false"},
    {"typeof ElfFile.pokeUint32(0xFFFFFF00, 1)", "undefined"},
    {"ElfFile.pokeBytes(0, 5)", "error: Error: array argument expected"},
    {"var b = ElfFile.getSection('.bss'); typeof b.start + ' ' + b.data.length", "number 0"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(ElfFileScript, FailuresBecomeScriptErrors)
{
  const QTemporaryDir dir;
  const QString target = dir.path() + QStringLiteral("/keep.elf");
  writeBytes(target, "keep");
  // With no file loaded the save must throw before it touches the target, which the next line
  // confirms through the unchanged contents.
  EXPECT_EQ(run(QStringLiteral("ElfFile.save(%1)").arg(quoted(target))), QStringLiteral("error: Error: no ELF file loaded"));
  EXPECT_EQ(fileBytes(target), QByteArray("keep"));
  EXPECT_EQ(run(QStringLiteral("try { ElfFile.load(%1); 'loaded' } catch (e) { e.message }").arg(quoted(target))),
            QStringLiteral("invalid ELF file: ") + target);
  EXPECT_TRUE(run(QStringLiteral("ElfFile.load('/no/such.elf')")).startsWith(QStringLiteral("error: Error: cannot open")));
  // After the failed loads there is still no file, and the query gives false instead of an error.
  EXPECT_EQ(run(QStringLiteral("ElfFile.isLittleEndian()")), QStringLiteral("false"));
}

// A save onto something that is not a regular file writes to it or fails,
// and never puts a file in its place.
TEST_F(ElfFileScript, SavesNeverReplaceDevicesOrFifos)
{
  ASSERT_EQ(load(fixture("thumb-o2-dwarf4")), QStringLiteral("undefined"));
  const QTemporaryDir dir;
  const QString fifo = dir.path() + QStringLiteral("/pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // No reader: refused at once.
  EXPECT_EQ(run(QStringLiteral("ElfFile.save(%1)").arg(quoted(fifo))), QStringLiteral("false"));
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
    // A full device: false, as the other writers of scripts give.
    EXPECT_EQ(run(QStringLiteral("ElfFile.save('/dev/full')")), QStringLiteral("false"));
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
  // The null device accepts all bytes, so this save succeeds. The type check after it is what
  // shows that the device node was written to and not replaced by a regular file.
  EXPECT_EQ(run(QStringLiteral("ElfFile.save('/dev/null')")), QStringLiteral("true"));
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

} // namespace
