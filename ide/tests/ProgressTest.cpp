// The progress of long operations in the main window: the label and its
// nested states, the "completed in" lines in the build log, the remaining
// time, the time and rate texts, and the build indicator's cells.
#include "BuildLog.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "GlassBars.h"
#include "IdeTestSupport.h"
#include "PunctuationProvider.h"
#include "TolmLabel.h"
#include "TolmWindow.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives a real main window through progress calls under a clock that moves only when a test adds
// to now_, so durations and rates come out exact. SetUp builds the settings, GUI description,
// window and log in that order, and TearDown undoes them. The tests start an operation with step 0
// and a total, advance the clock, report steps, then read the shared label and the log rows that
// groupLines flattens. The label is reached through a static call, so each operation must be ended
// before the next check expects no label.
class Progress : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    // Kept so that TearDown can put the process-wide directory back; the temporary one goes away
    // with the fixture.
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = new TolmWindow(&builder_, QString());
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    // The lambda holds this fixture's address while the setter is static, so TearDown has to
    // replace the clock before the fixture is destroyed.
    TolmWindow::setProgressClock([this] { return now_; });
    log_ = window_->buildLog();
    ASSERT_NE(log_, nullptr);
    log_->clear();
  }
  void TearDown() override
  {
    TolmWindow::setProgressClock({});
    // The window goes while settings_ and builder_ still exist. If SetUp stopped at a failed
    // assertion before creating it, the pointer is null and the delete does nothing.
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  // The status texts of the log's groups, depth first.
  QStringList groupLines() const
  {
    QStringList lines;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
      // Only rows with children or a status are listed, so plain message lines drop out. A row of
      // another type is not listed, but its children are still visited.
      if (auto *row = dynamic_cast<BuildLogItem *>(item))
        if (row->childCount() > 0 || !row->status().isEmpty())
          lines << row->message() + " | " + row->status();
      for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i));
    };
    for (BuildLogItem *row : log_->topLevelItems())
      walk(row);
    return lines;
  }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  BuildLog *log_ = nullptr;
  // The starting value is arbitrary, since the expected texts depend only on differences.
  qint64 now_ = 1000000;
};

TEST(ProgressTexts, TimesAndRates)
{
  const struct
  {
    // Below 1000 the time stays in milliseconds; from there it is seconds to one decimal, halves
    // going up: 1949 gives 1.9 and 1950 gives 2.0. There is no change to minutes, so 61050 gives
    // 61.1 s.
    qint64 ms;
    const char *text;
  } times[] = {{0, "0 ms"},       {999, "999 ms"},      {1000, "1.0 s"},  {1949, "1.9 s"},
               {1950, "2.0 s"},   {12345, "12.3 s"},    {59999, "60.0 s"}, {61050, "61.1 s"}};
  for (const auto &t : times)
    EXPECT_EQ(TolmWindow::progressTime(t.ms), QString::fromLatin1(t.text)) << t.ms;
  EXPECT_EQ(TolmWindow::progressRate(2000, 5000, "bytes"), QStringLiteral("2,500 bytes/sec"));
  EXPECT_EQ(TolmWindow::progressRate(1000, 1234567, "words"), QStringLiteral("1,234,567 words/sec"));
  // No elapsed time must yield a rate of zero rather than a division by zero.
  EXPECT_EQ(TolmWindow::progressRate(0, 100, "bytes"), QStringLiteral("0 bytes/sec"));
}

TEST_F(Progress, AnOperationEndsAtItsTotalWithItsDurationInTheLog)
{
  window_->displayProgress2(0, 10, "Checking", nullptr, log_);
  ProgressLabel *label = TolmWindow::progressLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Checking"));
  EXPECT_EQ(label->totalSteps(), 10);
  for (int done = 1; done < 10; ++done) {
    now_ += 100;
    // Updates pass 0 and null for the total and text, which stay as the starting call gave them.
    window_->displayProgress2(done, 0, nullptr, nullptr, log_);
    ASSERT_NE(TolmWindow::progressLabel(), nullptr) << done;
    EXPECT_EQ(label->progress(), done);
  }
  // Nine steps of 100 ms and this one make 1949 ms, just under the point where the text would
  // become 2.0 s.
  now_ += 1049;
  window_->displayProgress2(10, 0, nullptr, nullptr, log_);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
  EXPECT_EQ(groupLines(), QStringList{"Checking | Checking completed in 1.9 s"});

  // done = -1 ends an operation early; a unit adds the rate of the total.
  log_->clear();
  window_->displayProgress2(0, 4000, "Reading", "bytes", log_);
  now_ += 2000;
  // No step was reported, yet the rate counts the full total: 4000 bytes over 2 s is 2,000
  // bytes/sec.
  window_->displayProgress2(-1, 0, nullptr, nullptr, log_);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
  EXPECT_EQ(groupLines(), QStringList{"Reading | Reading completed in 2.0 s " + PunctuationProvider::global().dash() +
                                      " 2,000 bytes/sec"});
}

// Mended: the enclosing operation's line reported the innermost one's text
// and a time from the innermost one's start.
TEST_F(Progress, TheEnclosingOperationReportsItsOwnTextAndTime)
{
  window_->displayProgress2(0, 2, "Downloading", nullptr, log_);
  now_ += 100;
  window_->displayProgress2(0, 10, "Erasing", nullptr, log_);
  ProgressLabel *label = TolmWindow::progressLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Erasing"));
  now_ += 949;
  window_->displayProgress2(10, 0, nullptr, nullptr, log_);
  // The label shows the enclosing operation again.
  ASSERT_EQ(TolmWindow::progressLabel(), label);
  EXPECT_EQ(label->text(), QStringLiteral("Downloading"));
  EXPECT_EQ(label->totalSteps(), 2);
  EXPECT_EQ(label->progress(), 0);
  // The outer operation now totals 100 + 949 + 900 = 1949 ms, or 1.9 s. Measured from the inner
  // start it would be 1849 ms, or 1.8 s, so the two cannot be confused.
  now_ += 900;
  window_->displayProgress2(1, 0, nullptr, nullptr, log_);
  window_->displayProgress2(2, 0, nullptr, nullptr, log_);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
  EXPECT_EQ(groupLines(), (QStringList{"Downloading | Downloading completed in 1.9 s",
                                       "Erasing | Erasing completed in 949 ms"}));
}

TEST_F(Progress, RemainingTimeTraceTextsAndTheDisabledDisplay)
{
  window_->displayProgress2(0, 20000, "Downloading", "bytes", log_);
  now_ += 2000;
  // 5000 bytes in 2 s is 2,500 per second, and the 15000 left at that rate take 6.0 s.
  window_->displayProgress2(5000, 0, nullptr, nullptr, log_);
  ASSERT_NE(TolmWindow::progressLabel(), nullptr);
  EXPECT_EQ(TolmWindow::progressLabel()->text(), "Downloading " + PunctuationProvider::global().dash() +
                                                     " 6.0 s remaining at 2,500 bytes/sec");
  window_->displayProgress2(-1, 0, nullptr, nullptr, log_);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);

  // A text beginning with $ is shown without it; without a log no group.
  log_->clear();
  window_->displayProgress2(0, 3, "$Tracing", nullptr, nullptr);
  ASSERT_NE(TolmWindow::progressLabel(), nullptr);
  EXPECT_EQ(TolmWindow::progressLabel()->text(), QStringLiteral("Tracing"));
  window_->displayProgress2(3, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
  EXPECT_TRUE(groupLines().isEmpty());

  // With the display off nothing is shown and no group is opened.
  window_->setDisplayEnabled(false);
  window_->displayProgress2(0, 3, "Hidden", nullptr, log_);
  EXPECT_EQ(TolmWindow::progressLabel(), nullptr);
  EXPECT_TRUE(log_->topLevelItems().isEmpty());
  window_->setDisplayEnabled(true);
}

TEST_F(Progress, TheBuildIndicatorCells)
{
  TextIconLabel *cells = window_->buildIndicator();
  ASSERT_NE(cells, nullptr);
  const struct
  {
    int errors, warnings, notes;
    bool building;
    // Cells are errors, warnings, notes. Warnings alone still show a zero error count, notes alone
    // leave the first cell bare, and an idle window without counts keeps an icon but no text.
    const char *texts[3];
    bool icons[3];
  } rows[] = {
    {0, 3, 0, false, {" 0 ", " 3 ", ""}, {true, true, false}},
    {0, 0, 2, false, {"", "", " 2 "}, {false, false, true}},
    {2, 0, 1, false, {" 2 ", "", " 1 "}, {true, false, true}},
    {4, 7, 9, false, {" 4 ", " 7 ", " 9 "}, {true, true, true}},
    {0, 0, 0, true, {" Building ", "", ""}, {true, false, false}},
    {0, 0, 0, false, {"", "", ""}, {true, false, false}},
  };
  for (const auto &r : rows) {
    window_->setState(r.building ? TolmWindow::Building : TolmWindow::Idle);
    // The counts follow the state because entering Building clears them. In the last row, setting
    // zeros also blanks the text that leaving Building puts in the first cell.
    window_->setBuildErrorCounts(r.errors, r.warnings, r.notes);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(cells->cellText(i), QString::fromLatin1(r.texts[i])) << r.errors << r.warnings << r.notes << " " << i;
      EXPECT_EQ(!cells->cellPixmap(i).isNull(), r.icons[i]) << r.errors << r.warnings << r.notes << " " << i;
    }
    int e, w, n;
    TolmWindow::buildErrorCounts(e, w, n);
    EXPECT_EQ(QList<int>({e, w, n}), QList<int>({r.errors, r.warnings, r.notes}));
  }
  // Building clears the counts; leaving it with none shows " Built OK ".
  window_->setState(TolmWindow::Idle);
  // Nonzero counts go in first, so the final text can appear only if Building really cleared them.
  window_->setBuildErrorCounts(1, 1, 1);
  window_->setState(TolmWindow::Building);
  EXPECT_EQ(cells->cellText(0), QStringLiteral(" Building "));
  window_->setState(TolmWindow::Idle);
  EXPECT_EQ(cells->cellText(0), QStringLiteral(" Built OK "));
}

} // namespace
