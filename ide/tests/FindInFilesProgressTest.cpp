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
#include <QIcon>
#include <QImage>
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

// Five text files, four of them holding the word, below a folder the
// search goes through with its sub-folders; a C file the pattern leaves out.
void writeTree(const QString &root)
{
  ASSERT_TRUE(QDir(root).mkpath("b/c"));
  const struct
  {
    const char *name, *text;
  } files[] = {
    {"a1.txt", "needle\n"}, {"a2.txt", "hay\n"}, {"b/b1.txt", "one needle\n"},
    {"b/c/c1.txt", "needle needle\n"}, {"b/c/c2.txt", "x\nneedle\n"}, {"b/skip.c", "needle\n"},
  };
  for (const auto &f : files) {
    QFile out(root + "/" + f.name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f.text);
  }
}

// The user's search: the word, "Folder And Sub-folders", the folder and
// the file pattern.
void fillIn(FindWindow *find, const QString &folder)
{
  find->findField()->setEditText(QStringLiteral("needle"));
  find->lookInField()->setCurrentIndex(FindWindow::FolderTree);
  find->folderField()->setEditText(folder);
  find->fileMatchField()->setEditText(QStringLiteral("*.txt"));
}

QImage iconImage(const QIcon &icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

class FindInFilesProgress : public SampleSolutionTest
{
};

TEST_F(FindInFilesProgress, TheFilterBoxFillsOneStepPerFileAndEmptiesWhenComplete)
{
  QTemporaryDir tree;
  ASSERT_NO_FATAL_FAILURE(writeTree(tree.path()));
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

  // The user's search, then the find button.
  fillIn(find, tree.path());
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

namespace {

// What the find button shows each time the pane takes a call queued from
// the search's thread.
class ButtonWatcher : public QObject
{
public:
  explicit ButtonWatcher(QToolButton *button) : button_(button) {}
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::MetaCall)
      note();
    return false;
  }
  void note() { seen << qMakePair(button_->text(), iconImage(button_->icon())); }
  QList<QPair<QString, QImage>> seen;

private:
  QToolButton *button_;
};

TEST_F(FindInFilesProgress, TheFindButtonShowsStopWhileSearchingAndTheStatusCountsAsGrepDoes)
{
  QTemporaryDir tree;
  ASSERT_NO_FATAL_FAILURE(writeTree(tree.path()));
  // grep's count of the matching lines and of the files holding them.
  auto grep = [&](const QStringList &options) {
    QProcess p;
    p.start("grep", QStringList{"-r", "--include=*.txt"} + options + QStringList{"needle", tree.path()});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
  };
  int lines = 0;
  for (const QString &row : grep({"-c"}))
    lines += row.section(':', -1).toInt();
  const int holding = int(grep({"-l"}).size());
  ASSERT_EQ(lines, 4);

  const QImage findPicture = iconImage(QIcon(QStringLiteral(":/icons/actions/EditFind.png")));
  const QImage stopPicture = iconImage(QIcon(QStringLiteral(":/icons/actions/Debug.Stop.png")));
  ASSERT_FALSE(findPicture.isNull());
  ASSERT_FALSE(stopPicture.isNull());
  ASSERT_NE(findPicture, stopPicture);

  window_->show();
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  find->showWindow();
  QApplication::processEvents();
  QToolButton *button = find->findAllButton();
  EXPECT_EQ(button->text(), QStringLiteral("Find"));
  EXPECT_EQ(iconImage(button->icon()), findPicture);

  fillIn(find, tree.path());
  ButtonWatcher watcher(button);
  find->installEventFilter(&watcher);
  button->click();
  // At once the button offers to stop the search it started.
  EXPECT_TRUE(find->isSearching());
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
  EXPECT_EQ(iconImage(button->icon()), stopPicture);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 30000));
  find->removeEventFilter(&watcher);
  watcher.note();
  // It read "Stop" with the stop picture until the search ended, then "Find"
  // with the find picture again.
  ASSERT_GE(watcher.seen.size(), 2);
  EXPECT_EQ(watcher.seen.last().first, QStringLiteral("Find"));
  EXPECT_EQ(watcher.seen.last().second, findPicture);
  bool ended = false;
  for (const auto &state : watcher.seen) {
    if (state.first == QStringLiteral("Find"))
      ended = true;
    else {
      EXPECT_FALSE(ended) << "Stop after the search ended";
      EXPECT_EQ(state.first, QStringLiteral("Stop"));
      EXPECT_EQ(state.second, stopPicture);
    }
  }
  // The results filter box's hint counts what grep counts.
  const QString want = QStringLiteral("Search complete -- %1 matches in %2 files").arg(lines).arg(holding);
  EXPECT_EQ(find->refineField()->lineEdit()->placeholderText(), want);
  EXPECT_EQ(find->statusText(), want);

  // Stopped at once: "Interrupted", and the button reads "Find" again.
  find->findField()->setEditText(QStringLiteral("include"));
  find->folderField()->setEditText(QStringLiteral("/usr/include"));
  find->fileMatchField()->setEditText(QStringLiteral("*.h"));
  button->click();
  ASSERT_TRUE(find->isSearching());
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
  button->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 60000));
  EXPECT_EQ(button->text(), QStringLiteral("Find"));
  EXPECT_EQ(iconImage(button->icon()), findPicture);
  if (find->wasInterrupted())
    EXPECT_TRUE(find->refineField()->lineEdit()->placeholderText().startsWith(QStringLiteral("Interrupted -- ")))
      << find->refineField()->lineEdit()->placeholderText().toStdString();
}

} // namespace
