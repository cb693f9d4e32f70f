#include "DialogTestHelpers.h"
#include "EnvironmentPropertyValue.h"
#include "ExternalBrowser.h"
#include "MessageBoxTitleLabel.h"
#include "PropertyClass.h"
#include "SimplePropertyValue.h"
#include "TestApplication.h"
#include "TolmLabel.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Restores the default answerer and link handler when a test ends.
struct SeamGuard {
  TolmMessageBox::Answerer answerer = TolmMessageBox::setAnswerer(nullptr);
  LinkHandler links = setLinkHandler(nullptr);
  ~SeamGuard() {
    TolmMessageBox::setAnswerer(answerer);
    setLinkHandler(links);
  }
};

PropertyClass showAgainClass("Environment/Confirm Stop Debugging", PropertyClass::Boolean, "Environment", "",
                             "Confirm", "Ask before stopping.", QString());
}  // namespace

TEST(TolmMessageBox, ButtonCodesThroughTimedClicks) {
  testApplication();
  SeamGuard guard;
  struct Case {
    int code0, code1, code2;
    const char *click;
    int expected;
  } cases[] = {
      {1, 0, 0, "OK", 1},
      {0x103, 0x204, 0, "&Yes", 3},
      {0x103, 0x204, 0, "&No", 4},
      {3, 0x304, 0, "&No", 4},
      {0x101, 0x202, 0, "Cancel", 2},
      {0x106, 7, 0x202, "&Ignore", 7},
      {0x106, 7, 0x202, "&Retry", 6},
      {0x10A, 11, 0x202, "Save &All", 10},
      {0x10A, 11, 0x202, "Save &None", 11},
      {0x118, 25, 0, "&Recover", 24},
      {0x118, 25, 0, "&Discard", 25},
      {1, 0, 2, "OK", 1},  // inconsistent codes: one OK button
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.click);
    clickWhenShown(c.click);
    EXPECT_EQ(TolmMessageBox::run(TolmMessageBox::Warning, nullptr, "Sarnel", "Stop debugging?",
                                  "The target is running.", c.code0, c.code1, c.code2),
              c.expected);
  }
}

TEST(TolmMessageBox, KeysAndClosingTheWindow) {
  testApplication();
  SeamGuard guard;
  struct Case {
    const char *what;
    int code0, code1;
    std::function<void(QWidget *)> act;
    int expected;
  } cases[] = {
      {"N answers No", 0x103, 0x204, [](QWidget *w) { QTest::keyClick(w, Qt::Key_N); }, 4},
      {"Y answers Yes", 3, 0x304, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Y); }, 3},
      {"Escape answers the escape button", 0x103, 0x204, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, 4},
      {"Escape without an escape button", 0x103, 4, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, 0},
      {"closing answers the escape button", 0x101, 0x202, [](QWidget *w) { w->close(); }, 2},
      {"closing without an escape button", 0x101, 2, [](QWidget *w) { w->close(); }, 0},
      {"Return answers the default button", 3, 0x304, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    whenModalShows(c.act);
    EXPECT_EQ(TolmMessageBox::run(TolmMessageBox::Question, nullptr, "Sarnel", "Target system query",
                                  "Reset the target?", c.code0, c.code1),
              c.expected);
  }
}

TEST(TolmMessageBox, ShowAgainTable) {
  testApplication();
  SeamGuard guard;
  struct Case {
    const char *what;
    int code0, code1, code2;
    const char *stored;      // the setting before the box
    bool shows;              // the box is shown
    bool uncheck;            // the user unchecks "Show this dialog next time"
    const char *click;
    int expected;
    bool storedAfter;
  } cases[] = {
      {"answer when true, value true: no box", 0x903, 4, 0x202, "Yes", false, false, "", 3, true},
      {"answer when true, value false: box", 0x903, 4, 0x202, "No", true, true, "&No", 4, true},
      {"answer when true, box kept on", 0x903, 4, 0x202, "No", true, false, "Cancel", 2, false},
      {"answer when false, value false: no box", 0x1001, 0x302, 0, "No", false, false, "", 1, false},
      {"answer when false, value true: box, check kept", 0x1001, 0x302, 0, "Yes", true, false, "Cancel", 2, true},
      {"answer when false, value true: box, unchecked", 0x1001, 0x302, 0, "Yes", true, true, "OK", 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SimplePropertyValue setting(&showAgainClass, QString(c.stored));
    bool shown = false;
    if (c.shows)
      whenModalShows([&](QWidget *w) {
        shown = true;
        auto *check = w->findChild<QCheckBox *>();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), "&Show this dialog next time");
        EXPECT_TRUE(check->isChecked());
        if (c.uncheck)
          QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(pushButtonWithText(w, c.click), Qt::LeftButton);
      });
    EXPECT_EQ(TolmMessageBox::run(TolmMessageBox::Warning, nullptr, "Sarnel", "Stop debugging?", "Stop?", c.code0,
                                  c.code1, c.code2, &setting),
              c.expected);
    EXPECT_EQ(shown, c.shows);
    EXPECT_EQ(setting.toBool(), c.storedAfter);
  }
  // Closing the window answers like the escape button but writes nothing.
  SimplePropertyValue setting(&showAgainClass, QString("No"));
  whenModalShows([](QWidget *w) {
    QTest::mouseClick(w->findChild<QCheckBox *>(), Qt::LeftButton);
    w->close();
  });
  EXPECT_EQ(TolmMessageBox::run(2, nullptr, "Sarnel", "Stop debugging?", "Stop?", 0x903, 4, 0x202, &setting), 2);
  EXPECT_EQ(setting.valueText(), "No");
}

TEST(TolmMessageBox, AnswerSeamPressesTheButtonWithoutShowing) {
  testApplication();
  SeamGuard guard;
  QStringList seen;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    seen << box.windowTitle() << box.headingLabel()->text() << box.text();
    EXPECT_FALSE(box.isVisible());
    return int(TolmDialog::No);
  });
  SimplePropertyValue setting(&showAgainClass, QString("No"));
  EXPECT_EQ(TolmMessageBox::run(TolmMessageBox::Warning, nullptr, "Sarnel", "File already exists",
                                "Overwrite main.c?", 0x903, 4, 0x202, &setting),
            4);
  EXPECT_EQ(seen, QStringList({"Sarnel", "File already exists", "Overwrite main.c?"}));
  // The box was answered as by a click with the check box on: show again.
  EXPECT_FALSE(setting.toBool());
  // An answer that is no button of the box closes it: the escape code.
  TolmMessageBox::setAnswerer([](TolmMessageBox &) { return 0; });
  EXPECT_EQ(TolmMessageBox::run(1, nullptr, "Sarnel", "Question", "Continue?", 0x101, 0x202), 2);
  EXPECT_EQ(TolmMessageBox::run(1, nullptr, "Sarnel", "Question", "Continue?", 0x101), 0);
  // The check box answers through the same seam with a bit.
  TolmMessageBox::setAnswerer([](TolmMessageBox &box) {
    EXPECT_EQ(box.text(), "Install the package?");
    return int(TolmCheckMessageBox::No);
  });
  EXPECT_EQ(TolmCheckMessageBox::run(nullptr, "Packages", "Install the package?", QPixmap(), 0x111, 0x010), 0x010);
  EXPECT_EQ(TolmCheckMessageBox::run(nullptr, "Packages", "Install the package?", QPixmap(), 0x101, 0x001), 0);
}

TEST(TolmMessageBox, HeadingIconsAndEmptyHeading) {
  testApplication();
  const int fills[] = {0, 44, 45, 46, 44, 40};
  for (int kind = 0; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    TolmMessageBox box("Sarnel", "Heading", "Text", kind, 1, 0, 0, nullptr, 0);
    const int fill = kind <= 5 ? fills[kind] : 0;
    EXPECT_EQ(box.headingLabel()->titleGradient().fillNumber(), fill);
    EXPECT_EQ(box.headingLabel()->titlePixmap().isNull(), kind < 1 || kind > 5);
  }
  TolmMessageBox box("Sarnel", "", "Body", TolmMessageBox::Critical, 0x101, 0x202, 0, nullptr, 0);
  SimplePropertyValue setting(&showAgainClass, QString("Yes"));
  TolmMessageBox withCheck("Sarnel", "", "Body", TolmMessageBox::Critical, 0x901, 0x202, 0, &setting, 0);
  for (TolmMessageBox *b : {&box, &withCheck}) {
    b->show();
    QApplication::processEvents();
    EXPECT_FALSE(b->headingLabel()->isVisible());
    EXPECT_FALSE(b->headerFrame()->isVisible());
    EXPECT_TRUE(b->bodyLabel()->isVisible());
    EXPECT_TRUE(b->button(1)->isVisible());
  }
  EXPECT_TRUE(withCheck.showAgainBox()->isVisible());
  // The check box's texts and order.
  TolmCheckMessageBox check(nullptr, "Packages", "Install?", QPixmap(), 0x111, 0x010);
  QStringList texts;
  for (QPushButton *b : check.findChildren<QPushButton *>())
    texts << b->text() + (b->isDefault() ? "*" : "");
  EXPECT_EQ(texts, QStringList({"&Yes", "&No*", "&Cancel"}));
}

TEST(TolmMessageBox, LinksInTheTextGoToTheLinkHandler) {
  testApplication();
  SeamGuard guard;
  QStringList opened;
  setLinkHandler([&](const QString &url) { opened << url; });
  TolmMessageBox box("Sarnel", "Package available", "See <a href=\"https://example.com/pkg?a=1&amp;b=2\">the page</a>.",
                     TolmMessageBox::Information, 1, 0, 0, nullptr, 0);
  box.show();
  QApplication::processEvents();
  // Click on the link's text.
  TolmLabel *label = box.bodyLabel();
  const QFontMetrics fm(label->font());
  const int x = label->contentsRect().left() + fm.horizontalAdvance("See th");
  bool clicked = false;
  for (int y = 0; y < label->height() && !clicked; y += 2) {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
    clicked = !opened.isEmpty();
  }
  EXPECT_EQ(opened, QStringList({"https://example.com/pkg?a=1&b=2"}));
}

// The browser gets the URL as one argument and no shell ever reads it.
TEST(ExternalBrowser, TheUrlIsOneArgumentAndNoShellRuns) {
  testApplication();
  SeamGuard guard;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = dir.filePath("record browser");
  const QString out = dir.filePath("argv");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '%1.tmp'\n"
                    "mv '%1.tmp' '%1'\n")
                .arg(out)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString marker = dir.filePath("INJECTED");
  const QString url = QString("http://example.com/a b;touch %1;$(touch %1)`touch %1`'\"&x=1|y").arg(marker);

  const BrowserCommand command = browserCommand(QString("\"%1\" --new-window 'two words'").arg(script), url);
  EXPECT_EQ(command.program, script);
  EXPECT_EQ(command.arguments, QStringList({"--new-window", "two words", url}));
  EXPECT_FALSE(browserCommand("   ", url).isValid());

  // Through a message box link with the browser of the settings.
  TemporarySettings temporary;
  temporary.settings->setSaveEnabled(false);
  temporary.settings->defineSettings();
  EnvironmentPropertyValue *browser = temporary.settings->option("Environment/External Web Browser");
  ASSERT_NE(browser, nullptr);
  browser->setPropertyValue(QString("\"%1\" --new-window").arg(script));
  TolmMessageBox box("Sarnel", "Heading", "text", 1, 1, 0, 0, nullptr, 0);
  box.linkActivated(url);
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(out) && waited.elapsed() < 10000)
    QTest::qWait(20);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QString("2\n[--new-window]\n[%1]\n").arg(url));
  EXPECT_FALSE(QFile::exists(marker));

  // A missing program and an empty command line are reported in a box.
  QStringList headings;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &b) {
    headings << b.headingLabel()->text();
    return 1;
  });
  browser->setPropertyValue(dir.filePath("no-such-browser"));
  externalBrowserShowURL(url);
  browser->setPropertyValue("  ");
  externalBrowserShowURL(url);
  externalBrowserShowURL(QString());
  EXPECT_EQ(headings, QStringList({"Cannot start external web browser", "No external web browser command line specified."}));
}

// Words of a browser command line split as /bin/sh splits them.
TEST(ExternalBrowser, CommandLineWordsAsTheShellSplitsThem) {
  const QString lines[] = {
      "firefox",
      "  firefox   --new-window  ",
      "\"/opt/my browser/run\" -P 'work profile' --url",
      "a 'b c' \"d \\\" e\" f\\ g h\"i\"j 'k\\l'",
      "x\\\\y \"\\\\\" ''",
  };
  for (const QString &line : lines) {
    SCOPED_TRACE(line.toStdString());
    QProcess sh;
    sh.start("/bin/sh", {"-c", "for a in " + line + "; do printf '[%s]\\n' \"$a\"; done"});
    ASSERT_TRUE(sh.waitForFinished(5000));
    QStringList expected;
    for (const QString &l : QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      expected << l.mid(1, l.size() - 2);
    EXPECT_EQ(splitBrowserCommandLine(line), expected);
  }
}
