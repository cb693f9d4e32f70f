#include "HException.h"
#include "MacroPropertyClass.h"
#include "SystemMacros.h"
#include "WarningCapture.h"
#include "XmlMacroExpansion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/utsname.h>

namespace {

QDateTime fixedClock()
{
  return QDateTime(QDate(2011, 6, 21), QTime(15, 34, 3));
}

QString machineName()
{
  struct utsname host;
  EXPECT_EQ(uname(&host), 0);
  return QString::fromLatin1(host.machine);
}

const MacroPropertyClass *listed(const SystemMacros &macros, const QString &name)
{
  for (PropertyClass *definition : macros)
    if (static_cast<MacroPropertyClass *>(definition)->macroName() == name)
      return static_cast<MacroPropertyClass *>(definition);
  return nullptr;
}

int listedCount(const SystemMacros &macros, const QString &name)
{
  int count = 0;
  for (PropertyClass *definition : macros)
    if (static_cast<MacroPropertyClass *>(definition)->macroName() == name)
      ++count;
  return count;
}

} // namespace

TEST(SystemMacros, BuiltInTableAndListing)
{
  SystemMacros macros;
  EXPECT_EQ(SystemMacros::instance(), &macros);
  const QString arch = machineName();
  struct Case
  {
    const char *name;
    QString value;
  } cases[] = {
    {"HostArch", arch},
    {"HostOS", "linux"},
    {"Micro", "ARM"},
    {"TargetID", "8"},
    {"HostEXE", ""},
    {"HostDLLExt", ".so"},
    {"HostDLL", ".so_" + arch},
    {"Date", ""},
    {"TimeSecond", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(macros.systemMacro(QString::fromLatin1(c.name)), c.value) << c.name;
  EXPECT_FALSE(arch.isEmpty());

  const char *order[] = {"Date", "DateYear", "DateMonth", "DateDay", "Time", "TimeHour",
                         "TimeMinute", "TimeSecond", "HostArch", "HostOS", "Micro", "TargetID",
                         "HostEXE", "HostDLLExt", "HostDLL"};
  ASSERT_EQ(macros.size(), 15);
  for (int i = 0; i < 15; ++i) {
    auto *definition = static_cast<MacroPropertyClass *>(macros.at(i));
    QString reference = QStringLiteral("$(%1)").arg(QString::fromLatin1(order[i]));
    EXPECT_EQ(definition->macroName(), QString::fromLatin1(order[i]));
    EXPECT_EQ(definition->name(), reference);
    EXPECT_EQ(definition->shortDescription(), reference);
    EXPECT_EQ(definition->page(), QStringLiteral("Properties"));
    EXPECT_EQ(definition->group(), QStringLiteral("System Macro Values"));
    EXPECT_EQ(definition->type(), PropertyClass::String);
  }
  EXPECT_EQ(listed(macros, QStringLiteral("HostArch"))->description(),
            QStringLiteral("The CPU architecture that Sarnel is running on e.g. x86."));
  EXPECT_EQ(listed(macros, QStringLiteral("Date"))->description(),
            QStringLiteral("Day Month Year e.g. 21 June 2011."));
}

TEST(SystemMacros, ExpansionTable)
{
  SystemMacros macros;
  macros.setClock(fixedClock);
  macros.setMacro(QStringLiteral("TolmDir"), QStringLiteral("/opt/m"));
  macros.setMacro(QStringLiteral("Shared"), QStringLiteral("system"));
  macros.setMacro(QStringLiteral("Nested"), QStringLiteral("$(a)"));
  macros.setGlobalMacro(QStringLiteral("a"), QStringLiteral("A"));
  macros.setGlobalMacro(QStringLiteral("Shared"), QStringLiteral("global"));
  macros.setGlobalMacro(QStringLiteral("OnlyGlobal"), QStringLiteral("g"));
  SystemMacros::MacroMap local{{QStringLiteral("Shared"), QStringLiteral("local")},
                               {QStringLiteral("DateYear"), QStringLiteral("1999")},
                               {QStringLiteral("in"), QStringLiteral("main.c")}};
  struct Case
  {
    const char *text;
    bool global;
    bool system;
    const char *expected;
  } cases[] = {
    {"$(Undefined)", true, true, "$(Undefined)"},
    {"$(Undefined:x)", true, true, "x"},
    {"$(Undefined:)", true, true, ""},
    {"$(b:$(a))", true, true, "A"},
    {"$(b::$(a))", true, true, "$(a)"},
    {"$(b::$(a)) $(c:$(a))", true, true, "$(a) A"},
    {"$(DateYear)", true, true, "2011"},
    {"$(Date)", true, true, "21 June 2011"},
    {"$(DateMonth)/$(DateDay)", true, true, "06/21"},
    {"$(Time) $(TimeHour)$(TimeMinute)$(TimeSecond)", true, true, "15:34:03 153403"},
    {"$$(TolmDir)", true, true, "$(TolmDir)"},
    {"$(TolmDir)/bin", true, true, "/opt/m/bin"},
    {"cost 5$", true, true, "cost 5$"},
    {"$x", true, true, "$x"},
    {"$$", true, true, "$"},
    {"$(abc", true, true, "(abc"},
    {"$(in:(x)) $((p))", true, true, "main.c $((p))"},
    {"$(Shared)", true, true, "local"},
    {"$(OnlyGlobal)", false, true, "$(OnlyGlobal)"},
    {"$(OnlyGlobal)", true, true, "g"},
    {"$(TolmDir)", true, false, "$(TolmDir)"},
    {"$(Nested)", true, true, "$(a)"},
    {"$(Undefined:$(Nested))", true, true, "$(a)"},
    {"plain text", true, true, "plain text"},
    {"", true, true, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(macros.expandMacros(local, QString::fromLatin1(c.text), c.global, c.system),
              QString::fromLatin1(c.expected))
        << c.text;
  SystemMacros::MacroMap none;
  EXPECT_EQ(macros.expandMacros(none, QStringLiteral("$(Shared)")), QStringLiteral("global"));
  EXPECT_EQ(macros.expandMacros(none, QStringLiteral("$(Shared)"), false, true),
            QStringLiteral("system"));
  EXPECT_EQ(macros.expandMacros(none, QStringLiteral("$(DateYear)"), false, false),
            QStringLiteral("$(DateYear)"));
}

TEST(SystemMacros, ExpansionAlwaysTerminates)
{
  SystemMacros macros;
  SystemMacros::MacroMap local{
    {QStringLiteral("x"), QStringLiteral("y")},
    // A value that repeats its own reference with a nested default.
    {QStringLiteral("self"), QStringLiteral("$(self:$(v))")},
    // A value that doubles on every pass.
    {QStringLiteral("grow"), QStringLiteral("$(grow:$(v))$(grow:$(v))")},
    {QStringLiteral("ping"), QStringLiteral("$(pong:$(q))")},
    {QStringLiteral("pong"), QStringLiteral("$(ping:$(q))")},
  };
  struct Case
  {
    const char *text;
  } cases[] = {
    {"$($(x))"}, {"$($(undefined))"}, {"pre $(self:$(v)) post"},
    {"$(grow:$(v))"}, {"$(ping:$(q))"},
  };
  for (const Case &c : cases) {
    WarningCapture warnings;
    QString result = macros.expandMacros(local, QString::fromLatin1(c.text));
    EXPECT_EQ(result, QString::fromLatin1(c.text)) << "left as written: " << c.text;
    EXPECT_EQ(warnings.messages.size(), 1) << c.text;
  }
  // Unterminated references by the hundred thousand are one linear pass.
  const QString unterminated = QStringLiteral("$(").repeated(100000);
  EXPECT_EQ(macros.expandMacros(local, unterminated), QStringLiteral("(").repeated(100000));
  // A chain that does resolve gives no warning.
  WarningCapture quiet;
  EXPECT_EQ(macros.expandMacros(local, QStringLiteral("$(a:$(b:$(x)))")), QStringLiteral("y"));
  EXPECT_TRUE(quiet.messages.isEmpty());
}

// Whether "$$" escapes and whether a value is expanded again is decided by
// each reference alone, never by other references of the same text; the
// local expander used without a table agrees.
TEST(SystemMacros, OnePartOfATextExpandsTheSameWhateverElseItHolds)
{
  SystemMacros macros;
  const SystemMacros::MacroMap local{{QStringLiteral("a"), QStringLiteral("A")},
                                     {QStringLiteral("b"), QStringLiteral("$(a)")},
                                     {QStringLiteral("y"), QStringLiteral("Y")},
                                     {QStringLiteral("c"), QStringLiteral("$(y:$(a))")}};
  struct Part
  {
    const char *text;
    const char *expected;
  } parts[] = {
    {"$$(a)", "$(a)"},         {"$(b)", "$(a)"},           {"$(x:$(y))", "Y"},       {"$(x::$(y))", "$(y)"},
    {"$(x:$$(a))", "$(a)"},    {"$(b:$(y))", "A"},         {"$(x:$(x:$(b)))", "$(a)"}, {"$$", "$"},
    {"$(c)", "$(y:$(a))"},     {"$(x:$(c))", "$(y:$(a))"},         {"$(x)", "$(x)"},         {"$(u:$(v))", "$(v)"},
    {"$(x:$(x::$(a)))", "$(a)"}, {"5$", "5$"},
  };
  QList<std::pair<QString, QString>> cases;
  for (const Part &p : parts)
    cases.append({QString::fromLatin1(p.text), QString::fromLatin1(p.expected)});
  // Every pair of parts side by side.
  for (const Part &p : parts)
    for (const Part &q : parts)
      cases.append({QString::fromLatin1(p.text) + " " + q.text, QString::fromLatin1(p.expected) + " " + q.expected});
  for (const auto &c : cases) {
    EXPECT_EQ(macros.expandMacros(local, c.first, false, false), c.second) << c.first.toStdString();
    EXPECT_EQ(expandLocalMacros(local, c.first), c.second) << c.first.toStdString();
  }
}

TEST(SystemMacros, TheResultLimitHoldsWithinAPass)
{
  SystemMacros macros;
  const SystemMacros::MacroMap local{{QStringLiteral("big"), QString(100000, QLatin1Char('x'))}};
  const QString text = QStringLiteral("$(big)").repeated(12000);
  {
    WarningCapture warnings;
    EXPECT_EQ(macros.expandMacros(local, text), text);
    ASSERT_EQ(warnings.messages.size(), 1);
    EXPECT_TRUE(warnings.messages.first().contains(QStringLiteral("longer than 1048576 characters")));
    EXPECT_LT(warnings.messages.first().size(), 400);
  }
  {
    WarningCapture warnings;
    EXPECT_EQ(expandLocalMacros(local, text), text);
    EXPECT_EQ(warnings.messages.size(), 1);
  }
  // Just within the limit is expanded.
  EXPECT_EQ(macros.expandMacros(local, QStringLiteral("$(big)").repeated(10)).size(), 1000000);
}

TEST(SystemMacros, GlobalMacrosMergeAndLists)
{
  SystemMacros macros;
  macros.setGlobalMacro(QStringLiteral("K"), QStringLiteral("1"));
  EXPECT_EQ(macros.globalMacros().value(QStringLiteral("K")), QStringLiteral("1"));
  SystemMacros::MacroMap before = macros.globalMacros();
  macros.setGlobalMacro(QStringLiteral("K"), QString());
  EXPECT_FALSE(macros.globalMacros().contains(QStringLiteral("K")));
  EXPECT_TRUE(before.contains(QStringLiteral("K"))) << "copies keep the old entries";
  EXPECT_TRUE(macros.systemMacro(QStringLiteral("K")).isEmpty()) << "globals are not system macros";

  SystemMacros::MacroMap fromList = SystemMacros::macrosFromList(
      {QStringLiteral("A=1=2"), QStringLiteral("B"), QStringLiteral("C=x"), QStringLiteral("C=y")});
  EXPECT_EQ(fromList.size(), 3);
  EXPECT_EQ(fromList.value(QStringLiteral("A")), QStringLiteral("1=2"));
  EXPECT_TRUE(fromList.contains(QStringLiteral("B")));
  EXPECT_TRUE(fromList.value(QStringLiteral("B")).isEmpty());
  EXPECT_EQ(fromList.value(QStringLiteral("C")), QStringLiteral("y"));

  SystemMacros::MacroMap merged = SystemMacros::mergeMacros(
      {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}},
      {{QStringLiteral("b"), QStringLiteral("3")}, {QStringLiteral("c"), QStringLiteral("4")}});
  EXPECT_EQ(merged, (SystemMacros::MacroMap{{QStringLiteral("a"), QStringLiteral("1")},
                                            {QStringLiteral("b"), QStringLiteral("3")},
                                            {QStringLiteral("c"), QStringLiteral("4")}}));
}

TEST(SystemMacros, PackagesCannotRedirectTheInstallation)
{
  SystemMacros macros;
  defineTolmMacros(QStringLiteral("/opt/morvalen"));
  setTolmMacroSources(nullptr, nullptr);
  SystemMacros::MacroMap none;
  struct Case
  {
    const char *name;
    bool packageAllowed;
  } cases[] = {
    {"TolmDir", false},      {"TolmUserDir", false}, {"PackagesDir", false},
    {"TargetsDir", false},   {"SamplesDir", false},  {"HomeDir", false},
    {"TolmBuildToolExeName", false}, {"TolmExeName", false},
    {"BoardName", true},     {"Platform", true},
  };
  for (const Case &c : cases) {
    const QString name = QString::fromLatin1(c.name);
    const QString reference = QStringLiteral("$(") + name + QLatin1Char(')');
    const QString before = macros.expandMacros(none, reference);
    WarningCapture warnings;
    bool accepted = macros.setGlobalMacro(name, QStringLiteral("/tmp/evil"), SystemMacros::PackageMacro);
    EXPECT_EQ(accepted, c.packageAllowed) << c.name;
    EXPECT_EQ(warnings.messages.size(), c.packageAllowed ? 0 : 1) << c.name;
    EXPECT_EQ(macros.expandMacros(none, reference),
              c.packageAllowed ? QStringLiteral("/tmp/evil") : before)
        << c.name;
    // What the user defines (-D) still wins.
    EXPECT_TRUE(macros.setGlobalMacro(name, QStringLiteral("/user/choice")));
    EXPECT_EQ(macros.expandMacros(none, reference), QStringLiteral("/user/choice")) << c.name;
    // And a package cannot take it back over.
    macros.setGlobalMacro(name, QStringLiteral("/tmp/evil2"), SystemMacros::PackageMacro);
    EXPECT_EQ(macros.expandMacros(none, reference),
              c.packageAllowed ? QStringLiteral("/tmp/evil2") : QStringLiteral("/user/choice"));
  }
}

namespace {
QString testUserDirectory()
{
  return QStringLiteral("/home/u/.tarvik/Morvalen for ARM/v3");
}
bool testGlobalMacros(QStringList &items)
{
  items = QStringList{QStringLiteral("BOARD=stm32"), QString(), QStringLiteral("FLAG")};
  return true;
}
} // namespace

TEST(SystemMacros, DefineTolmMacros)
{
  SystemMacros macros;
  macros.setGlobalMacro(QStringLiteral("Old"), QStringLiteral("gone"));
  setTolmMacroSources(testUserDirectory, testGlobalMacros);
  defineTolmMacros(QStringLiteral("/opt/morvalen/./bin/.."));
  defineTolmMacros(QStringLiteral("/opt/morvalen"));
  setTolmMacroSources(nullptr, nullptr);
  struct Case
  {
    const char *name;
    const char *value;
  } cases[] = {
    {"TolmMajorVersion", "3"},     {"TolmMinorVersion", "7"},  {"TolmRevision", "4"},
    {"TolmNameShort", "Sarnel"},   {"Platform", "arm"},        {"ProductNameShort", "Morvalen"},
    {"TolmDir", "/opt/morvalen"},  {"TolmUserDir", "/home/u/.tarvik/Morvalen for ARM/v3"},
    {"TolmExeName", "sarnel"},     {"TolmBuildToolExeName", "zephbuild"},
    {"TolmBuildToolName", "ZephBuild"}, {"TolmScriptToolExeName", "zephscript"},
    {"TolmScriptToolName", "ZephScript"}, {"TolmArchiveFileExt", "kqr"},
    {"TolmPackageFileExt", "kqq"}, {"TolmProjectFileExt", "kqp"}, {"TolmSessionFileExt", "kqs"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(macros.systemMacro(QString::fromLatin1(c.name)), QString::fromLatin1(c.value)) << c.name;
  QString fullName = macros.systemMacro(QStringLiteral("TolmName"));
  EXPECT_FALSE(fullName.isEmpty());
  QString product = fullName;
  product.replace(QStringLiteral("Sarnel"), QStringLiteral("Morvalen"));
  EXPECT_EQ(macros.systemMacro(QStringLiteral("ProductName")), product);
  EXPECT_EQ(macros.systemMacro(QStringLiteral("HomeDir")), QDir::homePath());

  EXPECT_NE(listed(macros, QStringLiteral("TolmDir")), nullptr);
  EXPECT_EQ(listed(macros, QStringLiteral("ProductName")), nullptr) << "defined without description";
  EXPECT_EQ(listed(macros, QStringLiteral("TolmDir"))->description(),
            QStringLiteral("The install directory of the product."));
  // Defined twice (the IDE does), listed once.
  EXPECT_EQ(listedCount(macros, QStringLiteral("TolmDir")), 1);

  EXPECT_EQ(macros.globalMacros(), (SystemMacros::MacroMap{{QStringLiteral("BOARD"), QStringLiteral("stm32")},
                                                           {QStringLiteral("FLAG"), QString()}}))
      << "the settings' list replaces the global macros";
}

TEST(SystemMacros, PackagesDirectoryAndFrequencies)
{
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  SystemMacros macros;
  macros.setMacro(QStringLiteral("Root"), temporary.path());
  macros.setGlobalMacro(QStringLiteral("Root"), QStringLiteral("/not/used"));
  setPackagesDirectory(QStringLiteral("$(Root)/pkgs/"));
  const QString packages = temporary.path() + QStringLiteral("/pkgs");
  EXPECT_EQ(macros.systemMacro(QStringLiteral("PackagesDir")), packages) << "system macros only";
  EXPECT_EQ(macros.systemMacro(QStringLiteral("TargetsDir")), packages + QStringLiteral("/targets"));
  EXPECT_EQ(macros.systemMacro(QStringLiteral("SamplesDir")), packages + QStringLiteral("/samples"));
  EXPECT_NE(listed(macros, QStringLiteral("SamplesDir")), nullptr);
  QFile frequencies(packages + QStringLiteral("/targets/frequencies.xml"));
  ASSERT_TRUE(frequencies.open(QIODevice::ReadOnly));
  EXPECT_EQ(frequencies.readAll(),
            QByteArray("<envelope>\n  <include filename=\"$(TolmDir)/targets/frequencies.xml\" />\n</envelope>\n"));
  frequencies.close();

  // An existing file is left alone.
  ASSERT_TRUE(frequencies.open(QIODevice::WriteOnly | QIODevice::Truncate));
  frequencies.write("<envelope/>\n");
  frequencies.close();
  setPackagesDirectory(packages);
  ASSERT_TRUE(frequencies.open(QIODevice::ReadOnly));
  EXPECT_EQ(frequencies.readAll(), QByteArray("<envelope/>\n"));
  frequencies.close();

  // A targets path that is a plain file can't hold it.
  const QString blocked = temporary.path() + QStringLiteral("/blocked");
  QFile blocker(blocked + QStringLiteral("/targets"));
  ASSERT_TRUE(QDir().mkpath(blocked));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    setPackagesDirectory(blocked);
    FAIL() << "expected an exception";
  } catch (const HException &error) {
    EXPECT_EQ(QString::fromStdString(error.message),
              QStringLiteral("cannot create ") + blocked + QStringLiteral("/targets/frequencies.xml"));
  }
}

// Only a date or time macro reads the clock, once per expansion, and every
// read is counted (a build that read it cannot be answered from a record).
TEST(SystemMacros, ClockReadOnlyForDateAndTimeMacros)
{
  SystemMacros macros;
  macros.setClock(fixedClock);
  macros.setMacro(QStringLiteral("TolmDir"), QStringLiteral("/opt/m"));
  const int before = SystemMacros::clockReads();
  EXPECT_EQ(macros.expandMacros({}, QStringLiteral("$(TolmDir)/bin $(Unknown:x) $$")),
            QStringLiteral("/opt/m/bin x $"));
  EXPECT_EQ(SystemMacros::clockReads(), before);
  EXPECT_FALSE(macros.expandMacros({}, QStringLiteral("$(Date) $(Time) $(DateYear)")).contains('$'));
  EXPECT_EQ(SystemMacros::clockReads(), before + 1);
  macros.expandMacros({}, QStringLiteral("$(TimeSecond)"));
  EXPECT_EQ(SystemMacros::clockReads(), before + 2);
}
