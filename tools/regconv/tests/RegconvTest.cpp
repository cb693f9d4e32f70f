/*
 * Runs the installed regconv program as a separate process and checks its exit status, its two
 * output streams and the files it writes. Inputs are either fixtures and samples from the test
 * data or small descriptions written into a temporary directory that each test owns. Results are
 * compared with golden files byte for byte, loaded again through MemoryMap to look up single
 * elements, or checked by xmllint. The tests share only the constant paths and the small helpers
 * below, so they can run in any order. Most expected messages are exact texts, so rewording a
 * message in the program or its readers means changing them here too.
 */
#include "MemoryMap.h"
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

using namespace programtest;

namespace {

// The macros must expand to string literals, as they are joined with the path after them at
// compile time. The program has to be installed before the tests run.
const QString program = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/regconv");
const QString samples = QStringLiteral(MORVALEN_TEST_DATA "/samples");
const QString goldens = QStringLiteral(MORVALEN_TEST_DATA "/golden");
const QString svdFixture = QStringLiteral(MORVALEN_SVD_FIXTURE "/device.svd");
const QString svdGolden = QStringLiteral(MORVALEN_SVD_FIXTURE "/device.xml");

// The directory is the one the program runs in, which matters for relative names, both in the
// arguments and inside an RDT description.
ToolRun regconv(const QStringList &arguments, const QString &directory = QString())
{
  return run(program, arguments, directory);
}

// Returns xmllint's exit status, 0 for well-formed XML. If xmllint can't be started the result is
// negative, so the comparisons with 0 fail instead of passing unnoticed.
int xmllint(const QString &path)
{
  return QProcess::execute("xmllint", {"--noout", path});
}

// The interrupts go inside peripheral P, after its registers; the second argument holds whole
// peripheral elements that follow P as siblings. P has one 32-bit register R at 0x1000, so the
// description converts even with both parts empty.
QByteArray svdWithInterrupts(const QByteArray &interrupts, const QByteArray &peripherals = "")
{
  return "<device><name>D</name><peripherals><peripheral><name>P</name><baseAddress>0x1000</baseAddress>"
         "<registers><register><name>R</name><addressOffset>0</addressOffset><size>32</size></register></registers>" +
         interrupts + "</peripheral>" + peripherals + "</peripherals></device>";
}

} // namespace

// Each case leaves a number of file names other than two. "-tcf" alone is taken as an option and
// leaves none, while "-unknown" is itself counted as a name and makes three.
TEST(RegconvTest, UsageGoesToStandardOutputWithStatus1)
{
  const QStringList cases[] = {{}, {"only-one"}, {"a", "b", "c"}, {"-tcf"}, {"-unknown", "a", "b"}};
  for (const QStringList &arguments : cases) {
    ToolRun r = regconv(arguments);
    EXPECT_EQ(r.status, 1) << arguments.join(' ').toStdString();
    EXPECT_TRUE(r.out.startsWith("Usage:\n  regconv [options] svd_file memory_map_file\n\nOptions:\n"))
      << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("  -include-macros m        Add an <include file_name='f' macros='m'\n"));
    EXPECT_TRUE(r.err.isEmpty());
  }
  // One newline for each line of the text, so an option added to the usage changes this count.
  EXPECT_EQ(regconv({}).out.count('\n'), 15);
}

TEST(RegconvTest, MissingOptionValuesAreNamed)
{
  const struct
  {
    const char *option, *message;
  } cases[] = {
    {"-irq-table", "Filename required for -irq-table option\n"},
    {"-irq-start", "Size required for -irq-start option\n"},
    {"-ignore-name", "Name required for -ignore-name option\n"},
    {"-nvic", "Num prioirty bits required for -nvic option\n"},
    {"-include", "Argument required for -include option\n"},
    {"-include-macros", "Argument required for -include-macros option\n"},
  };
  for (const auto &c : cases) {
    ToolRun r = regconv({"in.svd", "out.xml", c.option});
    EXPECT_EQ(r.status, 1) << c.option;
    // The whole error output is compared, so nothing may be printed besides the message, and its
    // spelling must match the program's table letter for letter.
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(r.out.isEmpty());
  }
}

// Converts the fixture twice. The first run must match the golden map exactly; the second uses
// other options and is checked by its text only, since it overwrites the same output file.
TEST(RegconvTest, FixtureConvertsToAMapTheModelAndXmllintAccept)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("device.xml");
  ToolRun r = regconv({svdFixture, out, "-ignore-name", "reserved"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(out), readFile(svdGolden));
  EXPECT_EQ(xmllint(out), 0);
  MemoryMap map;
  ASSERT_TRUE(map.load(out, QString(), true)) << map.errorText;
  EXPECT_EQ(map.docType, "Register_Definition_File");
  MemoryMapElement *cr = MemoryMap::findByName(map.rootElement(), "P_ch1.CR", MemoryMapElement::Register);
  ASSERT_NE(cr, nullptr);
  // A register's start is an absolute address, with the peripheral's base already added to the
  // offset.
  EXPECT_EQ(cr->start(), 0x40002124u);

  // The options reach the reader.
  ASSERT_EQ(regconv({"-reg-size-bytes", "-ignore-description", svdFixture, out}).status, 0);
  const QByteArray text = readFile(out);
  // This run also leaves out -ignore-name, so the entries named RESERVED have to be in the map.
  EXPECT_FALSE(text.contains("description="));
  // Either form will do: the size left out, or written as 32 bits in front of the name.
  EXPECT_TRUE(text.contains("name=\"T0_CR_R\" access=\"Read/Write\"") || text.contains("size=\"32\" name=\"T0_CR_R\""));
  EXPECT_TRUE(text.contains("name=\"RESERVED\""));
}

// With a start of 0 the slot number is also the interrupt's number in the NVIC registers, so the
// positions below follow directly from the fixture's slots. Later runs reuse both output paths,
// and each replaces the files of the one before.
TEST(RegconvTest, NvicGroupAndVectorTable)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  const QString vec = dir.filePath("vectors");
  ToolRun r = regconv({"-irq-start", "0", "-irq-table", vec, "-nvic", "3", svdFixture, out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(vec + ".vec"), readFile(goldens + "/device.vec"));
  MemoryMap map;
  ASSERT_TRUE(map.load(out));
  MemoryMapElement *nvic = MemoryMap::findByName(map.rootElement(), "NVIC", MemoryMapElement::RegisterGroup);
  ASSERT_NE(nvic, nullptr);
  MemoryMapElement *iser1 = MemoryMap::findByName(nvic, "NVIC_ISER1", MemoryMapElement::Register);
  ASSERT_NE(iser1, nullptr);
  MemoryMapElement *usart = MemoryMap::findByName(iser1, "USART1", MemoryMapElement::BitField);
  ASSERT_NE(usart, nullptr);
  // USART1 is in slot 37. Each enable register covers 32 interrupts, so it is bit 37 - 32 = 5 of
  // the second one, NVIC_ISER1.
  EXPECT_EQ(usart->start(), 5u);
  MemoryMapElement *ipr1 = MemoryMap::findByName(nvic, "NVIC_IPR1", MemoryMapElement::Register);
  // Each priority register holds four interrupts of one byte each, and the priority bits sit at
  // the top of the byte. With 3 bits they begin at bit 5 of the byte, so the second byte of
  // NVIC_IPR1 gives 8 + 5 = 13.
  EXPECT_EQ(MemoryMap::findByName(ipr1, "TIMER0", MemoryMapElement::BitField)->start(), 13u);
  // The priority registers begin at 0xE000E400 and are 4 bytes apart, so number 9 lies 0x24
  // further on. The highest interrupt, 37, falls in register 37 / 4 = 9, which is why there is no
  // tenth.
  EXPECT_EQ(MemoryMap::findByName(nvic, "NVIC_IPR9", MemoryMapElement::Register)->start(), 0xE000E424u);
  EXPECT_EQ(MemoryMap::findByName(nvic, "NVIC_IPR10", MemoryMapElement::Register), nullptr);

  // The default first entry is 16.
  ASSERT_EQ(regconv({"-irq-table", vec, svdFixture, out}).status, 0);
  QByteArray lines = readFile(vec + ".vec");
  // Slots 16 to 37 inclusive make 22 lines, and USART1 in slot 37 is the last of them.
  EXPECT_EQ(lines.count('\n'), 22);
  EXPECT_TRUE(lines.endsWith("ISR_RESERVED\nISR_HANDLER USART1_IRQHandler\n"));
  EXPECT_FALSE(readFile(out).contains("\"NVIC\"")) << "no NVIC group without -nvic";

  // Slots 0 and 2 named: handler, reserved, handler; a start above the
  // highest slot gives an empty file.
  const QString small = dir.filePath("small.svd");
  // FAR has the number 256, one past the last of the 256 slots. It must be dropped and must not
  // raise the highest slot, which stays at 2. INT_B comes out as B, without its prefix.
  writeFile(small, svdWithInterrupts("<interrupt><name>A</name><value>0</value></interrupt>"
                                     "<interrupt><name>INT_B</name><value>2</value></interrupt>"
                                     "<interrupt><name>FAR</name><value>256</value></interrupt>"));
  ASSERT_EQ(regconv({"-irq-start", "0", "-irq-table", vec, small, out}).status, 0);
  EXPECT_EQ(readFile(vec + ".vec"), "ISR_HANDLER A_IRQHandler\nISR_RESERVED\nISR_HANDLER B_IRQHandler\n");
  // The hexadecimal start checks that the number's base is taken from its prefix. Slot 3 is just
  // above the highest slot, so the file is created but has no lines.
  ASSERT_EQ(regconv({"-irq-start", "0x3", "-irq-table", vec, small, out}).status, 0);
  EXPECT_EQ(readFile(vec + ".vec"), "");
}

// The input brings its own peripheral named NVIC with a register OLD, which tells the input's
// group from the generated one.
TEST(RegconvTest, NvicReplacesTheInputsGroupAndZeroBitsMakeNone)
{
  QTemporaryDir dir;
  const QString in = dir.filePath("nvic.svd");
  const QString out = dir.filePath("out.xml");
  writeFile(in, svdWithInterrupts("<interrupt><name>A</name><value>17</value></interrupt>",
                                  "<peripheral><name>NVIC</name><baseAddress>0xE000E100</baseAddress>"
                                  "<registers><register><name>OLD</name><addressOffset>0</addressOffset>"
                                  "</register></registers></peripheral>"));
  // Zero priority bits count as no -nvic at all, so the input's group has to survive unchanged.
  ASSERT_EQ(regconv({"-nvic", "0", in, out}).status, 0);
  EXPECT_TRUE(readFile(out).contains("name=\"OLD\""));
  ASSERT_EQ(regconv({"-nvic", "2", "-ignore-description", in, out}).status, 0);
  const QByteArray text = readFile(out);
  EXPECT_FALSE(text.contains("name=\"OLD\""));
  // Exactly one group may remain: the input's is removed before the new one is added.
  EXPECT_EQ(text.count("name=\"NVIC\""), 1);
  // Slot 17 is interrupt 17 - 16 = 1, so its enable field is bit 1. Both orders of the attributes
  // are accepted.
  EXPECT_TRUE(text.contains("<BitField start=\"1\" size=\"1\" name=\"A\" />") ||
              text.contains("<BitField name=\"A\" start=\"1\" size=\"1\" />"))
    << text.toStdString();
  // Interrupt 1 has the second byte of the first priority register. Two bits at the top of that
  // byte begin at 8 + (8 - 2) = 14.
  EXPECT_TRUE(text.contains("<BitField name=\"A\" start=\"14\" size=\"2\" />")) << "slot 17 is entry 1 from 16";
}

// The file name holds a $(...) macro, which must arrive in the map as it was typed. No shell is
// involved, so it needs no quoting here.
TEST(RegconvTest, IncludeElementIsAppended)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  ASSERT_EQ(regconv({"-include", "$(TargetsDir)/core.xml", "-include-macros", "A=1;B=2", svdFixture, out}).status, 0);
  const QByteArray text = readFile(out);
  // Matching the end of the file shows that the element is the root's last child. It also pins the
  // indentation of two spaces and the no_root attribute, which the program adds by itself.
  EXPECT_TRUE(text.endsWith("  <include filename=\"$(TargetsDir)/core.xml\" macros=\"A=1;B=2\" no_root=\"1\" />\n"
                            "</Processor>\n"))
    << text.right(200).toStdString();
  ASSERT_EQ(regconv({"-include", "a.xml", "-include", "b.xml", svdFixture, out}).status, 0);
  EXPECT_TRUE(readFile(out).contains("<include filename=\"b.xml\" no_root=\"1\" />"));
  EXPECT_FALSE(readFile(out).contains("a.xml")) << "a later option replaces an earlier one";
  EXPECT_EQ(xmllint(out), 0);
}

// Two cases give a second format option as well. They show that the choice follows a fixed order,
// TCF before DDF before RDT, and not the order of the arguments.
TEST(RegconvTest, OtherInputFormatsGiveTheGoldenMaps)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  const struct
  {
    QStringList arguments;
    const char *golden;
  } cases[] = {
    {{"-tcf", "board.tcf"}, "board.xml"},
    {{"-ddf", "-tcf", "board.tcf"}, "board.xml"},
    {{"-ddf", "device.ddf"}, "device.xml"},
    {{"-rdt", "-ddf", "device.ddf"}, "device.xml"},
    {{"-rdt", "cpu.rdt"}, "cpu.xml"},
  };
  for (const auto &c : cases) {
    // The program runs in the samples directory, so the bare file names are found there, while the
    // output has an absolute path in the temporary directory.
    ToolRun r = regconv(c.arguments + QStringList{out}, samples);
    ASSERT_EQ(r.status, 0) << c.golden << r.err.toStdString();
    EXPECT_EQ(readFile(out), readFile(goldens + "/" + c.golden)) << c.golden;
    EXPECT_EQ(xmllint(out), 0) << c.golden;
    MemoryMap map;
    EXPECT_TRUE(map.load(out)) << c.golden;
  }
  MemoryMap ddf;
  // The golden map can stand in for the output here, since the loop has just compared the two byte
  // for byte.
  ASSERT_TRUE(ddf.load(goldens + "/device.xml"));
  MemoryMapElement *gpio = MemoryMap::findByName(ddf.rootElement(), "GPIO", MemoryMapElement::RegisterGroup);
  EXPECT_EQ(gpio->start(), 0x40038000u) << "the lowest register's start";
  MemoryMapElement *pins = MemoryMap::findByName(gpio, "PIN45", MemoryMapElement::BitField);
  // PIN45 covers bits 4 and 5, hence a start of 4 and a size of 2.
  EXPECT_EQ(pins->start(), 4u);
  EXPECT_EQ(pins->size(), 2u);
  // These two registers must not reach the map. Looking them up by name guards against a golden
  // file renewed from output that contains them.
  EXPECT_EQ(MemoryMap::findByName(ddf.rootElement(), "ORPHAN", MemoryMapElement::Register), nullptr);
  EXPECT_EQ(MemoryMap::findByName(ddf.rootElement(), "GPIO_NOSIZE", MemoryMapElement::Register), nullptr);
  MemoryMap rdt;
  ASSERT_TRUE(rdt.load(goldens + "/cpu.xml"));
  EXPECT_EQ(MemoryMap::findByName(rdt.rootElement(), "ICDICTR", MemoryMapElement::Register)->start(), 0xF8F01010u);
  // Bit fields named RESERVED are likewise kept out of a map made from an RDT description.
  EXPECT_EQ(MemoryMap::findByName(rdt.rootElement(), "RESERVED", MemoryMapElement::BitField), nullptr);
}

// A well-formed file without the elements its reader looks for is no error. In the last case the
// only cpu has another id than the one searched for, so no Cortex-A9 is found.
TEST(RegconvTest, InputsWithoutTheExpectedRootGiveNoRoot)
{
  QTemporaryDir dir;
  const QString in = dir.filePath("in.xml");
  const QString out = dir.filePath("out.xml");
  const struct
  {
    const char *option;
    const char *text;
  } cases[] = {
    {"-tcf", "<boards><other/><board/></boards>"},
    {"-tcf", "<board><peripheral name=\"X\"/></board>"},
    {"-rdt", "<device><cpu id=\"CortexM3_0\"/></device>"},
  };
  for (const auto &c : cases) {
    writeFile(in, c.text);
    ASSERT_EQ(regconv({c.option, in, out}).status, 0) << c.text;
    // With no root element the saved file is the document type line alone.
    EXPECT_EQ(readFile(out), "<!DOCTYPE Register_Definition_File>\n") << c.text;
  }
}

// Every failing read uses the same output path, which must not exist after any of them. The write
// failures come last, because one of those runs does leave a map there.
TEST(RegconvTest, ReadAndWriteErrorsNameTheFile)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  const QString bad = dir.filePath("bad.xml");
  const QByteArray badText = "<boards>\n  <board></boards>";
  writeFile(bad, badText);
  // The mismatched end tag on line 2: the place named lies within it.
  const int endTagFrom = badText.indexOf("</boards>") - badText.indexOf('\n');
  // Both bounds are columns counted from 1. The newline is at index 8 and the end tag at index 18,
  // so the tag begins in column 10, and its 9 characters end in column 18.
  const int endTagTo = endTagFrom + int(strlen("</boards>")) - 1;
  const QString missing = dir.filePath("missing");
  const QString noDevice = dir.filePath("nodevice.svd");
  writeFile(noDevice, "<?xml version=\"1.0\"?>\n<notadevice/>\n");
  // The dim of 100000 is above the limit of 65536 elements. The %s in the name has to appear in
  // the message unchanged, so the name must never be used as a format string.
  const QString forged = dir.filePath("forged.svd");
  writeFile(forged, "<device><peripherals>\n<peripheral><name>P</name><baseAddress>0</baseAddress><registers>\n"
                    "<register><name>R%s</name><dim>100000</dim><dimIncrement>4</dimIncrement></register>"
                    "</registers></peripheral></peripherals></device>");
  const QString badBase = dir.filePath("badbase.svd");
  writeFile(badBase, "<device><peripherals>\n<peripheral><name>P</name>\n  <baseAddress>zz</baseAddress>"
                     "</peripheral></peripherals></device>");
  const QString wideField = dir.filePath("widefield.svd");
  writeFile(wideField, "<device><peripherals>\n<peripheral><name>P</name><baseAddress>0</baseAddress><registers>\n"
                       "<register><name>R</name><size>8</size><fields>\n <field><name>F</name><bitRange>[8:1]</bitRange>"
                       "</field></fields></register></registers></peripheral></peripherals></device>");
  // The third member is only the beginning of the reason. It is empty for the directory read as
  // DDF, where the wording is left open, and it stops before the number where the column is
  // checked against the end tag.
  const struct
  {
    QStringList arguments;
    QString file;
    QString why;
  } reads[] = {
    {{missing, out}, missing, "couldn't read " + missing},
    {{"-tcf", missing, out}, missing, "couldn't read " + missing},
    {{"-tcf", bad, out}, bad, "tagName mismatch at line 2, column "},
    {{"-ddf", dir.path(), out}, dir.path(), ""},
    {{"-rdt", bad, out}, bad, "tagName mismatch at line 2, column "},
    {{bad, out}, bad, "tagName mismatch at line 2, column "},
    {{noDevice, out}, noDevice, "no device element"},
    {{forged, out}, forged, "register R%s has dim 100000, more than 65536 elements at line 3"},
    {{badBase, out}, badBase, "peripheral P has baseAddress zz, which is no number at line 3, column 3\n"},
    {{wideField, out}, wideField, "field R.F (bits 1 to 8) lies past the 8 bits of its register at line 4, column 2\n"},
  };
  for (const auto &c : reads) {
    ToolRun r = regconv(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments.join(' ').toStdString();
    const QString err = QString::fromUtf8(r.err);
    const QString head = "error: read of " + c.file + " failed: ";
    EXPECT_TRUE(err.startsWith(head + c.why)) << err.toStdString();
    // Exactly one newline, at the end, means that a failure is reported in a single line.
    EXPECT_TRUE(err.endsWith("\n") && err.count('\n') == 1) << err.toStdString();
    // The head and the newline alone would give a size of head + 1, so a longer text means that
    // some reason follows.
    EXPECT_GT(err.size(), head.size() + 1) << "a reason is given";
    if (c.why.endsWith("column ")) {
      // Takes what follows the expected beginning, which is the column and the newline. Text that
      // is no number gives 0 and fails the lower bound.
      const int column = err.mid(head.size() + c.why.size()).trimmed().toInt();
      EXPECT_GE(column, endTagFrom) << err.toStdString();
      EXPECT_LE(column, endTagTo) << err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
  }
  // An RDT instance file that is missing.
  const QString rdt = dir.filePath("cpu.rdt");
  // The instance names its file without a directory, and the run below uses the temporary
  // directory as its working directory. The message has to name absent.xml, the file that failed,
  // and not the description that refers to it.
  writeFile(rdt, "<cpu id=\"CortexA9_0\"><instance id=\"X\" baseaddr=\"0\" xml=\"absent.xml\"/></cpu>");
  ToolRun r = regconv({"-rdt", rdt, out}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: read of absent.xml failed: couldn't read absent.xml\n");

  const QString unwritable = dir.filePath("no/such/dir/out.xml");
  r = regconv({svdFixture, unwritable});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(QString::fromUtf8(r.err), "error: write of " + unwritable + " failed\n");
  // No earlier run in this test has written the output, so finding it afterwards shows that this
  // run saved the map and failed only at the vector table.
  r = regconv({"-irq-table", dir.filePath("no/such/v"), svdFixture, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(QString::fromUtf8(r.err), "error: write of " + dir.filePath("no/such/v") + ".vec failed\n");
  EXPECT_TRUE(QFile::exists(out)) << "the output is written before the vector file";
}

// Texts that are no number in SVD's notation (decimal, 0x hexadecimal, #
// binary, a k, M, G or T scale) and bit ranges the schema's "[msb:lsb]"
// form does not give are refused, naming the file, the element's line and
// column (1-based, at its "<"), and nothing is written.
TEST(RegconvTest, WhatIsNoNumberIsRefusedAtItsPlace)
{
  QTemporaryDir dir;
  const QString out = dir.filePath("out.xml");
  // Line 3 holds the peripheral's base, line 5 the register's offset and
  // line 7 the field's position.
  const auto svd = [](const QByteArray &base, const QByteArray &offset, const QByteArray &position) {
    // Each part is put on a line of its own, so a bad value in one part can't move the line
    // numbers of the others.
    return "<device><name>D</name><size>32</size><peripherals>\n<peripheral><name>P</name>\n" + base +
           "\n<registers><register><name>R</name>\n" + offset + "\n<fields><field><name>F</name>\n" + position +
           "\n</field></fields></register></registers></peripheral></peripherals></device>\n";
  };
  const QByteArray base = "<baseAddress>0x1000</baseAddress>", offset = "<addressOffset>4</addressOffset>",
                   position = "<bitOffset>1</bitOffset><bitWidth>2</bitWidth>";
  const struct
  {
    // The complete description, from which the expected column is worked out as well.
    QByteArray text;
    int line;
    QByteArray element; // the element named, on that line
    QString why;
  } cases[] = {
    {svd("<baseAddress></baseAddress>", offset, position), 3, "<baseAddress>", "peripheral P has an empty baseAddress"},
    {svd("  <baseAddress> </baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has an empty baseAddress"},
    {svd("", offset, position), 2, "<peripheral>", "peripheral P has no baseAddress"},
    {svd("<baseAddress>zz</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress zz, which is no number"},
    {svd("<baseAddress>0x</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress 0x, which is no number"},
    {svd("<baseAddress>4q</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress 4q, which is no number"},
    {svd("<baseAddress>1kk</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress 1kk, which is no number"},
    {svd("<baseAddress>-1</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress -1, which is no number"},
    {svd("<baseAddress>#102</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress #102, which is no number"},
    {svd("<baseAddress>0x1FFFFFFFFFFFFFFFF</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress 0x1FFFFFFFFFFFFFFFF, which is no number"},
    {svd("<baseAddress>0x1000000T</baseAddress>", offset, position), 3, "<baseAddress>",
     "peripheral P has baseAddress 0x1000000T, which is no number"},
    {svd(base, " <addressOffset>4z</addressOffset>", position), 5, "<addressOffset>",
     "register R has addressOffset 4z, which is no number"},
    {svd(base, "<addressOffset></addressOffset>", position), 5, "<addressOffset>",
     "register R has an empty addressOffset"},
    {svd(base, offset, "<bitOffset>zz</bitOffset><bitWidth>1</bitWidth>"), 7, "<bitOffset>",
     "field R.F has bitOffset zz, which is no number"},
    {svd(base, offset, "<bitOffset>-1</bitOffset><bitWidth>1</bitWidth>"), 7, "<bitOffset>",
     "field R.F has bitOffset -1, which is no number"},
    {svd(base, offset, "<bitOffset>1</bitOffset><bitWidth>two</bitWidth>"), 7, "<bitWidth>",
     "field R.F has bitWidth two, which is no number"},
    {svd(base, offset, "<bitRange>[3:5]</bitRange>"), 7, "<bitRange>",
     "field R.F has bitRange [3:5], whose msb lies below its lsb"},
    {svd(base, offset, "   <bitRange>[a:b]</bitRange>"), 7, "<bitRange>",
     "field R.F has bitRange [a:b], which is no [msb:lsb] range"},
    {svd(base, offset, "<bitRange>5:3</bitRange>"), 7, "<bitRange>",
     "field R.F has bitRange 5:3, which is no [msb:lsb] range"},
    {svd(base, offset, "<lsb>5</lsb><msb>3</msb>"), 7, "<msb>", "field R.F has msb 3 below its lsb 5"},
    {svd(base, offset, "<lsb>x5</lsb><msb>6</msb>"), 7, "<lsb>", "field R.F has lsb x5, which is no number"},
  };
  const QString in = dir.filePath("bad.svd");
  // The same input file is rewritten for each case, and the trace names the case by its expected
  // reason when a check fails.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why.toStdString());
    writeFile(in, c.text);
    const ToolRun r = regconv({in, out});
    EXPECT_EQ(r.status, 1);
    const QByteArray line = c.text.split('\n').value(c.line - 1);
    // The column is found in the text itself: an element after two spaces has index 2 and column
    // 3. A line or element that is not there gives 0, which stops the test before a wrong place is
    // compared.
    const int column = int(line.indexOf(c.element)) + 1;
    ASSERT_GT(column, 0);
    // The path and the reason are filled in by one call, so a percent sign in the path can't be
    // taken for the reason's marker.
    EXPECT_EQ(QString::fromUtf8(r.err).toStdString(),
              QStringLiteral("error: read of %1 failed: %2 at line %3, column %4\n")
                .arg(in, c.why)
                .arg(c.line)
                .arg(column)
                .toStdString());
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Registers A and B each name the other in derivedFrom. The conversion still succeeds; the circle
// only gives warnings on the error stream.
TEST(RegconvTest, ADerivedFromCycleIsReportedAndTheRestConverted)
{
  QTemporaryDir dir;
  const QString in = dir.filePath("cycle.svd");
  const QString out = dir.filePath("out.xml");
  writeFile(in, "<device><name>D</name><size>32</size><peripherals>\n"
                "<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers>\n"
                "<register derivedFrom=\"B\"><name>A</name><addressOffset>0</addressOffset></register>\n"
                "<register derivedFrom=\"A\"><name>B</name><addressOffset>4</addressOffset></register>\n"
                "</registers></peripheral></peripherals></device>\n");
  ToolRun r = regconv({in, out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // There is one warning for each register, in the order of the file, each with its own line and
  // with the chain told from that register's side.
  EXPECT_EQ(QString::fromUtf8(r.err),
            in + ":3: warning: derivedFrom of register A runs in a circle (A -> B -> A); followed no further\n" +
              in + ":4: warning: derivedFrom of register B runs in a circle (B -> A -> B); followed no further\n");
  MemoryMap map;
  ASSERT_TRUE(map.load(out));
  // B keeps its own offset of 4 on the base 0x1000, so breaking off the circle does not lose what
  // the register says itself.
  EXPECT_EQ(MemoryMap::findByName(map.rootElement(), "B", MemoryMapElement::Register)->start(), 0x1004u);
}

// An output file that is the input (the same name, another spelling of it, a
// hard link) would replace the very file read, as a compiler refuses to: the
// run fails and the input stays byte for byte as it was.
TEST(RegconvTest, AnOutputThatIsTheInputIsRefused)
{
  QTemporaryDir dir;
  // The fixture is read only to supply the contents. The runs work on files in the temporary
  // directory, so a failing test can't damage the fixture.
  const QByteArray text = readFile(svdFixture);
  ASSERT_FALSE(text.isEmpty());
  SameFileInput same = sameFileInput(dir, text);
  // The vector table the option names is an output too.
  const QString table = dir.filePath("table.vec");
  // A hard link gives the input a second name ending in .vec. A comparison of names alone would
  // not notice that both are one file.
  ASSERT_EQ(::link(same.input.toLocal8Bit().constData(), table.toLocal8Bit().constData()), 0);
  // The option's value lacks the .vec that the program adds, so it leads to the linked file, which
  // is also given as the input. The map goes to out.xml, which leaves the vector table as the only
  // clash, and the second member is the name the message has to show.
  same.cases.push_back({{"-irq-table", dir.filePath("table"), table, dir.filePath("out.xml")}, table});
  // The original text is passed along so that the input can be compared with it after the refused
  // runs.
  expectOutputsThatAreTheInputRefused(program, "error:", same, text);
}
