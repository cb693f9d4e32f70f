// Script/WScript, Threads, Build and Debug against fakes of the windows and
// the debugger that carry them out.
#include "HostObjectTestSupport.h"

#include "BuildESClass.h"
#include "BuildHostInterface.h"
#include "BuiltinScript.h"
#include "DebugEvaluatorInterface.h"
#include "DebugScriptObjectClass.h"
#include "ScriptTextSink.h"
#include "ThreadListInterface.h"
#include "ThreadsWindowScriptObjectClass.h"
#include "WScriptESClass.h"
#include "HostPlatform.h"

#include <QDir>

#include <cstdio>
#include <memory>

namespace {

class Lines : public ScriptTextSink
{
public:
  void appendLine(const QString &line) override { lines.append(line); }
  QStringList lines;
};

class ScriptObjects : public ScriptFixture
{
};

TEST_F(ScriptObjects, ScriptEchoAppendsLines)
{
  Lines console;
  BuiltinScript script(&console);
  script.defineScriptObject(context.get());
  EXPECT_EQ(run(QStringLiteral("Script.Echo('a\\nb'); WScript.Echo(''); Script.Echo(); WScript.Echo(42)")), QStringLiteral("undefined"));
  EXPECT_EQ(console.lines, QStringList({QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("undefined"),
                                        QStringLiteral("42")}));
  EXPECT_EQ(run(QStringLiteral("Script.Arguments.length + ' ' + (Script.Arguments == WScript.Arguments)")), QStringLiteral("0 true"));
  EXPECT_EQ(run(QStringLiteral("Script.Echo.length")), QStringLiteral("0"));

  // Arguments, made as an array of strings, in order.
  script.defineScriptObject(context.get(), {QStringLiteral("one"), QStringLiteral("zwei ü")});
  EXPECT_EQ(run(QStringLiteral("Script.Arguments.join('|') + ' ' + typeof Script.Arguments[0]")), QStringLiteral("one|zwei ü string"));
  EXPECT_EQ(ESValue::fromObject(script.arguments).object, property(property(ESValue::fromObject(context->globalObject), "Script"), "Arguments").object);

  // Any other method index is a bad signature.
  ESObject *object = context->newPlainObject();
  context->addMethod(object, ESMethodInfo("other", "Script.prototype.other", 0, 0, 7), context->functionPrototype, &script);
  context->putProperty(context->globalObject, internAtom(QStringLiteral("Other")), ESValue::fromObject(object));
  EXPECT_EQ(run(QStringLiteral("Other.other()")), QStringLiteral("error: Error: bad signature in BuiltinScript::call"));
}

TEST_F(ScriptObjects, WScriptEchoWritesWithoutLineEnds)
{
  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  WScriptESClass wscript(out);
  wscript.initialise(context.get());
  EXPECT_EQ(run(QStringLiteral("WScript.Echo('a'); WScript.Echo('b'); WScript.Echo('\\nGrüße ✓'); WScript.Echo()")),
            QStringLiteral("undefined"));
  std::rewind(out);
  char buffer[64] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  EXPECT_EQ(QByteArray(buffer, int(n)), QStringLiteral("ab\nGrüße ✓undefined").toUtf8());
}

// A thread list that records what reaches it.
class FakeThreadList : public ThreadListInterface
{
public:
  int rowLimit() const override { return limit; }
  void clearRows() override
  {
    rows.clear();
    log.append(QStringLiteral("clear"));
  }
  int addQueueRow(const QString &text) override
  {
    rows.append(QStringLiteral("queue ") + text);
    return int(rows.size());
  }
  int addThreadRow(int parent, const QStringList &columns, const QList<uint32_t> &values) override
  {
    QStringList numbers;
    for (uint32_t v : values)
      numbers.append(QString::number(v));
    rows.append(QStringLiteral("%1:%2:%3").arg(parent).arg(columns.join(QLatin1Char(','))).arg(numbers.join(QLatin1Char(','))));
    return int(rows.size());
  }
  void addColumn(const QString &title) override { log.append(QStringLiteral("column ") + title); }
  void setSortByNumber(const QString &title) override { log.append(QStringLiteral("sort ") + title); }

  int limit = 4;
  QStringList rows, log;
};

TEST_F(ScriptObjects, ThreadsFillTheListUpToItsLimit)
{
  FakeThreadList list;
  std::unique_ptr<ThreadsWindowScriptObjectClass> threads(defineThreadsObject(&list, context.get()));
  EXPECT_EQ(threads->window, &list);
  EXPECT_EQ(run(QStringLiteral("Threads.setColumns('Name', 'Priority'); Threads.setSortByNumber('Priority');"
                               "Threads.add('idle', 'low', 7); Threads.newqueue('ready');"
                               "Threads.add('main', '1', [1, 2, 0x1FFFFFFFF])")),
            QStringLiteral("undefined"));
  EXPECT_EQ(list.log, QStringList({QStringLiteral("column Name"), QStringLiteral("column Priority"), QStringLiteral("sort Priority")}));
  EXPECT_EQ(list.rows, QStringList({QStringLiteral("0:idle,low:7"), QStringLiteral("queue ready"), QStringLiteral("2:main,1:1,2,4294967295")}));
  EXPECT_EQ(run(QStringLiteral("Threads.add('x', 5)")), QStringLiteral("undefined"));
  EXPECT_EQ(run(QStringLiteral("Threads.add('y', 6)")), QStringLiteral("error: Error: Maximum thread number to display reached"));
  EXPECT_EQ(list.rows.size(), 4);
  // clear forgets the queue and the count.
  EXPECT_EQ(run(QStringLiteral("Threads.clear(); Threads.add(9); Threads.add('t', 'u')")), QStringLiteral("undefined"));
  EXPECT_EQ(list.rows, QStringList({QStringLiteral("0::9"), QStringLiteral("0:t:0")}));
  EXPECT_EQ(run(QStringLiteral("var n = 0; for (var k in this) if (k == 'Threads') n++; n")), QStringLiteral("0"));
}

TEST_F(ScriptObjects, ThreadScriptsLoadFromTheInstallation)
{
  QTemporaryDir install;
  ASSERT_TRUE(install.isValid());
  QDir(install.path()).mkdir(QStringLiteral("bin"));
  writeBytes(install.path() + QStringLiteral("/threads-lib.js"), "var fromInstall = 'installed';\n");
  const QString savedExecutable = executableDirectory();
  initInstallDirectories(QFile::encodeName(install.path() + QStringLiteral("/bin/program")).constData(), 1);
  FakeThreadList list;
  std::unique_ptr<ThreadsWindowScriptObjectClass> threads(defineThreadsObject(&list, context.get()));
  EXPECT_EQ(run(QStringLiteral("load('threads-lib.js'); fromInstall")), QStringLiteral("installed"));
  initInstallDirectories(QFile::encodeName(savedExecutable + QStringLiteral("/program")).constData(), 1);
}

// A build host with a "Target" group and scripted build results.
class FakeBuildHost : public BuildHostInterface
{
public:
  bool build(int kind, bool flag1, bool flag2) override
  {
    builds.append(QStringLiteral("%1%2%3@%4").arg(kind).arg(flag1 ? "t" : "f").arg(flag2 ? "t" : "f").arg(target));
    return !failOn.contains(target);
  }
  QString buildConfiguration() override { return configuration; }
  void setBuildConfiguration(const QString &name) override { configuration = name; }
  QString activeProject() override { return project; }
  void setActiveProject(const QString &name) override { project = name; }
  bool targetProcessors(QStringList &values) override
  {
    values = targets;
    return hasGroup;
  }
  bool targetProcessor(QString &value) override
  {
    value = target;
    return hasGroup;
  }
  void setTargetProcessor(const QString &value) override
  {
    target = value;
    selections.append(value);
  }

  bool hasGroup = true;
  QStringList targets{QStringLiteral("M0"), QStringLiteral("M3"), QStringLiteral("M4")};
  QString target = QStringLiteral("M3");
  QString configuration = QStringLiteral("Debug");
  QString project = QStringLiteral("blinky");
  QStringList failOn, builds, selections;
};

TEST_F(ScriptObjects, BuildReachesTheKindsOfTheProjectSystem)
{
  FakeBuildHost host;
  BuildESClass build(&host);
  build.initialise(context.get());
  const char *methods[] = {"buildSolution", "cleanSolution", "rebuildSolution", "batchBuildSolution", "batchCleanSolution",
                           "batchRebuildSolution", "buildActiveProject", "cleanActiveProject", "rebuildActiveProject",
                           "batchBuildActiveProject", "batchCleanActiveProject", "batchRebuildActiveProject"};
  const int kinds[] = {0, 2, 1, 3, 5, 4, 7, 9, 8, 10, 12, 11};
  for (int i = 0; i < 12; i++) {
    host.builds.clear();
    EXPECT_EQ(run(QStringLiteral("Build.%1()").arg(QLatin1String(methods[i]))), QStringLiteral("true")) << methods[i];
    EXPECT_EQ(host.builds, QStringList(QStringLiteral("%1tf@M3").arg(kinds[i]))) << methods[i];
  }
  host.failOn = QStringList(QStringLiteral("M3"));
  EXPECT_EQ(run(QStringLiteral("Build.buildSolution()")), QStringLiteral("false"));

  const ProgramCase cases[] = {
    {"Build.buildConfiguration()", "Debug"},
    {"Build.setBuildConfiguration('Release'); Build.buildConfiguration()", "Release"},
    {"Build.activeProject()", "blinky"},
    {"Build.setActiveProject('loader'); Build.activeProject()", "loader"},
    {"Build.listTargetProcessors().join(',')", "M0,M3,M4"},
    {"Build.targetProcessor()", "M3"},
    {"Build.setTargetProcessor('M4'); Build.targetProcessor()", "M4"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;

  host.hasGroup = false;
  EXPECT_EQ(run(QStringLiteral("typeof Build.listTargetProcessors() + typeof Build.targetProcessor()")), QStringLiteral("undefinedundefined"));
  host.builds.clear();
  EXPECT_EQ(run(QStringLiteral("Build.buildActiveProjectAllTargets()")), QStringLiteral("false"));
  EXPECT_TRUE(host.builds.isEmpty());
}

TEST_F(ScriptObjects, BuildAllTargetsStopsAtTheFirstFailureAndReselects)
{
  FakeBuildHost host;
  BuildESClass build(&host);
  build.initialise(context.get());
  EXPECT_EQ(run(QStringLiteral("Build.buildActiveProjectAllTargets()")), QStringLiteral("true"));
  EXPECT_EQ(host.builds, QStringList({QStringLiteral("7tf@M0"), QStringLiteral("7tf@M3"), QStringLiteral("7tf@M4")}));
  EXPECT_EQ(host.target, QStringLiteral("M3"));

  host.builds.clear();
  host.selections.clear();
  host.failOn = QStringList(QStringLiteral("M3"));
  EXPECT_EQ(run(QStringLiteral("Build.buildActiveProjectAllTargets()")), QStringLiteral("false"));
  EXPECT_EQ(host.builds, QStringList({QStringLiteral("7tf@M0"), QStringLiteral("7tf@M3")}));
  EXPECT_EQ(host.selections, QStringList({QStringLiteral("M0"), QStringLiteral("M3"), QStringLiteral("M3")}));

  // Without a host nothing builds and nothing is known.
  BuildESClass alone;
  alone.initialise(context.get());
  EXPECT_EQ(run(QStringLiteral("Build.buildSolution() + ' ' + Build.buildActiveProjectAllTargets() + ' ' + typeof Build.activeProject()")),
            QStringLiteral("false false undefined"));
}

// A debugger stopped in some frames that knows a few expressions.
class FakeEvaluator : public DebugEvaluatorInterface
{
public:
  bool hasDebugger() override { return present; }
  int frameCount() override { return frames; }
  bool evaluate(int frame, const QString &expression, ESContext *, std::vector<ESValue> &values) override
  {
    asked.append(QStringLiteral("%1:%2").arg(frame).arg(expression));
    if (expression == QLatin1String("counter"))
      values.push_back(ESValue::fromNumber(42));
    else if (expression == QLatin1String("pair")) {
      values.push_back(ESValue::fromText(QStringLiteral("first")));
      values.push_back(ESValue::fromText(QStringLiteral("second")));
    } else if (expression == QLatin1String("nothing"))
      return true;
    else
      return false;
    return true;
  }
  bool present = true;
  int frames = 3;
  QStringList asked;
};

TEST_F(ScriptObjects, DebugEvaluatesInTheInnermostFrame)
{
  FakeEvaluator evaluator;
  DebugScriptObjectClass debug(&evaluator);
  context->defineDebugObject(&debug);
  const ProgramCase cases[] = {
    {"Debug.evaluate('counter')", "42"},
    {"Debug.evaluate('pair')", "first"},
    {"typeof Debug.evaluate('nothing')", "undefined"},
    {"typeof Debug.evaluate('1 +* 2')", "undefined"},
    {"Debug.go()", "error: Error: Not supported"},
    {"Debug.breakexpr('main')", "error: Error: Not supported"},
    {"Debug.echo('x')", "error: Error: Not supported"},
    {"Debug.evaluate.length + ' ' + Debug.print.length", "1 1"},
    {"var n = 0; for (var k in this) if (k == 'Debug') n++; n", "0"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
  EXPECT_EQ(evaluator.asked, QStringList({QStringLiteral("0:counter"), QStringLiteral("0:pair"), QStringLiteral("0:nothing"),
                                          QStringLiteral("0:1 +* 2")}));

  // A running program (no frames), no program, no debugger at all.
  evaluator.asked.clear();
  evaluator.frames = 0;
  EXPECT_EQ(run(QStringLiteral("typeof Debug.evaluate('counter')")), QStringLiteral("undefined"));
  evaluator.frames = 2;
  evaluator.present = false;
  EXPECT_EQ(run(QStringLiteral("typeof Debug.evaluate('counter')")), QStringLiteral("undefined"));
  EXPECT_TRUE(evaluator.asked.isEmpty());
  debug.setEvaluator(nullptr);
  EXPECT_EQ(run(QStringLiteral("typeof Debug.evaluate('counter')")), QStringLiteral("undefined"));
}

// The command-line loader gives Debug its own class, which sees every index.
TEST_F(ScriptObjects, DebugObjectCallsTheGivenClass)
{
  class Recorder : public ESClass
  {
  public:
    Recorder() : ESClass("Loader") {}
    void call(ESContext *, ESObject *function, ESObject *, int argc, ESValue *args) override
    {
      calls.append(QStringLiteral("%1/%2").arg(function->methodIndex).arg(argc));
      args[0] = ESValue::fromNumber(function->methodIndex);
    }
    QStringList calls;
  } recorder;
  context->defineDebugObject(&recorder);
  EXPECT_EQ(run(QStringLiteral("Debug.go() + Debug.stepout() + Debug.breakline('f', 2, true) + Debug.echo()")),
            QStringLiteral("54"));
  EXPECT_EQ(recorder.calls, QStringList({QStringLiteral("10/0"), QStringLiteral("11/0"), QStringLiteral("1/3"), QStringLiteral("32/1")}));
}

} // namespace
