#include "SVDFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString fixture = QStringLiteral(MORVALEN_TEST_DATA "/svd/device.svd");
const QString golden = QStringLiteral(MORVALEN_TEST_DATA "/svd/device.xml");

QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

// Tags, attributes (in order) and children of two trees agree.
void expectSameTree(const MemoryMapElement *a, const MemoryMapElement *b, const QString &where)
{
  ASSERT_TRUE(a && b) << where.toStdString();
  EXPECT_STREQ(a->tagName, b->tagName) << where.toStdString();
  const XMLAttribute *x = a->attributes().first, *y = b->attributes().first;
  for (; x && y; x = x->next, y = y->next) {
    EXPECT_STREQ(x->name, y->name) << where.toStdString();
    EXPECT_STREQ(x->value, y->value) << where.toStdString() << " " << x->name;
  }
  EXPECT_TRUE(!x && !y) << "attribute count differs at " << where.toStdString();
  const MemoryMapElement *ca = a->firstElementChild(), *cb = b->firstElementChild();
  for (int i = 0; ca && cb; ++i, ca = ca->nextElementSibling(), cb = cb->nextElementSibling())
    expectSameTree(ca, cb, where + "/" + a->name() + "[" + QString::number(i) + "]");
  EXPECT_TRUE(!ca && !cb) << "child count differs under " << where.toStdString() << " " << a->name().toStdString();
}

MemoryMapElement *registerNamed(SVDFile &svd, const char *group, const char *name)
{
  MemoryMapElement *g = MemoryMap::findByName(svd.rootElement(), group, MemoryMapElement::RegisterGroup);
  return g ? MemoryMap::findByName(g, name, MemoryMapElement::Register) : nullptr;
}

// Converts an SVD text of one peripheral's registers.
bool convertText(SVDFile &svd, const QByteArray &registers, int flags = 0, const QByteArray &deviceExtra = "")
{
  QTemporaryDir dir;
  const QString path = dir.filePath("one.svd");
  writeFile(path, "<device><name>D</name>" + deviceExtra + "<peripherals><peripheral><name>P</name>"
                  "<baseAddress>0x1000</baseAddress><registers>" + registers +
                  "</registers></peripheral></peripherals></device>");
  svd.setInterruptTableSize(32);
  const bool ok = svd.load(path, flags, nullptr);
  if (ok)
    svd.computeAddresses(svd.rootElement(), 0);
  return ok;
}

} // namespace

TEST(SVDFileTest, FixtureConvertsToTheGoldenMap)
{
  SVDFile svd;
  svd.setInterruptTableSize(256);
  ASSERT_TRUE(svd.load(fixture, 0, "reserved")) << svd.errorText;
  MemoryMap expected;
  ASSERT_TRUE(expected.load(golden, QString(), false)) << expected.errorText;
  expectSameTree(svd.rootElement(), expected.rootElement(), "");
}

TEST(SVDFileTest, ConvertedAddressesAndNames)
{
  SVDFile svd;
  svd.setInterruptTableSize(256);
  ASSERT_TRUE(svd.load(fixture, 0, "reserved"));
  svd.computeAddresses(svd.rootElement(), 0);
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
  EXPECT_EQ(mode->start(), 4u);
  EXPECT_EQ(mode->size(), 4u);
  MemoryMapElement *oneshot = MemoryMap::findByName(mode, "ONESHOT", MemoryMapElement::Enum);
  ASSERT_NE(oneshot, nullptr);
  EXPECT_EQ(oneshot->startText(), "0b01");
  EXPECT_EQ(oneshot->start(), 1u);
  EXPECT_EQ(MemoryMap::findByName(mode, "OTHER", MemoryMapElement::Enum), nullptr) << "a default entry";
  EXPECT_EQ(MemoryMap::findByName(cr, "PRESCALE", MemoryMapElement::BitField)->size(), 8u);
  EXPECT_EQ(MemoryMap::findByName(cr, "RESERVED", MemoryMapElement::BitField), nullptr);
  EXPECT_EQ(MemoryMap::findByName(cr, "Reserved1", MemoryMapElement::BitField), nullptr);
  EXPECT_EQ(svd.rootElement()->description(), "Test device<br/>with two lines");
  EXPECT_EQ(registerNamed(svd, "TIMER0", "T0_FIFO_R")->access(), "None");
  EXPECT_EQ(registerNamed(svd, "TIMER0", "T0_DATAA_R")->access(), "WriteOnly");
  EXPECT_EQ(MemoryMap::findByName(svd.rootElement(), "UART&0", MemoryMapElement::RegisterGroup)->description(),
            QString::fromUtf8("Café serial port <UART>"));
}

TEST(SVDFileTest, InterruptNamesFillTheTable)
{
  SVDFile svd;
  svd.setInterruptTableSize(256);
  ASSERT_TRUE(svd.load(fixture, 0, nullptr));
  EXPECT_EQ(svd.interruptNames[0], "UART0");
  EXPECT_EQ(svd.interruptNames[5], "TIMER0");  // INT_TIMER0
  EXPECT_EQ(svd.interruptNames[6], "TIMER1");  // TIMER1_IRQ
  EXPECT_EQ(svd.interruptNames[37], "USART1"); // USART1_IRQ
  EXPECT_EQ(svd.highestInterrupt, 37) << "the value 300 lies beyond the table";
  int named = 0;
  for (const QString &name : svd.interruptNames)
    named += !name.isNull();
  EXPECT_EQ(named, 4);

  // A table smaller than the values: the names beyond it are ignored.
  SVDFile small;
  small.setInterruptTableSize(6);
  ASSERT_TRUE(small.load(fixture, 0, nullptr));
  EXPECT_EQ(small.interruptCount(), 6);
  EXPECT_EQ(small.highestInterrupt, 5);
  EXPECT_TRUE(small.interruptNames[1].isNull());
  // No table at all.
  SVDFile none;
  ASSERT_TRUE(none.load(fixture, 0, nullptr));
  EXPECT_EQ(none.interruptCount(), 0);
  EXPECT_EQ(none.highestInterrupt, 0);
}

TEST(SVDFileTest, OptionsChangeSizesDescriptionsAndFields)
{
  SVDFile bytes;
  ASSERT_TRUE(bytes.load(fixture, SVDFile::SizesInBytes, nullptr));
  EXPECT_EQ(registerNamed(bytes, "TIMER0", "T0_CR_R")->sizeText(), "32");
  EXPECT_EQ(registerNamed(bytes, "TIMER0", "T0_COUNT_R")->sizeText(), "16");
  MemoryMapElement *cr = registerNamed(bytes, "TIMER0", "T0_CR_R");
  MemoryMapElement *reserved1 = MemoryMap::findByName(cr, "Reserved1", MemoryMapElement::BitField);
  ASSERT_NE(reserved1, nullptr) << "no field is ignored without the option";
  EXPECT_EQ(reserved1->startText(), "24");
  EXPECT_EQ(reserved1->sizeText(), "4");
  EXPECT_NE(MemoryMap::findByName(cr, "RESERVED", MemoryMapElement::BitField), nullptr);

  SVDFile quiet;
  ASSERT_TRUE(quiet.load(fixture, SVDFile::IgnoreDescriptions, "RES"));
  for (MemoryMapElement *e : quiet.allElements())
    EXPECT_FALSE(e->hasAttribute("description")) << e->name().toStdString();
  EXPECT_EQ(MemoryMap::findByName(quiet.rootElement(), "RESERVED", MemoryMapElement::BitField), nullptr);
}

TEST(SVDFileTest, RegisterSizesFallBackToTheDevice)
{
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
  EXPECT_FALSE(convertText(svd, "<register><name>HUGE%s</name><dim>100000</dim><dimIncrement>4</dimIncrement>"
                                "<addressOffset>0</addressOffset></register>"));
  EXPECT_STREQ(svd.errorText, "register HUGE%s has dim 100000, more than 65536 elements");
  SVDFile cluster;
  EXPECT_FALSE(convertText(cluster, "<register><name>S</name></register><cluster><name>c%s</name><dim>0x20000</dim><addressOffset>0</addressOffset>"
                                    "<register><name>R</name><addressOffset>0</addressOffset></register></cluster>"));
  EXPECT_STREQ(cluster.errorText, "cluster P.c%s has dim 0x20000, more than 65536 elements");
  // The largest array is accepted, and its dimIndex range is not expanded
  // past it.
  SVDFile largest;
  ASSERT_TRUE(convertText(largest, "<register><name>R%s</name><dim>65536</dim><dimIncrement>4</dimIncrement>"
                                   "<dimIndex>0-4000000000</dimIndex><addressOffset>0</addressOffset></register>"));
  MemoryMapElement *last = registerNamed(largest, "P", "R65535");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->start(), 0x1000u + 65535u * 4);
  // dim 0 and a dim that is no number leave the register out.
  SVDFile empty;
  ASSERT_TRUE(convertText(empty, "<register><name>Z</name><dim>0</dim></register>"
                                 "<register><name>N</name><dim>x</dim></register>"));
  EXPECT_EQ(empty.rootElement()->firstElementChild()->firstElementChild(), nullptr);
}

TEST(SVDFileTest, BadFilesFail)
{
  QTemporaryDir dir;
  SVDFile svd;
  EXPECT_FALSE(svd.load(dir.filePath("missing.svd"), 0, nullptr));
  EXPECT_TRUE(QString::fromUtf8(svd.errorText).startsWith("couldn't read"));
  ASSERT_NE(svd.rootElement(), nullptr);
  EXPECT_EQ(svd.rootElement()->kind(), MemoryMapElement::Processor);
  EXPECT_EQ(svd.rootElement()->firstChild, nullptr);

  const QString path = dir.filePath("bad.svd");
  writeFile(path, "<notadevice><name>X</name></notadevice>");
  EXPECT_FALSE(svd.load(path, 0, nullptr));
  EXPECT_STREQ(svd.errorText, "no device element");
  writeFile(path, "<device><peripherals></device>");
  EXPECT_FALSE(svd.load(path, 0, nullptr));
  EXPECT_STREQ(svd.errorText, "tagName mismatch");
}

TEST(SVDFileTest, EveryTruncationOfTheFixtureFails)
{
  const QByteArray whole = readFile(fixture);
  ASSERT_FALSE(whole.isEmpty());
  const int end = whole.lastIndexOf("</device>") + int(strlen("</device>"));
  QTemporaryDir dir;
  const QString path = dir.filePath("cut.svd");
  for (int n = 0; n < end; ++n) {
    writeFile(path, whole.left(n));
    SVDFile svd;
    svd.setInterruptTableSize(256);
    EXPECT_FALSE(svd.load(path, n & 1, (n & 2) ? "reserved" : nullptr)) << "cut at " << n;
    EXPECT_NE(svd.errorText[0], 0) << "cut at " << n;
  }
  writeFile(path, whole.left(end));
  SVDFile svd;
  EXPECT_TRUE(svd.load(path, 0, nullptr));
}

TEST(SVDFileTest, SvdNumbers)
{
  struct Case
  {
    const char *text;
    uint64_t value;
    bool ok;
  } cases[] = {{"32", 32, true},   {"0x20", 32, true}, {"0X1f", 31, true}, {"#101", 5, true},
               {" 7\n", 7, true},  {"", 0, false},     {"x", 0, false},    {"0x", 0, false},
               {"#12", 0, false}, {"-1", 0, false}};
  for (const Case &c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(SVDFile::svdNumber(c.text, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST(SVDFileTest, BuildersSetOnlyGivenAttributesInOrder)
{
  SVDFile svd;
  svd.setInterruptTableSize(4);
  ASSERT_TRUE(convertText(svd, ""));
  MemoryMapElement *group = svd.addRegisterGroup(nullptr, "0xE000E010", "", "SysTick", "24-bit System Timer");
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
  EXPECT_EQ(reg->start(), 0xE000E010u);
  EXPECT_EQ(field->start(), 16u);
}

TEST(SVDFileTest, GeneratedDeviceConvertsEveryRegister)
{
  // A device of many peripherals, every other one derived from the one
  // before it; each register array and field placed by a rule the checks
  // below compute on their own.
  const int peripherals = 200, registers = 12;
  QByteArray svd = "<?xml version=\"1.0\"?>\n<device><name>GEN</name><size>32</size><peripherals>\n";
  for (int p = 0; p < peripherals; ++p) {
    const QByteArray name = "P" + QByteArray::number(p);
    const QByteArray base = "0x" + QByteArray::number(0x40000000u + uint32_t(p) * 0x1000u, 16);
    if (p % 2) {
      svd += "<peripheral derivedFrom=\"P" + QByteArray::number(p - 1) + "\"><name>" + name +
             "</name><baseAddress>" + base + "</baseAddress></peripheral>\n";
      continue;
    }
    svd += "<peripheral><name>" + name + "</name><baseAddress>" + base + "</baseAddress>"
           "<interrupt><name>" + name + "_IRQ</name><value>" + QByteArray::number(p / 2) + "</value></interrupt>"
           "<registers>\n";
    for (int r = 0; r < registers; ++r) {
      svd += "<register><name>R" + QByteArray::number(r) + (r % 3 == 0 ? "[%s]" : "") + "</name>";
      if (r % 3 == 0)
        svd += "<dim>4</dim><dimIncrement>0x4</dimIncrement>";
      svd += "<addressOffset>0x" + QByteArray::number(r * 0x40, 16) + "</addressOffset><fields>";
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
  file.setInterruptTableSize(256);
  ASSERT_TRUE(file.load(path, 0, nullptr)) << file.errorText;
  file.computeAddresses(file.rootElement(), 0);

  int groups = 0, registersSeen = 0, fields = 0;
  for (MemoryMapElement *g = file.rootElement()->firstElementChild(); g; g = g->nextElementSibling(), ++groups) {
    const uint32_t base = 0x40000000u + uint32_t(groups) * 0x1000u;
    ASSERT_EQ(g->name(), "P" + QString::number(groups));
    ASSERT_EQ(g->start(), base);
    int index = 0;
    for (MemoryMapElement *r = g->firstElementChild(); r; r = r->nextElementSibling(), ++index) {
      // Registers 0, 3, 6, 9 are arrays of four.
      int number = 0, element = 0;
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
  EXPECT_EQ(registersSeen, peripherals * (registers + 3 * 4));
  EXPECT_EQ(fields, registersSeen * 4);
  EXPECT_EQ(file.highestInterrupt, peripherals / 2 - 1);
  EXPECT_EQ(file.interruptNames[42], "P84");

  // Saved, the map is well-formed XML that loads back to the same numbers.
  const QString saved = dir.filePath("generated.xml");
  ASSERT_TRUE(file.save(saved)) << file.errorText;
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", saved}), 0);
  MemoryMap again;
  ASSERT_TRUE(again.load(saved, QString(), false));
  const QList<MemoryMapElement *> a = file.allElements(), b = again.allElements();
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i)
    ASSERT_EQ(a[i]->start(), b[i]->start()) << i;
}
