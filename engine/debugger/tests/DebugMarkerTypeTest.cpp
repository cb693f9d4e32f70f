#include "DebugMarkerType.h"
#include "ExpressionValue.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

class Marker : public DebugMarkerType
{
public:
  Marker(uint32_t kind, uint64_t location, int32_t offset, uint32_t size)
  {
    setKind(kind);
    setLocation(location);
    setOffset(offset);
    setSize(size);
  }
  ExpressionValue value() override { return ExpressionValue(); }
  void setRegister(const QString &) override {}
  QString registerName() const override { return QStringLiteral("r%1").arg(location()); }
  QString spaceName() const override { return space; }
  QString space;
};

// Orders registers backwards, to see registerLess used.
class ReversedRegisters : public Marker
{
public:
  using Marker::Marker;
  bool registerLess(uint32_t a, uint32_t b) const override { return a > b; }
};

TEST(DebugMarkerTypeTest, TextShowsAddressSpaceAndBitRange)
{
  Marker memory(DebugMarkerType::Space0, 0x20000000, 0x10, 4);
  EXPECT_EQ(memory.text(0), QStringLiteral("0x20000010"));
  EXPECT_EQ(memory.text(4), QStringLiteral("0x20000014"));
  memory.setAddressWidth(2);
  EXPECT_EQ(Marker(DebugMarkerType::Space1, 0x12, 0, 1).text(0), QStringLiteral("0x00000012"));
  memory.setAddressWidth(4);
  memory.space = QStringLiteral("data");
  EXPECT_EQ(memory.text(0), QStringLiteral("0x20000010:data"));

  Marker field(DebugMarkerType::Space0, 0x100, 0, 4);
  field.setBitOffset(3);
  field.setBitSize(5);
  EXPECT_EQ(field.text(0), QStringLiteral("0x00000100 <24-28>"));

  Marker reg(DebugMarkerType::Register, 7, 0, 4);
  EXPECT_EQ(reg.text(0), QStringLiteral("r7"));
  Marker constant(DebugMarkerType::Constant, 99, 0, 4);
  EXPECT_EQ(constant.text(0), QString());
  Marker wide(DebugMarkerType::Space2, 0x1, 0, 4);
  wide.setAddressWidth(2);
  EXPECT_EQ(wide.text(0), QStringLiteral("0x0001"));
}

TEST(DebugMarkerTypeTest, EqualityComparesEveryLocationField)
{
  Marker a(DebugMarkerType::Space0, 0x100, 4, 4);
  Marker same(DebugMarkerType::Space0, 0x100, 4, 4);
  EXPECT_TRUE(a.equals(&same));
  struct Change {
    const char *name;
    void (*apply)(Marker &);
  } changes[] = {
    {"kind", [](Marker &m) { m.setKind(DebugMarkerType::Space1); }},
    {"location", [](Marker &m) { m.setLocation(0x104); }},
    {"offset", [](Marker &m) { m.setOffset(0); }},
    {"size", [](Marker &m) { m.setSize(2); }},
    {"bit offset", [](Marker &m) { m.setBitOffset(1); }},
    {"bit size", [](Marker &m) { m.setBitSize(1); }},
  };
  for (const Change &change : changes) {
    Marker other(DebugMarkerType::Space0, 0x100, 4, 4);
    change.apply(other);
    EXPECT_FALSE(a.equals(&other)) << change.name;
  }
  EXPECT_FALSE(a.equals(nullptr));
}

TEST(DebugMarkerTypeTest, OrderByKindLocationOffsetAndBitOffset)
{
  Marker low(DebugMarkerType::Space0, 0x100, 0, 4), high(DebugMarkerType::Space0, 0x200, 0, 4);
  EXPECT_TRUE(low.lessThan(&high));
  EXPECT_FALSE(high.lessThan(&low));
  EXPECT_FALSE(low.lessThan(&low));

  Marker space1(DebugMarkerType::Space1, 0, 0, 4);
  EXPECT_TRUE(high.lessThan(&space1));

  Marker offset0(DebugMarkerType::Space0, 0x100, 0, 4), offset8(DebugMarkerType::Space0, 0x100, 8, 4);
  EXPECT_TRUE(offset0.lessThan(&offset8));

  Marker bits1(DebugMarkerType::Space0, 0x100, 0, 4), bits9(DebugMarkerType::Space0, 0x100, 0, 4);
  bits1.setBitOffset(1);
  bits9.setBitOffset(9);
  EXPECT_TRUE(bits1.lessThan(&bits9));
  bits1.setReverseBitOrder(true);
  bits9.setReverseBitOrder(true);
  EXPECT_FALSE(bits1.lessThan(&bits9));
  EXPECT_TRUE(bits9.lessThan(&bits1));

  Marker r2(DebugMarkerType::Register, 2, 0, 4), r5(DebugMarkerType::Register, 5, 0, 4);
  EXPECT_TRUE(r2.lessThan(&r5));
  ReversedRegisters q2(DebugMarkerType::Register, 2, 0, 4), q5(DebugMarkerType::Register, 5, 0, 4);
  EXPECT_TRUE(q5.lessThan(&q2));
  EXPECT_FALSE(q2.lessThan(&q5));
  EXPECT_FALSE(low.lessThan(nullptr));
}

}  // namespace
