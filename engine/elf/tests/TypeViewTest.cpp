#include "EvaluatorTestSupport.h"

#include "XMLDocument.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace evaltest;

namespace
{
QString viewDirectory()
{
  return QString(MORVALEN_TEST_DATA) + "/views";
}

// The C++ library of the Cortex-M3 multilib, linked in by path.
QString libraryPath()
{
  QProcess p;
  p.start(QStandardPaths::findExecutable("arm-none-eabi-g++"),
          {"-mcpu=cortex-m3", "-mthumb", "-print-file-name=libstdc++.a"});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString stopLine(const QString &name = "views")
{
  QFile f(viewDirectory() + "/views.cpp");
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains("/* stop: " + name + " */"))
      return QString("views.cpp:%1").arg(i + 1);
  return QString();
}

QStringList valuesOf(const Recorder &r)
{
  QStringList list;
  for (const Item &leaf : r.leaves())
    list << leaf.value.toText(10);
  return list;
}

class TypeViews : public testing::TestWithParam<const char *>
{
};
}

// The C++ library's string, vector, list and map, listed through the view
// file, show the values the program stored; Expr, Type and unknown views
// and a typedef of a container behave as their definitions say.
TEST_P(TypeViews, ContainersListTheStoredValues)
{
  if (!rig::referenceToolsPresent())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch missing";
  const QString library = libraryPath();
  ASSERT_TRUE(QFile::exists(library)) << library.toStdString();
  const QString elf = rig::buildProgram(QString("views-") + GetParam(), {viewDirectory() + "/views.cpp", library},
                                        QString(GetParam()).split(' '));
  ASSERT_FALSE(elf.isEmpty());
  rig::Options options;
  options.breakpoints = {stopLine(), stopLine("member")};
  const QStringList memberExpressions = {"count", "by", "offset_by", "instances", "this->count",
                                         "counter::instances", "count + offset_by * 2"};
  for (const QString &e : memberExpressions)
    options.perStop[stopLine("member")] << "print " + e;
  options.perStop[stopLine("member")] << "print *this";
  const rig::Run run = rig::runReference(elf, options);
  ASSERT_EQ(run.stops.size(), 2u) << run.setup.join('\n').toStdString();
  {
    // Inside a member function, bare member names (the class's and its
    // base's) resolve through "this", a static member through the class.
    const rig::Stop *member = run.stopAt(stopLine("member"));
    ASSERT_NE(member, nullptr);
    rig::ReferenceState memberState(elf, *member, run.ramStart);
    StateEvaluator memberEvaluator(memberState);
    for (const QString &e : memberExpressions) {
      QString why;
      try {
        EXPECT_TRUE(sameValue(memberEvaluator.evaluateText(e), false, member->answer("print " + e), why))
            << e.toStdString() << ": " << why.toStdString();
      } catch (ParserException &x) {
        ADD_FAILURE() << e.toStdString() << ": " << x.message().toStdString();
      }
    }
    Recorder self;
    VarInfo *v = memberEvaluator.variableOf("this");
    ASSERT_NE(v, nullptr);
    self.pointerAnswer = VariableListBuilder::ShowPointee;
    memberEvaluator.listVariable("this", "this", v, &self);
    QStringList expressions;
    for (const Item &leaf : self.leaves())
      expressions << leaf.expression + "=" + leaf.value.toText(10);
    EXPECT_TRUE(expressions.contains("this->count=42")) << expressions.join(' ').toStdString();
    EXPECT_TRUE(expressions.contains("this->offset_by=1")) << expressions.join(' ').toStdString();
    EXPECT_TRUE(expressions.contains("counter::instances=2")) << expressions.join(' ').toStdString();
    EXPECT_TRUE(member->answer("print *this").contains("count = 42")) << member->answer("print *this").toStdString();
  }
  const rig::Stop *views = run.stopAt(stopLine());
  ASSERT_NE(views, nullptr);
  rig::ReferenceState state(elf, *views, run.ramStart);
  StateEvaluator evaluator(state);
  XMLDocument document;
  ASSERT_TRUE(document.load((viewDirectory() + "/views.xml").toUtf8().constData()));
  evaluator.views = dynamic_cast<XMLElement *>(document.root);
  ASSERT_NE(evaluator.views, nullptr);

  auto list = [&](const QString &name, Recorder &r) {
    VarInfo *v = nullptr;
    try {
      v = evaluator.variableOf(name);
    } catch (ParserException &e) {
      FAIL() << name.toStdString() << ": " << e.message().toStdString();
    }
    ASSERT_NE(v, nullptr) << name.toStdString();
    evaluator.listVariable(name, name, v, &r);
    ASSERT_FALSE(r.items.empty()) << name.toStdString();
  };
  {
    Recorder r;
    list("name", r);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].value.text(), "\"morvalen\"");
    EXPECT_EQ(r.items[0].type, "char *");
    Recorder e;
    list("empty", e);
    ASSERT_EQ(e.items.size(), 1u);
    EXPECT_EQ(e.items[0].value.text(), "\"\"");
  }
  {
    Recorder r;
    list("numbers", r);
    ASSERT_EQ(r.items.front().kind, Item::Array);
    EXPECT_EQ(r.items.front().value.text(), "<vector>");
    EXPECT_EQ(valuesOf(r), QStringList({"3", "1", "4", "1", "5"}));
    EXPECT_EQ(r.leaves().at(2).name, "2");
    Recorder none;
    list("none", none);
    EXPECT_TRUE(none.leaves().empty());
    EXPECT_EQ(none.items.size(), 2u);
  }
  {
    Recorder r;
    list("items", r);
    EXPECT_EQ(r.items.front().value.text(), "<list>");
    EXPECT_EQ(valuesOf(r), QStringList({"10", "20", "30"}));
  }
  {
    // Keys in order, each with its value.
    Recorder r;
    list("squares", r);
    EXPECT_EQ(r.items.front().value.text(), "<map>");
    EXPECT_EQ(valuesOf(r), QStringList({"1", "25", "2", "9", "3", "1", "5", "16", "6", "4"}));
  }
  {
    // A typedef of a container uses the container's view, and the variable
    // takes the container's type.
    Recorder r;
    list("more", r);
    VarInfo *v = evaluator.variables().empty() ? nullptr : evaluator.variableOf("more");
    ASSERT_NE(v, nullptr);
    Recorder again;
    evaluator.listVariable("more", "more", v, &again);
    EXPECT_EQ(valuesOf(r), QStringList({"7", "8"}));
    EXPECT_TRUE(evaluator.typeName(v->typeEntry()).startsWith("std::vector<int")) << evaluator.typeName(v->typeEntry()).toStdString();
  }
  {
    Recorder r;
    list("warm", r);
    EXPECT_EQ(valuesOf(r), QStringList({"21"}));
    Recorder raw;
    list("raw", raw);
    EXPECT_EQ(valuesOf(raw), QStringList({"1", "2"})) << valuesOf(raw).join(",").toStdString();
    ASSERT_EQ(raw.leaves().size(), 2u);
    EXPECT_EQ(raw.leaves()[1].expression, "raw.second");
    // An element of a kind no view has: the default listing.
    Recorder kept;
    list("kept", kept);
    EXPECT_EQ(valuesOf(kept), QStringList({"9"}));
    EXPECT_EQ(kept.leaves()[0].expression, "kept.kept");
  }
}

INSTANTIATE_TEST_SUITE_P(Optimisations, TypeViews, testing::Values("-O0 -g", "-O2 -gdwarf-4"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param[2] == '0' ? "o0" : "o2");
                         });
