#include "MemoryMap.h"
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace programtest;

namespace {

const QString defgen = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/defgen");
const QString regconv = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/regconv");
const QString maps = QStringLiteral(MORVALEN_TEST_DATA "/maps");
const QString svdFixture = QStringLiteral(MORVALEN_SVD_FIXTURE "/device.svd");

// Compiles a C source that includes the header from the directory, with
// the cross compiler or the host's.
ToolRun compile(const QString &source, const QString &includeDirectory, const char *compiler = DEFGEN_ARM_GCC)
{
  if (!*compiler)
    return ToolRun{-1, "", "the C compiler is not installed"};
  return run(compiler, {"-std=c11", "-Wall", "-Werror", "-c", "-I", includeDirectory, source, "-o",
                        QDir(includeDirectory).filePath("out.o")});
}

// The register symbols defgen -fixdefs -prependreggroup gives: the group's
// name with each run of other characters made one "_" (so that the views
// "TC0 (COUNT8)" and "TC0 (COUNT16)" stay apart), brackets dropped; then
// the register's name with "[" and "]" dropped and other characters "_".
QString symbolOf(const QString &group, const QString &reg)
{
  QString name;
  bool gap = false;
  for (QChar ch : group) {
    if ((ch.isLetterOrNumber() && ch.unicode() < 128) || ch == '_') {
      if (gap && !name.isEmpty())
        name += '_';
      gap = false;
      name += ch;
    } else if (ch != '[' && ch != ']') {
      gap = true;
    }
  }
  name += '_';
  for (QChar ch : reg)
    if (ch != '[' && ch != ']')
      name += (ch.isLetterOrNumber() && ch.unicode() < 128) ? ch : QChar('_');
  return name;
}

const QStringList boardOptions = {"-fixdefs", "-regbaseoffs", "-bitband", "0x40000000", "-excludebitfield", "RES"};

} // namespace

TEST(DefgenTest, UsageWithoutArguments)
{
  ToolRun r = run(defgen, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.startsWith("Morvalen for ARM defgen - Release ")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("\n\nUsage: defgen <inputfile> <outputfile> [<targetname>] [<macros>] [option]\n\n"
                             "  <inputfile>              memory map file name\n"));
  EXPECT_TRUE(r.err.contains("  -fixdefs                 fix any register or bitfield definitions that are not valid C\n"));
  EXPECT_TRUE(r.err.endsWith("  -regstring               register suffix\n"));
}

TEST(DefgenTest, ArgumentErrors)
{
  QTemporaryDir dir;
  const struct
  {
    QStringList arguments;
    const char *message;
  } cases[] = {
    {{"only.xml"}, ": error: input and output files required.\n"},
    {{"a.xml", "b.h", "-unknown"}, ": error: unrecognised option -unknown\n"},
    {{"a.xml", "b.h", "-bitband"}, ": error: expected argument for option -bitband\n"},
    {{"a.xml", "b.h", "@" + dir.filePath("none.txt")}, ""},
  };
  for (const auto &c : cases) {
    ToolRun r = run(defgen, c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(r.err.endsWith(c.message)) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(defgen.toUtf8() + ": error: ")) << r.err.toStdString();
  }
}

TEST(DefgenTest, LoadAndCreateErrors)
{
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.xml");
  writeFile(bad, "<!DOCTYPE Register_Definition_File>\n<Root>\n  <Register>\n</Root>\n");
  const QString out = dir.filePath("out.h");
  writeFile(out, "old header");
  ToolRun r = run(defgen, {bad, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "load error tagName mismatch at 4\n");
  r = run(defgen, {dir.filePath("missing.xml"), out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(QString::fromUtf8(r.err), "load error couldn't read " + dir.filePath("missing.xml") + " at 0\n");
  writeFile(bad, "<Root><Register name=\"R\"");
  r = run(defgen, {bad, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("load error no complete document element in ")) << r.err.toStdString();
  EXPECT_EQ(readFile(out), "old header") << "nothing is written before the map has loaded";

  const QString unwritable = dir.filePath("no/such/dir/out.h");
  r = run(defgen, {maps + "/board.xml", unwritable});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(QString::fromUtf8(r.err).endsWith("\ndefgen can't create " + unwritable + "\n")) << r.err.toStdString();
}

TEST(DefgenTest, HandWrittenMapGivesAHeaderThatCompiles)
{
  QTemporaryDir dir;
  const QString header = dir.filePath("dev.regs.h");
  writeFile(header, "stale");
  ToolRun r = run(defgen, QStringList{maps + "/board.xml", header, "Board", "SRAMCTL_BASE=0x60000000"} + boardOptions);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "warning: ignoring multiply defined symbol RCC_CR\n"
                   "warning: ignoring multiply defined symbol ODR\n");
  const QByteArray text = readFile(header);
  EXPECT_TRUE(text.startsWith("// Board register and bit definitions.\n//\n// ")) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("\n#ifndef dev_h\n#define dev_h\n\n"));
  EXPECT_TRUE(text.endsWith("\n\n#endif\n"));
  EXPECT_TRUE(text.contains("\n#define RCC_CR (*(volatile unsigned long *)0x40021000)\n"
                            "#define RCC_CONTROL RCC_CR\n"
                            "#define RCC_CR_OFFSET 0x0\n"
                            "#define RCC_CONTROL_OFFSET RCC_CR_OFFSET\n"
                            "#define RCC_CR_HSION_MASK 0x8\n"
                            "#define RCC_CONTROL_HSION_MASK RCC_CR_HSION_MASK\n"
                            "#define RCC_CR_HSION 0x8\n"
                            "#define RCC_CONTROL_HSION RCC_CR_HSION\n"
                            "#define RCC_CR_HSION_BITBAND_ADDRESS 0x4242000C\n"
                            "#define RCC_CR_HSION_BITBAND (*(volatile unsigned *)0x4242000C)\n"
                            "#define RCC_CR_HSION_BIT 3\n"))
    << text.toStdString();
  EXPECT_TRUE(text.contains("\n#ifndef RCC_BASE\n#define RCC_BASE 0x40021000\n#endif\n"));
  EXPECT_TRUE(text.contains("#define RCC_CFGR (*(volatile unsigned *)0x40021004)\n"));
  EXPECT_TRUE(text.contains("\n#define USART1_IRQn 37\n"));
  writeFile(dir.filePath("checks.c"), readFile(maps + "/board_checks.c"));
  ToolRun c = compile(dir.filePath("checks.c"), dir.path());
  EXPECT_EQ(c.status, 0) << c.err.toStdString();
}

TEST(DefgenTest, OptionsShapeTheNames)
{
  QTemporaryDir dir;
  const QString header = dir.filePath("h.h");
  const QString map = maps + "/board.xml";
  const struct
  {
    QStringList options;
    const char *present;
    const char *absent;
  } cases[] = {
    {{"-nobitfields"}, "#define RCC_CR (", "_MASK"},
    {{"-noprependreg"}, "#define HSION_MASK 0x8\n#define RCC_CONTROL_HSION_MASK HSION_MASK\n", "RCC_CR_HSION"},
    {{"-singlebitfieldnames"}, "#define RCC_CR_HSION 0x3\n", "#define RCC_CR_HSION 0x8"},
    {{"-defprefixstring", "P_"}, "#define P_RCC_CR (*(volatile unsigned long *)0x40021000)\n#define P_RCC_CONTROL P_RCC_CR\n",
     "#define RCC_CR ("},
    {{"-regstring", "_REG"}, "#define RCC_CR_REG (*(volatile", "#define RCC_CR ("},
    {{"-regbaseoffs", "-regbasestring", "_B", "-regoffsetstring", "_O"}, "#define RCC_B 0x40021000\n",
     "RCC_BASE"},
    {{"-regbaseoffs", "-regoffsetstring", "_O"}, "#define ODR_O 0xC\n", "ODR_OFFSET"},
    {{"-excludebitfield2", "CR", "-excludebitfield2", "CFGR"}, "#define ODR_ODR5_MASK", "RCC_CR_HSION"},
    {{"-excludebitfield2", "CFGR"}, "#define RCC_CR_HSION_MASK", "RCC_CFGR_ALL"},
    {{"-prependreggroup"}, "#define GPIOA_ODR (", "#define ODR ("},
    {{"-excludebitfield", "RES"}, "#define RCC_CR_CRES_MASK 0xC00\n", "RCC_CR_RESERVED"},
    {{}, "#define RCC_CR_RESERVED_MASK 0x300\n", "_BITBAND"},
    {{"-bitband", "0x40020000"}, "#define RCC_CR_HSION_BITBAND_ADDRESS 0x4204000C\n", "ODR_ODR5_BITBAND"},
    {{}, "#define RCC_CR_3V3-EN[0]_MASK", "RCC_CR__3V3"},
  };
  for (const auto &c : cases) {
    ToolRun r = run(defgen, QStringList{map, header} + c.options);
    ASSERT_EQ(r.status, 0) << c.options.join(' ').toStdString() << r.err.toStdString();
    const QByteArray text = readFile(header);
    EXPECT_TRUE(text.contains(c.present)) << c.options.join(' ').toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(c.absent)) << c.options.join(' ').toStdString() << " has " << c.absent;
    EXPECT_FALSE(text.startsWith("// h")) << "no target name, no title";
  }
  // Options from a file.
  writeFile(dir.filePath("options.txt"), "-defprefixstring Q_ -nobitfields\n");
  ASSERT_EQ(run(defgen, {map, header, "@" + dir.filePath("options.txt")}).status, 0);
  EXPECT_TRUE(readFile(header).contains("#define Q_RCC_CR ("));
  EXPECT_FALSE(readFile(header).contains("_MASK"));
  // Three positional arguments: the macros are not used.
  ASSERT_EQ(run(defgen, {map, header, "Board"}).status, 0);
  EXPECT_TRUE(readFile(header).contains("#define STAT (*(volatile unsigned long *)0x4)\n"));
}

TEST(DefgenTest, HeaderFromTheSvdFixtureCompilesAndPlacesEveryRegister)
{
  QTemporaryDir dir;
  const QString map = dir.filePath("device.xml");
  ToolRun r = run(regconv, {"-ignore-name", "reserved", "-nvic", "4", "-irq-start", "0", svdFixture, map});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QString header = dir.filePath("device.h");
  r = run(defgen, {map, header, "MVT100", "-fixdefs", "-prependreggroup"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The two views of TIM2 have names of their own; only the registers of the
  // array without dimIncrement, which keep their "%s", collide.
  EXPECT_EQ(r.err, "warning: ignoring multiply defined symbol TIMER0_T0_SAME_s_R\n"
                   "warning: ignoring multiply defined symbol TIMER0_T0_SAME_s_R\n"
                   "warning: ignoring multiply defined symbol TIMER0_T0_SAME_s_R\n"
                   "warning: ignoring multiply defined symbol TIMER1_T0_SAME_s_R\n"
                   "warning: ignoring multiply defined symbol TIMER1_T0_SAME_s_R\n"
                   "warning: ignoring multiply defined symbol TIMER1_T0_SAME_s_R\n");
  EXPECT_TRUE(readFile(header).contains("#define TIM2_A_CCMR (*(volatile unsigned long *)0x40003018)\n"));
  EXPECT_TRUE(readFile(header).contains("#define TIM2_B_CCMR (*(volatile unsigned long *)0x40003018)\n"));

  // Every register's address as the memory-map model computes it.
  MemoryMap model;
  ASSERT_TRUE(model.load(map));
  QByteArray checks = "#include <stddef.h>\n#include \"device.h\"\n#define ADDRESS(r) ((unsigned long)&(r))\n";
  QSet<QString> seen;
  int count = 0;
  for (MemoryMapElement *e : model.allElements()) {
    if (e->kind() != MemoryMapElement::Register)
      continue;
    const QString name = symbolOf(static_cast<MemoryMapElement *>(e->parent)->name(), e->name());
    if (seen.contains(name))
      continue;
    seen.insert(name);
    ++count;
    checks += QString::asprintf("_Static_assert(ADDRESS(%s) == 0x%08XUL, \"%s\");\n", qPrintable(name), e->start(),
                                qPrintable(name))
                .toUtf8();
    checks += QString::asprintf("_Static_assert(sizeof(%s) == %u, \"%s size\");\n", qPrintable(name),
                                e->size() == 1 || e->size() == 2 ? e->size() : 4, qPrintable(name))
                .toUtf8();
  }
  EXPECT_EQ(count, 55);
  checks += readFile(maps + "/mvt100_checks.c");
  writeFile(dir.filePath("checks.c"), checks);
  ToolRun c = compile(dir.filePath("checks.c"), dir.path());
  EXPECT_EQ(c.status, 0) << c.err.toStdString();
}

TEST(DefgenTest, HeaderOfRealLayoutsGivesEveryRegisterASymbolAtItsAddress)
{
  QTemporaryDir dir;
  const QString map = dir.filePath("mvt200.xml");
  ToolRun r = run(regconv, {maps + "/views.svd", map});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  const QString header = dir.filePath("mvt-200.h");
  r = run(defgen, {map, header, "MVT200", "-fixdefs", "-prependreggroup", "-regbaseoffs"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << "no register without a symbol:\n" << r.err.toStdString();
  const QByteArray text = readFile(header);
  EXPECT_TRUE(text.contains("\n#ifndef mvt_200_h\n#define mvt_200_h\n")) << text.left(400).toStdString();
  EXPECT_TRUE(text.contains("#define DMAC_CH0_DESC_SRC (*(volatile unsigned long long *)0x41006110)\n"))
    << text.toStdString();

  // Every register of the map has its symbol.
  MemoryMap model;
  ASSERT_TRUE(model.load(map));
  int registers = 0;
  for (MemoryMapElement *e : model.allElements()) {
    if (e->kind() != MemoryMapElement::Register)
      continue;
    ++registers;
    const QString name = symbolOf(static_cast<MemoryMapElement *>(e->parent)->name(), e->name());
    EXPECT_TRUE(text.contains(("\n#define " + name + " (*(volatile ").toUtf8())) << name.toStdString();
  }
  EXPECT_EQ(registers, 2 + 4 + 9 + 4 + 15);
  EXPECT_EQ(text.count(" (*(volatile "), registers);

  // The checks, worked out from the device file, hold for both compilers.
  writeFile(dir.filePath("checks.c"), readFile(maps + "/views_checks.c"));
  for (const char *compiler : {DEFGEN_HOST_CC, DEFGEN_ARM_GCC}) {
    ToolRun c = compile(dir.filePath("checks.c"), dir.path(), compiler);
    EXPECT_EQ(c.status, 0) << compiler << "\n" << c.err.toStdString();
  }
}

TEST(DefgenTest, IncludeGuardsAreCNames)
{
  QTemporaryDir dir;
  const struct
  {
    const char *file, *guard;
  } cases[] = {
    {"dev.regs.h", "dev_h"},
    {"a-b.h", "a_b_h"},
    {"9lives.h", "_9lives_h"},
    {"sam e51+x.h", "sam_e51_x_h"},
    {"LPC17xx.h", "LPC17xx_h"},
  };
  for (const auto &c : cases) {
    const QString header = dir.filePath(c.file);
    ToolRun r = run(defgen, {maps + "/board.xml", header, "-nobitfields", "-fixdefs"});
    ASSERT_EQ(r.status, 0) << c.file << r.err.toStdString();
    const QByteArray text = readFile(header);
    EXPECT_TRUE(text.contains(QByteArray("\n#ifndef ") + c.guard + "\n#define " + c.guard + "\n")) << c.file;
    // The host compiler takes the header twice: the guard works.
    writeFile(dir.filePath("twice.c"), QByteArray("#include \"") + c.file + "\"\n#include \"" + c.file +
                                         "\"\nint f(void) { return 0; }\n");
    ToolRun cc = compile(dir.filePath("twice.c"), dir.path(), DEFGEN_HOST_CC);
    EXPECT_EQ(cc.status, 0) << c.file << "\n" << cc.err.toStdString();
  }
}

// An output file that is the input (the same name, another spelling of it, a
// hard link) would replace the very file read, as a compiler refuses to: the
// run fails and the input stays byte for byte as it was.
TEST(DefgenTest, AnOutputThatIsTheInputIsRefused)
{
  QTemporaryDir dir;
  const QByteArray text = readFile(maps + "/board.xml");
  ASSERT_FALSE(text.isEmpty());
  expectOutputsThatAreTheInputRefused(defgen, "defgen:", sameFileInput(dir, text), text);
}

// The number forms of SVD files (scaledNonNegativeInteger: decimal, 0x or
// 0X hexadecimal, # binary, an optional "+" and a k, M, G or T scale that
// multiplies by 1024, 1024², 1024³ or 1024⁴) reach the header through
// regconv as the values the schema gives them: each peripheral's register
// at its base address + 4, each field at its first bit.
TEST(DefgenTest, SvdNumberFormsGiveTheirValues)
{
  const struct
  {
    const char *text;
    unsigned long value;
  } bases[] = {
    {"0x40001000", 0x40001000UL}, {"0X4000F000", 0x4000F000UL}, {"+0x2000", 0x2000UL},  {"1073745920", 0x40001000UL},
    {"010", 10UL},                {"4k", 0x1000UL},             {"4K", 0x1000UL},       {"0x10k", 0x4000UL},
    {"1M", 0x100000UL},           {"2m", 0x200000UL},           {"1G", 0x40000000UL},   {"3g", 0xC0000000UL},
    {"#1000", 8UL},               {"#11k", 0xC00UL},            {"+16", 16UL},
  };
  const struct
  {
    const char *position;
    unsigned bit;
    unsigned long mask;
  } fields[] = {
    {"<bitOffset>#101</bitOffset><bitWidth>3</bitWidth>", 5, 0xE0UL},
    {"<bitOffset>0x1F</bitOffset><bitWidth>1</bitWidth>", 31, 0x80000000UL},
    {"<bitOffset>+8</bitOffset><bitWidth>0x4</bitWidth>", 8, 0xF00UL},
    {"<bitRange>[12:9]</bitRange>", 9, 0x1E00UL},
    {"<bitRange>[0:0]</bitRange>", 0, 0x1UL},
    {"<lsb>16</lsb><msb>0x17</msb>", 16, 0xFF0000UL},
  };
  QByteArray svd = "<device><name>D</name><size>32</size><peripherals>\n";
  QByteArray checks = "#include \"forms.h\"\n#define ADDRESS(r) ((unsigned long)&(r))\n";
  int n = 0;
  for (const auto &base : bases) {
    svd += QStringLiteral("<peripheral><name>P%1</name><baseAddress>%2</baseAddress><registers>"
                          "<register><name>R</name><addressOffset>4</addressOffset></register></registers>"
                          "</peripheral>\n")
             .arg(n)
             .arg(base.text)
             .toUtf8();
    checks += QStringLiteral("_Static_assert(ADDRESS(P%1_R) == 0x%2UL, \"%3\");\n")
                .arg(n)
                .arg(base.value + 4, 0, 16)
                .arg(base.text)
                .toUtf8();
    ++n;
  }
  svd += "<peripheral><name>F</name><baseAddress>0</baseAddress><registers><register><name>R</name>"
         "<addressOffset>0</addressOffset><fields>\n";
  n = 0;
  for (const auto &field : fields) {
    svd += QStringLiteral("<field><name>F%1</name>%2</field>\n").arg(n).arg(field.position).toUtf8();
    checks += QStringLiteral("_Static_assert(F_R_F%1_BIT == %2 && F_R_F%1_MASK == 0x%3UL, \"%4\");\n")
                .arg(n)
                .arg(field.bit)
                .arg(field.mask, 0, 16)
                .arg(field.position)
                .toUtf8();
    ++n;
  }
  svd += "</fields></register></registers></peripheral></peripherals></device>\n";

  QTemporaryDir dir;
  writeFile(dir.filePath("forms.svd"), svd);
  ToolRun r = run(regconv, {dir.filePath("forms.svd"), dir.filePath("forms.xml")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  r = run(defgen, {dir.filePath("forms.xml"), dir.filePath("forms.h"), "D", "-prependreggroup"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  writeFile(dir.filePath("checks.c"), checks);
  for (const char *compiler : {DEFGEN_HOST_CC, DEFGEN_ARM_GCC}) {
    const ToolRun c = compile(dir.filePath("checks.c"), dir.path(), compiler);
    EXPECT_EQ(c.status, 0) << compiler << "\n" << c.err.toStdString() << readFile(dir.filePath("forms.h")).toStdString();
  }
}
