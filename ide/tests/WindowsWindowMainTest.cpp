// The Windows window and the window selector over the main window's own
// editors: what is listed of real files, the refreshes after edits, saves,
// renames and closes, and the next-editor command with and without the
// selector.
#include "CodeEditDocument.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "WindowGroup.h"
#include "WindowsWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The main window over a copy of the example solution; message boxes are
// answered OK.
class MainWindowWindows : public SampleSolutionTest
{
protected:
  EnvironmentPropertyValue *option(const char *key) { return settings_->option(QString::fromLatin1(key)); }
  WindowsWindow *windows() const
  {
    return qobject_cast<WindowsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_windows_window")));
  }
  WindowListViewItem *row(const QString &name) const
  {
    for (QTreeWidgetItemIterator it(windows()->list()); *it; ++it)
      if ((*it)->text(0) == name)
        return dynamic_cast<WindowListViewItem *>(*it);
    return nullptr;
  }
};

// Lines as a text editor shows them: one more than the line breaks.
qint64 editorLines(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') + 1 : -1;
}
} // namespace

TEST_F(MainWindowWindows, TheWindowListsRealFilesAndFollowsEditsSavesRenamesAndCloses)
{
  WindowsWindow *w = windows();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->caption(), "Windows");
  EXPECT_EQ(w->focusAction()->objectName(), "FocusWindowsWindow");
  EXPECT_EQ(w->parentWidget() ? w->window() : nullptr, window_);
  option("Environment/Windows/Grouping")->setValue(0);
  option("Environment/Windows/Show Sizes")->setValue(true);
  window_->show();
  w->showWindow();
  for (const char *name : {"main.c", "stats.c", "stats.h", "startup.s"})
    ASSERT_NE(window_->openTextFile(Path(file(name))), nullptr) << name;
  QStringList listed;
  for (QTreeWidgetItemIterator it(w->list()); *it; ++it)
    listed << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
  EXPECT_EQ(listed, (QStringList{"Assembly Source Files", "  startup.s", "C Header Files", "  stats.h",
                                 "C Source Files", "  main.c", "  stats.c"}));
  // Lines and sizes against the files themselves.
  for (const char *name : {"main.c", "stats.c", "stats.h", "startup.s"}) {
    SCOPED_TRACE(name);
    WindowListViewItem *item = row(name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->lines(), editorLines(file(name)));
    EXPECT_EQ(item->size(), QFileInfo(file(name)).size());
    EXPECT_FALSE(item->text(1).isEmpty());
  }
  // The last opened editor is the current one and the selected row.
  ASSERT_EQ(w->selectedEditors().size(), 1);
  EXPECT_EQ(w->selectedEditors().first()->windowTitle(), "startup.s");

  // An edit marks the row, a save through the window clears the mark and
  // the size follows the file.
  auto *main = qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(file("main.c"))));
  ASSERT_NE(main, nullptr);
  main->document()->insertText(CodeBufferPosition(0, 0), "/* edited */\n");
  ASSERT_NE(row("main.c *"), nullptr);
  EXPECT_EQ(row("main.c *")->lines(), editorLines(file("main.c")) + 1);
  // A changed document's size is what its save then writes.
  const qint64 changedSize = row("main.c *")->size();
  EXPECT_EQ(changedSize, QFileInfo(file("main.c")).size() + qint64(strlen("/* edited */\n")));
  w->list()->clearSelection();
  row("main.c *")->setSelected(true);
  w->saveAction()->trigger();
  ASSERT_NE(row("main.c"), nullptr);
  EXPECT_EQ(QFileInfo(file("main.c")).size(), changedSize);
  EXPECT_EQ(row("main.c")->size(), QFileInfo(file("main.c")).size());
  EXPECT_EQ(row("main.c")->lines(), editorLines(file("main.c")));

  // A rename (save as) shows the new name.
  ASSERT_TRUE(main->document()->saveAs(Path(file("renamed.c"))));
  EXPECT_EQ(row("main.c"), nullptr);
  ASSERT_NE(row("renamed.c"), nullptr);

  // Close Selected closes the editor and its row goes.
  w->list()->clearSelection();
  row("stats.h")->setSelected(true);
  w->closeAction()->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->findEditor(Path(file("stats.h"))) == nullptr && !row("stats.h"); },
                              30000))
    << "the closed editor is still listed";
  QStringList titles;
  for (QTreeWidgetItemIterator it(w->list()); *it; ++it)
    titles << (*it)->text(0);
  EXPECT_FALSE(titles.contains("C Header Files"));

  // Activate Selected focuses the editor through the main window.
  w->list()->clearSelection();
  row("stats.c")->setSelected(true);
  w->activateAction()->trigger();
  EXPECT_EQ(window_->currentEdit(true), window_->findEditor(Path(file("stats.c"))));
  EXPECT_EQ(window_->editorsByActivation().first(), window_->findEditor(Path(file("stats.c"))));

  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows"));
  window_->grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/frame-windows/main-window-windows.png"));
}

TEST_F(MainWindowWindows, NextAndPreviousEditorUseTheSelectorWhileItsSettingIsOn)
{
  window_->show();
  QWidget *a = window_->openTextFile(Path(file("main.c")));
  QWidget *b = window_->openTextFile(Path(file("stats.c")));
  QWidget *c = window_->openTextFile(Path(file("stats.h")));
  ASSERT_TRUE(a && b && c);
  // Activation: a most recent, then b, then c.
  window_->focusEdit(c);
  window_->focusEdit(b);
  window_->focusEdit(a);
  ASSERT_EQ(window_->currentEdit(true), a);

  option("Environment/Show Selector")->setValue(true);
  struct Case
  {
    int step;
    int tabs; // Tab presses with Control held
    QWidget *expected;
  } cases[] = {{1, 0, b}, {1, 1, c}, {1, 2, a}, {-1, 0, c}, {-1, 1, a}};
  for (const Case &k : cases) {
    SCOPED_TRACE(QString("step %1, %2 tabs").arg(k.step).arg(k.tabs).toStdString());
    window_->focusEdit(c);
    window_->focusEdit(b);
    window_->focusEdit(a);
    QString heading;
    bool seen = false;
    QTimer::singleShot(0, window_, [&] {
      auto *selector = window_->findChild<WindowSelector *>();
      if (!selector)
        return;
      seen = selector->isVisible();
      for (int i = 0; i < k.tabs; ++i)
        QTest::keyPress(selector, Qt::Key_Tab, Qt::ControlModifier);
      heading = selector->headingText();
      QTest::simulateEvent(selector, false, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    });
    // A selector that would not close is closed so the test cannot hang.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, window_, [&] {
      if (auto *selector = window_->findChild<WindowSelector *>())
        selector->hide();
    });
    guard.start(30000);
    if (k.step > 0)
      window_->editorNextClicked();
    else
      window_->editorPrevClicked();
    guard.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(heading, k.expected->windowTitle());
    EXPECT_EQ(window_->editorsByActivation().first(), k.expected);
    EXPECT_EQ(window_->findChild<WindowSelector *>(), nullptr);
  }

  // Ctrl+Tab, the next-window command's second key, typed into the
  // editor: the selector opens on the second most recent editor.
  auto *next = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("WindowNext")));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Tab)));
  EXPECT_TRUE(next->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F6)));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_, 30000));
  window_->focusEdit(c);
  window_->focusEdit(b);
  window_->focusEdit(a);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 30000));
  QString heading;
  QTimer::singleShot(0, window_, [&] {
    if (auto *selector = window_->findChild<WindowSelector *>()) {
      heading = selector->headingText();
      QTest::simulateEvent(selector, false, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    }
  });
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, window_, [&] {
    if (auto *selector = window_->findChild<WindowSelector *>())
      selector->hide();
  });
  guard.start(30000);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  guard.stop();
  EXPECT_EQ(heading, b->windowTitle());
  EXPECT_EQ(window_->editorsByActivation().first(), b);

  // Off: no popup, the group steps to its next tab at once.
  option("Environment/Show Selector")->setValue(false);
  window_->focusEdit(a);
  bool popup = false;
  QTimer::singleShot(0, window_, [&] {
    if (auto *selector = window_->findChild<WindowSelector *>()) {
      popup = true;
      selector->hide();
    }
  });
  window_->editorNextClicked();
  EXPECT_FALSE(popup);
  EXPECT_NE(window_->currentEdit(true), a);
}
