// Truncated and corrupted files: every reader ends in an error or in partial
// data, never in a crash, a read outside the file or a hang (the tests run
// under AddressSanitizer).

#include "ElfTestSupport.h"

#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "HException.h"

#include <cstring>
#include <random>

using namespace elftest;

namespace
{
// Reads everything a debugger session reads; dumps too when asked.
// Returns false when the ELF model refused the bytes.
bool exercise(const QByteArray &bytes, bool dump, std::string *error = nullptr)
{
  std::unique_ptr<unsigned char[]> image(new unsigned char[size_t(bytes.size()) + 1]);
  std::memcpy(image.get(), bytes.constData(), size_t(bytes.size()));
  ElfFile elf;
  try {
    elf.setImage(std::move(image), uint32_t(bytes.size()));
  } catch (const HException &e) {
    if (error)
      *error = e.message;
    return false;
  }
  DwarfInformation dwarf(elf.isBigEndian());
  dwarf.load(elf);
  for (DwarfCompilationUnit *u : dwarf.compilationUnits()) {
    for (DwarfDebuggingInformationEntry *e : u->allEntries()) {
      e->name();
      e->highPc();
      e->staticAddress();
      e->enclosingStructure();
      e->stripQualifier(dwarf);
      DwarfAttribute a;
      e->attribute(Dwarf::DW_AT_frame_base, true, a);
      DwarfDeclarationDetails details;
      e->declarationDetails(details);
    }
    u->sourceFiles();
    u->typeByName("point");
  }
  dwarf.typeByName("std::point_t");
  dwarf.macroValueAt("BUFFER_SIZE", QString(MORVALEN_TEST_DATA) + "/fixtures/main.c");
  for (const ElfSymbol *s : elf.symbolsByAddress()) {
    dwarf.functionAt(s->value() & ~1u);
    dwarf.variableAt(s->value());
    dwarf.frames.rulesForAddress(s->value() & ~1u);
    dwarf.frames.rulesForAddress((s->value() & ~1u) + 6);
  }
  if (dump) {
    FILE *null = fopen("/dev/null", "w");
    elf.dump(null);
    dwarf.dump(null);
    dwarf.locationLists.dump(null);
    fclose(null);
  }
  return true;
}

QByteArray withSectionSize(QByteArray bytes, const ElfFile &elf, const ElfSection *s, uint32_t size)
{
  const uint32_t at = elf.header().e_shoff + uint32_t(s->index()) * 40 + 20;
  for (int i = 0; i < 4; ++i)
    bytes[int(at) + (elf.isBigEndian() ? 3 - i : i)] = char(size >> (8 * i));
  return bytes;
}
}

TEST(ElfDwarfCorruption, EveryTruncationOfTheFile)
{
  const QByteArray bytes = readFile(fixture("thumb-o0-dwarf5"));
  ASSERT_FALSE(bytes.isEmpty());
  int refused = 0;
  testing::internal::CaptureStdout();
  for (int n = 0; n < bytes.size(); ++n) {
    std::string error;
    if (!exercise(bytes.left(n), n % 64 == 0, &error)) {
      ++refused;
      EXPECT_TRUE(error.rfind("invalid ELF file: ", 0) == 0 || error.rfind("truncated ELF file: ", 0) == 0) << error;
    }
  }
  testing::internal::GetCapturedStdout();
  // The section headers sit at the end of the file: every cut loses them.
  EXPECT_EQ(refused, bytes.size());
  EXPECT_TRUE(exercise(bytes, true));
}

TEST(ElfDwarfCorruption, EveryTruncationOfEachDebugSection)
{
  testing::internal::CaptureStdout();
  for (const char *name : {"thumb-o0-dwarf5", "arm-o0-dwarf2", "big-endian-dwarf4", "arm-o2-macros4"}) {
    const QByteArray bytes = readFile(fixture(name));
    ElfFile elf;
    elf.load(fixture(name));
    int cuts = 0;
    for (int i = 0; i < elf.sectionCount(); ++i) {
      const ElfSection *s = elf.section(i);
      if (!s->name().startsWith(".debug_"))
        continue;
      const uint32_t size = s->header().sh_size;
      // Every cut of the small sections; of the string sections (large and
      // read only through checked lookups) every 7th.
      const uint32_t step = s->name() == ".debug_str" || s->name() == ".debug_macro" ? 7 : 1;
      for (uint32_t n = 0; n < size; n += step, ++cuts)
        ASSERT_TRUE(exercise(withSectionSize(bytes, elf, s, n), n % 97 == 0)) << name << " " << s->name().toStdString() << " " << n;
    }
    EXPECT_GT(cuts, 1000) << name;
  }
  testing::internal::GetCapturedStdout();
}

TEST(ElfDwarfCorruption, RandomMutations)
{
  // MORVALEN_FUZZ_ROUNDS and MORVALEN_FUZZ_SEED widen a run by hand.
  const int rounds = qEnvironmentVariableIsSet("MORVALEN_FUZZ_ROUNDS") ? qEnvironmentVariableIntValue("MORVALEN_FUZZ_ROUNDS") : 800;
  std::mt19937 random(qEnvironmentVariableIsSet("MORVALEN_FUZZ_SEED") ? uint32_t(qEnvironmentVariableIntValue("MORVALEN_FUZZ_SEED")) : 20261221u);
  testing::internal::CaptureStdout();
  for (const char *name : {"thumb-o0-macros5", "arm-o2-dwarf5", "thumb-o2-dwarf4", "cpp-thumb-o0"}) {
    const QByteArray bytes = readFile(fixture(name));
    ElfFile elf;
    elf.load(fixture(name));
    // Ranges of the debugging sections, where a mutation reaches the DWARF
    // readers rather than being refused by the ELF checks.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (int i = 0; i < elf.sectionCount(); ++i)
      if (elf.section(i)->name().startsWith(".debug_") && elf.section(i)->header().sh_size)
        ranges.emplace_back(elf.section(i)->header().sh_offset, elf.section(i)->header().sh_size);
    ASSERT_FALSE(ranges.empty());
    int loaded = 0;
    for (int round = 0; round < rounds; ++round) {
      QByteArray m = bytes;
      const int changes = 1 + int(random() % 6);
      for (int k = 0; k < changes; ++k) {
        uint32_t at;
        const uint32_t where = random() % 8;
        if (where == 0) {
          at = random() % uint32_t(m.size());
        } else if (where == 1) {
          // The ELF header, the program headers or the section headers.
          const uint32_t tables = uint32_t(elf.header().e_shnum) * 40;
          const uint32_t pick = random() % (52 + 64 + tables);
          at = pick < 116 ? pick : elf.header().e_shoff + (pick - 116);
        } else {
          const auto &r = ranges[random() % ranges.size()];
          at = r.first + random() % r.second;
        }
        switch (random() % 3) {
        case 0: m[int(at)] = char(m[int(at)] ^ (1 << (random() % 8))); break;
        case 1: m[int(at)] = char(random()); break;
        default: m[int(at)] = char(random() % 2 ? 0xFF : 0x00); break;
        }
      }
      loaded += exercise(m, round % 16 == 0) ? 1 : 0;
    }
    EXPECT_GT(loaded, rounds / 2) << name;
  }
  testing::internal::GetCapturedStdout();
}
