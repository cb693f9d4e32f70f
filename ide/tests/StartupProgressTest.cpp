// The start-up's progress texts as the splash screen paints them, in
// order, from the IDE's own start-up run by a witness program.
#include "IdeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct StartupCase
{
  const char *setting;
  bool splash;
};

// The lines the witness printed before its status line.
QStringList traceLines(const QString &output)
{
  QStringList lines;
  for (const QString &line : output.split(QLatin1Char('\n')))
    if (line == QLatin1String("Initializing...") || line.startsWith(QLatin1String("[main window")) ||
        QRegularExpression(QStringLiteral("^[A-Z][A-Za-z0-9 ]*\\.\\.\\.$")).match(line).hasMatch())
      lines << line;
  return lines;
}

} // namespace

TEST(StartupProgress, TheSplashScreenShowsEachStepInOrderAndIsGoneBeforeTheWindowShows)
{
  testApplication();
  const StartupCase cases[] = {{"Show", true}, {"Fade In", true}, {"Never", false}};
  for (const StartupCase &c : cases) {
    SCOPED_TRACE(c.setting);
    QTemporaryDir home;
    ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                 {"-disable-launcher", "-noclang", "-set-setting",
                                  QStringLiteral("Environment/Splash Screen=%1").arg(c.setting)},
                                 home.path(), {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1"}, 150000);
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.output.contains("status 0\n")) << r.output;
    const QStringList lines = traceLines(r.output);
    if (!c.splash) {
      EXPECT_EQ(lines, QStringList{"[main window shown]"}) << r.output;
      continue;
    }
    // The steps around the dock windows, in the start-up's order.
    const QStringList steps = {"Initializing...",       "Creating Tolm Window...",      "Creating HUDs...",
                               "Loading GUI Configuration...", "Making Connections...", "Updating Packages...",
                               "Restoring Layout...",   "Starting Up...",               "[main window shown]"};
    QStringList seen;
    for (const QString &line : lines)
      if (steps.contains(line))
        seen << line;
    EXPECT_EQ(seen, steps) << r.output;
    // Between the main window and the head-up windows the main window makes
    // its script system, then each dock window names itself as it is made:
    // the Project Explorer first with the source-control providers it
    // owns, then the memory usage, downloads, news and recent-files
    // windows; the help system comes with the help windows, the build and
    // target logs with the Output window.
    const int from = lines.indexOf("Creating Tolm Window...");
    const int to = lines.indexOf("Creating HUDs...");
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from + 7) << r.output;
    EXPECT_EQ(lines.mid(from + 1, 7),
              (QStringList{"Creating Script System...", "Creating Project Explorer...",
                           "Loading Source Control Providers...", "Creating Memory Usage...", "Creating Downloads...",
                           "Creating Latest News...", "Creating Recent Files..."}));
    const int output = lines.indexOf("Creating Output...");
    EXPECT_GT(output, from) << r.output;
    EXPECT_EQ(lines.value(output + 1), "Creating Build Log...") << r.output;
    const int help = lines.indexOf("Creating Help System...");
    EXPECT_GT(help, from + 6) << r.output;
    EXPECT_LT(help, to) << r.output;
    EXPECT_EQ(lines.value(help + 1), "Creating Contents...") << r.output;
    for (int i = from + 1; i < to; ++i)
      EXPECT_TRUE(lines[i].startsWith("Creating ") || lines[i] == "Loading Source Control Providers...")
        << lines[i].toStdString();
    EXPECT_TRUE(lines.mid(from, to - from).contains("Creating Targets...")) << r.output;
  }
}

// Started without a file, the IDE opens the most recent solution of its
// project history when "Environment/Load Last Project On Startup" says so
// and the file is still there; a missing one is passed over silently.
TEST(StartupProgress, TheLastSolutionOpensWhenTheSettingSaysSo)
{
  testApplication();
  QTemporaryDir home, work;
  const QString solution = work.filePath("hello/hello.kqp");
  ASSERT_TRUE(QDir().mkpath(work.filePath("hello")));
  for (const QString &name : QDir(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello")).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello/") + name, work.filePath("hello/" + name)));
  // The solution's name as its file gives it.
  QString name;
  {
    QFile f(solution);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("<solution Name=\"([^\"]+)\"")).match(QString::fromUtf8(f.readAll()));
    ASSERT_TRUE(m.hasMatch());
    name = m.captured(1);
  }
  struct Run
  {
    QStringList words;
    bool removeFirst;
    QString loaded;
  } runs[] = {
    {{solution}, false, name},
    {{}, false, name},
    {{"-set-setting", "Environment/Load Last Project On Startup=No"}, false, "(none)"},
    {{"-set-setting", "Environment/Load Last Project On Startup=Yes"}, false, name},
    {{}, true, "(none)"},
  };
  for (const Run &run : runs) {
    SCOPED_TRACE(run.words.join(' ').toStdString());
    if (run.removeFirst)
      ASSERT_TRUE(QFile::rename(solution, solution + ".moved"));
    ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                 QStringList{"-disable-launcher", "-noclang", "-set-setting",
                                             "Environment/Splash Screen=Never"} + run.words,
                                 home.path(), {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1"}, 150000);
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.output.contains("\nsolution " + run.loaded + "\n")) << r.output;
    EXPECT_FALSE(r.output.contains("Can't load project file")) << r.output;
  }
}

// "-packagesdir" names the packages directory of the run; without it the
// setting's directory stays.
TEST(StartupProgress, ThePackagesDirectoryOfTheCommandLine)
{
  testApplication();
  QTemporaryDir home, work;
  const QString given = work.filePath("chosen packages");
  struct Run
  {
    QStringList words;
    bool given;
  } runs[] = {{{"-packagesdir", given}, true}, {{}, false}};
  for (const Run &run : runs) {
    SCOPED_TRACE(run.words.join(' ').toStdString());
    ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                 QStringList{"-disable-launcher", "-noclang", "-set-setting",
                                             "Environment/Splash Screen=Never"} + run.words,
                                 home.path(), {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1"}, 150000);
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\npackages ([^\n]*)\n")).match(r.output);
    ASSERT_TRUE(m.hasMatch()) << r.output;
    if (run.given)
      EXPECT_EQ(m.captured(1), given);
    else
      EXPECT_TRUE(m.captured(1).startsWith(home.filePath("user") + "/") && m.captured(1).endsWith("/packages"))
        << m.captured(1).toStdString();
  }
}
