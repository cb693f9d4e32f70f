/*
 * Checks the section, symbol and segment records that an ElfDwarfObjectFileInterface gives for the
 * fixture programs, mostly against what the binutils tools print about the same file. A Summary
 * opens the file and builds the interface on top of it; a test then asks for totals or segments
 * directly, or drains the record list through enumerate. Tool output is cut into fields and
 * collected in maps or sums, so the order of the tool's lines does not matter. Line numbers, type
 * names and segment bounds are written out as literals, so a change to the fixture sources or
 * their link settings needs a matching change here.
 */
#include "ElfDwarfObjectFileInterface.h"

#include "ELFSymbolInformation.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "ElfTestSupport.h"
#include "SectionInformation.h"
#include "SegmentInformation.h"

#include <map>
#include <memory>
#include <set>

using namespace elftest;
using namespace Elf;

namespace
{
const QStringList cFixtures = {"thumb-o0-dwarf5", "thumb-o2-dwarf4", "arm-o0-dwarf2",    "arm-o2-dwarf5",
                               "big-endian-dwarf4", "thumb-o2-at-zero", "clang-thumb-o2", "thumb-o0-segments"};

// The interface is built from the raw pointer while the file stays owned here. Members are
// destroyed in reverse order of declaration, so with file declared first the interface goes away
// before the file it was given. Keep the two in this order.
struct Summary
{
  std::unique_ptr<ElfDwarfFile> file;
  std::unique_ptr<ElfDwarfObjectFileInterface> object;
  explicit Summary(const QString &path) : file(new ElfDwarfFile(Path(path)))
  {
    // The file is opened before the interface is made, so the interface's constructor gets a file
    // that is already open.
    file->open(true, 0, false, false, true);
    object.reset(new ElfDwarfObjectFileInterface(file.get()));
  }
};

// Rewinds first, so the list is complete however far an earlier enumeration went. Each pointer
// from nextSymbol is wrapped at once, which makes the returned vector the owner of the records; a
// null pointer ends the list.
std::vector<std::unique_ptr<SymbolInformation>> enumerate(ObjectFileInterface &object)
{
  std::vector<std::unique_ptr<SymbolInformation>> records;
  object.rewind();
  while (SymbolInformation *s = object.nextSymbol())
    records.emplace_back(s);
  return records;
}

// Code, data and constant sizes from readelf's section table and, for an
// object file, the common symbols of its symbol table.
void referenceSizes(const QString &path, uint32_t &code, uint32_t &data, uint32_t &constant)
{
  // The loops below add to these totals, so the caller may pass uninitialised variables.
  code = data = constant = 0;
  const QString sections = runTool("arm-none-eabi-readelf", {"-S", "-W", path});
  for (const QString &line : sections.split('\n')) {
    // Cutting after the bracket makes "[ 1]" and "[10]" split alike; the blank in the first would
    // otherwise shift the fields by one. For "[ 1] .text PROGBITS 08000000 001000 000123 00 AX 0 0
    // 4" this leaves f[0] = ".text", f[1] the type, f[4] = "000123" the size and f[6] = "AX". A
    // line without brackets is kept whole here and dropped by the check that follows.
    const QString body = line.mid(line.indexOf(']') + 1);
    const QStringList f = body.split(' ', Qt::SkipEmptyParts);
    if (!line.contains('[') || f.size() < 7 || (f[1] != "PROGBITS" && f[1] != "NOBITS"))
      continue;
    const uint32_t size = f[4].toUInt(nullptr, 16);
    // readelf leaves the flags column blank for a section without flags, and then f[6] is already
    // the link number. The digit test tells the two apart.
    const QString flags = f.size() > 7 && !f[6].at(0).isDigit() ? f[6] : QString();
    // The order decides the class and counts a section once: "AX" is code, "WA" is data, and a
    // plain "A" or "AMS" is constant. Sections without A or X, such as debug sections, add
    // nothing.
    if (flags.contains('X'))
      code += size;
    else if (flags.contains('W') && flags.contains('A'))
      data += size;
    else if (flags.contains('A'))
      constant += size;
  }
  const QString symbols = runTool("arm-none-eabi-readelf", {"-s", "-W", path});
  for (const QString &line : symbols.split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    // The seventh column is the section index, and COM marks a common symbol. Such a symbol has no
    // section to be counted in above, so its decimal size in f[2] is added to the data here.
    if (f.size() == 8 && f[6] == "COM")
      data += f[2].toUInt();
  }
}
} // namespace

TEST(ElfDwarfObjectFileInterface, SizesMatchReadelf)
{
  QStringList paths;
  for (const QString &name : cFixtures)
    paths << fixture(name.toUtf8().constData());
  paths << fixture("cpp-thumb-o0") << QString(MORVALEN_ELF_FIXTURES) + "/common-object.o";
  for (const QString &path : paths) {
    SCOPED_TRACE(path.toStdString());
    Summary s(path);
    uint32_t code, data, constant;
    referenceSizes(path, code, data, constant);
    EXPECT_EQ(s.object->codeSize(), code);
    EXPECT_EQ(s.object->dataSize(), data);
    EXPECT_EQ(s.object->constSize(), constant);
    EXPECT_EQ(s.object->path(), path);
  }
  // The object file's tentative definition is counted once, as common data.
  Summary object(QString(MORVALEN_ELF_FIXTURES) + "/common-object.o");
  uint32_t code, data, constant;
  referenceSizes(object.file->path().toString(), code, data, constant);
  EXPECT_GE(object.object->dataSize(), 16u);
}

TEST(ElfDwarfObjectFileInterface, SectionsMatchSizeAndSymbolsMatchNm)
{
  for (const QString &name : cFixtures) {
    const QString path = fixture(name.toUtf8().constData());
    SCOPED_TRACE(path.toStdString());
    Summary s(path);
    const auto records = enumerate(*s.object);

    std::map<QString, std::pair<uint32_t, uint32_t>> sizeSections;
    for (const QString &line : runTool("arm-none-eabi-size", {"-A", path}).split('\n')) {
      const QStringList f = line.split(' ', Qt::SkipEmptyParts);
      // The leading dot keeps out the column heading, which also has three fields. The tool prints
      // name, size and address, while the map holds address before size, hence f[2] ahead of f[1].
      if (f.size() == 3 && f[0].startsWith('.') && !f[0].startsWith(".debug") && f[0] != ".comment" &&
          f[0] != ".ARM.attributes" && f[0] != ".ARM.exidx")  // unwind tables are not image sections
        sizeSections[f[0]] = {f[2].toUInt(), f[1].toUInt()};
    }
    // nm: every address a name has (local names can repeat).
    std::multimap<QString, std::pair<uint32_t, QChar>> nmSymbols;
    for (const QString &line : runTool("arm-none-eabi-nm", {path}).split('\n')) {
      const QStringList f = line.split(' ', Qt::SkipEmptyParts);
      // An undefined symbol has no address in nm's output and so gives two fields; it is left out.
      if (f.size() == 3)
        nmSymbols.insert({f[2], {f[0].toUInt(nullptr, 16), f[1].at(0)}});
    }

    std::map<QString, std::pair<uint32_t, uint32_t>> ourSections;
    std::set<QString> ourSymbols;
    bool sectionsDone = false;
    for (const auto &r : records) {
      if (r->kind() == SymbolInformation::Section) {
        EXPECT_FALSE(sectionsDone) << "sections come before symbols";
        ourSections[r->name()] = {r->address(), r->size()};
        // The end address is inclusive: a section at 0x1000 with size 0x10 ends at 0x100F. An
        // empty section ends where it starts, not one byte before it.
        EXPECT_EQ(r->endAddress(), r->size() ? r->address() + r->size() - 1 : r->address());
        continue;
      }
      sectionsDone = true;
      EXPECT_FALSE(r->name().startsWith('$')) << r->name().toStdString();
      EXPECT_FALSE(r->name().endsWith(".c")) << "file symbols are never listed";
      ourSymbols.insert(r->name());
      auto range = nmSymbols.equal_range(r->name());
      bool found = false;
      // nm shows a Thumb function's address without its mode bit.
      const uint32_t address = r->kind() == SymbolInformation::Function ? r->address() & ~1u : r->address();
      // Two local symbols may share a name, so the address picks the right nm entry. nm writes a
      // local symbol's letter in lower case, which is what isLocal is held against.
      for (auto it = range.first; it != range.second; ++it)
        if (it->second.first == address) {
          found = true;
          EXPECT_EQ(r->isLocal(), it->second.second.isLower()) << r->name().toStdString();
        }
      EXPECT_TRUE(found) << r->name().toStdString() << " at " << r->address();
    }
    EXPECT_EQ(ourSections, sizeSections);
    // The other direction: a text, data, bss or read-only symbol known to nm must have been
    // listed. Without it, a record dropped by the enumeration would go unnoticed.
    for (const auto &[symbol, where] : nmSymbols)
      if (!symbol.startsWith('$') && QString("TtDdBbRr").contains(where.second))
        EXPECT_TRUE(ourSymbols.count(symbol)) << symbol.toStdString();
    // The enumeration restarts from the first section.
    const auto again = enumerate(*s.object);
    ASSERT_EQ(again.size(), records.size());
    EXPECT_EQ(again.front()->name(), records.front()->name());
  }
}

// A symbol nm calls absolute ("A", "a") that is neither code nor data is an
// equate, every other symbol keeps the class of its type; the programs
// linked with segment constants have some of each.
TEST(ElfDwarfObjectFileInterface, AbsoluteSymbolsAreEquatesWhereNmSaysSo)
{
  // Counted over all fixtures together, because one program may have no equates. The check at the
  // end keeps the test from passing without having seen any.
  int equates = 0;
  for (const QString &name : cFixtures) {
    const QString path = fixture(name.toUtf8().constData());
    SCOPED_TRACE(path.toStdString());
    Summary s(path);
    std::multimap<QString, std::pair<uint32_t, QChar>> nmSymbols;
    for (const QString &line : runTool("arm-none-eabi-nm", {path}).split('\n')) {
      const QStringList f = line.split(' ', Qt::SkipEmptyParts);
      if (f.size() == 3)
        nmSymbols.insert({f[2], {f[0].toUInt(nullptr, 16), f[1].at(0)}});
    }
    std::set<QString> listedEquates;
    for (const auto &r : enumerate(*s.object)) {
      if (r->kind() == SymbolInformation::Section)
        continue;
      const uint32_t address = r->kind() == SymbolInformation::Function ? r->address() & ~1u : r->address();
      // Stays a null character if no nm entry has both this name and this address, and the
      // assertion below then stops the test.
      QChar letter;
      auto range = nmSymbols.equal_range(r->name());
      for (auto it = range.first; it != range.second; ++it)
        if (it->second.first == address)
          letter = it->second.second;
      ASSERT_FALSE(letter.isNull()) << r->name().toStdString();
      const bool absolute = letter.toUpper() == 'A';
      // Functions and data objects keep the kind of their symbol type even where nm says absolute,
      // so the equate rule is tested on the remaining symbols.
      if (r->kind() == SymbolInformation::Function || r->kind() == SymbolInformation::DataObject)
        continue;
      EXPECT_EQ(r->kind() == SymbolInformation::Equate, absolute)
        << r->name().toStdString() << " nm " << QString(letter).toStdString() << " kind " << r->kind();
      if (r->kind() == SymbolInformation::Equate) {
        ++equates;
        listedEquates.insert(r->name());
        // An equate has no section.
        EXPECT_TRUE(r->sectionText().isEmpty()) << r->name().toStdString();
      }
    }
    // Every absolute name nm lists is listed as an equate.
    for (const auto &[symbol, where] : nmSymbols)
      if (where.second.toUpper() == 'A' && !symbol.startsWith('$'))
        EXPECT_TRUE(listedEquates.count(symbol)) << symbol.toStdString();
  }
  EXPECT_GT(equates, 0);
}

TEST(ElfDwarfObjectFileInterface, SymbolKinds)
{
  Summary s(fixture("thumb-o0-dwarf5"));
  int kind = 0;
  EXPECT_TRUE(s.object->symbolKind(STT_OBJECT, kind));
  EXPECT_EQ(kind, 4097);
  EXPECT_TRUE(s.object->symbolKind(STT_FUNC, kind));
  EXPECT_EQ(kind, 4101);
  // For section and file symbols the answer is false, and the kind is not looked at. The types in
  // the loop below, neither object nor function, share the kind 4099.
  EXPECT_FALSE(s.object->symbolKind(STT_SECTION, kind));
  EXPECT_FALSE(s.object->symbolKind(STT_FILE, kind));
  for (unsigned type : {0u, 5u, 6u, 13u, 15u}) {
    EXPECT_TRUE(s.object->symbolKind(type, kind));
    EXPECT_EQ(kind, 4099);
  }
}

TEST(ElfDwarfObjectFileInterface, DeclarationDetailsFromDwarf)
{
  for (const char *name : {"thumb-o0-dwarf5", "arm-o0-dwarf2", "thumb-o0-segments"}) {
    SCOPED_TRACE(name);
    Summary s(fixture(name));
    // Indexed by name, so a later record replaces an earlier one with the same name. The names
    // looked up below therefore have to be unique in these fixtures.
    std::map<QString, std::unique_ptr<SymbolInformation>> byName;
    for (auto &r : enumerate(*s.object))
      byName[r->name()] = std::move(r);
    ASSERT_TRUE(byName.count("table"));
    SymbolInformation &table = *byName["table"];
    EXPECT_EQ(table.kind(), 4097);
    EXPECT_EQ(table.sectionText(), ".data");
    EXPECT_FALSE(table.isLocal());
    EXPECT_EQ(table.declarationLine(), 6);
    EXPECT_TRUE(table.declarationFile().endsWith("main.c")) << table.declarationFile().toStdString()
                                                            << " " << table.address();
    EXPECT_EQ(table.typeText(), QString());  // an array type has no name
    SymbolInformation &origin = *byName["origin"];
    EXPECT_EQ(origin.typeText(), "point_t");
    EXPECT_EQ(origin.declarationLine(), 8);
    ASSERT_TRUE(byName.count("counter"));
    EXPECT_TRUE(byName["counter"]->isLocal());
    ASSERT_TRUE(byName.count("main"));
    SymbolInformation &main = *byName["main"];
    EXPECT_EQ(main.kind(), 4101);
    EXPECT_EQ(main.sectionText(), ".text");
    EXPECT_EQ(main.typeText(), "int");
    EXPECT_TRUE(main.declarationFile().endsWith("main.c"));
    EXPECT_GT(main.declarationLine(), 8);
    // Sections carry no declaration.
    ASSERT_TRUE(byName.count(".text"));
    EXPECT_EQ(byName[".text"]->declarationLine(), 0);
    EXPECT_EQ(byName[".text"]->typeText(), QString());
  }
}

TEST(ElfDwarfObjectFileInterface, SegmentsAndLoadImagesFromLinkerSymbols)
{
  Summary s(fixture("thumb-o0-segments"));
  ElfFile *elf = s.file->elfFile();
  std::vector<SegmentInformation> segments;
  ASSERT_TRUE(s.object->segments(segments));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].name, "FLASH");
  EXPECT_EQ(segments[0].start, 0x08000000u);
  EXPECT_EQ(segments[0].size, 0x40000u);
  // The used size is the distance from the segment's start to the linker's end symbol: an end at
  // 0x08000400 gives 0x400 used bytes of the 0x40000.
  EXPECT_EQ(segments[0].used, elf->findSymbol("__FLASH_segment_used_end__")->value() - 0x08000000u);
  EXPECT_EQ(segments[1].name, "RAM");
  EXPECT_EQ(segments[1].start, 0x20000000u);
  EXPECT_EQ(segments[1].size, 0x10000u);
  EXPECT_EQ(segments[1].used, elf->findSymbol("__RAM_segment_used_end__")->value() - 0x20000000u);
  EXPECT_GT(segments[1].used, 0u);

  std::vector<SectionInformation> sections;
  EXPECT_TRUE(s.object->sections(sections));
  const ElfSection *data = elf->sectionByName(".data");
  const uint32_t loadStart = elf->findSymbol("__data_load_start__")->value();
  // The initial values of .data must be stored away from its run address, or the load image entry
  // expected below could not be told from .data itself.
  ASSERT_NE(loadStart, data->header().sh_addr);
  ASSERT_EQ(sections.size(), 4u);  // .rodata has no load symbol
  EXPECT_EQ(sections[0].name, ".text");
  EXPECT_FALSE(sections[0].isData);
  EXPECT_EQ(sections[1].name, ".data");
  EXPECT_EQ(sections[1].address, data->header().sh_addr);
  EXPECT_TRUE(sections[1].isData);
  EXPECT_EQ(sections[2].name, ".data (load image)");
  EXPECT_EQ(sections[2].address, loadStart);
  EXPECT_EQ(sections[2].size, data->header().sh_size);
  EXPECT_EQ(sections[3].name, ".bss");

  // A file without the linker's segment symbols has none.
  Summary plain(fixture("thumb-o0-dwarf5"));
  std::vector<SegmentInformation> none;
  // Without the linker symbols the two calls differ: segments answers false, while sections
  // answers true and leaves the list empty.
  EXPECT_FALSE(plain.object->segments(none));
  std::vector<SectionInformation> noSections;
  EXPECT_TRUE(plain.object->sections(noSections));
  EXPECT_TRUE(noSections.empty());
}
