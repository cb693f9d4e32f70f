// The main window on the everyday road: switching layouts keeps the
// window's size, and every menu of the menu bar reaches each of its entries
// by a letter of its own.
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ReferencesWindow.h"
#include "StyleChoice.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class MainWindowRoad : public SampleSolutionTest
{
protected:
  void settle()
  {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(20);
    }
  }
};

// The letter after a single "&" of a menu text, lower-cased; none for a text
// without one ("&&" is a plain ampersand).
QChar accelerator(const QString &text)
{
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&')
      continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// Captions of the dock windows that the program gives as they are, numbered
// windows of one kind sharing their digit: the only entries that may share a
// letter, and only among themselves.
const QStringList kGivenCaptions = {"Watch &1", "Registers &1", "Memory &1"};

// Each entry of the menu (and of its submenus) that shares its letter with
// another entry of the same menu, as "menu path: letter: text, text".
void sharedAccelerators(QMenu *menu, const QString &path, QStringList &found)
{
  // Menus that fill themselves when they open.
  emit menu->aboutToShow();
  QMap<QChar, QStringList> byLetter;
  for (QAction *action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible())
      continue;
    const QChar letter = accelerator(action->text());
    if (!letter.isNull())
      byLetter[letter] << action->text();
    if (action->menu())
      sharedAccelerators(action->menu(), path + " > " + action->text(), found);
  }
  emit menu->aboutToHide();
  for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
    if (it.value().size() > 1 && !std::all_of(it.value().cbegin(), it.value().cend(), [](const QString &text) {
          return kGivenCaptions.contains(text);
        }))
      found << path + ": " + it.key() + ": " + it.value().join(", ");
}

TEST_F(MainWindowRoad, SwitchingLayoutsKeepsTheMainWindowsSize)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  settle();
  const QSize size = window_->size();
  ASSERT_EQ(size, QSize(1280, 800));
  // The References pane up with a long row, as Find References leaves it.
  auto *references = window_->findChild<ReferencesWindow *>();
  ASSERT_NE(references, nullptr);
  SourceNavigatorModel::Location at;
  at.file = file("stats.c");
  at.line = 28;
  at.column = 12;
  references->showWindow();
  references->showReferences(QStringLiteral("weights"), {at});
  settle();
  EXPECT_EQ(window_->size(), size) << "with the References pane";
  // Each switch made as the user makes it: Window > Perspective > the name.
  auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("ActivePerspectiveMenu")));
  ASSERT_NE(menu, nullptr);
  for (const char *name : {"Debug", "Standard", "Debug", "Standard"}) {
    emit menu->aboutToShow();
    QAction *entry = nullptr;
    for (QAction *action : menu->actions())
      if (action->text() == QLatin1String(name))
        entry = action;
    ASSERT_NE(entry, nullptr) << name;
    entry->trigger();
    settle();
    EXPECT_EQ(window_->perspective(), QString::fromLatin1(name));
    EXPECT_EQ(window_->size(), size) << "after switching to " << name;
    // Find References brings the pane up in this layout too.
    references->showWindow();
    references->showReferences(QStringLiteral("weights"), {at});
    settle();
    EXPECT_EQ(window_->size(), size) << "with the References pane in " << name;
  }
}

TEST_F(MainWindowRoad, NoTwoEntriesOfAMenuShareAnAccelerator)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  QStringList found;
  QMap<QChar, QStringList> bar;
  for (QAction *action : window_->menuBar()->actions()) {
    if (!action->menu() || !action->isVisible())
      continue;
    const QChar letter = accelerator(action->text());
    if (!letter.isNull())
      bar[letter] << action->text();
    sharedAccelerators(action->menu(), action->text(), found);
  }
  for (auto it = bar.cbegin(); it != bar.cend(); ++it)
    if (it.value().size() > 1)
      found << "menu bar: " + QString(it.key()) + ": " + it.value().join(", ");
  EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST_F(MainWindowRoad, AnEditorsScrollBarsCoverTheirColumnsInTheProgramsStyle)
{
  applySkin(1, {});
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  TolmCodeEdit *editor = window_->openTextFile(Path(file("stats.c")));
  ASSERT_NE(editor, nullptr);
  settle();
  const QList<QScrollBar *> bars = editor->findChildren<QScrollBar *>();
  ASSERT_FALSE(bars.isEmpty());
  for (QScrollBar *bar : bars) {
    SCOPED_TRACE(bar->orientation() == Qt::Vertical ? "vertical" : "horizontal");
    ASSERT_TRUE(bar->isVisible());
    // Drawn over a colour that the style never uses, as the screen is
    // drawn over what the column showed before: none of it may stay.
    QImage picture(bar->size(), QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    bar->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int left = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        left += picture.pixel(x, y) == qRgb(255, 0, 255);
    EXPECT_EQ(left, 0) << bar->width() << "x" << bar->height() << " range " << bar->maximum();
  }
}

} // namespace
