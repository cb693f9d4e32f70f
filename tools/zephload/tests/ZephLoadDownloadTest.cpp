// The installed zephload downloading to the serial loader (the loader
// emulator on a pseudo-terminal): an Intel hex, a binary at -loadaddress,
// every form of one program placed where arm-none-eabi-readelf says its
// segments load, and two overlapping files refused before any erase.  Then
// the load-file rules themselves (type, load address, entry point) for the
// ELF, ihex, srec and bin forms, against readelf.
#include "../../../engine/foundation/tests/PtyPair.h"
#include "../../../engine/targets/tests/LoaderEmulator.h"
#include "ARMElfDwarfFiles.h"
#include "ElfDwarfLoadFileFactory.h"
#include "HException.h"
#include "LoadFileInterface.h"
#include "LoadFileList.h"
#include "LoaderProtocol.h"
#include "LoaderTestSupport.h"
#include "ProjectLoadFileList.h"
#include "ZephLoadProgramSupport.h"

#include <QRegularExpression>

using namespace loadertest;
using namespace zephloadtest;

namespace {

const uint32_t flashBase = 0x08000000;
const uint32_t flashSize = 0x40000;

// A LOAD program header as readelf -l prints it.
struct Segment
{
  uint32_t offset = 0, physical = 0, fileSize = 0;
};

QString readelf(const QStringList &arguments)
{
  QProcess p;
  p.start(QStringLiteral("arm-none-eabi-readelf"), arguments);
  p.waitForFinished(30000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

std::vector<Segment> loadSegments(const QString &elf)
{
  std::vector<Segment> segments;
  static const QRegularExpression row(
      QStringLiteral("^\\s*LOAD\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)"),
      QRegularExpression::MultilineOption);
  auto it = row.globalMatch(readelf({QStringLiteral("-l"), QStringLiteral("-W"), elf}));
  while (it.hasNext()) {
    const auto m = it.next();
    Segment s;
    s.offset = m.captured(1).toUInt(nullptr, 16);
    s.physical = m.captured(3).toUInt(nullptr, 16);
    s.fileSize = m.captured(4).toUInt(nullptr, 16);
    if (s.fileSize)
      segments.push_back(s);
  }
  return segments;
}

uint32_t entryPoint(const QString &elf)
{
  static const QRegularExpression entry(QStringLiteral("Entry point address:\\s+0x([0-9a-f]+)"));
  return entry.match(readelf({QStringLiteral("-h"), elf})).captured(1).toUInt(nullptr, 16);
}

QByteArray fileBytes(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test program moved to the loader's flash, and its other forms.
QString movedProgram(const char *name, const char *format)
{
  const QString elf = converted(QStringLiteral("moved.elf"), {QStringLiteral("--change-addresses"),
                                                              QStringLiteral("0x08000000")});
  if (!format || elf.isEmpty())
    return elf;
  const QString out = buildDirectory().path() + QLatin1Char('/') + QLatin1String(name);
  if (!QFile::exists(out) &&
      !runTool(QStringLiteral("arm-none-eabi-objcopy"), {QStringLiteral("-O"), QLatin1String(format), elf, out}))
    return QString();
  return out;
}

class ZephLoadSerial : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    ASSERT_TRUE(pty.ok());
    emulator = std::make_unique<ttest::LoaderEmulator>(pty.master, flashBase, flashSize, 0x400);
    emulator->dirty();
  }
  ProgramRun zephload(QStringList arguments)
  {
    arguments = QStringList{QStringLiteral("-target"), QStringLiteral("serial"), QStringLiteral("-setprop"),
                            QStringLiteral("Serial Port=") + QString::fromStdString(pty.slavePath),
                            QStringLiteral("-setprop"), QStringLiteral("Baud Rate=115200"), QStringLiteral("-quiet")} +
                arguments;
    ProgramRun run = runProgram(installedProgram("zephload"), arguments, directory.path(),
                                directory.path() + QStringLiteral("/user"));
    EXPECT_TRUE(run.finished);
    return run;
  }
  QByteArray flash(uint32_t address, uint32_t length)
  {
    const std::vector<unsigned char> m = emulator->memory();
    if (address < flashBase || address - flashBase + length > m.size())
      return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(m.data()) + (address - flashBase), int(length));
  }
  // The flash holds every LOAD segment of the ELF at its physical address.
  void expectSegmentsInFlash(const QString &elf)
  {
    const QByteArray image = fileBytes(elf);
    const std::vector<Segment> segments = loadSegments(elf);
    ASSERT_GE(segments.size(), 2u) << "code and initialised data";
    for (const Segment &s : segments)
      EXPECT_EQ(flash(s.physical, s.fileSize), image.mid(int(s.offset), int(s.fileSize)))
          << std::hex << s.physical;
  }

  QTemporaryDir directory;
  PtyPair pty;
  std::unique_ptr<ttest::LoaderEmulator> emulator;
};

TEST_F(ZephLoadSerial, DownloadsAnIntelHexAndVerifiesIt)
{
  const QString hex = movedProgram("program.hex", "ihex");
  ASSERT_FALSE(hex.isEmpty());
  const ProgramRun run = zephload({hex});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  expectSegmentsInFlash(movedProgram(nullptr, nullptr));
  EXPECT_FALSE(emulator->lengthsOf(LoaderEraseMemory).empty());
  EXPECT_FALSE(emulator->lengthsOf(LoaderWriteMemory).empty());
  EXPECT_FALSE(emulator->lengthsOf(LoaderCrc32).empty()) << "verified";
}

TEST_F(ZephLoadSerial, EveryFormOfTheProgramLoadsWhereReadelfSays)
{
  const QString elf = movedProgram(nullptr, nullptr);
  ASSERT_FALSE(elf.isEmpty());
  const std::vector<Segment> segments = loadSegments(elf);
  ASSERT_FALSE(segments.empty());
  struct Form
  {
    const char *name;
    const char *format;
    QStringList options;
  };
  const Form forms[] = {
      {"program.elf", nullptr, {}},
      {"program.hex", "ihex", {}},
      {"program.srec", "srec", {}},
      // A raw image carries no address: -loadaddress places it.
      {"program.bin", "binary", {QStringLiteral("-loadaddress"), QStringLiteral("0x%1").arg(segments[0].physical, 0, 16)}},
  };
  for (const Form &form : forms) {
    SCOPED_TRACE(form.name);
    const QString path = form.format ? movedProgram(form.name, form.format) : elf;
    ASSERT_FALSE(path.isEmpty());
    emulator->dirty();
    const ProgramRun run = zephload(QStringList(form.options) << path);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    expectSegmentsInFlash(elf);
  }
}

TEST_F(ZephLoadSerial, BinaryGoesToTheLoadAddress)
{
  const QString bin = converted(QStringLiteral("text.bin"), {QStringLiteral("-O"), QStringLiteral("binary"),
                                                             QStringLiteral("-j"), QStringLiteral(".text")});
  ASSERT_FALSE(bin.isEmpty());
  const QByteArray bytes = fileBytes(bin);
  ASSERT_FALSE(bytes.isEmpty());
  const ProgramRun run = zephload({QStringLiteral("-loadaddress"), QStringLiteral("0x08002000"), bin});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(flash(0x08002000, uint32_t(bytes.size())), bytes);

  // Without an address nothing is connected.
  emulator->clearRequests();
  const ProgramRun missing = zephload({bin});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, QStringLiteral("error: no load address specified (-loadaddress option)\n\n"));
  EXPECT_TRUE(emulator->requests().empty());
  // Two files without addresses would both go to it.
  const ProgramRun two = zephload({QStringLiteral("-loadaddress"), QStringLiteral("0x08002000"), bin, bin});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err, QStringLiteral("error: only one load file without address information can be specified\n\n"));
  EXPECT_TRUE(emulator->requests().empty());
  // A file that places itself does not block one without an address.
  const QString hex = movedProgram("program.hex", "ihex");
  ASSERT_FALSE(hex.isEmpty());
  emulator->dirty();
  const ProgramRun both = zephload({QStringLiteral("-loadaddress"), QStringLiteral("0x08002000"), hex, bin});
  ASSERT_EQ(both.status, 0) << both.err.toStdString();
  EXPECT_EQ(flash(0x08002000, uint32_t(bytes.size())), bytes);
  expectSegmentsInFlash(movedProgram(nullptr, nullptr));
}

TEST_F(ZephLoadSerial, OverlappingFilesFailBeforeAnyErase)
{
  const QString hex = movedProgram("program.hex", "ihex");
  const QString srec = movedProgram("program.srec", "srec");
  ASSERT_FALSE(hex.isEmpty());
  ASSERT_FALSE(srec.isEmpty());
  const std::vector<unsigned char> before = emulator->memory();
  const ProgramRun run = zephload({hex, srec});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, QStringLiteral("error: cannot download multiple load files because they overlap\n\n"));
  EXPECT_TRUE(emulator->lengthsOf(LoaderEraseMemory).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderEraseAll).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderWriteMemory).empty());
  EXPECT_EQ(emulator->memory(), before);
}

TEST_F(ZephLoadSerial, DisconnectsUnlessToldNotTo)
{
  const QString hex = movedProgram("program.hex", "ihex");
  ASSERT_FALSE(hex.isEmpty());
  ASSERT_EQ(zephload({hex}).status, 0);
  EXPECT_EQ(emulator->lengthsOf(LoaderDisconnect).size(), 1u);
  emulator->clearRequests();
  const ProgramRun kept = zephload({QStringLiteral("-nodisconnect"), hex});
  ASSERT_EQ(kept.status, 0) << kept.err.toStdString();
  EXPECT_FALSE(emulator->lengthsOf(LoaderConnect).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderDisconnect).empty());
  // -nodownload -noverify connects and programs nothing.
  emulator->clearRequests();
  emulator->dirty();
  const std::vector<unsigned char> before = emulator->memory();
  ASSERT_EQ(zephload({QStringLiteral("-nodownload"), QStringLiteral("-noverify"), hex}).status, 0);
  EXPECT_FALSE(emulator->lengthsOf(LoaderConnect).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderWriteMemory).empty());
  EXPECT_TRUE(emulator->lengthsOf(LoaderCrc32).empty());
  EXPECT_EQ(emulator->memory(), before);
}

TEST_F(ZephLoadSerial, FilesNamedBesideASolutionAreLoadedInsteadOfTheProjects)
{
  // The project's own load file does not exist; the named file is loaded.
  ASSERT_TRUE(writeFile(directory.path() + QStringLiteral("/one.kqp"),
                        "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"one\" target=\"8\" version=\"2\">\n"
                        "  <project Name=\"only\"><configuration Name=\"Common\" arm_architecture=\"v7M\" "
                        "arm_core_type=\"Cortex-M3\" project_type=\"Externally Built Executable\" "
                        "external_build_file_name=\"missing.elf\" /></project>\n"
                        "  <configuration Name=\"Debug\" />\n</solution>\n"));
  const QString srec = movedProgram("program.srec", "srec");
  ASSERT_FALSE(srec.isEmpty());
  const ProgramRun run = zephload({QStringLiteral("-solution"), QStringLiteral("one.kqp"), QStringLiteral("-project"),
                                   QStringLiteral("only"), srec});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  expectSegmentsInFlash(movedProgram(nullptr, nullptr));
  const ProgramRun project = zephload({QStringLiteral("-solution"), QStringLiteral("one.kqp"), QStringLiteral("-project"),
                                       QStringLiteral("only")});
  EXPECT_EQ(project.status, 1);
  EXPECT_EQ(project.err, QStringLiteral("error: missing.elf does not exist.\n\n"));
}

// The load-file rules of a command line as zephload answers them: the
// type from the file, the file's own addresses and entry point, and for a
// raw image the -loadaddress value for both.
class CommandLineFiles : public ProjectLoadFileList
{
public:
  explicit CommandLineFiles(const QString &address) : address(address) {}
  bool loadAddress(uint32_t &value) override
  {
    if (address.isEmpty())
      return false;
    value = uint32_t(address.toUInt(nullptr, 0));
    return true;
  }
  bool startAddress(uint32_t &value) override { return loadAddress(value); }
  LoadFileFactory *factory() override { return &elfFactory; }

  QString address;
  ARMElfDwarfFiles files;
  ElfDwarfLoadFileFactory elfFactory{&files, QStringLiteral("*.elf *.exe *.axf")};
};

TEST(ZephLoadFileRules, TypeAddressesAndEntryPointMatchReadelf)
{
  const QString elf = movedProgram(nullptr, nullptr);
  ASSERT_FALSE(elf.isEmpty());
  const std::vector<Segment> segments = loadSegments(elf);
  ASSERT_FALSE(segments.empty());
  const uint32_t entry = entryPoint(elf);
  ASSERT_NE(entry, 0u);
  struct Form
  {
    const char *name;
    const char *format;
    const char *type;
    QString address;
    uint32_t entry;
  };
  const Form forms[] = {
      {"program.elf", nullptr, "elf", QString(), entry},
      {"program.hex", "ihex", "ihex", QString(), entry},
      {"program.srec", "srec", "srec", QString(), entry},
      {"program.bin", "binary", "bin", QStringLiteral("0x9000000"), 0x9000000},
  };
  for (const Form &form : forms) {
    SCOPED_TRACE(form.name);
    const QString path = form.format ? movedProgram(form.name, form.format) : elf;
    CommandLineFiles rules(form.address);
    EXPECT_EQ(rules.factory()->formatForFile(path), QLatin1String(form.type));
    LoadFileList list;
    LoadFileInterface *file = nullptr;
    try {
      file = rules.loadFiles({path}, list);
    } catch (const HException &e) {
      FAIL() << e.text();
    }
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->hasEntryPoint());
    EXPECT_EQ(file->entryPoint(), form.entry);
    // The lowest loaded byte: the first segment's physical address, or the
    // load address of the raw image.
    file->sortSections();
    ASSERT_GT(file->sections().count(), 0);
    const uint32_t lowest = form.address.isEmpty() ? segments[0].physical : form.address.toUInt(nullptr, 0);
    EXPECT_EQ(file->sections().at(0)->address(), lowest);
    rules.releaseLoadFiles(list);
  }
}

} // namespace
