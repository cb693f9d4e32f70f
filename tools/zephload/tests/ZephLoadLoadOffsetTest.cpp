// The installed zephload loading a program at an offset from where it was
// linked (the project's Load Offset, its symbol limit, and external debug
// symbols at a load address): the moved program behaves as the one linked
// at the moved address, the debugger shows the moved addresses, symbols at
// or above the limit stay, and bad settings fail with their own messages.
#include "ZephLoadProgramSupport.h"

#include <QRegularExpression>

using namespace zephloadtest;

namespace {

// Builds one test program at two link addresses, then runs it on the simulator under different
// project configurations and compares the output, exit status and printed addresses. Expected
// addresses come from nm on the built ELF files, so no address is fixed in the tests. The tests
// share one temporary directory, created and filled on first use and kept until the process ends.
// The fixture checks that this setup worked before a test body runs, and its helpers start the
// tools in that directory, which is why file names can be relative.
struct MovedSolution
{
  QTemporaryDir directory;
  QString error;
  QString dir() const { return directory.path(); }
  // The same directory that buildTestSolution gives zephbuild, so the build and the later runs
  // share one set of user data.
  QString user() const { return directory.path() + QStringLiteral("/user"); }
};

// The solution's "Linked" (at 0, relocations kept) and "There" (at 0x10000)
// builds, and an S-record image of "There"; built once per test process.
MovedSolution &movedSolution()
{
  static MovedSolution built;
  // Set before the build starts, so a failed build is not tried again: later callers get the
  // stored error at once.
  static bool tried = false;
  if (tried)
    return built;
  tried = true;
  for (const char *configuration : {"Linked", "There"}) {
    // The second pass finds the sources already there. QFile::copy does not overwrite, so it
    // leaves them alone and only the build differs.
    built.error = buildTestSolution(QStringLiteral(MORVALEN_TEST_DATA "/moved"),
                                    {QStringLiteral("moved.kqp"), QStringLiteral("main.c"), QStringLiteral("startup.c"),
                                     QStringLiteral("moved.ld")},
                                    QStringLiteral("moved.kqp"), built.dir(), QLatin1String(configuration));
    if (!built.error.isEmpty())
      return built;
  }
  const ProgramRun srec = runProgram(QStringLiteral("arm-none-eabi-objcopy"),
                                     {QStringLiteral("-O"), QStringLiteral("srec"), QStringLiteral("moved There/moved.elf"),
                                      QStringLiteral("moved.srec")},
                                     built.dir(), built.user());
  // A status of -1 also lands here, when objcopy could not be started or was killed; the error
  // text after the prefix may then be empty.
  if (srec.status != 0)
    built.error = QStringLiteral("objcopy failed: ") + srec.err;
  return built;
}

class ZephLoadLoadOffset : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
    // half-built directory.
    if (!movedSolution().error.isEmpty())
      FAIL() << movedSolution().error.toStdString();
  }
  ProgramRun zephload(const char *configuration, const QStringList &arguments)
  {
    // With -quiet the loading progress stays out of standard error, so a test can require that
    // stream to be empty or to begin with an error message.
    const ProgramRun run = runProgram(installedProgram("zephload"),
                                      QStringList{QStringLiteral("-quiet"), QStringLiteral("-target"),
                                                  QStringLiteral("sim"), QStringLiteral("-solution"),
                                                  QStringLiteral("moved.kqp"), QStringLiteral("-project"),
                                                  QStringLiteral("moved"), QStringLiteral("-config"),
                                                  QLatin1String(configuration)} +
                                          arguments,
                                      movedSolution().dir(), movedSolution().user());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A killed run still goes back to the caller, with status -1.
    EXPECT_TRUE(run.finished) << configuration << " did not end";
    return run;
  }
  // A -debug run stopped at the symbol, with the script.
  ProgramRun debug(const char *configuration, const char *breakSymbol, const QByteArray &script)
  {
    // Each call overwrites the same t.js. That is fine while runs follow one another, but two
    // debug runs at once would mix up their scripts.
    EXPECT_TRUE(writeFile(movedSolution().dir() + QStringLiteral("/t.js"), script));
    return zephload(configuration, {QStringLiteral("-debug"), QStringLiteral("-break"), QLatin1String(breakSymbol),
                                    QStringLiteral("-script"), QStringLiteral("t.js")});
  }
  // The symbol's value in the ELF file as the toolchain's nm reads it.
  uint32_t nmValue(const QString &elf, const QString &symbol)
  {
    const ProgramRun nm =
        runProgram(QStringLiteral("arm-none-eabi-nm"), {elf}, movedSolution().dir(), movedSolution().user());
    // Matches eight hex digits, one type letter and the exact name. The multiline option lets ^
    // and $ match at each line of nm's output; without it only a symbol listed alone would be
    // found.
    const QRegularExpression line(QStringLiteral("^([0-9a-f]{8}) \\w ") + QRegularExpression::escape(symbol) +
                                  QLatin1Char('$'),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(nm.out);
    EXPECT_TRUE(m.hasMatch()) << symbol.toStdString() << " is not in " << elf.toStdString();
    // Without a match the captured text is empty and this gives 0, after the failure above has
    // been recorded.
    return m.captured(1).toUInt(nullptr, 16);
  }
  // Pads to eight lower-case digits, as the debugger prints addresses: 0x10000 becomes 0x00010000.
  static QString hex(uint32_t value) { return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')); }
};

// Waits for the stop at the break symbol before it reads anything, and ends with quit so that the
// run finishes. The prints cover addresses, array contents, stored function pointers and a string.
const QByteArray addressScript = "Debug.wait(10000);\n"
                                 "Debug.where();\n"
                                 "Debug.print(\"&counter\");\n"
                                 "Debug.print(\"&table\");\n"
                                 "Debug.print(\"table\", \"d\");\n"
                                 "Debug.print(\"operations\");\n"
                                 "Debug.print(\"greeting\", \"s\");\n"
                                 "Debug.quit();\n";

TEST_F(ZephLoadLoadOffset, AMovedProgramRunsAsTheOneLinkedThere)
{
  const ProgramRun moved = zephload("Linked", {QStringLiteral("-serve"), QStringLiteral("a"), QStringLiteral("b")});
  const ProgramRun there = zephload("There", {QStringLiteral("-serve"), QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(moved.out, QStringLiteral("argc 3 hello\nsum 435 counter 13\n")) << moved.err.toStdString();
  EXPECT_EQ(moved.out, there.out);
  // 435 = 62 * 7 + 1, so the status is 1. A failed load gives 1 as well, so it is the output check
  // that shows the program ran.
  EXPECT_EQ(moved.status, 435 % 7);
  EXPECT_EQ(moved.status, there.status);
  EXPECT_EQ(moved.err, QString());
}

TEST_F(ZephLoadLoadOffset, TheDebuggerShowsTheMovedAddresses)
{
  const ProgramRun moved = debug("Linked", "scale", addressScript);
  const ProgramRun there = debug("There", "scale", addressScript);
  EXPECT_EQ(moved.status, 0) << moved.err.toStdString();
  // Two runs that both printed nothing would also be equal; the checks below rule that out.
  EXPECT_EQ(moved.out, there.out);
  const QString thereElf = QStringLiteral("moved There/moved.elf");
  const QString linkedElf = QStringLiteral("moved Linked/moved.elf");
  // Code and constants below the limit moved; data above it stayed.
  EXPECT_EQ(nmValue(linkedElf, QStringLiteral("table")) + 0x10000, nmValue(thereElf, QStringLiteral("table")));
  EXPECT_TRUE(moved.out.contains(QStringLiteral("&table=") + hex(nmValue(thereElf, QStringLiteral("table")))))
      << moved.out.toStdString();
  // The expected value comes from the file linked at 0 with nothing added, since counter lies
  // above the limit.
  EXPECT_TRUE(moved.out.contains(QStringLiteral("&counter=") + hex(nmValue(linkedElf, QStringLiteral("counter")))))
      << moved.out.toStdString();
  // Function pointers to Thumb code have bit 0 set, while nm lists the even address: a function at
  // 0x00010100 is stored as 0x00010101. This shows that pointers held in the program's data were
  // adjusted too, not just the symbols.
  EXPECT_TRUE(moved.out.contains(QStringLiteral("operations=[") + hex(nmValue(thereElf, QStringLiteral("twice")) | 1) +
                                 QStringLiteral(", ") + hex(nmValue(thereElf, QStringLiteral("square")) | 1) + "]"))
      << moved.out.toStdString();
  EXPECT_TRUE(moved.out.contains(QStringLiteral("table=[10, 20, 30, 40]\n"))) << moved.out.toStdString();
  EXPECT_TRUE(moved.out.contains(QStringLiteral("greeting=\"hello\"\n"))) << moved.out.toStdString();
  EXPECT_TRUE(moved.out.contains(QStringLiteral("0) scale("))) << moved.out.toStdString();
  EXPECT_TRUE(moved.out.contains(QStringLiteral("1) main("))) << moved.out.toStdString();
}

TEST_F(ZephLoadLoadOffset, WithoutALimitEverySymbolMoves)
{
  // The same file, moved whole: the data's addresses move too.
  const ProgramRun run = debug("NoLimit", "reset_handler",
                               "Debug.wait(10000);\nDebug.print(\"&counter\");\nDebug.print(\"&table\");\n"
                               "Debug.quit();\n");
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // NoLimit is never built here, so the expected addresses are those of the Linked file plus the
  // offset.
  const QString linkedElf = QStringLiteral("moved Linked/moved.elf");
  EXPECT_TRUE(run.out.contains(QStringLiteral("&counter=") + hex(nmValue(linkedElf, QStringLiteral("counter")) + 0x10000)))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("&table=") + hex(nmValue(linkedElf, QStringLiteral("table")) + 0x10000)))
      << run.out.toStdString();
}

TEST_F(ZephLoadLoadOffset, ExternalSymbolsLoadAtTheirLoadAddress)
{
  // An S-record image of the program linked at 0x10000, its symbols from
  // the file linked at 0 moved there.
  const ProgramRun served = zephload("SRecSymbols", {QStringLiteral("-serve")});
  EXPECT_EQ(served.out, QStringLiteral("argc 1 hello\nsum 435 counter 13\n")) << served.err.toStdString();
  // Again 435 % 7, the program's own status and not an error.
  EXPECT_EQ(served.status, 1);
  const ProgramRun debugged = debug("SRecSymbols", "scale", addressScript);
  EXPECT_EQ(debugged.status, 0) << debugged.err.toStdString();
  EXPECT_TRUE(debugged.out.contains(QStringLiteral("0) scale("))) << debugged.out.toStdString();
  EXPECT_TRUE(debugged.out.contains(QStringLiteral("&table=") +
                                    hex(nmValue(QStringLiteral("moved There/moved.elf"), QStringLiteral("table")))))
      << debugged.out.toStdString();
  // Without a load address the symbols are the file's own.
  const ProgramRun own = debug("SRecThere", "scale", addressScript);
  EXPECT_EQ(own.out, debug("There", "scale", addressScript).out);
}

TEST_F(ZephLoadLoadOffset, BadSettingsFailWithTheirMessages)
{
  struct Case
  {
    const char *configuration;
    // Looked for anywhere in standard error. The absent file's message contains the temporary
    // directory's path, which changes from run to run, so only its end is compared.
    const char *message;
  };
  const Case cases[] = {
      {"BadOffset", "error: invalid Load Offset \"0x10000x\"\n"},
      {"BadLimit", "error: invalid Load Offset Symbol Limit \"high\"\n"},
      {"SRecOffset", "error: cannot apply the Load Offset \"0x10000\" to \"moved.srec\": it is not an ELF file\n"},
      {"SRecBadSymbols", "error: invalid Debug Symbols Load Address \"ten\"\n"},
      {"SRecNoSymbols", "/absent.elf\" does not exist\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.configuration);
    const ProgramRun run = zephload(c.configuration, {QStringLiteral("-serve")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("error: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    // Empty output shows that the run failed before the program printed anything; status 1 alone
    // would not, as a normal run returns it too.
    EXPECT_EQ(run.out, QString());
  }
}

} // namespace
