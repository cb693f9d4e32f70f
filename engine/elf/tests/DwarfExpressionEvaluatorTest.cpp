#include "DwarfExpressionEvaluator.h"
#include "EvaluatorTestSupport.h"

#include "CStyleLexer.h"
#include "DwarfAttribute.h"
#include "DwarfCompilationUnit.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfTestSupport.h"
#include "ExpressionValue.h"
#include "MemoryBlockInterface.h"
#include "ParserException.h"
#include "VarInfo.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace elftest;

namespace
{
const uint32_t ramBase = 0x20000000;
const uint32_t ramSize = 0x10000;

// The byte order an ELF file's header gives.
bool bigEndianFile(const char *name)
{
  const QByteArray header = readFile(fixture(name)).left(6);
  return header.size() == 6 && header[5] == 2;
}

// A stopped target made from a program's initial image: flash and RAM
// hold what the ELF file loads there, register n holds 0x1000 + n.
class ImageTarget : public evaltest::BytesEvaluator
{
public:
  explicit ImageTarget(const char *name) : BytesEvaluator(bigEndianFile(name)), ram(ramSize)
  {
    elf.load(Path(fixture(name)));
    setDebugInformation(&elf, nullptr);
    dwarf = std::make_unique<DwarfInformation>(elf.isBigEndian());
    dwarf->load(elf);
    setDebugInformation(&elf, dwarf.get());
    elf.readMemory(ramBase, ramSize, true, ram.data());
  }
  bool big() const { return elf.isBigEndian(); }

  DwarfDebuggingInformationEntry *global(const char *name)
  {
    for (DwarfCompilationUnit *u : dwarf->compilationUnits())
      for (DwarfDebuggingInformationEntry *e : u->allVariables())
        if (e->name() && std::strcmp(e->name(), name) == 0)
          return e;
    ADD_FAILURE() << "no variable " << name;
    return nullptr;
  }
  VarInfo *variable(const char *name)
  {
    DwarfDebuggingInformationEntry *e = global(name);
    DwarfAttribute location;
    if (!e || !e->attribute(0x02, false, location))
      return nullptr;
    return variableFromLocation(this, e, location);
  }

  void readBytes(uint32_t address, int length, void *destination) override
  {
    auto *d = static_cast<unsigned char *>(destination);
    if (address >= ramBase && address - ramBase + uint64_t(length) <= ramSize)
      std::memcpy(d, ram.data() + (address - ramBase), size_t(length));
    else
      elf.readMemory(address, uint32_t(length), true, d);
  }
  void writeBytes(uint32_t address, int length, const void *source) override
  {
    ASSERT_TRUE(address >= ramBase && address - ramBase + uint64_t(length) <= ramSize) << "write outside RAM";
    std::memcpy(ram.data() + (address - ramBase), source, size_t(length));
  }

  // Location machine.
  uint32_t stackPointer() override { return ramBase + 0x8000; }
  uint32_t programCounter() override { return 0x08000000; }
  uint32_t readRegister(uint32_t number) override { return 0x1000 + number; }
  uint64_t readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *) override { return 0x1000 + number; }
  uint32_t threadLocalBase() override { return 0; }
  uint32_t frameAddress() override { return ramBase + 0x8000; }

  void readRegister(uint32_t number, int length, void *destination) override
  {
    std::memset(destination, 0, size_t(length));
    uint32_t v = 0x1000 + number;
    for (int i = 0; i < length && i < 4; ++i)
      static_cast<unsigned char *>(destination)[big() ? length - 1 - i : i] = uint8_t(v >> (8 * i));
  }
  void writeRegister(uint32_t, int, const void *) override {}

  // No scope: names are looked up among the globals.
  bool hasScope() override { return false; }
  uint32_t scopeAddress() override { return 0; }
  QString scopeFile() override { return QString(); }
  int scopeLine() override { return 0; }

  int registerNumber(const QString &name) override
  {
    return name.startsWith('r') ? name.mid(1).toInt() : -1;
  }
  QString registerNameOf(uint32_t number, uint32_t, int32_t) override { return QString("r%1").arg(number); }

  ElfFile elf;
  std::unique_ptr<DwarfInformation> dwarf;
  std::vector<unsigned char> ram;
};

const char *const variableFixtures[] = {"vars-thumb-dwarf5", "vars-thumb-dwarf4", "vars-big-endian-dwarf4"};
} // namespace

// Every global reads as the value its initialiser gives, in both byte
// orders and DWARF versions.  An 8-byte double of a little-endian target
// has its low word at the lower address.
TEST(DwarfExpressionEvaluator, GlobalsReadTheirInitialValues)
{
  struct Integer
  {
    const char *name;
    int64_t value;
    int kind;
    int size;
  };
  const Integer integers[] = {
      {"v_long_long", -81985529216486896LL, ExpressionValue::Signed, 8},
      {"v_ulong_long", int64_t(0x8877665544332211ULL), ExpressionValue::Unsigned, 8},
      {"v_char", -5, ExpressionValue::Signed, 1},
      {"v_uchar", 250, ExpressionValue::Unsigned, 1},
      {"v_short", -12345, ExpressionValue::Signed, 2},
      {"v_ushort", 54321, ExpressionValue::Unsigned, 2},
      {"v_int", -100000, ExpressionValue::Signed, 4},
      {"v_uint", 0xDEADBEEF, ExpressionValue::Unsigned, 4},
      // Enumerations are as small as their values allow on this target.
      {"v_colour", -3, ExpressionValue::Signed, 1},
      {"v_volatile", 42, ExpressionValue::Signed, 4},
  };
  struct Floating
  {
    const char *name;
    double value;
    int size;
  };
  const Floating floats[] = {
      {"v_double", -2.718281828459045, 8}, {"v_float", 1.5, 4}, {"v_real", 6.02214076e23, 8}};
  for (const char *name : variableFixtures) {
    SCOPED_TRACE(name);
    ImageTarget t(name);
    for (const Integer &c : integers) {
      SCOPED_TRACE(c.name);
      VarInfo *v = t.variable(c.name);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->kind(), uint32_t(DebugMarkerType::Space3));
      EXPECT_EQ(v->size(), uint32_t(c.size));
      EXPECT_EQ(v->reverseBitOrder(), !t.big());
      const ExpressionValue value = v->value();
      EXPECT_EQ(value.kind(), c.kind);
      EXPECT_EQ(value.size(), c.size);
      EXPECT_EQ(value.toRawBits() & (c.size == 8 ? ~0ull : (1ull << (8 * c.size)) - 1),
                uint64_t(c.value) & (c.size == 8 ? ~0ull : (1ull << (8 * c.size)) - 1));
      if (c.kind == ExpressionValue::Signed)
        EXPECT_EQ(value.toInt64(), c.value);
    }
    for (const Floating &c : floats) {
      SCOPED_TRACE(c.name);
      VarInfo *v = t.variable(c.name);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->size(), uint32_t(c.size));
      const ExpressionValue value = t.valueOf(v);
      EXPECT_EQ(value.kind(), int(ExpressionValue::Floating));
      EXPECT_DOUBLE_EQ(value.toDouble(), c.value);
    }
    EXPECT_TRUE(t.variable("v_bool")->value().boolValue());
    // A pointer reads as an address: the ring points at itself, the text
    // at its characters in flash.
    VarInfo *ring = t.variable("v_ring");
    ASSERT_NE(ring, nullptr);
    t.pushMemoryBlock(ring, false);
    t.currentBlock()->skip(4);
    const ExpressionValue next = t.readTypedValue(t.typeOf(t.global("v_text")), 4);
    t.popMemoryBlock();
    EXPECT_EQ(next.kind(), int(ExpressionValue::Unsigned));
    EXPECT_EQ(next.toRawBits(), ring->location());
    VarInfo *text = t.variable("v_text");
    const uint32_t textAddress = uint32_t(text->value().toRawBits());
    char chars[5] = {};
    t.readBytes(textAddress, 4, chars);
    EXPECT_STREQ(chars, "text");
  }
}

// Writing a double and reading it back keeps its value, and the bytes in
// target memory are the target's own layout of the double (low word first
// on a little-endian target, high word first on a big-endian one).
TEST(DwarfExpressionEvaluator, DoublesAreWrittenInTargetLayout)
{
  for (const char *name : variableFixtures) {
    SCOPED_TRACE(name);
    ImageTarget t(name);
    VarInfo *v = t.variable("v_double");
    ASSERT_NE(v, nullptr);
    const double written = 1234.5678e-9;
    const ExpressionValue after = t.assign(v, ExpressionValue::fromDouble(8, written));
    EXPECT_DOUBLE_EQ(after.toDouble(), written);
    uint64_t bits;
    std::memcpy(&bits, &written, 8);
    unsigned char expected[8];
    for (int i = 0; i < 8; ++i)
      expected[t.big() ? 7 - i : i] = uint8_t(bits >> (8 * i));
    unsigned char stored[8];
    t.readBytes(uint32_t(v->location()), 8, stored);
    EXPECT_EQ(std::memcmp(stored, expected, 8), 0);
    // Integers and floats of 4 bytes round-trip too.
    EXPECT_EQ(t.assign(t.variable("v_short"), ExpressionValue::fromSigned(-2)).toInt64(), -2);
    EXPECT_FLOAT_EQ(float(t.assign(t.variable("v_float"), ExpressionValue::fromDouble(8, -0.25)).toDouble()), -0.25f);
    EXPECT_EQ(t.assign(t.variable("v_uchar"), ExpressionValue::fromUnsigned(0x1FF)).toRawBits(), 0xFFu);
  }
}

// Sizes of types: arrays by their dimensions, structures by their byte
// size, typedef and qualifier chains by their target.
TEST(DwarfExpressionEvaluator, TypeSizes)
{
  const std::pair<const char *, uint32_t> cases[] = {
      {"v_matrix", 24}, {"v_ring", 8}, {"v_flags", 4}, {"v_real", 8}, {"v_text", 4},
      {"v_colour", 1}, {"v_places", 20}, {"v_volatile", 4}, {"v_bool", 1}};
  for (const char *name : variableFixtures) {
    SCOPED_TRACE(name);
    ImageTarget t(name);
    for (const auto &c : cases) {
      SCOPED_TRACE(c.first);
      bool openEnded = true;
      EXPECT_EQ(t.typeSize(t.typeOf(t.global(c.first)), &openEnded), c.second);
      EXPECT_FALSE(openEnded);
    }
    EXPECT_EQ(t.typeSize(nullptr), 4u);
    // A structure or array has no plain value.
    EXPECT_EQ(t.variable("v_ring")->value().kind(), ExpressionValue().kind());
  }
}

// Register and constant locations; the list frees every handle.
TEST(DwarfExpressionEvaluator, RegisterAndConstantVariables)
{
  ImageTarget t("vars-thumb-dwarf5");
  DwarfDebuggingInformationEntry *e = t.global("v_int");
  ASSERT_NE(e, nullptr);
  const unsigned char reg4[] = {0x54};
  const unsigned char constant[] = {0x37, 0x9f};
  DwarfAttribute location;
  location.attribute = 0x02;
  location.form = 0x18;
  location.kind = DwarfAttribute::Block;
  location.value = 1;
  location.data = reg4;
  VarInfo *r = variableFromLocation(&t, e, location);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind(), uint32_t(DebugMarkerType::Register));
  EXPECT_EQ(r->location(), 4u);
  EXPECT_EQ(r->text(0), "r4");
  EXPECT_EQ(r->value().toInt64(), 0x1004);
  r->setRegister("r7");
  EXPECT_EQ(r->location(), 7u);
  EXPECT_EQ(r->value().toInt64(), 0x1007);
  location.value = 2;
  location.data = constant;
  VarInfo *c = variableFromLocation(&t, e, location);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind(), uint32_t(DebugMarkerType::Constant));
  EXPECT_EQ(c->location(), 7u);
  EXPECT_EQ(c->value().toInt64(), 7);
  // A bit-field handle reads an unsigned of its storage size.
  VarInfo *flags = t.variable("v_flags");
  ASSERT_NE(flags, nullptr);
  VarInfo mid(*flags);
  mid.setSize(4);
  mid.setBitSize(7);
  mid.setBitOffset(t.big() ? 3 : 32 - 3 - 7);
  const ExpressionValue m = mid.value();
  EXPECT_EQ(m.kind(), int(ExpressionValue::Unsigned));
  EXPECT_EQ(m.size(), 4);
  EXPECT_EQ(m.toRawBits(), 99u);
  EXPECT_EQ(t.variables().size(), 3u);
  releaseVariables(&t);
  EXPECT_TRUE(t.variables().empty());
}

// Bit fields read the values stored, whether the producer placed them with
// DW_AT_data_bit_offset (DWARF 5) or DW_AT_bit_offset (DWARF 4).
TEST(DwarfExpressionEvaluator, BitFieldsOfBothForms)
{
  struct Field
  {
    const char *name;
    uint64_t raw;
    int32_t bitSize;
  };
  const Field fields[] = {{"low", 5, 3}, {"mid", 99, 7}, {"high", 25, 5}, {"tail", 0xAB, 0}};
  for (const char *name : variableFixtures) {
    SCOPED_TRACE(name);
    ImageTarget t(name);
    VarInfo *flags = t.variable("v_flags");
    ASSERT_NE(flags, nullptr);
    DwarfDebuggingInformationEntry *structure = t.stripTypedefs(flags->typeEntry());
    ASSERT_NE(structure, nullptr);
    bool newForm = false;
    t.pushMemoryBlock(flags, false);
    size_t seen = 0;
    for (DwarfDebuggingInformationEntry *m = structure->firstChild(); m; m = m->nextSibling()) {
      for (const Field &f : fields) {
        if (!m->name() || std::strcmp(m->name(), f.name) != 0)
          continue;
        SCOPED_TRACE(f.name);
        ++seen;
        newForm = newForm || m->findOwnAttribute(0x6b);
        int32_t byteOffset, bitOffset, bitSize;
        uint32_t storage;
        ASSERT_TRUE(t.memberPlace(m, byteOffset, storage, bitOffset, bitSize));
        EXPECT_EQ(bitSize, f.bitSize);
        if (bitSize == 0) {
          EXPECT_EQ(byteOffset, 2);
          t.currentBlock()->setOffset(byteOffset);
          EXPECT_EQ(t.currentBlock()->readUint(1), f.raw);
        } else {
          t.currentBlock()->rewind();
          EXPECT_EQ(t.currentBlock()->readBitField(byteOffset, int(storage), bitOffset, bitSize), f.raw);
        }
      }
    }
    t.popMemoryBlock();
    EXPECT_EQ(seen, 4u);
    EXPECT_EQ(newForm, QString(name).contains("dwarf5"));
  }
}

// Type texts equal gdb's "whatis" of the same globals, spaces aside.
// Intended differences: gdb puts "struct " before C structure tags, and it
// shortens the compiler's base-type names ("long long int" is "long long");
// the type text keeps the name the compiler gave.
TEST(DwarfExpressionEvaluator, TypeNamesMatchGdb)
{
  const char *const names[] = {"v_double", "v_float", "v_real", "v_long_long", "v_ulong_long", "v_char",
                               "v_uchar", "v_short", "v_ushort", "v_int", "v_uint", "v_bool", "v_colour",
                               "v_text", "v_ring", "v_flags", "v_matrix", "v_volatile"};
  for (const char *name : variableFixtures) {
    SCOPED_TRACE(name);
    ImageTarget t(name);
    QStringList arguments{"-batch", "-nx"};
    for (const char *v : names)
      arguments << "-ex" << QString("whatis %1").arg(v);
    arguments << fixture(name);
    const QStringList lines = runTool("gdb-multiarch", arguments).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(std::size(names)));
    for (size_t i = 0; i < std::size(names); ++i) {
      SCOPED_TRACE(names[i]);
      QString expected = lines[int(i)];
      ASSERT_TRUE(expected.startsWith("type = ")) << expected.toStdString();
      expected = expected.mid(7);
      if (expected.startsWith("struct "))
        expected = expected.mid(7);
      static const std::pair<const char *, const char *> shortened[] = {
          {"long long", "long long int"}, {"unsigned long long", "long long unsigned int"},
          {"short", "short int"}, {"unsigned short", "short unsigned int"}};
      for (const auto &s : shortened)
        if (expected == s.first)
          expected = s.second;
      DwarfDebuggingInformationEntry *type = t.typeOf(t.global(names[i]));
      QString ours;
      if (type && type->tag == 0x01) {
        uint32_t count = 0;
        ours = t.arrayTypeText(type, count);
        EXPECT_EQ(count, 6u);
      } else {
        ours = t.typeName(type);
      }
      EXPECT_EQ(ours.remove(' ').toStdString(), expected.remove(' ').toStdString());
    }
    // The first typedef met names the type once.
    t.setTypeNameOverride("real_t");
    EXPECT_EQ(t.typeName(t.typeOf(t.global("v_int"))), "real_t");
    EXPECT_EQ(t.typeName(t.typeOf(t.global("v_int"))), "int");
    EXPECT_EQ(t.typeName(nullptr), "");
  }
}

// Forged type chains end: a typedef or pointer that names itself stops at
// the depth limit, and a reference outside its unit gives no type at all.
TEST(DwarfExpressionEvaluator, ForgedTypeChainsEnd)
{
  for (const char *name : variableFixtures) {
    SCOPED_TRACE(name);
    ImageTarget t(name);
    DwarfDebuggingInformationEntry *typedefEntry = t.typeOf(t.global("v_real"));
    DwarfDebuggingInformationEntry *pointerEntry = t.typeOf(t.global("v_text"));
    ASSERT_NE(typedefEntry, nullptr);
    ASSERT_NE(pointerEntry, nullptr);
    ASSERT_EQ(typedefEntry->tag, 0x16u);
    ASSERT_EQ(pointerEntry->tag, 0x0fu);
    auto retarget = [](DwarfDebuggingInformationEntry *entry, uint32_t unitOffset) {
      for (DwarfAttribute &a : entry->attributes())
        if (a.attribute == 0x49) {
          a.form = 0x13;  // DW_FORM_ref4
          a.data = entry->unit();
          a.value = int32_t(unitOffset);
          return true;
        }
      return false;
    };
    ASSERT_TRUE(retarget(typedefEntry, typedefEntry->offset - typedefEntry->unit()->offset));
    ASSERT_TRUE(retarget(pointerEntry, pointerEntry->offset - pointerEntry->unit()->offset));
    EXPECT_EQ(t.typeOf(typedefEntry), typedefEntry);
    EXPECT_EQ(t.stripTypedefs(typedefEntry), nullptr);
    EXPECT_EQ(t.typeSize(typedefEntry), 4u);
    EXPECT_EQ(t.typeName(typedefEntry), "real_t");
    const QString pointerText = t.typeName(pointerEntry);
    EXPECT_EQ(pointerText, QString(DwarfExpressionEvaluator::typeDepthLimit, '*'));
    VarInfo *real = t.variable("v_real");
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->value().kind(), ExpressionValue().kind());
    // Out of the unit.
    ASSERT_TRUE(retarget(typedefEntry, 0x7FFFFFF0u));
    EXPECT_EQ(t.typeOf(typedefEntry), nullptr);
    EXPECT_EQ(t.typeSize(typedefEntry), 4u);
    VarInfo *moved = t.variable("v_real");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(t.stripTypedefs(moved->typeEntry()), nullptr);
  }
}
