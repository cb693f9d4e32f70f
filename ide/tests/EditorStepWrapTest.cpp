// The next-editor and previous-editor keys without the window selector:
// one step along the editors' tabs, from the last tab to the first and
// from the first back to the last, also when the first is the Dashboard
// and no editor.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "IdeTestSupport.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class EditorStepWrap : public SampleSolutionTest
{
};
} // namespace

TEST_F(EditorStepWrap, NextAndPreviousEditorKeysWrapAroundTheTabs)
{
  window_->show();
  QWidget *a = window_->openTextFile(Path(file("main.c")));
  QWidget *b = window_->openTextFile(Path(file("stats.c")));
  QWidget *c = window_->openTextFile(Path(file("stats.h")));
  ASSERT_TRUE(a && b && c);
  settings_->option(QStringLiteral("Environment/Show Selector"))->setValue(false);
  WindowGroup *group = WindowGroup::groupOf(a);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(WindowGroup::groupOf(b), group);
  ASSERT_EQ(WindowGroup::groupOf(c), group);
  const QList<QWidget *> tabs = group->shownWindows();
  // The three files, and any page the group showed before them.
  ASSERT_GE(tabs.size(), 3);
  const int last = int(tabs.size()) - 1;
  QApplication::setActiveWindow(window_);

  struct Case
  {
    int from;  // index of the tab the user is in
    bool back; // Ctrl+Shift+F6 rather than Ctrl+F6
    int to;
  } cases[] = {{0, false, 1}, {last - 1, false, last}, {last, false, 0}, {last, true, last - 1}, {0, true, last}};
  for (const Case &k : cases) {
    SCOPED_TRACE(QString("from %1%2").arg(k.from).arg(k.back ? " back" : "").toStdString());
    window_->focusEdit(tabs[k.from]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->currentWindow() == tabs[k.from]; }, 30000));
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : tabs[k.from];
    QTest::keyClick(focus, Qt::Key_F6, k.back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    EXPECT_EQ(group->currentWindow(), tabs[k.to]) << group->currentWindow()->windowTitle().toStdString() << " for "
                                                 << tabs[k.to]->windowTitle().toStdString();
    EXPECT_EQ(group->shownWindows(), tabs);
  }
}
