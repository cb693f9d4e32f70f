#include "AddressRangeList.h"
#include "BinaryLoadFile.h"
#include "ExpandingLoadFileSection.h"
#include "LoadFileFactory.h"
#include "LoadFileList.h"
#include "LoadFileTestSupport.h"
#include "StandardLoadFile.h"
#include "StandardLoadFileSection.h"
#include "UploadLoadFileSection.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <memory>

using namespace lftest;

namespace {

// A load file whose sections are given by the test; readSections can be made
// to fail a number of times first.
class FakeLoadFile : public StandardLoadFile
{
public:
  explicit FakeLoadFile(std::vector<Block> blocks, int failures = 0) : blocks(std::move(blocks)), failures(failures) {}
  bool hasAddresses() const override { return true; }
  void setLoadAddress(uint32_t) override {}
  bool readSections() override
  {
    ++reads;
    if (failures > 0)
    {
      --failures;
      return false;
    }
    for (const Block &b : blocks)
    {
      auto *s = new ExpandingLoadFileSection("", b.address);
      if (!b.bytes.isEmpty())
        std::memcpy(s->grow(uint32_t(b.bytes.size())), b.bytes.constData(), size_t(b.bytes.size()));
      loadFileSections.append(s);
    }
    return true;
  }
  std::vector<Block> blocks;
  int failures;
  int reads = 0;
};

QByteArray bytes(std::initializer_list<int> list)
{
  QByteArray out;
  for (int b : list)
    out.append(char(b));
  return out;
}

} // namespace

TEST(LoadFileSection, ModifiedCopyIsMadeOnceAndDiscarded)
{
  const unsigned char original[4] = {1, 2, 3, 4};
  StandardLoadFileSection s("text", 0x100, 4, original);
  EXPECT_STREQ(s.name(), "text");
  EXPECT_EQ(s.data(true), original) << "no modified copy yet: the original is given";
  unsigned char *copy = s.modifiableData();
  ASSERT_NE(copy, original);
  EXPECT_EQ(std::memcmp(copy, original, 4), 0);
  copy[0] = 0xEE;
  EXPECT_EQ(s.modifiableData(), copy) << "later calls return the same copy";
  EXPECT_EQ(s.data(true)[0], 0xEE);
  EXPECT_EQ(s.data(false)[0], 1) << "the original is never touched";
  s.discardModifiedData();
  EXPECT_EQ(s.data(true), original);
  EXPECT_EQ(s.modifiableData()[0], 1) << "a new copy starts from the original again";
}

TEST(LoadFileSection, SectionWithoutDataGivesZeroedCopy)
{
  StandardLoadFileSection s("bss", 0x20000000, 8, nullptr);
  EXPECT_EQ(s.data(), nullptr);
  unsigned char *copy = s.modifiableData();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(copy[i], 0);
}

TEST(LoadFileSection, GrowAppendsAndKeepsEarlierBytes)
{
  ExpandingLoadFileSection s("", 0x1000);
  for (int i = 0; i < 5000; ++i)
    *s.grow(1) = (unsigned char)i;
  ASSERT_EQ(s.size(), 5000u);
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(s.data()[i], (unsigned char)i) << i;
}

TEST(LoadFileSection, UploadSectionOwnsItsBlock)
{
  // Runs clean under AddressSanitizer only when the section deletes it.
  auto *block = new unsigned char[16];
  std::memset(block, 0x5A, 16);
  auto *s = new UploadLoadFileSection("upload", 0x08000000, 16, block);
  EXPECT_EQ(s->data()[15], 0x5A);
  delete s;
}

TEST(LoadFileSection, SameContents)
{
  const unsigned char a[3] = {1, 2, 3}, b[3] = {1, 2, 3}, c[3] = {1, 2, 4};
  struct Case
  {
    StandardLoadFileSection x, y;
    bool same;
  };
  Case cases[] = {
      {{"a", 0x10, 3, a}, {"b", 0x10, 3, b}, true},
      {{"a", 0x10, 3, a}, {"b", 0x10, 3, c}, false},
      {{"a", 0x10, 3, a}, {"b", 0x11, 3, b}, false},
      {{"a", 0x10, 3, a}, {"b", 0x10, 2, b}, false},
      {{"a", 0x10, 3, nullptr}, {"b", 0x10, 3, nullptr}, true},
      {{"a", 0x10, 3, a}, {"b", 0x10, 3, nullptr}, false},
  };
  int i = 0;
  for (Case &k : cases)
    EXPECT_EQ(sameContents(k.x, k.y), k.same) << "case " << i++;
}

TEST(LoadFileSections, SectionContaining)
{
  FakeLoadFile f({{0x100, QByteArray(0x10, 'a')}, {0x108, QByteArray(0x20, 'b')}, {0xFFFFFF00u, QByteArray(0x100, 'c')}});
  LoadFileSections &s = f.sections();
  struct Case
  {
    uint32_t address, length;
    int section; // index, -1 none
  } cases[] = {
      {0x100, 0x10, 0},       {0x10F, 1, 0},     {0x108, 8, 0},         {0x10C, 8, 1},
      {0x110, 0x18, 1},       {0x110, 0x19, -1}, {0xFF, 2, -1},         {0xFFFFFFF0u, 0x10, 2},
      {0xFFFFFF00u, 0x100, 2}, {0xFFFFFFF0u, 0x20, -1}, {0x10, 0x10, -1},
  };
  for (const Case &c : cases)
  {
    LoadFileSectionInterface *found = s.sectionContaining(c.address, c.length);
    LoadFileSectionInterface *expected = c.section < 0 ? nullptr : s.at(c.section);
    EXPECT_EQ(found, expected) << std::hex << c.address << " +" << c.length;
  }
}

TEST(LoadFileSections, TotalsFirstAddressAndRanges)
{
  FakeLoadFile f({{0x2000, QByteArray(4, 'a')}, {0x1000, QByteArray(2, 'b')}, {0x3000, QByteArray()}});
  LoadFileSections &s = f.sections();
  EXPECT_EQ(s.totalSize(), 6u);
  EXPECT_EQ(s.firstAddress(), 0x2000u);
  StandardLoadFileSection eeprom("eeprom", 0xF000, 32, nullptr);
  s.appendSecondary(&eeprom);
  EXPECT_EQ(s.secondaryTotalSize(), 32u);

  AddressRangeList ranges;
  s.addRanges(ranges);
  ASSERT_EQ(ranges.count(), 2) << "the empty section covers no address";
  EXPECT_EQ(ranges.at(0)->first(), 0x1000u);
  EXPECT_EQ(ranges.at(0)->last(), 0x1001u);
  EXPECT_EQ(ranges.at(1)->first(), 0x2000u);
  EXPECT_EQ(ranges.at(1)->last(), 0x2003u);
  // The secondary list does not own its sections: eeprom lives on the stack.
}

TEST(LoadFileInterface, SectionsFailureIsReportedAndRetried)
{
  FakeLoadFile f({{0x10, bytes({1})}}, 1);
  EXPECT_EQ(errorOf([&] { f.sections(); }), "cannot read sections from load file");
  EXPECT_EQ(f.sections().count(), 1) << "the second call reads again";
  f.sections();
  EXPECT_EQ(f.reads, 2) << "sections are read once after success";
}

TEST(LoadFileInterface, NotLoadableIsNeverRead)
{
  FakeLoadFile f({{0x10, bytes({1})}});
  f.setLoadable(false);
  EXPECT_EQ(f.sections().count(), 0);
  EXPECT_EQ(f.reads, 0);
}

TEST(LoadFileInterface, BaseAnswers)
{
  FakeLoadFile f({});
  EXPECT_FALSE(f.hasSymbols());
  EXPECT_EQ(f.loadOffset(), 0);
  EXPECT_FALSE(f.hasEntryPoint());
  f.setEntryPoint(0x08000131);
  EXPECT_TRUE(f.hasEntryPoint());
  EXPECT_EQ(f.entryPoint(), 0x08000131u);
}

TEST(LoadFileInterface, MakeContiguous)
{
  struct Case
  {
    const char *what;
    std::vector<Block> in;
    unsigned char fill;
    std::vector<Block> out;
  } cases[] = {
      {"gap filled", {{0x100, bytes({1, 2, 3, 4})}, {0x108, bytes({5, 6})}}, 0xFF,
       {{0x100, bytes({1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 5, 6})}}},
      {"out of order, later overwrites", {{0x104, bytes({9, 9})}, {0x100, bytes({1, 2, 3, 4, 5})}}, 0,
       {{0x100, bytes({1, 2, 3, 4, 5, 9})}}},
      {"no sections", {}, 0xFF, {}},
      {"ends at the top of the address space", {{0xFFFFFFF8u, bytes({1, 2, 3, 4, 5, 6, 7, 8})}, {0xFFFFFFF0u, bytes({7})}}, 0xAA,
       {{0xFFFFFFF0u, bytes({7, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 1, 2, 3, 4, 5, 6, 7, 8})}}},
  };
  for (const Case &c : cases)
  {
    FakeLoadFile f(c.in);
    f.makeContiguous(c.fill);
    EXPECT_EQ(blocksOf(f), c.out) << c.what << ": " << describe(blocksOf(f));
    if (!c.out.empty())
    {
      ASSERT_STREQ(f.sections().at(0)->name(), "Contiguous section") << c.what;
    }
  }
}

TEST(LoadFileInterface, MakeContiguousSpanIsBounded)
{
  EXPECT_EQ(LoadFileInterface::maximumContiguousSpan(), uint64_t(512) << 20);
  // Two one-byte records at 0 and near the top would take 4 GiB of fill.
  FakeLoadFile far({{0, bytes({1})}, {0xFFFFFF00u, bytes({2})}});
  EXPECT_EQ(errorOf([&] { far.makeContiguous(0xFF); }),
            "cannot make the load file contiguous: sections 0x00000000-0x00000000 and 0xFFFFFF00-0xFFFFFF00 span "
            "4294967041 bytes, more than the 536870912 bytes of one contiguous block");
  EXPECT_EQ(blocksOf(far), (std::vector<Block>{{0, bytes({1})}, {0xFFFFFF00u, bytes({2})}}));

  // The bound is a setting: at 16 bytes a span of 16 passes, 17 does not.
  LoadFileInterface::setMaximumContiguousSpan(16);
  FakeLoadFile fits({{0x100, bytes({1})}, {0x10F, bytes({2})}});
  EXPECT_EQ(errorOf([&] { fits.makeContiguous(0); }), "");
  EXPECT_EQ(fits.sections().at(0)->size(), 16u);
  FakeLoadFile over({{0x100, bytes({1})}, {0x110, bytes({2})}});
  const std::string error = errorOf([&] { over.makeContiguous(0); });
  LoadFileInterface::setMaximumContiguousSpan(LoadFileInterface::defaultMaximumContiguousSpan);
  EXPECT_EQ(error, "cannot make the load file contiguous: sections 0x00000100-0x00000100 and 0x00000110-0x00000110 span "
                   "17 bytes, more than the 16 bytes of one contiguous block");
}

TEST(LoadFileInterface, MakeContiguousUsesOriginalNotModifiedBytes)
{
  FakeLoadFile f({{0x10, bytes({1, 2})}});
  f.sections().at(0)->modifiableData()[0] = 0x77;
  f.makeContiguous(0);
  EXPECT_EQ(blocksOf(f), (std::vector<Block>{{0x10, bytes({1, 2})}}));
}

TEST(LoadFileInterface, SortSections)
{
  FakeLoadFile f({{0x30, bytes({3})}, {0x10, bytes({1})}, {0x20, bytes({2})}});
  f.sortSections();
  EXPECT_EQ(blocksOf(f), (std::vector<Block>{{0x10, bytes({1})}, {0x20, bytes({2})}, {0x30, bytes({3})}}));
}

TEST(LoadFileList, HasOverlaps)
{
  struct Case
  {
    const char *what;
    std::vector<std::vector<Block>> files;
    bool overlaps;
  } cases[] = {
      {"one file overlapping itself", {{{0x100, QByteArray(16, 0)}, {0x108, QByteArray(16, 0)}}}, false},
      {"two files sharing one address", {{{0x100, QByteArray(16, 0)}}, {{0x10F, QByteArray(1, 0)}}}, true},
      {"two files side by side", {{{0x100, QByteArray(16, 0)}}, {{0x110, QByteArray(16, 0)}}}, false},
      {"third file hits the first", {{{0x100, QByteArray(16, 0)}}, {{0x200, QByteArray(16, 0)}}, {{0x0, QByteArray(0x101, 0)}}}, true},
      {"empty file", {{{0x100, QByteArray(16, 0)}}, {{0x100, QByteArray()}}}, false},
  };
  for (const Case &c : cases)
  {
    std::vector<std::unique_ptr<FakeLoadFile>> files;
    LoadFileList list;
    for (const auto &blocks : c.files)
    {
      files.emplace_back(new FakeLoadFile(blocks));
      list.append(files.back().get(), "f", files.size() == 1);
    }
    EXPECT_EQ(list.hasOverlaps(), c.overlaps) << c.what;
  }
}

TEST(LoadFileList, SortByAddress)
{
  FakeLoadFile ram({{0x20000000, bytes({1})}});
  FakeLoadFile flash({{0x08001000, bytes({2})}, {0x08000000, bytes({3})}});
  FakeLoadFile empty({});
  LoadFileList list;
  list.append(&ram, "ram.hex", false);
  list.append(&flash, "app.elf", true);
  list.append(&empty, "empty.hex", false);
  list.sortByAddress();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.at(0).path, "empty.hex");
  EXPECT_EQ(list.at(1).path, "app.elf");
  EXPECT_TRUE(list.at(1).isMainFile);
  EXPECT_EQ(list.at(2).path, "ram.hex");
  EXPECT_EQ(flash.sections().firstAddress(), 0x08000000u) << "the file's own sections were sorted";
}

TEST(LoadFileFactory, FormatForFile)
{
  LoadFileFactory factory;
  struct Case
  {
    const char *path;
    const char *format; // null: none
  } cases[] = {
      {"app.bin", "bin"},   {"APP.BIN", "bin"},     {"a.rom", "bin"},      {"a.ROM", "bin"},
      {"a.hex", "ihex"},    {"a.HEX", "ihex"},      {"a.lst", "hex"},      {"a.LST", "hex"},
      {"a.txt", "tihex"},   {"a.TXT", "tihex"},     {"a.srec", "srec"},    {"a.SREC", "srec"},
      {"a.s19", "srec"},    {"/x/y/A.S19", "srec"}, {"a.Hex", nullptr},    {"a.Bin", nullptr},
      {"bin", nullptr},     {".bin", "bin"},        {"a.elf", nullptr},    {"a.s28", nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases)
  {
    QString got = factory.formatForFile(c.path);
    if (c.format)
    {
      EXPECT_EQ(got.toStdString(), c.format) << c.path;
    }
    else
    {
      EXPECT_TRUE(got.isNull()) << c.path << " gave " << got.toStdString();
    }
  }
}

TEST(LoadFileFactory, FormatTable)
{
  LoadFileFactory factory;
  const QList<LoadFileFormat> &f = factory.formats();
  ASSERT_EQ(f.size(), 5);
  const char *expected[5][3] = {{"bin", "*.bin *.rom", "Binary"},
                                {"ihex", "*.hex", "Intel Hex"},
                                {"hex", "*.lst", "Hex"},
                                {"tihex", "*.txt", "TI Hex"},
                                {"srec", "*.s19 *.srec", "Motorola S-Record"}};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(f[i].name, expected[i][0]);
    EXPECT_EQ(f[i].patterns, expected[i][1]);
    EXPECT_EQ(f[i].description, expected[i][2]);
  }
  // Every registered extension maps to a format of the table, and the
  // factory's own detection agrees with the registration.
  for (const LoadFileTypeRegistration &r : loadFileTypeRegistrations())
  {
    EXPECT_EQ(factory.formatForFile(QString("x.") + r.extension), r.format) << r.extension;
    EXPECT_TRUE(QString(r.description).endsWith(" load file")) << r.description;
  }
  EXPECT_EQ(loadFileTypeRegistrations().size(), 7);
}

TEST(LoadFileFactory, CreatesEachFormat)
{
  Scratch dir;
  struct Case
  {
    const char *format, *name, *contents;
    uint32_t address;
    bool hasAddresses;
  } cases[] = {
      {"bin", "a.bin", "\x01\x02", 0, false},
      {"ihex", "a.hex", ":021000000102EB\n:00000001FF\n", 0x1000, true},
      {"hex", "a.lst", "00001000 01 02\n", 0x1000, true},
      {"tihex", "a.txt", "@1000\n01 02\nq\n", 0x1000, true},
      {"srec", "a.s19", "S10510000102E7\n", 0x1000, true},
  };
  LoadFileFactory factory;
  for (const Case &c : cases)
  {
    QString p = dir.write(c.name, c.contents);
    LoadFileInterface *f = factory.create(p, c.format);
    ASSERT_NE(f, nullptr) << c.format;
    EXPECT_EQ(f->hasAddresses(), c.hasAddresses) << c.format;
    EXPECT_EQ(blocksOf(*f), (std::vector<Block>{{c.address, bytes({1, 2})}})) << c.format << describe(blocksOf(*f));
    factory.release(f);
  }
  factory.release(nullptr);
  EXPECT_EQ(factory.create(dir.path("a.hex"), "elf"), nullptr);
  EXPECT_EQ(factory.create(dir.path("a.hex"), ""), nullptr);
}

TEST(LoadFileFactory, CreateFailuresPropagate)
{
  Scratch dir;
  LoadFileFactory factory;
  QString bad = dir.write("bad.hex", ":021000000102EC\n:00000001FF\n");
  EXPECT_EQ(errorOf([&] { factory.create(bad, "ihex"); }), "invalid checksum : line 1");
  QString missing = dir.path("missing.bin");
  EXPECT_EQ(errorOf([&] { factory.create(missing, "bin"); }), "cannot open " + missing.toStdString());
}

TEST(LoadFileFactory, OpenLoadFileDetectsChecksAndPlacesBinaries)
{
  Scratch dir;
  LoadFileFactory factory;
  const QString hex = dir.write("prog.hex", ":021000000102EB\n:00000001FF\n");
  const QString bin = dir.write("prog.bin", "\x01\x02");
  const QString odd = dir.write("prog.elf", "\x01\x02");
  struct Case
  {
    QString path;
    const char *type;
    const char *loadAddress;
    uint32_t address;
  } cases[] = {
      {hex, "", "", 0x1000},        {hex, "Detect", "0x2000", 0x1000}, {hex, "ihex", nullptr, 0x1000},
      {bin, "Detect", "0x08000000", 0x08000000}, {bin, "", "010", 8},   {bin, "bin", "4096", 4096},
      {bin, "", "", 0},             {odd, "bin", "0xFFFFFFFE", 0xFFFFFFFE},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.path.toStdString() + " " + c.type);
    std::unique_ptr<LoadFileInterface> f(factory.openLoadFile(c.path, c.type, c.loadAddress));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(blocksOf(*f), (std::vector<Block>{{c.address, bytes({1, 2})}})) << describe(blocksOf(*f));
  }
  const QString missing = dir.path("gone.hex");
  EXPECT_EQ(errorOf([&] { factory.openLoadFile(missing, "Detect"); }), missing.toStdString() + " does not exist.");
  EXPECT_EQ(errorOf([&] { factory.openLoadFile(odd, "Detect"); }),
            "Cannot load unknown load file type " + odd.toStdString());
  EXPECT_EQ(errorOf([&] { factory.openLoadFile(hex, "elf"); }),
            "Cannot load unknown load file type " + hex.toStdString());
  for (const char *address : {"0x1_0000", "zero", "0x100000000", "-1"})
    EXPECT_EQ(errorOf([&] { factory.openLoadFile(bin, "bin", address); }),
              std::string("invalid load address ") + address + " for " + bin.toStdString())
        << address;
  // Reader failures pass through unchanged.
  const QString bad = dir.write("bad.hex", ":021000000102EC\n:00000001FF\n");
  EXPECT_EQ(errorOf([&] { factory.openLoadFile(bad, ""); }), "invalid checksum : line 1");
}

// A derived factory in the way the ELF library extends this one: its format
// goes in front, its content check comes before the extension rules.
namespace {
class ContentSniffingFactory : public LoadFileFactory
{
public:
  ContentSniffingFactory() { addFormat({"magic", "*.mgc", "Magic"}, true); }
  LoadFileInterface *create(const QString &path, const QString &format) override
  {
    if (format == "magic")
    {
      ++created;
      return new FakeLoadFile({{0x08000000, QByteArray("\x7f" "ELF", 4)}});
    }
    return LoadFileFactory::create(path, format);
  }
  void release(LoadFileInterface *file) override
  {
    if (dynamic_cast<FakeLoadFile *>(file))
      ++released;
    LoadFileFactory::release(file);
  }
  QString formatForFile(const QString &path) override
  {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly) && f.read(4) == "\x7f" "ELF")
      return "magic";
    return LoadFileFactory::formatForFile(path);
  }
  int created = 0, released = 0;
};
} // namespace

TEST(LoadFileFactory, DerivedFactoryDetectsByContent)
{
  Scratch dir;
  QString elfNamedHex = dir.write("prog.hex", QByteArray("\x7f" "ELF\x01\x01\x01", 7));
  QString hex = dir.write("prog2.hex", ":021000000102EB\n:00000001FF\n");
  auto *derived = new ContentSniffingFactory;
  std::unique_ptr<LoadFileFactory> factory(derived);
  EXPECT_EQ(factory->formatForFile(elfNamedHex), "magic");
  EXPECT_EQ(factory->formatForFile(hex), "ihex");
  EXPECT_EQ(factory->formatForFile("no-such-file.srec"), "srec");
  ASSERT_EQ(factory->formats().size(), 6);
  EXPECT_EQ(factory->formats().first().name, "magic");
  EXPECT_EQ(factory->formats().at(1).name, "bin");

  LoadFileInterface *own = factory->create(elfNamedHex, factory->formatForFile(elfNamedHex));
  LoadFileInterface *base = factory->create(hex, factory->formatForFile(hex));
  ASSERT_TRUE(own && base);
  EXPECT_EQ(blocksOf(*base), (std::vector<Block>{{0x1000, bytes({1, 2})}}));
  factory->release(own);
  factory->release(base);
  EXPECT_EQ(derived->created, 1);
  EXPECT_EQ(derived->released, 1);
}

TEST(BinaryLoadFile, SectionFollowsLoadAddress)
{
  Scratch dir;
  QByteArray data = randomBytes(1000, 7);
  BinaryLoadFile f(dir.write("image.bin", data));
  EXPECT_FALSE(f.hasAddresses());
  EXPECT_FALSE(f.hasEntryPoint());
  ASSERT_EQ(f.sections().count(), 1);
  EXPECT_STREQ(f.sections().at(0)->name(), "data");
  EXPECT_EQ(blocksOf(f), (std::vector<Block>{{0, data}}));
  f.setLoadAddress(0x08000000);
  EXPECT_EQ(blocksOf(f), (std::vector<Block>{{0x08000000, data}})) << "rebuilt at the new address";
  f.makeContiguous(0xFF);
  f.setLoadAddress(0x08000000);
  EXPECT_STREQ(f.sections().at(0)->name(), "Contiguous section") << "the same address keeps the sections";
  f.setLoadAddress(0x20000000);
  EXPECT_STREQ(f.sections().at(0)->name(), "data");
  EXPECT_EQ(blocksOf(f), (std::vector<Block>{{0x20000000, data}}));
}

TEST(BinaryLoadFile, EmptyFileGivesOneEmptySection)
{
  Scratch dir;
  BinaryLoadFile f(dir.write("empty.bin", QByteArray()));
  ASSERT_EQ(f.sections().count(), 1);
  EXPECT_STREQ(f.sections().at(0)->name(), "data");
  EXPECT_EQ(f.sections().at(0)->size(), 0u);
}

TEST(BinaryLoadFile, Failures)
{
  Scratch dir;
  QString missing = dir.path("nope.bin");
  EXPECT_EQ(errorOf([&] { BinaryLoadFile f(missing); }), "cannot open " + missing.toStdString());
  // A directory opens but cannot be read.
  QString folder = dir.path("");
  EXPECT_EQ(errorOf([&] { BinaryLoadFile f(folder); }), "cannot read " + folder.toStdString());
  // An image that would run past the top of the address space is refused.
  BinaryLoadFile f(dir.write("big.bin", QByteArray(0x20, 1)));
  f.setLoadAddress(0xFFFFFFF0u);
  EXPECT_EQ(errorOf([&] { f.sections(); }), "cannot read sections from load file");
  f.setLoadAddress(0xFFFFFFE0u);
  EXPECT_EQ(f.sections().at(0)->address(), 0xFFFFFFE0u);
}

TEST(LoadFileInterface, DiscardAllModifiedDataCoversBothLists)
{
  FakeLoadFile f({{0x10, bytes({1, 2})}});
  const unsigned char eepromBytes[2] = {7, 8};
  StandardLoadFileSection eeprom("eeprom", 0xF000, 2, eepromBytes);
  f.sections().appendSecondary(&eeprom);
  f.sections().at(0)->modifiableData()[0] = 0x55;
  eeprom.modifiableData()[0] = 0x66;
  f.discardAllModifiedData();
  EXPECT_EQ(f.sections().at(0)->data(true)[0], 1);
  EXPECT_EQ(eeprom.data(true), eepromBytes);
  EXPECT_EQ(f.sections().secondary().size(), 1);
}
