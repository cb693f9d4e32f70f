#include "TextVariableView.h"

#include "EvaluationContext.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace
{
ExpressionValue number(int64_t v)
{
  return ExpressionValue::fromSigned(v, 4);
}

// s = {a = 1, b = 2, inner = {c = 3}, list = [4, 5, 6]}
void listStructure(VariableListBuilder &b, uint32_t listCount = 3)
{
  void *s = b.beginStruct("s", "s", ExpressionValue::fromUnsigned(0x20000010, 4), "struct S", "0x20000010", 24);
  b.addValue("a", "s.a", number(1), "int", "0x20000010");
  b.addValue("b", "s.b", number(2), "int", "0x20000014");
  void *inner = b.beginStruct("inner", "s.inner", ExpressionValue::fromUnsigned(0x20000018, 4), "struct T", "", 4);
  b.addValue("c", "s.inner.c", number(3), "int", "");
  b.endStruct(inner);
  uint32_t count = listCount;
  EXPECT_EQ(b.arrayDisplay("s.list", "int", count), VariableListBuilder::ByElement);
  void *list = b.beginArray("list", "s.list", ExpressionValue::fromUnsigned(0x2000001C, 4), "int [3]", "", 12);
  for (uint32_t i = 0; i < count; ++i)
    b.addValue(QString("[%1]").arg(i), "", number(4 + i), "int", "");
  b.endArray(list);
  b.endStruct(s);
}
} // namespace

TEST(TextVariableView, Examples)
{
  TextVariableView names(10, 100, false, true, true, true, "%g", true, false, true);
  void *s = names.beginStruct("s", "s", ExpressionValue::fromUnsigned(0, 4), "struct S", "", 8);
  names.addValue("a", "s.a", number(1), "int", "");
  names.addValue("b", "s.b", number(2), "int", "");
  names.endStruct(s);
  EXPECT_EQ(names.text(), "s={a=1, b=2}");

  TextVariableView cut(10, 2, false, true, true, true, "%g", true, false, true);
  uint32_t count = 3;
  cut.arrayDisplay("x", "int", count);
  EXPECT_EQ(count, 2u);
  void *x = cut.beginArray("x", "x", ExpressionValue::fromUnsigned(0, 4), "int [3]", "", 12);
  for (uint32_t i = 0; i < count; ++i)
    cut.addValue("", "", number(i + 1), "int", "");
  cut.endArray(x);
  EXPECT_EQ(cut.text(), "x=[1, 2,...]");
}

TEST(TextVariableView, SettingsOfTheUsers)
{
  struct Case
  {
    const char *what;
    int radix, maxElements;
    bool types, names, values, expand, address, newline;
    uint32_t listCount;
    const char *text;
  };
  const Case cases[] = {
      {"script printer", 10, 100, false, true, true, true, false, true, 3,
       "s={a=1, b=2, inner={c=3}, list=[4, 5, 6]}"},
      {"collapsed", 10, 100, false, true, true, false, false, true, 3, "s={...}"},
      {"addresses in hexadecimal", 16, 100, false, true, true, true, true, true, 3,
       "s=0x20000010{a=0x00000001, b=0x00000002, inner=0x20000018{c=0x00000003}, "
       "list=0x2000001c[0x00000004, 0x00000005, 0x00000006]}"},
      {"types", 10, 100, true, true, true, true, false, true, 3,
       "struct S s={int a=1, int b=2, struct T inner={int c=3}, int [3] list=[int 4, int 5, int 6]}"},
      {"values only", 10, 100, false, false, true, true, false, false, 3, "{a=1, b=2, inner={c=3}, list=[4, 5, 6]}"},
      {"cut", 10, 2, false, true, true, true, false, false, 3, "s={a=1, b=2, inner={c=3}, list=[4, 5,...]}"},
      {"names only", 10, 100, false, true, false, true, false, false, 3, "s{a, b, inner{c}, list[, , ]}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TextVariableView v(c.radix, c.maxElements, c.types, c.names, c.values, true, "%g", c.expand, c.address, c.newline);
    listStructure(v, c.listCount);
    EXPECT_EQ(v.text(), c.text);
    EXPECT_TRUE(v.hasTopValue());
    EXPECT_EQ(v.topValue().toText(16), "0x20000010");
  }
}

TEST(TextVariableView, TopLevelItemsRadixesAndPointers)
{
  TextVariableView lines(16, 10, false, true, true, true, nullptr, true, false, true);
  lines.addValue("x", "x", ExpressionValue::fromUnsigned(255, 4), "unsigned", "r0");
  lines.addValue("y", "y", ExpressionValue::fromSigned(-1, 4), "int", "");
  EXPECT_EQ(lines.text(), "x=0x000000ff\ny=0xffffffff");
  EXPECT_EQ(lines.topValue().toText(10), "-1");

  TextVariableView commas(TextVariableView::UnsignedDecimalRadix, 0, false, true, true, true, nullptr, true, false,
                          false);
  commas.addValue("a", "a", ExpressionValue::fromSigned(-1, 4), "int", "");
  commas.addValue("c", "c", ExpressionValue::fromSigned('A', 1), "char", "");
  EXPECT_EQ(commas.text(), "a=4294967295, c=65");

  TextVariableView characters(TextVariableView::CharacterRadix, 0, false, false, true, false, nullptr, true, false,
                              false);
  characters.addValue("c", "c", ExpressionValue::fromSigned('A', 1), "char", "");
  EXPECT_EQ(characters.text(), "A");
  uint32_t n = 0;
  EXPECT_EQ(characters.pointerDisplay("p", "char", 0x100, n), VariableListBuilder::ShowPointer);
  EXPECT_EQ(commas.pointerDisplay("p", "char", 0x100, n), VariableListBuilder::ShowString);
  EXPECT_EQ(commas.pointerDisplay("p", "const char", 0x100, n), VariableListBuilder::ShowString);
  EXPECT_EQ(commas.pointerDisplay("p", "int", 0x100, n), VariableListBuilder::ShowPointer);

  TextVariableView floats(10, 0, false, true, true, true, "%.2f", true, false, false);
  floats.addValue("f", "f", ExpressionValue::fromDouble(8, 1.5), "double", "");
  EXPECT_EQ(floats.text(), "f=1.50");
  // The defaults of the other builder operations.
  EvaluationContext context;
  floats.begin(context, ExpressionValue());
  floats.note();
  EXPECT_EQ(floats.listTemplate("f"), nullptr);
}
