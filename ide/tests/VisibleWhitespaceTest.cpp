// Edit > Advanced > Visible Whitespace on a C source open in the main
// window: the editor draws a mark in the first column of a tab and in
// every space, the text keeps its columns, and the command again hides
// the marks.
#include "IdeTestSupport.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class VisibleWhitespace : public SampleSolutionTest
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }, 30000));
  }

  // The Edit menu's entry (in any of its submenus) that runs the command.
  QAction *editMenuEntry(const char *name) const
  {
    QMenu *edit = nullptr;
    for (QAction *a : window_->menuBar()->actions())
      if (a->menu() && a->text().remove('&').trimmed() == QLatin1String("Edit"))
        edit = a->menu();
    QList<QMenu *> menus;
    if (edit)
      menus << edit;
    while (!menus.isEmpty()) {
      QMenu *menu = menus.takeFirst();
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

  // The pixels of one character cell of the first text line.
  QImage cell(const QImage &shot, int column) const
  {
    const int x = edit_->gutterWidth() + edit_->characterWidth() * (column - edit_->leftColumn());
    return shot.copy(x, 0, edit_->characterWidth(), edit_->lineHeight());
  }

  static bool blank(const QImage &image)
  {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != image.pixel(0, 0))
          return false;
    return true;
  }

  TolmCodeEdit *edit_ = nullptr;
};

} // namespace

TEST_F(VisibleWhitespace, TheEditMenuCommandShowsAndHidesTheMarksOfSpacesAndTabs)
{
  // A tab from column 0 to the stop at 4, then "x y": x at 4, the space at
  // 5, y at 6.  The caret stays on another line so no caret or cursor-line
  // band crosses the first.
  edit_->setTabSize(4);
  edit_->setText(QStringLiteral("\tx y\n\nz\n"));
  edit_->document()->clearSelection();
  edit_->document()->setCaret(2, 0);
  edit_->setTopLine(0);
  edit_->setLeftColumn(0);
  const struct
  {
    int column;
    bool markedWhenShown;
    const char *what;
  } cells[] = {
    {0, true, "the tab's first column"},
    {1, false, "the tab's second column"},
    {3, false, "the tab's last column"},
    {5, true, "the space"},
  };
  window_->updateGUI();
  QAction *entry = editMenuEntry("EditToggleVisibleWhitespace");
  ASSERT_NE(entry, nullptr) << "Visible Whitespace is in no Edit menu";
  const QImage hidden = edit_->grab().toImage();
  for (const auto &c : cells)
    EXPECT_TRUE(blank(cell(hidden, c.column))) << c.what;
  const QImage x = cell(hidden, 4), y = cell(hidden, 6);
  ASSERT_FALSE(blank(x));
  ASSERT_FALSE(blank(y));

  const struct
  {
    bool shown;
  } steps[] = {{true}, {false}, {true}};
  for (const auto &step : steps) {
    SCOPED_TRACE(step.shown ? "shown" : "hidden");
    window_->updateGUI();
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    QApplication::processEvents();
    const QImage shot = edit_->grab().toImage();
    for (const auto &c : cells)
      EXPECT_EQ(!blank(cell(shot, c.column)), step.shown && c.markedWhenShown) << c.what;
    // The letters stay where they were.
    EXPECT_EQ(cell(shot, 4), x);
    EXPECT_EQ(cell(shot, 6), y);
  }
  // Only the picture changed: the text is the same.
  EXPECT_EQ(edit_->document()->text(), QStringLiteral("\tx y\n\nz\n"));
}
