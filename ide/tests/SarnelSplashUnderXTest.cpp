// The installed sarnel's splash screen on a real X server: shown centred
// with the picture and the progress texts while the IDE starts, gone once
// the main window is up, and never shown when the setting says so.
#include "AboutDialog.h"
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SplashCase
{
  const char *setting;
  bool shown;
};

// The darkest grey of a row band of the picture: the progress text is
// drawn there in RGB (64, 64, 64) on the light picture.
int darkestGrey(const QImage &picture, const QRect &band)
{
  int darkest = 255;
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = band.left(); x <= band.right(); ++x)
      darkest = qMin(darkest, qGray(picture.pixel(x, y)));
  return darkest;
}

} // namespace

TEST(SarnelUnderX, TheSplashScreenShowsWhileStartingUnlessTurnedOff)
{
  testApplication();
  ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run (Debian's xvfb) is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("import").isEmpty()) << "import (imagemagick) is needed";
  // The picture in its one-pixel frame, centred on the 1400 x 900 screen.
  const QSize image = AboutDialog::splashImage().size();
  const QSize framed = image + QSize(2, 2);
  ASSERT_EQ(framed, QSize(642, 362)) << "the script looks for a window of this size";
  const QPoint corner((1400 - framed.width()) / 2, (900 - framed.height()) / 2);
  const SplashCase cases[] = {{"Show", true}, {"Fade In", true}, {"Never", false}};
  int run = 0;
  for (const SplashCase &c : cases) {
    SCOPED_TRACE(c.setting);
    QTemporaryDir home, root;
    const QString picture = screensDirectory() + QStringLiteral("/sarnel-splash-%1.png").arg(c.shown ? c.setting : "never").replace(' ', '-');
    QFile::remove(picture);
    ProcessResult r;
    // A display number another test's server took at the same moment is
    // no fault of the program: it runs again on another.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const QString display = QString::number(200 + (QCoreApplication::applicationPid() + 431 + 7 * run++) % 700);
      r = runProgram("xvfb-run", {"-a", "-n", display, "-s", "-screen 0 1400x900x24",
                                  QStringLiteral(MORVALEN_TEST_DATA "/sarnel-splash-under-x.sh"),
                                  installedProgram("sarnel"), root.path(), QString::fromLatin1(c.setting), picture},
                     home.path(), {"QT_QPA_PLATFORM=xcb"}, 150000);
      if (!r.output.contains("could not connect to display"))
        break;
    }
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
    EXPECT_TRUE(r.output.contains("window 0,0 1400x900 Sarnel for ARM")) << r.output;
    // Gone once the main window shows.
    EXPECT_FALSE(r.output.contains(QRegularExpression("window [0-9]+,[0-9]+ 642x362"))) << r.output;
    if (!c.shown) {
      EXPECT_FALSE(r.output.contains("splash ")) << r.output;
      EXPECT_FALSE(QFileInfo::exists(picture));
      continue;
    }
    EXPECT_TRUE(r.output.contains(QStringLiteral("splash %1,%2\n").arg(corner.x()).arg(corner.y()))) << r.output;
    ASSERT_TRUE(r.output.contains("picture taken yes")) << r.output;
    const QImage screen(picture);
    ASSERT_FALSE(screen.isNull()) << r.output;
    // The picture's top band, and the frame's corner in the label's
    // foreground colour (dark) against the picture's light background.
    EXPECT_EQ(QColor(screen.pixel(corner + QPoint(100, 3))), QColor(58, 94, 150));
    EXPECT_LT(qGray(screen.pixel(corner)), 100);
    EXPECT_GT(qGray(screen.pixel(corner + QPoint(400, 200))), 180);
    // A progress text two thirds of the way down at x 310 of the picture
    // (the picture starts one pixel in): its baseline is at y = 241 of the
    // label, so its letters lie just above.
    const QPoint text = corner + QPoint(1 + 310, (framed.height() * 2) / 3);
    EXPECT_LT(darkestGrey(screen, QRect(text.x(), text.y() - 9, 60, 9)), 120);
    // Nothing is written left of it.
    EXPECT_GT(darkestGrey(screen, QRect(text.x() - 40, text.y() - 9, 30, 9)), 180);
  }
}
