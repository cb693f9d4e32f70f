/*
 * Checks how ARM ELF files are loaded: symbol kinds and values, moving addresses by a load offset,
 * and patching relocated code. Two tests work on hand-made symbol entries and bare ARMElfFile
 * objects. The others compile the moved.c fixture into a temporary directory with the cross
 * compiler, open the result through ARMElfDwarfFiles and give it back with close() on the same
 * object; they are skipped where the compiler is not configured. The central check moves a program
 * linked at 0 and expects the bytes, entry point and symbol value of the same source linked at the
 * target address.
 */
#include "ARMElfDwarfFile.h"
#include "ARMElfDwarfFiles.h"
#include "ARMElfDwarfObjectFileInterface.h"
#include "ARMElfFile.h"
#include "ARMElfSymbol.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "LoadFileSectionInterface.h"
#include "SymbolInformation.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

// The macro is joined to the literal at compile time, so the build must define it as a string
// literal.
const QString fixtures = QStringLiteral(MORVALEN_TEST_DATA "/fixtures");

struct ToolRun
{
  // Stays -1 when the program did not start, ran out of time or crashed, so comparing with 0
  // covers those cases as well as a failing exit code.
  int status = -1;
  QByteArray out, err;
};

// Blocks until the tool ends, at most 120 seconds. A tool that overruns is killed and waited for,
// so that no QProcess is destroyed while its child still runs; its output is then left empty.
ToolRun run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  ToolRun r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// An unreadable file and an empty one both give an empty array.
QByteArray readAll(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a symbol entry with all other fields zero. The type fills the low four bits of st_info,
// which leaves the binding in the high bits at 0 (local).
Elf32SymbolEntry entry(uint32_t value, unsigned type)
{
  Elf32SymbolEntry e{};
  e.st_value = value;
  e.st_info = uint8_t(type);
  return e;
}

TEST(ARMElfSymbolTest, KindsAndValues)
{
  struct Row
  {
    uint32_t value;
    unsigned type;
    uint32_t offset;
    int kind;
    uint32_t expected;
  };
  const Row rows[] = {
    {0x8001, 2, 0, ARMElfSymbol::ThumbCode, 0x8000},        // Thumb function: bit 0 cleared
    {0x8001, 2, 0x10000, ARMElfSymbol::ThumbCode, 0x18000}, // and moved by the offset
    {0x8000, 2, 0, ARMElfSymbol::ARMCode, 0x8000},          // ARM function
    {0x8001, 1, 0, ARMElfSymbol::Other, 0x8001},            // an object keeps bit 0
    {0x8003, 13, 0, ARMElfSymbol::ThumbCode, 0x8003},       // ARM Thumb function type: unchanged
    {0x8004, 15, 0, ARMElfSymbol::ThumbCode, 0x8004},       // Thumb label type
    {0x20000000, 0, 0x100, ARMElfSymbol::Other, 0x20000100},
  };
  for (const Row &row : rows) {
    // The offset belongs to the file, not to the symbol, so each row needs a file of its own. In
    // the second row 0x8001 loses bit 0 and gains 0x10000, giving 0x18000.
    ARMElfFile file(row.offset);
    ARMElfSymbol symbol("s", entry(row.value, row.type), nullptr, file);
    EXPECT_EQ(symbol.kind(), row.kind) << std::hex << row.value << " type " << row.type;
    EXPECT_EQ(symbol.value(), row.expected) << std::hex << row.value << " type " << row.type;
  }
}

TEST(ARMElfFileTest, RelocationBoundKeepsAddressesAtOrAboveIt)
{
  ARMElfFile file(0x1000, 0x20000000);
  EXPECT_EQ(file.adjustAddress(0x100), 0x1100u);
  // The bound is compared with the address before the move: 0x1FFFFFFF is below it and is moved,
  // though the result 0x20000FFF lies above it.
  EXPECT_EQ(file.adjustAddress(0x1FFFFFFF), 0x20000FFFu);
  EXPECT_EQ(file.adjustAddress(0x20000000), 0x20000000u);
  // With no second argument there is no bound at this address, and 0x20000000 moves like the rest.
  ARMElfFile unbounded(0x1000);
  EXPECT_EQ(unbounded.adjustAddress(0x20000000), 0x20001000u);
}

TEST(ARMElfDwarfObjectFileInterfaceTest, ThumbTypes)
{
  if (!*ARMDEBUG_ARM_GCC)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  const QString elf = dir.filePath("p.elf");
  ASSERT_EQ(run(ARMDEBUG_ARM_GCC, {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-Wl,--defsym=ORIGIN_ADDRESS=0x8000",
                                   "-T", fixtures + "/moved.ld", fixtures + "/moved.c", "-o", elf})
              .status,
            0);
  ARMElfDwarfFiles files;
  ElfDwarfFile *opened = files.open(Path(elf), false, 0, false, false, true);
  ASSERT_NE(opened, nullptr);
  ARMElfDwarfObjectFileInterface summary(opened);
  struct Row
  {
    unsigned type;
    bool listed;
    int kind;
  };
  // Types 3 and 4 are section and file symbols in ELF; the summary leaves them out, so their kind
  // is not compared.
  const Row rows[] = {{13, true, SymbolInformation::Function}, {15, true, SymbolInformation::OtherSymbol},
                      {1, true, SymbolInformation::DataObject}, {2, true, SymbolInformation::Function},
                      {3, false, 0},                            {4, false, 0},
                      {0, true, SymbolInformation::OtherSymbol}};
  for (const Row &row : rows) {
    int kind = 0;
    EXPECT_EQ(summary.symbolKind(row.type, kind), row.listed) << row.type;
    if (row.listed) {
      EXPECT_EQ(kind, row.kind) << row.type;
    }
  }
  // The Thumb function comes without its Thumb bit.
  bool seen = false;
  // The walk starts from a rewind and ends at a null pointer. Each symbol returned belongs to the
  // caller, hence the delete in the loop.
  summary.rewind();
  while (SymbolInformation *info = summary.nextSymbol()) {
    // This is the function run of the fixture program, not the helper above.
    if (info->name() == QLatin1String("run")) {
      seen = true;
      EXPECT_EQ(info->kind(), int(SymbolInformation::Function));
      EXPECT_EQ(info->address() & 1, 0u);
    }
    delete info;
  }
  EXPECT_TRUE(seen);
  files.close(opened);
}

// A program linked with its relocations at 0 and moved by a load offset
// downloads the bytes of the same program linked at the offset.
class LoadOffsetTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(LoadOffsetTest, MovedProgramEqualsProgramLinkedThere)
{
  if (!*ARMDEBUG_ARM_GCC || !*ARMDEBUG_ARM_OBJCOPY)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // "flags|offset": an offset with a low half makes the MOVT halves carry.
  const QStringList parts = QString::fromLatin1(GetParam()).split('|');
  const QStringList flags = parts[0].split(' ');
  const QString originText = parts[1];
  const uint32_t origin = parts[1].toUInt(nullptr, 16);
  // Gives the compiler's error text, so that a failed assertion shows it, and an empty string on
  // success. Its origin parameter is text for the linker and hides the number of the same name
  // outside.
  auto build = [&](const QString &out, const char *origin, bool keepRelocations) {
    QStringList args = flags;
    args << "-O2" << "-g" << "-nostdlib" << "-ffreestanding" << QStringLiteral("-Wl,--defsym=ORIGIN_ADDRESS=%1").arg(origin)
         << "-T" << fixtures + "/moved.ld" << fixtures + "/moved.c" << "-o" << out;
    // The linker drops relocations from a finished program unless told to keep them, and the
    // loader needs them to find the words to patch. The program linked in place needs none.
    if (keepRelocations)
      args << "-Wl,-q";
    const ToolRun r = run(ARMDEBUG_ARM_GCC, args);
    return r.status == 0 ? QString() : QString::fromLocal8Bit(r.err);
  };
  const QString atZero = dir.filePath("at-zero.elf"), there = dir.filePath("there.elf");
  ASSERT_EQ(build(atZero, "0", true), QString());
  ASSERT_EQ(build(there, originText.toLatin1().constData(), false), QString());

  // The relocation kinds the flags were chosen for are there.
  const ToolRun relocations = run(ARMDEBUG_ARM_READELF, {"-rW", atZero});
  ASSERT_EQ(relocations.status, 0);
  EXPECT_TRUE(relocations.out.contains("R_ARM_ABS32")) << relocations.out.constData();
  EXPECT_TRUE(relocations.out.contains("MOVW_ABS_NC")) << relocations.out.constData();
  EXPECT_TRUE(relocations.out.contains("MOVT_ABS")) << relocations.out.constData();

  // The flat binary starts at the lowest loaded section and fills gaps with zeros; the image built
  // below has the same layout.
  ASSERT_EQ(run(ARMDEBUG_ARM_OBJCOPY, {"-O", "binary", there, dir.filePath("there.bin")}).status, 0);
  const QByteArray expected = readAll(dir.filePath("there.bin"));
  ASSERT_FALSE(expected.isEmpty());

  ARMElfDwarfFiles files;
  ElfDwarfFile *opened = files.open(Path(atZero), true, int32_t(origin), false, false, false);
  ASSERT_NE(opened, nullptr);
  auto *file = dynamic_cast<ARMElfDwarfFile *>(opened);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(uint32_t(file->loadOffset()), origin);
  // The load image: every section at its place from the origin on.
  QByteArray image;
  for (int i = 0; i < file->sections().count(); ++i) {
    const LoadFileSectionInterface *s = file->sections().at(i);
    // Must hold before the subtraction, which is unsigned and would wrap for a section below the
    // origin.
    ASSERT_GE(s->address(), origin);
    const int at = int(s->address() - origin);
    // The image only grows, so sections may come in any order. With origin 0x10000, a section at
    // 0x10040 of 0x20 bytes goes to 0x40 and needs 0x60 bytes. New bytes are set to zero because
    // gaps would otherwise hold undefined values.
    if (image.size() < at + int(s->size()))
      image.resize(at + int(s->size()), '\0');
    std::memcpy(image.data() + at, s->data(), s->size());
  }
  ASSERT_EQ(image.size(), expected.size());
  EXPECT_TRUE(image == expected) << "the moved program differs from the one linked at " << originText.toStdString();

  // Loaded without an offset, so its header and symbols show the addresses the linker chose.
  ARMElfFile reference;
  reference.load(Path(there));
  EXPECT_EQ(file->entryPoint(), reference.header().e_entry);
  // Symbols are moved too, Thumb bits cleared.
  ElfSymbol *moved = file->elfFile()->findSymbol("run");
  ElfSymbol *linked = reference.findSymbol("run");
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(moved->value(), linked->value());
  files.close(opened);
}

// An offset of 0x1FFF00 shows the carry: an address 0x200 becomes 0x200100, whose upper half is
// 0x20, while adding the upper halves alone would give 0x1F.
INSTANTIATE_TEST_SUITE_P(Code, LoadOffsetTest,
                         ::testing::Values("-mcpu=cortex-m3 -mthumb -mpure-code|0x10000",
                                           "-mcpu=cortex-m3 -mthumb -mpure-code|0x1FFF00",
                                           "-march=armv7-a -marm -mfloat-abi=soft|0x10000",
                                           "-march=armv7-a -marm -mfloat-abi=soft|0x1FFF00",
                                           "-march=armv7-a -mthumb -mfloat-abi=soft|0x1FFF00"));

TEST(LoadOffsetTest, WithoutOffsetTheFileLoadsAsLinked)
{
  if (!*ARMDEBUG_ARM_GCC)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  const QString elf = dir.filePath("p.elf");
  ASSERT_EQ(run(ARMDEBUG_ARM_GCC, {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-Wl,--defsym=ORIGIN_ADDRESS=0x8000",
                                   "-T", fixtures + "/moved.ld", fixtures + "/moved.c", "-o", elf})
              .status,
            0);
  ARMElfDwarfFiles files;
  ElfDwarfFile *opened = files.open(Path(elf), false, 0, false, false, true);
  ASSERT_NE(opened, nullptr);
  ASSERT_GT(opened->sections().count(), 0);
  EXPECT_EQ(opened->sections().at(0)->address(), 0x8000u);
  ElfSymbol *start = opened->elfFile()->findSymbol("_start");
  ASSERT_NE(start, nullptr);
  auto *arm = dynamic_cast<ARMElfSymbol *>(start);
  ASSERT_NE(arm, nullptr);
  // The Thumb state is kept apart from the value, so it is still known after bit 0 has been
  // cleared.
  EXPECT_TRUE(arm->isThumb());
  EXPECT_EQ(start->value() & 1, 0u);
  EXPECT_EQ(opened->entryPoint(), opened->elfFile()->header().e_entry);
  files.close(opened);
}

TEST(LoadOffsetTest, ForgedRelocationsPatchNothingOutsideTheImage)
{
  if (!*ARMDEBUG_ARM_GCC)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  const QString elf = dir.filePath("p.elf");
  ASSERT_EQ(run(ARMDEBUG_ARM_GCC, {"-march=armv7-a", "-marm", "-mfloat-abi=soft", "-O2", "-nostdlib", "-Wl,-q",
                                   "-Wl,--defsym=ORIGIN_ADDRESS=0", "-T", fixtures + "/moved.ld",
                                   fixtures + "/moved.c", "-o", elf})
              .status,
            0);
  // Every relocation entry's offset and symbol index forged: the load
  // must neither crash nor read or write outside its copies.
  QByteArray bytes = readAll(elf);
  // The probe reads the untouched file only to find the relocation sections; the forging is done
  // in the copy in bytes.
  ARMElfFile probe;
  probe.load(Path(elf));
  int forged = 0;
  for (int i = 0; i < probe.sectionCount(); ++i) {
    const ElfSection *s = probe.section(i);
    // Section type 9 is SHT_REL: entries of 8 bytes, an offset word and then a word with the type
    // in the low byte and the symbol index above it.
    if (s->header().sh_type != 9)
      continue;
    for (uint32_t at = 0; at + 8 <= s->header().sh_size; at += 8) {
      uint32_t *words = reinterpret_cast<uint32_t *>(bytes.data() + s->header().sh_offset + at);
      words[0] = 0xFFFFFFFCu - at;                  // offsets at the top of the address space
      // The type is kept so that the entry still counts as its own relocation kind. A low byte of
      // 0x02 gives 0xFFFFFF02 here, and 0x00000102 where symbol 1 is put in below.
      words[1] = (words[1] & 0xFF) | (0xFFFFFFu << 8); // symbol index out of range
      // True for every second entry, so that a bad offset is also met together with a usable
      // symbol index.
      if (at % 16 == 0)
        words[1] = (words[1] & 0xFF) | (1u << 8); // some with a valid symbol
      ++forged;
    }
  }
  // Without a forged entry the test would pass without testing anything.
  ASSERT_GT(forged, 0);
  const QString forgedPath = dir.filePath("forged.elf");
  {
    // The inner block closes the file, which flushes it to disk before it is opened for loading.
    QFile f(forgedPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ARMElfDwarfFiles files;
  ElfDwarfFile *opened = files.open(Path(forgedPath), false, 0x4000, false, false, false);
  ASSERT_NE(opened, nullptr);
  EXPECT_GT(opened->sections().count(), 0);
  files.close(opened);
}

} // namespace
