// Every host object's method table: names, full names, lengths, indexes and
// help texts, and the hidden global binding.
#include "HostObjectTestSupport.h"

#include "BinaryFileESClass.h"
#include "BuildESClass.h"
#include "BuiltinScript.h"
#include "DebugScriptObjectClass.h"
#include "ESQObject.h"
#include "MVSysESClass.h"
#include "ThreadsWindowScriptObjectClass.h"
#include "WScriptESClass.h"

#include <memory>

namespace {

const QString tables = QStringLiteral(MORVALEN_TEST_DATA "/method-tables.txt");

class HostObjectTables : public ScriptFixture
{
};

TEST_F(HostObjectTables, EachObjectHasExactlyItsMethods)
{
  MVSysESClass mvsys;
  BuildESClass build;
  BinaryFileESClass binaryFile;
  WScriptESClass wscript;
  ESQObject qobject;
  DebugScriptObjectClass debug;
  ESContext *c = context.get();
  mvsys.initialise(c);
  build.initialise(c);
  binaryFile.initialise(c);
  wscript.initialise(c);
  qobject.initialise(c);
  c->defineDebugObject(&debug);
  std::unique_ptr<ThreadsWindowScriptObjectClass> threads(defineThreadsObject(nullptr, c));
  const char *names[] = {"MVSys", "Build", "BinaryFile", "WScript", "QObject", "Debug", "Threads"};
  for (const char *name : names)
    expectMethodTable(c, name, expectedMethods(tables, QString::fromLatin1(name)));

  // None of them is seen by enumerating the global object.
  const QString seen = run(QStringLiteral("var s = ' '; for (var k in this) s += k + ' '; s"));
  for (const char *name : names)
    EXPECT_FALSE(seen.contains(QLatin1Char(' ') + QString::fromLatin1(name) + QLatin1Char(' '))) << name;
}

TEST_F(HostObjectTables, ScriptAndWScriptAreOneObjectInTheIde)
{
  BuiltinScript script;
  ESContext *c = context.get();
  script.defineScriptObject(c);
  // "Arguments" is the object's one further property.
  expectMethodTable(c, "Script", expectedMethods(tables, QStringLiteral("Script")), 1);
  expectMethodTable(c, "WScript", expectedMethods(tables, QStringLiteral("Script")), 1);
  EXPECT_EQ(run(QStringLiteral("Script == WScript && typeof Script.Echo")), QStringLiteral("function"));
}

TEST_F(HostObjectTables, DebugLeavesIndexesTwoAndThirteenUnused)
{
  QList<int> indexes;
  for (const ExpectedMethod &m : expectedMethods(tables, QStringLiteral("Debug")))
    indexes.append(m.index);
  std::sort(indexes.begin(), indexes.end());
  QList<int> expected;
  for (int i = 0; i <= 32; i++)
    if (i != 2 && i != 13)
      expected.append(i);
  EXPECT_EQ(indexes, expected);
}

} // namespace
