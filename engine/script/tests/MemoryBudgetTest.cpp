// The memory budget of a context, allocation failure, and the limits of
// loading script files.
#include "ScriptTestSupport.h"

#include "ESNativeGlobal.h"

#include <QFile>
#include <QTemporaryDir>
#include <new>

namespace {

// A host method that fails as an allocation would.
class FailingAllocator : public ESClass
{
public:
  FailingAllocator() : ESClass("Failing") {}
  ESObject *initialise(ESContext *c) override
  {
    ESObject *object = ESClass::initialise(c);
    c->addMethod(object, ESMethodInfo("allocate", "Failing.allocate", 0, 0, 1), c->functionPrototype, this);
    return object;
  }
  void call(ESContext *, ESObject *, ESObject *, int, ESValue *) override { throw std::bad_alloc(); }
};

} // namespace

class MemoryBudget : public ScriptFixture
{
protected:
  // The fatal error's message, or "completed" and the result.
  QString fatal(const QString &source)
  {
    try {
      return QStringLiteral("completed: ") + run(source);
    } catch (const ESFatalError &e) {
      return e.message;
    }
  }
};

TEST_F(MemoryBudget, GrowthPastTheBudgetIsTheFatalErrorTheHostSurvives)
{
  EXPECT_EQ(ESContext::defaultMemoryLimit, size_t(1) << 30);
  EXPECT_EQ(context->memoryLimit(), ESContext::defaultMemoryLimit);
  context->setMemoryLimit(context->memoryInUse() + (size_t(24) << 20));
  EXPECT_EQ(run(QStringLiteral("var kept = 5; kept")), QStringLiteral("5"));
  const char *programs[] = {
    // doubling a text, also inside try/catch: scripts cannot catch it
    "var s = 'x'; for (var i = 0; i < 40; i++) s = s + s;",
    "var s = 'x'; try { for (var i = 0; i < 40; i++) s = s + s; } catch (e) { s = 'caught'; } s",
    "var s = 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop'; for (var i = 0; i < 40; i++) s = s.concat(s);",
    // many objects, many properties, many distinct short texts
    "var list = null; for (var i = 0; i < 1e8; i++) list = {next: list};",
    "var o = {}; for (var i = 0; i < 1e8; i++) o['key' + i] = i;",
    // arrays: elements, joins, copies
    "var a = []; for (var i = 0; i < 1e9; i++) a.push(i);",
    "var a = [1, 2, 3, 4, 5, 6, 7, 8]; for (var k = 0; k < 40; k++) a = a.concat(a);",
    "var a = ['0123456789012345678901234567890123456789012345678901234567890123456789']; "
    "for (var i = 0; i < 40; i++) { a = a.concat(a); a.join(); }",
  };
  for (const char *p : programs) {
    EXPECT_EQ(fatal(QString::fromLatin1(p)), QStringLiteral("out of memory")) << p;
    // The context and its globals survive.
    EXPECT_EQ(run(QStringLiteral("kept + 1")), QStringLiteral("6")) << p;
    EXPECT_EQ(context->stackTop, 0);
    EXPECT_EQ(context->callDepth, 0);
  }
}

TEST_F(MemoryBudget, AllocationFailureIsTheFatalError)
{
  FailingAllocator failing;
  failing.initialise(context.get());
  EXPECT_EQ(fatal(QStringLiteral("var r; try { Failing.allocate(); r = 'returned'; } catch (e) { r = 'caught'; } r")),
            QStringLiteral("out of memory"));
  // Also from an evaluation nested in another one.
  EXPECT_EQ(fatal(QStringLiteral("eval('Failing.allocate()'); 1")), QStringLiteral("out of memory"));
  EXPECT_EQ(run(QStringLiteral("2 + 2")), QStringLiteral("4"));
  EXPECT_EQ(context->stackTop, 0);
  // A host's own call of a script function that fails so.
  ESValue f = run(QStringLiteral("function viaScript() { return Failing.allocate(); } 0")) == QStringLiteral("0")
                ? property(ESValue::fromObject(context->globalObject), "viaScript")
                : ESValue();
  ASSERT_TRUE(f.isObject());
  try {
    context->callValue(f.object, context->globalObject, 0, nullptr);
    ADD_FAILURE() << "the call returned";
  } catch (const ESFatalError &e) {
    EXPECT_EQ(e.message, QStringLiteral("out of memory"));
  }
  EXPECT_EQ(context->stackTop, 0);
}

TEST_F(MemoryBudget, LoadReadsRegularFilesOfBoundedSize)
{
  QTemporaryDir dir;
  context->globalClass->addLoadPath(dir.path());
  // Devices and directories are not scripts, also found along the path.
  EXPECT_EQ(run(QStringLiteral("load('/dev/zero')")), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("load('/dev/null')")), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("load('") + dir.path() + QStringLiteral("')")), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("load('.')")), QStringLiteral("false"));

  QFile small(dir.filePath(QStringLiteral("small.js")));
  ASSERT_TRUE(small.open(QIODevice::WriteOnly));
  small.write("var fromSmall = 'ok';\n");
  small.close();
  QFile big(dir.filePath(QStringLiteral("big.js")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  for (int i = 0; i < 200; i++)
    big.write("var filler = 1;\n");
  big.close();
  context->globalClass->maximumLoadSize = 1000;
  EXPECT_EQ(run(QStringLiteral("load('small.js') + ':' + fromSmall")), QStringLiteral("true:ok"));
  EXPECT_EQ(run(QStringLiteral("load('big.js')")),
            QStringLiteral("error: Error: script file too large to load: ") + dir.filePath(QStringLiteral("big.js")));
  EXPECT_EQ(run(QStringLiteral("typeof filler")), QStringLiteral("undefined"));
}
