// The IDE's start-up with the witness program: a User Interface Theme
// written once the main window is up (as Tools › Options writes it on OK)
// changes the application's style at once, both ways, with no restart;
// "-nostyle" keeps the platform's style whatever the setting says.
#include "IdeTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList styles(const QString &output)
{
  QStringList found;
  for (const QString &line : output.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("style ")))
      found << line.mid(6);
  return found;
}

TEST(ThemeFollowsSetting, ANewThemeTakesEffectAtOnce)
{
  testApplication();
  const struct
  {
    const char *start;
    const char *chosen;
    QStringList styles;
  } rows[] = {
    {"Office 2007", "Office XP", {"TolmOffice2007Style", "TolmStyle"}},
    {"Office XP", "Office 2007", {"TolmStyle", "TolmOffice2007Style"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.chosen);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProcessResult r = runProgram(
      QStringLiteral(MORVALEN_STARTUP_TRACE),
      {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Never", "-set-setting",
       QStringLiteral("Environment/General/Skin=%1").arg(QString::fromLatin1(row.start))},
      home.path(),
      {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1",
       QStringLiteral("MORVALEN_TRACE_SETTINGS=Environment/General/Skin=%1").arg(QString::fromLatin1(row.chosen))},
      240000);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    EXPECT_EQ(styles(r.output), row.styles) << r.output.toStdString();
  }
  // With -nostyle the choice changes nothing.
  QTemporaryDir home;
  const ProcessResult plain = runProgram(
    QStringLiteral(MORVALEN_STARTUP_TRACE),
    {"-disable-launcher", "-noclang", "-nostyle", "-set-setting", "Environment/Splash Screen=Never"}, home.path(),
    {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1",
     "MORVALEN_TRACE_SETTINGS=Environment/General/Skin=Office XP"},
    240000);
  ASSERT_TRUE(plain.finished) << plain.output.toStdString();
  ASSERT_EQ(plain.status, 0) << plain.output.toStdString();
  const QStringList before = styles(plain.output);
  ASSERT_EQ(before.size(), 2) << plain.output.toStdString();
  EXPECT_EQ(before[0], before[1]);
  EXPECT_NE(before[1], "TolmStyle");
}

} // namespace
