// An object file's debugging information read with its relocations
// applied: the line of every row objdump decodes, in every code section
// (one per function with -ffunction-sections), for ARM and Thumb code; relocations forged past the section, to a symbol that is not
// there or of an unknown type change nothing.

#include "ElfTestSupport.h"

#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfObjectPlacement.h"
#include "ElfSection.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <tuple>

using namespace elftest;

namespace
{
QString compile(const QTemporaryDir &dir, const QString &name, const QStringList &flags)
{
  const QString object = dir.filePath(name + ".o");
  const QString gcc = QStandardPaths::findExecutable("arm-none-eabi-gcc");
  if (gcc.isEmpty())
    return QString();
  QProcess p;
  p.start(gcc, QStringList(flags) << "-g" << "-c" << "-o" << object << QString(MORVALEN_TEST_DATA) + "/fixtures/main.c");
  if (!p.waitForFinished(120000) || p.exitCode() != 0)
    return QString();
  return object;
}

struct Relocation
{
  uint32_t entry;   // file offset of the 8-byte entry
  uint32_t offset;  // its place in the target section
  uint32_t symbol;
  uint32_t type;
};

// The entries of the relocation section that targets the named section.
std::vector<Relocation> relocationsOf(const ElfFile &elf, const QString &name, const ElfSection *&relocations)
{
  std::vector<Relocation> list;
  relocations = nullptr;
  const ElfSection *target = elf.sectionByName(name);
  for (int i = 0; target && i < elf.sectionCount(); ++i)
    if (const ElfSection *s = elf.section(i); s && s->header().sh_type == 9 && int(s->header().sh_info) == target->index())
      relocations = s;
  if (!relocations)
    return list;
  for (uint32_t e = 0; e + 8 <= relocations->contentSize(); e += 8) {
    const uint32_t info = elf.read32(relocations->contents() + e + 4);
    list.push_back({relocations->header().sh_offset + e, elf.read32(relocations->contents() + e), info >> 8, info & 0xff});
  }
  return list;
}
} // namespace

// objdump --dwarf=decodedline of an object: its line sequences in the
// order of the program, each a list of rows (address, line, statement).
struct Row
{
  uint32_t address;
  int line;
  bool statement;
};
std::vector<std::vector<Row>> decodedSequences(const QString &object)
{
  std::vector<std::vector<Row>> sequences(1);
  static const QRegularExpression row(QStringLiteral("^\\S+\\s+(\\d+)\\s+(0x[0-9a-f]+|0)(\\s+\\d+)?(\\s+x)?\\s*$"));
  static const QRegularExpression end(QStringLiteral("^\\S+\\s+-\\s+(0x[0-9a-f]+|0)"));
  for (const QString &text : runTool("arm-none-eabi-objdump", {"--dwarf=decodedline", object}).split('\n')) {
    QRegularExpressionMatch m;
    if ((m = row.match(text)).hasMatch())
      sequences.back().push_back({m.captured(2).toUInt(nullptr, 0), m.captured(1).toInt(), !m.captured(4).isEmpty()});
    else if (end.match(text).hasMatch())
      sequences.emplace_back();
  }
  sequences.pop_back();
  return sequences;
}

TEST(ObjectRelocation, EachRowObjdumpDecodesIsWhereTheRelocatedLineTablePlacesIt)
{
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct
  {
    const char *name;
    QStringList flags;
  } cases[] = {
    {"thumb-sections", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-ffunction-sections"}},
    {"thumb", {"-mcpu=cortex-m3", "-mthumb", "-O0"}},
    {"arm-sections", {"-mcpu=arm7tdmi", "-marm", "-O2", "-ffunction-sections", "-gdwarf-4"}},
    {"arm", {"-mcpu=arm7tdmi", "-marm", "-O1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString object = compile(dir, c.name, c.flags);
    ASSERT_FALSE(object.isEmpty());
    ElfFile elf;
    elf.load(object);
    DwarfInformation dwarf(elf.isBigEndian());
    dwarf.load(elf, 0, false, false, true);
    const std::vector<uint32_t> placed = ElfObjectPlacement::sectionAddresses(elf);
    const ElfSection *symtab = elf.sectionByName(".symtab");
    ASSERT_NE(symtab, nullptr);

    // Each sequence starts with the address its relocation against a code
    // section's symbol gives: those relocations in the order of their places.
    const ElfSection *relocationSection = nullptr;
    std::vector<Relocation> relocations = relocationsOf(elf, ".debug_line", relocationSection);
    std::vector<int> sectionOfSequence;
    std::sort(relocations.begin(), relocations.end(), [](const Relocation &a, const Relocation &b) { return a.offset < b.offset; });
    for (const Relocation &r : relocations) {
      const uint16_t shndx = elf.read16(symtab->contents() + r.symbol * 16 + 14);
      if (const ElfSection *s = elf.section(shndx); s && (s->header().sh_flags & 0x4))
        sectionOfSequence.push_back(shndx);
    }
    const auto sequences = decodedSequences(object);
    ASSERT_EQ(sequences.size(), sectionOfSequence.size());
    if (c.flags.contains("-ffunction-sections"))
      EXPECT_GE(std::set<int>(sectionOfSequence.begin(), sectionOfSequence.end()).size(), 3u);

    size_t compared = 0;
    for (size_t q = 0; q < sequences.size(); ++q) {
      const std::vector<Row> &rows = sequences[q];
      for (size_t i = 0; i < rows.size(); ++i) {
        // A row at the section's end covers no code (the next section's
        // code follows there).
        if ((i + 1 < rows.size() && rows[i + 1].address == rows[i].address) ||
            rows[i].address >= elf.section(sectionOfSequence[q])->header().sh_size)
          continue;
        // Of the rows at one address, the last statement row tells the
        // line (the last row when none is a statement).
        int expected = rows[i].line;
        for (size_t j = i + 1; j-- > 0 && rows[j].address == rows[i].address;)
          if (rows[j].statement) {
            expected = rows[j].line;
            break;
          }
        Path file;
        int32_t found = 0;
        const uint32_t address = placed[size_t(sectionOfSequence[q])] + rows[i].address;
        EXPECT_TRUE(dwarf.sourceMap.rowLineAt(address, file, found) && found == expected)
            << elf.section(sectionOfSequence[q])->name().toStdString() << "+0x" << std::hex << rows[i].address
            << std::dec << ": line " << expected << " in objdump's rows, read " << found;
        ++compared;
      }
    }
    EXPECT_GE(compared, 10u);
  }
}

TEST(ObjectRelocation, ForgedRelocationsAreSkippedAndChangeNothing)
{
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString object = compile(dir, "forged", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-ffunction-sections"});
  ASSERT_FALSE(object.isEmpty());
  ElfFile good;
  good.load(object);
  const std::vector<uint32_t> placed = ElfObjectPlacement::sectionAddresses(good);
  const ElfSection *line = good.sectionByName(".debug_line");
  ASSERT_NE(line, nullptr);
  const ElfSection *relocationSection = nullptr;
  const std::vector<Relocation> relocations = relocationsOf(good, ".debug_line", relocationSection);
  std::vector<unsigned char> relocated;
  ASSERT_TRUE(ElfObjectPlacement::relocatedContents(good, line->index(), relocated, true));
  ASSERT_EQ(relocated.size(), line->contentSize());

  // Three relocations against sections placed above 0: each moves its word.
  std::vector<Relocation> moving;
  const ElfSection *symtab = good.sectionByName(".symtab");
  ASSERT_NE(symtab, nullptr);
  for (const Relocation &r : relocations) {
    const uint16_t shndx = good.read16(symtab->contents() + r.symbol * 16 + 14);
    if (r.type == 2 && shndx < placed.size() && placed[shndx] != 0)
      moving.push_back(r);
  }
  ASSERT_GE(moving.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NE(good.read32(relocated.data() + moving[i].offset), good.read32(line->contents() + moving[i].offset));

  // The same file with those three entries forged: a place past the
  // section, a symbol index past the table, a type no reader knows.
  QByteArray bytes = readFile(object);
  const uint32_t forgedValues[3][2] = {
    {line->contentSize() - 2, moving[1].symbol << 8 | 2},
    {moving[1].offset, 0xFFFFFFu << 8 | 2},
    {moving[2].offset, moving[2].symbol << 8 | 0x7F},
  };
  for (size_t i = 0; i < 3; ++i) {
    auto *at = reinterpret_cast<unsigned char *>(bytes.data()) + moving[i].entry;
    good.write32(at, forgedValues[i][0]);
    good.write32(at + 4, forgedValues[i][1]);
  }
  const QString forgedPath = dir.filePath("forged-edited.o");
  {
    QFile f(forgedPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  ElfFile forged;
  forged.load(forgedPath);
  const ElfSection *forgedLine = forged.sectionByName(".debug_line");
  ASSERT_NE(forgedLine, nullptr);
  std::vector<unsigned char> forgedRelocated;
  ASSERT_TRUE(ElfObjectPlacement::relocatedContents(forged, forgedLine->index(), forgedRelocated, true));
  ASSERT_EQ(forgedRelocated.size(), relocated.size());
  // The three words stay as stored; everything else is relocated as before.
  std::vector<unsigned char> expected = relocated;
  for (size_t i = 0; i < 3; ++i)
    std::copy(line->contents() + moving[i].offset, line->contents() + moving[i].offset + 4,
              expected.begin() + moving[i].offset);
  EXPECT_TRUE(forgedRelocated == expected);
  // The whole debugging information of the forged file reads too.
  DwarfInformation dwarf(forged.isBigEndian());
  dwarf.load(forged, 0, false, false, true);
  EXPECT_FALSE(dwarf.compilationUnits().empty());
}
