// Edit > Bookmarks as a user runs it on a C source: numbered bookmarks set
// and gone to from their submenus and keys, and the in-document moves and
// clears, each seen on the caret and on the editor's marked lines.
#include "CodeEditBuffer.h"
#include "CodeEditDocument.h"
#include "IdeTestSupport.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the bookmark commands on one generated 40-line document and judges them by the caret's
// line and the Bookmarked flags in the buffer. A test puts the caret on a line with caretTo,
// issues a command through run or a key click, then compares caretLine or marked with the expected
// lines. Lines count from 0 throughout, and the fixture builds the text anew for each test.
class NumberedBookmarks : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    window_->show();
    edit_ = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(file("main.c"))));
    ASSERT_NE(edit_, nullptr);
    window_->activateWindow();
    edit_->setFocus();
    // Focus arrives through the event loop, so this spins it for up to 30 seconds instead of
    // testing hasFocus() once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }, 30000));
    QString text;
    for (int i = 0; i < 40; ++i)
      text += QStringLiteral("int line%1;\n").arg(i);
    edit_->setText(text);
  }

  // The entry of Edit > Bookmarks (or a submenu of it) for the command.
  QAction *bookmarksEntry(const char *name) const
  {
    // A work queue: submenus found on the way are appended and searched after the menus already
    // waiting.
    QList<QMenu *> menus;
    for (QAction *a : window_->menuBar()->actions())
      if (a->menu() && a->text().remove('&').trimmed() == QLatin1String("Edit"))
        for (QAction *b : a->menu()->actions())
          if (b->menu() && b->text().remove('&').trimmed() == QLatin1String("Bookmarks"))
            menus << b->menu();
    while (!menus.isEmpty()) {
      QMenu *menu = menus.takeFirst();
      // The menu is never popped up here, so the signal is emitted by hand; entries that a handler
      // fills in must exist before actions() is read.
      Q_EMIT menu->aboutToShow();
      for (QAction *a : menu->actions()) {
        if (a->menu())
          menus << a->menu();
        else if (a->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String(name))
          return a;
      }
    }
    return nullptr;
  }

  // A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop the test as well.
  void run(const char *name)
  {
    window_->updateGUI();
    QAction *entry = bookmarksEntry(name);
    ASSERT_NE(entry, nullptr) << name << " is not in Edit > Bookmarks";
    ASSERT_TRUE(entry->isEnabled()) << name;
    entry->trigger();
    QApplication::processEvents();
  }

  void caretTo(int line) { edit_->document()->setCaret(line, 0); }
  int caretLine() const { return edit_->document()->caret().line; }
  // Lines come out in ascending order whatever order they were set in: setting 5, 12, 30, 21 gives
  // 5, 12, 21, 30.
  QList<int> marked() const
  {
    QList<int> lines;
    const CodeEditBuffer &buffer = edit_->document()->buffer();
    for (int i = 0; i < buffer.lineCount(); ++i)
      if (buffer.lineFlags(i) & CodeEditBuffer::Bookmarked)
        lines << i;
    return lines;
  }

  TolmCodeEdit *edit_ = nullptr;
};

} // namespace

TEST_F(NumberedBookmarks, EachNumberGoesBackToTheLineItWasSetOn)
{
  const struct
  {
    int number, line;
  } set[] = {{1, 5}, {2, 12}, {9, 30}, {4, 21}};
  // All four are set before the first is gone to, so each number must keep its own line beside the
  // others.
  for (const auto &s : set) {
    caretTo(s.line);
    ASSERT_NO_FATAL_FAILURE(run(QByteArray("BookmarkSet" + QByteArray::number(s.number)).constData()));
  }
  EXPECT_EQ(marked(), QList<int>({5, 12, 21, 30}));
  for (const auto &s : set) {
    SCOPED_TRACE(s.number);
    caretTo(0);
    ASSERT_NO_FATAL_FAILURE(run(QByteArray("BookmarkGoTo" + QByteArray::number(s.number)).constData()));
    EXPECT_EQ(caretLine(), s.line);
  }
  // Setting a number again moves it: 2 now marks line 33.
  caretTo(33);
  ASSERT_NO_FATAL_FAILURE(run("BookmarkSet2"));
  caretTo(0);
  ASSERT_NO_FATAL_FAILURE(run("BookmarkGoTo2"));
  EXPECT_EQ(caretLine(), 33);
}

TEST_F(NumberedBookmarks, TheKeysSetAndGoToTheNumbers)
{
  const struct
  {
    Qt::Key key;
    int line;
  } keys[] = {{Qt::Key_3, 7}, {Qt::Key_6, 25}};
  for (const auto &k : keys) {
    caretTo(k.line);
    window_->updateGUI();
    QTest::keyClick(edit_, k.key, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
  }
  EXPECT_EQ(marked(), QList<int>({7, 25}));
  for (const auto &k : keys) {
    caretTo(0);
    window_->updateGUI();
    QTest::keyClick(edit_, k.key, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(caretLine(), k.line);
  }
}

TEST_F(NumberedBookmarks, TheInDocumentMovesAndClears)
{
  for (int line : {4, 10, 18, 27}) {
    caretTo(line);
    ASSERT_NO_FATAL_FAILURE(run("BookmarkToggle"));
  }
  ASSERT_EQ(marked(), QList<int>({4, 10, 18, 27}));
  // Starting on a marked line must leave it (18 goes to 27 or back to 10), while first and last do
  // not depend on the caret.
  const struct
  {
    const char *command;
    int from, to;
  } moves[] = {
    {"BookmarkNextInDocument", 11, 18}, {"BookmarkNextInDocument", 18, 27}, {"BookmarkPrevInDocument", 18, 10},
    {"BookmarkPrevInDocument", 9, 4},   {"BookmarkFirstInDocument", 20, 4}, {"BookmarkLastInDocument", 0, 27},
  };
  for (const auto &m : moves) {
    SCOPED_TRACE(std::string(m.command) + " from " + std::to_string(m.from));
    caretTo(m.from);
    ASSERT_NO_FATAL_FAILURE(run(m.command));
    EXPECT_EQ(caretLine(), m.to);
  }
  // Clearing acts on the caret's line, so only 10 drops out of the four.
  caretTo(10);
  ASSERT_NO_FATAL_FAILURE(run("BookmarkClear"));
  EXPECT_EQ(marked(), QList<int>({4, 18, 27}));
  ASSERT_NO_FATAL_FAILURE(run("BookmarkClearAllInDocument"));
  EXPECT_TRUE(marked().isEmpty());
}
