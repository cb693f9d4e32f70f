#include "JavaScriptVariableView.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESObject.h"
#include "ExpressionValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// What the script sees of the listed structure.
QString json(ESContext &context, const ESValue &value)
{
  context.assignName(internAtom("listed"), value);
  const ESEvalResult r = context.evaluate("test", "[listed.a, listed.b, listed.list[0], listed.list[1], listed.list.length, "
                                                    "listed.name, typeof listed.marker, listed.length].join('/')");
  return toString(&context, r.value);
}
} // namespace

TEST(JavaScriptVariableView, StructuresArraysAndLeaves)
{
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  JavaScriptVariableView view(context.get());
  EXPECT_TRUE(view.result().isUndefined());
  view.beginStruct("s", "s", ExpressionValue(), "struct S", "", 16);
  view.addValue("a", "s.a", ExpressionValue::fromSigned(-3, 4), "int", "");
  view.addValue("b", "s.b", ExpressionValue::fromDouble(8, 2.5), "double", "");
  view.beginArray("list", "s.list", ExpressionValue(), "int [2]", "", 8);
  view.addValue("[0]", "", ExpressionValue::fromUnsigned(7, 4), "int", "");
  view.addValue("[1]", "", ExpressionValue::fromBool(true), "bool", "");
  view.endArray(nullptr);
  view.addValue("name", "s.name", ExpressionValue::fromString("héllo"), "char *", "");
  view.addValue("marker", "s.m", ExpressionValue(), "void", "");
  view.endStruct(nullptr);
  EXPECT_EQ(json(*context, view.result()), "-3/2.5/7/true/2/héllo/undefined/5");

  JavaScriptVariableView leaf(context.get());
  leaf.addValue("x", "x", ExpressionValue::fromUnsigned(42, 4), "int", "");
  EXPECT_EQ(toString(context.get(), leaf.result()), "42");

  uint32_t n = 0;
  EXPECT_EQ(leaf.pointerDisplay("p", "char", 0, n), VariableListBuilder::ShowString);
  EXPECT_EQ(leaf.pointerDisplay("p", "const char", 0, n), VariableListBuilder::ShowString);
  EXPECT_EQ(leaf.pointerDisplay("p", "int", 0, n), VariableListBuilder::ShowPointer);
  EXPECT_EQ(leaf.arrayDisplay("a", "char", n), VariableListBuilder::AsString);
  EXPECT_EQ(leaf.arrayDisplay("a", "int", n), VariableListBuilder::ByElement);
}

TEST(JavaScriptVariableView, StructureWithTwoMembersHasLengthTwo)
{
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  JavaScriptVariableView view(context.get());
  view.beginStruct("s", "s", ExpressionValue(), "struct S", "", 8);
  view.addValue("a", "s.a", ExpressionValue::fromSigned(1, 4), "int", "");
  view.addValue("b", "s.b", ExpressionValue::fromSigned(2, 4), "int", "");
  view.endStruct(nullptr);
  view.endStruct(nullptr);  // an extra end is ignored
  context->assignName(internAtom("s"), view.result());
  EXPECT_EQ(toString(context.get(), context->evaluate("t", "s.a + ',' + s.b + ',' + s.length").value), "1,2,2");
}
