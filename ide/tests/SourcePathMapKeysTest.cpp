// The source path map as the Debug menu's Edit File Search Paths shows it:
// the Delete key in its list removes the mapping of the current row (an
// exact mapping or a directory rule), and what is left is the map the
// debugger uses afterwards.
#include "DebugSearchPathDialog.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "PathMap.h"
#include "PathMapEdit.h"
#include "TolmDebugSession.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SourcePathMapKeys : public SampleSolutionTest
{
protected:
  void TearDown() override
  {
    setDebugSearchPathRunner(nullptr);
    SampleSolutionTest::TearDown();
  }

  QAction *debugMenuEntry(const char *name) const
  {
    for (QAction *top : window_->menuBar()->actions())
      if (top->text().trimmed() == "&Debug" && top->menu())
        for (QAction *a : top->menu()->actions())
          if (a->objectName() == name)
            return a;
    return nullptr;
  }

  QStringList rules() const
  {
    QStringList list;
    for (const PathMap::Rule &rule : window_->pathMap().rules())
      list << rule.first.join('/') + " -> " + rule.second.join('/');
    return list;
  }
};

TEST_F(SourcePathMapKeys, DeleteInTheMapListRemovesTheCurrentRowsMapping)
{
  struct Case
  {
    const char *row; // first column of the row made current
    QStringList exactLeft;
    QStringList rulesLeft;
  };
  const Case cases[] = {
      // An exact mapping goes; the rule made from it stays.
      {"/build/proj/src/main.c",
       {"/build/proj/inc/io.h", "/home/user/work/inc/io.h"},
       {"build/proj -> home/user/work"}},
      // The rule goes; both exact mappings stay.
      {"build/proj",
       {"/build/proj/inc/io.h", "/home/user/work/inc/io.h", "/build/proj/src/main.c", "/home/user/work/src/main.c"},
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    window_->pathMap().clear();
    // As the source lookup records the user's answers: the first gives the
    // rule (build, proj) -> (home, user, work), the second the same rule.
    window_->pathMap().addMapping(Path("/build/proj/src/main.c"), Path("/home/user/work/src/main.c"));
    window_->pathMap().addMapping(Path("/build/proj/inc/io.h"), Path("/home/user/work/inc/io.h"));
    ASSERT_EQ(rules(), QStringList{"build/proj -> home/user/work"});

    QStringList before, after;
    setDebugSearchPathRunner([&](QDialog &d) {
      PathMapEdit *list = static_cast<DebugSearchPathDialog &>(d).pathMapEdit();
      before = list->rowTexts();
      const QList<QTreeWidgetItem *> rows = list->findItems(QString::fromLatin1(c.row), Qt::MatchExactly, 0);
      if (rows.size() != 1)
        return int(QDialog::Rejected);
      list->setCurrentItem(rows.first());
      QTest::keyClick(list, Qt::Key_Delete);
      after = list->rowTexts();
      return int(QDialog::Accepted);
    });
    QAction *entry = debugMenuEntry("DebugEditFileSearchPaths");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // The command goes to the window that has the focus.
    window_->show();
    window_->activateWindow();
    window_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() != nullptr; }, 30000));
    entry->trigger();
    ASSERT_EQ(before.size(), 3) << before.join("; ").toStdString();
    EXPECT_EQ(after.size(), 2) << after.join("; ").toStdString();
    for (const QString &row : after)
      EXPECT_FALSE(row.startsWith(QString::fromLatin1(c.row) + " ")) << row.toStdString();
    EXPECT_EQ(window_->pathMap().toStringList(), c.exactLeft);
    EXPECT_EQ(rules(), c.rulesLeft);
  }
}

} // namespace
