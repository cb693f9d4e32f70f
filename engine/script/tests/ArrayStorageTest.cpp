// The dense element storage of arrays: the same semantics as named index
// properties (holes, "length", deletion, for-in order, sparse indices), no
// atom per index, and its memory per element.
#include "NodeReference.h"
#include "ScriptTestSupport.h"

#include <random>

namespace {

const ProgramCase arrayCases[] = {
  // holes read as undefined and are not enumerated; "length" follows stores
  {"var a = []; a[5] = 1; a.length + ':' + typeof a[3] + ':' + a[5]", "6:undefined:1"},
  {"var a = [1, 2, 3]; a[10] = 4; var s = ''; for (var k in a) s += k + ','; s + a.length", "0,1,2,10,11"},
  {"var a = []; a['05'] = 1; a['4294967295'] = 2; a['2147483646'] = 3; a.length", "2147483647"},
  {"var a = []; a['05'] = 1; a[4294967295] = 2; a.length + ':' + a['05'] + a[4294967295]", "0:12"},
  // a far index is a named entry; filling up to it joins the two storages
  {"var a = []; a[100000] = 'far'; for (var i = 0; i < 100002; i++) if (i != 100000) a[i] = i; "
   "a.length + ':' + a[100000] + ':' + a[99999] + ':' + a[100001]",
   "100002:far:99999:100001"},
  {"var a = []; a[1e6] = 1; a.push(2); a.length + ':' + a[1e6] + ':' + a[1000001]", "1000002:1:2"},
  {"var a = []; a[1e6] = 1; delete a[1e6]; var n = 0; for (var k in a) n++; n + ':' + a.length", "0:1000001"},
  // setting "length" deletes the elements beyond it, dense and named
  {"var a = [1, 2, 3]; a.length = 1; a.length + ':' + a[0] + ':' + typeof a[1]", "1:1:undefined"},
  {"var a = [1, 2, 3]; a.length = 10; var n = 0; for (var k in a) n++; n + ':' + a.length", "3:10"},
  {"var a = [1, 2]; a[5e5] = 3; a.length = 1; typeof a[5e5] + ':' + a.length + ':' + a[0]", "undefined:1:1"},
  // delete leaves a hole; a store fills it again
  {"var a = [1, 2, 3]; var r = delete a[1]; var s = ''; for (var k in a) s += k; r + ':' + s + ':' + a.length",
   "true:02:3"},
  {"var a = [1, 2, 3]; delete a[2]; a[2] = 9; a.join('-')", "1-2-9"},
  {"var a = [1, 2, 3]; delete a[2]; a.length", "3"},
  // stores of undefined are elements, holes are not; an elision in an
  // initialiser is an undefined element
  {"var a = [undefined, 2]; a[3] = 3; var s = ''; for (var k in a) s += k; s + ':' + a.length", "013:4"},
  {"var a = [1, , 3]; var s = ''; for (var k in a) s += k; s", "012"},
  // inherited elements show through holes
  {"Array.prototype[1] = 'p'; var a = [0]; a[2] = 2; var r = a[1] + ':' + a.join(); delete Array.prototype[1]; r",
   "p:0,p,2"},
  {"var o = {}; o[3] = 'x'; o[1] = 'y'; var s = ''; for (var k in o) s += k + o[k]; s", "1y3x"},
  // the methods on dense, holey and sparse arrays
  {"var a = [1]; a[2] = 3; a.toString() + '|' + a.join()", "1,undefined,3|1,3"},
  {"[1].concat([2, , 4], 5).join()", "1,2,4,5"},
  {"var a = [1, 2, 3, 4, 5]; a.reverse(); a.join()", "5,4,3,2,1"},
  {"var a = [1]; a[2] = 3; a[3] = undefined; a.reverse(); var s = ''; for (var k in a) s += k + '=' + a[k] + ';'; s + a.length",
   "1=3;3=1;4"},
  {"var a = [1, undefined, 3]; a.reverse(); var s = ''; for (var k in a) s += k; s", "012"},
  {"var a = [1, 2, 3]; var f = a.shift(); f + ':' + a.join() + ':' + a.length", "1:2,3:2"},
  {"var a = [1]; a[2] = 3; a.shift(); var s = ''; for (var k in a) s += k + '=' + a[k] + ';'; s + a.length",
   "0=undefined;1=3;2"},
  {"var a = []; a.shift() + ':' + a.pop() + ':' + a.length", "undefined:undefined:0"},
  {"var a = [1, 2, 3]; a.pop() + ':' + a.pop() + ':' + a.length + ':' + a.push(7, 8) + ':' + a.join()",
   "3:2:1:3:1,7,8"},
  {"var a = [1]; a[2] = 3; a[3] = 4; var b = a.slice(1, 3); var s = ''; for (var k in b) s += k; b.length + ':' + s",
   "2:1"},
  {"var a = [1, 2]; a[4] = 5; a.slice(1).length", "4"},
  {"[1, 2, 3].slice(-2).join() + '|' + [1, 2, 3].slice(2, 1).length", "2,3|0"},
  {"var a = [5]; a[2] = 1; a[3] = undefined; a[4] = 3; a.sort(function(x, y) { return x - y; }); "
   "var s = ''; for (var k in a) s += k + '=' + a[k] + ';'; s + a.length",
   "0=1;1=3;2=5;5"},
  {"[10, 9, 1].sort().join() + '|' + [10, 9, 1].sort(function(a, b) { return a - b; }).join()", "1,10,9|1,9,10"},
  {"var a = new Array(3); a.length + ':' + a.join('') + ':' + (new Array(2, 3)).join()", "3::2,3"},
  {"var a = new Array(1000); a[999] = 1; a[0] = 0; var n = 0; for (var k in a) n++; n + ':' + a.length", "2:1000"},
  {"var a = []; for (var i = 9; i >= 0; i--) a[i] = i; a.join('')", "0123456789"},
  // compound and increment forms on elements
  {"var a = [1, 2]; a[0] += 5; a[1]++; ++a[1]; a[2] = 0; a[2]--; a[3] |= 6; a.join()", "6,4,-1,6"},
  {"var a = [1, 2]; var k = '1'; a[k] = 7; a['0'] += 1; a.join()", "2,7"},
  {"var a = [[1, 2], [3, [4, 5]]]; a[1][1][0] + a[0][1]", "6"},
  // split builds an array of single characters or of pieces
  {"var p = 'héllo'.split(''); p.length + ':' + p[1] + ':' + p.join('|')", "5:é:h|é|l|l|o"},
  {"'a,b,,c'.split(',').join('/') + ':' + ''.split('').length", "a/b/c:0"},
};

} // namespace

class ArrayStorage : public ScriptFixture
{
};

TEST_F(ArrayStorage, ElementsBehaveAsIndexProperties)
{
  for (const ProgramCase &c : arrayCases)
    EXPECT_EQ(run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

TEST_F(ArrayStorage, HostAccessSeesTheElements)
{
  ESEvalResult r = evaluate(QStringLiteral("var a = [10, 20]; a[40000] = 30; a"));
  ASSERT_TRUE(r.value.isObject());
  ESObject *a = r.value.object;
  EXPECT_EQ(context->getProperty(a, indexAtom(1)).number, 20);
  EXPECT_EQ(context->getIndex(a, 40000).number, 30);
  EXPECT_TRUE(a->hasOwnProperty(indexAtom(0)));
  EXPECT_TRUE(a->hasOwnEnumerableProperty(indexAtom(0)));
  EXPECT_FALSE(a->hasOwnProperty(indexAtom(2)));
  // A flagged definition makes the element a named entry with its flags.
  a->defineOwn(indexAtom(0), ESValue::fromNumber(11), ES_READONLY | ES_DONTENUM);
  context->putProperty(a, indexAtom(0), ESValue::fromNumber(12));
  EXPECT_EQ(context->getProperty(a, indexAtom(0)).number, 11);
  EXPECT_FALSE(a->hasOwnEnumerableProperty(indexAtom(0)));
  EXPECT_EQ(run(QStringLiteral("var s = ''; for (var k in a) s += k + ','; s + a[0] + ':' + a.length")),
            QStringLiteral("1,40000,11:40001"));
  int count = 0;
  int32_t *values = context->toIntArray(r.value, count);
  ASSERT_EQ(count, 40001);
  EXPECT_EQ(values[0], 11);
  EXPECT_EQ(values[1], 20);
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(values[40000], 30);
  delete[] values;
}

TEST_F(ArrayStorage, NoAtomPerIndexAndCompactElements)
{
  run(QStringLiteral("var warm = []; warm[0] = 0;"));
  const int atomsBefore = atomCount();
  const size_t memoryBefore = context->memoryInUse();
  EXPECT_EQ(run(QStringLiteral("var a = []; for (var i = 0; i < 300000; i++) a[i] = i; "
                               "var b = []; for (var j = 0; j < 300000; j++) b.push(a[j] + 1); "
                               "var t = 0; for (var k = 0; k < b.length; k++) t += b[k]; t")),
            QStringLiteral("45000150000"));
  // A few atoms for names and texts, none per index.
  EXPECT_LT(atomCount() - atomsBefore, 100);
  // 600,000 elements: 16 bytes each with the storage's growth reserve.
  const double perElement = double(context->memoryInUse() - memoryBefore) / 600000.0;
  EXPECT_LE(perElement, 32.0) << perElement;
}

TEST_F(ArrayStorage, RandomOperationsAgreeWithNode)
{
  // Sequences of stores (near, far, into holes), deletions, "length" stores,
  // push, pop, reverse and sort on one array (slice gives its own length); each ends by listing the
  // array's enumerated entries and its length.
  std::mt19937 random(20261226);
  QStringList programs;
  for (int p = 0; p < 300; p++) {
    QString s = QStringLiteral("var a = [");
    int initial = int(random() % 6);
    for (int i = 0; i < initial; i++)
      s += (i ? QStringLiteral(",") : QString()) + QString::number(random() % 100);
    s += QStringLiteral("]; ");
    int steps = 1 + int(random() % 12);
    for (int k = 0; k < steps; k++) {
      uint32_t index = random() % 4 == 0 ? uint32_t(random() % 200000) : uint32_t(random() % 20);
      switch (random() % 8) {
      case 0: case 1: s += QStringLiteral("a[%1] = %2; ").arg(index).arg(random() % 1000); break;
      case 2: s += QStringLiteral("delete a[%1]; ").arg(index % 24); break;
      case 3: s += QStringLiteral("a.length = %1; ").arg(random() % 12); break;
      case 4: s += QStringLiteral("a.push(%1, %2); ").arg(random() % 50).arg(random() % 50); break;
      case 5: s += QStringLiteral("a.pop(); "); break;
      case 6: s += QStringLiteral("if (a.length < 50) a.reverse(); "); break;
      default: s += QStringLiteral("if (a.length < 50) a.sort(function(x, y) { return x - y; }); "); break;
      }
    }
    s += QStringLiteral("var s = ''; for (var k in a) s += k + '=' + a[k] + ';'; s + 'length ' + a.length");
    programs.append(s);
  }
  QString failure;
  QStringList reference = nodeTexts(programs, failure);
  ASSERT_TRUE(failure.isEmpty()) << failure;
  ASSERT_EQ(reference.size(), programs.size());
  for (int i = 0; i < programs.size(); i++)
    EXPECT_EQ(run(programs[i]), reference[i]) << programs[i];
}
