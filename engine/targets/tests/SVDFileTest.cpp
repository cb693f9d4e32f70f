/*
 * Checks how CMSIS-SVD device descriptions become a memory map of register groups, registers, bit
 * fields and enumerated values. A test takes the fixture file or writes a short text to a
 * temporary directory, loads it into an SVDFile, and looks up the results by name in the element
 * tree. Where interrupt names matter, the table is allocated before the load, which fills it.
 * Absolute addresses are read after computeAddresses has run on the loaded tree. Refused input is
 * checked through the error text and position, tolerated input through the list of warnings.
 */
#include "SVDFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString fixture = QStringLiteral(MORVALEN_TEST_DATA "/svd/device.svd");
const QString golden = QStringLiteral(MORVALEN_TEST_DATA "/svd/device.xml");

// An unreadable file gives an empty array, the same as an empty file, so a caller that needs the
// content has to check for that.
QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncating lets a test write one path again and again with shorter texts. The file is closed
// when the function returns, so the text is on disk before a load reads it. The assertion leaves
// this function alone, not the test that called it.
void writeFile(const QString &path, const QByteArray &text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

// Tags, attributes (in order) and children of two trees agree.
void expectSameTree(const MemoryMapElement *a, const MemoryMapElement *b, const QString &where)
{
  // Both pointers are used right below, so a missing element ends the comparison of this branch;
  // the callers further up go on with the siblings.
  ASSERT_TRUE(a && b) << where.toStdString();
  EXPECT_STREQ(a->tagName, b->tagName) << where.toStdString();
  const XMLAttribute *x = a->attributes().first, *y = b->attributes().first;
  // The lists are walked in step and the loop stops at the end of the shorter one. The check after
  // it requires both to have ended, which catches an extra attribute on either side.
  for (; x && y; x = x->next, y = y->next) {
    EXPECT_STREQ(x->name, y->name) << where.toStdString();
    EXPECT_STREQ(x->value, y->value) << where.toStdString() << " " << x->name;
  }
  EXPECT_TRUE(!x && !y) << "attribute count differs at " << where.toStdString();
  const MemoryMapElement *ca = a->firstElementChild(), *cb = b->firstElementChild();
  // The path is built from the parent's name and the child's position, so a difference in the
  // second child of a root named D is reported at /D[1].
  for (int i = 0; ca && cb; ++i, ca = ca->nextElementSibling(), cb = cb->nextElementSibling())
    expectSameTree(ca, cb, where + "/" + a->name() + "[" + QString::number(i) + "]");
  EXPECT_TRUE(!ca && !cb) << "child count differs under " << where.toStdString() << " " << a->name().toStdString();
}

// The group is found first and the register inside it, because different groups may hold registers
// of one name, such as the CCMR of both TIM2 groups. The result is null if either is missing.
MemoryMapElement *registerNamed(SVDFile &svd, const char *group, const char *name)
{
  MemoryMapElement *g = MemoryMap::findByName(svd.rootElement(), group, MemoryMapElement::RegisterGroup);
  return g ? MemoryMap::findByName(g, name, MemoryMapElement::Register) : nullptr;
}

// Converts an SVD text of one peripheral's registers.
bool convertText(SVDFile &svd, const QByteArray &registers, int flags = 0, const QByteArray &deviceExtra = "")
{
  // The directory and the file vanish when the function returns; the tests then work on the tree
  // held by the SVDFile.
  QTemporaryDir dir;
  const QString path = dir.filePath("one.svd");
  // The peripheral lies at 0x1000, so a register at offset 8 is expected at 0x1008. Everything
  // before the registers is on one line, so a newline within them is the first one of the file,
  // provided the device text has none.
  writeFile(path, "<device><name>D</name>" + deviceExtra + "<peripherals><peripheral><name>P</name>"
                  "<baseAddress>0x1000</baseAddress><registers>" + registers +
                  "</registers></peripheral></peripherals></device>");
  svd.allocateInterrupts(32);
  const bool ok = svd.load(path, flags, nullptr);
  // Addresses are computed after a successful load, which lets callers compare start() with
  // absolute addresses straight away.
  if (ok)
    svd.computeAddresses(svd.rootElement(), 0);
  return ok;
}

// Converts an SVD text of peripherals; the text may span lines, so that
// messages can be checked for the line they name.
bool convertDevice(SVDFile &svd, const QByteArray &peripherals, const QByteArray &deviceExtra = "")
{
  QTemporaryDir dir;
  const QString path = dir.filePath("device.svd");
  writeFile(path, "<device>\n<name>D</name>\n" + deviceExtra + "<peripherals>\n" + peripherals +
                  "\n</peripherals>\n</device>\n");
  svd.allocateInterrupts(32);
  const bool ok = svd.load(path, 0, nullptr);
  if (ok)
    svd.computeAddresses(svd.rootElement(), 0);
  return ok;
}

// The 1-based line of the first occurrence of a text.
int lineOf(const QByteArray &text, const QByteArray &what)
{
  const int at = text.indexOf(what);
  return at < 0 ? -1 : int(text.left(at).count('\n')) + 1 + 3; // the device text's three lines before
}

// Gives the direct children in document order, not deeper ones. A null parent gives an empty list,
// so a failed lookup can be passed straight in and shows as a difference in names.
QStringList namesOf(MemoryMapElement *parent)
{
  QStringList out;
  for (MemoryMapElement *e = parent ? parent->firstElementChild() : nullptr; e; e = e->nextElementSibling())
    out << e->name();
  return out;
}

// Goes through registerNamed, so a missing group, register or field gives null alike.
MemoryMapElement *fieldNamed(SVDFile &svd, const char *group, const char *reg, const char *field)
{
  MemoryMapElement *r = registerNamed(svd, group, reg);
  return r ? MemoryMap::findByName(r, field, MemoryMapElement::BitField) : nullptr;
}

// A register's start and size as a check expects them.
struct Placed
{
  const char *group, *name;
  // The start is the absolute address and the size is in bytes, although SVD texts give sizes in
  // bits.
  uint32_t start, size;
};

// A missing register ends the check here, as its pointer could not be read; the rows after it are
// then not looked at, but the calling test continues.
void expectPlaced(SVDFile &svd, std::initializer_list<Placed> cases, const char *what)
{
  for (const Placed &p : cases) {
    MemoryMapElement *r = registerNamed(svd, p.group, p.name);
    ASSERT_NE(r, nullptr) << what << ": " << p.group << " " << p.name;
    EXPECT_EQ(r->start(), p.start) << what << ": " << p.name;
    EXPECT_EQ(r->size(), p.size) << what << ": " << p.name;
  }
}

} // namespace

TEST(SVDFileTest, FixtureConvertsToTheGoldenMap)
{
  SVDFile svd;
  svd.allocateInterrupts(256);
  ASSERT_TRUE(svd.load(fixture, 0, "reserved")) << svd.errorText;
  MemoryMap expected;
  ASSERT_TRUE(expected.load(golden, QString(), false)) << expected.errorText;
  // Attribute values are compared as text, so a start written in another notation counts as a
  // difference even if the number is the same. Neither tree needs computeAddresses for this.
  expectSameTree(svd.rootElement(), expected.rootElement(), "");
}

TEST(SVDFileTest, ConvertedAddressesAndNames)
{
  SVDFile svd;
  svd.allocateInterrupts(256);
  ASSERT_TRUE(svd.load(fixture, 0, "reserved"));
  svd.computeAddresses(svd.rootElement(), 0);
  // Sizes are in bytes, so 16 bits appear as 2. P_ch1.CR lies 0x20 after P_ch0.CR, one step of its
  // array. Both TIM2 groups have a CCMR at the same address, so the group is part of what
  // identifies a register.
  struct Case
  {
    const char *group, *name;
    uint32_t start, size;
  } cases[] = {
    {"TIMER0", "T0_CR_R", 0x40000000, 4},    // size 0x20 bits
    {"TIMER0", "T0_COUNT_R", 0x40000004, 2}, // the peripheral's size, 16 bits
    {"TIMER0", "T0_CTRL2_R", 0x40000018, 4},
    {"TIMER0", "T0_DATAC_R", 0x40000028, 2},
    {"TIMER0", "T0_DATA3_R", 0x4000002C, 2},
    {"TIMER1", "T0_CR2_R", 0x40001008, 4}, // derived peripheral, derived register
    {"DMA", "P_STATUS", 0x40002000, 1},
    {"DMA", "P_ch0.CR", 0x40002104, 4}, // the device's size, 32 bits
    {"DMA", "P_ch1.CR", 0x40002124, 4},
    {"DMA", "P_lane2.SEL", 0x40002200, 4},
    {"TIM2 (A)", "CCMR", 0x40003018, 4},
    {"TIM2 (B)", "CCMR", 0x40003018, 4},
    {"UART&0", "RBR", 0x40004000, 1},
  };
  for (const Case &c : cases) {
    MemoryMapElement *r = registerNamed(svd, c.group, c.name);
    ASSERT_NE(r, nullptr) << c.group << " " << c.name;
    EXPECT_EQ(r->start(), c.start) << c.name;
    EXPECT_EQ(r->size(), c.size) << c.name;
  }
  MemoryMapElement *cr = registerNamed(svd, "TIMER0", "T0_CR_R");
  MemoryMapElement *mode = MemoryMap::findByName(cr, "MODE", MemoryMapElement::BitField);
  ASSERT_NE(mode, nullptr);
  // A field's start is its lowest bit within the register, not an address, and its size is a
  // number of bits; computing addresses leaves the register's base out of it.
  EXPECT_EQ(mode->start(), 4u);
  EXPECT_EQ(mode->size(), 4u);
  MemoryMapElement *oneshot = MemoryMap::findByName(mode, "ONESHOT", MemoryMapElement::Enum);
  ASSERT_NE(oneshot, nullptr);
  // startText gives the attribute as it is written and start() the number it stands for, here
  // binary 01, which is 1.
  EXPECT_EQ(oneshot->startText(), "0b01");
  EXPECT_EQ(oneshot->start(), 1u);
  EXPECT_EQ(MemoryMap::findByName(mode, "OTHER", MemoryMapElement::Enum), nullptr) << "a default entry";
  EXPECT_EQ(MemoryMap::findByName(cr, "PRESCALE", MemoryMapElement::BitField)->size(), 8u);
  // The prefix given to load was in lower case, yet both RESERVED and Reserved1 are gone: it
  // matches regardless of case, and the name may go on after it.
  EXPECT_EQ(MemoryMap::findByName(cr, "RESERVED", MemoryMapElement::BitField), nullptr);
  EXPECT_EQ(MemoryMap::findByName(cr, "Reserved1", MemoryMapElement::BitField), nullptr);
  // The line break of the description has become a break tag, so the text can be shown as rich
  // text.
  EXPECT_EQ(svd.rootElement()->description(), "Test device<br/>with two lines");
  EXPECT_EQ(registerNamed(svd, "TIMER0", "T0_FIFO_R")->access(), "None");
  EXPECT_EQ(registerNamed(svd, "TIMER0", "T0_DATAA_R")->access(), "WriteOnly");
  // The group is looked up with a plain ampersand and the description holds plain angle brackets,
  // so entities are decoded on loading and non-ASCII text is kept as UTF-8.
  EXPECT_EQ(MemoryMap::findByName(svd.rootElement(), "UART&0", MemoryMapElement::RegisterGroup)->description(),
            QString::fromUtf8("Café serial port <UART>"));
}

TEST(SVDFileTest, InterruptNamesFillTheTable)
{
  SVDFile svd;
  svd.allocateInterrupts(256);
  ASSERT_TRUE(svd.load(fixture, 0, nullptr));
  // The index is the interrupt's value in the file, and the name is stored without a leading INT_
  // or a trailing _IRQ.
  EXPECT_EQ(svd.interruptNames[0], "UART0");
  EXPECT_EQ(svd.interruptNames[5], "TIMER0");  // INT_TIMER0
  EXPECT_EQ(svd.interruptNames[6], "TIMER1");  // TIMER1_IRQ
  EXPECT_EQ(svd.interruptNames[37], "USART1"); // USART1_IRQ
  EXPECT_EQ(svd.highestInterrupt, 37) << "the value 300 lies beyond the table";
  // Entries that no interrupt filled stay null strings, so counting the others shows that nothing
  // but 0, 5, 6 and 37 was written.
  int named = 0;
  for (const QString &name : svd.interruptNames)
    named += !name.isNull();
  EXPECT_EQ(named, 4);

  // A table smaller than the values: the names beyond it are ignored.
  SVDFile small;
  // Six entries cover the values 0 to 5, so TIMER0 at 5 is the last name kept, while 6 and 37 fall
  // outside and do not raise highestInterrupt.
  small.allocateInterrupts(6);
  ASSERT_TRUE(small.load(fixture, 0, nullptr));
  EXPECT_EQ(small.interruptCount(), 6);
  EXPECT_EQ(small.highestInterrupt, 5);
  EXPECT_TRUE(small.interruptNames[1].isNull());
  // No table at all.
  SVDFile none;
  ASSERT_TRUE(none.load(fixture, 0, nullptr));
  EXPECT_EQ(none.interruptCount(), 0);
  // Without a table the highest interrupt is 0, just as if interrupt 0 were the highest one named;
  // interruptCount tells the two apart.
  EXPECT_EQ(none.highestInterrupt, 0);
}

TEST(SVDFileTest, OptionsChangeSizesDescriptionsAndFields)
{
  SVDFile bytes;
  // With this option the sizes in the file are taken to be bytes already: 32 stays 32, where the
  // default divides by 8 and gives 4.
  ASSERT_TRUE(bytes.load(fixture, SVDFile::SizesInBytes, nullptr));
  EXPECT_EQ(registerNamed(bytes, "TIMER0", "T0_CR_R")->sizeText(), "32");
  EXPECT_EQ(registerNamed(bytes, "TIMER0", "T0_COUNT_R")->sizeText(), "16");
  MemoryMapElement *cr = registerNamed(bytes, "TIMER0", "T0_CR_R");
  MemoryMapElement *reserved1 = MemoryMap::findByName(cr, "Reserved1", MemoryMapElement::BitField);
  ASSERT_NE(reserved1, nullptr) << "no field is ignored without the option";
  // The texts are those of a bit field: its position and width in bits, which the option for
  // register sizes does not scale.
  EXPECT_EQ(reserved1->startText(), "24");
  EXPECT_EQ(reserved1->sizeText(), "4");
  EXPECT_NE(MemoryMap::findByName(cr, "RESERVED", MemoryMapElement::BitField), nullptr);

  SVDFile quiet;
  // A prefix shorter than the whole word is enough to drop RESERVED.
  ASSERT_TRUE(quiet.load(fixture, SVDFile::IgnoreDescriptions, "RES"));
  // Walks the whole tree, because descriptions can occur on groups, registers, fields and values
  // alike.
  for (MemoryMapElement *e : quiet.allElements())
    EXPECT_FALSE(e->hasAttribute("description")) << e->name().toStdString();
  EXPECT_EQ(MemoryMap::findByName(quiet.rootElement(), "RESERVED", MemoryMapElement::BitField), nullptr);
}

TEST(SVDFileTest, RegisterSizesFallBackToTheDevice)
{
  // In the first row size wins over width, so 16 bits give 2 bytes; in the second width alone
  // gives 4. A register's own size may be hexadecimal, binary (#1000 is 8 bits, 1 byte) or padded
  // with spaces. A size that is no number becomes 0 and does not fail the load.
  struct Case
  {
    const char *device;
    const char *size;
    int flags;
    const char *expected;
  } cases[] = {
    {"<size>16</size><width>32</width>", "", 0, "2"},
    {"<width>32</width>", "", 0, "4"},
    {"", "<size>0x10</size>", 0, "2"},
    {"", "<size>#1000</size>", 0, "1"},
    {"", "<size> 32 </size>", 0, "4"},
    {"", "<size>32</size>", SVDFile::SizesInBytes, "32"},
    {"", "<size>nonsense</size>", 0, "0"},
  };
  for (const Case &c : cases) {
    SVDFile svd;
    ASSERT_TRUE(convertText(svd, QByteArray("<register><name>R</name><addressOffset>0</addressOffset>") + c.size +
                                   "</register>",
                            c.flags, c.device));
    EXPECT_EQ(registerNamed(svd, "P", "R")->sizeText(), c.expected) << c.device << c.size;
  }
}

TEST(SVDFileTest, ArraysRefuseAForgedDim)
{
  SVDFile svd;
  // A dim decides how many elements are created, so a few bytes of text could ask for a huge tree.
  // One above 65536 refuses the whole file instead of being cut down.
  EXPECT_FALSE(convertText(svd, "<register><name>HUGE%s</name><dim>100000</dim><dimIncrement>4</dimIncrement>"
                                "<addressOffset>0</addressOffset></register>"));
  EXPECT_STREQ(svd.errorText, "register HUGE%s has dim 100000, more than 65536 elements");
  SVDFile cluster;
  // 0x20000 is 131072. The message quotes the dim as the file writes it and puts the peripheral's
  // name before the cluster's.
  EXPECT_FALSE(convertText(cluster, "<register><name>S</name></register><cluster><name>c%s</name><dim>0x20000</dim><addressOffset>0</addressOffset>"
                                    "<register><name>R</name><addressOffset>0</addressOffset></register></cluster>"));
  EXPECT_STREQ(cluster.errorText, "cluster P.c%s has dim 0x20000, more than 65536 elements");
  // The largest array is accepted, and its dimIndex range is not expanded
  // past it.
  SVDFile largest;
  // 65536 is still within the limit. The index range alone would stand for four billion names, so
  // its expansion has to stop at the number of elements.
  ASSERT_TRUE(convertText(largest, "<register><name>R%s</name><dim>65536</dim><dimIncrement>4</dimIncrement>"
                                   "<dimIndex>0-4000000000</dimIndex><addressOffset>0</addressOffset></register>"));
  MemoryMapElement *last = registerNamed(largest, "P", "R65535");
  ASSERT_NE(last, nullptr);
  // Elements count from 0, so the last one is 65535 steps of 4 bytes after the base: 0x1000 +
  // 0x3FFFC = 0x40FFC.
  EXPECT_EQ(last->start(), 0x1000u + 65535u * 4);
  // dim 0 and a dim that is no number leave the register out.
  SVDFile empty;
  // Unlike a dim that is too large, these two do not fail the load; the peripheral's group is
  // there but empty.
  ASSERT_TRUE(convertText(empty, "<register><name>Z</name><dim>0</dim></register>"
                                 "<register><name>N</name><dim>x</dim></register>"));
  EXPECT_EQ(empty.rootElement()->firstElementChild()->firstElementChild(), nullptr);
}

TEST(SVDFileTest, BadFilesFail)
{
  QTemporaryDir dir;
  // One object goes through all the failing loads, so each load has to replace the error text left
  // by the one before.
  SVDFile svd;
  EXPECT_FALSE(svd.load(dir.filePath("missing.svd"), 0, nullptr));
  EXPECT_TRUE(QString::fromUtf8(svd.errorText).startsWith("couldn't read"));
  // Even after a failed load there is a root, an empty processor element, so code that walks the
  // tree does not need a special case for failure.
  ASSERT_NE(svd.rootElement(), nullptr);
  EXPECT_EQ(svd.rootElement()->kind(), MemoryMapElement::Processor);
  EXPECT_EQ(svd.rootElement()->firstChild, nullptr);

  const QString path = dir.filePath("bad.svd");
  writeFile(path, "<notadevice><name>X</name></notadevice>");
  EXPECT_FALSE(svd.load(path, 0, nullptr));
  EXPECT_STREQ(svd.errorText, "no device element");
  // The peripherals element is never closed. This is an error of the XML itself, whereas the text
  // before it was well formed and merely had the wrong root element.
  writeFile(path, "<device><peripherals></device>");
  EXPECT_FALSE(svd.load(path, 0, nullptr));
  EXPECT_STREQ(svd.errorText, "tagName mismatch");
}

// Loads every proper prefix of the fixture, so the cut falls inside tags, names, numbers and
// between elements, and requires a failure with a message each time rather than a partial map.
TEST(SVDFileTest, EveryTruncationOfTheFixtureFails)
{
  const QByteArray whole = readFile(fixture);
  ASSERT_FALSE(whole.isEmpty());
  // The end is taken after the closing device tag, because a file that lacks just the whitespace
  // behind it is complete and loads.
  const int end = whole.lastIndexOf("</device>") + int(strlen("</device>"));
  QTemporaryDir dir;
  const QString path = dir.filePath("cut.svd");
  for (int n = 0; n < end; ++n) {
    writeFile(path, whole.left(n));
    SVDFile svd;
    svd.allocateInterrupts(256);
    // The two low bits of the cut position choose the flag and the ignored prefix, so the four
    // combinations take turns over the cuts without multiplying the number of loads.
    EXPECT_FALSE(svd.load(path, n & 1, (n & 2) ? "reserved" : nullptr)) << "cut at " << n;
    EXPECT_NE(svd.errorText[0], 0) << "cut at " << n;
  }
  // The uncut text loads from the same path, which shows that the failures above come from the
  // cutting and not from the way the file is written.
  writeFile(path, whole.left(end));
  SVDFile svd;
  EXPECT_TRUE(svd.load(path, 0, nullptr));
}

TEST(SVDFileTest, SvdNumbers)
{
  // A text is refused as a whole, with value 0, if anything but surrounding space is left over:
  // #12 has a digit that is not binary, 1 2 has a second number, 0x-1 a sign after its prefix. A
  // leading zero does not mean octal, so 010 is ten.
  struct Case
  {
    const char *text;
    uint64_t value;
    bool ok;
  } cases[] = {{"32", 32, true},   {"0x20", 32, true}, {"0X1f", 31, true}, {"#101", 5, true},
               {" 7\n", 7, true},  {"", 0, false},     {"x", 0, false},    {"0x", 0, false},
               {"#12", 0, false}, {"-1", 0, false}, {"010", 10, true}, {"0b0101", 5, true},
               {"#0101", 5, true}, {"0B11", 3, true}, {"+12", 12, true}, {"0b", 0, false},
               {"#1x", 0, false},  {"1 2", 0, false}, {"0x-1", 0, false}};
  for (const Case &c : cases) {
    // Starts as the opposite of the expected result, so a conversion that leaves the flag
    // untouched fails the check.
    bool ok = !c.ok;
    EXPECT_EQ(SVDFile::svdNumber(c.text, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST(SVDFileTest, BuildersSetOnlyGivenAttributesInOrder)
{
  SVDFile svd;
  svd.allocateInterrupts(4);
  // Converting a peripheral without registers is a quick way to a root element that the builders
  // can add to.
  ASSERT_TRUE(convertText(svd, ""));
  // A null parent places the group directly under the root, as checked below.
  MemoryMapElement *group = svd.addRegisterGroup(nullptr, "0xE000E010", "", "SysTick", "24-bit System Timer");
  // The empty size and description must leave no attribute behind, so three remain. They come in
  // the map's order of name, start and access, not in the order of the arguments.
  MemoryMapElement *reg = svd.addRegister(group, "0xE000E010", "", "ReadOnly", "SYST_CSR", "");
  MemoryMapElement *field = svd.addBitField(reg, "16", "1", "COUNTFLAG", "");
  EXPECT_EQ(group->parent, svd.rootElement());
  const char *order[] = {"name", "start", "access"};
  int i = 0;
  for (const XMLAttribute &a : reg->attributes())
    EXPECT_STREQ(a.name, order[i++]);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(field->parent, reg);
  svd.computeAddresses(svd.rootElement(), 0);
  // Group and register are given the same address, and the register still starts there: its start
  // is taken as absolute, not added to the group's.
  EXPECT_EQ(reg->start(), 0xE000E010u);
  EXPECT_EQ(field->start(), 16u);
}

TEST(SVDFileTest, GeneratedDeviceConvertsEveryRegister)
{
  // A device of many peripherals in chains of four, each derived from the
  // one before it; each register array and field placed by a rule the
  // checks below compute on their own.
  const int peripherals = 200, registers = 12;
  QByteArray svd = "<?xml version=\"1.0\"?>\n<device><name>GEN</name><size>32</size><peripherals>\n";
  for (int p = 0; p < peripherals; ++p) {
    const QByteArray name = "P" + QByteArray::number(p);
    const QByteArray base = "0x" + QByteArray::number(0x40000000u + uint32_t(p) * 0x1000u, 16);
    // Three of four peripherals have nothing but a name and a base. P7 derives from P6, that from
    // P5 and that from P4, so its registers come through three links.
    if (p % 4) {
      svd += "<peripheral derivedFrom=\"P" + QByteArray::number(p - 1) + "\"><name>" + name +
             "</name><baseAddress>" + base + "</baseAddress></peripheral>\n";
      continue;
    }
    // Only the head of each chain has an interrupt, numbered p / 4, so P84 gets 21. The highest
    // one stays 49 because derived peripherals add none.
    svd += "<peripheral><name>" + name + "</name><baseAddress>" + base + "</baseAddress>"
           "<interrupt><name>" + name + "_IRQ</name><value>" + QByteArray::number(p / 4) + "</value></interrupt>"
           "<registers>\n";
    // Every third register is an array of four, 4 bytes apart. It takes 0x10 bytes and the next
    // register starts 0x40 further on, so no two overlap.
    for (int r = 0; r < registers; ++r) {
      svd += "<register><name>R" + QByteArray::number(r) + (r % 3 == 0 ? "[%s]" : "") + "</name>";
      if (r % 3 == 0)
        svd += "<dim>4</dim><dimIncrement>0x4</dimIncrement>";
      svd += "<addressOffset>0x" + QByteArray::number(r * 0x40, 16) + "</addressOffset><fields>";
      // Field f starts at bit 8 * f and is f + 1 bits wide, so a mix-up of fields or of offset and
      // width shows in the numbers.
      for (int f = 0; f < 4; ++f)
        svd += "<field><name>F" + QByteArray::number(f) + "</name><bitOffset>" + QByteArray::number(f * 8) +
               "</bitOffset><bitWidth>" + QByteArray::number(f + 1) + "</bitWidth></field>";
      svd += "</fields></register>\n";
    }
    svd += "</registers></peripheral>\n";
  }
  svd += "</peripherals></device>\n";
  QTemporaryDir dir;
  const QString path = dir.filePath("generated.svd");
  writeFile(path, svd);
  SVDFile file;
  file.allocateInterrupts(256);
  ASSERT_TRUE(file.load(path, 0, nullptr)) << file.errorText;
  file.computeAddresses(file.rootElement(), 0);

  int groups = 0, registersSeen = 0, fields = 0;
  for (MemoryMapElement *g = file.rootElement()->firstElementChild(); g; g = g->nextElementSibling(), ++groups) {
    // The base follows from the group's position alone, so this also checks that the groups come
    // in document order with none lost or doubled.
    const uint32_t base = 0x40000000u + uint32_t(groups) * 0x1000u;
    ASSERT_EQ(g->name(), "P" + QString::number(groups));
    ASSERT_EQ(g->start(), base);
    int index = 0;
    for (MemoryMapElement *r = g->firstElementChild(); r; r = r->nextElementSibling(), ++index) {
      // Registers 0, 3, 6, 9 are arrays of four.
      int number = 0, element = 0;
      // Turns the position in the expanded list back into a register number and an array element
      // by taking off 4 or 1 places per register. Position 7 leaves 3 after R0, 2 after R1 and 1
      // after R2, which is R3[1], expected at base + 0xC4.
      for (int k = 0, left = index; k < registers; ++k) {
        const int n = k % 3 == 0 ? 4 : 1;
        if (left < n) {
          number = k;
          element = left;
          break;
        }
        left -= n;
      }
      const QString expectedName =
        "R" + QString::number(number) + (number % 3 == 0 ? "[" + QString::number(element) + "]" : QString());
      ASSERT_EQ(r->name(), expectedName) << g->name().toStdString();
      EXPECT_EQ(r->start(), base + uint32_t(number) * 0x40u + uint32_t(element) * 4u) << expectedName.toStdString();
      EXPECT_EQ(r->size(), 4u);
      int f = 0;
      for (MemoryMapElement *field = r->firstElementChild(); field; field = field->nextElementSibling(), ++f) {
        EXPECT_EQ(field->start(), uint32_t(f * 8));
        EXPECT_EQ(field->size(), uint32_t(f + 1));
        ++fields;
      }
      EXPECT_EQ(f, 4);
      ++registersSeen;
    }
  }
  EXPECT_EQ(groups, peripherals);
  // Twelve registers, four of which have three further elements, make 24 for each peripheral and
  // 4800 in all.
  EXPECT_EQ(registersSeen, peripherals * (registers + 3 * 4));
  EXPECT_EQ(fields, registersSeen * 4);
  EXPECT_EQ(file.highestInterrupt, peripherals / 4 - 1);
  EXPECT_EQ(file.interruptNames[21], "P84");

  // Saved, the map is well-formed XML that loads back to the same numbers.
  const QString saved = dir.filePath("generated.xml");
  ASSERT_TRUE(file.save(saved)) << file.errorText;
  // Runs an outside parser, so an error shared by save and load is not hidden. The xmllint program
  // has to be on the path: execute returns a negative number if it can't be started.
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", saved}), 0);
  MemoryMap again;
  // computeAddresses is not called on this map; the starts have to match as the load leaves them.
  ASSERT_TRUE(again.load(saved, QString(), false));
  const QList<MemoryMapElement *> a = file.allElements(), b = again.allElements();
  // The loop below indexes both lists with the length of the first, so differing lengths must end
  // the test here.
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i)
    ASSERT_EQ(a[i]->start(), b[i]->start()) << i;
}

TEST(SVDFileTest, APeripheralOfOneClusterKeepsTheClustersOffsetAndDim)
{
  // One cluster is no set of alternate views: its offset and array apply.
  SVDFile svd;
  // Each address is the base plus the cluster's offset, its array step and the register's offset:
  // VREQHREADY is 0x41004000 + 0x500 + 8, and CH[1].CFG is 0x2000 + 0x100 + 0x10 + 4 = 0x2114.
  ASSERT_TRUE(convertDevice(svd, R"(
<peripheral><name>VREQCTRL</name><baseAddress>0x41004000</baseAddress><registers>
  <cluster><name>VREQH</name><addressOffset>0x500</addressOffset>
    <register><name>VREQHREADY</name><addressOffset>0x008</addressOffset></register>
  </cluster>
</registers></peripheral>
<peripheral><name>Q</name><baseAddress>0x2000</baseAddress><registers>
  <cluster><dim>2</dim><dimIncrement>0x10</dimIncrement><name>CH[%s]</name><addressOffset>0x100</addressOffset>
    <register><name>CFG</name><addressOffset>4</addressOffset></register>
  </cluster>
</registers></peripheral>
<peripheral><name>T</name><baseAddress>0x3000</baseAddress><registers>
  <cluster><name>A</name><addressOffset>0x20</addressOffset>
    <register><name>R</name><addressOffset>4</addressOffset></register></cluster>
  <cluster><name>B</name><alternateCluster>A</alternateCluster><addressOffset>0x20</addressOffset>
    <register><name>R</name><addressOffset>4</addressOffset></register></cluster>
</registers></peripheral>)",
                            "<size>32</size>"))
    << svd.errorText;
  // T has two clusters, one naming the other as its alternate, and splits into two groups that
  // carry the cluster names, while its registers are plain R. VREQCTRL and Q stay single groups,
  // and their cluster names lead the register names instead.
  EXPECT_EQ(namesOf(svd.rootElement()), QStringList({"VREQCTRL", "Q", "T (A)", "T (B)"}));
  expectPlaced(svd,
               {{"VREQCTRL", "VREQH.VREQHREADY", 0x41004508, 4},
                {"Q", "CH[0].CFG", 0x2104, 4},
                {"Q", "CH[1].CFG", 0x2114, 4},
                // Alternate views lie at their clusters' common offset.
                {"T (A)", "R", 0x3024, 4},
                {"T (B)", "R", 0x3024, 4}},
               "one cluster");
  EXPECT_EQ(namesOf(MemoryMap::findByName(svd.rootElement(), "Q", MemoryMapElement::RegisterGroup)),
            QStringList({"CH[0].CFG", "CH[1].CFG"}));
}

TEST(SVDFileTest, NestedClustersAddTheirOffsetsAndNames)
{
  SVDFile svd;
  // Three levels, two of them arrays, with register sizes that override the device's 32 bits.
  // PORT1.PIN2.EXT.D adds up to 0x1000 + 0x1000 + 0x100 + 0x40 + 2 * 0x20 + 0x10 + 2 = 0x2192.
  ASSERT_TRUE(convertText(svd, R"(
<cluster><dim>2</dim><dimIncrement>0x100</dimIncrement><name>PORT%s</name><addressOffset>0x1000</addressOffset>
  <register><name>CTRL</name><addressOffset>0</addressOffset></register>
  <cluster><dim>3</dim><dimIncrement>0x20</dimIncrement><name>PIN%s</name><addressOffset>0x40</addressOffset>
    <register><name>CFG</name><addressOffset>0x4</addressOffset><size>16</size></register>
    <cluster><name>EXT</name><addressOffset>0x10</addressOffset>
      <register><name>D</name><addressOffset>2</addressOffset><size>8</size></register>
    </cluster>
  </cluster>
</cluster>
<register><name>AFTER</name><addressOffset>0x2000</addressOffset></register>)",
                          0, "<size>32</size>"))
    << svd.errorText;
  // The peripheral lies at 0x1000: each level adds its offset and its
  // element's share of the array.
  expectPlaced(svd,
               {{"P", "PORT0.CTRL", 0x2000, 4},
                {"P", "PORT1.CTRL", 0x2100, 4},
                {"P", "PORT0.PIN0.CFG", 0x2044, 2},
                {"P", "PORT1.PIN2.CFG", 0x2000 + 0x100 + 0x40 + 2 * 0x20 + 4, 2},
                {"P", "PORT0.PIN1.EXT.D", 0x2000 + 0x40 + 0x20 + 0x10 + 2, 1},
                {"P", "PORT1.PIN2.EXT.D", 0x2000 + 0x100 + 0x40 + 0x40 + 0x10 + 2, 1},
                {"P", "AFTER", 0x3000, 4}},
               "nested");
  const QStringList names = namesOf(svd.rootElement()->firstElementChild());
  // Each port gives CTRL and, for each of its three pins, CFG and EXT.D, so 7 registers; two ports
  // and AFTER make 15.
  EXPECT_EQ(names.size(), 2 * (1 + 3 * 2) + 1);
  EXPECT_EQ(names.first(), "PORT0.CTRL") << "document order";
  EXPECT_EQ(names.last(), "AFTER");
}

TEST(SVDFileTest, DerivedFromChainsToAnyDepthOwnValuesFirst)
{
  SVDFile svd;
  // The bits of a field come in three notations, and a derived field may mix them. F2 has an
  // offset of its own and takes the width 4 from F0's [3:0]; F3 gives lsb 10 and msb 13, which
  // replace everything it would have inherited about its place.
  const QByteArray text = R"(
<peripheral><name>A</name><description>First</description><baseAddress>0x1000</baseAddress><registers>
  <register><name>R1</name><description>Base register</description><addressOffset>0</addressOffset>
    <size>16</size><access>read-only</access><resetValue>0x5</resetValue>
    <fields>
      <field><name>F0</name><description>Low</description><bitRange>[3:0]</bitRange></field>
      <field><name>F1</name><bitOffset>4</bitOffset><bitWidth>2</bitWidth></field>
      <field derivedFrom="F0"><name>F2</name><bitOffset>8</bitOffset></field>
      <field derivedFrom="F2"><name>F3</name><description>Own</description><lsb>10</lsb><msb>13</msb></field>
      <field derivedFrom="F3"><name>F4</name></field>
    </fields>
  </register>
  <register derivedFrom="R1"><name>R2</name><addressOffset>4</addressOffset></register>
  <register derivedFrom="R2"><name>R3</name><addressOffset>8</addressOffset><size>32</size></register>
  <register><dim>2</dim><dimIncrement>4</dimIncrement><name>ARR%s</name><addressOffset>0x20</addressOffset></register>
  <register derivedFrom="ARR%s"><name>ONE</name><addressOffset>0x30</addressOffset></register>
  <register derivedFrom="ARR%s"><name>TWO%s</name><addressOffset>0x38</addressOffset></register>
  <cluster><name>C0</name><addressOffset>0x40</addressOffset>
    <register><name>X</name><addressOffset>4</addressOffset></register></cluster>
  <cluster derivedFrom="C0"><name>C1</name><addressOffset>0x80</addressOffset></cluster>
  <cluster derivedFrom="C1"><name>C2</name><addressOffset>0xC0</addressOffset></cluster>
</registers></peripheral>
<peripheral derivedFrom="A"><name>B</name><baseAddress>0x2000</baseAddress></peripheral>
<peripheral derivedFrom="B"><name>C</name><description>Third</description><baseAddress>0x3000</baseAddress></peripheral>
<peripheral derivedFrom="C"><name>D</name><prependToName>D_</prependToName><baseAddress>0x4000</baseAddress></peripheral>)";
  ASSERT_TRUE(convertDevice(svd, text, "<size>32</size>")) << svd.errorText;
  // Long chains are legal, so they must not set off the warnings meant for circles or for names
  // that are not found.
  EXPECT_TRUE(svd.warnings.isEmpty()) << svd.warnings.join('\n').toStdString();
  EXPECT_EQ(namesOf(svd.rootElement()), QStringList({"A", "B", "C", "D"}));
  expectPlaced(svd,
               {{"A", "R2", 0x1004, 2},
                {"A", "R3", 0x1008, 4}, // its own size over its bases'
                {"A", "ONE", 0x1030, 4}, // a name without %s: no array
                {"A", "TWO0", 0x1038, 4},
                {"A", "TWO1", 0x103C, 4},
                {"A", "C1.X", 0x1084, 4},
                {"A", "C2.X", 0x10C4, 4},
                {"B", "R3", 0x2008, 4},
                {"C", "R3", 0x3008, 4},
                {"C", "C2.X", 0x30C4, 4},
                {"D", "D_R1", 0x4000, 2}},
               "chains");
  // This register comes through two chains at once: C takes it from B and A, and R3 takes access,
  // reset value, description and fields from R1 by way of R2.
  MemoryMapElement *r3 = registerNamed(svd, "C", "R3");
  EXPECT_EQ(r3->access(), "ReadOnly");
  EXPECT_EQ(r3->text("reset_value"), "0x5");
  EXPECT_EQ(r3->description(), "Base register");
  EXPECT_EQ(namesOf(r3), QStringList({"F0", "F1", "F2", "F3", "F4"}));
  // ONE derives from an array but has no placeholder in its name, so it stays a single register
  // and TWO0 follows directly. TWO%s does have one and takes dim and increment along, giving 0x38
  // and 0x3C.
  EXPECT_EQ(MemoryMap::findByName(svd.rootElement(), "ONE", MemoryMapElement::Register)->nextElementSibling()->name(),
            "TWO0");
  EXPECT_EQ(MemoryMap::findByName(svd.rootElement(), "B", MemoryMapElement::RegisterGroup)->description(), "First");
  // The nearest base wins: D gets the description from C, although A at the end of the chain has
  // one too.
  EXPECT_EQ(MemoryMap::findByName(svd.rootElement(), "D", MemoryMapElement::RegisterGroup)->description(), "Third");
  struct Bits
  {
    const char *field;
    uint32_t start, size;
    const char *description;
  } bits[] = {
    {"F2", 8, 4, "Low"},   // its own offset, the base's width
    {"F3", 10, 4, "Own"},  // its own range and description
    {"F4", 10, 4, "Own"},  // all from its base
  };
  for (const Bits &b : bits) {
    // The fields are looked up in D, the far end of the peripheral chain, and in R3, the far end
    // of the register chain. Just the register's name carries the D_ prefix.
    MemoryMapElement *f = fieldNamed(svd, "D", "D_R3", b.field);
    ASSERT_NE(f, nullptr) << b.field;
    EXPECT_EQ(f->start(), b.start) << b.field;
    EXPECT_EQ(f->size(), b.size) << b.field;
    EXPECT_EQ(f->description(), b.description) << b.field;
  }
}

TEST(SVDFileTest, DerivedFromCyclesStopWithAMessage)
{
  SVDFile svd;
  // Holds the ways a reference can come back to its start: two registers naming each other, one
  // naming itself, a cluster derived from the one around it, two peripherals naming each other,
  // and two clusters whose paths can't be resolved without one another.
  const QByteArray text = R"(
<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers>
  <register derivedFrom="R2"><name>R1</name><addressOffset>0</addressOffset></register>
  <register derivedFrom="R1"><name>R2</name><addressOffset>4</addressOffset><size>16</size></register>
  <register derivedFrom="S"><name>S</name><addressOffset>8</addressOffset></register>
  <cluster><name>C0</name><addressOffset>0x40</addressOffset>
    <register><name>X</name><addressOffset>0</addressOffset></register>
    <cluster derivedFrom="P.C0"><name>C1</name><addressOffset>0x10</addressOffset></cluster>
  </cluster>
</registers></peripheral>
<peripheral derivedFrom="Y"><name>X</name><baseAddress>0x2000</baseAddress></peripheral>
<peripheral derivedFrom="X"><name>Y</name><baseAddress>0x3000</baseAddress></peripheral>
<peripheral><name>Q</name><baseAddress>0x5000</baseAddress><registers>
  <cluster derivedFrom="Q.Y.YY"><name>X</name><addressOffset>0</addressOffset>
    <register><name>XR</name><addressOffset>0</addressOffset></register></cluster>
  <cluster derivedFrom="Q.X.XX"><name>Y</name><addressOffset>0x10</addressOffset>
    <register><name>YR</name><addressOffset>0</addressOffset></register></cluster>
</registers></peripheral>)";
  // A circle is a warning and not an error, so the rest of the device still loads. R1 has no size
  // of its own and gets 16 bits from R2 before the chain returns to it, hence 2 bytes; S finds
  // nothing and falls back to the device's 32.
  ASSERT_TRUE(convertDevice(svd, text, "<size>32</size>")) << svd.errorText;
  // Each element keeps its own values and takes the rest from the chain up
  // to where it comes back.
  expectPlaced(svd,
               {{"P", "R1", 0x1000, 2},
                {"P", "R2", 0x1004, 2},
                {"P", "S", 0x1008, 4},
                {"P", "C0.X", 0x1040, 4},
                // Paths that lead through each other find nothing.
                {"Q", "X.XR", 0x5000, 4},
                {"Q", "Y.YR", 0x5010, 4}},
               "cycles");
  // The warning carries the line of the element whose chain is followed: the element that names R2
  // as its base is R1 itself.
  const QString cycle = QString::number(lineOf(text, "<register derivedFrom=\"R2\">"));
  const QStringList expected = {
    ":" + cycle + ": warning: derivedFrom of register R1 runs in a circle (R1 -> R2 -> R1); followed no further",
    ":" + QString::number(lineOf(text, "<register derivedFrom=\"S\">")) +
      ": warning: derivedFrom of register S runs in a circle (S -> S); followed no further",
    ":" + QString::number(lineOf(text, "<peripheral derivedFrom=\"Y\">")) +
      ": warning: derivedFrom of peripheral X runs in a circle (X -> Y -> X); followed no further",
  };
  for (const QString &message : expected) {
    bool found = false;
    // The message starts with the path of a temporary directory, which changes from run to run, so
    // only the file name and the end from the line number on are compared.
    for (const QString &w : svd.warnings)
      found = found || (w.endsWith(message) && w.contains("device.svd:"));
    EXPECT_TRUE(found) << message.toStdString() << "\nin:\n" << svd.warnings.join('\n').toStdString();
  }
  // Deriving C1 from the cluster that contains it would copy C1 into itself without end. It is
  // reported with a message of its own, separate from the circles above.
  bool nested = false;
  for (const QString &w : svd.warnings)
    nested = nested || w.contains("cluster C0 comes to hold itself through derivedFrom");
  EXPECT_TRUE(nested) << svd.warnings.join('\n').toStdString();
  // The peripherals of the cycle have no registers to take.
  EXPECT_EQ(MemoryMap::findByName(svd.rootElement(), "X", MemoryMapElement::RegisterGroup), nullptr);
}

TEST(SVDFileTest, FieldDerivedFromResolvesInItsScope)
{
  SVDFile svd;
  // A plain name is looked up among the fields of the same register, wherever it stands there: X
  // names a MODE that follows it. A field of another register takes a full path from the
  // peripheral down.
  ASSERT_TRUE(convertDevice(svd, R"(
<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers>
  <register><name>A</name><addressOffset>0</addressOffset><fields>
    <field><name>MODE</name><bitRange>[1:0]</bitRange></field></fields></register>
  <register><name>B</name><addressOffset>4</addressOffset><fields>
    <field derivedFrom="MODE"><name>X</name></field>
    <field><name>MODE</name><bitRange>[5:4]</bitRange></field>
    <field derivedFrom="P.A.MODE"><name>Y</name></field>
    <field derivedFrom="P.CL.R.F"><name>Z</name></field>
    <field derivedFrom="NOWHERE"><name>N</name></field></fields></register>
  <register><name>C</name><addressOffset>8</addressOffset><fields>
    <field derivedFrom="MODE"><name>W</name></field></fields></register>
  <cluster><name>CL</name><addressOffset>0x10</addressOffset>
    <register><name>R</name><addressOffset>0</addressOffset><fields>
      <field><name>F</name><bitOffset>9</bitOffset><bitWidth>3</bitWidth></field></fields></register></cluster>
</registers></peripheral>
<peripheral><name>Q</name><baseAddress>0x2000</baseAddress><registers>
  <register derivedFrom="P.B"><name>R</name><addressOffset>0</addressOffset></register>
  <register derivedFrom="P.CL.R"><name>S</name><addressOffset>4</addressOffset></register>
</registers></peripheral>)",
                            "<size>32</size>"))
    << svd.errorText;
  struct Bits
  {
    // When a register is derived from another peripheral's, its fields keep the meaning they had
    // there: X in Q.R still has the bits of P.B's MODE, though Q has no such field. A field left
    // with neither a base nor bits of its own is kept at start 0 and size 0.
    const char *group, *reg, *field;
    uint32_t start, size;
  } bits[] = {
    {"P", "B", "X", 4, 2},  // the MODE of its own register, not the first in the file
    {"P", "B", "Y", 0, 2},  // a qualified path
    {"P", "B", "Z", 9, 3},  // a path through a cluster
    {"P", "B", "N", 0, 0},  // nothing of that name: no base
    {"P", "C", "W", 0, 0},  // no MODE in its register: no base
    {"Q", "R", "X", 4, 2},  // a register derived from another peripheral's
    {"Q", "S", "F", 9, 3},
  };
  for (const Bits &b : bits) {
    MemoryMapElement *f = fieldNamed(svd, b.group, b.reg, b.field);
    ASSERT_NE(f, nullptr) << b.group << "." << b.reg << "." << b.field;
    EXPECT_EQ(f->start(), b.start) << b.field;
    EXPECT_EQ(f->size(), b.size) << b.field;
  }
}

TEST(SVDFileTest, ArraysOfFieldsAndPeripheralsAreExpanded)
{
  SVDFile svd;
  // The increment is in bytes for peripherals and in bits for fields: EN%s starts at bit 1 and
  // steps by 2. The index list gives names and has no effect on addresses, so TIM7 is the third
  // element at 0x40020000 + 2 * 0x400.
  ASSERT_TRUE(convertDevice(svd, R"(
<peripheral><dim>2</dim><dimIncrement>0x1000</dimIncrement><name>UART[%s]</name>
  <baseAddress>0x40010000</baseAddress><registers>
  <register><name>DR</name><addressOffset>4</addressOffset><fields>
    <field><dim>4</dim><dimIncrement>2</dimIncrement><name>EN%s</name><bitOffset>1</bitOffset><bitWidth>1</bitWidth></field>
    <field><dim>4</dim><dimIncrement>1</dimIncrement><dimIndex>A-D</dimIndex><name>IRQ_%s</name>
      <bitOffset>16</bitOffset><bitWidth>1</bitWidth></field>
  </fields></register>
</registers></peripheral>
<peripheral><dim>3</dim><dimIncrement>0x400</dimIncrement><dimIndex>2,5,7</dimIndex><name>TIM%s</name>
  <baseAddress>0x40020000</baseAddress><registers>
  <register><name>CNT</name><addressOffset>0x24</addressOffset></register>
</registers></peripheral>)",
                            "<size>32</size>"))
    << svd.errorText;
  EXPECT_EQ(namesOf(svd.rootElement()), QStringList({"UART[0]", "UART[1]", "TIM2", "TIM5", "TIM7"}));
  expectPlaced(svd,
               {{"UART[0]", "DR", 0x40010004, 4},
                {"UART[1]", "DR", 0x40011004, 4},
                {"TIM2", "CNT", 0x40020024, 4},
                {"TIM5", "CNT", 0x40020424, 4},
                {"TIM7", "CNT", 0x40020824, 4}},
               "peripheral arrays");
  MemoryMapElement *dr = registerNamed(svd, "UART[1]", "DR");
  EXPECT_EQ(namesOf(dr), QStringList({"EN0", "EN1", "EN2", "EN3", "IRQ_A", "IRQ_B", "IRQ_C", "IRQ_D"}));
  const uint32_t starts[] = {1, 3, 5, 7, 16, 17, 18, 19};
  int i = 0;
  for (MemoryMapElement *f = dr->firstElementChild(); f; f = f->nextElementSibling(), ++i) {
    EXPECT_EQ(f->start(), starts[i]) << f->name().toStdString();
    EXPECT_EQ(f->size(), 1u);
  }
  // Looks at the whole tree, so a placeholder left in a group, register or field would be found.
  for (MemoryMapElement *e : svd.allElements())
    EXPECT_FALSE(e->name().contains("%s")) << e->name().toStdString();
}

TEST(SVDFileTest, ClustersAndPeripheralsHandDownRegisterProperties)
{
  SVDFile svd;
  // A property comes from the innermost level that gives it. HI takes 64 bits and read-only from
  // its cluster, not the peripheral's write-only; NARROW overrides both itself; W has no cluster
  // and gets the reset value 0 from the device.
  ASSERT_TRUE(convertDevice(svd, R"(
<peripheral><name>P</name><baseAddress>0x1000</baseAddress><access>write-only</access><registers>
  <register><name>W</name><addressOffset>0</addressOffset></register>
  <cluster><name>WIDE</name><addressOffset>0x10</addressOffset><size>64</size><access>read-only</access>
    <resetValue>0x12</resetValue>
    <register><name>LO</name><addressOffset>0</addressOffset></register>
    <register><name>HI</name><addressOffset>8</addressOffset></register>
    <register><name>NARROW</name><addressOffset>0x10</addressOffset><size>32</size><access>read-write</access></register>
  </cluster>
</registers></peripheral>)",
                            "<size>32</size><resetValue>0</resetValue>"))
    << svd.errorText;
  expectPlaced(svd, {{"P", "W", 0x1000, 4}, {"P", "WIDE.LO", 0x1010, 8}, {"P", "WIDE.HI", 0x1018, 8},
                     {"P", "WIDE.NARROW", 0x1020, 4}},
               "properties");
  // Access is stored in the map's own words: write-only becomes WriteOnly and read-write becomes
  // Read/Write.
  EXPECT_EQ(registerNamed(svd, "P", "W")->access(), "WriteOnly");
  EXPECT_EQ(registerNamed(svd, "P", "WIDE.HI")->access(), "ReadOnly");
  EXPECT_EQ(registerNamed(svd, "P", "WIDE.NARROW")->access(), "Read/Write");
  EXPECT_EQ(registerNamed(svd, "P", "WIDE.HI")->text("reset_value"), "0x12");
  EXPECT_EQ(registerNamed(svd, "P", "W")->text("reset_value"), "0");
}

TEST(SVDFileTest, NumbersIndexesAndValuesAsTheFormatGivesThem)
{
  // Decimal numbers with leading zeros are decimal, # and 0b binary.
  struct Case
  {
    // The arrays are checked at their last element, where a misread increment adds up: 010 is ten,
    // so R2 lies 20 bytes on. In the last row the cluster's offset 010 and its step #10000, which
    // is 16, come together. The range 08-10 counts in decimal and its third name is 10.
    const char *registers;
    const char *name;
    uint32_t start;
  } cases[] = {
    {"<register><name>R</name><addressOffset>010</addressOffset></register>", "R", 0x1000 + 10},
    {"<register><name>R</name><addressOffset>#1000</addressOffset></register>", "R", 0x1008},
    {"<register><name>R</name><addressOffset>0b1100</addressOffset></register>", "R", 0x100C},
    {"<register><name>R</name><addressOffset>+0x20</addressOffset></register>", "R", 0x1020},
    {"<register><dim>3</dim><dimIncrement>010</dimIncrement><name>R%s</name><addressOffset>0</addressOffset>"
     "</register>",
     "R2", 0x1000 + 20},
    {"<register><dim>4</dim><dimIncrement>4</dimIncrement><dimIndex>A-D</dimIndex><name>R%s</name>"
     "<addressOffset>0</addressOffset></register>",
     "RD", 0x100C},
    {"<register><dim>3</dim><dimIncrement>4</dimIncrement><dimIndex>08-10</dimIndex><name>R%s</name>"
     "<addressOffset>0</addressOffset></register>",
     "R10", 0x1008},
    {"<cluster><dim>2</dim><dimIncrement>#10000</dimIncrement><name>C%s</name><addressOffset>010</addressOffset>"
     "<register><name>R</name><addressOffset>0</addressOffset></register></cluster>",
     "C1.R", 0x1000 + 10 + 16},
  };
  for (const Case &c : cases) {
    SVDFile svd;
    ASSERT_TRUE(convertText(svd, c.registers, 0, "<size>32</size>")) << c.registers << svd.errorText;
    MemoryMapElement *r = registerNamed(svd, "P", c.name);
    ASSERT_NE(r, nullptr) << c.registers;
    EXPECT_EQ(r->start(), c.start) << c.registers;
  }

  SVDFile svd;
  // Size, offset and width each use a different notation: 0b100000 is 32 bits, 010 is bit 10 and
  // #11 is a width of 3. The values are converted on their own and not held against that width, so
  // 12 is kept in a field of three bits.
  ASSERT_TRUE(convertText(svd, R"(<register><name>R</name><addressOffset>0</addressOffset><size>0b100000</size>
<fields><field><name>F</name><bitOffset>010</bitOffset><bitWidth>#11</bitWidth><enumeratedValues>
  <enumeratedValue><name>TEN</name><value>010</value></enumeratedValue>
  <enumeratedValue><name>HEX</name><value>0x0B</value></enumeratedValue>
  <enumeratedValue><name>ONE_X</name><value>#1x</value></enumeratedValue>
  <enumeratedValue><name>X1X</name><value>0bx1x</value></enumeratedValue>
  <enumeratedValue><name>PLUS</name><value>+4</value></enumeratedValue>
  <enumeratedValue><name>UPPER</name><value>0B101</value></enumeratedValue>
  <enumeratedValue><name>UPPERHEX</name><value>0X0C</value></enumeratedValue>
</enumeratedValues></field></fields></register>)"))
    << svd.errorText;
  MemoryMapElement *r = registerNamed(svd, "P", "R");
  EXPECT_EQ(r->size(), 4u);
  MemoryMapElement *f = MemoryMap::findByName(r, "F", MemoryMapElement::BitField);
  EXPECT_EQ(f->start(), 10u);
  EXPECT_EQ(f->size(), 3u);
  // A don't-care bit stands for both of its values.
  const QList<QPair<QString, uint32_t>> expected = {{"TEN", 10},  {"HEX", 11}, {"ONE_X", 2}, {"ONE_X", 3},
                                                    {"X1X", 2},   {"X1X", 3},  {"X1X", 6},   {"X1X", 7},
                                                    {"PLUS", 4},  {"UPPER", 5}, {"UPPERHEX", 12}};
  // Pairs of name and number are collected in order, because one value with don't-care bits gives
  // several elements of the same name: X1X becomes 2, 3, 6 and 7.
  QList<QPair<QString, uint32_t>> got;
  for (MemoryMapElement *e = f->firstElementChild(); e; e = e->nextElementSibling())
    got << qMakePair(e->name(), e->start());
  EXPECT_EQ(got, expected);

  SVDFile forged;
  // Each don't-care bit doubles the number of elements, so 32 of them would ask for 2 to the power
  // of 32. The limit of 16 bits keeps one value to 65536 elements at most.
  const QByteArray values = "<register><name>R</name><addressOffset>0</addressOffset><fields><field><name>F</name>"
                            "<bitRange>[31:0]</bitRange><enumeratedValues>\n<enumeratedValue><name>ANY</name>"
                            "<value>#xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx</value></enumeratedValue>"
                            "</enumeratedValues></field></fields></register>";
  EXPECT_FALSE(convertText(forged, values));
  EXPECT_STREQ(forged.errorText, "enumerated value #xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx has more than 16 don't-care bits");
  EXPECT_EQ(forged.errorLine, 1) << "the line of the value, counted from 0";
}

TEST(SVDFileTest, LongChainsAndDeepNestingStayBounded)
{
  // 300 registers, each derived from the one before: 256 links of each
  // chain are followed, the rest is cut off with a message.
  QByteArray registers = "<register><name>R0</name><addressOffset>0</addressOffset><size>16</size></register>\n";
  for (int i = 1; i < 300; ++i)
    registers += "<register derivedFrom=\"R" + QByteArray::number(i - 1) + "\"><name>R" + QByteArray::number(i) +
                 "</name><addressOffset>" + QByteArray::number(i * 4) + "</addressOffset></register>\n";
  // Clusters nested 100 deep, each 0x10 into the one around it.
  for (int i = 0; i < 100; ++i)
    registers += "<cluster><name>C" + QByteArray::number(i) + "</name><addressOffset>0x10</addressOffset>";
  registers += "<register><name>DEEP</name><addressOffset>4</addressOffset></register>";
  for (int i = 0; i < 100; ++i)
    registers += "</cluster>";
  SVDFile svd;
  ASSERT_TRUE(convertText(svd, registers, 0, "<size>32</size>")) << svd.errorText;
  // R256 reaches R0 over exactly 256 links and gets its 16 bits. R257 would need one more, so the
  // size isn't found and the device's 32 bits apply.
  EXPECT_EQ(registerNamed(svd, "P", "R256")->size(), 2u) << "256 links from R0";
  EXPECT_EQ(registerNamed(svd, "P", "R257")->size(), 4u);
  EXPECT_EQ(registerNamed(svd, "P", "R299")->size(), 4u) << "the device's size past the cut";
  // The register's own offset does not depend on the chain, so the cut leaves its address right:
  // only inherited values are lost.
  EXPECT_EQ(registerNamed(svd, "P", "R299")->start(), 0x1000u + 299 * 4);
  bool cut = false;
  for (const QString &w : svd.warnings)
    cut = cut || w.endsWith("warning: derivedFrom of register R299 is more than 256 deep; followed no further");
  EXPECT_TRUE(cut) << svd.warnings.join('\n').toStdString();
  QString deep;
  for (int i = 0; i < 100; ++i)
    deep += "C" + QString::number(i) + ".";
  // The full name joins the names of all the clusters around the register, from C0. to C99., with
  // DEEP at the end.
  MemoryMapElement *r = registerNamed(svd, "P", (deep + "DEEP").toUtf8().constData());
  ASSERT_NE(r, nullptr);
  // A hundred levels of 0x10 are 0x640, so the register lies at 0x1644; a level dropped or counted
  // twice would shift it.
  EXPECT_EQ(r->start(), 0x1000u + 100 * 0x10 + 4);

  // Arrays of arrays are counted whole: nested dims past the element limit
  // refuse the file instead of running on.
  SVDFile huge;
  // Either dim is within the limit of 65536 for one array, but together they make 2 to the power
  // of 32 elements. The clusters hold no registers at all, so the limit has to count the expansion
  // itself and not just what it yields.
  EXPECT_FALSE(convertText(huge, "<cluster><dim>65536</dim><dimIncrement>0</dimIncrement><name>A%s</name>"
                                 "<addressOffset>0</addressOffset><cluster><dim>65536</dim><dimIncrement>0"
                                 "</dimIncrement><name>B%s</name><addressOffset>0</addressOffset></cluster>"
                                 "</cluster>"));
  EXPECT_STREQ(huge.errorText, "more than 2097152 registers, fields and values");
}

TEST(SVDFileTest, EveryEnumeratedValueSetIsKeptWithItsUsage)
{
  // An interrupt-enable field as vendors describe it: what a read shows,
  // and what a write of 1 does, in two sets of the one field.
  SVDFile svd;
  // The first set is named R so that the field STOPPED can refer to it, though it belongs to
  // another field. Each field lists the values of its sets one after the other, so Enabled and Set
  // both stand for 1 and differ by their usage.
  ASSERT_TRUE(convertText(svd, R"(<register><name>INTENSET</name><addressOffset>0x304</addressOffset><size>32</size>
<fields><field><name>STARTED</name><bitOffset>0</bitOffset><bitWidth>1</bitWidth>
  <enumeratedValues><name>R</name><usage>read</usage>
    <enumeratedValue><name>Disabled</name><value>0</value></enumeratedValue>
    <enumeratedValue><name>Enabled</name><value>1</value></enumeratedValue>
  </enumeratedValues>
  <enumeratedValues><usage>write</usage>
    <enumeratedValue><name>Set</name><value>1</value></enumeratedValue>
  </enumeratedValues></field>
<field><name>STOPPED</name><bitOffset>1</bitOffset><bitWidth>1</bitWidth>
  <enumeratedValues derivedFrom="R"></enumeratedValues>
  <enumeratedValues><usage>read-write</usage>
    <enumeratedValue><name>Both</name><value>1</value></enumeratedValue>
  </enumeratedValues></field></fields></register>)"))
    << svd.errorText;
  // Compares all four parts, since neither name nor number alone tells a value of the read set
  // from one of the write set.
  struct Value {
    QString field, name, usage;
    uint32_t start;
    bool operator==(const Value &o) const
    {
      return field == o.field && name == o.name && usage == o.usage && start == o.start;
    }
  };
  QList<Value> got;
  for (const char *field : {"STARTED", "STOPPED"}) {
    MemoryMapElement *f = fieldNamed(svd, "P", "INTENSET", field);
    ASSERT_NE(f, nullptr) << field;
    // An attribute that is not there reads as an empty text, which is how the read-write set shows
    // up in the expected list.
    for (MemoryMapElement *e = f->firstElementChild(); e; e = e->nextElementSibling())
      got << Value{QString::fromLatin1(field), e->name(), e->text("usage"), e->start()};
  }
  // A derived set takes its base's usage; read-write (the default) is not
  // written.
  const QList<Value> expected = {
    {"STARTED", "Disabled", "read", 0}, {"STARTED", "Enabled", "read", 1}, {"STARTED", "Set", "write", 1},
    {"STOPPED", "Disabled", "read", 0}, {"STOPPED", "Enabled", "read", 1}, {"STOPPED", "Both", "", 1},
  };
  // The loop takes its length from the expected list and indexes both, so a shorter result has to
  // stop the test first.
  ASSERT_EQ(got.size(), expected.size());
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(got[i] == expected[i]) << i << ": " << got[i].field.toStdString() << " " << got[i].name.toStdString()
                                       << " " << got[i].usage.toStdString() << " " << got[i].start;
}

TEST(SVDFileTest, ABadBaseAddressOrAFieldPastItsRegisterIsRefusedWithItsPlace)
{
  struct Case {
    const char *what;
    QByteArray peripherals;
    const char *error;
    int line, column;  // counted from 0, of the element refused
  } cases[] = {
    {"letters for a base address",
     "<peripheral><name>P</name>\n  <baseAddress>zz</baseAddress><registers/></peripheral>",
     "peripheral P has baseAddress zz, which is no number", 4, 2},
    {"a hexadecimal prefix without digits",
     "<peripheral><name>Q</name><baseAddress>0x</baseAddress><registers/></peripheral>",
     "peripheral Q has baseAddress 0x, which is no number", 3, 26},
    {"a field past 32 bits",
     "<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers><register><name>R</name>"
     "<addressOffset>0</addressOffset><size>32</size><fields>\n   <field><name>F</name><bitOffset>30</bitOffset>"
     "<bitWidth>3</bitWidth></field></fields></register></registers></peripheral>",
     "field R.F (bits 30 to 32) lies past the 32 bits of its register", 4, 3},
    {"a bit range past 16 bits",
     "<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers><register><name>H</name>"
     "<addressOffset>0</addressOffset><size>16</size><fields><field><name>G</name><bitRange>[16:0]</bitRange>"
     "</field></fields></register></registers></peripheral>",
     "field H.G (bits 0 to 16) lies past the 16 bits of its register", 3, 149},
  };
  // A fresh object for each row, so the position checked is that of this failure and not one left
  // from the row before.
  for (const Case &c : cases) {
    SVDFile svd;
    EXPECT_FALSE(convertDevice(svd, c.peripherals)) << c.what;
    EXPECT_STREQ(svd.errorText, c.error) << c.what;
    EXPECT_EQ(svd.errorLine, c.line) << c.what;
    EXPECT_EQ(svd.errorColumn, c.column) << c.what;
  }
  // Scaled and prefixed numbers are addresses; a field that ends at the
  // register's last bit is within it.
  SVDFile good;
  // Bit 29 with width 3 ends at bit 31, the last of 32, and marks the edge against the refused row
  // with bits 30 to 32. The second peripheral has no registers and is there for its base address,
  // a number with a sign and a scale letter that must not be refused.
  ASSERT_TRUE(convertDevice(good, "<peripheral><name>P</name><baseAddress>0X40000000</baseAddress><registers>"
                                  "<register><name>R</name><addressOffset>0</addressOffset><size>32</size><fields>"
                                  "<field><name>F</name><bitOffset>29</bitOffset><bitWidth>3</bitWidth></field>"
                                  "</fields></register></registers></peripheral>\n"
                                  "<peripheral><name>K</name><baseAddress>+4k</baseAddress></peripheral>"))
    << good.errorText;
  EXPECT_EQ(registerNamed(good, "P", "R")->start(), 0x40000000u);
}
