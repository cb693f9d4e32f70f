#include "EvaluatorTestSupport.h"

#include <QFile>

#include <map>
#include <set>

using namespace evaltest;

namespace
{
const char *const globalNames[] = {"g_double", "g_float",   "g_real",    "g_long_long", "g_ulong_long", "g_char",
                                   "g_uchar",  "g_short",   "g_ushort",  "g_int",       "g_uint",       "g_bool",
                                   "g_colour", "g_text",    "g_name",    "g_ring",      "g_flags",      "g_word",
                                   "g_matrix", "g_volatile", "g_const",  "g_origin",    "g_shape",      "g_path",
                                   "g_zeroed", "s_file_static"};

QStringList stopNames()
{
  return {"leaf", "nested", "blocks-end", "floats", "walk", "main-end"};
}

QStringList stopLocations()
{
  QStringList list;
  for (const QString &name : stopNames())
    list << rig::stopLocation("rig_program.c", name);
  return list;
}

// The names of gdb's "info locals" or "info args" answer, in its order.
QStringList namesOf(const QString &answer)
{
  static const QRegularExpression line("^([A-Za-z_][A-Za-z_0-9]*) = ");
  QStringList names;
  for (const QString &l : answer.split('\n')) {
    const auto m = line.match(l);
    if (m.hasMatch() && !names.contains(m.captured(1)))
      names << m.captured(1);
  }
  return names;
}

// Intended differences: "variant<TAB>stop<TAB>expression<TAB>reason", "*"
// matching any variant, stop or expression.
struct Differences
{
  struct Line
  {
    QString variant, stop, expression;
  };
  std::vector<Line> lines;

  Differences()
  {
    QFile f(QString(MORVALEN_TEST_DATA) + "/evaluator_differences.txt");
    if (!f.open(QIODevice::ReadOnly))
      return;
    for (const QString &l : QString::fromUtf8(f.readAll()).split('\n')) {
      if (l.startsWith('#') || l.trimmed().isEmpty())
        continue;
      const QStringList p = l.split('\t');
      if (p.size() >= 4)
        lines.push_back({p[0], p[1], p[2]});
    }
  }
  bool covers(const QString &variant, const QString &stop, const QString &expression) const
  {
    auto match = [](const QString &pattern, const QString &text) { return pattern == "*" || pattern == text; };
    for (const Line &l : lines)
      if (match(l.variant, variant) && match(l.stop, stop) && match(l.expression, expression))
        return true;
    return false;
  }
};

struct Listed
{
  std::vector<Item> leaves;
  std::map<QString, QString> missing;  // name -> our message
};

// Every name listed in full at one stop.
Listed listAll(rig::ReferenceState &state, const QStringList &names)
{
  Listed listed;
  StateEvaluator evaluator(state);
  for (const QString &name : names) {
    try {
      VarInfo *v = evaluator.variableOf(name);
      if (!v) {
        listed.missing[name] = "no variable";
        continue;
      }
      Recorder recorder;
      evaluator.listVariable(name, name, v, &recorder);
      for (const Item &leaf : recorder.leaves())
        listed.leaves.push_back(leaf);
    } catch (ParserException &e) {
      listed.missing[name] = e.message();
    }
  }
  return listed;
}

// C expressions beside gdb's answers: casts, members, indexing, "&",
// sizeof, arithmetic and registers ("@" here, "$" in gdb).
const std::map<QString, QStringList> &expressionTable()
{
  static const std::map<QString, QStringList> table = {
      {"leaf",
       {"p->x", "p->y", "s->colour", "s->size.height", "s->label[1]", "s->grid[1][2]", "s->tag[2]", "(char)local",
        "sizeof(*s)", "sizeof(struct shape)", "sizeof s->grid", "sizeof s->grid[1]", "&s->serial", "calls",
        "local * 2 + 1", "@sp", "@pc", "@lr", "@r0", "depth - 10", "(*p).y", "&p->y", "*&g_int", "(&g_origin)->y",
        "s->origin->x", "sizeof(colour_t)", "sizeof(g_long_long)", "s_file_static + 1"}},
      {"main-end",
       {"(unsigned char)g_int", "(short)g_uint", "(unsigned int)g_char", "(int)g_double", "(double)g_int",
        "g_matrix[1][2]", "g_ring.next->next->value", "&g_ring", "&g_matrix[1]", "g_path[2]->y", "g_flags.high",
        "g_flags.mid", "-g_short", "g_uint >> 4", "g_int & 0xff", "!g_zeroed", "g_word.bytes[3]",
        "g_word.halves[0]", "g_shape.centre.y", "g_shape.corner[1]", "g_shape.size.width", "g_double * 2",
        "g_float + 1", "(long long)g_int", "g_shape.tag[0]", "*g_text", "g_text[3]", "sizeof g_shape.tag",
        "chain[1].next->value", "chain[0].next->next->value", "buffer[4]", "w.bytes[0]", "f.tail", "f.high",
        "local_shape.serial", "local_shape.area", "(unsigned short)w.whole", "sizeof(union word)", "@sp", "@xpsr",
        "result",
        // C's integer promotions and usual conversions: operands narrower
        // than an int are ints, a wider operand gives its type.
        "g_uchar + g_uchar", "g_char * 30", "g_ushort * g_ushort", "-g_uchar", "~g_uchar", "~g_ushort",
        "g_uchar << 24", "g_short * 1000", "g_short * g_long_long", "g_uchar * g_int", "g_char - g_uchar",
        "g_ushort / g_char", "g_uchar % g_char", "g_uchar > g_char", "g_short + g_ushort",
        // A cast binds to its operand alone.
        "(double)g_int / 3", "(float)g_short / 4", "(char)g_int + 1000", "(unsigned char)g_uint * 2",
        "(short)g_uint - g_short",
        // + and - on pointers and arrays move by whole elements.
        "g_text + 1", "*(g_text + 2)", "2 + g_text", "*(g_name + 2)", "&g_matrix[0][0] + 4",
        "*(&g_matrix[0][0] + 4)", "&g_matrix[1][2] - &g_matrix[0][1]", "g_ring.next + 1", "g_path + 2",
        "(*(g_path + 2))->y", "&g_matrix[1][0] - 2", "g_text + g_uchar - 249",
        // A function's address.
        "&leaf", "&add"}},
  };
  return table;
}

QString gdbText(QString expression)
{
  return expression.replace('@', '$');
}

class EvaluatorReference : public testing::TestWithParam<rig::Variant>
{
};
}

// At every stop of the reference run, every local, argument and global is
// listed leaf by leaf, and each leaf's value and type text equal gdb's
// "print" and "whatis" of the leaf's expression.  The frame address the
// call-frame rules give equals gdb's "frame at".
TEST_P(EvaluatorReference, EveryLeafEqualsGdb)
{
  if (!rig::referenceToolsPresent())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch missing";
  const QString variant = GetParam().name;
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  rig::Options first;
  first.breakpoints = stopLocations();
  first.commands = {"info locals", "info args"};
  const rig::Run names = rig::runReference(elf, first);
  ASSERT_EQ(names.stops.size(), size_t(first.breakpoints.size())) << names.setup.join('\n').toStdString();

  QStringList globals;
  for (const char *g : globalNames)
    globals << g;
  std::map<QString, QStringList> wanted;
  rig::Options second;
  second.breakpoints = first.breakpoints;
  for (const rig::Stop &stop : names.stops) {
    QStringList all = namesOf(stop.answer("info args")) + namesOf(stop.answer("info locals")) + globals;
    all.removeDuplicates();
    wanted[stop.location] = all;
    rig::ReferenceState state(elf, stop, names.ramStart);
    QStringList &commands = second.perStop[stop.location];
    for (const Item &leaf : listAll(state, all).leaves)
      commands << "print " + leaf.expression << "whatis " + leaf.expression;
    for (const QString &name : all)
      commands << "print " + name;
    const QString stopName = stopNames().at(int(first.breakpoints.indexOf(stop.location)));
    if (auto it = expressionTable().find(stopName); it != expressionTable().end())
      for (const QString &e : it->second)
        commands << "print " + gdbText(e);
  }
  const rig::Run run = rig::runReference(elf, second);
  ASSERT_EQ(run.stops.size(), size_t(second.breakpoints.size())) << run.setup.join('\n').toStdString();

  const Differences differences;
  int compared = 0;
  for (const rig::Stop &stop : run.stops) {
    const QString stopName = stopNames().at(int(first.breakpoints.indexOf(stop.location)));
    SCOPED_TRACE(stopName.toStdString());
    rig::ReferenceState state(elf, stop, run.ramStart);
    StateEvaluator evaluator(state);
    uint32_t cfa = 0;
    EXPECT_TRUE(evaluator.canonicalFrameAddress(state.reg(15), cfa));
    EXPECT_EQ(cfa, stop.frameAt) << stop.frameText.toStdString();

    const Listed listed = listAll(state, wanted[stop.location]);
    for (const auto &m : listed.missing) {
      const QString gdb = gdbValue(stop.answer("print " + m.first));
      if (differences.covers(variant, stopName, m.first))
        continue;
      // A variable without a place at this pc is left out where gdb says
      // it is optimised out.
      EXPECT_TRUE(gdb.contains("<optimized out>"))
          << m.first.toStdString() << ": ours " << m.second.toStdString() << ", gdb " << gdb.toStdString();
    }
    for (const Item &leaf : listed.leaves) {
      if (differences.covers(variant, stopName, leaf.expression))
        continue;
      QString why;
      const QString whatis = stop.answer("whatis " + leaf.expression);
      const bool pointer = normalType(whatis).endsWith('*') || normalType(whatis).contains("(*)");
      EXPECT_TRUE(sameValue(leaf.value, pointer, stop.answer("print " + leaf.expression), why))
          << leaf.expression.toStdString() << ": " << why.toStdString();
      EXPECT_EQ(normalType(leaf.type).toStdString(), normalType(whatis).toStdString()) << leaf.expression.toStdString();
      ++compared;
    }
    if (auto it = expressionTable().find(stopName); it != expressionTable().end())
      for (const QString &e : it->second) {
        if (differences.covers(variant, stopName, e))
          continue;
        const QString gdb = stop.answer("print " + gdbText(e));
        QString why;
        try {
          const ExpressionValue ours = evaluator.evaluateText(e);
          EXPECT_TRUE(sameValue(ours, false, gdb, why)) << e.toStdString() << ": " << why.toStdString();
        } catch (ParserException &x) {
          // Both leave out what has no place at this pc.
          if (x.message() == "no location for symbol" &&
              (gdb.contains("<optimized out>") || gdb.contains("optimized out")))
            continue;
          ADD_FAILURE() << e.toStdString() << ": " << x.message().toStdString() << ", gdb " << gdb.toStdString();
        }
        ++compared;
      }
  }
  EXPECT_GT(compared, 300);
}

INSTANTIATE_TEST_SUITE_P(Variants, EvaluatorReference, testing::ValuesIn(rig::variants()),
                         [](const testing::TestParamInfo<rig::Variant> &info) {
                           QString name = info.param.name;
                           return name.replace('-', '_').toStdString();
                         });
