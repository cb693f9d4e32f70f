// The installed zephload's command line, run as a user runs it: usage and
// banner, option errors, the listings, target properties, file types,
// macros, and the solution, project and configuration messages.
#include "StringListText.h"
#include "ZephLoadProgramSupport.h"

#include <QRegularExpression>

using namespace zephloadtest;

namespace {

const char *const twoConfigurations = R"kqp(<!DOCTYPE Sarnel_Project_File>
<solution Name="two" target="8" version="2">
  <project Name="beta">
    <configuration Name="Common" arm_architecture="v7M" arm_core_type="Cortex-M3"
      project_type="Externally Built Executable" external_build_file_name="$(OUT)" />
  </project>
  <project Name="alpha" />
  <configuration Name="Debug" />
  <configuration Name="Release" />
</solution>
)kqp";

const char *const oneConfiguration = R"kqp(<!DOCTYPE Sarnel_Project_File>
<solution Name="one" target="8" version="2">
  <project Name="only">
    <configuration Name="Common" arm_architecture="v7M" arm_core_type="Cortex-M3"
      project_type="Externally Built Executable" external_build_file_name="$(OUT)" />
  </project>
  <configuration Name="Debug" />
</solution>
)kqp";

class ZephLoadCommandLine : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    user = directory.path() + QStringLiteral("/user");
    ASSERT_TRUE(writeFile(directory.path() + QStringLiteral("/two.kqp"), twoConfigurations));
    ASSERT_TRUE(writeFile(directory.path() + QStringLiteral("/one.kqp"), oneConfiguration));
  }
  ProgramRun zephload(const QStringList &arguments)
  {
    ProgramRun run = runProgram(installedProgram("zephload"), arguments, directory.path(), user);
    EXPECT_TRUE(run.finished) << arguments.join(QLatin1Char(' ')).toStdString();
    return run;
  }

  QTemporaryDir directory;
  QString user;
};

const QString program = installedProgram("zephload");

TEST_F(ZephLoadCommandLine, UsageFollowsTheBannerOnStandardError)
{
  for (const QStringList &arguments : {QStringList(), QStringList{"-target", "serial", "-help", "x.hex"}}) {
    const ProgramRun run = zephload(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Morvalen for ARM Loader - Release "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("\n\nUsage: zephload [options] [files...]\n\n"
                                                "       zephload [options] [files...] -serve [arguments...]\n\n"
                                                "Options:\n"
                                                "  -break 'symbol'          Stop at symbol\n")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("  -tolmdir 'directory'   Set $(TolmDir) to be 'directory'\n")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("-TolmDir")));
    // The examples name the factory's first kind (the USB ZephConnect, the
    // first of the thirteen ARM kinds), then the first that needs no project.
    EXPECT_TRUE(run.err.endsWith(
        QStringLiteral("Examples\n--------\n\n"
                       "  Download a project using target interface \"usb\":\n\n"
                       "    zephload -target \"usb\" -solution MySolution.kqp -project MyProject -config \"Debug\"\n\n"
                       "  Download MyApp.s19 using the target settings from a project:\n\n"
                       "    zephload -target \"usb\" -solution MySolution.kqp -project MyProject -config \"Release\" "
                       "MyApp.s19\n\n"
                       "  Serve MyApp.elf on the simulator without a solution (the core is the one\n"
                       "  the ELF file was built for; -setprop sets the simulator's properties):\n\n"
                       "    zephload -target sim MyApp.elf -serve\n\n"
                       "  Download MyApp.hex using target interface \"serial\":\n\n"
                       "    zephload -target serial MyApp.hex\n\n")))
        << run.err.toStdString();
  }
}

TEST_F(ZephLoadCommandLine, OptionErrorsEndTheRunBeforeAnythingIsDone)
{
  struct Case
  {
    QStringList arguments;
    const char *message;
  };
  const Case cases[] = {
      {{"-bogus"}, ": error: unrecognised option -bogus\n"},
      {{"-listtargets", "-bogus"}, ": error: unrecognised option -bogus\n"},
      {{"-target"}, ": error: expected argument for option -target\n"},
      {{"-serve", "a", "-target"}, ": error: expected argument for option -target\n"},
      {{"@" + QStringLiteral("no-such-file")}, ": error: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const ProgramRun run = zephload(c.arguments);
    EXPECT_EQ(run.status, 1);
    // Nothing else: no listing, no banner.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(program + QLatin1String(c.message))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
  }
}

TEST_F(ZephLoadCommandLine, RunMessagesAndTheirOrder)
{
  struct Case
  {
    QStringList arguments;
    int status;
    const char *error;  // standard error after "error: ", empty for none
  };
  const Case cases[] = {
      // A listing alone is the whole run; anything more needs a target.
      {{"-listfiletypes"}, 0, ""},
      {{"-listfiletypes", "a.hex"}, 1, "no target interface specified (use -target)"},
      {{"-target", "nowhere"}, 1, "unknown target \"nowhere\"\n\nSarnel Target Interfaces"},
      {{"-target", "serial", "-setprop", "=9600"}, 1, "format for option should be \"-setprop PROPERTY=VALUE\""},
      {{"-target", "serial", "-setprop", "Baud Rate="}, 1, "format for option should be \"-setprop PROPERTY=VALUE\""},
      {{"-target", "serial", "-setprop", "Baud Rate"}, 1, "format for option should be \"-setprop PROPERTY=VALUE\""},
      {{"-target", "serial", "-setprop", "baud rate=9600"}, 1, "unknown property: baud rate"},
      // A file type that no format has fails before the solution is read.
      {{"-target", "serial", "-filetype", "bogus", "-solution", "missing.kqp"}, 1, "unknown file type \"bogus\""},
      // Without a solution only files named on the command line run; a
      // name that is no file is said to be none.
      {{"-target", "serial", "-serve"}, 1, "no solution specified (use -solution)"},
      {{"-target", "serial", "-debug"}, 1, "no solution specified (use -solution)"},
      {{"-target", "sim"}, 1, "no solution specified (use -solution)"},
      {{"-target", "serial", "a.hex", "-serve"}, 1, "a.hex does not exist."},
      {{"-target", "sim", "a.hex"}, 1, "a.hex does not exist."},
      {{"-target", "sim", "missing.elf", "-serve"}, 1, "missing.elf does not exist."},
      {{"-target", "serial", "-solution", "two.kqp"}, 1,
       "no project specified (use -project)\n\nProjects in \"two.kqp\":\n\n  alpha\n  beta"},
      {{"-target", "serial", "-solution", "two.kqp", "-project", "gamma"}, 1,
       "invalid project \"gamma\"\n\nProjects in \"two.kqp\":\n\n  alpha\n  beta"},
      {{"-target", "serial", "-solution", "two.kqp", "-project", "beta"}, 1,
       "no build configuration specified (use -config)\n\nBuild configurations for \"beta\":\n\n  Debug\n  Release"},
      {{"-target", "serial", "-solution", "two.kqp", "-project", "beta", "-config", "Fast"}, 1,
       "invalid build configuration \"Fast\"\n\nBuild configurations for \"beta\":\n\n  Debug\n  Release"},
      // One configuration needs no -config; the project's load file is then
      // looked for, its name from a global macro split at the first "=".
      {{"-target", "serial", "-solution", "one.kqp", "-project", "only", "-D", "OUT=x=y.hex"}, 1,
       "x=y.hex does not exist."},
      {{"-target", "serial", "-solution", "two.kqp", "-project", "beta", "-config", "Release", "-D", "OUT=b.hex"}, 1,
       "b.hex does not exist."},
      // Without "=" the macro is removed again.
      {{"-target", "serial", "-solution", "one.kqp", "-project", "only", "-D", "OUT=gone.hex", "-D", "OUT"}, 1,
       "$(OUT) does not exist."},
      {{"-target", "serial", "-solution", "missing.kqp", "-project", "only"}, 1, nullptr},
      // Nothing to load: nothing is connected (the serial port is never
      // opened) and the run succeeds.
      {{"-target", "serial"}, 0, ""},
      {{"-target", "serial", "-listtargets"}, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const ProgramRun run = zephload(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    if (!c.error) {
      EXPECT_TRUE(run.err.startsWith(QStringLiteral("load error: "))) << run.err.toStdString();
    } else if (!*c.error) {
      EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    } else {
      EXPECT_TRUE(run.err.startsWith(QStringLiteral("error: ") + QString::fromUtf8(c.error)))
          << run.err.toStdString();
      EXPECT_TRUE(run.err.endsWith(QStringLiteral("\n\n"))) << run.err.toStdString();
    }
  }
}

TEST_F(ZephLoadCommandLine, ListingsPrintWhileTheOptionsAreRead)
{
  // The configured targets, the target definition file's entries (one of
  // them initialised already) and the factory's kinds.
  writeUserSettings(user, {{QStringLiteral("Target/Targets"),
                            QStringLiteral("<objects><SerialLoaderTargetInterface name=\"Bench board\"/>"
                                           "<NoSuchKind name=\"Ghost\"/></objects>")},
                           {QStringLiteral("Target/Initialised Targets"),
                            joinStringList({QStringLiteral("Old loader")})}});
  const QString install = directory.path() + QStringLiteral("/install");
  ASSERT_TRUE(writeFile(install + QStringLiteral("/targets/targets.xml"),
                        "<!DOCTYPE Sarnel_Target_Definition_File>\n<objects>\n"
                        "<SerialLoaderTargetInterface name=\"Lab loader\"/>\n"
                        "<ARMSimulatorTargetInterface/>\n"
                        "<SerialLoaderTargetInterface name=\"Old loader\"/>\n"
                        "</objects>\n"));
  const QString listing = QStringLiteral("\nSarnel Target Interfaces\n"
                                         "------------------------\n"
                                         "Bench board\n"
                                         "Lab loader\n"
                                         "ARM Simulator\n"
                                         "\n"
                                         "Default Target Interfaces\n"
                                         "-------------------------\n"
                                         "usb\n"
                                         "sim\n"
                                         "serial\n"
                                         "olimex_arm_usb_ocd\n"
                                         "olimex_arm_usb_tiny\n"
                                         "amontec_jtagkey\n"
                                         "signalyzer_h\n"
                                         "generic_ft2232\n"
                                         "cmsis_dap\n"
                                         "wiggler20\n"
                                         "wiggler14\n"
                                         "generic\n"
                                         "zylin_zy1000\n\n");
  const QString fileTypes = QStringLiteral("File Types:\n\n"
                                           "  elf                   Elf File\n"
                                           "  bin                   Binary File\n"
                                           "  ihex                  Intel Hex File\n"
                                           "  hex                   Hex File\n"
                                           "  tihex                 TI Hex File\n"
                                           "  srec                  Motorola S-Record File\n\n");
  {
    // Without -target the listings are the whole run.
    const ProgramRun run = zephload({"-tolmdir", install, "-listtargets", "-listfiletypes"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, listing + fileTypes);
    EXPECT_EQ(run.err, QString());
  }
  {
    // In command-line order; a configured target is then selected and the
    // run goes on (nothing to load).
    const ProgramRun run = zephload({"-listfiletypes", "-target", "Bench board", "-tolmdir", install, "-listtargets"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, fileTypes + listing);
  }
  {
    // An entry of the definition file is a target too.
    const ProgramRun run = zephload({"-tolmdir", install, "-target", "Lab loader", "-listprops"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("\"Lab loader\" Properties:\n\n"))) << run.out.toStdString();
  }
}

TEST_F(ZephLoadCommandLine, PropertyListingShowsTheAssignments)
{
  const ProgramRun run = zephload({"-target", "serial", "-setprop", "Baud Rate=115200", "-setprop",
                            "Serial Port=/dev/tty=odd", "-listprops", "nothing.hex"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("\"serial\" Properties:\n\n"
                                    "  Name:        Serial Port\n"
                                    "  Description: The serial port to use.\n"
                                    "  Value      : /dev/tty=odd\n\n"
                                    "  Name:        Baud Rate\n"
                                    "  Description: The baud rate to use.\n"
                                    "  Value      : 115200\n\n"
                                    "  Name:        Byte Size\n"
                                    "  Description: The number of bits of a byte transmitted and received.\n"
                                    "  Value      : 8\n\n"
                                    "  Name:        Timeout\n"
                                    "  Description: The communication timeout value in milliseconds.\n"
                                    "  Value      : 5000\n\n"));
  // The listing ends the run before anything is loaded: the file named
  // does not exist.
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// The host connection's entry: its help on what to give there is part of
// the description, and its value is the connection in use (-connection),
// empty when none is given.
TEST_F(ZephLoadCommandLine, PropertyListingShowsTheHostConnectionInUse)
{
  const struct
  {
    QStringList extra;
    const char *value;
  } cases[] = {
      {{}, ""},
      {{"-connection", "ZC1234"}, "ZC1234"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    const ProgramRun run = zephload(QStringList{"-target", "usb"} + c.extra + QStringList{"-listprops"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("  Name:        Host Connection\n"
                                                "  Description: Use Selected Connection. The USB serial number of the "
                                                "ZephConnect\n"
                                                "               to use.\n"
                                                "  Value      : %1\n\n")
                                     .arg(QLatin1String(c.value))))
        << run.out.toStdString();
  }
}

TEST_F(ZephLoadCommandLine, FileTypeNamesIgnoreCase)
{
  // HEX matches the format "hex"; the file is then looked for.
  for (const char *type : {"HEX", "Srec", "bin"}) {
    const ProgramRun run = zephload({"-target", "serial", "-filetype", type, "-loadaddress", "0x100", "absent.file"});
    EXPECT_EQ(run.status, 1) << type;
    EXPECT_EQ(run.err, QStringLiteral("error: absent.file does not exist.\n\n")) << type;
  }
}

} // namespace
