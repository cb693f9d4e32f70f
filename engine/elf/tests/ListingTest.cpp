#include "EvaluatorTestSupport.h"

#include "DwarfCompilationUnit.h"
#include "DwarfDebuggingInformationEntry.h"
#include "ElfSymbol.h"
#include "XMLDocument.h"

#include <QFile>

using namespace evaltest;

namespace
{
// The listing program as built, with its initial image as target state.
class Listing : public testing::Test
{
protected:
  void SetUp() override
  {
    elf = rig::buildProgram("listing-o0", {QString(MORVALEN_TEST_DATA) + "/listing/listing.c"}, {"-O0", "-g"});
    ASSERT_FALSE(elf.isEmpty());
    state = std::make_unique<rig::ReferenceState>(elf, rig::Stop{}, 0x20000000);
    evaluator = std::make_unique<StateEvaluator>(*state);
  }

  // The listing of one expression.
  Recorder list(const QString &expression, int pointerAnswer = VariableListBuilder::ShowPointer,
                uint32_t count = 0, int arrayAnswer = VariableListBuilder::ByElement)
  {
    Recorder r;
    r.pointerAnswer = pointerAnswer;
    r.pointerCount = count;
    r.arrayAnswer = arrayAnswer;
    VarInfo *v = evaluator->variableOf(expression);
    EXPECT_NE(v, nullptr) << expression.toStdString();
    if (v)
      evaluator->listVariable(expression, expression, v, &r);
    return r;
  }

  QString failure(const QString &expression)
  {
    try {
      evaluator->evaluateText(expression);
    } catch (ParserException &e) {
      return e.message();
    }
    return "no failure";
  }

  QString elf;
  std::unique_ptr<rig::ReferenceState> state;
  std::unique_ptr<StateEvaluator> evaluator;
};

int deepest(const Recorder &r)
{
  int d = 0;
  for (const Item &i : r.items)
    d = std::max(d, i.depth);
  return d;
}
}

// A structure that points at itself, shown object by object, stops at the
// depth limit; so does a forged member whose type is its own structure.
TEST_F(Listing, SelfReferenceStopsAtTheDepthLimit)
{
  const Recorder r = list("g_chain", VariableListBuilder::ShowPointee);
  EXPECT_LE(deepest(r), DwarfExpressionEvaluator::listDepthLimit);
  int values = 0;
  for (const Item &leaf : r.leaves())
    if (leaf.name == "v") {
      ++values;
      EXPECT_EQ(leaf.value.toInt64(), 5);
    }
  EXPECT_GE(values, 5);
  EXPECT_LE(values, DwarfExpressionEvaluator::listDepthLimit);
  EXPECT_NE(r.find("g_chain.self->self->v"), nullptr);

  VarInfo *holder = evaluator->variableOf("g_holder");
  ASSERT_NE(holder, nullptr);
  DwarfDebuggingInformationEntry *structure = evaluator->stripTypedefs(holder->typeEntry());
  ASSERT_NE(structure, nullptr);
  bool forged = false;
  for (DwarfDebuggingInformationEntry *m = structure->firstChild(); m; m = m->nextSibling())
    if (m->name() && QString(m->name()) == "pair")
      for (DwarfAttribute &a : m->attributes())
        if (a.attribute == 0x49) {
          a.form = 0x13;  // DW_FORM_ref4 to the structure itself
          a.data = structure->unit();
          a.value = int32_t(structure->offset);
          forged = true;
        }
  ASSERT_TRUE(forged);
  Recorder again;
  evaluator->listVariable("g_holder", "g_holder", holder, &again);
  EXPECT_LE(deepest(again), DwarfExpressionEvaluator::listDepthLimit);
  EXPECT_NE(again.find("g_holder.pair.pair.kind"), nullptr);

  // A forged bound of two thousand million elements lists a bounded number.
  VarInfo *numbers = evaluator->variableOf("g_numbers");
  ASSERT_NE(numbers, nullptr);
  VarInfo huge(*numbers);
  huge.setTypeEntry(evaluator->arrayTypeOf(evaluator->builtInType("int"), 0x7FFFFFFFu));
  Recorder bounded;
  evaluator->listVariable("huge", "huge", &huge, &bounded);
  EXPECT_EQ(bounded.leaves().size(), size_t(DwarfExpressionEvaluator::maxListedElements));
  EXPECT_EQ(bounded.leaves()[2].value.toInt64(), 30);
}

// The listing's shapes: anonymous unions in place, a typedef's name,
// arrays of two dimensions, character arrays as strings.
TEST_F(Listing, MembersArraysAndStrings)
{
  const Recorder holder = list("g_holder");
  ASSERT_EQ(holder.items.front().kind, Item::Struct);
  const Item *i = holder.find("g_holder.i");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->depth, 1);
  EXPECT_EQ(i->value.toInt64(), 7);
  ASSERT_NE(holder.find("g_holder.f"), nullptr);
  EXPECT_EQ(holder.find("g_holder.f")->depth, 1);
  EXPECT_EQ(holder.find("g_holder.pair")->type, "pair_t");
  EXPECT_EQ(holder.find("g_holder.text")->value.text(), "\"abcdefgh\"");

  const Recorder pair = list("g_pair");
  EXPECT_EQ(pair.items.front().type, "pair_t");
  // Unnamed types are named by their kind.
  VarInfo *holderVariable = evaluator->variableOf("g_holder");
  ASSERT_NE(holderVariable, nullptr);
  DwarfDebuggingInformationEntry *anonymous = nullptr;
  for (DwarfDebuggingInformationEntry *m = evaluator->stripTypedefs(holderVariable->typeEntry())->firstChild(); m;
       m = m->nextSibling())
    if (m->tag == 0x0d && !*m->name())
      anonymous = evaluator->typeOf(m);
  ASSERT_NE(anonymous, nullptr);
  EXPECT_EQ(evaluator->typeName(anonymous), "union");

  // A register layout cast over a variable: the structure shows the
  // register's value and one field per bit range.
  {
    Recorder r;
    VarInfo *v = evaluator->variableOf("(register 4 LOW 0 4 HIGH 4 4 TOP 28 4;)g_grid[1][2]");
    ASSERT_NE(v, nullptr);
    evaluator->listVariable("reg", "reg", v, &r);
    ASSERT_EQ(r.items.front().kind, Item::Struct);
    EXPECT_EQ(r.items.front().value.toRawBits(), 6u);
    QStringList fields;
    for (const Item &leaf : r.leaves())
      fields << leaf.name + "=" + leaf.value.toText(10);
    EXPECT_EQ(fields, QStringList({"LOW=6", "HIGH=0", "TOP=0"}));
    EXPECT_EQ(evaluator->evaluateText("((register 4 LOW 0 4 HIGH 1 3;)g_grid[1][2]).HIGH").toRawBits(), 3u);
  }

  const Recorder grid = list("g_grid");
  ASSERT_EQ(grid.items.front().kind, Item::Array);
  EXPECT_EQ(grid.items.front().type, "int[2][3]");
  QStringList names, expressions;
  for (const Item &leaf : grid.leaves()) {
    names << leaf.name;
    expressions << leaf.expression;
  }
  EXPECT_EQ(names, QStringList({"[0][0]", "[0][1]", "[0][2]", "[1][0]", "[1][1]", "[1][2]"}));
  EXPECT_EQ(expressions.back(), "g_grid[1][2]");
  EXPECT_EQ(grid.leaves().back().value.toInt64(), 6);

  // Asked for as a string: one "char *" value of the array's bytes; an
  // array of no known length reads 256 of them.
  const Recorder text = list("g_holder.text", 0, 0, VariableListBuilder::AsString);
  ASSERT_EQ(text.items.size(), 1u);
  EXPECT_EQ(text.items[0].type, "char *");
  EXPECT_EQ(text.items[0].value.text(), "\"abcdefgh\"");
  VarInfo *chars = evaluator->variableOf("g_chars");
  ASSERT_NE(chars, nullptr);
  VarInfo open(*chars);
  open.setTypeEntry(evaluator->arrayTypeOf(evaluator->builtInType("char"), 0));
  Recorder unbounded;
  unbounded.arrayAnswer = VariableListBuilder::AsString;
  evaluator->listVariable("open", "open", &open, &unbounded);
  ASSERT_EQ(unbounded.items.size(), 1u);
  EXPECT_EQ(unbounded.items[0].value.text(), "\"" + QString(255, 'x') + "\"");
  // Collapsed: one value.
  const Recorder collapsed = list("g_numbers", 0, 0, VariableListBuilder::Collapsed);
  ASSERT_EQ(collapsed.items.size(), 1u);
  EXPECT_EQ(collapsed.items[0].value.text(), "<array>");
}

// Pointers as the builder asks: a null pointer is always its value; a
// structure shown as the object lists its members with "->" and no group;
// an array of three; a string; a function by its symbols.
TEST_F(Listing, PointerDisplays)
{
  for (int answer : {0, 1, 2, 3}) {
    const Recorder null = list("g_null", answer, 4);
    ASSERT_EQ(null.items.size(), 1u) << answer;
    EXPECT_EQ(null.items[0].value.toRawBits(), 0u);
    EXPECT_EQ(null.items[0].type, "char*");
  }
  const Recorder object = list("g_pair_ptr", VariableListBuilder::ShowPointee);
  ASSERT_EQ(object.items.size(), 2u);
  EXPECT_EQ(object.items[0].kind, Item::Leaf);
  EXPECT_EQ(object.items[0].expression, "g_pair_ptr->a");
  EXPECT_EQ(object.items[1].expression, "g_pair_ptr->b");
  EXPECT_EQ(object.items[1].value.toInt64(), 'y');

  const Recorder array = list("g_numbers_ptr", VariableListBuilder::ShowArray, 3);
  ASSERT_EQ(array.items.front().kind, Item::Array);
  EXPECT_EQ(array.items.front().type, "int[3]");
  QStringList values;
  for (const Item &leaf : array.leaves()) {
    values << leaf.value.toText(10);
    EXPECT_EQ(leaf.expression, "g_numbers_ptr" + leaf.name);
  }
  EXPECT_EQ(values, QStringList({"10", "20", "30"}));
  EXPECT_EQ(array.leaves()[2].name, "[2]");

  const Recorder plain = list("g_numbers_ptr");
  ASSERT_EQ(plain.items.size(), 1u);
  EXPECT_EQ(plain.items[0].type, "int*");
  EXPECT_EQ(plain.items[0].value.toRawBits(), state->elf().findSymbol("g_numbers")->value());

  const Recorder function = list("g_fn", VariableListBuilder::ShowPointee);
  const std::vector<Item> leaves = function.leaves();
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].name, leaves[0].value.text());
  QStringList symbols = leaves[0].name.split(';');
  symbols.sort();
  EXPECT_EQ(symbols, QStringList({"twice", "twice_alias"}));
}

// A string view reads Length + 1 bytes; a Length of 0 gives the empty
// string.
TEST_F(Listing, StringViewLength)
{
  XMLDocument document;
  ASSERT_TRUE(document.parse("<TypeViews><String Name=\"holder\" Data=\"$(E).text\" Length=\"$(E).kind + 4\"/>"
                             "<String Name=\"pair_t\" Data=\"$(E).b\" Length=\"0\"/></TypeViews>"));
  evaluator->views = dynamic_cast<XMLElement *>(document.root);
  const Recorder five = list("g_holder");
  ASSERT_EQ(five.items.size(), 1u);
  EXPECT_EQ(five.items[0].value.text(), "\"abcde\"");
  EXPECT_EQ(five.items[0].type, "char *");
  const Recorder none = list("g_pair");
  ASSERT_EQ(none.items.size(), 1u);
  EXPECT_EQ(none.items[0].value.text(), "\"\"");
  // A view that does not parse leaves the default listing.
  ASSERT_TRUE(document.parse("<TypeViews><String Name=\"pair_t\" Data=\"$(E).b +\"/></TypeViews>"));
  evaluator->views = dynamic_cast<XMLElement *>(document.root);
  EXPECT_EQ(list("g_pair").leaves().size(), 2u);
}

// A global the symbol table alone describes, and the refusals of the
// operators.
TEST_F(Listing, SymbolsAndRefusals)
{
  VarInfo *raw = evaluator->variableOf("raw_words");
  ASSERT_NE(raw, nullptr);
  // Eight bytes of words: two elements.
  EXPECT_EQ(evaluator->typeName(raw->typeEntry()), "unsigned int[2]");
  EXPECT_EQ(raw->size(), 8u);
  EXPECT_EQ(evaluator->evaluateText("raw_words[1]").toRawBits(), 0x22222222u);
  EXPECT_EQ(evaluator->evaluateText("raw_words[0]").toRawBits(), 0x11111111u);
  EXPECT_EQ(evaluator->evaluateText("twice").toRawBits(), state->elf().findSymbol("twice")->value());
  EXPECT_EQ(evaluator->evaluateText("*g_numbers_ptr").toInt64(), 10);
  EXPECT_EQ(evaluator->evaluateText("g_numbers_ptr[2]").toInt64(), 30);
  EXPECT_EQ(evaluator->evaluateText("sizeof(pair_t)").toInt64(), 8);
  EXPECT_EQ(evaluator->evaluateText("((int[2])g_numbers)[1]").toInt64(), 20);
  EXPECT_EQ(evaluator->evaluateText("(g_holder).f").kind(), int(ExpressionValue::Floating));

  const std::pair<const char *, const char *> refusals[] = {
      {"g_pair.a[0]", "not an array type"},
      {"&@r0", "can't take the address of a register/constant"},
      {"&(int)3", "can't take the address of a register/constant"},
      {"(int[1.5])g_numbers", "bad index type"},
      {"no_such_name", "no_such_name symbol not found"},
      {"g_pair.zz", "unknown field"},
      {"g_numbers.a", "not a structure type"},
      {"@nosuch", "unknown register"},
      {"addressof(\"nofile.c\", 3)", "filename not found"},
      {"addressof(\"listing.c\", 1)", "linenumber not found"},
  };
  for (const auto &r : refusals)
    EXPECT_EQ(failure(r.first).toStdString(), r.second) << r.first;

  QFile f(QString(MORVALEN_TEST_DATA) + "/listing/listing.c");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  auto lineOf = [&](const char *mark) {
    for (int n = 0; n < lines.size(); ++n)
      if (lines[n].contains(mark))
        return n + 1;
    return 0;
  };

  // A file-static variable: at its own declaration (a source position as
  // scope) it is the DWARF variable; without a scope only the symbol table
  // knows it, as a word.
  const ExpressionValue word = evaluator->evaluateText("s_hidden");
  EXPECT_EQ(word.size(), 4);
  evaluator->sourceFile = "listing.c";
  evaluator->sourceLine = lineOf("/* declared: s_hidden */");
  const ExpressionValue hidden = evaluator->evaluateText("s_hidden");
  EXPECT_EQ(hidden.kind(), int(ExpressionValue::Signed));
  EXPECT_EQ(hidden.toInt64(), -11);
  EXPECT_EQ(hidden.size(), 2);
  evaluator->sourceFile = QString(MORVALEN_TEST_DATA) + "/listing/listing.c";
  EXPECT_EQ(evaluator->evaluateText("s_hidden").toInt64(), -11);
  evaluator->sourceLine += 1;
  EXPECT_EQ(evaluator->evaluateText("s_hidden").size(), 4);
  evaluator->sourceFile.clear();

  // The lowest address of a line's code equals gdb's "info line".
  const int line = lineOf("/* code: sum */");
  ASSERT_GT(line, 0);
  const QString command = QString("info line listing.c:%1").arg(line);
  const QString gdb = rig::staticAnswers(elf, {command})[command];
  static const QRegularExpression starts("starts at address 0x([0-9a-f]+)");
  const auto m = starts.match(gdb);
  ASSERT_TRUE(m.hasMatch()) << gdb.toStdString();
  EXPECT_EQ(evaluator->evaluateText(QString("addressof(\"listing.c\", %1)").arg(line)).toRawBits(),
            m.captured(1).toULongLong(nullptr, 16));
}
