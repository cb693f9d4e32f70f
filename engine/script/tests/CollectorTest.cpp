// The collector: unreachable objects and strings are taken back, everything
// reachable (from the registers, the stack, active calls, handlers and
// evaluations, pinned host objects) survives, and native code holds it off.
#include "NodeReference.h"
#include "ScriptTestSupport.h"

#include "ESObject.h"

#include <functional>

namespace {

class Collector : public ScriptFixture
{
protected:
  void SetUp() override
  {
    ScriptFixture::SetUp();
    // A small budget: without a collector these loops end "out of memory".
    context->setMemoryLimit(size_t(24) << 20);
  }

  // The programs' completion texts must be node's.
  void expectNodeTexts(const QStringList &programs, const std::function<void(const QString &)> &after)
  {
    QString failure;
    const QStringList reference = nodeTexts(programs, failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(reference.size(), programs.size());
    for (int i = 0; i < programs.size(); i++) {
      EXPECT_EQ(run(programs[i]), reference[i]) << programs[i].toStdString();
      after(programs[i]);
    }
  }
};

TEST_F(Collector, LoopsOfGarbageRunInABoundedBudget)
{
  const int atomsBefore = atomCount();
  const QStringList programs = {
    QStringLiteral("var n = 0; for (var i = 0; i < 300000; i++) { var o = {x: i, y: [i, i]}; n += o.y[1]; } n"),
    QStringLiteral("var t = 0; for (var i = 0; i < 300000; i++) { var s = 'item' + i; t += s.length; } t"),
    QStringLiteral("var t = 0; for (var i = 0; i < 100000; i++) { var s = ('k' + i).split(''); t += s.length; } t"),
    // Garbage made in functions and in the code of eval.
    QStringLiteral("function f(i) { var a = []; for (var k = 0; k < 10; k++) a[k] = {v: i + k}; return a[9].v; }"
                   "var s = 0; for (var i = 0; i < 50000; i++) s += f(i); s"),
    QStringLiteral("eval('var e = 0; for (var i = 0; i < 200000; i++) { var o = {x: i}; e += o.x; } e')"),
  };
  size_t before = context->collections();
  expectNodeTexts(programs, [&](const QString &program) {
    EXPECT_GT(context->collections(), before) << program.toStdString();
    EXPECT_LT(context->liveObjects(), size_t(200000)) << program.toStdString();
    before = context->collections();
  });
  // Computed strings are not interned.
  EXPECT_LT(atomCount() - atomsBefore, 200);
}

// With a collection between every two instructions that follow an
// allocation, what the program can still reach keeps its value.
TEST_F(Collector, ReachableValuesSurviveEveryCollection)
{
  context->setCollectionThreshold(1);
  const QStringList programs = {
    // A long list held by a global, with garbage made around it.
    QStringLiteral("var head = null; for (var i = 0; i < 3000; i++) { head = {v: i, next: head}; var g = {junk: [i]}; }"
                   "var s = 0; for (var p = head; p; p = p.next) s += p.v; s"),
    // Scopes of closures, activations and with blocks.
    QStringLiteral("function counter() { var n = {c: 0}; return function() { var g = [1, 2]; return ++n.c; }; }"
                   "var count = counter(); for (var i = 0; i < 100; i++) count(); count()"),
    QStringLiteral("function h(a, b) { var o = {k: a}; eval(''); var g = {}; return o.k + b; } h(40, 2)"),
    QStringLiteral("var w = {p: {q: 7}}; var r; with (w) { var g = [{}, {}]; r = p.q; } r"),
    // The accumulator of a try handler and the value caught.
    QStringLiteral("var r = {}; try { r = {v: 3}; var g = {}; throw {w: 4}; } catch (e) { var g2 = [{}]; r = r.v + e.w; } r"),
    // Operands held by the interpreter while a conversion calls script code.
    QStringLiteral("var a = {valueOf: function() { var g = [{}, {}, {}]; return 5; }}; ({}).toString() + (a * 2) + [1, 2]"),
    // Arguments and the this of calls and constructors.
    QStringLiteral("function P(x) { var g = {}; this.x = {v: x}; } var t = 0; for (var i = 0; i < 50; i++) t += new P(i).x.v; t"),
    QStringLiteral("function f3(a, b, c) { var g = {}; return a.v + b.v + c.v; } f3({v: 1}, {v: 2}, {v: 3})"),
    // A comparator that makes garbage: the sort's own values are kept.
    QStringLiteral("var a = []; for (var i = 0; i < 200; i++) a[i] = {k: (i * 37) % 200};"
                   "a.sort(function(x, y) { var g = {}; return x.k - y.k; }); a[0].k + ',' + a[199].k"),
    QStringLiteral("var s = ''; for (var i = 0; i < 200; i++) s = s + String.fromCharCode(97 + i % 26); s.substring(0, 5) + s.length"),
    // A comparator that drops its arguments: the element the sort is placing
    // is then held by the sort alone.
    QStringLiteral("var a = []; for (var i = 0; i < 100; i++) a[i] = {k: (i * 37) % 100};"
                   "a.sort(function(x, y) { var d = x.k - y.k; x = null; y = null; var g = [{}, {k: -1}]; return d; });"
                   "var s = ''; for (var i = 0; i < 100; i += 11) s += a[i].k + ' '; s"),
    // A constructor whose new object is only its this.
    QStringLiteral("function Q(v) { var g = [{}]; this.v = {w: v}; var h = {}; } var t = 0;"
                   "for (var i = 0; i < 30; i++) { t += new Q(i).v.w; } t"),
    // Codes of functions made later by code that is running, by eval and
    // by the Function constructor.
    QStringLiteral("var junk = []; for (var i = 0; i < 30; i++) junk[i] = [{}];"
                   "function outer() { var g = [{}]; return function() { var h = {}; return function() { return 5; }; }; }"
                   "var k = outer(); junk = null; var g2 = [{}, {}]; (function() { return k()() + 4; })()"),
    QStringLiteral("var e = eval('(function() { var g = {}; return function() { return 6; }; })'); var x = [{}];"
                   "var F = new Function('a', 'var g = {}; return function() { return a + 7; };'); var y = [{}];"
                   "e()() + F(1)()"),
    // Closures kept beside closures dropped: each keeps its own record.
    QStringLiteral("var keep = []; for (var i = 0; i < 200; i++) { var f = function() { return -1; };"
                   "if (i % 10 == 0) keep[keep.length] = (function(j) { return function() { return j; }; })(i); }"
                   "var t = 0; for (var i = 0; i < keep.length; i++) t += keep[i](); t + ':' + f()"),
  };
  expectNodeTexts(programs, [](const QString &) {});
  EXPECT_GT(context->collections(), size_t(1000));
  // Globals made by earlier evaluations stay.
  EXPECT_EQ(run(QStringLiteral("head.v + ' ' + count() + ' ' + w.p.q")), QStringLiteral("2999 102 7"));
}

// The call records of functions go with their function objects: a loop
// making closures keeps as many records as it can reach.
TEST_F(Collector, RecordsOfCollectedFunctionsAreTakenBack)
{
  // Collections every megabyte: what is live at once stays small.
  context->setCollectionThreshold(size_t(1) << 20);
  context->collectGarbage();
  const size_t recordsBefore = context->liveClosures();
  const size_t codesBefore = context->liveCodes();
  const size_t memoryBefore = context->memoryInUse();
  const QStringList programs = {
    QStringLiteral("var f; for (var i = 0; i < 300000; i++) { f = function() { return i; }; } f()"),
    // Records made by the Function constructor and by eval.
    QStringLiteral("var t = 0; for (var i = 0; i < 20000; i++) t += new Function('a', 'return a + 1')(i); t"),
    QStringLiteral("var t = 0; for (var i = 0; i < 20000; i++) t += eval('(function(b) { return b * 2; })')(i); t"),
  };
  size_t before = context->collections();
  expectNodeTexts(programs, [&](const QString &program) {
    EXPECT_GT(context->collections(), before) << program.toStdString();
    before = context->collections();
    context->collectGarbage();
    // The global f and the records of the built-in functions.
    EXPECT_LE(context->liveClosures(), recordsBefore + 1) << program.toStdString();
    // And the code of f: those compiled by eval and Function go with their
    // functions.
    EXPECT_LE(context->liveCodes(), codesBefore + 1) << program.toStdString();
  });
  // Records and objects reused: the context's memory holds about one
  // collection's worth, not 300,000 records.
  context->collectGarbage();
  EXPECT_LT(context->memoryInUse(), memoryBefore + (size_t(4) << 20));
}

// Compiled code counts towards the next collection like the objects made:
// a loop of evals that makes few objects but much code still collects.
TEST_F(Collector, CompiledCodeCountsTowardsCollections)
{
  context->setCollectionThreshold(size_t(1) << 20);
  context->collectGarbage();
  const size_t before = context->collections();
  QString body;
  for (int i = 0; i < 20000; i++)
    body += QStringLiteral("x = x + %1;\n").arg(i);
  expectNodeTexts({QStringLiteral("var x = 0; function big() {\n%1} big(); x").arg(body)},
                  [&](const QString &) { EXPECT_GT(context->collections(), before); });
}

// Script code that native code calls collects too when the native code
// keeps its values where the collector sees them: a script constructor and a
// sort comparator making much garbage run in a budget smaller than it.
TEST_F(Collector, ScriptCodeCalledByNativeCodeCollects)
{
  const QStringList programs = {
    QStringLiteral("function Big(n) { for (var i = 0; i < n; i++) { var g = {x: i, y: [i]}; } this.n = n; }"
                   "new Big(300000).n"),
    QStringLiteral("var a = []; for (var i = 0; i < 3000; i++) a[i] = (i * 7919) % 3001;"
                   "a.sort(function(x, y) { for (var k = 0; k < 10; k++) var g = {v: [x, y]}; return x - y; });"
                   "a[0] + ',' + a[1500] + ',' + a[2999]"),
  };
  size_t before = context->collections();
  expectNodeTexts(programs, [&](const QString &program) {
    EXPECT_GT(context->collections(), before) << program.toStdString();
    before = context->collections();
  });
}

TEST_F(Collector, PinnedHostObjectsStayUntilUnpinned)
{
  ESObject *held = context->newPlainObject();
  context->putProperty(held, internAtom(QStringLiteral("inner")), ESValue::fromObject(context->newPlainObject()));
  context->pin(held);
  context->pin(held);
  context->collectGarbage();
  const size_t withHeld = context->liveObjects();
  EXPECT_TRUE(held->inUse);
  context->unpin(held);
  context->collectGarbage();
  EXPECT_TRUE(held->inUse);
  EXPECT_EQ(context->liveObjects(), withHeld);
  context->unpin(held);
  context->collectGarbage();
  // The object and the one it held are taken back.
  EXPECT_EQ(context->liveObjects(), withHeld - 2);
  // The global object and the built-ins are roots of their own.
  EXPECT_EQ(run(QStringLiteral("[1, 2].join('-') + Math.max(3, 4) + typeof TypeError")), QStringLiteral("1-24function"));
  EXPECT_EQ(run(QStringLiteral("TypeError = 0; var r; try { null.x = 1; } catch (e) { r = e.name; } r")), QStringLiteral("TypeError"));
}

} // namespace
