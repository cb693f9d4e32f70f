// The About box and the splash screen.
#include "AboutDialog.h"
#include "IdeTestSupport.h"
#include "ProductIdentity.h"
#include "Splash.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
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
  if (host != "Linux armv7l")
    EXPECT_FALSE(text.contains("Linux armv7l")) << text;
  EXPECT_TRUE(text.contains(QString("Release ") + releaseText())) << text;
  EXPECT_TRUE(text.startsWith(QString::fromUtf8(productName()))) << text;
  for (const QString &line : copyrightLines())
    EXPECT_TRUE(text.contains(QChar(0xa9) + QString(" ") + line)) << line.toStdString();
  auto *ok = dialog.findChild<QPushButton *>("help-dialog-ok-button");
  ASSERT_NE(ok, nullptr);
  const QPixmap image = AboutDialog::splashImage();
  EXPECT_EQ(ok->geometry(), QRect(image.width() - 110, image.height() - 50, 80, 24));
  EXPECT_EQ(info->geometry(), QRect(310, image.height() / 2, image.width() - 310, ok->y() - image.height() / 2));
  dialog.show();
  QApplication::processEvents();
  dialog.grab().save(screensDirectory() + "/about.png");
  QTimer::singleShot(0, ok, &QPushButton::click);
  dialog.hide();
  EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
}

TEST(SplashScreen, MessageTimerAndTimeout)
{
  testApplication();
  {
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
  QTRY_VERIFY_WITH_TIMEOUT(!timed.isVisible(), 5000);
}
