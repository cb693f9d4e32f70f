// The Find pane's results filter box shows how far a find over a folder has
// got: the share of the folder's files searched, one step per file, and no
// fill once the search is complete.
#include "FindWindow.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Notes the filter box's progress each time the pane takes a call queued
// from the search's thread, so every value it held between them is seen.
class ProgressWatcher : public QObject
{
public:
  explicit ProgressWatcher(TolmLineEdit *edit) : edit_(edit) {}
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::MetaCall)
      note();
    return false;
  }
  void note()
  {
    if (seen.isEmpty() || seen.last() != edit_->progress())
      seen << edit_->progress();
  }
  QList<double> seen;

private:
  TolmLineEdit *edit_;
};

class FindInFilesProgress : public SampleSolutionTest
{
};

TEST_F(FindInFilesProgress, TheFilterBoxFillsOneStepPerFileAndEmptiesWhenComplete)
{
  // Five text files, four of them holding the word, below a folder the
  // search goes through with its sub-folders; a C file the pattern leaves out.
  QTemporaryDir tree;
  ASSERT_TRUE(QDir(tree.path()).mkpath("b/c"));
  const struct
  {
    const char *name, *text;
  } files[] = {
    {"a1.txt", "needle\n"}, {"a2.txt", "hay\n"}, {"b/b1.txt", "one needle\n"},
    {"b/c/c1.txt", "needle needle\n"}, {"b/c/c2.txt", "x\nneedle\n"}, {"b/skip.c", "needle\n"},
  };
  for (const auto &f : files) {
    QFile out(tree.path() + "/" + f.name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f.text);
  }
  // The files searched, as find(1) lists them.
  QProcess finder;
  finder.start("find", {tree.path(), "-type", "f", "-name", "*.txt"});
  ASSERT_TRUE(finder.waitForFinished(30000));
  const int total = int(finder.readAllStandardOutput().trimmed().split('\n').size());
  ASSERT_EQ(total, 5);

  window_->show();
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  find->showWindow();
  QApplication::processEvents();
  TolmLineEdit *refine = find->refineField()->lineEdit();
  ASSERT_NE(refine, nullptr);
  EXPECT_EQ(refine->progress(), 0.0);

  // The user's search: the word, "Folder And Sub-folders", the folder and
  // the file pattern, then the find button.
  find->findField()->setEditText(QStringLiteral("needle"));
  find->lookInField()->setCurrentIndex(FindWindow::FolderTree);
  find->folderField()->setEditText(tree.path());
  find->fileMatchField()->setEditText(QStringLiteral("*.txt"));
  ProgressWatcher watcher(refine);
  find->installEventFilter(&watcher);
  ASSERT_TRUE(find->findAllButton()->isEnabled());
  find->findAllButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 30000));
  watcher.note();
  find->removeEventFilter(&watcher);

  QList<double> want{0.0};
  for (int done = 1; done <= total; ++done)
    want << double(done) / total;
  want << 0.0;
  EXPECT_EQ(watcher.seen, want);
  EXPECT_EQ(refine->progress(), 0.0);
  EXPECT_EQ(find->matchingLines(), 4);
  EXPECT_EQ(find->filesWithMatches(), 4);
  EXPECT_TRUE(find->statusText().startsWith(QStringLiteral("Search complete"))) << find->statusText().toStdString();
}

} // namespace
