/*
 * Tests how an ELF file becomes a list of downloadable byte ranges, and how opened files are
 * shared. The download lists, built by section or by segment, are checked against S-records that
 * objcopy writes from the same fixture. The sharing tests open files through a small subclass of
 * the cache, where each successful open adds a use that a close must give back. The factory test
 * runs on top of that same cache, so what it creates and releases shows up in the cache's counts.
 */
#include "ElfTestSupport.h"

#include "DwarfInformation.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "ElfDwarfLoadFileFactory.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "HException.h"
#include "LoadFileSectionInterface.h"

#include <QFileInfo>

#include <map>
#include <thread>

using namespace elftest;

namespace
{
// Creates files by opening them from disk with the options passed through unchanged.
class TestElfDwarfFiles : public ElfDwarfFiles
{
protected:
  ElfDwarfFile *create(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool o1, bool o2,
                       bool bySections) override
  {
    auto *file = new ElfDwarfFile(path);
    // The file is a bare pointer until it is returned, so a throwing open must free it here. The
    // rethrow lets the caller of the cache's open see the exception, which the missing-file case
    // relies on.
    try {
      file->open(loadDebugInfo, addressOffset, o1, o2, bySections);
    } catch (...) {
      delete file;
      throw;
    }
    return file;
  }
};

// Bytes by address from Motorola S-records.
std::map<uint32_t, unsigned char> readSRecords(const QString &text)
{
  std::map<uint32_t, unsigned char> bytes;
  for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
    const QString l = line.trimmed();
    // Data records carry a 2, 3 or 4 byte address, written as 4, 6 or 8 hex digits. Other lines,
    // such as headers and terminators, get 0 and are skipped.
    const int addressDigits = l.startsWith("S1") ? 4 : l.startsWith("S2") ? 6 : l.startsWith("S3") ? 8 : 0;
    if (!addressDigits)
      continue;
    const int count = l.mid(2, 2).toInt(nullptr, 16);
    uint32_t address = l.mid(4, addressDigits).toUInt(nullptr, 16);
    // The record's count covers address, data and one checksum byte. An S1 record with count 0x13
    // is 19 bytes: 19 - 4 / 2 - 1 leaves 16 data bytes, the first at column 8.
    const int dataBytes = count - addressDigits / 2 - 1;
    for (int i = 0; i < dataBytes; ++i)
      bytes[address++] = uchar(l.mid(4 + addressDigits + 2 * i, 2).toUInt(nullptr, 16));
  }
  return bytes;
}
}

TEST(ElfDwarfFile, DownloadSectionsMatchObjcopy)
{
  for (const char *name : {"thumb-o0-dwarf5", "big-endian-dwarf4", "cpp-thumb-o0"}) {
    SCOPED_TRACE(name);
    const QString srec = tempPath((std::string(name) + ".srec").c_str());
    runTool("arm-none-eabi-objcopy", {"-O", "srec", fixture(name), srec});
    const auto expected = readSRecords(QString::fromLatin1(readFile(srec)));
    // An empty map would agree with an empty section list, so the comparison below would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    for (bool bySections : {true, false}) {
      SCOPED_TRACE(bySections ? "by sections" : "by segments");
      ElfDwarfFile file(fixture(name));
      file.open(false, 0, false, false, bySections);
      size_t total = 0;
      LoadFileSections &list = file.sections();
      for (int k = 0; k < list.count(); ++k) {
        const LoadFileSectionInterface *s = list.at(k);
        for (uint32_t i = 0; i < s->size(); ++i) {
          // Looking up with find makes a byte objcopy does not have a failure; indexing would
          // insert a zero.
          auto it = expected.find(s->address() + i);
          ASSERT_NE(it, expected.end()) << s->name() << " 0x" << std::hex << s->address() + i;
          ASSERT_EQ(it->second, s->data()[i]) << s->name() << " 0x" << std::hex << s->address() + i;
        }
        total += s->size();
      }
      // The loop only shows that listed bytes are right. Equal totals show that none is missing,
      // as long as sections do not overlap.
      EXPECT_EQ(total, expected.size());
    }
  }
}

TEST(ElfDwarfFile, SectionsAndSegmentsOfTheDownload)
{
  ElfDwarfFile file(fixture("thumb-o0-dwarf5"));
  file.open(true, 0, false, false, true);
  EXPECT_TRUE(file.hasEntryPoint());
  EXPECT_TRUE(file.hasAddresses());
  EXPECT_TRUE(file.hasSymbols());
  EXPECT_EQ(file.entryPoint(), file.elfFile()->header().e_entry);
  // The entry point keeps coming from the ELF header, whatever the setters are given.
  file.setEntryPoint(0x1234);
  file.setLoadAddress(0x5678);
  EXPECT_EQ(file.entryPoint(), file.elfFile()->header().e_entry);
  ASSERT_NE(file.dwarfInformation(), nullptr);
  EXPECT_FALSE(file.dwarfInformation()->compilationUnits().empty());
  std::map<std::string, const LoadFileSectionInterface *> byName;
  for (int k = 0; k < file.sections().count(); ++k)
    byName[file.sections().at(k)->name()] = file.sections().at(k);
  ASSERT_TRUE(byName.count(".text") && byName.count(".data") && byName.count(".rodata"));
  // It occupies no bytes in the file, so there is nothing to download.
  EXPECT_FALSE(byName.count(".bss"));
  // .data runs in RAM and is downloaded to its place in flash.
  const ElfSection *data = file.elfFile()->sectionByName(".data");
  EXPECT_EQ(data->header().sh_addr, 0x20000000u);
  EXPECT_EQ(byName[".data"]->address(), file.elfFile()->segments()[1]->header().p_paddr);
  EXPECT_EQ(byName[".data"]->data(), data->contents());

  ElfDwarfFile segments(fixture("thumb-o0-dwarf5"));
  segments.open(false, 0, false, false, false);
  ASSERT_EQ(segments.sections().count(), 2);
  // The flash segment holds .text and .rodata: no one section matches it.
  EXPECT_STREQ(segments.sections().at(0)->name(), "");
  EXPECT_EQ(segments.sections().at(0)->address(), 0x08000000u);
  // The RAM segment's physical address is in flash, where no section is.
  EXPECT_STREQ(segments.sections().at(1)->name(), "");
  EXPECT_EQ(segments.sections().at(1)->size(), segments.elfFile()->segments()[1]->header().p_filesz);
  // Without debug info the DWARF object still exists but has no units.
  EXPECT_TRUE(segments.dwarfInformation()->compilationUnits().empty());
}

TEST(ElfDwarfFiles, SharedWithUseCounts)
{
  TestElfDwarfFiles files;
  const QString path = tempPath("cached.elf");
  // QFile::copy does not overwrite, so a copy left by an earlier run would make it fail.
  QFile::remove(path);
  ASSERT_TRUE(QFile::copy(fixture("thumb-o0-dwarf5"), path));
  ElfDwarfFile *a = files.open(path, false, 0, false, false, true);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->dwarfInformation()->compilationUnits().empty());
  ElfDwarfFile *b = files.open(path, true, 0, false, false, true);
  // Whether debug info is loaded is not part of the key: the second open shares the first file and
  // adds the units to it.
  EXPECT_EQ(a, b);
  EXPECT_EQ(files.useCount(a), 2);
  EXPECT_FALSE(a->dwarfInformation()->compilationUnits().empty());
  // The key is the path, not its spelling.
  ElfDwarfFile *spelled = files.open(QFileInfo(path).path() + "/./" + QFileInfo(path).fileName(), false, 0, false, false, true);
  EXPECT_EQ(spelled, a);
  EXPECT_EQ(files.useCount(a), 3);
  files.close(spelled);
  // Other options are another entry.
  const struct
  {
    int32_t offset;
    bool o1, o2, bySections;
  } others[] = {{4, false, false, true}, {0, true, false, true}, {0, false, true, true}, {0, false, false, false}};
  // Each row differs from the options of the first open, 0, false, false, true, in exactly one
  // field. Closing each file at once leaves only the first entry.
  for (const auto &o : others) {
    ElfDwarfFile *c = files.open(path, false, o.offset, o.o1, o.o2, o.bySections);
    EXPECT_NE(c, a);
    files.close(c);
  }
  EXPECT_EQ(files.count(), 1);
  // Two uses remain after the spelled one was closed; this makes three, and the two closes leave
  // one.
  files.addUse(a);
  EXPECT_EQ(files.useCount(a), 3);
  files.close(a);
  files.close(a);
  EXPECT_EQ(files.count(), 1);
  // A file changed on disk opens as a new entry.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Only the modification time changes, not the contents, and that is enough for a new entry.
  f.setFileTime(QFileInfo(path).lastModified().addSecs(10), QFileDevice::FileModificationTime);
  f.close();
  ElfDwarfFile *d = files.open(path, false, 0, false, false, true);
  // The old file is still in use here, so a different pointer means a separate object and not a
  // reused address.
  EXPECT_NE(d, a);
  EXPECT_EQ(files.count(), 2);
  // Both entries have the same path, so closing must find the entry by its file. Afterwards the
  // closed pointer serves only as a lookup value and counts 0.
  files.close(a);
  EXPECT_EQ(files.count(), 1);
  EXPECT_EQ(files.useCount(a), 0);
  files.close(d);
  EXPECT_EQ(files.count(), 0);
  // A file that does not open makes no entry.
  try {
    files.open(tempPath("nothing.elf"), true, 0, false, false, true);
    ADD_FAILURE() << "opened a missing file";
  } catch (const HException &e) {
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(e.message.rfind("cannot open ", 0), 0u);
  }
  EXPECT_EQ(files.count(), 0);
}

TEST(ElfDwarfLoadFileFactory, FormatsAndDetection)
{
  TestElfDwarfFiles files;
  ElfDwarfLoadFileFactory factory(&files, "*.elf;*.axf;*.out");
  ASSERT_FALSE(factory.formats().isEmpty());
  EXPECT_EQ(factory.formats().front().name, "elf");
  EXPECT_EQ(factory.formats().front().patterns, "*.elf;*.axf;*.out");
  EXPECT_EQ(factory.formats().front().description, "Elf");
  EXPECT_GT(factory.formats().size(), 5);
  const QString disguised = tempPath("program.hex");
  QFile::remove(disguised);
  ASSERT_TRUE(QFile::copy(fixture("arm-o0-dwarf2"), disguised));
  // The contents decide over the extension: an ELF named .hex is still elf, while the Intel HEX
  // end record below gives ihex.
  EXPECT_EQ(factory.formatForFile(disguised), "elf");
  const QString text = tempPath("plain.hex");
  ASSERT_TRUE(writeFile(text, ":00000001FF\n"));
  EXPECT_EQ(factory.formatForFile(text), "ihex");
  LoadFileInterface *file = factory.create(disguised, "elf");
  ASSERT_NE(file, nullptr);
  EXPECT_NE(dynamic_cast<ElfDwarfFile *>(file), nullptr);
  // A second create returns the cached file with one more use, so it takes two releases to empty
  // the cache.
  EXPECT_EQ(factory.create(disguised, "elf"), file);
  EXPECT_EQ(files.useCount(static_cast<ElfDwarfFile *>(file)), 2);
  factory.release(file);
  factory.release(file);
  EXPECT_EQ(files.count(), 0);
}
