/*
 * Runs the installed pagegen and judges its translation table in three ways: by its text, by the
 * words it assembles to, and by a bare-metal program that uses it. assembleTable turns the source
 * into 4096 words, and expectSections checks them against the set of megabytes expected to be
 * cacheable. runOnSimulator executes the linked program and captures what it prints; a run under
 * QEMU must print the same. Missing cross tools or a missing QEMU count as failures, not as
 * skipped tests.
 */
#include "ARMArchitecture.h"
#include "ProgramTestSupport.h"
#include "ARMBaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"
#include "SimulatorFlatMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace programtest;

namespace {

const QString pagegen = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/pagegen");
const QString mmuSources = QStringLiteral(MORVALEN_TEST_DATA "/mmu");

// The table assembled and made a flat binary, as words.
std::vector<uint32_t> assembleTable(const QString &source, QString &failure)
{
  std::vector<uint32_t> words;
  // An empty path means the tool is missing. Like the later error exits, this one sets failure and
  // returns no words, so callers must check failure before they use the result.
  if (!*PAGEGEN_ARM_AS || !*PAGEGEN_ARM_OBJCOPY) {
    failure = "the ARM cross binutils are not installed";
    return words;
  }
  ToolRun as = run(PAGEGEN_ARM_AS, {source, "-o", source + ".o"});
  if (as.status != 0) {
    failure = "as: " + QString::fromUtf8(as.err);
    return words;
  }
  ToolRun copy = run(PAGEGEN_ARM_OBJCOPY, {"-O", "binary", source + ".o", source + ".bin"});
  if (copy.status != 0) {
    failure = "objcopy: " + QString::fromUtf8(copy.err);
    return words;
  }
  const QByteArray bytes = readFile(source + ".bin");
  if (bytes.size() != 16384) {
    failure = QStringLiteral("the table has %1 bytes").arg(bytes.size());
    return words;
  }
  // Bytes are joined lowest first, whatever the host's own byte order: 12 00 10 00 becomes
  // 0x00100012. The uint8_t casts keep a byte of 0x80 or more from being sign-extended.
  for (int i = 0; i < bytes.size(); i += 4)
    words.push_back(uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                    uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24);
  return words;
}

// Checks every entry against the short-descriptor first-level section
// format: the megabytes in `cacheable` have C set, all others not.
void expectSections(const std::vector<uint32_t> &words, const QSet<uint32_t> &cacheable)
{
  // A failed ASSERT leaves only this function, which is enough to keep the loop from indexing past
  // the end of words.
  ASSERT_EQ(words.size(), 4096u);
  for (uint32_t i = 0; i < 4096; ++i) {
    const uint32_t w = words[i];
    SCOPED_TRACE(QString::asprintf("entry 0x%03x = 0x%08x", i, w).toStdString());
    EXPECT_EQ(w & 3, 2u) << "a section descriptor";
    EXPECT_EQ(w & 0xFFF00000u, i << 20) << "flat: base = index << 20";
    EXPECT_EQ((w >> 2) & 1, 0u) << "B clear";
    EXPECT_EQ((w >> 3) & 1, cacheable.contains(i) ? 1u : 0u) << "C set exactly for cacheable megabytes";
    EXPECT_EQ((w >> 4) & 1, 1u) << "bit 4 (XN) set";
    EXPECT_EQ((w >> 5) & 15, 0u) << "domain 0";
    EXPECT_EQ((w >> 10) & 3, 0u) << "AP 0: access decided by the manager domain";
    // With this mask all 32 bits of the entry have been checked. Only two low parts can pass: 0x12
    // has bits 1 and 4 set, and 0x1A adds bit 3, the C bit.
    EXPECT_EQ(w & 0x000FF200u, 0u) << "TEX, APX, S, nG and bit 9 clear";
  }
}

QSet<uint32_t> range(uint32_t first, uint32_t last)
{
  QSet<uint32_t> s;
  for (uint32_t i = first; i <= last; ++i)
    s.insert(i);
  return s;
}

// TOP would end at 0xFFF00000 + 0x00200000 - 1 = 0x1000FFFFF, past 32 bits, and must be cut so
// that it covers megabyte 0xFFF alone. SDRAM_BASE has a default that a macro argument can replace.
// Unlisted is never named on a command line, so its megabyte has to stay uncached.
const char segmentsMap[] = R"map(<!DOCTYPE Board_Memory_Definition_File>
<Root name="board">
  <MemorySegment name="SDRAM" start="$(SDRAM_BASE:0x80000000)" size="0x04000000"/>
  <MemorySegment name="SRAM" start="0x00100000" size="0x1000" access="ReadOnly"/>
  <MemorySegment name="HALF" start="0x00180000" size="0x80000"/>
  <MemorySegment name="EMPTY" start="0x00300000" size="0"/>
  <MemorySegment name="TOP" start="0xFFF00000" size="0x00200000"/>
  <MemorySegment name="Unlisted" start="0x00400000" size="0x100000"/>
  <RegisterGroup name="G">
    <MemorySegment name="NESTED" start="0x00500000" size="0x100000"/>
  </RegisterGroup>
  <MemorySegment name="OUTER" start="0x00600000" size="0x100000">
    <MemorySegment name="INNER" start="0x00700000" size="0x100000"/>
  </MemorySegment>
</Root>
)map";

} // namespace

TEST(PagegenTest, UsageAndArgumentErrors)
{
  ToolRun r = run(pagegen, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.startsWith("Morvalen for ARM pagegen - Release "));
  EXPECT_TRUE(r.err.endsWith("\n\nUsage: pagegen <inputfile> <outputfile> [<segments>] [<macros>]\n\n"
                             "  <inputfile>      memory map file name\n"
                             "  <outputfile>     C output file name\n"
                             "  <segments>       semicolon seperated cacheable segment name list\n"
                             "  <macros>         semicolon seperated macro definitions list\n"))
    << r.err.toStdString();
  r = run(pagegen, {"map.xml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, pagegen.toUtf8() + ": error: input and output files required.\n");
  r = run(pagegen, {"map.xml", "out.s", "-v"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, pagegen.toUtf8() + ": error: unrecognised option -v\n");
}

TEST(PagegenTest, LoadAndCreateErrors)
{
  QTemporaryDir dir;
  const QString map = dir.filePath("bad.xml");
  writeFile(map, "<!DOCTYPE Board_Memory_Definition_File>\n<Root>\n<MemorySegment>\n</Root>\n");
  const QString out = dir.filePath("out.s");
  ToolRun r = run(pagegen, {map, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "load error tagName mismatch at 4\n");
  // The map is loaded before anything is written, so a map that fails to load must leave no output
  // behind.
  EXPECT_FALSE(QFile::exists(out));
  r = run(pagegen, {dir.filePath("none.xml"), out});
  EXPECT_EQ(QString::fromUtf8(r.err), "load error couldn't read " + dir.filePath("none.xml") + " at 0\n");
  writeFile(map, segmentsMap);
  const QString unwritable = dir.filePath("no/dir/out.s");
  r = run(pagegen, {map, unwritable});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(QString::fromUtf8(r.err), "pagegen can't create " + unwritable + "\n");
}

TEST(PagegenTest, WithoutSegmentsEveryEntryIsUncached)
{
  QTemporaryDir dir;
  const QString map = dir.filePath("map.xml");
  writeFile(map, segmentsMap);
  const QString out = dir.filePath("table.s");
  writeFile(out, "old");
  ToolRun r = run(pagegen, {map, out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QByteArray text = readFile(out);
  EXPECT_TRUE(text.contains("\n\n\n  .section .mmu_translation_table,\"a\",%progbits\n"
                            "  .type mmu_translation_table, %object\n"
                            "  .size\tmmu_translation_table, 16384\n"
                            "mmu_translation_table:\n"
                            "  .word 0x00000012\n  .word 0x00100012\n"));
  EXPECT_TRUE(text.endsWith("  .word 0xffe00012\n  .word 0xfff00012\n"));
  EXPECT_EQ(text.count("  .word 0x"), 4096);
  QString failure;
  const std::vector<uint32_t> words = assembleTable(out, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  expectSections(words, {});
}

TEST(PagegenTest, CacheableSegmentsSetTheirMegabytes)
{
  QTemporaryDir dir;
  const QString map = dir.filePath("map.xml");
  writeFile(map, segmentsMap);
  const QString out = dir.filePath("table.s");
  // The doubled semicolon gives an empty item, which is dropped, and MISSING matches no segment.
  // Neither may cause a message: the error output must hold the TOP warning alone.
  ToolRun r = run(pagegen, {map, out, "SDRAM;;SRAM;HALF;EMPTY;TOP;NESTED;OUTER;INNER;MISSING"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "warning: segment TOP runs past 0xFFFFFFFF and is cut there\n");
  QString failure;
  std::vector<uint32_t> words = assembleTable(out, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  // SDRAM: entries 0x800 to 0x83F; SRAM covers the first byte of megabyte 1;
  // HALF starts inside megabyte 1 and ends before megabyte 2; EMPTY covers
  // nothing; TOP ends at the top of the address space; segments under a
  // register group or inside a segment are not visited.
  QSet<uint32_t> expected = range(0x800, 0x83F) + QSet<uint32_t>{1, 0xFFF, 6};
  expectSections(words, expected);
  // SDRAM ends at 0x80000000 + 0x04000000 - 1 = 0x83FFFFFF, so 0x83F is its last entry and 0x840
  // the first one after it.
  EXPECT_EQ(words[0x800], 0x8000001Au);
  EXPECT_EQ(words[0x83F], 0x83F0001Au);
  EXPECT_EQ(words[0x840], 0x84000012u);
  EXPECT_TRUE(readFile(out).contains("  .word 0x8000001a\n"));

  // The macros (the fourth argument) move SDRAM.
  r = run(pagegen, {map, out, "SDRAM", "SDRAM_BASE=0x20000000;OTHER=1"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  words = assembleTable(out, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  // 0x20000000 >> 20 is 0x200. The entries from 0x800 on must be uncached again, as the set names
  // the new place only.
  expectSections(words, range(0x200, 0x23F));
}

namespace {

// Output of the test program on the simulated ARM926EJ-S; the semihosting
// calls (SVC 0x123456) are served here.
struct SimulatedRun
{
  std::string output;
  bool exited = false;
  std::string failure;
  uint32_t faultStatus = 0, faultAddress = 0;
};

// Loads the flat image, applies the patches, each an address and a word, and steps the processor
// until the program exits, stops for another reason or uses up its steps. A semihosting call halts
// the machine; the loop serves it and resumes. exited tells success, and failure holds the reason
// otherwise.
SimulatedRun runOnSimulator(const QByteArray &image, const std::vector<std::pair<uint32_t, uint32_t>> &patches)
{
  SimulatedRun result;
  ARMSimulatorMemoryRegions memory;
  // Two megabytes from address 0 take in the image, the table at 0x20000 and megabyte 1, which the
  // program writes.
  const char *parameter[] = {"RAM", "0", "2097152"};
  if (!memory.initialise(1, 3, parameter)) {
    result.failure = "memory refused";
    return result;
  }
  memory.flatMemory()->load(0x10000, image.constData(), uint32_t(image.size()));
  // Patches go in after the image, which would otherwise overwrite them.
  for (const auto &patch : patches)
    memory.flatMemory()->writeWord(patch.first, patch.second);
  ARMBaseSimulator machine(&memory, v5TE, 8);
  machine.reset();
  uint32_t *r = machine.registerFile.values;
  r[15] = 0x10000;
  // 0xD3 is supervisor mode in ARM state with IRQ and FIQ masked.
  r[16] = 0xD3;
  // Bit 2 catches the SVC vector, so the machine stops there and the image needs no handler.
  machine.vectorCatch = 1u << 2;
  machine.running = 1;
  for (int steps = 0; steps < 2000000 && !result.exited; ++steps) {
    machine.step();
    if (machine.running)
      continue;
    // A stop for any other reason, such as a data abort, ends the run; the fault registers are
    // kept for the test that provokes one.
    if (machine.stopReason != (1u << 2)) {
      result.failure = machine.message;
      result.faultStatus = machine.cp15[5120];
      result.faultAddress = machine.cp15[6144];
      return result;
    }
    // Call 0x04 prints the NUL-terminated string at r1. The limit of 4096 characters ends the loop
    // when no NUL is found.
    if (r[0] == 0x04) {
      for (uint32_t a = r[1], n = 0; n < 4096; ++a, ++n) {
        uint32_t c = 0;
        memory.flatMemory()->readByte(a, c);
        if (!c)
          break;
        result.output += char(c);
      }
    } else if (r[0] == 0x18) {
      result.exited = true;
      break;
    } else {
      result.failure = "unexpected semihosting call " + std::to_string(r[0]);
      return result;
    }
    // Returns from the exception as a handler would: the status comes from r[27], the saved one,
    // and the program counter from r[26], the link register. The prefetch must be emptied, or
    // instructions fetched at the vector could still run.
    r[16] = r[27];
    r[15] = r[26];
    machine.emptyPrefetch();
    machine.running = 1;
  }
  if (!result.exited && result.failure.empty())
    result.failure = "did not finish";
  return result;
}

} // namespace

TEST(PagegenTest, MmuProgramRunsAlikeOnTheSimulatorAndQemu)
{
  if (!*PAGEGEN_ARM_GCC || !*PAGEGEN_ARM_OBJCOPY)
    FAIL() << "arm-none-eabi-gcc and objcopy are needed";
  QTemporaryDir dir;
  const QString table = dir.filePath("table.s");
  ToolRun r = run(pagegen, {mmuSources + "/board.xml", table, "SDRAM"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QString elf = dir.filePath("mmu.elf");
  ToolRun build = run(PAGEGEN_ARM_GCC, {"-mcpu=arm926ej-s", "-marm", "-O2", "-Wall", "-Werror", "-ffreestanding",
                                        "-nostdlib", "-T", mmuSources + "/mmu.ld", "-o", elf, mmuSources + "/mmu.c",
                                        table});
  ASSERT_EQ(build.status, 0) << build.err.toStdString();
  ASSERT_EQ(run(PAGEGEN_ARM_OBJCOPY, {"-O", "binary", elf, elf + ".bin"}).status, 0);
  const QByteArray image = readFile(elf + ".bin");
  // The image starts at 0x10000 and the table at 0x20000, so a file of 0x10000 bytes or fewer
  // would lack the table.
  ASSERT_GT(image.size(), 0x10000) << "code and the table at 0x20000";

  // Entry 1 is cacheable, 0x00100000 with 0x1a; entry 256 is not, 256 << 20 = 0x10000000 with
  // 0x12. Both machines must print this same line.
  const std::string expected =
    "control 0x00001005 entry1 0x0010001a entry256 0x10000012 sum 0x0da26f80\n";
  SimulatedRun simulated = runOnSimulator(image, {});
  ASSERT_TRUE(simulated.exited) << simulated.failure;
  EXPECT_EQ(simulated.output, expected);

  if (!*PAGEGEN_QEMU)
    FAIL() << "qemu-system-arm is needed";
  QProcess qemu;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QEMU_AUDIO_DRV", "none");
  qemu.setProcessEnvironment(environment);
  // The semihosting output goes to a file of its own, apart from qemu's
  // messages.
  const QString output = dir.filePath("semihosting.txt");
  qemu.start(PAGEGEN_QEMU, {"-M", "versatilepb", "-m", "128M", "-display", "none", "-monitor", "none", "-serial",
                            "null", "-chardev", "file,id=semihosting,path=" + output, "-semihosting-config",
                            "enable=on,target=native,chardev=semihosting", "-kernel", elf});
  ASSERT_TRUE(qemu.waitForFinished(60000)) << "qemu did not finish";
  EXPECT_EQ(qemu.exitCode(), 0) << qemu.readAllStandardError().toStdString();
  EXPECT_EQ(readFile(output).toStdString(), expected);
}

TEST(PagegenTest, AFaultDescriptorMakesTheSimulatedAccessFault)
{
  if (!*PAGEGEN_ARM_GCC || !*PAGEGEN_ARM_OBJCOPY)
    FAIL() << "arm-none-eabi-gcc and objcopy are needed";
  QTemporaryDir dir;
  const QString table = dir.filePath("table.s");
  ASSERT_EQ(run(pagegen, {mmuSources + "/board.xml", table, "SDRAM"}).status, 0);
  const QString elf = dir.filePath("mmu.elf");
  ASSERT_EQ(run(PAGEGEN_ARM_GCC, {"-mcpu=arm926ej-s", "-marm", "-O2", "-ffreestanding", "-nostdlib", "-T",
                                  mmuSources + "/mmu.ld", "-o", elf, mmuSources + "/mmu.c", table})
              .status,
            0);
  ASSERT_EQ(run(PAGEGEN_ARM_OBJCOPY, {"-O", "binary", elf, elf + ".bin"}).status, 0);
  // Entry 1 (the megabyte at 0x00100000 the program writes) becomes a fault
  // descriptor; the table lies at 0x20000.
  SimulatedRun faulted = runOnSimulator(readFile(elf + ".bin"), {{0x20000 + 4 * 1, 0}});
  EXPECT_FALSE(faulted.exited);
  // No output means that the access faulted before the program printed its line.
  EXPECT_EQ(faulted.output, "");
  EXPECT_EQ(faulted.faultStatus & 0xF, 5u) << "a section translation fault";
  EXPECT_EQ(faulted.faultAddress, 0x00100000u);
  EXPECT_NE(faulted.failure.find("0x00100000"), std::string::npos) << faulted.failure;
}

// An output file that is the input (the same name, another spelling of it, a
// hard link) would replace the very file read, as a compiler refuses to: the
// run fails and the input stays byte for byte as it was.
TEST(PagegenTest, AnOutputThatIsTheInputIsRefused)
{
  QTemporaryDir dir;
  const QByteArray text = readFile(mmuSources + "/board.xml");
  // With an empty text, finding the input unchanged afterwards would prove nothing.
  ASSERT_FALSE(text.isEmpty());
  expectOutputsThatAreTheInputRefused(pagegen, "pagegen:", sameFileInput(dir, text), text);
}
