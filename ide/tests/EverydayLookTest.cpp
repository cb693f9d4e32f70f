// What the main window shows along a user's everyday road over the example
// solution: each window in the place its layout gives it, with its lists
// readable there.
#include "BuildLog.h"
#include "Dashboard.h"
#include "DashboardPane.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "MemorySummary.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "RegistersWindow.h"
#include "RegistersWindowListView.h"
#include "SystemMacros.h"
#include "TolmDockWindow.h"
#include "VariableView.h"
#include "VariableWindow.h"
#include "WidgetStrip.h"
#include "WatchWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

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
  // The dashboard in the narrow centre: every pane lies whole inside the
  // page's width (the columns go one below the other).
  auto *dashboard = qobject_cast<Dashboard *>(GUIBuilder::findObject("$ide_dashboard_window"));
  ASSERT_NE(dashboard, nullptr);
  dashboard->showWindow();
  QTest::qWait(100);
  auto *page = dashboard->findChild<QScrollArea *>("dashboard-scroll");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  for (DashboardPane *pane : {dashboard->softwareUpdatesPane(), dashboard->newsPane(), dashboard->projectsPane(),
                              dashboard->linksPane()}) {
    const QRect shown(pane->mapTo(page->viewport(), QPoint(0, 0)), pane->size());
    EXPECT_GE(shown.left(), 0) << pane->objectName().toStdString();
    EXPECT_LE(shown.right(), page->viewport()->width()) << pane->objectName().toStdString() << " in a page of "
                                                          << page->viewport()->width();
    EXPECT_GE(pane->width(), pane->minimumSizeHint().width()) << pane->objectName().toStdString();
  }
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

// The variable windows' format buttons keep their short labels when their
// commands change state, as they do once the user picks a format or a
// debug session enables them: the strip reads the same before and after.
TEST_F(EverydayLook, TheFormatButtonsOfTheVariableWindowsKeepTheirLabels)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->resize(1400, 860);
  window_->show();
  window_->setPerspective("Debug");
  int windows = 0;
  for (VariableWindow *w : window_->findChildren<VariableWindow *>()) {
    if (!w->hasToolStrip())
      continue;
    QList<QToolButton *> buttons;
    for (QToolButton *b : w->toolStrip()->findChildren<QToolButton *>())
      if (b->defaultAction() && b->defaultAction()->actionGroup())
        buttons << b;
    if (buttons.isEmpty())
      continue;
    ++windows;
    QStringList before;
    for (QToolButton *b : buttons)
      before << b->text() + "|" + b->toolTip();
    // Each format chosen in turn, and the commands disabled and enabled;
    // then again with the commands' signals blocked, as a change of the
    // selected row sets them.
    for (QToolButton *b : buttons) {
      b->defaultAction()->setChecked(true);
      b->defaultAction()->setEnabled(false);
      b->defaultAction()->setEnabled(true);
    }
    for (QToolButton *b : buttons) {
      const QSignalBlocker block(b->defaultAction());
      b->defaultAction()->setEnabled(false);
      b->defaultAction()->setChecked(true);
      b->defaultAction()->setEnabled(true);
    }
    QApplication::processEvents();
    QStringList after;
    for (QToolButton *b : buttons)
      after << b->text() + "|" + b->toolTip();
    EXPECT_EQ(after, before) << w->caption().toStdString();
    // Short labels: no button shows the command's menu text.
    for (QToolButton *b : buttons)
      EXPECT_NE(b->text(), b->defaultAction()->text().remove('&')) << w->caption().toStdString();
    // Shown in the Debug layout, every button of the strip is whole inside
    // the window (the buttons wrap into rows).
    w->showWindow();
    QApplication::processEvents();
    if (w->isVisible())
      for (QToolButton *b : w->toolStrip()->findChildren<QToolButton *>())
        if (b->isVisible())
          EXPECT_LE(b->mapTo(w, QPoint(b->width(), 0)).x(), w->width())
              << w->caption().toStdString() << ": " << b->text().toStdString();
  }
  EXPECT_GE(windows, 4);
}

// After a build the transcript's summary row shows each segment's usage
// in the status column: for the executable's own segments (hello_debugio)
// and for the memory map's (hello), every line of it fits the column, and
// the used bytes are those arm-none-eabi-size gives for the sections.
TEST_F(EverydayLook, TheMemorySummaryOfABuildFitsItsColumn)
{
  std::unique_ptr<SystemMacros> macros;
  if (!SystemMacros::instance())
    macros = std::make_unique<SystemMacros>();
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  ASSERT_TRUE(window_->openSolution(solution_));
  ProjectSystem *system = ProjectSystem::instance();
  for (const char *name : {"hello", "hello_debugio"})
    system->setLocalValue(ProjectSystem::findProject(system->solution(), name), "build_toolchain_directory", "Common",
                          MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  window_->show();
  struct Case
  {
    const char *project, *configuration;
  };
  for (const Case &c : {Case{"hello_debugio", "DebugIO"}, Case{"hello", "Debug"}}) {
    window_->setActiveProjectName(c.project);
    window_->setBuildConfiguration(c.configuration);
    ASSERT_TRUE(window_->build(7, true, false)) << c.project;
    const QString elf = system->outputFileName(window_->activeProject(), c.configuration, true);
    const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
    ASSERT_FALSE(rows.isEmpty()) << c.project;
    auto *summary = dynamic_cast<MemorySummaryListViewItem *>(rows.last());
    ASSERT_NE(summary, nullptr) << c.project;
    QTreeWidget *list = summary->treeWidget();
    ASSERT_NE(list, nullptr);
    const QFontMetrics metrics(list->font());
    // Drawn from 10 pixels in, with 4 to spare at the right.
    const int room = list->header()->sectionSize(1) - 14;
    quint64 used = 0;
    for (const MemorySummaryListViewItem::Entry &e : summary->entries()) {
      used += e.used;
      const QStringList lines = MemorySummaryListViewItem::usageLines(e);
      ASSERT_EQ(lines.size(), 2);
      for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), room)
          << c.project << " " << e.name.toStdString() << ": '" << line.toStdString() << "' in " << room;
    }
    // The allocated sections as readelf lists them ("A" among the flags).
    QProcess readelf;
    readelf.start("arm-none-eabi-readelf", {"-SW", elf});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString table = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    // Sections at the same addresses share their bytes: the union of the
    // address ranges counts.
    QList<QPair<quint64, quint64>> ranges;
    static const QRegularExpression row(QStringLiteral(
      "^\\s*\\[\\s*\\d+\\]\\s+(\\S+)\\s+\\S+\\s+([0-9a-f]{8})\\s+[0-9a-f]+\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+(\\S*A\\S*)\\s"));
    for (const QString &line : table.split('\n'))
      if (const QRegularExpressionMatch m = row.match(line); m.hasMatch()) {
        const quint64 start = m.captured(2).toULongLong(nullptr, 16);
        ranges << qMakePair(start, start + m.captured(3).toULongLong(nullptr, 16));
      }
    // Initialised data also takes its bytes where its load segment puts them
    // (its values in FLASH, copied to RAM at start-up): the loaded part of
    // each LOAD program header.
    QProcess headers;
    headers.start("arm-none-eabi-readelf", {"-lW", elf});
    ASSERT_TRUE(headers.waitForFinished(30000));
    const QString segments = QString::fromLocal8Bit(headers.readAllStandardOutput());
    static const QRegularExpression load(QStringLiteral(
      "^\\s*LOAD\\s+0x[0-9a-f]+\\s+0x[0-9a-f]+\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s"));
    int loads = 0;
    for (const QString &line : segments.split('\n'))
      if (const QRegularExpressionMatch m = load.match(line); m.hasMatch()) {
        ++loads;
        const quint64 start = m.captured(1).toULongLong(nullptr, 16);
        ranges << qMakePair(start, start + m.captured(2).toULongLong(nullptr, 16));
      }
    EXPECT_GT(loads, 0) << segments.toStdString();
    std::sort(ranges.begin(), ranges.end());
    quint64 allocated = 0, reached = 0;
    for (const auto &r : ranges) {
      const quint64 from = qMax(r.first, reached);
      if (r.second > from)
        allocated += r.second - from;
      reached = qMax(reached, r.second);
    }
    EXPECT_EQ(used, allocated) << c.project << "\n" << table.toStdString() << segments.toStdString();
  }
  window_->grab().save(screensDirectory() + "/everyday-memory-summary.png");
}

} // namespace
