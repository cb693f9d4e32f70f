#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

using namespace programtest;

namespace {

const QString linkgen = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/linkgen");
const QString maps = QStringLiteral(MORVALEN_TEST_DATA "/maps");
const QString golden = QStringLiteral(MORVALEN_TEST_DATA "/golden");
const QString programs = QStringLiteral(MORVALEN_TEST_DATA "/programs");

QString map(const char *name)
{
  return maps + "/" + name;
}

// Links the program with the script; the linker's messages in err.
ToolRun link(const QString &script, const QString &source, const QString &elf)
{
  if (!*LINKGEN_ARM_GCC)
    return ToolRun{-1, "", "arm-none-eabi-gcc is not installed"};
  return run(LINKGEN_ARM_GCC, {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostartfiles", "-nostdlib", "-Wl,-ereset",
                               "-T", script, source, "-o", elf});
}

// The symbol table of an ELF file: name to value.
QMap<QString, quint64> symbols(const QString &elf)
{
  QMap<QString, quint64> result;
  const ToolRun r = run(LINKGEN_ARM_READELF, {"-W", "-s", elf});
  for (const QByteArray &row : r.out.split('\n')) {
    const QList<QByteArray> fields = row.simplified().split(' ');
    if (fields.size() >= 8 && fields[0].endsWith(':'))
      result.insert(QString::fromUtf8(fields[7]), fields[1].toULongLong(nullptr, 16));
  }
  return result;
}

// Section name to (address, load address, size) from the program headers
// and section headers.
struct SectionInfo
{
  quint64 address = 0, size = 0;
  QString type;
};
QMap<QString, SectionInfo> sections(const QString &elf)
{
  QMap<QString, SectionInfo> result;
  const ToolRun r = run(LINKGEN_ARM_READELF, {"-W", "-S", elf});
  static const QRegularExpression row(
    R"(\]\s+(\S+)\s+(\S+)\s+([0-9a-f]{8})\s+[0-9a-f]+\s+([0-9a-f]+))");
  for (const QByteArray &text : r.out.split('\n')) {
    const auto m = row.match(QString::fromUtf8(text));
    if (m.hasMatch())
      result.insert(m.captured(1), {m.captured(3).toULongLong(nullptr, 16), m.captured(4).toULongLong(nullptr, 16),
                                    m.captured(2)});
  }
  return result;
}

} // namespace

TEST(LinkgenTest, WorkedExample)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("example.ld");
  ToolRun r = run(linkgen, {"-memory-map-file", map("example.xml"), out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  EXPECT_EQ(readFile(out).toStdString(),
            "MEMORY\n"
            "{\n"
            "  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 0x00010000\n"
            "}\n"
            "\n"
            "\n"
            "SECTIONS\n"
            "{\n"
            "  __FLASH_segment_start__ = 0x00000000;\n"
            "  __FLASH_segment_end__ = 0x00010000;\n"
            "  __FLASH_segment_size__ = 0x00010000;\n"
            "\n"
            "\n"
            "  __text_load_start__ = __FLASH_segment_start__;\n"
            "  .text __FLASH_segment_start__ : AT(__FLASH_segment_start__)\n"
            "  {\n"
            "    __text_start__ = .;\n"
            "    *(.text .text.* .glue_7t .glue_7 .gnu.linkonce.t.* .gcc_except_table .ARM.extab* "
            ".gnu.linkonce.armextab.*)\n"
            "  }\n"
            "  __text_end__ = __text_start__ + SIZEOF(.text);\n"
            "  __text_size__ = SIZEOF(.text);\n"
            "  __text_load_end__ = __text_end__;\n"
            "\n"
            "  __FLASH_segment_used_end__ = __FLASH_segment_start__ + SIZEOF(.text);\n"
            "  __FLASH_segment_used_size__ = __FLASH_segment_used_end__ - __FLASH_segment_start__;\n"
            "\n"
            "}\n"
            "\n");
}

// Every script beside the golden file it must equal.
TEST(LinkgenTest, GoldenScripts)
{
  const struct
  {
    const char *golden;
    QStringList arguments;
    const char *warning;
  } cases[] = {
    {"placement.ld",
     {"-memory-map-file", map("board.xml"), "-section-placement-file", map("placement.xml"),
      "-check-segment-overflow", "-symbols", "__STACKSIZE__=0x400;__HEAPSIZE__=0x200", "-default-fill-pattern",
      "0xAA"},
     ""},
    {"sections.ld",
     {"-memory-map-file", map("sections.xml"), "-check-segment-overflow", "-symbols", "__STACKSIZE__=256"}, ""},
    {"sections_plain.ld", {"-memory-map-file", map("sections.xml"), "-symbols", "__STACKSIZE__"}, ""},
    {"end_c.ld", {"-memory-map-file", map("endplace.xml"), "-memory-map-macros", "FLAG_A=no;FLAG_B=no", "-memory-map-macros", "FLAG_C=yes;SIZE_B=0x100"}, ""},
    {"end_b.ld", {"-memory-map-file", map("endplace.xml"), "-check-segment-overflow", "-memory-map-macros", "FLAG_A=no;FLAG_B=Yes;FLAG_C=no;SIZE_B=0x100"}, ""},
    {"end_warning.ld",
     {"-memory-map-file", map("endplace.xml"), "-memory-map-macros", "FLAG_A=yes;FLAG_B=no;FLAG_C=no;SIZE_B=big"},
     "warning: cannot place section .a at end of segment because section .b does not have a fixed size\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.golden);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.ld");
    ToolRun r = run(linkgen, QStringList(c.arguments) << out);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), c.warning);
    const QByteArray expected = readFile(golden + "/" + c.golden);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readFile(out).toStdString(), expected.toStdString());
  }
}

// The placement fixture linked by the cross linker: every section lands
// where the script's symbols say, .data loads in FLASH and runs in RAM, the
// checksum sits against the end of FLASH.
TEST(LinkgenTest, LinksWithTheCrossLinker)
{
  if (!*LINKGEN_ARM_GCC || !*LINKGEN_ARM_READELF)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  const QString script = dir.filePath("app.ld"), elf = dir.filePath("app.elf");
  ToolRun r = run(linkgen, {"-memory-map-file", map("board.xml"), "-section-placement-file", map("placement.xml"),
                            "-check-segment-overflow", "-symbols", "__STACKSIZE__=0x400;__HEAPSIZE__=0x200", script});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  r = link(script, programs + "/app.c", elf);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();

  const auto s = symbols(elf);
  const auto sec = sections(elf);
  EXPECT_EQ(s.value("__vectors_start__"), 0u);
  EXPECT_EQ(sec.value(".vectors").address, 0u);
  EXPECT_EQ(sec.value(".vectors").size, 8u);
  EXPECT_EQ(s.value("__text_start__"), sec.value(".text").address);
  EXPECT_EQ(s.value("__text_start__") % 4, 0u);
  EXPECT_GE(s.value("__text_start__"), s.value("__vectors_end__"));
  EXPECT_EQ(s.value("__rodata_start__"), sec.value(".rodata").address);
  // .data runs at the start of RAM and is loaded behind .rodata.
  EXPECT_EQ(sec.value(".data").address, 0x20000000u);
  EXPECT_EQ(s.value("__data_start__"), 0x20000000u);
  EXPECT_EQ(s.value("__data_load_start__"), (s.value("__rodata_end__") + 3) & ~3ull);
  EXPECT_EQ(s.value("__data_load_end__") - s.value("__data_load_start__"), sec.value(".data").size);
  EXPECT_EQ(s.value("__data_run_start__"), 0x20000000u);
  EXPECT_EQ(s.value("__data_run_end__"), 0x20000000u + sec.value(".data").size);
  EXPECT_EQ(s.value("__bss_start__"), (s.value("__data_run_end__") + 3) & ~3ull);
  EXPECT_EQ(sec.value(".bss").size, 64u);
  EXPECT_EQ(s.value("__heap_base"), s.value("__heap_start__"));
  EXPECT_EQ(s.value("__heap_limit") - s.value("__heap_base"), 0x200u);
  EXPECT_EQ(s.value("__stack_end__") - s.value("__stack_start__"), 0x400u);
  EXPECT_EQ(s.value("__stack_start__") % 8, 0u);
  EXPECT_EQ(s.value("__checksum_start__"), 0x40000u - 8);
  EXPECT_EQ(sec.value(".checksum").address, 0x40000u - 8);
  EXPECT_EQ(s.value("__FLASH_segment_used_end__"), 0x40000u);
  EXPECT_EQ(s.value("__Internal_RAM_segment_end__"), 0x20002000u);
  EXPECT_EQ(s.value("__flash_bytes"), 0x40000u);
  EXPECT_EQ(s.value("__STACKSIZE__"), 0x400u);
}

TEST(LinkgenTest, OversizedDataFailsTheLink)
{
  if (!*LINKGEN_ARM_GCC)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  const QString script = dir.filePath("small.ld");
  ToolRun r = run(linkgen, {"-check-segment-overflow", "-memory-map-file", map("ram.xml"), script});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  r = link(script, programs + "/big_data.c", dir.filePath("big.elf"));
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(r.err.contains("error: .data is too large to fit in RAM memory segment")) << r.err.toStdString();
  // Without the checks the same program links.
  r = run(linkgen, {"-memory-map-file", map("ram.xml"), script});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(link(script, programs + "/big_data.c", dir.filePath("big.elf")).status, 0);
}

// A section that fills a segment ending at 2^32 passes the overflow check.
TEST(LinkgenTest, SegmentAtTheTopOfTheAddressSpaceLinks)
{
  if (!*LINKGEN_ARM_GCC || !*LINKGEN_ARM_READELF)
    GTEST_SKIP() << "the ARM cross toolchain is not installed";
  QTemporaryDir dir;
  const QString script = dir.filePath("top.ld"), elf = dir.filePath("top.elf");
  ToolRun r = run(linkgen, {"-check-segment-overflow", "-memory-map-file", map("sections.xml"), "-symbols",
                            "__STACKSIZE__=256", script});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(readFile(script).contains("  __TOP_segment_end__ = 0x100000000;\n"));
  r = link(script, programs + "/top.c", elf);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const auto s = symbols(elf);
  EXPECT_EQ(s.value("__top_start__"), 0xFFFF0000u);
  EXPECT_EQ(sections(elf).value(".top").size, 0x10000u);
  EXPECT_EQ(s.value("__stack_end__") - s.value("__stack_start__"), 256u);
  EXPECT_EQ(s.value("__config_start__"), 0x0800F000u);
}

TEST(LinkgenTest, UsageText)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("none.ld");
  const QList<QStringList> cases = {
    {}, {"-memory-map-file", map("example.xml")}, {"-memory-map-file", map("example.xml"), out, out + "2"}, {out},
    {"-memory-map-file", "", out}};
  for (const QStringList &arguments : cases) {
    ToolRun r = run(linkgen, arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.startsWith("Morvalen for ARM linkgen - Release ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\n\nUsage:\n\n  linkgen -memory-map-file <memory-map> [options] <ld-script>\n\n"
                               "  <ld-script>                        ld script output file\n"));
    EXPECT_TRUE(r.err.contains("  -default-fill-pattern <pattern>    Specifies the default fill pattern for "
                               "unspecified regions of memory\n"));
    EXPECT_TRUE(r.err.endsWith("  -verbose                           Enable verbose output\n"));
    EXPECT_FALSE(QFileInfo::exists(out));
  }
}

TEST(LinkgenTest, Options)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("o.ld");
  // Macros of two options are joined; the misspelt placement option is the
  // one that exists.
  ToolRun r = run(linkgen, {"-memory-map-file", map("endplace.xml"), "-memory-map-macros", "FLAG_A=1;FLAG_B=2",
                            "-memory-map-macros", "FLAG_C=yes;SIZE_B=4", "-section-placment-macros", "X=1",
                            "-symbols", "A=1", "-symbols", "A=2;B", "-symbols", "C=3=4", out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QByteArray script = readFile(out);
  EXPECT_TRUE(script.contains("\n  A = 2;\n  B = ;\n  C = 3;\n\n")) << script.toStdString();
  EXPECT_TRUE(script.contains("  .c __RAM_segment_end__ - 512 (NOLOAD) : AT(__RAM_segment_end__ - 512)\n"))
    << script.toStdString();

  const QString placement = dir.filePath("placement.xml");
  writeFile(placement, "<!DOCTYPE Linker_Placement_File>\n<Root name=\"P\">\n  <MemorySegment name=\"FLASH\">\n"
                       "    <ProgramSection name=\".extra\" load=\"Yes\"/>\n  </MemorySegment>\n</Root>\n");
  r = run(linkgen, {"-memory-map-file", map("ram.xml"), "-verbose", "-section-placement-file", placement, out});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.toStdString(), "Using memory map file " + map("ram.xml").toStdString() +
                                   "\nUsing section placement file " + placement.toStdString() +
                                   "\nAdding section from memory map file .data\n"
                                   "Adding section from memory map file .bss\n"
                                   "Adding section from memory map file .vectors\n"
                                   "Adding section from memory map file .text\n"
                                   "Adding section from memory map file .rodata\n"
                                   "Adding section from placement file .extra\n"
                                   "Laying out section .data\n"
                                   "Laying out section .bss\n"
                                   "Laying out section .vectors\n"
                                   "Laying out section .text\n"
                                   "Laying out section .rodata\n"
                                   "Laying out section .extra\n");
  EXPECT_TRUE(readFile(out).contains("  __extra_load_start__ = __rodata_end__;\n"));
}

// Every failure: the message, status 1 and no script left at the output
// path, also one of an earlier run.
TEST(LinkgenTest, ErrorsLeaveNoScript)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("stale.ld");
  auto section = [](const char *name, const char *attributes = "") {
    return QByteArray("    <ProgramSection name=\"") + name + "\" load=\"No\" " + attributes + "/>\n";
  };
  auto ram = [](const QByteArray &sections, const char *name = "RAM", const char *start = "0x20000000") {
    return QByteArray("  <MemorySegment name=\"") + name + "\" start=\"" + start + "\" size=\"0x1000\">\n" +
           sections + "  </MemorySegment>\n";
  };
  auto document = [&](const QByteArray &body) {
    const QString path = dir.filePath(QString::number(qHash(body)) + ".xml");
    writeFile(path, "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"R\">\n" + body + "</Root>\n");
    return path;
  };
  const struct
  {
    QStringList arguments;
    const char *message;
  } cases[] = {
    {{"-memory-map-file", document(ram(section(".a", "runin=\".c\"") + section(".b") + section(".c"))), out},
     "error: cyclic memory section dependency with section .a\n"},
    {{"-memory-map-file", document(ram(section(".a", "runin=\".none\""))), out},
     "error: cannot find run section .none referenced in a\n"},
    {{"-memory-map-file",
      document(ram(section(".x", "runin=\".y\"")) + ram(section(".y", "runin=\".z\"") + section(".z"), "RAM2")),
      out},
     "error: run section .y cannot have run in sections\n"},
    {{"-memory-map-file", dir.filePath("missing.xml"), out}, "error: cannot load memory map file\n"},
    {{"-memory-map-file", map("example.xml"), "-section-placement-file", dir.filePath("missing.xml"), out},
     "error: cannot load section placement file\n"},
    {{"-memory-map-file", map("example.xml"), out, "-section-placement-macros", "X=1"},
     "error: unknown option option -section-placement-macros\n"},
    {{"-memory-map-file", map("example.xml"), out, "-symbols"}, "error: symbol definition required for -symbol\n"},
    {{out, "-memory-map-file"}, "error: file required for -memory-map-file\n"},
    {{out, "-memory-map-file", map("example.xml"), "-default-fill-pattern"},
     "error: pattern required for -default-fill-pattern\n"},
    {{out, "-memory-map-file", map("example.xml"), "-memory-map-macros"},
     "error: macro definition required for -memory-map-macros\n"},
    {{out, "-memory-map-file", map("example.xml"), "-section-placement-file"},
     "error: file required for -section-placement-file\n"},
    {{out, "-memory-map-file", map("example.xml"), "-section-placment-macros"},
     "error: macro definition required for -section-placment-macros\n"},
    {{"-memory-map-file", map("example.xml"), dir.filePath("no/such/dir/x.ld")},
     "error: cannot open %1 for writing\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(writeFile(out, "stale script\n"));
    ToolRun r = run(linkgen, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(), QString::fromUtf8(c.message).arg(dir.filePath("no/such/dir/x.ld")).toStdString());
    if (c.arguments.contains(out)) {
      EXPECT_FALSE(QFileInfo::exists(out));
    }
  }
}

// The script's name may also name an input: the same name twice, another
// spelling, a hard link, a typo'd option beside it.  The run fails without
// writing a script (as a compiler refuses an input that is its output), and
// the input, which the removal of a stale script must spare, stays as it was.
TEST(LinkgenTest, AnInputNamedAsTheScriptIsKept)
{
  QTemporaryDir dir;
  const QString memory = dir.filePath("board.xml"), placement = dir.filePath("placement.xml");
  const QString hardLink = dir.filePath("linked.xml");
  const QByteArray memoryText = readFile(map("board.xml")), placementText = readFile(map("placement.xml"));
  ASSERT_FALSE(memoryText.isEmpty());
  ASSERT_FALSE(placementText.isEmpty());
  const QString dotted = QDir(dir.path()).filePath("./board.xml");
  const QString refused = QStringLiteral("error: the ld script %1 is an input file; it is left as it is\n");
  const struct
  {
    QStringList arguments;
    QString message;
  } cases[] = {
    {{"-memory-map-file", memory, memory}, refused.arg(memory)},
    {{"-memory-map-file", memory, dotted}, refused.arg(dotted)},
    {{"-memory-map-file", memory, hardLink}, refused.arg(hardLink)},
    {{"-memory-map-file", memory, "-section-placement-file", placement, placement}, refused.arg(placement)},
    // A fault met before the input check: the removal of the stale script
    // must not take the input with it, whichever side of the fault it is on.
    {{"-memory-map-file", memory, memory, "-bogus"}, "error: unknown option option -bogus\n"},
    {{memory, "-bogus", "-memory-map-file", memory}, "error: unknown option option -bogus\n"},
    {{"-memory-map-file", memory, "-section-placement-file", placement, placement, "-symbols"},
     "error: symbol definition required for -symbol\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QFile::remove(hardLink);
    ASSERT_TRUE(writeFile(memory, memoryText));
    ASSERT_TRUE(writeFile(placement, placementText));
    ASSERT_EQ(::link(memory.toLocal8Bit().constData(), hardLink.toLocal8Bit().constData()), 0);
    const ToolRun r = run(linkgen, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(), c.message.toStdString());
    EXPECT_EQ(readFile(memory), memoryText);
    EXPECT_EQ(readFile(placement), placementText);
  }
}
