// A solution opened from a link: in the build log the session's restore
// is one group, with the preparation and the reading of the session file
// nested in it, in that order; a head-up window that the solution's layout
// leaves empty is gone afterwards, while one that holds an editor stays.
#include "BuildLog.h"
#include "GUIBuilder.h"
#include "HUD.h"
#include "TolmCodeEdit.h"
#include "Path.h"
#include "WindowGroup.h"
#include "IdeTestFixture.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class SolutionLoadProgress : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde(recordingAnswerer(boxes_, QStringLiteral(": "), [] { return int(TolmDialog::Ok); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
  QStringList boxes_;
};

TEST_F(SolutionLoadProgress, TheSessionsRestoreIsOneGroupWithItsStepsNested)
{
  copySample(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_FALSE(HasFatalFailure());
  window_->linkClicked(QUrl::fromLocalFile(sample_ + "/hello.kqp").toString());
  ASSERT_TRUE(window_->isSolutionLoaded()) << boxes_.join('\n').toStdString();
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  BuildLogItem *restore = nullptr;
  for (BuildLogItem *row : log->topLevelItems())
    if (row->message() == "Restoring state from previous session")
      restore = row;
  ASSERT_NE(restore, nullptr);
  QStringList steps;
  for (int i = 0; i < restore->childCount(); ++i)
    steps << static_cast<BuildLogItem *>(restore->child(i))->message();
  EXPECT_EQ(steps, (QStringList{"Preparing to load data", "Loading session data from file"}));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(SolutionLoadProgress, EmptyHeadUpWindowsGoWhenASolutionOpens)
{
  copySample(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_FALSE(HasFatalFailure());
  QPointer<HUD> empty = new HUD(window_, QUuid::createUuid());
  QPointer<HUD> holding = new HUD(window_, QUuid::createUuid());
  // An editor of a file from elsewhere, moved into the second one.
  {
    QFile notes(root_.filePath("notes.c"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("/* notes */\n");
  }
  TolmCodeEdit *editor = window_->openTextFile(Path(root_.filePath("notes.c")));
  ASSERT_NE(editor, nullptr);
  holding->middleGroup()->addWindow(editor, WindowGroup::Current);
  empty->showWindow();
  holding->showWindow();
  QApplication::processEvents();
  ASSERT_TRUE(empty->isVisible());

  window_->linkClicked(QUrl::fromLocalFile(sample_ + "/hello.kqp").toString());
  ASSERT_TRUE(window_->isSolutionLoaded()) << boxes_.join('\n').toStdString();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(empty.isNull());
  EXPECT_FALSE(HUD::all().contains(empty.data()));
  ASSERT_FALSE(holding.isNull());
  EXPECT_TRUE(HUD::all().contains(holding.data()));
  delete holding.data();
}

} // namespace
