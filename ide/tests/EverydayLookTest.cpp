// What the main window shows along a user's everyday road over the example
// solution: each window in the place its layout gives it, with its lists
// readable there.
#include "IdeTestSupport.h"
#include "RegistersWindow.h"
#include "RegistersWindowListView.h"
#include "TolmDockWindow.h"
#include "VariableView.h"
#include "VariableWindow.h"
#include "WatchWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EverydayLook : public SampleSolutionTest
{
protected:
  // The list of a dock window whose columns the user reads, if it has one.
  static QTreeWidget *columnList(TolmDockWindow *w)
  {
    if (auto *variables = qobject_cast<VariableWindow *>(w))
      return variables->view();
    if (auto *registers = qobject_cast<RegistersWindow *>(w))
      return registers->registerList();
    return nullptr;
  }
};

// A dock window brought to the front of its group is no wider than the
// group's page: nothing of it (the value column of a variable or register
// list, above all) lies beyond the group's edge, where nobody can see or
// scroll to it.
TEST_F(EverydayLook, EveryDockWindowFitsTheGroupItIsShownIn)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->resize(1400, 860);
  window_->show();
  int lists = 0;
  for (const char *perspective : {"Standard", "Debug"}) {
    window_->setPerspective(perspective);
    QTest::qWait(200);
    for (TolmDockWindow *w : window_->findChildren<TolmDockWindow *>()) {
      w->showWindow();
      QApplication::processEvents();
      if (!w->isVisible() || !w->parentWidget())
        continue;
      const QRect page = w->parentWidget()->rect();
      EXPECT_LE(w->geometry().right(), page.right())
        << perspective << ": " << w->caption().toStdString() << " is " << w->width() << " wide in a page of "
        << page.width();
      if (QTreeWidget *list = columnList(w); list && list->isVisible()) {
        ++lists;
        // The last shown column ends inside the list's visible part.
        int last = -1;
        for (int c = 0; c < list->columnCount(); ++c)
          if (!list->isColumnHidden(c))
            last = c;
        ASSERT_GE(last, 1) << w->caption().toStdString();
        const int end = list->header()->sectionViewportPosition(last) + list->header()->sectionSize(last);
        const int visibleEnd = list->viewport()->mapTo(w->parentWidget(), QPoint(end, 0)).x();
        EXPECT_LE(visibleEnd, page.right() + 1)
          << perspective << ": " << w->caption().toStdString() << "'s column "
          << list->headerItem()->text(last).toStdString() << " ends at " << visibleEnd << " in a page of "
          << page.width();
      }
    }
  }
  // The variable and register windows were among them.
  EXPECT_GE(lists, 4);
  window_->setPerspective("Debug");
  for (TolmDockWindow *w : window_->findChildren<TolmDockWindow *>())
    if (w->caption() == "Locals" || w->caption() == "Registers 1")
      w->showWindow();
  QTest::qWait(200);
  window_->grab().save(screensDirectory() + "/everyday-debug-layout.png");
}

// The user adds a watch as the watch window offers it: one click on the
// empty last row's Expression cell opens its editor, the typed expression
// and Return make it a watch (and a new empty row follows).
TEST_F(EverydayLook, OneClickOnTheWatchWindowsEmptyRowStartsAWatch)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->resize(1400, 860);
  window_->show();
  window_->setPerspective("Debug");
  WatchWindow *watch = nullptr;
  for (WatchWindow *w : window_->findChildren<WatchWindow *>())
    if (w->actionName() == "Watch1Window")
      watch = w;
  ASSERT_NE(watch, nullptr);
  watch->showWindow();
  QTest::qWait(200);
  VariableView *view = watch->view();
  ASSERT_TRUE(view->isVisible());
  for (const char *expression : {"STATS_LIMIT", "weights[2]"}) {
    ASSERT_GE(view->topLevelItemCount(), 1);
    QTreeWidgetItem *empty = view->topLevelItem(view->topLevelItemCount() - 1);
    ASSERT_TRUE(empty->text(VariableView::ExpressionColumn).isEmpty());
    // Nothing chosen before: the click is the row's first.
    view->clearSelection();
    view->setCurrentItem(nullptr);
    const QRect cell = view->visualRect(view->model()->index(view->topLevelItemCount() - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << expression << ": no editor after one click on the empty row";
    QTest::keyClicks(editor, expression);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(watch->watchedExpressions().contains(expression))
      << expression << " not among " << watch->watchedExpressions().join(", ").toStdString();
  }
  EXPECT_EQ(watch->watchedExpressions().size(), 2) << watch->watchedExpressions().join(", ").toStdString();
}

} // namespace
