// The everyday road through the main window: the options a user sets are
// applied to the editors, the editor's bookmarks reach the Bookmarks
// window, and Window > Hide Dock Windows hides the docks and brings them back.
#include "BookmarksWindow.h"
#include "ClangDLL.h"
#include "CodeEditBuffer.h"
#include "EnvironmentPropertyValue.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QProcess>
#include <QToolTip>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EverydayRoad : public SampleSolutionTest
{
protected:
  void setOption(const char *key, const char *value)
  {
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(option, nullptr) << key;
    settings_->setSetting(QString::fromLatin1(key), QString::fromLatin1(value));
  }
  BookmarksWindow *bookmarks() const { return window_->findChild<BookmarksWindow *>(); }
  // The editor of a sample file, shown in the window with the focus.
  TolmCodeEdit *focusedEditor(const char *name)
  {
    TolmCodeEdit *edit = window_->openTextFile(Path(file(name)));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000);
    return edit;
  }
  // The middle of a text position's cell in the editor.
  static QPoint cell(TolmCodeEdit *edit, int line, int column)
  {
    return QPoint(edit->gutterWidth() + edit->characterWidth() * (column - edit->leftColumn()) + 1,
                  (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
  }
  // The lines of a file as they are on disk.
  QStringList diskLines(const char *name) const
  {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n') : QStringList();
  }
};

TEST_F(EverydayRoad, TheLineNumbersOptionIsAppliedToOpenAndNewEditors)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  setOption("Text Editor/Line Number Mode", "Off");
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->lineNumberMode(), 0);
  const int narrow = main->gutterWidth();
  // Changed while the editor is open: it follows at once.
  setOption("Text Editor/Line Number Mode", "All Lines");
  EXPECT_EQ(main->lineNumberMode(), 2);
  EXPECT_GT(main->gutterWidth(), narrow);
  // The default shows every tenth line.
  setOption("Text Editor/Line Number Mode", "Every 10 Lines");
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->lineNumberMode(), 4);
  EXPECT_EQ(main->lineNumberMode(), 4);
}

TEST_F(EverydayRoad, TheBookmarkToggleListsItsLineInTheBookmarksWindow)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  BookmarksWindow *window = bookmarks();
  ASSERT_NE(window, nullptr);
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  window_->show();
  window_->focusEdit(main);
  QApplication::processEvents();
  main->document()->setCaret(3, 0);
  // The command's slot on the focused editor (what BookmarkToggle and
  // Ctrl+F2 reach).
  QSignalSpy spy(main, &CodeEdit::bookmarkToggled);
  const auto toggle = [main] { QMetaObject::invokeMethod(main, "bookmarkToggle"); };
  toggle();
  ASSERT_EQ(spy.size(), 1);
  ASSERT_TRUE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].path, main->filePath());
  EXPECT_EQ(window->table().marks()[0].line, 3);
  EXPECT_EQ(window->table().marks()[0].extra,
            main->document()->buffer().peekLine(3)->text.simplified());
  EXPECT_TRUE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);
  // A second toggle there takes it away again.
  toggle();
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);

  // Lines typed above move the row with its line.
  toggle();
  main->document()->setCaret(0, 0);
  main->document()->typeText("\n\n");
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].line, 5);
  EXPECT_TRUE(main->document()->buffer().lineFlags(5) & CodeEditBuffer::Bookmarked);
  // Deleted in the window: the editor's mark goes too.
  window->listView()->setCurrentItem(window->listView()->topLevelItem(0));
  window->deleteBookmark();
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(main->document()->buffer().lineFlags(5) & CodeEditBuffer::Bookmarked);
}

TEST_F(EverydayRoad, TheCaretStyleOptionsShapeTheCaretAndItsBlinking)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->hasFocus());
  ASSERT_GT(QApplication::cursorFlashTime(), 0);
  // The caret stands on the "v" of "void write_number".
  const QStringList lines = diskLines("main.c");
  int line = -1;
  for (int i = 0; i < lines.size() && line < 0; ++i)
    if (lines[i].startsWith("void write_number"))
      line = i;
  ASSERT_GE(line, 0);
  main->document()->setCaret(line, 0);
  const QFontMetrics metrics(main->font());
  const int glyph = metrics.horizontalAdvance(QLatin1Char('v'));
  const struct
  {
    const char *key, *choice;
    bool overwrite;
    int width, height, top; // top: the caret's offset in its row
    bool blinking;
  } cases[] = {
    {"Text Editor/Insert Caret Style", "Blinking Vertical Bar", false, 2, -1, 0, true},
    {"Text Editor/Insert Caret Style", "Steady Vertical Bar", false, 2, -1, 0, false},
    {"Text Editor/Insert Caret Style", "Steady Block", false, glyph, -1, 0, false},
    {"Text Editor/Insert Caret Style", "Blinking Underline", false, glyph, 2, -2, true},
    {"Text Editor/Overwrite Caret Style", "Steady Underline", true, glyph, 2, -2, false},
    {"Text Editor/Overwrite Caret Style", "Blinking Block", true, glyph, -1, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.choice);
    setOption(c.key, c.choice);
    if (main->isOverwrite() != c.overwrite)
      main->overwriteToggle();
    main->restartCaret();
    main->repaint();
    ASSERT_TRUE(main->caretShown());
    const QRect caret = main->caretRectangle();
    const int row = (line - main->topLine()) * main->lineHeight();
    EXPECT_EQ(caret.left(), main->gutterWidth() - main->leftColumn() * main->characterWidth());
    EXPECT_EQ(caret.width(), c.width);
    EXPECT_EQ(caret.height(), c.height < 0 ? main->lineHeight() : c.height);
    // An underscore lies two pixels under the baseline.
    EXPECT_EQ(caret.top(), c.top < 0 ? row + metrics.ascent() + 2 : row);
    EXPECT_EQ(main->caretBlinking(), c.blinking);
    if (c.blinking) {
      // It goes and comes back.
      EXPECT_TRUE(QTest::qWaitFor([main] { return !main->caretShown(); }, 30000));
      EXPECT_TRUE(QTest::qWaitFor([main] { return main->caretShown(); }, 30000));
    }
  }
  if (main->isOverwrite())
    main->overwriteToggle();
}

TEST_F(EverydayRoad, HoverShowsTheDeclarationUnlessSymbolTooltipsAreOff)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  struct Reset
  {
    ~Reset() { clangBridge = nullptr; }
  } reset;
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  // ctags's prototype of the function called on the line.
  QProcess ctags;
  ctags.start("ctags", {"-x", "--c-kinds=p", "--language-force=C", file("stats.h")});
  ASSERT_TRUE(ctags.waitForFinished(60000));
  QString prototype;
  for (const QString &row : QString::fromUtf8(ctags.readAllStandardOutput()).split('\n'))
    if (row.startsWith("count_primes "))
      prototype = row.mid(row.indexOf(file("stats.h")) + file("stats.h").size()).trimmed();
  ASSERT_TRUE(prototype.endsWith(';')) << prototype.toStdString();
  prototype.chop(1);
  const QStringList lines = diskLines("main.c");
  int line = -1, column = -1;
  for (int i = 0; i < lines.size() && line < 0; ++i)
    if ((column = int(lines[i].indexOf("count_primes("))) >= 0)
      line = i;
  ASSERT_GE(line, 0);
  main->setTopLine(0);
  const struct
  {
    const char *setting;
    bool shown;
  } cases[] = {{"Yes", true}, {"No", false}, {"Yes", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 30000));
    setOption("Text Editor/Show Tooltip", c.setting);
    const QPoint at = cell(main, line, column + 3);
    QHelpEvent hover(QEvent::ToolTip, at, main->mapToGlobal(at));
    QApplication::sendEvent(main, &hover);
    QApplication::processEvents();
    EXPECT_EQ(QToolTip::isVisible(), c.shown);
    if (c.shown)
      EXPECT_EQ(QToolTip::text().remove(' '), QString(prototype).remove(' '));
  }
  QToolTip::hideText();
}

TEST_F(EverydayRoad, AMouseDragSelectsTheTextBetweenPressAndRelease)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  main->setTopLine(0);
  const QStringList lines = diskLines("main.c");
  // (from line, column) to (to line, column): within a line, down over
  // lines, and backwards (the press stays the anchor).
  const struct
  {
    int fromLine, fromColumn, toLine, toColumn;
  } cases[] = {{6, 0, 6, 4}, {6, 5, 8, 3}, {10, 6, 9, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fromLine);
    ASSERT_LT(qMax(c.fromLine, c.toLine), lines.size());
    const CodeBufferPosition a(c.fromLine, c.fromColumn), b(c.toLine, c.toColumn);
    const CodeBufferPosition first = a < b ? a : b, last = a < b ? b : a;
    QString expected;
    for (int l = first.line; l <= last.line; ++l) {
      const int from = l == first.line ? first.column : 0;
      expected += l == last.line ? lines[l].mid(from, last.column - from) : lines[l].mid(from) + "\n";
    }
    QTest::mousePress(main, Qt::LeftButton, {}, cell(main, a.line, a.column));
    QTest::mouseMove(main, cell(main, b.line, b.column));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->document()->caret() == b; }, 30000));
    QTest::mouseRelease(main, Qt::LeftButton, {}, cell(main, b.line, b.column));
    EXPECT_EQ(main->document()->selectedText(), expected);
    EXPECT_EQ(main->document()->caret(), b);
  }
}

TEST_F(EverydayRoad, AltKeysMoveByFiveLinesAndToTheEdgesOfTheView)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  const QStringList lines = diskLines("main.c");
  ASSERT_GT(lines.size(), 20);
  main->setTopLine(3);
  const int top = main->topLine();
  const int bottom = qMin(top + main->visibleLines() - 1, int(main->document()->lineCount()) - 1);
  ASSERT_GT(bottom, top + 6);
  auto firstNonBlank = [&](int line) {
    int c = 0;
    while (c < lines[line].size() && lines[line].at(c).isSpace())
      ++c;
    return c;
  };
  const struct
  {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int line, column;         // the caret before
    int toLine, toColumn;     // and after (-1: the first non-blank column)
    bool selects;             // the selection runs from the old caret
  } cases[] = {
    {Qt::Key_Down, Qt::AltModifier, top + 1, 0, top + 6, 0, false},
    {Qt::Key_Up, Qt::AltModifier, top + 6, 0, top + 1, 0, false},
    {Qt::Key_Home, Qt::AltModifier, top + 4, 2, top, -1, false},
    {Qt::Key_End, Qt::AltModifier, top + 2, 0, bottom, -1, false},
    {Qt::Key_Home, Qt::AltModifier | Qt::ShiftModifier, top + 4, 1, top, -1, true},
    {Qt::Key_End, Qt::AltModifier | Qt::ShiftModifier, top + 2, 0, bottom, -1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.key) + int(c.modifiers));
    main->document()->clearSelection();
    main->document()->setCaret(c.line, c.column);
    main->setTopLine(top);
    QTest::keyClick(main, c.key, c.modifiers);
    const CodeBufferPosition to(c.toLine, c.toColumn < 0 ? firstNonBlank(c.toLine) : c.toColumn);
    EXPECT_EQ(main->document()->caret(), to);
    EXPECT_EQ(main->document()->hasSelection(), c.selects);
    if (c.selects)
      EXPECT_EQ(main->document()->selection().anchor, CodeBufferPosition(c.line, c.column));
  }
  // A selection collapses to its end before Alt+Down moves on from there.
  main->document()->setSelection(CodeBufferPosition(top + 1, 0), CodeBufferPosition(top + 2, 0));
  QTest::keyClick(main, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(main->document()->hasSelection());
  EXPECT_EQ(main->document()->caret().line, top + 7);
}

TEST_F(EverydayRoad, NumberedBookmarksAndTheBookmarkCommandsOfTheDocument)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  BookmarksWindow *window = bookmarks();
  ASSERT_NE(window, nullptr);
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  const CodeEditBuffer &buffer = main->document()->buffer();
  auto marked = [&](int line) { return bool(buffer.lineFlags(line) & CodeEditBuffer::Bookmarked); };
  auto run = [](const QString &name) {
    QAction *a = qobject_cast<QAction *>(GUIBuilder::findObject(name));
    ASSERT_NE(a, nullptr) << name.toStdString();
    a->trigger();
    QApplication::processEvents();
  };
  // Numbered bookmark 3, dropped twice: one bookmark, at the second line.
  main->document()->setCaret(3, 0);
  run("BookmarkSet3");
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].number, -3);
  EXPECT_TRUE(marked(3));
  main->document()->setCaret(8, 0);
  run("BookmarkSet3");
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].line, 8);
  EXPECT_EQ(window->table().marks()[0].number, -3);
  EXPECT_FALSE(marked(3));
  EXPECT_TRUE(marked(8));
  main->document()->setCaret(0, 0);
  run("BookmarkGoTo3");
  EXPECT_EQ(main->document()->caret().line, 8);
  run("BookmarkGoTo4"); // none: nothing moves
  EXPECT_EQ(main->document()->caret().line, 8);
  // Clear at the caret's line.
  run("BookmarkClear");
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(marked(8));

  // Bookmarks at lines 5 and 9 of the document.
  for (int line : {5, 9}) {
    main->document()->setCaret(line, 0);
    QMetaObject::invokeMethod(main, "bookmarkToggle");
  }
  ASSERT_EQ(window->table().marks().size(), 2);
  QSignalSpy said(window, &BookmarksWindow::message);
  const struct
  {
    const char *command;
    int from, to;
    const char *message;
  } cases[] = {
    {"BookmarkNextInDocument", 6, 9, nullptr},
    {"BookmarkNextInDocument", 9, 5, "Search wrapped, now at first bookmark"},
    {"BookmarkPrevInDocument", 9, 5, nullptr},
    {"BookmarkPrevInDocument", 5, 9, "Search wrapped, now at last bookmark"},
    {"BookmarkFirstInDocument", 7, 5, nullptr},
    {"BookmarkLastInDocument", 0, 9, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.from));
    said.clear();
    main->document()->setCaret(c.from, 0);
    run(c.command);
    EXPECT_EQ(main->document()->caret().line, c.to);
    QStringList texts;
    for (const QList<QVariant> &args : said)
      texts << args.at(0).toString();
    EXPECT_EQ(texts, c.message ? QStringList{c.message} : QStringList());
  }
  // All of the document's go, with their marks.
  run("BookmarkClearAllInDocument");
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(marked(5));
  EXPECT_FALSE(marked(9));
  said.clear();
  run("BookmarkNextInDocument");
  ASSERT_EQ(said.size(), 1);
  EXPECT_EQ(said[0].at(0).toString(), "No bookmarks in document");
}

TEST_F(EverydayRoad, HideDockWindowsHidesTheDocksAndBringsThemBack)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  QApplication::processEvents();
  auto *explorer = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject("$ide_project_explorer"));
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->isVisible());
  QAction *docks = command("ViewToggleDocks");
  ASSERT_NE(docks, nullptr);
  docks->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->perspective(), "Hide Docks");
  EXPECT_FALSE(explorer->isVisible());
  // Every dock window goes; the editor area stays (with the Dashboard, which
  // is shown there as a document).
  int shown = 0;
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    if (dock->isVisible() && WindowGroup::groupOf(dock) != window_->editGroup())
      ++shown;
  QStringList visible;
  for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
    if (dock->isVisible() && WindowGroup::groupOf(dock) != window_->editGroup())
      visible << dock->objectName();
  EXPECT_EQ(shown, 0) << visible.join(", ").toStdString();
  docks->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->perspective(), "Standard");
  EXPECT_TRUE(explorer->isVisible());
}

} // namespace
