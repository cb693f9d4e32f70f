// Objects and their property storage.
#include "ScriptTestSupport.h"

#include "ESNativeObject.h"

class ObjectStorage : public ScriptFixture
{
protected:
  ESAtom *atom(const char *name) { return internAtom(QString::fromLatin1(name)); }
};

TEST_F(ObjectStorage, DeleteThenAssignAppendsAtTheEnd)
{
  ESObject *o = context->newPlainObject();
  context->putProperty(o, atom("a"), ESValue::fromNumber(1));
  context->putProperty(o, atom("b"), ESValue::fromNumber(2));
  EXPECT_TRUE(o->deleteProperty(atom("a")));
  context->putProperty(o, atom("a"), ESValue::fromNumber(3));
  ASSERT_EQ(o->properties.size(), 3u);
  EXPECT_EQ(o->properties[0].name, nullptr);
  EXPECT_EQ(o->properties[2].name, atom("a"));
  EXPECT_EQ(o->properties[2].value.number, 3);
}

TEST_F(ObjectStorage, DeletingAbsentAndProtectedProperties)
{
  ESObject *o = context->newPlainObject();
  EXPECT_TRUE(o->deleteProperty(atom("absent")));
  o->defineOwn(atom("fixed"), ESValue::fromNumber(9), ES_DONTDELETE);
  EXPECT_FALSE(o->deleteProperty(atom("fixed")));
  EXPECT_EQ(context->getProperty(o, atom("fixed")).number, 9);
}

TEST_F(ObjectStorage, AssignmentWritesOwnPropertyAndHonoursReadOnly)
{
  ESObject *proto = context->newPlainObject();
  context->putProperty(proto, atom("shared"), ESValue::fromNumber(1));
  ESObject *o = context->newObject(proto, context->objectClass);
  context->putProperty(o, atom("shared"), ESValue::fromNumber(2));
  EXPECT_EQ(context->getProperty(proto, atom("shared")).number, 1);
  EXPECT_EQ(context->getProperty(o, atom("shared")).number, 2);
  o->defineOwn(atom("ro"), ESValue::fromNumber(5), ES_READONLY);
  context->putProperty(o, atom("ro"), ESValue::fromNumber(6));
  EXPECT_EQ(context->getProperty(o, atom("ro")).number, 5);
}

TEST_F(ObjectStorage, CapacityGrowsInStepsOfFifty)
{
  ESObject *o = context->newPlainObject();
  for (int i = 0; i < 50; i++)
    context->putProperty(o, internAtom(QStringLiteral("p%1").arg(i)), ESValue::fromNumber(i));
  EXPECT_EQ(o->properties.capacity(), 50u);
  context->putProperty(o, atom("p50"), ESValue::fromNumber(50));
  EXPECT_EQ(o->properties.capacity(), 100u);
  // Lookups stay right once the object holds many entries.
  for (int i = 0; i <= 50; i++)
    EXPECT_EQ(context->getProperty(o, internAtom(QStringLiteral("p%1").arg(i))).number, i);
  for (int i = 51; i < 2000; i++)
    context->putProperty(o, internAtom(QStringLiteral("p%1").arg(i)), ESValue::fromNumber(i));
  // Beyond a few hundred entries the capacity doubles instead.
  EXPECT_GE(o->properties.capacity(), 2000u);
  EXPECT_LT(o->properties.capacity(), 4000u);
  EXPECT_EQ(context->getProperty(o, atom("p1999")).number, 1999);
  EXPECT_TRUE(o->deleteProperty(atom("p7")));
  EXPECT_TRUE(context->getProperty(o, atom("p7")).isUndefined());
  EXPECT_FALSE(o->hasOwnProperty(atom("p7")));
}

TEST_F(ObjectStorage, QueriesAndInstances)
{
  ESObject *proto = context->newPlainObject();
  proto->defineOwn(atom("hidden"), ESValue::fromNumber(1), ES_DONTENUM);
  ESObject *o = context->newObject(proto, context->objectClass);
  EXPECT_TRUE(o->hasProperty(atom("hidden")));
  EXPECT_FALSE(o->hasOwnProperty(atom("hidden")));
  EXPECT_TRUE(proto->hasOwnProperty(atom("hidden")));
  EXPECT_FALSE(proto->hasOwnEnumerableProperty(atom("hidden")));
  EXPECT_TRUE(context->isInstance(proto, ESValue::fromObject(o)));
  EXPECT_FALSE(context->isInstance(o, ESValue::fromObject(o)));
  EXPECT_FALSE(context->isInstance(proto, ESValue::fromNumber(1)));
}

TEST_F(ObjectStorage, ClosuresOfOneLiteralShareCodeAndAreReleased)
{
  // Two closures of one function literal; the context frees both and their
  // shared code once (the sanitizer reports a double or missing release).
  EXPECT_EQ(run(QStringLiteral("function make() { return function(x) { return x + 1; }; } var f = make(), g = make(); f(1) + g(2)")),
            QStringLiteral("5"));
  context.reset();
}
