/*
 * Tests the ELF model from loading to saving, with the binutils programs as the reference for
 * headers, sections, segments, symbols and memory contents. The parameterised tests run the same
 * comparisons on a list of fixtures; the others target single rules such as byte order, refused
 * files, failed saves, lookups at the edges, dump texts and LEB128 numbers. Input comes from a
 * fixture on disk, from a changed copy handed over in memory, or from a borrowed buffer. Sections,
 * segments, symbols and the pointers from readMemory are reached through the loaded file, so the
 * tests keep that file alive while they use them.
 */
#include "ElfTestSupport.h"

#include "ElfDumps.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "ElfSymbol.h"
#include "HException.h"

#include <QRegularExpression>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <map>
#include <memory>

using namespace elftest;

namespace
{
// The second constructor argument controls demangling: with true, as here, C++ symbols are listed
// under their readable names, and with false under their _Z names.
std::unique_ptr<ElfFile> loadFixture(const char *name)
{
  auto file = std::make_unique<ElfFile>(true, true);
  file->load(fixture(name));
  return file;
}

// A fixture's bytes with a change applied, handed to the model in memory.
template <typename Patch>
std::unique_ptr<ElfFile> patchedFixture(const char *name, Patch patch)
{
  QByteArray bytes = readFile(fixture(name));
  patch(bytes);
  // setImage takes over this buffer through the moved unique_ptr, so the model does not depend on
  // the local byte array. No file name is involved, and the model's path stays empty.
  std::unique_ptr<unsigned char[]> image(new unsigned char[size_t(bytes.size())]);
  std::memcpy(image.get(), bytes.constData(), size_t(bytes.size()));
  auto file = std::make_unique<ElfFile>(true, true);
  file->setImage(std::move(image), uint32_t(bytes.size()));
  return file;
}

// Reads four bytes in the given order without relying on the host's: 11 22 33 44 gives 0x11223344
// as big-endian and 0x44332211 as little-endian. The offset is not checked, so the caller must
// keep at + 3 inside the array.
uint32_t word(const QByteArray &b, int at, bool big)
{
  const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
  return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
             : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

// Takes the value's bytes from the lowest up and stores them forwards or backwards: 0xCAFEF00D
// becomes 0D F0 FE CA in a little-endian file and CA FE F0 0D in a big-endian one.
void putWord(QByteArray &b, int at, uint32_t v, bool big)
{
  for (int i = 0; i < 4; ++i)
    b[at + (big ? 3 - i : i)] = char(v >> (8 * i));
}

uint32_t hex(const QString &text)
{
  return text.toUInt(nullptr, 16);
}

// A 32-bit symbol table entry has 16 bytes, so a symbol located 48 bytes into .symtab has index 3.
// The symbol must belong to the given file, since the two pointers are subtracted.
int symbolIndex(const ElfFile &file, const ElfSymbol *symbol)
{
  const ElfSection *symtab = file.sectionByName(".symtab");
  return int((symbol->location() - symtab->contents()) / 16);
}

// Turns the outcome into text that can be compared. The text for no exception lets a test expect
// success in the same way, and exceptions of other types pass through.
std::string expectThrows(const std::function<void()> &f)
{
  try {
    f();
  } catch (const HException &e) {
    return e.message;
  }
  return "(nothing thrown)";
}
}

class ElfFixtureTest : public testing::TestWithParam<const char *>
{
};

INSTANTIATE_TEST_SUITE_P(AllFixtures, ElfFixtureTest,
                         testing::Values("thumb-o0-dwarf5", "thumb-o2-dwarf4", "arm-o0-dwarf2", "arm-o2-dwarf5",
                                         "thumb-o0-macros5", "arm-o2-macros4", "big-endian-dwarf4", "cpp-thumb-o0"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           // Test names may hold letters, digits and underscores, so
                           // "thumb-o0-dwarf5" becomes "thumb_o0_dwarf5".
                           std::string n = info.param;
                           for (char &c : n)
                             if (c == '-')
                               c = '_';
                           return n;
                         });

TEST_P(ElfFixtureTest, HeaderMatchesReadelf)
{
  auto file = loadFixture(GetParam());
  const QString text = runTool("arm-none-eabi-readelf", {"-h", fixture(GetParam())});
  // Returns the trimmed text after a label, or an empty string if the label is not found. The
  // label is escaped because it becomes part of a regular expression.
  auto field = [&](const char *label) {
    QRegularExpression re(QString("^\\s*%1:\\s*(.*)$").arg(QRegularExpression::escape(label)),
                          QRegularExpression::MultilineOption);
    return re.match(text).captured(1).trimmed();
  };
  const Elf32Header &h = file->header();
  EXPECT_EQ(hex(field("Entry point address").mid(2)), h.e_entry);
  EXPECT_EQ(field("Number of section headers").toUInt(), h.e_shnum);
  EXPECT_EQ(field("Number of program headers").toUInt(), h.e_phnum);
  EXPECT_EQ(field("Section header string table index").toUInt(), h.e_shstrndx);
  // readelf adds words after the number, as in "52 (bytes into file)", so the part before the
  // first blank is taken. The flags line is cut at its first comma for the same reason, and mid(2)
  // drops the "0x".
  EXPECT_EQ(field("Start of section headers").section(' ', 0, 0).toUInt(), h.e_shoff);
  EXPECT_EQ(hex(field("Flags").section(',', 0, 0).mid(2)), h.e_flags);
  EXPECT_EQ(field("Data").contains("big endian"), file->isBigEndian());
  EXPECT_EQ(h.e_type, 2u);
  EXPECT_EQ(h.e_machine, 40u);
  EXPECT_EQ(file->path(), fixture(GetParam()));
}

TEST_P(ElfFixtureTest, SectionsMatchReadelf)
{
  auto file = loadFixture(GetParam());
  const QString text = runTool("arm-none-eabi-readelf", {"-S", "-W", fixture(GetParam())});
  // The name is optional because section 0 has none; its row then matches with the type directly
  // after the index. The flags may be empty too.
  QRegularExpression re("^\\s*\\[\\s*(\\d+)\\]\\s+(?:(\\S+)\\s+)?(\\S+)\\s+([0-9a-f]{8})\\s+([0-9a-f]{6,})\\s+"
                        "([0-9a-f]{6,})\\s+([0-9a-f]{2})\\s+([A-Za-z]*)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*$",
                        QRegularExpression::MultilineOption);
  // A type that is not in this table stops the test with a message, so a fixture with a new
  // section type needs a new entry here.
  const std::map<QString, uint32_t> types = {{"NULL", 0}, {"PROGBITS", 1}, {"SYMTAB", 2}, {"STRTAB", 3},
                                              {"NOBITS", 8}, {"ARM_ATTRIBUTES", 0x70000003}};
  int rows = 0;
  for (auto it = re.globalMatch(text); it.hasNext(); ++rows) {
    const auto m = it.next();
    const int index = m.captured(1).toInt();
    const ElfSection *s = file->section(index);
    ASSERT_NE(s, nullptr) << index;
    const Elf32SectionHeader &h = s->header();
    SCOPED_TRACE(m.captured(0).toStdString());
    EXPECT_EQ(s->name(), m.captured(2));
    ASSERT_TRUE(types.count(m.captured(3))) << "type missing from the test's table";
    EXPECT_EQ(h.sh_type, types.at(m.captured(3)));
    EXPECT_EQ(h.sh_addr, hex(m.captured(4)));
    EXPECT_EQ(h.sh_offset, hex(m.captured(5)));
    EXPECT_EQ(h.sh_size, hex(m.captured(6)));
    EXPECT_EQ(h.sh_entsize, hex(m.captured(7)));
    const QString flags = m.captured(8);
    // Builds the flag word from readelf's letters: "WA" gives 3, "AX" gives 6 and "AMS" gives
    // 0x32.
    uint32_t bits = (flags.contains('W') ? 1 : 0) | (flags.contains('A') ? 2 : 0) | (flags.contains('X') ? 4 : 0) |
                    (flags.contains('M') ? 0x10 : 0) | (flags.contains('S') ? 0x20 : 0);
    EXPECT_EQ(h.sh_flags, bits);
    EXPECT_EQ(h.sh_link, m.captured(9).toUInt());
    EXPECT_EQ(h.sh_info, m.captured(10).toUInt());
    EXPECT_EQ(h.sh_addralign, m.captured(11).toUInt());
    if (!s->name().isEmpty()) {
      // Expecting the very same section holds as long as names are unique in the fixture, because
      // a lookup by a repeated name gives the last section that has it.
      EXPECT_EQ(file->sectionByName(s->name()), s);
    }
    // A NOBITS section takes up memory but has no bytes in the file, so it has no contents even
    // though its header carries an offset. For the others the contents must point into the image,
    // not to a copy.
    if (h.sh_type == Elf::SHT_NOBITS) {
      EXPECT_EQ(s->contents(), nullptr);
    } else if (h.sh_size) {
      EXPECT_EQ(s->contents(), file->image() + h.sh_offset);
    }
  }
  // The row count shows that the expression matched every section, which a silent mismatch would
  // otherwise hide.
  EXPECT_EQ(rows, file->sectionCount());
  EXPECT_EQ(file->section(-1), nullptr);
  EXPECT_EQ(file->section(file->sectionCount()), nullptr);
}

TEST_P(ElfFixtureTest, SegmentsMatchReadelf)
{
  auto file = loadFixture(GetParam());
  const QString text = runTool("arm-none-eabi-readelf", {"-l", "-W", fixture(GetParam())});
  QRegularExpression re("^\\s*(LOAD|ARM_EXIDX|NOTE)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)"
                        "\\s+0x([0-9a-f]+)\\s+([RWE ]+?)\\s+0x([0-9a-f]+)\\s*$",
                        QRegularExpression::MultilineOption);
  // Rows and segments are paired by position, so readelf's order must be the order of the program
  // headers.
  size_t index = 0;
  for (auto it = re.globalMatch(text); it.hasNext(); ++index) {
    const auto m = it.next();
    ASSERT_LT(index, file->segments().size());
    const Elf32ProgramHeader &h = file->segments()[index]->header();
    // The type is checked for LOAD rows; for another row the value is compared with itself and the
    // check has no effect.
    EXPECT_EQ(h.p_type, m.captured(1) == "LOAD" ? 1u : h.p_type);
    EXPECT_EQ(h.p_offset, hex(m.captured(2)));
    EXPECT_EQ(h.p_vaddr, hex(m.captured(3)));
    EXPECT_EQ(h.p_paddr, hex(m.captured(4)));
    EXPECT_EQ(h.p_filesz, hex(m.captured(5)));
    EXPECT_EQ(h.p_memsz, hex(m.captured(6)));
    const QString flags = m.captured(7);
    EXPECT_EQ(h.p_flags, uint32_t((flags.contains('R') ? 4 : 0) | (flags.contains('W') ? 2 : 0) | (flags.contains('E') ? 1 : 0)));
    EXPECT_EQ(h.p_align, hex(m.captured(8)));
    // Every address inside the segment's memory finds it.
    if (h.p_type == Elf::PT_LOAD && h.p_filesz) {
      // The two lookups have different limits. The address lookup covers p_memsz, including a
      // zero-filled tail, while the offset lookup goes up to the last byte stored in the file.
      EXPECT_EQ(file->segmentContaining(h.p_vaddr + h.p_memsz - 1), file->segments()[index]);
      EXPECT_EQ(file->segmentAtOffset(h.p_offset + h.p_filesz - 1), file->segments()[index]);
    }
  }
  EXPECT_EQ(index, file->segments().size());
}

TEST_P(ElfFixtureTest, SymbolsMatchReadelf)
{
  auto file = loadFixture(GetParam());
  const bool cpp = QString(GetParam()).startsWith("cpp");
  const QString text = runTool("arm-none-eabi-readelf", {"-s", "-W", fixture(GetParam())});
  QRegularExpression re("^\\s*(\\d+):\\s+([0-9a-f]{8})\\s+(\\d+|0x[0-9a-f]+)\\s+(\\w+)\\s+(\\w+)\\s+(\\w+)\\s+(\\w+)\\s?(.*)$",
                        QRegularExpression::MultilineOption);
  // The model keeps named symbols and the rest in separate lists. Both are merged here under their
  // table index, and the comparison of rows with the map's size at the end proves that no entry
  // was lost.
  std::map<int, const ElfSymbol *> byIndex;
  for (const ElfSymbol *s : file->symbolsByName())
    byIndex[symbolIndex(*file, s)] = s;
  for (const ElfSymbol *s : file->otherSymbols())
    byIndex[symbolIndex(*file, s)] = s;
  int rows = 0;
  for (auto it = re.globalMatch(text); it.hasNext(); ++rows) {
    const auto m = it.next();
    SCOPED_TRACE(m.captured(0).toStdString());
    const int index = m.captured(1).toInt();
    ASSERT_TRUE(byIndex.count(index));
    const ElfSymbol *s = byIndex[index];
    EXPECT_EQ(s->value(), hex(m.captured(2)));
    // readelf may print a size in decimal or, with a 0x prefix, in hexadecimal; both are accepted.
    EXPECT_EQ(s->entry().st_size, m.captured(3).startsWith("0x") ? hex(m.captured(3).mid(2)) : m.captured(3).toUInt());
    const QString ndx = m.captured(7);
    // The words stand for reserved section indexes: undefined is 0, absolute 0xFFF1 and common
    // 0xFFF2. Other texts are ordinary section numbers.
    const uint32_t shndx = ndx == "UND" ? 0u : ndx == "ABS" ? 0xFFF1u : ndx == "COM" ? 0xFFF2u : ndx.toUInt();
    EXPECT_EQ(s->entry().st_shndx, shndx);
    const QString type = m.captured(4);
    EXPECT_EQ(s->type(), type == "NOTYPE" ? 0u : type == "OBJECT" ? 1u : type == "FUNC" ? 2u : type == "SECTION" ? 3u : 4u);
    // readelf may show the section's name for a section symbol, although the symbol itself has
    // none, so an empty name is expected.
    const QString name = type == "SECTION" ? QString() : m.captured(8);
    // The C++ fixture is loaded with demangling, while readelf prints the mangled names, so the
    // texts are not compared there.
    if (!cpp) {
      EXPECT_EQ(s->name(), name);
    }
    const bool other = name.isEmpty() || name.startsWith('$');
    if (other) {
      EXPECT_EQ(file->findSymbol(name), nullptr);
    } else {
      // Another symbol may have the same name, so the found one is compared by name and not by
      // pointer.
      const ElfSymbol *found = file->findSymbol(s->name());
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name(), s->name());
      const bool inAddressOrder = std::find(file->symbolsByAddress().begin(), file->symbolsByAddress().end(), s) !=
                                  file->symbolsByAddress().end();
      // Absolute and common symbols have no place in the address order, since their values are not
      // addresses within a section. Undefined ones are in it.
      EXPECT_EQ(inAddressOrder, ndx != "ABS" && ndx != "COM");
      if (inAddressOrder) {
        // Several symbols can share an address, and any one of them is a correct answer; hence the
        // values are compared.
        EXPECT_EQ(file->symbolAt(s->value())->value(), s->value());
      }
    }
  }
  EXPECT_EQ(size_t(rows), byIndex.size());
  EXPECT_TRUE(std::is_sorted(file->symbolsByName().begin(), file->symbolsByName().end(),
                             [](const ElfSymbol *a, const ElfSymbol *b) { return a->name() < b->name(); }));
}

TEST_P(ElfFixtureTest, ReadMemoryMatchesObjcopyImage)
{
  auto file = loadFixture(GetParam());
  const QString binary = tempPath((std::string(GetParam()) + ".bin").c_str());
  runTool("arm-none-eabi-objcopy", {"-O", "binary", fixture(GetParam()), binary});
  const QByteArray expected = readFile(binary);
  ASSERT_FALSE(expected.isEmpty());
  // objcopy starts its binary at the lowest load address that has file bytes. Segments without
  // file bytes must not lower the base.
  uint32_t base = 0xFFFFFFFFu;
  for (const ElfSegment *s : file->segments())
    if (s->header().p_type == Elf::PT_LOAD && s->header().p_filesz)
      base = std::min(base, s->header().p_paddr);
  // Filled with 0xAB so that a byte readMemory leaves unwritten shows up in the comparison. The
  // last argument of the call, 0, is the filler for gaps and agrees with the zeros objcopy puts
  // there.
  std::vector<unsigned char> image(size_t(expected.size()), 0xAB);
  ASSERT_EQ(file->readMemory(base, uint32_t(expected.size()), false, image.data(), 0), image.data());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(image.data()), int(image.size())), expected);

  // Without a destination: the pointer into the image of each section that
  // lies in one segment.
  const ElfSection *text = file->sectionByName(".text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(file->readMemory(text->header().sh_addr, text->header().sh_size, true), text->contents());
}

TEST_P(ElfFixtureTest, SaveGivesTheSameBytesAndKeepsPatches)
{
  auto file = loadFixture(GetParam());
  const QByteArray original = readFile(fixture(GetParam()));
  const QString copy = tempPath((std::string(GetParam()) + ".copy.elf").c_str());
  file->save(copy);
  EXPECT_EQ(readFile(copy), original);

  // Patch the entry word of .data through the program image and save again.
  const ElfSection *data = file->sectionByName(".data");
  ASSERT_NE(data, nullptr);
  const ElfSegment *segment = file->segmentAtOffset(data->header().sh_offset);
  ASSERT_NE(segment, nullptr);
  // Moves the section's run address to its load address. With sh_addr and p_vaddr at 0x20000000
  // and p_paddr at 0x08000400 the result is 0x08000400, which is what readMemory expects when its
  // third argument is false.
  const uint32_t lma = data->header().sh_addr + segment->header().p_paddr - segment->header().p_vaddr;
  unsigned char *at = file->readMemory(lma, 4, false);
  ASSERT_EQ(at, data->contents());
  // The pointer leads into the model's own image, so writing through it changes what the next save
  // puts out. write32 stores in the file's byte order, and putWord below repeats that on the
  // expected bytes.
  file->write32(at, 0xCAFEF00Du);
  file->save(copy);
  QByteArray expected = original;
  putWord(expected, int(data->header().sh_offset), 0xCAFEF00Du, file->isBigEndian());
  EXPECT_EQ(readFile(copy), expected);

  ElfFile reloaded;
  reloaded.load(copy);
  // Reads the word back by its run address, so the change is confirmed through the other address
  // space as well.
  EXPECT_EQ(reloaded.read32(reloaded.readMemory(data->header().sh_addr, 4, true)), 0xCAFEF00Du);
  EXPECT_EQ(reloaded.symbolsByName().size(), file->symbolsByName().size());
}

// A borrowed image without symbol objects: the same sections, read in
// place, found by the same names; no symbols; the caller's bytes are left
// to the caller (a free of them would be caught by the address checker).
// A bad symbol name fails the load either way, with the same message.
TEST_P(ElfFixtureTest, BorrowedImageWithoutSymbolObjectsReadsTheSame)
{
  auto owned = loadFixture(GetParam());
  QByteArray bytes = readFile(fixture(GetParam()));
  // The view reads straight from this array, which has to outlive it and must not be reallocated.
  // The later putWord writes in place, as the array is not shared, so base stays valid for the
  // second half of the test.
  auto *base = reinterpret_cast<unsigned char *>(bytes.data());
  {
    ElfFile view(true, false);
    // Set before the image is handed over, because loading is when symbol objects would be made.
    view.setSymbolObjects(false);
    view.setImageView(base, uint32_t(bytes.size()), Path("view.elf"));
    EXPECT_EQ(view.image(), base);
    EXPECT_EQ(view.header().e_shnum, owned->header().e_shnum);
    ASSERT_EQ(view.sectionCount(), owned->sectionCount());
    for (int i = 0; i < view.sectionCount(); ++i) {
      ElfSection *s = view.section(i);
      ElfSection *o = owned->section(i);
      SCOPED_TRACE(o->name().toStdString());
      EXPECT_EQ(s->name(), o->name());
      EXPECT_STREQ(s->rawName(), o->name().toLatin1().constData());
      EXPECT_EQ(s->header().sh_offset, o->header().sh_offset);
      EXPECT_EQ(s->contentSize(), o->contentSize());
      if (s->contents()) {
        EXPECT_EQ(s->contents(), base + s->header().sh_offset);
      }
      ElfSection *byName = view.sectionByName(o->name());
      ASSERT_NE(byName, nullptr);
      // Compared by index because the two models have separate section objects; this also covers
      // repeated names, where both must settle on the same section.
      EXPECT_EQ(byName->index(), owned->sectionByName(o->name())->index());
    }
    EXPECT_EQ(view.sectionByName(".no-such-section"), nullptr);
    EXPECT_FALSE(owned->symbolsByName().empty());
    EXPECT_TRUE(view.symbolsByName().empty());
    EXPECT_TRUE(view.otherSymbols().empty());
    EXPECT_TRUE(view.symbolsByAddress().empty());
    EXPECT_EQ(view.findSymbol(owned->symbolsByName().front()->name()), nullptr);
    view.clear();
    EXPECT_FALSE(view.isLoaded());
  }
  // Runs after the view has been cleared and destroyed, to show that neither step changed or took
  // the caller's bytes.
  EXPECT_EQ(std::memcmp(bytes.constData(), readFile(fixture(GetParam())).constData(), size_t(bytes.size())), 0);

  // Symbol 1 named from far outside the string table.
  const uint32_t entry = owned->sectionByName(".symtab")->header().sh_offset + 16;
  putWord(bytes, int(entry), 0x7FFFFFF0u, owned->isBigEndian());
  std::string messages[2];
  // The first pass loads without symbol objects and the second with them, so names must be checked
  // even where no objects are made.
  for (int make = 0; make < 2; ++make) {
    ElfFile file(true, false);
    file.setSymbolObjects(make != 0);
    messages[make] = expectThrows([&] { file.setImageView(base, uint32_t(bytes.size()), Path("bad.elf")); });
    EXPECT_FALSE(file.isLoaded());
  }
  EXPECT_NE(messages[0].find("string offset 0x7ffffff0 outside section"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0], messages[1]);
}

TEST(ElfFile, BigEndianFileReadsInTargetOrder)
{
  auto file = loadFixture("big-endian-dwarf4");
  EXPECT_TRUE(file->isBigEndian());
  const ElfSymbol *pattern = file->findSymbol("pattern");
  ASSERT_NE(pattern, nullptr);
  const unsigned char *bytes = file->readMemory(pattern->value(), 4, true);
  ASSERT_NE(bytes, nullptr);
  // union word pattern = {0x11223344}: most significant byte first.
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[3], 0x44);
  EXPECT_EQ(file->read32(bytes), 0x11223344u);
  // swap32 and swap16 reverse the bytes for this big-endian file, while for the little-endian one
  // below swap32 returns its argument unchanged.
  EXPECT_EQ(file->swap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(file->swap16(0x1122), 0x2211);
  auto little = loadFixture("arm-o0-dwarf2");
  EXPECT_EQ(little->swap32(0x11223344u), 0x11223344u);
  EXPECT_EQ(little->read32(little->readMemory(little->findSymbol("pattern")->value(), 4, true)), 0x11223344u);
}

TEST(ElfFile, RefusesFilesItCannotRead)
{
  const QString good = fixture("thumb-o0-dwarf5");
  const QByteArray bytes = readFile(good);
  struct Case
  {
    const char *name;
    std::function<QByteArray()> make;
    std::string expected;  // message before the path
  };
  const QString dir = tempPath("");
  // The offsets are those of the 32-bit ELF header: byte 4 is the class, 28 and 32 hold the
  // program and section table offsets, 44 and 48 their entry counts. In "phoff.elf" the table
  // starts 8 bytes before the end, so its start is inside the file but its entries are not. The
  // lambdas refer to bytes, which must live until the loop has called them.
  const std::vector<Case> cases = {
    {"class64.elf", [&] { QByteArray b = bytes; b[4] = 2; return b; }, "unsupported ELF file (ELFCLASS64): "},
    {"class3.elf", [&] { QByteArray b = bytes; b[4] = 3; return b; }, "unsupported ELF file (class 3): "},
    {"text.elf", [&] { return QByteArray("just some text, not an executable at all, long enough to pass"); }, "invalid ELF file: "},
    {"short.elf", [&] { return bytes.left(20); }, "invalid ELF file: "},
    {"empty.elf", [&] { return QByteArray(); }, "invalid ELF file: "},
    {"shoff.elf", [&] { QByteArray b = bytes; putWord(b, 32, uint32_t(b.size()) + 100, false); return b; }, "truncated ELF file: "},
    {"phoff.elf", [&] { QByteArray b = bytes; putWord(b, 28, uint32_t(b.size()) - 8, false); return b; }, "truncated ELF file: "},
    {"cut.elf", [&] { return bytes.left(bytes.size() - 100); }, "truncated ELF file: "},
    // The table offsets must lie inside the file even for empty tables.
    {"phoff-empty.elf", [&] { QByteArray b = bytes; b[44] = 0; b[45] = 0; putWord(b, 28, uint32_t(b.size()) + 8, false); return b; },
     "truncated ELF file: "},
    {"shoff-empty.elf", [&] { QByteArray b = bytes; b[48] = 0; b[49] = 0; putWord(b, 32, uint32_t(b.size()), false); return b; },
     "truncated ELF file: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir + c.name;
    ASSERT_TRUE(writeFile(path, c.make()));
    ElfFile file;
    // The path is part of the message, in its normalised form. A refused file must also leave the
    // model unloaded and without symbols.
    EXPECT_EQ(expectThrows([&] { file.load(path); }), c.expected + QDir::cleanPath(path).toStdString());
    EXPECT_FALSE(file.isLoaded());
    EXPECT_TRUE(file.symbolsByName().empty());
  }
  ElfFile file;
  EXPECT_EQ(expectThrows([&] { file.load(dir + "missing.elf"); }), "cannot open " + QDir::cleanPath(dir + "missing.elf").toStdString());
  // Messages and the remembered path carry the normalised path.
  EXPECT_EQ(expectThrows([&] { file.load(dir + "./sub/../text.elf"); }), "invalid ELF file: " + QDir::cleanPath(dir + "text.elf").toStdString());
  file.load(Path(QFileInfo(good).path() + "/./" + QFileInfo(good).fileName()));
  EXPECT_EQ(file.path(), Path(good));
  EXPECT_EQ(file.path().toString(), QDir::cleanPath(good));
  EXPECT_TRUE(ElfFile::isElfFile(good));
  EXPECT_FALSE(ElfFile::isElfFile(dir + "missing.elf"));
  EXPECT_FALSE(ElfFile::isElfFile(dir + "short.elf"));
  EXPECT_FALSE(ElfFile::isElfFile(dir + "text.elf"));
}

TEST(ElfFile, FailedSaveKeepsTheModel)
{
  auto file = loadFixture("thumb-o0-dwarf5");
  const QString notADirectory = tempPath("plain-file");
  ASSERT_TRUE(writeFile(notADirectory, "x"));
  EXPECT_EQ(expectThrows([&] { file->save("/nonexistent-directory/x.elf"); }), "cannot open /nonexistent-directory/x.elf");
  EXPECT_EQ(expectThrows([&] { file->save(notADirectory + "/x.elf"); }), "cannot open " + (notADirectory + "/x.elf").toStdString());
  EXPECT_NE(file->findSymbol("main"), nullptr);
  // The lowest bit of a Thumb entry address is the mode bit and not part of the address, so it is
  // cleared before reading.
  EXPECT_NE(file->readMemory(file->header().e_entry & ~1u, 4, true), nullptr);
  const QString copy = tempPath("after-failure.elf");
  file->save(copy);
  EXPECT_EQ(readFile(copy), readFile(fixture("thumb-o0-dwarf5")));
}

// In a directory this user may not add to, a read-only file is refused and
// kept; a writable one can only be written in place, and is.
TEST(ElfFile, FailedReplaceKeepsTheOldFile)
{
  auto file = loadFixture("thumb-o0-dwarf5");
  const QString dir = tempPath("readonly");
  QDir().mkpath(dir);
  const QString kept = dir + "/kept.elf";
  const QString written = dir + "/written.elf";
  ASSERT_TRUE(writeFile(kept, "old contents"));
  ASSERT_TRUE(writeFile(written, "old contents"));
  QFile::setPermissions(kept, QFileDevice::ReadOwner);
  // Comes after both files were written, as none could be added to the directory afterwards.
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Some users, such as root, may write whatever the permissions say. The saves are then not
  // tried, and the test is skipped once the permissions are back.
  const bool ignored = access(dir.toLocal8Bit().constData(), W_OK) == 0;
  std::string refused, inPlace;
  if (!ignored) {
    refused = expectThrows([&] { file->save(kept); });
    inPlace = expectThrows([&] { file->save(written); });
  }
  // Restored before the skip and the checks, so that the directory can be cleaned up however the
  // test ends.
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (ignored)
    GTEST_SKIP() << "running with permissions that ignore a read-only directory";
  EXPECT_EQ(refused, "cannot open " + kept.toStdString());
  EXPECT_EQ(readFile(kept), QByteArray("old contents"));
  EXPECT_EQ(inPlace, "(nothing thrown)");
  EXPECT_EQ(readFile(written), readFile(fixture("thumb-o0-dwarf5")));
}

TEST(ElfFile, FailedWriteKeepsTheOldFile)
{
  // A file-size limit cuts the write short whatever the permissions of the
  // user running the tests; the save must report it and leave the old file.
  auto file = loadFixture("thumb-o0-dwarf5");
  // The image must be larger than the limit set below, or the save would succeed and prove
  // nothing.
  ASSERT_GT(file->imageSize(), 1024u);
  const QString target = tempPath("limited.elf");
  ASSERT_TRUE(writeFile(target, "old contents"));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the file-size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write fail with an error that the save can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Just the soft limit is lowered; raising it again up to the unchanged hard limit needs no
  // special rights.
  limited.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string message = expectThrows([&] { file->save(target); });
  // The limit and the signal handler are put back before the first check, since the limit applies
  // to the whole process and would also affect files written by the test framework.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "write read " + QDir::cleanPath(target).toStdString());
  EXPECT_EQ(readFile(target), QByteArray("old contents"));
  // No temporary file is left beside the target.
  EXPECT_EQ(QDir(QFileInfo(target).path()).entryList({"limited.elf*"}, QDir::Files), QStringList{"limited.elf"});
  // The model is unchanged and saves once the limit is gone.
  EXPECT_NE(file->findSymbol("main"), nullptr);
  file->save(target);
  EXPECT_EQ(readFile(target), readFile(fixture("thumb-o0-dwarf5")));
}

TEST(ElfFile, LookupEdgeCases)
{
  auto file = loadFixture("thumb-o0-dwarf5");
  const auto &byAddress = file->symbolsByAddress();
  ASSERT_FALSE(byAddress.empty());
  // Mapping symbols are neither named nor placed.
  for (const char *name : {"$t", "$d", ""})
    EXPECT_EQ(file->findSymbol(name), nullptr) << name;
  bool mapping = false;
  for (const ElfSymbol *s : file->otherSymbols())
    mapping = mapping || s->name().startsWith('$');
  EXPECT_TRUE(mapping);
  for (const ElfSymbol *s : byAddress)
    EXPECT_FALSE(s->name().startsWith('$'));
  // Undefined (index 0) symbols are placed; absolute ones are not.
  EXPECT_EQ(file->symbolAt(0xFFFFFFFFu), byAddress.back());
  const ElfSymbol *mainSymbol = file->findSymbol("main");
  ASSERT_NE(mainSymbol, nullptr);
  EXPECT_EQ(file->symbolAt(mainSymbol->value() + 2), mainSymbol);
  EXPECT_EQ(file->findSymbol("mai"), nullptr);
  EXPECT_EQ(file->findSymbol("mainx"), nullptr);
  // The guard keeps value() - 1 from wrapping round to 0xFFFFFFFF when the first symbol is at 0.
  if (byAddress.front()->value() > 0) {
    EXPECT_EQ(file->symbolAt(byAddress.front()->value() - 1), nullptr);
  }

  // Address ranges: overflow, a gap between segments, the zero-filled tail.
  EXPECT_EQ(file->readMemory(0xFFFFFFF0u, 0x20, true), nullptr);
  unsigned char buffer[0x20];
  EXPECT_EQ(file->readMemory(0xFFFFFFF0u, 0x20, true, buffer, 0), nullptr);
  const ElfSegment *flash = file->segments()[0];
  const ElfSegment *ram = file->segments()[1];
  const uint32_t flashEnd = flash->header().p_paddr + flash->header().p_filesz;
  ASSERT_EQ(ram->header().p_paddr, flashEnd);  // data loaded right after code
  // Two bytes lie in each segment, so there is no single pointer for the range and the answer is
  // null. With a buffer, as below, the same range is put together from both segments and the
  // filler 0xEE is not needed.
  EXPECT_EQ(file->readMemory(flashEnd - 2, 4, false), nullptr);
  unsigned char joined[4];
  ASSERT_EQ(file->readMemory(flashEnd - 2, 4, false, joined, 0xEE), joined);
  EXPECT_EQ(std::memcmp(joined, flash->contents() + flash->header().p_filesz - 2, 2), 0);
  EXPECT_EQ(std::memcmp(joined + 2, ram->contents(), 2), 0);
  unsigned char gap[8];
  ASSERT_EQ(file->readMemory(0x10000000u, 8, true, gap, 0xFF), gap);
  for (unsigned char b : gap)
    EXPECT_EQ(b, 0xFF);
  // The first address past the file bytes of the RAM segment. It belongs to the segment's memory,
  // so the segment is found, but no image bytes stand behind it, so there is no pointer to give.
  const uint32_t bssAddress = ram->header().p_vaddr + ram->header().p_filesz;
  EXPECT_EQ(file->segmentContaining(bssAddress), ram);
  EXPECT_EQ(file->readMemory(bssAddress, 4, true), nullptr);
}

TEST(ElfFile, SameNameSectionsFindTheLastOne)
{
  auto file = patchedFixture("thumb-o0-dwarf5", [](QByteArray &b) {
    // Give section 2 the name of section 1.
    const uint32_t shoff = word(b, 32, false);
    // A section header has 40 bytes and begins with the name's offset in the string table, so
    // copying the first word of header 1 to header 2 renames section 2. Its old name, .rodata, can
    // then no longer be found.
    putWord(b, int(shoff + 2 * 40), word(b, int(shoff + 40), false), false);
  });
  EXPECT_EQ(file->sectionByName(".text"), file->section(2));
  EXPECT_EQ(file->sectionByName(".rodata"), nullptr);
  EXPECT_TRUE(file->path().isEmpty());
}

TEST(ElfFile, SymbolNamesOfCppAreDemangledLikeCxxfilt)
{
  auto file = loadFixture("cpp-thumb-o0");
  // Loaded without demangling to collect the _Z names, which serve as input both for c++filt and
  // for demangleSymbolName.
  ElfFile raw(true, false);
  raw.load(fixture("cpp-thumb-o0"));
  QStringList mangled;
  for (const ElfSymbol *s : raw.symbolsByName())
    if (s->name().startsWith("_Z"))
      mangled << s->name();
  ASSERT_GE(mangled.size(), 8);
  const QStringList expected = runTool("arm-none-eabi-c++filt", mangled).split('\n', Qt::SkipEmptyParts);
  // The two lists are paired by position: c++filt answers one line for each argument, in order, so
  // equal lengths must hold before the loop.
  ASSERT_EQ(expected.size(), mangled.size());
  for (int i = 0; i < mangled.size(); ++i) {
    SCOPED_TRACE(mangled[i].toStdString());
    EXPECT_NE(expected[i], mangled[i]);
    EXPECT_NE(file->findSymbol(expected[i]), nullptr);
    EXPECT_EQ(demangleSymbolName(mangled[i].toLatin1().constData(), false), expected[i]);
  }
  EXPECT_NE(file->findSymbol("geometry::combine(int, int, int)"), nullptr);
  // Names that are not mangled, or do not demangle, stay as they are.
  const struct
  {
    const char *raw;
    const char *shown;
  } cases[] = {{"main", "main"}, {"_Zzz_not_valid", "_Zzz_not_valid"}, {"_main", "_main"}, {"Z", "Z"}, {"", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(demangleSymbolName(c.raw, false), QString(c.shown)) << c.raw;
}

TEST(ElfDump, HeaderAndSectionBlocksAreExact)
{
  auto file = loadFixture("thumb-o0-dwarf5");
  const Elf32Header &h = file->header();
  char expected[2048];
  // Values that vary with the build are filled in from the loaded header, which
  // HeaderMatchesReadelf checks separately; the rest, including two program headers, is literal.
  // The text is compared whole, so the uneven spacing and the mix of upper and lower case
  // hexadecimal digits count too.
  snprintf(expected, sizeof expected,
           "\nelf header\n"
           "e_ident    : 7F 45 4C 46 01 01 01 00 00 00 00 00 00 00 00 00 \n"
           "             EI_MAG0   : 0x7F\n"
           "             EI_MAG1   : E\n"
           "             EI_MAG2   : L\n"
           "             EI_MAG3   : F\n"
           "             EI_CLASS  : ELFCLASS32\n"
           "             EI_DATA   : ELFDATA2LSB\n"
           "             EI_VERSION: 0x01\n"
           "e_type      : 0x2\n"
           "e_machine   : 0x28\n"
           "e_version   : 0x1\n"
           "e_entry     : 0x%X\n"
           "e_phoff     : 0x34\n"
           "e_shoff     : 0x%x\n"
           "e_flags     : 0x%x\n"
           "e_ehsize    : 0x34\n"
           "e_phentsize : 0x20\n"
           "e_phnum     : 0x2\n"
           "e_shentsize : 0x28\n"
           "e_shnum     : 0x%x\n"
           "e_shstrndx  : 0x%x\n"
           "\nHeader ok.\n",
           h.e_entry, h.e_shoff, h.e_flags, unsigned(h.e_shnum), unsigned(h.e_shstrndx));
  EXPECT_EQ(capture([&](FILE *s) { file->dumpHeader(s); }), expected);

  const ElfSection *data = file->sectionByName(".data");
  const Elf32SectionHeader &d = data->header();
  snprintf(expected, sizeof expected,
           "\nsection header\n"
           "sh_name     : 0x%X .data\n"
           "sh_type     : 0x1 SHT_PROGBITS\n"
           "sh_flags    : 0x3 SHF_WRITE+SHF_ALLOC\n"
           "sh_addr     : 0x20000000\n"
           "sh_offset   : 0x%X\n"
           "sh_size     : 0x%X\n"
           "sh_link     : 0x0\n"
           "sh_info     : 0x0\n"
           "sh_addralign: 0x4\n"
           "sh_entsize  : 0x0\n",
           d.sh_name, d.sh_offset, d.sh_size);
  EXPECT_EQ(capture([&](FILE *s) { data->dump(s); }), expected);

  const ElfSegment *ram = file->segments()[1];
  const Elf32ProgramHeader &p = ram->header();
  snprintf(expected, sizeof expected,
           "\nprogram header\np_type      : PT_LOAD\np_offset    : 0x%X\np_vaddr     : 0x20000000\n"
           "p_paddr     : 0x%X\np_filesz    : 0x%X\np_memsz     : 0x%X\np_flags     : 0x6\np_align     : 0x1000\n",
           p.p_offset, p.p_paddr, p.p_filesz, p.p_memsz);
  EXPECT_EQ(capture([&](FILE *s) { ram->dump(s); }), expected);

  // The whole dump: blocks in order, symbols in both orders.
  const std::string all = capture([&](FILE *s) { file->dump(s); });
  // The headings are searched together with their underlines, so a section or symbol with a
  // similar name cannot match. Their positions then give the order of the blocks.
  const size_t sections = all.find("Sections\n--------\n");
  const size_t programs = all.find("Programs\n--------\n");
  const size_t byName = all.find("Symbols by name\n---------------\n");
  const size_t byAddress = all.find("Symbols by address\n------------------\n");
  ASSERT_NE(sections, std::string::npos);
  EXPECT_LT(sections, programs);
  EXPECT_LT(programs, byName);
  EXPECT_LT(byName, byAddress);
  const ElfSymbol *mainSymbol = file->findSymbol("main");
  // The st_info value 0x12 combines global binding, 1, in the upper four bits with the function
  // type, 2, in the lower four.
  snprintf(expected, sizeof expected, "main:\n  st_value: 0x%x\n  st_size : 0x%x\n  st_info : 0x12\n  st_other: 0x0\n  st_shndx: 0x1\n\n",
           mainSymbol->value(), mainSymbol->entry().st_size);
  EXPECT_NE(all.find(expected), std::string::npos);
  snprintf(expected, sizeof expected, "0x%x : main\n", mainSymbol->value());
  EXPECT_GT(all.find(expected), byAddress);
  EXPECT_EQ(all.find("$t"), std::string::npos);
}

TEST(ElfDump, TypeAndFlagTexts)
{
  struct Case
  {
    uint32_t type;
    uint32_t flags;
    const char *typeName;
    const char *flagsText;
  };
  // Names are given for the write, alloc and execute flags; other bits are passed over, so 0x30
  // gives an empty text and 0x82 gives "SHF_ALLOC". 0xFFFFFFFF has a name of its own, while
  // 0x80000001 from the same upper range has none.
  const Case cases[] = {
    {1, 6, "SHT_PROGBITS", "SHF_ALLOC+SHF_EXECINSTR"}, {8, 3, "SHT_NOBITS", "SHF_WRITE+SHF_ALLOC"},
    {19, 0, "UNKNOWN section type", ""}, {0x70000003, 0x30, "SHT_ARM_ATTRIBUTES", ""},
    {0x70000001, 0x82, "SHT_ARM_EXIDX", "SHF_ALLOC"}, {3, 7, "SHT_STRTAB", "SHF_WRITE+SHF_ALLOC+SHF_EXECINSTR"},
    {0xFFFFFFFF, 4, "SHT_HIUSER", "SHF_EXECINSTR"}, {0x80000001, 1, "UNKNOWN section type", "SHF_WRITE"},
  };
  for (const Case &c : cases) {
    Elf32SectionHeader h{};
    h.sh_type = c.type;
    h.sh_flags = c.flags;
    // The section has neither a file nor contents, which is enough here because both texts depend
    // on the header's type and flags.
    ElfSection s(nullptr, 0, h, nullptr);
    EXPECT_STREQ(sectionTypeName(s), c.typeName) << c.type;
    EXPECT_STREQ(sectionFlagsText(s), c.flagsText) << c.flags;
  }
  // A program header type outside the table prints as a number.
  auto file = patchedFixture("thumb-o0-dwarf5", [](QByteArray &b) { putWord(b, 52, 0x70000001u, false); });
  EXPECT_NE(capture([&](FILE *s) { file->segments()[0]->dump(s); }).find("p_type      : 0x70000001\n"), std::string::npos);
}

TEST(ElfDump, FileRangeListsEightBytesALine)
{
  const QString path = tempPath("range.bin");
  QByteArray bytes;
  for (int i = 0; i < 40; ++i)
    bytes.append(char(i * 7));
  ASSERT_TRUE(writeFile(path, bytes));
  FILE *f = fopen(path.toLocal8Bit().constData(), "rb");
  ASSERT_NE(f, nullptr);
  // An odd starting position that the dump does not use itself, so the ftell check below shows
  // that dumpFileRange restores the caller's position.
  fseek(f, 3, SEEK_SET);
  const std::string text = captureStdout([&] { dumpFileRange(f, 4, 20); });
  EXPECT_EQ(ftell(f), 3);
  fclose(f);
  // The byte at position i is i * 7, so offset 4 shows 0x1C. Twenty bytes make two full lines of
  // eight and a last one of four.
  EXPECT_EQ(text,
            "offset: 0x4, length: 20\n"
            "0x00000004: 0x1C 0x23 0x2A 0x31 0x38 0x3F 0x46 0x4D \n"
            "0x0000000C: 0x54 0x5B 0x62 0x69 0x70 0x77 0x7E 0x85 \n"
            "0x00000014: 0x8C 0x93 0x9A 0xA1 \n");
}

TEST(ElfFile, LebNumbers)
{
  struct Case
  {
    std::vector<unsigned char> bytes;
    bool isSigned;
    int64_t value;
    size_t consumed;
  };
  // Each byte adds seven bits, lowest first: E5 8E 26 is 101 + 14 * 128 + 38 * 16384 = 624485. For
  // signed numbers bit 6 of the last byte is the sign, so 0x3F is 63 and 0x40 is -64. Bits beyond
  // 32 are dropped, but their bytes are still consumed, and input that ends too early stops at the
  // end pointer with the value so far.
  const Case cases[] = {
    {{0xE5, 0x8E, 0x26}, false, 624485, 3}, {{0x7F}, true, -1, 1}, {{0x80, 0x7F}, true, -128, 2},
    {{0x02}, true, 2, 1}, {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false, 0xFFFFFFFF, 6},
    {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, false, 0, 6}, {{0x80, 0x80}, false, 0, 2},  // cut short
    {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, -1, 5}, {{0x3F}, true, 63, 1}, {{0x40}, true, -64, 1},
  };
  for (const Case &c : cases) {
    const unsigned char *p = c.bytes.data();
    // Both results are widened to 64 bits, so the unsigned 0xFFFFFFFF and the signed -1 remain
    // different values in the comparison.
    const int64_t v = c.isSigned ? int64_t(ElfFile::readSLEB128(p, c.bytes.data() + c.bytes.size()))
                                 : int64_t(ElfFile::readULEB128(p, c.bytes.data() + c.bytes.size()));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(size_t(p - c.bytes.data()), c.consumed);
  }
}
