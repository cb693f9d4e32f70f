// The everyday road through the main window: the options a user sets are
// applied to the editors, the editor's bookmarks reach the Bookmarks
// window, and Window > Hide Dock Windows hides the docks and brings them back.
#include "BookmarksWindow.h"
#include "BuildLog.h"
#include "ClangDLL.h"
#include "CodeEditBuffer.h"
#include "DiffDocument.h"
#include "DiffDisplayWidget.h"
#include "FileSelectorComboBox.h"
#include "DiffTextView.h"
#include "EnvironmentPropertyValue.h"
#include "FileDialog.h"
#include "GUIBuilder.h"
#include "HelpBrowser.h"
#include "HelpHeader.h"
#include "HelpLinks.h"
#include "HelpView.h"
#include "HistoryWindow.h"
#include "WorkspaceWindows.h"
#include "HistoryManager.h"
#include "IdeTestSupport.h"
#include "OutputWindow.h"
#include "ProjectItem.h"
#include "SourceCodeControlInterface.h"
#include "SourceCodeControlSystem.h"
#include "SourceControlRecord.h"
#include "ProjectWindow.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QRegularExpression>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QProcess>
#include <QToolTip>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Drives the main window over a sample solution as a user would, with options, clicks, keys and
// commands, and checks the outcome in the editors, docks, dialogs and logs. Where it can, it takes
// the expected value from outside the program: the file on disk, git, ctags or ls. The fixture's
// helpers set an option, open and focus an editor, turn a text position into a pixel and read a
// file's lines; a derived fixture adds the installed macros and help before the base set-up runs.
// Modal dialogs and message boxes are answered by runners that a test installs before triggering a
// command and puts back afterwards. Widgets update through the event loop, so events are processed
// or a condition awaited between an action and its check.
class EverydayRoad : public SampleSolutionTest
{
protected:
  // Looks the option up before setting it, so a misspelt key fails here with its name instead of
  // letting the test run on the old value. The assertion returns from this helper alone: the
  // calling test still goes on to its next statement.
  void setOption(const char *key, const char *value)
  {
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(option, nullptr) << key;
    settings_->setSetting(QString::fromLatin1(key), QString::fromLatin1(value));
  }
  // Finds the window among the main window's children; null when there is none, which callers
  // assert against before using it.
  BookmarksWindow *bookmarks() const { return window_->findChild<BookmarksWindow *>(); }
  // The editor of a sample file, shown in the window with the focus.
  TolmCodeEdit *focusedEditor(const char *name)
  {
    // A file that can't be opened gives null here, before the window is shown. Callers assert on
    // the result, then use the pointer freely.
    TolmCodeEdit *edit = window_->openTextFile(Path(file(name)));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    // Activation and focus come from the window system after the calls above return, so the focus
    // is awaited, for up to 30 seconds. The outcome isn't returned: a test whose checks depend on
    // the focus asserts hasFocus() itself.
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
    // Index 0 is the first line, as in the editor's positions. A file that ends in a newline
    // yields one extra empty string at the end, and an unreadable file yields an empty list, on
    // which the callers' searches find nothing and their assertions fail.
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n') : QStringList();
  }
};

TEST_F(EverydayRoad, TheLineNumbersOptionIsAppliedToOpenAndNewEditors)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  // The option's text maps to a number in the editor: the checks here expect 0 for "Off", 2 for
  // "All Lines" and 4 for "Every 10 Lines". It is set before the first file is opened, so that
  // main.c has to pick it up on opening.
  setOption("Text Editor/Line Number Mode", "Off");
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->lineNumberMode(), 0);
  // The width without numbers is the yardstick: once the numbers are on, the gutter has to be
  // wider than this, which shows that the mode reaches the layout and not just the stored value.
  const int narrow = main->gutterWidth();
  // Changed while the editor is open: it follows at once.
  setOption("Text Editor/Line Number Mode", "All Lines");
  EXPECT_EQ(main->lineNumberMode(), 2);
  EXPECT_GT(main->gutterWidth(), narrow);
  // The default shows every tenth line.
  setOption("Text Editor/Line Number Mode", "Every 10 Lines");
  // stats.c is opened after the change and main.c before it, so the two checks below cover both
  // ways an editor gets the option: on creation and by notification while open.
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
  // Positions count from zero, so this is the fourth line of the file. The flag and table checks
  // below use the same number 3.
  main->document()->setCaret(3, 0);
  // The command's slot on the focused editor (what BookmarkToggle and
  // Ctrl+F2 reach).
  QSignalSpy spy(main, &CodeEdit::bookmarkToggled);
  // Calls the slot by name through the meta-object system, so it needs no public declaration. The
  // editor lives in this thread, so the slot has run by the time the call returns and the checks
  // can follow at once.
  const auto toggle = [main] { QMetaObject::invokeMethod(main, "bookmarkToggle"); };
  toggle();
  ASSERT_EQ(spy.size(), 1);
  // The mark is held in two places, as a flag on the buffer's line and as a row in the Bookmarks
  // window's table. Both are checked after each change, since an update that reached one of them
  // alone would leave the margin and the list telling different things.
  ASSERT_TRUE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);
  ASSERT_EQ(window->table().marks().size(), 1);
  EXPECT_EQ(window->table().marks()[0].path, main->filePath());
  EXPECT_EQ(window->table().marks()[0].line, 3);
  // The row also carries the text of its line with the white space simplified: trimmed at both
  // ends, inner runs reduced to one space. Comparing with the raw line would fail on an indented
  // one.
  EXPECT_EQ(window->table().marks()[0].extra,
            main->document()->buffer().peekLine(3)->text.simplified());
  EXPECT_TRUE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);
  // A second toggle there takes it away again.
  toggle();
  EXPECT_TRUE(window->table().marks().isEmpty());
  EXPECT_FALSE(main->document()->buffer().lineFlags(3) & CodeEditBuffer::Bookmarked);

  // Lines typed above move the row with its line.
  toggle();
  // Two line breaks typed at the very start push the marked line from 3 to 3 + 2 = 5. The table
  // row and the buffer's flag both have to follow it.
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
  // Qt takes a flash time of zero or less as "don't blink". On such a system the blinking cases
  // below would wait in vain for the caret to vanish, so this is settled up front.
  ASSERT_GT(QApplication::cursorFlashTime(), 0);
  // The caret stands on the "v" of "void write_number".
  const QStringList lines = diskLines("main.c");
  // Stops at the first match, because the loop also ends once the line is set. The value stays -1
  // when the text isn't found, which the assertion below catches before it is used as an index.
  int line = -1;
  for (int i = 0; i < lines.size() && line < 0; ++i)
    if (lines[i].startsWith("void write_number"))
      line = i;
  ASSERT_GE(line, 0);
  // Column 0 keeps the expected left edge simple: the gutter's width less whatever is scrolled off
  // to the left. The character there, a "v", gives the width that the block and underline carets
  // must have.
  main->document()->setCaret(line, 0);
  const QFontMetrics metrics(main->font());
  const int glyph = metrics.horizontalAdvance(QLatin1Char('v'));
  // The rows' text stands on one baseline, under the tallest ascent of the
  // font's regular, bold, italic and bold italic faces, so that text of
  // every face fits its row (under some fonts the bold or italic face
  // rises higher than the regular one).
  int ascent = 0;
  // The counter's two low bits choose the face: 0 is regular, 1 bold, 2 italic, 3 bold italic. The
  // tallest of the four ascents is what the underline's position is worked out from.
  for (int face = 0; face < 4; ++face) {
    QFont f = main->font();
    f.setBold(face & 1);
    f.setItalic(face & 2);
    ascent = qMax(ascent, QFontMetrics(f).ascent());
  }
  // A height of -1 stands for the full row. A negative top marks an underline, placed from the
  // baseline, and 0 means the top of the row. With rows 16 high, an ascent of 12 and the caret in
  // the view's row 3, a block starts at 48 and an underline at 48 + 12 + 2 = 62.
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
    // Each option shapes the caret of one typing mode, so the editor has to be in the case's mode
    // for the setting to show. The command is a toggle, so it is called just when the mode
    // differs.
    if (main->isOverwrite() != c.overwrite)
      main->overwriteToggle();
    // Starts the blink over with the caret visible. Without this a blinking caret could be in its
    // dark phase left from the case before, and the check that it is shown would depend on timing.
    main->restartCaret();
    main->repaint();
    ASSERT_TRUE(main->caretShown());
    const QRect caret = main->caretRectangle();
    const int row = (line - main->topLine()) * main->lineHeight();
    EXPECT_EQ(caret.left(), main->gutterWidth() - main->leftColumn() * main->characterWidth());
    EXPECT_EQ(caret.width(), c.width);
    EXPECT_EQ(caret.height(), c.height < 0 ? main->lineHeight() : c.height);
    // An underscore lies two pixels under the baseline.
    EXPECT_EQ(caret.top(), c.top < 0 ? row + ascent + 2 : row);
    // The steady styles are judged by this flag alone. The blinking ones are also watched through
    // one change to hidden and back.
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
  // The bridge is a local object published through a global pointer, which the editor's symbol
  // lookup needs while the test runs.
  clangBridge = &bridge;
  struct Reset
  {
    // Clears the global however the test ends, also when a failed assertion returns early. It is
    // declared after the bridge and so destroyed before it, which means the pointer never outlives
    // the object it points to.
    ~Reset() { clangBridge = nullptr; }
  } reset;
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  // ctags's prototype of the function called on the line.
  QProcess ctags;
  // Asks ctags for prototypes in its table form. The language is forced because a .h file could
  // otherwise be read as C++. If the program can't be started, the wait below returns false and
  // the test stops there.
  ctags.start("ctags", {"-x", "--c-kinds=p", "--language-force=C", file("stats.h")});
  ASSERT_TRUE(ctags.waitForFinished(60000));
  QString prototype;
  // A row holds the name, the kind, the line number, the file and then the source text. Cutting
  // just behind the file's path leaves the declaration itself.
  for (const QString &row : QString::fromUtf8(ctags.readAllStandardOutput()).split('\n'))
    if (row.startsWith("count_primes "))
      prototype = row.mid(row.indexOf(file("stats.h")) + file("stats.h").size()).trimmed();
  // An empty string, left when no row matched, fails here too. The semicolon is then taken off,
  // since the tooltip's text is compared without one.
  ASSERT_TRUE(prototype.endsWith(';')) << prototype.toStdString();
  prototype.chop(1);
  const QStringList lines = diskLines("main.c");
  int line = -1, column = -1;
  // The column is assigned inside the condition, so when the loop ends on a match both values
  // belong to that place. The opening parenthesis in the search text skips mentions of the name
  // without an argument list.
  for (int i = 0; i < lines.size() && line < 0; ++i)
    if ((column = int(lines[i].indexOf("count_primes("))) >= 0)
      line = i;
  ASSERT_GE(line, 0);
  main->setTopLine(0);
  const struct
  {
    const char *setting;
    // The last "Yes" repeats the first case after a "No", so the option has to work in both
    // directions in an editor that stays open.
    bool shown;
  } cases[] = {{"Yes", true}, {"No", false}, {"Yes", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    QToolTip::hideText();
    // Tooltips are shared by the whole application and may take a moment to vanish. Without the
    // wait, the tooltip of the first "Yes" could still be up when the "No" case checks that none
    // is shown.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 30000));
    setOption("Text Editor/Show Tooltip", c.setting);
    // Three characters past the start of the name, which is inside the identifier, so the hover
    // hits the symbol and not its border.
    const QPoint at = cell(main, line, column + 3);
    // The event is built and sent directly, so neither the real pointer nor Qt's delay before a
    // tooltip plays a part.
    QHelpEvent hover(QEvent::ToolTip, at, main->mapToGlobal(at));
    QApplication::sendEvent(main, &hover);
    QApplication::processEvents();
    EXPECT_EQ(QToolTip::isVisible(), c.shown);
    // Spaces are dropped on both sides: ctags copies the header's own spacing, while the tooltip
    // may set out the same declaration differently.
    if (c.shown)
      EXPECT_EQ(QToolTip::text().remove(' '), QString(prototype).remove(' '));
  }
  QToolTip::hideText();
}

// Go to definition (F12) leaves a waypoint where the caret was: Waypoint
// Back (Alt+Left), in the Search menu, returns there.
TEST_F(EverydayRoad, BackAfterGoToDefinitionReturnsToTheCall)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  struct Reset
  {
    // As in the hover test, this withdraws the global pointer before the local bridge is
    // destroyed, on early returns as well.
    ~Reset() { clangBridge = nullptr; }
  } reset;
  // The Search menu offers both, with their keys.
  QMenu *search = nullptr;
  QStringList seen;
  for (QAction *entry : window_->menuBar()->actions()) {
    seen << entry->text();
    // The menu title may carry a "&" for its keyboard mnemonic, so that is removed before
    // comparing. The titles met on the way are kept for the message when no menu matches.
    if (entry->menu() && entry->text().remove('&').trimmed() == QLatin1String("Search"))
      search = entry->menu();
  }
  ASSERT_NE(search, nullptr) << seen.join(", ").toStdString();
  const struct
  {
    const char *name, *key;
  } entries[] = {{"Waypoint.Back", "Alt+Left"}, {"Waypoint.Forward", "Alt+Right"}};
  for (const auto &e : entries) {
    QAction *action = command(e.name);
    ASSERT_NE(action, nullptr) << e.name;
    // Two separate things are checked: the command sits in this menu, and its shortcut is the
    // expected one. A command that merely exists by name would satisfy neither.
    EXPECT_TRUE(search->actions().contains(action)) << e.name;
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(e.key))) << e.name;
  }
  // ctags's line of count_primes's definition in stats.c, and its call in main.c.
  QProcess ctags;
  ctags.start("ctags", {"-x", "--c-kinds=f", "--language-force=C", file("stats.c")});
  ASSERT_TRUE(ctags.waitForFinished(60000));
  int definition = -1;
  // After simplified() the fields are parted by single spaces, and field 2, counting from zero, is
  // the line: "count_primes function 12 ..." gives 12. ctags counts from one, so 0 or less means
  // that nothing usable was found.
  for (const QString &row : QString::fromUtf8(ctags.readAllStandardOutput()).split('\n'))
    if (row.startsWith("count_primes "))
      definition = row.simplified().section(' ', 2, 2).toInt();
  ASSERT_GT(definition, 0);
  TolmCodeEdit *main = focusedEditor("main.c");
  ASSERT_NE(main, nullptr);
  const QStringList lines = diskLines("main.c");
  int line = -1, column = -1;
  for (int i = 0; i < lines.size() && line < 0; ++i)
    if ((column = int(lines[i].indexOf("count_primes("))) >= 0)
      line = i;
  ASSERT_GE(line, 0);
  main->setTopLine(0);
  // A real click puts the caret on the call. F12 looks up the symbol at the caret, and this is
  // also the place that Waypoint Back has to return to.
  QTest::mouseClick(main, Qt::LeftButton, {}, cell(main, line, column + 3));
  ASSERT_EQ(main->document()->caret().line, line);
  auto place = [this] {
    TolmCodeEdit *code = window_->currentCodeEdit(true);
    return code ? QFileInfo(code->filePath()).fileName() + ":" + QString::number(code->document()->caret().line + 1)
                : QStringLiteral("none");
  };
  auto press = [](int key, Qt::KeyboardModifiers modifiers) {
    // Keys go to whichever widget has the focus at that moment. After F12 that is no longer
    // necessarily the editor of main.c, and a key sent to a fixed widget would miss a focus that
    // went astray.
    QWidget *to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key(key), modifiers);
    QApplication::processEvents();
  };
  const QString call = "main.c:" + QString::number(line + 1);
  press(Qt::Key_F12, Qt::NoModifier);
  // Awaited, because the jump has to resolve the symbol and open stats.c before the caret stands
  // on the definition.
  ASSERT_TRUE(QTest::qWaitFor([&] { return place() == "stats.c:" + QString::number(definition); }, 30000))
    << place().toStdString();
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(place(), call);
  // No waypoint before the first one.
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(place(), call);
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
    // The press and release points are put in document order for building the expected text, while
    // a and b keep the order of the drag for the mouse events and the caret check.
    const CodeBufferPosition first = a < b ? a : b, last = a < b ? b : a;
    QString expected;
    for (int l = first.line; l <= last.line; ++l) {
      const int from = l == first.line ? first.column : 0;
      // The last line contributes text up to the end column and no line break; the lines before it
      // contribute their rest and one. On a single line both rules meet, and mid() takes just the
      // columns between the two points.
      expected += l == last.line ? lines[l].mid(from, last.column - from) : lines[l].mid(from) + "\n";
    }
    QTest::mousePress(main, Qt::LeftButton, {}, cell(main, a.line, a.column));
    QTest::mouseMove(main, cell(main, b.line, b.column));
    // The move must have taken effect before the button goes up. Waiting for the caret to arrive
    // shows that the drag itself extends the selection, not the release.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->document()->caret() == b; }, 30000));
    QTest::mouseRelease(main, Qt::LeftButton, {}, cell(main, b.line, b.column));
    EXPECT_EQ(main->document()->selectedText(), expected);
    // The caret is at the release point, also for the backward drag. The selected text alone can't
    // tell the two directions apart.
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
  // Starting below the first line leaves Alt+Home a view edge that differs from the start of the
  // document. The value is then read back, so the rest rests on the line the editor really settled
  // on.
  main->setTopLine(3);
  const int top = main->topLine();
  const int bottom = qMin(top + main->visibleLines() - 1, int(main->document()->lineCount()) - 1);
  // Guarantees that the five-line steps end inside the view: the table reaches top + 6, and the
  // closing step below reaches top + 7.
  ASSERT_GT(bottom, top + 6);
  auto firstNonBlank = [&](int line) {
    int c = 0;
    // On a blank line the result is the line's length, as the size test stops the loop. The
    // callers pass line numbers of the file on disk, which matches the document because nothing
    // has been typed.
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
    // Set after the caret, since placing a caret can scroll the view. The Home and End cases
    // depend on which line is on top when the key arrives.
    main->setTopLine(top);
    QTest::keyClick(main, c.key, c.modifiers);
    const CodeBufferPosition to(c.toLine, c.toColumn < 0 ? firstNonBlank(c.toLine) : c.toColumn);
    EXPECT_EQ(main->document()->caret(), to);
    EXPECT_EQ(main->document()->hasSelection(), c.selects);
    // With Shift held, the anchor stays where the caret was before the key, so the selection can
    // be extended or shrunk from there by a further key.
    if (c.selects)
      EXPECT_EQ(main->document()->selection().anchor, CodeBufferPosition(c.line, c.column));
  }
  // A selection collapses to its end before Alt+Down moves on from there.
  main->document()->setSelection(CodeBufferPosition(top + 1, 0), CodeBufferPosition(top + 2, 0));
  // The selection ends at top + 2, so five lines further is top + 7. A step counted from its start
  // would give top + 6.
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
  // A reference to the live buffer, so the helper below reads the flags as they are at each call,
  // after any command that ran in between.
  const CodeEditBuffer &buffer = main->document()->buffer();
  auto marked = [&](int line) { return bool(buffer.lineFlags(line) & CodeEditBuffer::Bookmarked); };
  // Looks the command up by its registered name and triggers it, then lets its effects through the
  // event loop. An unknown name fails inside this helper with the name in the message.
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
  // A numbered bookmark is stored as the negated digit, so number 3 appears as -3 in the table.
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
  // Attached after the bookmarks are made, so it starts with no messages from the steps above.
  QSignalSpy said(window, &BookmarksWindow::message);
  // With marks on 5 and 9, Next from 6 finds 9, and Next from 9 has nothing below and wraps to 5
  // with a message. Prev mirrors this from 5 to 9. A null message means that the command must stay
  // silent.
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
    // Each recorded signal is a list of its arguments; the first is the message text. Comparing
    // whole lists catches a message too many as well as a missing one.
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
  // With no marks left, the command has to say so once instead of moving the caret or keeping
  // quiet.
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
  // The command is a toggle: the first trigger switches to the "Hide Docks" perspective, the
  // second one below goes back to "Standard". The project explorer, visible beforehand, serves as
  // the witness for both directions.
  docks->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->perspective(), "Hide Docks");
  EXPECT_FALSE(explorer->isVisible());
  // Every dock window goes; the editor area stays (with the Dashboard, which
  // is shown there as a document).
  int shown = 0;
  // A dock window shown as a document belongs to the edit group and doesn't count. The same
  // condition is used again below to gather the names for the failure message.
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

// Runs git in the directory with a fixed author, no user or system
// configuration; the standard output.
QString git(const QString &directory, const QStringList &arguments)
{
  // Just the standard output is returned. A command that fails shows by missing output or an
  // unchanged repository, so the tests check what git reports afterwards. The call blocks until
  // git ends or a minute has passed.
  QProcess p;
  // Built on the system environment so that git is still found through the path. The identity
  // added to it lets a commit succeed on a machine where none is set up.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
    env.insert(name, "Road Tester");
  for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
    env.insert(name, "road@example.com");
  // Personal or system-wide settings, such as signing or a changed status format, would alter the
  // commits and the output that the tests parse.
  env.insert("GIT_CONFIG_NOSYSTEM", "1");
  env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(directory);
  p.start("git", arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The menu action as the user reaches it: the entry of that name under the
// menu bar's menus and their submenus.
QAction *menuEntry(QMenuBar *bar, const char *name)
{
  // The command is found by name first, then shown to be reachable by walking the menus. An
  // unknown name gives a null that no menu entry equals, so it ends as null, just like a command
  // that exists but sits in no menu.
  QAction *wanted = qobject_cast<QAction *>(GUIBuilder::findObject(name));
  // Held in a std::function so that the lambda can call itself for submenus, at whatever depth.
  std::function<bool(QMenu *)> holds = [&](QMenu *menu) {
    for (QAction *a : menu->actions())
      if (a == wanted || (a->menu() && holds(a->menu())))
        return true;
    return false;
  };
  for (QAction *top : bar->actions())
    if (top->menu() && holds(top->menu()))
      return wanted;
  return nullptr;
}

// The installation's macros and help come first, so that the source-control
// system finds the installed providers and the help its pages.
class InstalledRoad : public EverydayRoad
{
protected:
  void SetUp() override
  {
    // The macros are created just when no instance exists yet; otherwise the existing one is used
    // and this fixture owns nothing. The definitions are made before the base set-up, because the
    // window built there already looks for the providers.
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    defineTolmMacros(MORVALEN_INSTALL_TREE);
    setHelpDirectory(QStringLiteral(MORVALEN_INSTALL_TREE "/html"));
    EverydayRoad::SetUp();
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp: the base part goes first, while the help directory is
    // still set, and the setting is cleared after it.
    EverydayRoad::TearDown();
    setHelpDirectory(QString());
  }
  // Stays empty when the macros already existed. Otherwise it frees them with the fixture, after
  // TearDown.
  std::unique_ptr<SystemMacros> macros_;
};

TEST_F(InstalledRoad, ShowLogBringsUpTheVersionControlLogWithOrWithoutARepository)
{
  const QString directory = file("");
  struct Case
  {
    const char *name;
    // The case without a repository must come first: the one created for the second case stays in
    // the directory.
    bool repository;
  } cases[] = {{"no repository", false}, {"git repository", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QStringList tracked;
    if (c.repository) {
      git(directory, {"init", "-q", "-b", "main"});
      git(directory, {"add", "."});
      git(directory, {"commit", "-q", "-m", "first"});
      QFile main(file("main.c"));
      ASSERT_TRUE(main.open(QIODevice::Append));
      main.write("/* second */\n");
      main.close();
      git(directory, {"commit", "-q", "-a", "-m", "second"});
      // git lists the newest commit first. This also confirms that the init and the commits above
      // worked, since the helper reports no errors.
      ASSERT_EQ(git(directory, {"log", "--format=%s"}), "second\nfirst\n");
      tracked = git(directory, {"ls-files"}).split('\n', Qt::SkipEmptyParts);
    }
    ASSERT_TRUE(window_->openSolution(solution_));
    window_->show();
    QApplication::processEvents();
    ProjectWindow *explorer = ProjectWindow::instance();
    ASSERT_NE(explorer, nullptr);
    // Source control has to be active exactly when the directory is a repository; in the other
    // case the solution opens without it and the log window must still come up.
    ASSERT_EQ(explorer->sourceControlActive(), c.repository) << explorer->sourceControlLog().join("\n").toStdString();
    if (c.repository)
      ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
    OutputWindow *output = window_->outputWindow();
    ASSERT_NE(output, nullptr);
    // Hidden on purpose, so that finding it visible afterwards can be credited to the command.
    output->hideWindow();
    QApplication::processEvents();
    ASSERT_FALSE(output->isVisible());

    // Tools > Source Control > Show Log.
    QAction *showLog = menuEntry(window_->menuBar(), "SourceControlShowLog");
    ASSERT_NE(showLog, nullptr);
    // Refreshes the enabled states of the commands. It is called before the check because the
    // solution was opened, and the output window hidden, since they were last brought up to date.
    window_->updateGUI();
    ASSERT_TRUE(showLog->isEnabled());
    showLog->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(output->isCurrentLog("Version Control"));
    auto *log = qobject_cast<BuildLog *>(output->findLog("Version Control"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    QStringList rows;
    for (BuildLogItem *row : log->topLevelItems())
      rows << row->message();
    // The window's rows and the explorer's own log must agree line for line, with and without a
    // repository.
    EXPECT_EQ(rows, explorer->sourceControlLog());
    if (c.repository) {
      // The query of the solution file, which git tracks, and the end of
      // the query.
      EXPECT_TRUE(tracked.contains("hello.kqp"));
      EXPECT_TRUE(rows.contains("Probing VCS successful for hello.kqp")) << rows.join("\n").toStdString();
      EXPECT_TRUE(rows.contains("Source control information is now up to date")) << rows.join("\n").toStdString();
      output->setFloating(true);
      output->resize(820, 240);
      QApplication::processEvents();
      output->grab().save(screensDirectory() + "/show-log-version-control.png");
    }
    // Closed at the end of the pass, so that the next one opens the solution afresh and probes the
    // directory again, now with a repository in it.
    window_->closeSolution();
    QApplication::processEvents();
  }
}

// The entry of a file in the output of git status --porcelain=v2 -z: its
// XY field ("" when git lists the file as unchanged).
QString porcelainState(const QString &directory, const QString &name)
{
  // With -z the entries end in a zero character. An ordinary change starts with "1" and has eight
  // fields before the path, so field 1 is the state and the text from field 8 on is the path,
  // spaces included. ".M" means that the index matches the last commit and the working file
  // differs.
  for (const QString &entry : git(directory, {"status", "--porcelain=v2", "-z"}).split(QChar(0), Qt::SkipEmptyParts))
    if (entry.startsWith("1 ") && entry.section(' ', 8) == name)
      return entry.section(' ', 1, 1);
  return QString();
}

// Tools > Source Control > Revert on the explorer's file open in an editor:
// the operation's rewrite of the file reaches the editor (offered for
// reloading), and a failed step the user stops at leaves the file as it
// was and the operation reported as failed.
TEST_F(InstalledRoad, RevertFromTheToolsMenuReloadsTheEditorOrReportsTheStop)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  const QString directory = file("");
  git(directory, {"init", "-q", "-b", "main"});
  git(directory, {"add", "."});
  git(directory, {"commit", "-q", "-m", "first"});
  // git's own copy of the committed file is the reference for the editor's text after the revert.
  const QByteArray committed = git(directory, {"show", "HEAD:main.c"}).toUtf8();
  ASSERT_FALSE(committed.isEmpty());
  struct Case
  {
    const char *name;
    bool locked; // git's index held by another writer: the provider's step fails
  } cases[] = {{"revert succeeds", false}, {"revert fails and the user stops", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Written from scratch for each case, so both begin with the committed text plus one local
      // line. The enclosing block closes the file, and so flushes it, before git and the editor
      // read it.
      QFile main(file("main.c"));
      ASSERT_TRUE(main.open(QIODevice::WriteOnly));
      main.write(committed + "/* local */\n");
    }
    ASSERT_EQ(porcelainState(directory, "main.c"), ".M");
    ASSERT_TRUE(window_->openSolution(solution_));
    ProjectWindow *explorer = ProjectWindow::instance();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
    // The status queries run on after the solution is open. An empty queue shows that they are
    // through, so that they don't overlap with the revert.
    ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
    TolmCodeEdit *edit = window_->openTextFile(Path(file("main.c")));
    ASSERT_NE(edit, nullptr);
    const QString shownBefore = edit->document()->text();
    ASSERT_TRUE(shownBefore.contains("/* local */"));
    ProjectItem *item = explorer->itemForPath(file("main.c"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([item] { return item->sourceControl().statusText == "Modified"; }, 60000));
    // The menu command works on the explorer's current item, not on the editor's file, so the item
    // is selected first.
    explorer->tree()->setCurrentItem(item);
    QApplication::processEvents();
    // git takes this file as a sign that another process is changing the index and refuses to
    // write it. Opening it for writing creates it, which makes the step fail in a predictable way.
    QFile lock(directory + "/.git/index.lock");
    if (c.locked)
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly));

    QStringList reloads, failures;
    // Tells the two kinds of message box apart by their text. One that starts with "Command:"
    // reports a failed step and is answered with Cancel, which stops the operation; anything else
    // counts as the offer to reload and is answered with Yes. The former answerer is kept to be
    // put back.
    const TolmMessageBox::Answerer before = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
      if (box.text().startsWith("Command:\n\n")) {
        failures << box.text();
        return int(TolmDialog::Cancel);
      }
      reloads << box.text();
      return int(TolmDialog::Yes);
    });
    // Accepts the dialog that the command opens without running it, so the test doesn't block.
    ProjectWindow::setDialogRunner([](QDialog *) { return int(QDialog::Accepted); });
    // Remembers the log's length, so that the checks look just at the lines that this revert added
    // and not at those from opening the solution.
    const int logged = explorer->sourceControlLog().size();
    QAction *revert = menuEntry(window_->menuBar(), "SourceControlRevert");
    ASSERT_NE(revert, nullptr);
    window_->updateGUI();
    ASSERT_TRUE(revert->isEnabled());
    revert->trigger();
    QApplication::processEvents();
    // Both hooks are taken out before the results are checked; the answerer refers to lists that
    // live just for this pass.
    ProjectWindow::setDialogRunner(nullptr);
    TolmMessageBox::setAnswerer(before);
    if (c.locked)
      lock.remove();
    const QStringList log = explorer->sourceControlLog().mid(logged);
    if (!c.locked) {
      // An empty state means that git no longer lists the file as changed. The single reload offer
      // and the editor's bytes below then show that the open document followed the file on disk.
      EXPECT_EQ(porcelainState(directory, "main.c"), "");
      EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
      ASSERT_EQ(reloads.size(), 1) << reloads.join("\n").toStdString();
      EXPECT_TRUE(reloads[0].startsWith(file("main.c"))) << reloads[0].toStdString();
      EXPECT_EQ(edit->document()->text().toUtf8(), committed);
      EXPECT_TRUE(log.contains("Revert complete")) << log.join("\n").toStdString();
      EXPECT_TRUE(QTest::qWaitFor([item] { return item->sourceControl().statusText == "Clean"; }, 60000))
        << item->sourceControl().statusText.toStdString();
    } else {
      // The stop must leave things as they were: the file is still modified on disk, the editor
      // has the same text, and no reload was offered.
      EXPECT_EQ(porcelainState(directory, "main.c"), ".M");
      ASSERT_EQ(failures.size(), 1);
      EXPECT_TRUE(failures[0].contains("\n\nReturned:\n\n")) << failures[0].toStdString();
      // git names the lock file in its message, so this shows that the box passes on git's own
      // output and that the step failed for the intended reason.
      EXPECT_TRUE(failures[0].contains("index.lock")) << failures[0].toStdString();
      EXPECT_TRUE(reloads.isEmpty()) << reloads.join("\n").toStdString();
      EXPECT_EQ(edit->document()->text(), shownBefore);
      // The set as a whole failed: said so, never reported complete.
      EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                              [](const QString &line) { return line.startsWith("Revert post-multi failed: git "); }))
        << log.join("\n").toStdString();
      EXPECT_FALSE(log.contains("Revert complete")) << log.join("\n").toStdString();
    }
    window_->closeSolution();
    QApplication::processEvents();
  }
}

// The Project Explorer's context menu on the project: its "Source Control"
// submenu commits every changed file below it (the count git gives in the
// entry's text), and offers no Lock or Unlock with a provider that has no
// locking.
TEST_F(InstalledRoad, TheExplorersContextMenuCommitsTheChangedFilesBelowTheProject)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  const QString directory = file("");
  git(directory, {"init", "-q", "-b", "main"});
  git(directory, {"add", "."});
  git(directory, {"commit", "-q", "-m", "first"});
  struct Case
  {
    const char *comment; // typed into the dialog
  } cases[] = {{"Local changes"}, {""}};
  // The second case leaves the comment field empty: the commit has to go through all the same,
  // with an empty message.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.comment);
    // What closing the last solution wrote goes in first.
    if (!git(directory, {"status", "--porcelain=v2", "-uno"}).isEmpty())
      git(directory, {"commit", "-q", "-a", "-m", "closed"});
    // The commit to compare against. Whatever the IDE commits from here on lies between this one
    // and the new HEAD.
    const QString before = git(directory, {"rev-parse", "HEAD"}).trimmed();
    for (const char *name : {"main.c", "stats.c"}) {
      QFile f(file(name));
      ASSERT_TRUE(f.open(QIODevice::Append));
      f.write(QByteArray("/* ") + c.comment + " */\n");
    }
    QStringList changed;
    // Picks the files changed in the working directory but not staged, which is what the two edits
    // above must have produced. The assertion below pins them down to exactly these two before the
    // IDE is involved.
    for (const QString &entry : git(directory, {"status", "--porcelain=v2", "-z"}).split(QChar(0), Qt::SkipEmptyParts))
      if (entry.startsWith("1 .M "))
        changed << entry.section(' ', 8);
    ASSERT_EQ(changed, (QStringList{"main.c", "stats.c"})) << changed.join(' ').toStdString();

    ASSERT_TRUE(window_->openSolution(solution_));
    ProjectWindow *explorer = ProjectWindow::instance();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
    ProjectItem *mainItem = explorer->itemForPath(file("main.c"));
    ASSERT_NE(mainItem, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return explorer->statusQueue().isEmpty() && mainItem->sourceControl().statusText == "Modified";
      },
      60000));
    // Climbs from the file through its folders to the first item that is a project. It ends as
    // null if the top is reached without one.
    ProjectItem *project = mainItem;
    while (project && !project->isProject())
      project = ProjectItem::cast(project->parent());
    ASSERT_NE(project, nullptr);
    explorer->tree()->setCurrentItem(project);
    QApplication::processEvents();

    QMenu menu;
    // The menu is filled directly and not popped up, since a popup would wait for a user. The
    // submenu's actions can be triggered from it just the same.
    explorer->fillContextMenu(menu, project);
    QMenu *sourceControl = nullptr;
    for (QAction *a : menu.actions())
      if (a->menu() && a->text() == "Source Control")
        sourceControl = a->menu();
    ASSERT_NE(sourceControl, nullptr);
    QStringList names;
    QAction *commit = nullptr;
    for (QAction *a : sourceControl->actions()) {
      names << a->objectName();
      if (a->objectName() == "SourceControlCommitRecursive")
        commit = a;
    }
    EXPECT_FALSE(names.contains("SourceControlLockRecursive")) << names.join(' ').toStdString();
    EXPECT_FALSE(names.contains("SourceControlUnlockRecursive")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("SourceControlUpdateRecursive")) << names.join(' ').toStdString();
    ASSERT_NE(commit, nullptr) << names.join(' ').toStdString();
    ASSERT_TRUE(commit->isEnabled());
    // The count comes from git's list, so with the two changed files the entry has to contain "(2
    // files)".
    EXPECT_TRUE(commit->text().contains(QStringLiteral("(%1 files)").arg(changed.size()))) << commit->text().toStdString();

    QStringList listed;
    // Stands in for the user: types the comment if the dialog has that field, notes the files
    // named in the first column of its lists, and accepts.
    ProjectWindow::setDialogRunner([&listed, &c](QDialog *dialog) {
      if (auto *comment = dialog->findChild<QLineEdit *>("check-in-comment:flat"))
        QTest::keyClicks(comment, c.comment);
      for (auto *list : dialog->findChildren<QTreeWidget *>())
        for (int i = 0; i < list->topLevelItemCount(); ++i)
          listed << list->topLevelItem(i)->text(0);
      return int(QDialog::Accepted);
    });
    commit->trigger();
    QApplication::processEvents();
    ProjectWindow::setDialogRunner(nullptr);
    // Both lists are sorted because the order in which the dialog shows the files is not part of
    // the check.
    listed.sort();
    changed.sort();
    EXPECT_EQ(listed, changed);
    EXPECT_TRUE(git(directory, {"status", "--porcelain=v2", "-z"}).isEmpty())
      << git(directory, {"status", "--porcelain=v2"}).toStdString();
    // What the new commits hold, and their messages: the typed comment.
    QStringList committed = git(directory, {"diff", "--name-only", before, "HEAD"}).split('\n', Qt::SkipEmptyParts);
    committed.sort();
    EXPECT_EQ(committed, changed);
    // A zero character follows each message, so splitting leaves one piece more than there are
    // commits: one commit gives two pieces, hence the check for at least 2. The last piece holds
    // just what follows the final zero, and the loop leaves it out.
    const QStringList messages = git(directory, {"log", "--format=%B%x00", before + "..HEAD"}).split(QChar(0));
    ASSERT_GE(messages.size(), 2);
    for (const QString &message : messages.mid(0, messages.size() - 1))
      EXPECT_EQ(message.trimmed(), c.comment);
    window_->closeSolution();
    QApplication::processEvents();
  }
}

// A click into the Rating column of Recent Files rates the file by the
// click's distance from the column's left edge, one star per 16 pixels;
// the rating stays with the file's entry.
TEST_F(EverydayRoad, AClickInTheRecentFilesRatingColumnRatesTheFile)
{
  window_->show();
  TolmCodeEdit *edit = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(edit, nullptr);
  QAction *show = command("ShowFileHistoryWindow");
  ASSERT_NE(show, nullptr);
  show->trigger();
  auto *history = qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_file_history_window"));
  ASSERT_NE(history, nullptr);
  HistoryManager *files = WorkspaceHistories::of(window_)->files();
  ASSERT_NE(files, nullptr);
  HistoryListView *list = history->listView();
  const QString wanted = QFileInfo(file("main.c")).absoluteFilePath();
  HistoryListViewItem *row = nullptr;
  // The row is looked up again before each click, so no item pointer is kept while a rating
  // updates the list. The type is tested before the cast, as the list also has items of other
  // kinds. The row's parent is expanded, because a row in a closed branch has no place to click.
  auto findRow = [&] {
    row = nullptr;
    for (QTreeWidgetItemIterator it(list); *it && !row; ++it)
      if ((*it)->type() == HistoryListViewItem::ItemType &&
          QFileInfo(static_cast<HistoryListViewItem *>(*it)->bookmark().location()).absoluteFilePath() == wanted)
        row = static_cast<HistoryListViewItem *>(*it);
    if (row && row->parent())
      row->parent()->setExpanded(true);
    return row != nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor(findRow, 30000));
  // Columns are found by key, not by position: key 3 is the rating column here. The result is -1
  // when the list doesn't have it.
  const int column = list->columnKeys().indexOf(3);
  ASSERT_GE(column, 0);
  // Whole multiples of 16 decide: 52 pixels give 3, 81 give 5, 16 give 1 and 47 give 2, while 2
  // pixels give 0, which takes an earlier rating away. The values 16 and 47 sit at the first and
  // last pixel of their steps.
  struct Case
  {
    int offset; // pixels from the column's left edge
    int rating;
  } cases[] = {{3 * 16 + 4, 3}, {2, 0}, {5 * 16 + 1, 5}, {16, 1}, {2 * 16 + 15, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset);
    ASSERT_TRUE(QTest::qWaitFor(findRow, 30000));
    list->scrollToItem(row);
    QApplication::processEvents();
    const QRect cell = list->visualItemRect(row);
    // The position within the viewport already allows for sideways scrolling, so the offset can be
    // added to it directly.
    const int left = list->header()->sectionViewportPosition(column);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + c.offset, cell.center().y()));
    QApplication::processEvents();
    // Read from the history's own entry and not from the row, so the click must have changed the
    // stored data, not just the stars drawn.
    const Bookmark stored = files->entry(row ? row->bookmark() : Bookmark());
    EXPECT_EQ(stored.rating(), c.rating);
  }
}

TEST_F(EverydayRoad, TheComparisonShowsTheFirstLineOfEachSideUncovered)
{
  window_->resize(1280, 800);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  const QString left = work_.filePath("left.txt"), right = work_.filePath("right.txt");
  // The two texts differ in the second line alone. The first line, which the test is about, is the
  // same on both sides.
  for (const auto &[path, text] : {std::pair<QString, QByteArray>(left, "alpha one\nbeta two\ngamma three\n"),
                                   {right, "alpha one\nbeta 2\ngamma three\n"}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Tools > Compare Files, then both paths typed, each ended by Return.
  QAction *compare = command("NewFileComparison");
  ASSERT_NE(compare, nullptr);
  window_->updateGUI();
  compare->trigger();
  QApplication::processEvents();
  DiffDocument *document = nullptr;
  // Goes through the open editors for the comparison that the command has just created; the
  // pointer stays null if none appeared.
  for (QWidget *e : window_->editors())
    if (auto *d = qobject_cast<DiffDocument *>(e))
      document = d;
  ASSERT_NE(document, nullptr);
  // The user clicks into the first field; Return there moves on to the
  // second.
  const QList<QLineEdit *> fields = document->findChildren<QLineEdit *>();
  ASSERT_FALSE(fields.isEmpty());
  QTest::mouseClick(fields.first(), Qt::LeftButton);
  // Sets the focus explicitly after the click, so the typing doesn't depend on the window system
  // having delivered it.
  fields.first()->setFocus();
  QApplication::processEvents();
  ASSERT_GE(fields.size(), 2);
  // The text goes to the fields in the order in which they were found, the left path first. The
  // file name checks below would show it if that order didn't match the sides.
  for (int i = 0; i < 2; ++i) {
    const QString &path = i == 0 ? left : right;
    QLineEdit *field = fields[i];
    QTest::keyClicks(field, path);
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
  }
  ASSERT_EQ(document->leftFileName(), left);
  ASSERT_EQ(document->rightFileName(), right);
  QApplication::processEvents();
  window_->grab().save(screensDirectory() + "/file-comparison-first-lines.png");
  // The two fields sit 5 pixels in from the document's corner, 15 apart,
  // and the comparison 5 below them.
  {
    const QList<FileSelectorComboBox *> selectors = document->findChildren<FileSelectorComboBox *>();
    ASSERT_EQ(selectors.size(), 2);
    const QRect first = selectors[0]->geometry(), second = selectors[1]->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(5, 5));
    // QRect::right() is the last pixel inside the rectangle, so the gap needs a further 1 taken
    // off: a field from 5 to 104 and one starting at 120 are 120 - 104 - 1 = 15 apart. The right
    // margin and the gap below the fields are worked out in the same way.
    EXPECT_EQ(second.left() - first.right() - 1, 15);
    EXPECT_EQ(document->width() - second.right() - 1, 5);
    auto *display = document->findChild<DiffDisplayWidget *>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->geometry().top() - std::max(first.bottom(), second.bottom()) - 1, 5);
  }
  for (const char *name : {"diff-left-view", "diff-right-view"}) {
    SCOPED_TRACE(name);
    auto *view = document->findChild<DiffTextView *>(name);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->lineCount(), 3);
    EXPECT_TRUE(view->line(0).contains("alpha one")) << view->line(0).toStdString();
    // Line 1's rectangle lies in the view's text area, above the scroll
    // bars.
    EXPECT_EQ(view->topLine(), 0);
    const QRect text = view->textRect();
    // The rows start two pixels below the top of the text area. The scrolled part is subtracted,
    // which is zero here because the top line was just checked to be 0.
    const QRect first(text.left(), text.top() + 2 - view->topLine() * view->lineHeight(), text.width(),
                      view->lineHeight());
    EXPECT_TRUE(text.contains(first)) << "text area " << text.y() << "+" << text.height() << ", line at " << first.y();
    for (QScrollBar *bar : {view->horizontalBar(), view->verticalBar()})
      if (bar && bar->isVisible())
        EXPECT_FALSE(bar->geometry().intersects(first));
    // Nothing else the IDE shows lies over it.
    const QRect onScreen(view->mapToGlobal(first.topLeft()), first.size());
    for (QWidget *top : QApplication::topLevelWidgets())
      if (top != window_ && top->isVisible())
        EXPECT_FALSE(top->frameGeometry().intersects(onScreen)) << top->objectName().toStdString();
  }
}

// The title of a shipped help page as its HTML gives it.
QString pageTitle(const QString &path)
{
  // An unreadable page and one without a title both give an empty string, so the caller asserts
  // that the title isn't empty before comparing with it.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  const QRegularExpressionMatch m = QRegularExpression("<title>([^<]*)</title>").match(QString::fromUtf8(f.readAll()));
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

TEST_F(InstalledRoad, AShownBrowserIsNeverBlankAndF1OpensTheHelpAtAReadableWidth)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  const QString title = pageTitle(helpHomePage());
  ASSERT_FALSE(title.isEmpty()) << helpHomePage().toStdString();
  HelpBrowser *browser = window_->helpBrowser();
  ASSERT_NE(browser, nullptr);
  HelpView *view = browser->helpView();
  // The starting condition for what follows: no page is loaded yet, so any text seen later was
  // brought in by showing the browser.
  ASSERT_TRUE(view->pageText().isEmpty());

  // Shown before any page was asked for (as the layout of the last run
  // brings it back at start-up), it comes up with the home page.
  QAction *show = command("ShowWebBrowser");
  ASSERT_NE(show, nullptr);
  show->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(browser->isVisible());
  // The page may arrive after the window is up, so its text is awaited before the title and
  // address are compared.
  ASSERT_TRUE(QTest::qWaitFor([view] { return !view->pageText().isEmpty(); }, 10000));
  EXPECT_EQ(view->header()->title(), title);
  EXPECT_EQ(window_->helpBrowserURL(), helpHomePage());
  browser->hideWindow();
  QApplication::processEvents();
  ASSERT_FALSE(browser->isVisible());

  // F1 brings it back with room for a line of the page's text.
  QTest::keyClick(window_, Qt::Key_F1);
  QApplication::processEvents();
  ASSERT_TRUE(browser->isVisible());
  EXPECT_EQ(view->header()->title(), title);
  // Forty average characters of the view's font is the least width accepted as readable; at 7
  // pixels a character that is 280. The browser must also stay narrower than the main window.
  const int readable = view->fontMetrics().averageCharWidth() * 40;
  EXPECT_GE(view->width(), readable) << "browser " << browser->width() << " px wide";
  EXPECT_LT(browser->width(), window_->width());
  window_->grab().save(screensDirectory() + "/help-browser-f1.png");
}

TEST_F(EverydayRoad, OpenFileListsTheFolderWithUnshortenedColumnsAndOpensTheChosenFile)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  QApplication::processEvents();
  const QString directory = QFileInfo(solution_).absolutePath();
  // A board's files have longer names than the example's.
  for (const char *name : {"stm32f407_discovery_board_memory_map.xml", "hello_debugio DebugIO"}) {
    QFile f(directory + "/" + name);
    // The name with a space becomes a directory and the other an empty file, so the listing has a
    // long entry of each kind to fit.
    ASSERT_TRUE(QString(name).contains(' ') ? QDir().mkpath(f.fileName()) : f.open(QIODevice::WriteOnly));
  }
  QProcess ls;
  // Without options ls leaves out hidden entries, and the dialog is expected to do the same. Both
  // lists are sorted by the same comparison before they are compared, so neither program's own
  // order matters.
  ls.start("ls", {directory});
  ASSERT_TRUE(ls.waitForFinished(30000));
  QStringList expected = QString::fromLocal8Bit(ls.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  std::sort(expected.begin(), expected.end());
  ASSERT_TRUE(expected.contains("stats.c"));

  QStringList listed, cut;
  QSize size;
  // Takes the place of running the dialog modally. The dialog is at hand just inside this
  // function, so what the checks need is copied out to the variables above.
  const FileDialog::Runner before = FileDialog::setRunner([&](QFileDialog *dialog) {
    dialog->show();
    // These are the object names inside Qt's own file dialog. A platform's native dialog has no
    // such children; it would be rejected here, and the empty listing would fail the comparison
    // below.
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *model = dialog->findChild<QFileSystemModel *>();
    if (!view || !model)
      return int(QDialog::Rejected);
    auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    // Every column as the view would need it for its rows, every place
    // beside it whole.
    const auto fitted = [view, sidebar] {
      // The file system model reads the folder in the background, so an empty listing means "not
      // yet" and not "fitted".
      const QModelIndex root = view->rootIndex();
      if (!view->model()->rowCount(root))
        return false;
      // The size hint is asked for through the base class because QTreeView declares the same
      // method protected.
      for (int c = 0; c < view->header()->count(); ++c)
        if (!view->header()->isSectionHidden(c) &&
            view->header()->sectionSize(c) < static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c))
          return false;
      for (int r = 0; sidebar && r < sidebar->model()->rowCount(); ++r)
        if (sidebar->sizeHintForIndex(sidebar->model()->index(r, 0)).width() > sidebar->viewport()->width())
          return false;
      return true;
    };
    // The result isn't checked: if the widths never fit, the loops below name the entries that are
    // cut off, which tells more than a timeout.
    QTest::qWaitFor(fitted, 10000);
    QApplication::processEvents();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) {
      listed << view->model()->index(r, 0, root).data().toString();
      for (int c = 0; c < view->header()->count(); ++c) {
        if (view->header()->isSectionHidden(c))
          continue;
        const QModelIndex cell = view->model()->index(r, c, root);
        const int needed = view->sizeHintForIndex(cell).width();
        if (needed > view->header()->sectionSize(c))
          cut << cell.data().toString();
      }
    }
    // The places beside the listing keep their names whole too.
    if (sidebar)
      for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
        const QModelIndex place = sidebar->model()->index(r, 0);
        if (sidebar->sizeHintForIndex(place).width() > sidebar->viewport()->width())
          cut << place.data().toString();
      }
    size = dialog->size();
    dialog->grab().save(screensDirectory() + "/open-file-dialog.png");
    // The user types the file's name and presses Open.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
      QTest::keyClicks(name, "stats.c");
    QApplication::processEvents();
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    // Presses the real Open button, so the dialog's own handling of the typed name decides the
    // result. Without a button the dialog's result stays as it was.
    if (QPushButton *openButton = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr)
      openButton->click();
    return dialog->result();
  });
  QAction *open = command("FileOpenFile");
  ASSERT_NE(open, nullptr);
  window_->updateGUI();
  open->trigger();
  QApplication::processEvents();
  FileDialog::setRunner(before);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
  // The widened columns must not push the dialog past the edge of the screen.
  const QRect screen = window_->screen()->availableGeometry();
  EXPECT_LE(size.width(), screen.width());
  EXPECT_TRUE(titles().contains("stats.c")) << titles().join(", ").toStdString();
}

} // namespace

namespace {

TEST_F(InstalledRoad, WithSourceControlTheExplorersNameColumnKeepsItsNamesWidth)
{
  const QString directory = file("");
  git(directory, {"init", "-q", "-b", "main"});
  git(directory, {"add", "."});
  // Two sources besides main.c: one is added after the first commit, the
  // other removed, and main.c is modified, so the rows show four states.
  QStringList sources;
  // Takes files directly in the solution's directory, other than main.c, with a source or header
  // ending. The first will play the added file and the second the removed one.
  for (const QString &name : git(directory, {"ls-files"}).split('\n', Qt::SkipEmptyParts))
    if (name != "main.c" && !name.contains('/') && (name.endsWith(".c") || name.endsWith(".h") || name.endsWith(".s")))
      sources << name;
  ASSERT_GE(sources.size(), 2) << git(directory, {"ls-files"}).toStdString();
  // Takes the file out of the index again, so the first commit lacks it; adding it afterwards
  // makes git report it as added. The other file is in that commit and is then removed, on disk
  // and in the index.
  git(directory, {"reset", "-q", "--", sources[0]});
  git(directory, {"commit", "-q", "-m", "first"});
  git(directory, {"add", "--", sources[0]});
  git(directory, {"rm", "-q", "--", sources[1]});
  {
    QFile main(file("main.c"));
    ASSERT_TRUE(main.open(QIODevice::Append));
    main.write("/* changed */\n");
  }
  std::map<QString, QString> codes;
  // A status line has two state characters, a space and the path, so " M main.c" is stored as " M"
  // under "main.c". The leading space matters, which is why the output is not trimmed before it is
  // split.
  for (const QString &line : git(directory, {"status", "--porcelain=v1"}).split('\n', Qt::SkipEmptyParts))
    codes[line.mid(3)] = line.left(2);
  // Read after the changes: the index now has the added file and no longer the removed one, which
  // is found in the status codes instead.
  const QStringList tracked = git(directory, {"ls-files"}).split('\n', Qt::SkipEmptyParts);
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  tree->expandAll();
  // Gives layout and column sizing that is put off to later events several rounds to settle before
  // the widths are measured.
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
  QHeaderView *header = tree->header();
  ASSERT_FALSE(tree->isColumnHidden(3));
  // The status column comes right after the names, its icons in view, and
  // the name column holds the widest name of the rows shown at their depth
  // (with the row's icon), as the tree's font measures it; the tree
  // scrolls sideways only when its columns are wider than it.
  EXPECT_EQ(header->visualIndex(0), 0);
  EXPECT_EQ(header->visualIndex(3), 1);
  EXPECT_EQ(header->sectionPosition(3), header->sectionSize(0));
  EXPECT_LT(header->sectionPosition(3) + tree->iconSize().width(), tree->viewport()->width());
  int widest = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->isHidden())
      continue;
    int depth = 0;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      ++depth;
    const int name = tree->fontMetrics().horizontalAdvance((*it)->text(0)) + tree->iconSize().width();
    // A row's name starts after one indentation step for each ancestor and one for itself. At
    // depth 2, with steps of 20, an icon of 16 and a name 60 wide, the column must hold 3 * 20 +
    // 16 + 60 = 136.
    widest = std::max(widest, (depth + 1) * tree->indentation() + name);
  }
  EXPECT_GE(header->sectionSize(0), widest) << "status " << header->sectionSize(3) << " viewport "
                                            << tree->viewport()->width();
  // The comparisons below work in both directions: the scroll bar has to be there when the columns
  // are wider than the view and absent when they are not.
  const bool cut = header->length() > tree->viewport()->width();
  EXPECT_EQ(tree->horizontalScrollBar()->isVisible(), cut) << header->length() << " in " << tree->viewport()->width();
  EXPECT_EQ(tree->horizontalScrollBar()->maximum() > 0, cut);
  explorer->grab().save(screensDirectory() + "/project-explorer-source-control.png");
  // A wide main window: every column in view beside the whole names,
  // nothing to scroll.
  window_->resize(window_->width() * 2, window_->height());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return header->sectionSize(0) >= widest && header->length() <= tree->viewport()->width(); }, 30000))
      << "names " << header->sectionSize(0) << " of " << widest << ", columns " << header->length() << " in "
      << tree->viewport()->width();
  EXPECT_EQ(header->sectionPosition(3), header->sectionSize(0));
  // Awaited separately from the widths, since the scroll bar can go a moment after the columns
  // already fit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->horizontalScrollBar()->isVisible(); }, 30000))
      << "a horizontal scroll bar with nothing to scroll: " << tree->horizontalScrollBar()->maximum();

  // The state column is untitled and 40 pixels wide, and shows each row's
  // state by its icon alone: the state git reports for the file, one icon
  // per state.
  EXPECT_TRUE(tree->headerItem()->text(3).isEmpty()) << tree->headerItem()->text(3).toStdString();
  EXPECT_EQ(header->sectionSize(3), 40);
  EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Fixed);
  // Reduces git's two characters to one state. A modification is tested first, so a file that is
  // both added and then edited, "AM", counts as modified. Anything else gives 0, the value used
  // for an unchanged file.
  const auto expectedFlag = [](const QString &code) {
    if (code.contains('M'))
      return int(SourceControlFlags::Modified);
    if (code.startsWith('A'))
      return int(SourceControlFlags::Added);
    if (code.startsWith('D'))
      return int(SourceControlFlags::Removed);
    return 0;
  };
  std::map<int, QImage> iconOfFlag;
  std::set<int> seen;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    ProjectItem *item = ProjectItem::cast(*it);
    if (!item || !item->isFile())
      continue;
    const QString name = item->text(0);
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(item->text(3).isEmpty()) << item->text(3).toStdString();
    // Files that git neither tracks nor reports have no state to compare with and are passed over.
    // The row's text is compared with git's path, which is the bare name for files directly in the
    // directory.
    if (!codes.count(name) && !tracked.contains(name))
      continue;
    const int flag = codes.count(name) ? expectedFlag(codes.at(name)) : 0;
    const QImage icon = item->pixmap(3).toImage();
    ASSERT_FALSE(icon.isNull());
    // Compared pixel by pixel with the picture for a controlled file in that state, so a wrong
    // icon shows even if it differs from the other states' icons.
    EXPECT_EQ(icon, SourceControlPictures::statusIcon(SourceControl::Controlled, flag).toImage()) << "flag " << flag;
    iconOfFlag.emplace(flag, icon);
    seen.insert(flag);
    EXPECT_LE(item->pixmap(3).deviceIndependentSize().width(), header->sectionSize(3));
  }
  // Makes sure that the loop met all four states. Without this, rows that were skipped or absent
  // would let the icon checks pass with nothing compared.
  EXPECT_EQ(seen, (std::set<int>{0, int(SourceControlFlags::Modified), int(SourceControlFlags::Added),
                                 int(SourceControlFlags::Removed)}));
  // Compares the icons of the states with one another, since the column has no text and two equal
  // pictures would leave the user unable to tell those states apart.
  for (const auto &[flag, icon] : iconOfFlag)
    for (const auto &[other, otherIcon] : iconOfFlag)
      if (flag != other)
        EXPECT_NE(icon, otherIcon) << flag << " and " << other;
}

} // namespace
