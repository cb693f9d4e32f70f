#include "EvaluatorTestSupport.h"
#include "ReferenceDebugger.h"

#include "DwarfDebuggingInformationEntry.h"
#include "DebugObjectEvaluator.h"
#include "DebugScriptObjectClass.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "EvaluationContext.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace
{
using evaltest::Item;
using evaltest::Recorder;

const QStringList globalExpressions = {
    "g_int", "g_double", "g_float", "g_real", "g_long_long", "g_ulong_long", "g_char", "g_uchar",
    "g_short", "g_ushort", "g_uint", "g_flags.mid", "g_flags.high", "g_matrix[1][2]", "sizeof(g_shape)",
    "g_word.halves[1]", "g_ring.next->value", "g_shape.size.height", "g_path[0]->y",
    "&g_matrix[1][0]", "g_origin.x + g_origin.y * 3", "g_shape.grid[1][1]", "s_file_static", "(unsigned char)g_uint"};

// The names gdb gives in answers of the form "name = value", with the
// value; values gdb cannot show are marked.
std::vector<std::pair<QString, QString>> namedValues(const QString &answer)
{
  std::vector<std::pair<QString, QString>> list;
  static const QRegularExpression line("^(\\w+) = (.*)$");
  for (const QString &l : answer.split('\n')) {
    const auto m = line.match(l);
    if (m.hasMatch())
      list.emplace_back(m.captured(1), m.captured(2));
  }
  return list;
}

// The symbols of "info scope", innermost block first, each name once.
QStringList scopeNames(const QString &answer)
{
  QStringList names;
  static const QRegularExpression symbol("^Symbol (\\w+) is ");
  for (const QString &l : answer.split('\n')) {
    const auto m = symbol.match(l);
    if (m.hasMatch() && !names.contains(m.captured(1)))
      names << m.captured(1);
  }
  return names;
}

// The names of "info variables" up to its non-debugging symbols: the
// declarator's name in rows such as "12:\tstatic int calls;",
// "int g_matrix[2][3];" or "int (*g_fn)(int);".
std::set<QString> definedVariableNames(const QString &answer)
{
  std::set<QString> names;
  static const QRegularExpression row("^\\d+:\\s+(.*);$");
  static const QRegularExpression pointer("\\(\\s*\\*+\\s*(?:const\\s+)?(\\w+)\\s*\\)");
  static const QRegularExpression plain("(\\w+)\\s*(?:\\[[^\\]]*\\]\\s*)*$");
  for (const QString &l : answer.split('\n')) {
    if (l.startsWith("Non-debugging symbols"))
      break;
    const auto m = row.match(l);
    if (!m.hasMatch())
      continue;
    const QString declaration = m.captured(1);
    const auto p = pointer.match(declaration);
    const auto n = plain.match(declaration);
    if (p.hasMatch())
      names.insert(p.captured(1));
    else if (n.hasMatch())
      names.insert(n.captured(1));
  }
  return names;
}

std::set<QString> topLevelNames(const Recorder &recorder)
{
  std::set<QString> names;
  for (const Item &i : recorder.items)
    if (i.kind != Item::End && i.depth == 0)
      names.insert(i.name);
  return names;
}

// The variables the evaluator's checked-in list of intended differences
// leaves out at a stop of the variant (its rows: variant, stop, expression,
// reason).
std::set<QString> leftOut(const char *variant, const QString &stop)
{
  std::set<QString> names;
  QFile f(QString(MORVALEN_TEST_DATA) + "/evaluator_differences.txt");
  if (!f.open(QIODevice::ReadOnly))
    return names;
  for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
    const QStringList fields = line.split('\t');
    if (line.startsWith('#') || fields.size() < 4)
      continue;
    if ((fields[0] == "*" || fields[0] == variant) && (fields[1] == "*" || fields[1] == stop))
      names.insert(fields[2]);
  }
  return names;
}

class ElfDwarfDebuggerVariablesTest : public testing::TestWithParam<rig::Variant>
{
};
}

// At every stop of the reference run, the debugger's variable lists and
// evaluations beside gdb's answers in the same state.
TEST_P(ElfDwarfDebuggerVariablesTest, ListsAndEvaluationsMatchGdb)
{
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  rig::Options options;
  std::map<QString, QString> stopNames;
  for (const char *name : {"leaf", "nested", "blocks-end", "floats", "walk", "main-end"}) {
    options.breakpoints << rig::stopLocation("rig_program.c", name);
    stopNames[options.breakpoints.last()] = name;
  }
  options.commands << "info scope *$pc" << "info locals" << "info args" << "info variables";
  for (const QString &e : globalExpressions)
    options.commands << "print " + e;
  const rig::Run run = rig::runReference(elf, options);
  ASSERT_EQ(run.stops.size(), size_t(options.breakpoints.size())) << run.setup.join('\n').toStdString();
  int evaluated = 0, listed = 0;
  for (const rig::Stop &stop : run.stops) {
    SCOPED_TRACE(stop.location.toStdString());
    rig::ReferenceState state(elf, stop, run.ramStart);
    rig::ReferenceDebugger debugger(&state);
    debugger.loadSymbols(elf, true);
    Frame *frame = debugger.frame(0);
    ASSERT_NE(frame, nullptr);
    const uint32_t pc = state.reg(15);

    // The entries in scope are gdb's symbols of the block at the pc and the
    // blocks around it, an inner name hiding an outer one.
    QStringList ours;
    for (DwarfDebuggingInformationEntry *e :
         debugger.variableEntries(ElfDwarfDebugger::Locals, debugger.findLoadFile(QString()), pc))
      ours << QString::fromUtf8(e->name());
    EXPECT_EQ(ours, scopeNames(stop.answer("info scope *$pc"))) << stop.answer("info scope *$pc").toStdString();

    // Locals list arguments and variables, autos the arguments; a variable
    // gdb shows as optimised out has no location here and is left out.
    std::set<QString> expectedLocals, expectedArgs;
    std::map<QString, QString> gdbValues;
    const std::set<QString> intended = leftOut(GetParam().name, stopNames[stop.location]);
    for (const auto &[name, value] : namedValues(stop.answer("info args"))) {
      if (!value.contains("<optimized out>"))
        expectedArgs.insert(name);
      gdbValues[name] = value;
    }
    expectedLocals = expectedArgs;
    for (const auto &[name, value] : namedValues(stop.answer("info locals"))) {
      if (!value.contains("<optimized out>") && !gdbValues.count(name))
        expectedLocals.insert(name);
      gdbValues.emplace(name, value);
    }
    Recorder locals, autos, globals;
    debugger.locals(frame, &locals);
    debugger.autos(frame, &autos);
    debugger.globals(frame, &globals);
    // What gdb shows and we leave out must be in the list of intended
    // differences.
    auto expectListed = [&](const std::set<QString> &listed, const std::set<QString> &expected) {
      for (const QString &name : listed)
        EXPECT_TRUE(expected.count(name)) << "listed beyond gdb: " << name.toStdString();
      for (const QString &name : expected)
        EXPECT_TRUE(listed.count(name) || intended.count(name)) << "left out: " << name.toStdString();
    };
    expectListed(topLevelNames(locals), expectedLocals);
    expectListed(topLevelNames(autos), expectedArgs);
    // Scalars listed at the top level read as gdb prints them.
    for (const Item &i : locals.items) {
      if (i.kind != Item::Leaf || i.depth != 0 || !gdbValues.count(i.name))
        continue;
      QString why;
      EXPECT_TRUE(evaltest::sameValue(i.value, i.type.endsWith('*'), "$1 = " + gdbValues[i.name], why))
          << i.name.toStdString() << ": " << why.toStdString();
      ++listed;
    }
    // Globals are gdb's defined variables: external and file-static ones of
    // the program and of the C library, not a function's statics.
    const std::set<QString> globalNames = topLevelNames(globals);
    const std::set<QString> gdbGlobals = definedVariableNames(stop.answer("info variables"));
    EXPECT_TRUE(gdbGlobals.count("s_file_static") && gdbGlobals.count("g_int")) << stop.answer("info variables").toStdString();
    // One gdb shows as optimised out has no location and is left out.
    std::set<QString> expectedGlobals;
    for (const QString &name : gdbGlobals)
      if (!globalExpressions.contains(name) || !stop.answer("print " + name).contains("<optimized out>"))
        expectedGlobals.insert(name);
    EXPECT_EQ(QStringList(globalNames.begin(), globalNames.end()).join(',').toStdString(),
              QStringList(expectedGlobals.begin(), expectedGlobals.end()).join(',').toStdString());
    EXPECT_FALSE(globalNames.count("calls"));

    // Expressions evaluate to gdb's values.
    EvaluationContext context;
    context.frame = frame;
    for (const QString &expression : globalExpressions) {
      ExpressionValue value;
      const QString answer = stop.answer("print " + expression);
      if (answer.contains("<optimized out>")) {
        EXPECT_THROW(debugger.evaluate(context, expression, value), ParserException) << expression.toStdString();
        continue;
      }
      try {
        ASSERT_TRUE(debugger.evaluate(context, expression, value)) << expression.toStdString();
      } catch (const ParserException &e) {
        ADD_FAILURE() << expression.toStdString() << ": " << e.message().toStdString();
        continue;
      }
      QString why;
      EXPECT_TRUE(evaltest::sameValue(value, expression.startsWith('&'), stop.answer("print " + expression), why))
          << expression.toStdString() << ": " << why.toStdString();
      ++evaluated;
    }
  }
  EXPECT_GT(listed, 5);
  EXPECT_GT(evaluated, 100);
}

// A structure evaluated into a builder is listed member by member under the
// given name; a text that does not parse answers false; an assignment
// lands in target memory.
TEST_P(ElfDwarfDebuggerVariablesTest, EvaluateIntoAndAssign)
{
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  rig::Options options;
  options.breakpoints << rig::stopLocation("rig_program.c", "main-end");
  options.commands << "print g_origin" << "print &g_int";
  const rig::Run run = rig::runReference(elf, options);
  ASSERT_EQ(run.stops.size(), 1u);
  rig::ReferenceState state(elf, run.stops.front(), run.ramStart);
  rig::ReferenceDebugger debugger(&state);
  debugger.loadSymbols(elf, true);
  EvaluationContext context;
  context.frame = debugger.frame(0);

  Recorder recorder;
  ASSERT_TRUE(debugger.evaluateInto(context, "origin", "g_origin", &recorder));
  ASSERT_FALSE(recorder.items.empty());
  EXPECT_EQ(recorder.items.front().kind, Item::Struct);
  EXPECT_EQ(recorder.items.front().name, "origin");
  const Item *x = recorder.find("g_origin.x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value.toInt64(), -1);
  EXPECT_EQ(run.stops.front().answer("print g_origin").trimmed(), "$1 = {x = -1, y = 2}");

  // A value that is no variable is one leaf with its value type's name.
  Recorder plain;
  ASSERT_TRUE(debugger.evaluateInto(context, "sum", "2 + 3", &plain));
  ASSERT_EQ(plain.items.size(), 1u);
  EXPECT_EQ(plain.items[0].value.toInt64(), 5);
  EXPECT_EQ(plain.items[0].location, QString());

  ExpressionValue value;
  EXPECT_FALSE(debugger.evaluate(context, "", value));
  Recorder none;
  EXPECT_FALSE(debugger.evaluateInto(context, "x", "", &none));
  EXPECT_TRUE(none.items.empty());
  EXPECT_THROW(debugger.evaluate(context, "no_such_symbol + 1", value), ParserException);
  // Every evaluation was announced and its end told, the failed one too.
  EXPECT_EQ(debugger.evaluationsStarted, 5);
  EXPECT_EQ(debugger.evaluationsRunning, 0);

  debugger.assignExpression(context, "g_int", ExpressionValue::fromSigned(1234, 4));
  ASSERT_TRUE(debugger.evaluate(context, "g_int", value));
  EXPECT_EQ(value.toInt64(), 1234);
  const uint32_t address = uint32_t(evaltest::gdbValue(run.stops.front().answer("print &g_int"))
                                        .section("0x", 1).section(' ', 0, 0).toUInt(nullptr, 16));
  unsigned char bytes[4] = {};
  ASSERT_TRUE(state.memory().readBytes(address, 4, bytes));
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 1234);
  // A double assigned and read back keeps its value (low word first in a
  // little-endian target's memory).
  debugger.assignExpression(context, "g_double", ExpressionValue::fromDouble(8, 0.1));
  ASSERT_TRUE(debugger.evaluate(context, "g_double", value));
  EXPECT_EQ(value.toDouble(), 0.1);
}

// Scripts reach the stopped program through the Debug object.
TEST_P(ElfDwarfDebuggerVariablesTest, ScriptsEvaluateThroughTheDebugObject)
{
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  rig::Options options;
  options.breakpoints << rig::stopLocation("rig_program.c", "leaf");
  options.commands << "print g_double" << "print local" << "print s->size.width";
  const rig::Run run = rig::runReference(elf, options);
  ASSERT_EQ(run.stops.size(), 1u);
  rig::ReferenceState state(elf, run.stops.front(), run.ramStart);
  rig::ReferenceDebugger debugger(&state);
  debugger.loadSymbols(elf, true);
  DebugObjectEvaluator evaluator([&debugger] { return &debugger; });
  DebugScriptObjectClass debug(&evaluator);
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  context->defineDebugObject(&debug);
  auto script = [&](const char *source) {
    return toString(context.get(), context->evaluate("test", source).value);
  };
  const rig::Stop &stop = run.stops.front();
  // gdb's value exactly (the script engine's number texts are short).
  EXPECT_EQ(script(QString("Debug.evaluate('g_double') == %1").arg(evaltest::gdbValue(stop.answer("print g_double"))).toUtf8().constData()), "true");
  EXPECT_EQ(script("Debug.evaluate('g_double') == -2.718281828459045"), "true");
  EXPECT_EQ(script("var o = Debug.evaluate('g_origin'); o.x + '/' + o.y"), "-1/2");
  // Arrays of several dimensions come as one array of all elements.
  EXPECT_EQ(script("var m = Debug.evaluate('g_matrix'); m.length + '/' + m[5]"), "6/6");
  EXPECT_EQ(script("Debug.evaluate('g_matrix[1]')[2]"), "6");
  EXPECT_EQ(script("Debug.evaluate('local')"), evaltest::gdbValue(stop.answer("print local")));
  EXPECT_EQ(script("Debug.evaluate('s->size.width')"), evaltest::gdbValue(stop.answer("print s->size.width")));
  // A char array is a string, as gdb prints it.
  EXPECT_EQ(script("Debug.evaluate('g_name')"), "rig");
  EXPECT_EQ(script("typeof Debug.evaluate('no_such_symbol')"), "undefined");
  EXPECT_EQ(script("typeof Debug.evaluate('g_int +')"), "undefined");
}

INSTANTIATE_TEST_SUITE_P(Variants, ElfDwarfDebuggerVariablesTest, testing::ValuesIn(rig::variants()),
                         [](const testing::TestParamInfo<rig::Variant> &info) {
                           QString name = info.param.name;
                           return name.replace('-', '_').toStdString();
                         });
