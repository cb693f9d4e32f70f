// The code editor of the main window as the user meets it with the mouse
// and the file commands: selecting lines and words by double clicks and
// drags, the view following a drag past its edge, the pointer's shape, files
// dropped on an editor, the place a closed editor leaves in Recent Files,
// the entries of its Options menu and of its include and function menus,
// and the binary editor's backups.
#include "BinaryEdit.h"
#include "BuildLog.h"
#include "ClangDLL.h"
#include "ClangInterface.h"
#include "GUIBuilder.h"
#include "SuggestionPopup.h"
#include "Bookmark.h"
#include "CodeBufferPosition.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FSConsole.h"
#include "FileUtilities.h"
#include "HistoryManager.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "TolmCodeEdit.h"
#include "TolmLabel.h"
#include "TolmWindow.h"
#include "WorkspaceWindows.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drives the main window with synthetic mouse, key and drop events, then compares documents,
// menus, popups and files on disk with fixed expectations or with what a tool printed. A typical
// test writes its source with write(), opens it with open(), turns 0-based line and column pairs
// into pixels with at(), and passes them to send() or doubleClickAndDrag(). Events are delivered
// synchronously, so their direct effects can be read at once, while scrolling and popups need a
// wait that runs the event loop. Window, settings and work directory come from the base fixture,
// and the tests that use libclang also keep an InProcessClang alive.
class EditorMouseAndFiles : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    // A failed ASSERT in the base SetUp() only returns from that function, so the failure has to
    // be checked here before window_ is used.
    if (HasFatalFailure())
      return;
    window_->show();
  }
  // Replaces the file's whole content. The QFile is closed by its destructor, so the bytes are on
  // disk for an editor to read once this returns. The ASSERT needs a void function and ends only
  // this helper, not the calling test.
  void write(const QString &path, const QByteArray &bytes)
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // A file that can't be opened gives "<missing>" rather than an empty array, so a comparison
  // tells an absent backup from an empty one.
  static QByteArray disk(const QString &path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Takes the value as text, such as "Yes" or "2". An unknown key fails the test but ends only
  // this helper, so the caller goes on with the setting unchanged.
  void setOption(const char *key, const QString &value)
  {
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(option, nullptr) << key;
    option->setPropertyValue(value);
  }
  TolmCodeEdit *open(const QString &path)
  {
    // A null result means that no code editor was opened. The outcome of the focus wait below is
    // not reported, so a caller can't conclude from a non-null result that the editor has the
    // focus.
    TolmCodeEdit *edit = window_->openTextFile(Path(path));
    if (!edit)
      return nullptr;
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    QTest::qWaitFor([edit] { return edit->hasFocus(); }, 10000);
    return edit;
  }
  // The middle of a character cell of the editor.
  static QPoint at(TolmCodeEdit *edit, int line, int column)
  {
    return QPoint(edit->gutterWidth() + column * edit->characterWidth() + 1,
                  (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
  }
  static void send(TolmCodeEdit *edit, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
  {
    // Qt keeps the button that caused an event apart from the buttons held during it. A move is
    // caused by no button, so a drag shows only in `buttons`, and a release passes NoButton there
    // because nothing is held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), edit->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    // sendEvent() returns after the editor has handled the event, so a stack object is enough and
    // the caller can check the result on its next line.
    QApplication::sendEvent(edit, &e);
  }
  // A double click as the window system delivers it: press, release, a
  // second press, the double click and the release that ends it; moves
  // in between go to the other places with the button held.
  static void doubleClickAndDrag(TolmCodeEdit *edit, const QPoint &p, const QList<QPoint> &moves)
  {
    send(edit, QEvent::MouseButtonPress, p, Qt::LeftButton);
    send(edit, QEvent::MouseButtonRelease, p, Qt::NoButton);
    send(edit, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    for (const QPoint &m : moves)
      send(edit, QEvent::MouseMove, m, Qt::LeftButton);
    // The release comes where the pointer last was. Released back at p, the drag would end with a
    // jump that no user made.
    send(edit, QEvent::MouseButtonRelease, moves.isEmpty() ? p : moves.last(), Qt::NoButton);
  }
};

// Lines of the fixture, as the file holds them.
const char *const fixtureLines[] = {"int total;", "  count = total + 1;", "", "void step(void)", "{", "}"};

QByteArray fixture()
{
  QByteArray text;
  for (const char *line : fixtureLines)
    text += QByteArray(line) + '\n';
  return text;
}

TEST_F(EditorMouseAndFiles, DoubleClicksSelectWordsOrLinesAndDragsExtendByThem)
{
  const QString path = work_.path() + "/select.c";
  write(path, fixture());
  TolmCodeEdit *edit = open(path);
  ASSERT_NE(edit, nullptr);
  const auto line = [](int i) { return QString::fromLatin1(fixtureLines[i]) + "\n"; };
  struct Case
  {
    const char *what;
    int line, column;
    QList<std::pair<int, int>> moves;
    QString selected;
  } cases[] = {
    {"past the line's end", 0, 14, {}, line(0)},
    {"on the leading blank", 1, 1, {}, line(1)},
    {"on the empty line", 2, 3, {}, line(2)},
    {"a line, dragged down two lines", 0, 12, {{1, 4}, {3, 2}}, line(0) + line(1) + line(2) + line(3)},
    {"a line, dragged up", 3, 20, {{1, 6}}, line(1) + line(2) + line(3)},
    {"on a word", 1, 4, {}, "count"},
    {"a word, dragged into a word of a later line", 0, 6, {{1, 12}}, "total;\n  count = total"},
    {"a word, dragged back into an earlier word", 1, 11, {{0, 1}}, "int total;\n  count = total"},
    {"on an operator", 1, 8, {}, "="},
  };
  // All cases run in one editor with no reset between them, so each double click must also replace
  // the selection the case before it left.
  for (const Case &c : cases) {
    QList<QPoint> moves;
    for (const auto &m : c.moves)
      moves << at(edit, m.first, m.second);
    doubleClickAndDrag(edit, at(edit, c.line, c.column), moves);
    EXPECT_EQ(edit->document()->selectedText(), c.selected) << c.what;
  }
  // After the release a plain move selects nothing more.
  const QString kept = edit->document()->selectedText();
  send(edit, QEvent::MouseMove, at(edit, 5, 0), Qt::NoButton);
  EXPECT_EQ(edit->document()->selectedText(), kept);
}

TEST_F(EditorMouseAndFiles, ADragPastTheBottomScrollsWhileTheButtonIsHeld)
{
  const QString path = work_.path() + "/long.c";
  QByteArray text;
  // 400 lines are meant to be far more than the window shows, leaving room to scroll for the whole
  // wait.
  for (int i = 0; i < 400; ++i)
    text += "int value" + QByteArray::number(i) + ";\n";
  write(path, text);
  TolmCodeEdit *edit = open(path);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->topLine(), 0);
  send(edit, QEvent::MouseButtonPress, at(edit, 0, 0), Qt::LeftButton);
  // Ten pixels under the editor's lower edge, as when the pointer leaves the widget while the
  // button keeps the mouse grabbed.
  const QPoint below(edit->gutterWidth() + 20, edit->height() + 10);
  send(edit, QEvent::MouseMove, below, Qt::LeftButton);
  // Read after the one and only move, so lines scrolled by the move itself don't count. The five
  // further lines waited for must come without another mouse event, while qWaitFor() runs the
  // event loop.
  const int first = edit->topLine();
  // Held still below the window, the view goes on down by itself.
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->topLine() >= first + 5; }, 10000))
    << "top line stayed at " << edit->topLine();
  send(edit, QEvent::MouseButtonRelease, below, Qt::NoButton);
  // Taken before the event loop runs again, so it is the position at the moment of release.
  const int stopped = edit->topLine();
  const CodeEditSelection sel = edit->document()->selection();
  EXPECT_EQ(sel.first(), CodeBufferPosition(0, 0));
  // The selection must have grown along with the view: its end is at least on the last visible
  // line, which is the top line plus the visible lines less one.
  EXPECT_GE(sel.last().line, stopped + edit->visibleLines() - 1);
  // qWait() runs the event loop, so a scroll timer left going after the release would have time to
  // move the view and be noticed.
  QTest::qWait(300);
  EXPECT_EQ(edit->topLine(), stopped) << "the view kept scrolling after the release";
}

TEST_F(EditorMouseAndFiles, ThePointerIsAnArrowOverADraggableSelection)
{
  const QString path = work_.path() + "/pointer.c";
  write(path, fixture());
  setOption("Text Editor/Drag Drop Editing", "Yes");
  setOption("Text Editor/Ibeam cursor", "Yes");
  TolmCodeEdit *edit = open(path);
  ASSERT_NE(edit, nullptr);
  doubleClickAndDrag(edit, at(edit, 1, 4), {});
  ASSERT_EQ(edit->document()->selectedText(), "count");
  send(edit, QEvent::MouseMove, at(edit, 1, 5), Qt::NoButton);
  EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
  send(edit, QEvent::MouseMove, at(edit, 1, 12), Qt::NoButton);
  EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
  // Below the text area, the arrow.
  send(edit, QEvent::MouseMove, QPoint(edit->gutterWidth() + 20, edit->height() - 1), Qt::NoButton);
  EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
  // Without drag and drop, the selection is text like the rest.
  setOption("Text Editor/Drag Drop Editing", "No");
  // The setting changes while the editor is open with "count" still selected, so this move over
  // the same cell as before shows that the new value is followed.
  send(edit, QEvent::MouseMove, at(edit, 1, 5), Qt::NoButton);
  EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(EditorMouseAndFiles, FilesDroppedOnAnEditorOpenBesideIt)
{
  const QString target = work_.path() + "/target.c", first = work_.path() + "/first.c",
                second = work_.path() + "/second.h";
  write(target, fixture());
  write(first, "int first;\n");
  write(second, "#define SECOND 2\n");
  TolmCodeEdit *edit = open(target);
  ASSERT_NE(edit, nullptr);
  // Drag and drop events keep only a pointer to the mime data and don't own it. It must outlive
  // both events and is deleted at the end of the test.
  auto *data = new QMimeData;
  // QMimeData also offers a list of URLs as plain text, so an editor that treated this drop as
  // text would insert it at the drop point. The check of the document at the end covers that.
  data->setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  const QPoint p = at(edit, 1, 2);
  QDragEnterEvent enter(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(p), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &drop);
  EXPECT_TRUE(drop.isAccepted());
  QStringList opened;
  // The window's list holds plain widgets, so the cast picks out the code editors.
  for (QWidget *w : window_->editors())
    if (auto *code = qobject_cast<TolmCodeEdit *>(w))
      opened << code->filePath();
  EXPECT_TRUE(opened.contains(first)) << opened.join(", ").toStdString();
  EXPECT_TRUE(opened.contains(second)) << opened.join(", ").toStdString();
  // Nothing of the drag went into the text.
  EXPECT_EQ(edit->document()->text(), QString::fromLatin1(fixture()));
  EXPECT_FALSE(edit->document()->isModified());
  delete data;
}

TEST_F(EditorMouseAndFiles, ClosingAnEditorLeavesItsPlaceInRecentFiles)
{
  const QString path = work_.path() + "/place.c";
  write(path, fixture());
  TolmCodeEdit *edit = open(path);
  ASSERT_NE(edit, nullptr);
  // The user clicks into line 4, then closes the file.
  send(edit, QEvent::MouseButtonPress, at(edit, 3, 6), Qt::LeftButton);
  send(edit, QEvent::MouseButtonRelease, at(edit, 3, 6), Qt::NoButton);
  ASSERT_EQ(edit->document()->caret().line, 3);
  QAction *close = command("FileClose");
  ASSERT_NE(close, nullptr);
  close->trigger();
  // Only the pointer's value is compared. After the close, `edit` is not dereferenced again, and
  // the reopened file is looked up by its path.
  ASSERT_FALSE(window_->editors().contains(edit));
  HistoryManager *files = WorkspaceHistories::of(window_)->files();
  // Stays a default bookmark if the history has no entry for the path, which the check of its
  // location then reports.
  Bookmark place;
  for (const Bookmark &b : files->sortedBookmarks(7, 9999))
    if (b.location() == path)
      place = b;
  ASSERT_EQ(place.location(), path);
  EXPECT_EQ(place.line(), 4);
  EXPECT_EQ(place.title(), "void step(void)");
  // Recent Files takes the user back to that line.
  window_->locateBookmark(place);
  TolmCodeEdit *again = nullptr;
  for (QWidget *w : window_->editors())
    if (auto *code = qobject_cast<TolmCodeEdit *>(w); code && code->filePath() == path)
      again = code;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->document()->caret().line, 3);
}

TEST_F(EditorMouseAndFiles, TheMenusOfferPropertiesAndTheKeysOfTheirCommands)
{
  const QString path = work_.path() + "/menus.c";
  write(path, "#include \"stats.h\"\nint main(void)\n{\n  return 0;\n}\n");
  TolmCodeEdit *edit = open(path);
  ASSERT_NE(edit, nullptr);
  // The caller takes over the returned menu. `options` and its entries are reached through it, so
  // the unique_ptr has to live until the last check on them.
  std::unique_ptr<QMenu> menu(edit->contextMenu(edit->mapToGlobal(at(edit, 1, 5))));
  ASSERT_NE(menu, nullptr);
  QMenu *options = nullptr;
  // The "&" marking a mnemonic is removed from a copy of the text, so the comparison doesn't
  // depend on which letter is underlined.
  for (QAction *a : menu->actions())
    if (a->menu() && a->text().remove('&') == "Options")
      options = a->menu();
  ASSERT_NE(options, nullptr);
  const QList<QAction *> entries = options->actions();
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries.last()->objectName(), "EditProperties");
  EXPECT_EQ(entries.last()->text(), "P&roperties...");
  EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());
  // The editor settings a user switches while editing, each an entry
  // bound to its setting, in this order.
  QStringList bound, expected;
  for (const char *key : {"Text Editor/Suggest Completion While Typing", "Text Editor/Preprocessor Definition Suggestions",
                          "Text Editor/Template Suggestions", "Text Editor/Spell Checking", "Text Editor/Column Mode Tab",
                          "Text Editor/Grey Out Skipped Code", "Text Editor/Show Tooltip"}) {
    EnvironmentPropertyValue *value = EnvironmentSettings::instance()->option(QLatin1String(key));
    ASSERT_NE(value, nullptr) << key;
    // The expected titles come from the settings' own descriptions, in the order of the keys
    // above. `bound` is gathered in menu order, so comparing the two lists checks presence, order
    // and that no entry is repeated.
    expected << value->propertyClass()->shortDescription();
  }
  for (QAction *a : entries)
    if (expected.contains(a->text()) && a->isCheckable())
      bound << a->text();
  EXPECT_EQ(bound, expected);
  // A key given to the command that opens each menu is shown in it.
  struct Case
  {
    const char *command;
    QMenu *menu;
    const char *key;
  } cases[] = {{"EditFindInclude", edit->includeFilesMenu(), "Ctrl+Alt+I"},
               {"EditFindMethod", edit->functionsMenu(), "Ctrl+Alt+M"}};
  for (const Case &c : cases) {
    QAction *a = command(c.command);
    ASSERT_NE(a, nullptr) << c.command;
    // The action belongs to the window and not to this test, so its own shortcut is kept and given
    // back at the end of each round.
    const QKeySequence before = a->shortcut();
    // Shown first without a key, the menu must have no tip. Shown again with one, it must have it,
    // so the tip has to be worked out when the menu opens and not once at creation.
    a->setShortcut(QKeySequence());
    c.menu->popup(QPoint(10, 10));
    EXPECT_EQ(c.menu->findChild<TextIconLabel *>("shortcut-tip"), nullptr) << c.command;
    c.menu->hide();
    a->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
    c.menu->popup(QPoint(10, 10));
    auto *tip = c.menu->findChild<TextIconLabel *>("shortcut-tip");
    ASSERT_NE(tip, nullptr) << c.command;
    EXPECT_EQ(tip->cellText(0), QString(" You can access this quickly using ") + c.key) << c.command;
    bool titled = false;
    // The tip also needs a heading, a separator whose text is "Tip". One such entry anywhere in
    // the menu is enough.
    for (QAction *entry : c.menu->actions())
      titled = titled || (entry->isSeparator() && entry->text() == "Tip");
    EXPECT_TRUE(titled) << c.command;
    c.menu->hide();
    a->setShortcut(before);
  }
}

TEST_F(EditorMouseAndFiles, TheBinaryEditorKeepsBackupsAndAsksBeforeReplacingAFile)
{
  setOption("Text Editor/Backup File Depth", "2");
  const QString path = work_.path() + "/data.bin", other = work_.path() + "/other.bin";
  write(path, QByteArray("\x01\x02\x03\x04", 4));
  write(other, "other");
  auto *binary = qobject_cast<BinaryEdit *>(window_->openBinaryFile(Path(path)));
  ASSERT_NE(binary, nullptr);
  binary->setFocus();
  // Typing two hex digits over the first byte.
  QTest::keyClicks(binary, "ab");
  ASSERT_TRUE(binary->isModified());
  ASSERT_TRUE(binary->save());
  EXPECT_EQ(disk(path), QByteArray("\xab\x02\x03\x04", 4));
  EXPECT_EQ(disk(path + ".bak"), QByteArray("\x01\x02\x03\x04", 4));
  // The next two digits go over the second byte.
  QTest::keyClicks(binary, "cd");
  // With a depth of 2, the second save moves the older backup on: the original 01 02 03 04 goes
  // from .bak to .bak.2, and .bak takes AB 02 03 04, the content that this save replaces.
  ASSERT_TRUE(binary->save());
  EXPECT_EQ(disk(path), QByteArray("\xab\xcd\x03\x04", 4));
  EXPECT_EQ(disk(path + ".bak"), QByteArray("\xab\x02\x03\x04", 4));
  EXPECT_EQ(disk(path + ".bak.2"), QByteArray("\x01\x02\x03\x04", 4));
  // Saving over another file asks the file layer's question, as the code
  // editor's Save As does; No keeps the file.
  const FileMessageHook hook = messageWarningHook;
  // The hook's lambda captures nothing, so the texts it records and the answer it gives pass
  // through statics. Statics outlive a run of the test, hence the clear() before use.
  static QStringList asked;
  static int answer;
  asked.clear();
  messageWarningHook = [](QWidget *, const QString &, const QString &, const QString &text, int, int, int) {
    asked << text;
    return answer;
  };
  answer = FileMessageNo;
  EXPECT_FALSE(binary->saveAs(other));
  EXPECT_EQ(disk(other), QByteArray("other"));
  // Must be an ASSERT, because the next line reads asked[0]. Exactly one question is expected for
  // one refused save.
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains("already exists")) << asked[0].toStdString();
  answer = FileMessageYes;
  const bool saved = binary->saveAs(other);
  // Restored as soon as the last call that asks has returned, so later tests get the hook that was
  // there before.
  messageWarningHook = hook;
  EXPECT_TRUE(saved);
  // Answering Yes writes the edited bytes and still keeps a backup of the file that was replaced,
  // under that file's own name.
  EXPECT_EQ(disk(other), QByteArray("\xab\xcd\x03\x04", 4));
  EXPECT_EQ(disk(other + ".bak"), QByteArray("other"));
}

// A program's standard error and output, merged.
QString toolText(const QString &program, const QStringList &arguments)
{
  // The exit code and the result of the wait are not looked at, since a compiler run on faulty
  // source is expected to fail. A program that can't be started gives an empty text, which a
  // caller notices when it finds nothing to parse.
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAll());
}

// The editor's libclang bridge for the length of a test.
struct InProcessClang
{
  // Built before the constructor's body publishes its address in clangBridge, so the global never
  // points at an unfinished bridge.
  ClangDLL bridge{defaultLibclangPath().toUtf8()};
  InProcessClang() { clangBridge = &bridge; }
  ~InProcessClang()
  {
    // The popup is closed while the bridge still exists and clangBridge still points to it. The
    // member itself is destroyed only after this body, when the global is already null.
    SuggestionPopup::closePopup();
    clangBridge = nullptr;
  }
};

TEST_F(EditorMouseAndFiles, ChoosingADiagnosticInThePopupMarksItsSourceRanges)
{
  const QByteArray source = "int f(int);\n"
                            "int g(void)\n"
                            "{\n"
                            "  return f(1, 2);\n"
                            "}\n"
                            "struct S { int a; };\n"
                            "int h(struct S s)\n"
                            "{\n"
                            "  return s + 1;\n"
                            "}\n"
                            "int main(void)\n"
                            "{\n"
                            "  return g();\n"
                            "}\n";
  write(file("main.c"), source);
  // clang's ranges for its diagnostics: line -> list of (line, first
  // column, end column), 1-based, the end after the range.
  const QString clang = toolText("clang", {"-fsyntax-only", "-fdiagnostics-print-source-range-info", file("main.c")});
  QMap<int, QList<QList<int>>> reference;
  // Matches an error line that has one or more {line:column-line:column} groups between its
  // position and ": error". Group 1 is the diagnostic's line and group 2 the whole run of ranges,
  // which the second expression then takes apart.
  const QRegularExpression diagnostic(QStringLiteral("^[^\\n]*main\\.c:(\\d+):\\d+:((?:\\{\\d+:\\d+-\\d+:\\d+\\})+): error"),
                                      QRegularExpression::MultilineOption);
  const QRegularExpression range(QStringLiteral("\\{(\\d+):(\\d+)-(\\d+):(\\d+)\\}"));
  for (auto it = diagnostic.globalMatch(clang); it.hasNext();) {
    const auto m = it.next();
    for (auto r = range.globalMatch(m.captured(2)); r.hasNext();) {
      const auto n = r.next();
      // The end line, group 3, is dropped because these ranges start and end on one line. A range
      // {9:10-9:11} is stored as 9, 10, 11.
      reference[m.captured(1).toInt()] << QList<int>{n.captured(1).toInt(), n.captured(2).toInt(), n.captured(4).toInt()};
    }
  }
  // The editor marks two pairs of positions, so each diagnostic must supply exactly two ranges.
  // Checking it here also makes the indexing of r[0] and r[1] below valid.
  ASSERT_EQ(reference.value(4).size(), 2) << clang.toStdString();
  ASSERT_EQ(reference.value(9).size(), 2) << clang.toStdString();

  ASSERT_TRUE(window_->openSolution(solution_));
  ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
  ASSERT_NE(project, nullptr);
  window_->setActiveProject(project);
  window_->setBuildConfiguration("Debug");
  ProjectSystem::instance()->setLocalValue(project, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  // The build has to report failure, since main.c now holds the two errors.
  EXPECT_FALSE(window_->build(7, false, false));

  InProcessClang clangSupport;
  ASSERT_TRUE(clangSupport.bridge.usable());
  TolmCodeEdit *edit = open(file("main.c"));
  ASSERT_NE(edit, nullptr);
  for (int line : {4, 9}) {
    SCOPED_TRACE(line);
    // Without this, the popup of the previous round could satisfy the wait for an open one below.
    SuggestionPopup::closePopup();
    // A click past the line's end puts the caret there (and ends a
    // pair marked before).
    const QPoint end = at(edit, line - 1, int(edit->document()->buffer().lineText(line - 1).size()) + 2);
    send(edit, QEvent::MouseButtonPress, end, Qt::LeftButton);
    send(edit, QEvent::MouseButtonRelease, end, Qt::NoButton);
    auto *show = qobject_cast<QAction *>(GUIBuilder::findObject("EditShowSuggestions"));
    ASSERT_NE(show, nullptr);
    show->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return SuggestionPopup::isOpen(); }, 30000));
    SuggestionPopup *popup = SuggestionPopup::current();
    // The file has two errors but one entry is expected, so the list holds just the diagnostic of
    // the caret's line.
    ASSERT_EQ(popup->diagnosticsList()->count(), 1);
    EXPECT_FALSE(edit->braceMatchActive());
    // Down chooses the diagnostic: its two ranges are marked, each by its
    // first and last character.
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_EQ(popup->diagnosticsList()->currentRow(), 0);
    ASSERT_TRUE(edit->braceMatchActive());
    const QList<QList<int>> &r = reference[line];
    EXPECT_EQ(edit->braceFirst(), CodeBufferPosition(r[0][0] - 1, r[0][1] - 1));
    EXPECT_EQ(edit->braceSecond(), CodeBufferPosition(r[0][0] - 1, r[0][2] - 2));
    EXPECT_EQ(edit->braceThird(), CodeBufferPosition(r[1][0] - 1, r[1][1] - 1));
    EXPECT_EQ(edit->braceFourth(), CodeBufferPosition(r[1][0] - 1, r[1][2] - 2));
  }
}

TEST_F(EditorMouseAndFiles, ThePopupsKeysMoveThroughItsListsAndStepTheSignatures)
{
  // Three overloads: their signatures come in the popup's header.
  const QString path = work_.path() + "/over.cpp";
  write(path, "void over(int a);\n"
              "void over(int a, int b);\n"
              "void over(const char *s, int n, int m);\n"
              "int counter_one, counter_two, counter_three;\n"
              "void use()\n"
              "{\n"
              "  over(\n"
              "  counter_\n"
              "}\n");
  InProcessClang clangSupport;
  ASSERT_TRUE(clangSupport.bridge.usable());
  TolmCodeEdit *edit = open(path);
  ASSERT_NE(edit, nullptr);
  auto *show = qobject_cast<QAction *>(GUIBuilder::findObject("EditShowSuggestions"));
  ASSERT_NE(show, nullptr);
  // Closes the old popup first, so the wait can only be met by a new one. Returns null if none
  // opens within 30 seconds.
  auto popupAt = [&](int line) -> SuggestionPopup * {
    SuggestionPopup::closePopup();
    edit->document()->setCaret(line, int(edit->document()->buffer().lineText(line).size()));
    show->trigger();
    return QTest::qWaitFor([] { return SuggestionPopup::isOpen(); }, 30000) ? SuggestionPopup::current() : nullptr;
  };
  SuggestionPopup *popup = popupAt(6);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->signatureCount(), 3);
  // Down and Up go to the signatures only while the list of names is hidden, so the key steps
  // below depend on this.
  ASSERT_TRUE(popup->suggestionsList()->isHidden());
  // With no list shown, Down and Up step through the signatures, round.
  const QString first = popup->header()->text();
  // From signature 0 of three, Down gives 1, 2 and round to 0, then Up gives 2 and 1. The extra Up
  // after the loop returns to 0, where the header must read as it did at first.
  const int steps[] = {1, 2, 0, 2, 1};
  const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up};
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(edit, keys[i]);
    EXPECT_EQ(popup->signatureIndex(), steps[i]) << i;
  }
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(popup->signatureIndex(), 0);
  EXPECT_EQ(popup->header()->text(), first);
  // The three counters: Down from none goes to the first, wraps from the
  // last; Home and End go to the ends.
  popup = popupAt(7);
  ASSERT_NE(popup, nullptr);
  QListWidget *list = popup->suggestionsList();
  QStringList names;
  for (int i = 0; i < list->count(); ++i)
    names << list->item(i)->text().trimmed();
  // Other suggestions may follow the three counters, so only the first three names are fixed, in
  // alphabetical order, and the last row is taken from the list's count.
  ASSERT_GE(names.size(), 3);
  EXPECT_EQ(names.mid(0, 3), (QStringList{"counter_one", "counter_three", "counter_two"}));
  const int last = list->count() - 1;
  // Clears the current row, so the first Down starts from none whatever the popup had chosen on
  // opening.
  list->setCurrentRow(-1);
  const struct
  {
    Qt::Key key;
    // The moves build on each other: none, 0, 1, End to the last, Down round to 0, Up round to the
    // last, Home to 0, then 1 and 2. They finish on row 2, "counter_two", the name Return must
    // insert.
    int row;
  } moves[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_End, last}, {Qt::Key_Down, 0},
               {Qt::Key_Up, last}, {Qt::Key_Home, 0},  {Qt::Key_Down, 1},  {Qt::Key_Down, 2}};
  for (const auto &m : moves) {
    QTest::keyClick(edit, m.key);
    EXPECT_EQ(list->currentRow(), m.row) << QKeySequence(m.key).toString().toStdString();
  }
  // Return inserts the current one.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(SuggestionPopup::isOpen());
  // The "counter_" already typed is completed and not repeated, and the two leading blanks stay.
  EXPECT_EQ(edit->document()->buffer().lineText(7), "  counter_two");
}

TEST_F(EditorMouseAndFiles, TheForthConsoleReadsAnIncludedFilesLinesByTheirTerminators)
{
  // A CR LF pair ends a line at the CR; the LF ends one more, empty line.
  auto *console = window_->findChild<FSConsole *>();
  ASSERT_NE(console, nullptr);
  const QString crlf = work_.path() + "/crlf.fs", empty = work_.path() + "/empty.fs";
  write(crlf, "1 .\r\nNOPE\r\n");
  write(empty, QByteArray());
  const struct
  {
    QString path;
    const char *shown; // in the console after the line typed
  } cases[] = {{crlf, ":3: undefined word: NOPE"}, {empty, " 9  OK"}};
  for (const auto &c : cases) {
    // The "9 ." after INCLUDED shows whether the rest of the typed line still runs. After the
    // empty file it prints 9 and OK, while the unknown word in the other file gives an error
    // message.
    const QString typed = "S\" " + c.path + "\" INCLUDED 9 .";
    QTest::keyClicks(console, typed);
    QTest::keyClick(console, Qt::Key_Return);
    const QString text = console->text();
    // The error message begins with the included file's path. The output for the empty file
    // follows the typed line directly, so it is looked for joined to that line and can't be
    // matched by earlier console text.
    EXPECT_TRUE(text.contains(c.path == crlf ? crlf + c.shown : typed + c.shown)) << text.toStdString();
  }
}

} // namespace
