// The installed sarnel under its own X server builds a solution given on
// its command line by the build key: the planted error leaves no
// executable, the mended file builds one.  The host variant shows its name
// with "(HOST-GCC)" and builds with the host's compiler.
#include "ARMProjectSystem.h"
#include "GCCProjectSystem.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Plants a syntax error in a source file, then has the installed program, driven by a shell script
// under xvfb-run, build the solution before and after the file is mended. Each test first asks a
// project system inside the test process where the executable will be, and passes that path to the
// script with the solution, the broken file and its mended copy. The verdict comes from the exit
// status, the script's output and the executable itself.
void write(const QString &path, const QByteArray &text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// A file that cannot be opened reads as empty, so a caller that needs the content has to check for
// that.
QByteArray read(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Options for xvfb-run come first, then the shell script, the program and the script's own
// arguments in order. With -a the display number is only where the search for a free one starts.
// The xcb platform makes Qt draw on that server, and the user directory lies under the temporary
// home, apart from the real user's settings.
ProcessResult runUnderX(const QString &home, const QStringList &scriptArguments, int display)
{
  return runProgram("xvfb-run",
                    QStringList{"-a", "-n", QString::number(display), "-s", "-screen 0 1400x900x24",
                                QStringLiteral(MORVALEN_TEST_DATA "/sarnel-build-under-x.sh"), installedProgram("sarnel")} +
                      scriptArguments,
                    home, {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home + "/user"}, 280000);
}

// The tests assert this, so a machine without the tools fails them rather than skipping.
bool haveX()
{
  return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty() &&
         !QStandardPaths::findExecutable("import").isEmpty();
}

TEST(SarnelBuildUnderX, TheBuildKeyBuildsTheCortexMSolutionOnceItsErrorIsMended)
{
  testApplication();
  ASSERT_TRUE(haveX()) << "xvfb-run, xdotool and import are needed";
  QTemporaryDir home, work;
  const QString install = MORVALEN_INSTALL_TREE;
  const QString sample = work.filePath("hello");
  // The target does not exist yet, so cp makes it the copy itself; an existing directory would
  // receive a nested hello. The installed sample stays unchanged.
  ASSERT_EQ(QProcess::execute("cp", {"-r", install + "/samples/hello", sample}), 0);
  // The example opens with hello_debugio (DebugIO) active; stats.c is one
  // of its files.
  const QByteArray fixed = read(sample + "/stats.c");
  // Without this check a failed read would give an empty mended file.
  ASSERT_FALSE(fixed.isEmpty());
  write(work.filePath("stats-fixed.c"), fixed);
  write(sample + "/stats.c", fixed + "\nint planted_error = ;\n");
  QString executable;
  {
    // The block ends the macros and the project system before the program is started; the system,
    // declared later, is destroyed first.
    SystemMacros macros;
    defineTolmMacros(install);
    ARMProjectSystem system(QString(), {QString()}, false);
    system.openSolution(sample + "/hello.kqp", nullptr, nullptr, nullptr);
    ASSERT_NE(system.solution(), nullptr);
    // Asking for the name keeps the test free of any assumption about the output directory.
    executable = system.outputFileName(ProjectSystem::findProject(system.solution(), "hello_debugio"), "DebugIO", true);
  }
  ASSERT_FALSE(executable.isEmpty());
  const QString shots = screensDirectory() + "/sarnel-build";
  // The display falls between 200 and 899: process id 1000 gives 200 + 1311 % 700 = 811. The host
  // test adds 477 instead and starts from 277.
  const ProcessResult r = runUnderX(home.path(),
                                    {sample + "/hello.kqp", sample + "/stats.c", work.filePath("stats-fixed.c"), executable,
                                     shots, "Sarnel for ARM"},
                                    200 + (QCoreApplication::applicationPid() + 311) % 700);
  ASSERT_TRUE(r.finished) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  EXPECT_FALSE(r.output.contains("built despite the error")) << r.output;
  EXPECT_TRUE(QFileInfo::exists(executable)) << r.output;
  // The lambda runs readelf on the spot and returns its output. If the tool cannot start, the text
  // is empty and the check below fails.
  const QString header = QString::fromUtf8(
    [&] { QProcess p; p.start("arm-none-eabi-readelf", {"-h", executable}); p.waitForFinished(); return p.readAll(); }());
  EXPECT_TRUE(header.contains("ARM")) << header;
  // A missing file has size 0, so this also catches a picture that was never taken.
  EXPECT_GT(QFileInfo(shots + "-complete.png").size(), 10000);
}

TEST(SarnelBuildUnderX, TheHostVariantShowsItsNameAndBuildsWithTheHostCompiler)
{
  testApplication();
  ASSERT_TRUE(haveX()) << "xvfb-run, xdotool and import are needed";
  QTemporaryDir home, work;
  const QString dir = work.filePath("host");
  // The folder has to exist first, as opening a file for writing does not create it.
  QDir().mkpath(dir);
  // The planted error is the missing semicolon after return 0, the only difference from the mended
  // text below.
  write(dir + "/hello.c", "#include <stdio.h>\nint main(void) { puts(\"host hello\"); return 0 }\n");
  write(work.filePath("hello-fixed.c"), "#include <stdio.h>\nint main(void) { puts(\"host hello\"); return 0; }\n");
  write(dir + "/host.kqp", "<!DOCTYPE Sarnel_Project_File>\n"
                           "<solution Name=\"host\" version=\"2\">\n"
                           "  <project Name=\"hello\">\n"
                           "    <configuration Name=\"Common\" project_type=\"Executable\" />\n"
                           "    <file file_name=\"hello.c\" />\n"
                           "  </project>\n"
                           "  <configuration Name=\"Debug\" />\n"
                           "</solution>\n");
  QString executable;
  {
    SystemMacros macros;
    defineTolmMacros(MORVALEN_INSTALL_TREE);
    GCCProjectSystem system(QString(), QString(), {QString()}, QString(), QStringLiteral("$(GCCDIR)"), true, false);
    system.openSolution(dir + "/host.kqp", nullptr, nullptr, nullptr);
    ASSERT_NE(system.solution(), nullptr);
    executable = system.outputFileName(ProjectSystem::findProject(system.solution(), "hello"), "Debug", true);
  }
  ASSERT_FALSE(executable.isEmpty());
  const ProcessResult r =
    runUnderX(home.path(),
              {dir + "/host.kqp", dir + "/hello.c", work.filePath("hello-fixed.c"), executable,
               screensDirectory() + "/sarnel-host-build", "(HOST-GCC)", "-gcc", "-host"},
              200 + (QCoreApplication::applicationPid() + 477) % 700);
  ASSERT_TRUE(r.finished) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("(HOST-GCC)")) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  EXPECT_FALSE(r.output.contains("built despite the error")) << r.output;
  QProcess run;
  // Running the result directly shows that it was built for this machine; the newline expected
  // below is the one puts adds.
  run.start(executable, {});
  ASSERT_TRUE(run.waitForFinished(30000)) << executable;
  EXPECT_EQ(run.readAll(), QByteArray("host hello\n"));
}

} // namespace
