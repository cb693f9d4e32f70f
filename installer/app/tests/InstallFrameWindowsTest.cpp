// The installer's optional windows: the backdrop with its slideshow, which
// refuses to close and asks for the run's termination instead, and the
// compact status dialog.
#include "InstallCheckMessageBox.h"
#include "InstallContext.h"
#include "InstallMainWindow.h"
#include "InstallStatus.h"
#include "InstallWizard.h"
#include "InstallWizardApplication.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

namespace {

// A run that can always be ended without harm.
class HarmlessRun : public InstallWizardApplication
{
public:
  HarmlessRun(QWidget *frame, InstallWizard *wizard)
      : InstallWizardApplication({QStringLiteral("Setup")}, frame, wizard, nullptr, false)
  {
  }

protected:
  int terminationRisk(InstallWizardDialog *) override { return 0; }
};

class InstallFrameWindows : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    ASSERT_TRUE(pages_.isValid());
    // Each page names itself; the expected texts are the pages' own.
    for (const char *name : {"one", "two", "three"}) {
      QFile f(pages_.filePath(QString::fromLatin1(name) + ".html"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("<html><body><p>Slide ") + name + "</p></body></html>");
    }
    setInstallMacro(QStringLiteral("SlideDir"), pages_.path());
  }
  void TearDown() override
  {
    setAskUserAnswerer(nullptr);
    clearInstallMacros();
  }

  QTemporaryDir pages_;
};

TEST_F(InstallFrameWindows, TheSlideshowStepsThroughItsPagesAndStopsOrLoops)
{
  struct Case
  {
    const char *pages;
    bool loop;
    int interval;
    // The page shown first, then after each further step; "+" after a
    // name: the timer still runs.
    QStringList shown;
  };
  const Case cases[] = {
      {"one.html", false, 3, {"one"}},
      {"one.html", false, 3, {"one", "one"}},
      {"one.html|two.html", false, 5, {"one+", "two", "two"}},
      {"|one.html||two.html|three.html|", false, 1, {"one+", "two+", "three", "three"}},
      {"one.html|two.html", true, 2, {"one+", "two+", "one+", "two+", "one+"}},
      {"two.html", true, 4, {"two+", "two+", "two+"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pages) + (c.loop ? " looping" : ""));
    InstallMainWindow frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Setup"));
    frame.showSlideshow(QStringLiteral("$(SlideDir)"), QString::fromLatin1(c.pages), c.interval, c.loop,
                        InstallMainWindow::defaultPaper());
    EXPECT_EQ(frame.textView()->searchPaths(), QStringList{pages_.path()});
    EXPECT_EQ(frame.slideTimer()->interval(), c.interval * 1000);
    EXPECT_FALSE(frame.slideTimer()->isSingleShot());
    QStringList seen;
    for (int i = 0; i < c.shown.size(); ++i) {
      if (i > 0)
        QMetaObject::invokeMethod(&frame, "timeout");
      const QString text = frame.textView()->toPlainText().trimmed();
      seen << text.section(' ', 1) + (frame.slideTimer()->isActive() ? "+" : "");
    }
    EXPECT_EQ(seen, c.shown);
  }
}

TEST_F(InstallFrameWindows, TheBackdropsPaperIsTheGivenColour)
{
  InstallMainWindow frame;
  EXPECT_EQ(frame.textView()->palette().color(QPalette::Active, QPalette::Base), QColor(36, 39, 152));
  frame.resize(300, 200);
  frame.showSlideshow(QStringLiteral("$(SlideDir)"), QStringLiteral("one.html"), 1, false, QColor(10, 120, 30));
  frame.show();
  const QImage picture = frame.grab().toImage();
  picture.save(screensDirectory() + "/install-main-window.png");
  // A corner of the page away from the text.
  EXPECT_EQ(QColor(picture.pixel(picture.width() - 20, picture.height() - 20)), QColor(10, 120, 30));
}

TEST_F(InstallFrameWindows, ClosingTheBackdropAsksToTerminateInsteadOfClosing)
{
  QStringList asked;
  QList<int> answers{CheckNo, CheckYes};
  setAskUserAnswerer([&](const QString &message, const QString &, int, int defaultButton) {
    asked << message;
    return answers.isEmpty() ? defaultButton : answers.takeFirst();
  });
  auto *frame = new InstallMainWindow;
  auto *wizard = new ClassicInstallWizard(nullptr, QPixmap());
  HarmlessRun run(frame, wizard);
  ASSERT_TRUE(run.isReady());
  EXPECT_EQ(frame->focusProxy(), wizard);
  QSignalSpy cancels(frame, &InstallMainWindow::cancelClicked);
  frame->show();

  // No: the window stays and the run goes on.
  EXPECT_FALSE(frame->close());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(cancels.count(), 1);
  EXPECT_EQ(asked, QStringList{"The installation is not complete"});
  EXPECT_FALSE(run.hasEnded());

  // Yes: the run ends; the window was still not closed by the click.
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(cancels.count(), 2);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_TRUE(run.hasEnded());
}

TEST_F(InstallFrameWindows, TheStatusDialogShowsItsFourRows)
{
  InstallStatus status;
  EXPECT_EQ(status.windowTitle(), QStringLiteral("Status"));
  auto *grid = qobject_cast<QGridLayout *>(status.layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->spacing(), 10);
  EXPECT_EQ(grid->contentsMargins(), QMargins(15, 15, 15, 15));
  ASSERT_EQ(grid->rowCount(), 4);
  ASSERT_EQ(grid->columnCount(), 2);
  const struct
  {
    const char *label;
    QWidget *value;
  } rows[] = {
      {"Installing:", status.fileLabel()},
      {"Current package:", status.packageBar()},
      {"Total progress:", status.totalBar()},
      {"Disk free:", status.diskBar()},
  };
  status.show();
  int row = 0;
  for (const auto &r : rows) {
    SCOPED_TRACE(r.label);
    auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromLatin1(r.label));
    EXPECT_EQ(grid->itemAtPosition(row, 1)->widget(), r.value);
    if (auto *bar = qobject_cast<InstallProgressBar *>(r.value)) {
      EXPECT_FALSE(bar->isTextVisible());
      EXPECT_GE(bar->width(), 202);
      EXPECT_EQ(bar->minimumWidth(), 202);
    }
    ++row;
  }
  EXPECT_EQ(status.fileLabel()->text(), QStringLiteral("file.c"));
  status.totalBar()->setValue(40);
  status.grab().save(screensDirectory() + "/install-status.png");
}

} // namespace
