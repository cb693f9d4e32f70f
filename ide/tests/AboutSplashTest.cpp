// The About box and the splash screen.
#include "AboutDialog.h"
#include "IdeTestSupport.h"
#include "ProductIdentity.h"
#include "Splash.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// The call blocks for at most ten seconds and hands back only standard output. Trimming drops the
// newline that ends it, so two results can be joined with a single space. A program that cannot
// start gives an empty string.
QString run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(10000);
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(AboutBox, NamesTheRunningHostAndTheRelease)
{
  testApplication();
  // The reference: uname(1) of the machine the test runs on.
  const QString host = run("uname", {"-s"}) + " " + run("uname", {"-m"});
  EXPECT_EQ(AboutDialog::platformText(), host);
  AboutDialog dialog;
  EXPECT_EQ(dialog.objectName(), "AboutDialog");
  EXPECT_TRUE(dialog.isModal());
  auto *info = dialog.findChild<QTextEdit *>("help-dialog-version-info");
  ASSERT_NE(info, nullptr);
  const QString text = info->toPlainText();
  EXPECT_TRUE(text.contains(host)) << text;
  // On an armv7l machine the expected text is this very string, so the check runs only elsewhere,
  // where it catches a platform text that is fixed instead of read from the host.
  if (host != "Linux armv7l")
    EXPECT_FALSE(text.contains("Linux armv7l")) << text;
  EXPECT_TRUE(text.contains(QString("Release ") + releaseText())) << text;
  EXPECT_TRUE(text.startsWith(QString::fromUtf8(productName()))) << text;
  for (const QString &line : copyrightLines())
    EXPECT_TRUE(text.contains(QChar(0xa9) + QString(" ") + line)) << line.toStdString();
  auto *ok = dialog.findChild<QPushButton *>("help-dialog-ok-button");
  ASSERT_NE(ok, nullptr);
  const QPixmap image = AboutDialog::splashImage();
  // Both rectangles hang on the picture's size. For a 600 by 400 picture the button sits at (490,
  // 350), and the text box starts at (310, 200), 290 wide and 150 high, ending at the button's top
  // edge.
  EXPECT_EQ(ok->geometry(), QRect(image.width() - 110, image.height() - 50, 80, 24));
  EXPECT_EQ(info->geometry(), QRect(310, image.height() / 2, image.width() - 310, ok->y() - image.height() / 2));
  dialog.show();
  QApplication::processEvents();
  dialog.grab().save(screensDirectory() + "/about.png");
  // exec() blocks, so the click is queued beforehand and delivered by the event loop that exec()
  // runs.
  QTimer::singleShot(0, ok, &QPushButton::click);
  dialog.hide();
  EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
}

TEST(SplashScreen, MessageTimerAndTimeout)
{
  testApplication();
  {
    // A timeout of 0 creates no timer, so this splash stays up until its scope ends; the one
    // below, given 50 ms, has to hide itself.
    Splash splash(nullptr, AboutDialog::splashImage(), 0, QString());
    EXPECT_EQ(splash.objectName(), "splash");
    EXPECT_EQ(splash.messageText(), "Initializing...");
    EXPECT_EQ(splash.findChild<QTimer *>("splash-screen-timer"), nullptr);
    splash.message("Creating Breakpoints...");
    EXPECT_EQ(splash.messageText(), "Creating Breakpoints...");
    EXPECT_TRUE(splash.isVisible());
    splash.grab().save(screensDirectory() + "/splash.png");
  }
  Splash timed(nullptr, AboutDialog::splashImage(), 50, "Loading");
  auto *timer = timed.findChild<QTimer *>("splash-screen-timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_TRUE(timed.isVisible());
  // The wait keeps handling events, without which the timer could not fire.
  QTRY_VERIFY_WITH_TIMEOUT(!timed.isVisible(), 5000);
}

// Each progress text is drawn over the picture in place of the last one,
// under the same copyright lines: the inside of the window is the picture
// with the text and the lines painted on it, whatever came before.
TEST(SplashScreen, EachProgressTextReplacesTheLastOverThePicture)
{
  testApplication();
  const QPixmap picture = AboutDialog::splashImage();
  ASSERT_FALSE(picture.isNull());
  Splash splash(nullptr, picture, 0, QStringLiteral("Creating Project Explorer..."));
  // One pixel is left out on each side, and the picture's pixel (0, 0) is compared with the
  // window's (1, 1).
  const QRect inside(1, 1, splash.width() - 2, splash.height() - 2);
  auto expected = [&](const QString &message) {
    // A fresh copy for each call keeps earlier texts out of the reference.
    QPixmap image = picture.copy();
    QPainter p(&image);
    p.setFont(splash.font());
    p.setPen(QColor(64, 64, 64));
    const int h = p.fontMetrics().height();
    int y = (splash.height() * 2) / 3;
    p.drawText(310, y, message);
    y += (3 * h) / 2;
    for (const QString &line : copyrightLines()) {
      p.drawText(310, y, QString(QChar(0xa9)) + QLatin1Char(' ') + line);
      y += h;
    }
    p.end();
    return image.toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, inside.width(), inside.height());
  };
  auto shown = [&] {
    // Images of different formats never compare equal, so both sides are converted to RGB32.
    return splash.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(inside);
  };
  const QImage first = shown();
  EXPECT_EQ(first, expected(QStringLiteral("Creating Project Explorer...")));
  splash.message(QStringLiteral("Opening Solution..."));
  const QImage second = shown();
  EXPECT_NE(second, first);
  EXPECT_EQ(second, expected(QStringLiteral("Opening Solution...")));
  // Back to the first text: nothing of the longer one is left.
  splash.message(QStringLiteral("Creating Project Explorer..."));
  EXPECT_EQ(shown(), first);
  // A new font composes the lines again in it.
  QFont larger = splash.font();
  larger.setPointSize(10);
  // The reference reads the splash's font at each call, so it follows this change too.
  splash.setFont(larger);
  splash.message(QStringLiteral("Starting Up..."));
  EXPECT_EQ(shown(), expected(QStringLiteral("Starting Up...")));
}
