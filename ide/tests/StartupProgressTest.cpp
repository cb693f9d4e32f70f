// The start-up's progress texts as the splash screen paints them, in
// order, from the IDE's own start-up run by a witness program.
#include "IdeTestSupport.h"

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
    // Between the main window and the head-up windows each dock window
    // names itself as it is made: the Project Explorer first, then the
    // memory usage, downloads, news and recent-files windows.
    const int from = lines.indexOf("Creating Tolm Window...");
    const int to = lines.indexOf("Creating HUDs...");
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from + 5) << r.output;
    EXPECT_EQ(lines.mid(from + 1, 5), (QStringList{"Creating Project Explorer...", "Creating Memory Usage...",
                                                   "Creating Downloads...", "Creating Latest News...",
                                                   "Creating Recent Files..."}));
    for (int i = from + 1; i < to; ++i)
      EXPECT_TRUE(lines[i].startsWith("Creating ")) << lines[i].toStdString();
    EXPECT_TRUE(lines.mid(from, to - from).contains("Creating Targets...")) << r.output;
  }
}
